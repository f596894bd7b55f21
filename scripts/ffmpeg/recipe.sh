# The converter's recipe: which Debian source packages go into ffmpeg.exe and how ffmpeg is
# configured. Sourced by build.sh; a change here (or in build.sh) builds a new converter, because
# the cache key is the hash of both files.
#
# Versions are exactly what `apt-get source` serves for Debian 12 (bookworm and its security
# updates). When Debian publishes a fix the old version leaves the mirror and the build says so:
# put the new version here.

# Source packages, "name=version"; the order is the build order.
sources=(
    ffmpeg=7:5.1.9-0+deb12u1
    x264=2:0.164.3095+gitbaee400-3
    x265=3.5-2
    lame=3.100-6
    libvpx=1.12.0-1+deb12u5
    opus=1.3.1-3
    libogg=1.3.5-3
    libvorbis=1.3.7-1
    libtheora=1.1.1+dfsg.1-16.1+deb12u1
    opencore-amr=0.1.6-1
    dav1d=1.0.0-2+deb12u1
)

# The NVIDIA codec headers are served only as a header-only binary package.
nvenc_headers=libffmpeg-nvenc-dev=11.1.5.2-1

# What the program asks of the converter. It must read anything a person drops on it, so every
# decoder, demuxer, parser, bitstream filter and filter stays in; it writes only what
# data\param.lua and the program's own command lines name.
encoders=(
    # video: the catalogue's, the hardware survey's candidates and the first-frame picture
    libx264 libx265 mpeg4 wmv2 flv mpeg1video mpeg2video libtheora libvpx_vp8 libvpx_vp9 gif
    h264_nvenc hevc_nvenc h264_mf hevc_mf mjpeg png
    # audio
    aac libmp3lame libvorbis libopus wmav2 mp2 ac3 libopencore_amrnb flac pcm_s16le
    # what "-f null" encodes into
    wrapped_avframe
)
# configure's names; "-f" names differ for some: mpeg2vob is "vob", mpeg2dvd "dvd", mpeg1system
# "mpeg", tgp "3gp".
muxers=(
    mp4 ipod mov f4v matroska webm flv avi asf ogg mpeg2vob mpeg1system mpeg2dvd tgp swf gif
    mp3 adts wav flac ac3
    image2 image2pipe null
)

configure_options=(
    --enable-gpl --enable-version3
    --disable-autodetect --enable-w32threads --enable-zlib
    --enable-ffnvcodec --enable-nvenc --enable-mediafoundation --enable-d3d11va --enable-dxva2
    --enable-libx264 --enable-libx265 --enable-libmp3lame --enable-libvpx --enable-libopus
    --enable-libvorbis --enable-libtheora --enable-libopencore-amrnb --enable-libopencore-amrwb
    --enable-libdav1d
    --disable-ffplay --disable-ffprobe --disable-doc --disable-debug
    --disable-network --disable-protocols --enable-protocol=file,pipe
    --disable-devices --enable-indev=lavfi
    --disable-encoders --enable-encoder="$(IFS=,; echo "${encoders[*]}")"
    --disable-muxers --enable-muxer="$(IFS=,; echo "${muxers[*]}")"
)
