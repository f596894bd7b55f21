-- Encoder arguments for every output format the catalogue offers.
--
-- The program calls getparam(srcType, format, resolution) once per file and puts the answer
-- between the input and the output file of the ffmpeg.exe command line:
--   srcType     upper-case extension of the source file ("MP4", "VOB", ...), may be empty
--   format      the category title, which is also the output extension ("MP4", "MP3", ...)
--   resolution  the preset's size: "1280x720" for a frame size, "192kbps" for an audio
--               quality, empty to keep the source's size and the format's usual quality
-- An empty answer lets the program fall back to its own arguments, so a format we do not
-- know gets "" rather than an error.
--
-- The texts passed in are GBK; everything this script compares is ASCII.

-- Video encoders. "quality" settings keep the picture good at any size, so the same line
-- serves "same as the source" and every fixed size.
local VIDEO = {
    h264   = "-c:v libx264 -preset fast -crf 23 -profile:v high -pix_fmt yuv420p",
    xvid   = "-c:v mpeg4 -vtag XVID -q:v 4 -pix_fmt yuv420p",
    mpeg4  = "-c:v mpeg4 -q:v 5 -pix_fmt yuv420p",
    wmv2   = "-c:v wmv2 -q:v 4 -pix_fmt yuv420p",
    flv1   = "-c:v flv -q:v 4 -pix_fmt yuv420p",
    mpeg1  = "-c:v mpeg1video -q:v 4 -pix_fmt yuv420p",
    mpeg2  = "-c:v mpeg2video -q:v 4 -pix_fmt yuv420p",
    -- DVD players expect a constant-rate stream within the disc's limits.
    dvd    = "-c:v mpeg2video -b:v 6000k -maxrate 9000k -minrate 0 -bufsize 1835k -g 15 -pix_fmt yuv420p",
    theora = "-c:v libtheora -q:v 7 -pix_fmt yuv420p",
    vp8    = "-c:v libvpx -crf 10 -b:v 4M -deadline good -cpu-used 4 -pix_fmt yuv420p",
    gif    = "-c:v gif",
}

-- Audio encoders: the argument line with %d for the bit rate in kbit/s, the bit rate used
-- when the preset names none, and the range the encoder accepts. Lossless encoders have no
-- bit rate. Vorbis gets a quality level instead (see vorbis_quality): a fixed bit rate that
-- suits stereo is more than the encoder allows for a mono source.
local AUDIO = {
    aac    = { args = "-c:a aac -b:a %dk", default = 128, min = 32, max = 320 },
    mp3    = { args = "-c:a libmp3lame -b:a %dk", default = 192, min = 32, max = 320 },
    vorbis = { args = "-c:a libvorbis -q:a %d", default = 160, min = 64, max = 320, quality = true },
    -- Windows Media Audio 2 carries at most two channels.
    wma    = { args = "-c:a wmav2 -b:a %dk -ac 2", default = 128, min = 32, max = 192 },
    mp2    = { args = "-c:a mp2 -b:a %dk", default = 192, min = 64, max = 384 },
    ac3    = { args = "-c:a ac3 -b:a %dk", default = 192, min = 64, max = 640 },
    amrnb  = { args = "-c:a libopencore_amrnb -b:a 12.2k -ar 8000 -ac 1" },
    flac   = { args = "-c:a flac" },
    pcm    = { args = "-c:a pcm_s16le" },
}

-- One row per output format, keyed by the category title.
--   muxer   the container, named so that the extension's case never matters
--   video   key of VIDEO; absent for audio formats (the picture is dropped)
--   audio   key of AUDIO; absent for formats without sound
--   rate    audio sample rate the format requires
--   fps     frame rate the format requires
--   extra   further options
--   dvd     the frame is stored anamorphically for a 16:9 picture, as DVD players want
local FORMATS = {
    MP4  = { muxer = "mp4", video = "h264", audio = "aac", extra = "-movflags +faststart" },
    M4V  = { muxer = "ipod", video = "h264", audio = "aac", extra = "-movflags +faststart" },
    MOV  = { muxer = "mov", video = "h264", audio = "aac", extra = "-movflags +faststart" },
    F4V  = { muxer = "f4v", video = "h264", audio = "aac", rate = 44100, extra = "-movflags +faststart" },
    MKV  = { muxer = "matroska", video = "h264", audio = "aac" },
    FLV  = { muxer = "flv", video = "h264", audio = "aac", rate = 44100 },
    AVI  = { muxer = "avi", video = "xvid", audio = "mp3" },
    WMV  = { muxer = "asf", video = "wmv2", audio = "wma", rate = 44100 },
    WEBM = { muxer = "webm", video = "vp8", audio = "vorbis" },
    OGV  = { muxer = "ogg", video = "theora", audio = "vorbis" },
    MPG  = { muxer = "vob", video = "mpeg2", audio = "mp2", rate = 48000 },
    MPEG = { muxer = "mpeg", video = "mpeg1", audio = "mp2", rate = 44100 },
    VOB  = { muxer = "dvd", video = "dvd", audio = "ac3", rate = 48000, dvd = true,
             extra = "-muxrate 10080k -packetsize 2048" },
    ["3GP"] = { muxer = "3gp", video = "mpeg4", audio = "amrnb", fps = 15 },
    SWF  = { muxer = "swf", video = "flv1", audio = "mp3", rate = 44100 },
    GIF  = { muxer = "gif", video = "gif", fps = 10 },

    MP3  = { muxer = "mp3", audio = "mp3", extra = "-id3v2_version 3" },
    AAC  = { muxer = "adts", audio = "aac" },
    M4A  = { muxer = "ipod", audio = "aac", extra = "-movflags +faststart" },
    -- A ringtone longer than 40 seconds is refused by the phone.
    M4R  = { muxer = "ipod", audio = "aac", extra = "-t 40 -movflags +faststart" },
    WMA  = { muxer = "asf", audio = "wma", rate = 44100 },
    WAV  = { muxer = "wav", audio = "pcm" },
    FLAC = { muxer = "flac", audio = "flac" },
    OGG  = { muxer = "ogg", audio = "vorbis" },
    AC3  = { muxer = "ac3", audio = "ac3" },
}

-- Camcorder and disc sources are often interlaced; the filter touches only frames that
-- are marked as interlaced.
local INTERLACED_SOURCES = {
    VOB = true, MPG = true, MPEG = true, TS = true, MTS = true, M2TS = true, M2T = true,
    DV = true, MOD = true, TOD = true, VRO = true,
}

-- DVD frame sizes and the frame rates of their television systems.
local DVD_RATES = { ["720x576"] = "25", ["720x480"] = "30000/1001" }

local function trim(text)
    return (string.gsub(text or "", "^%s*(.-)%s*$", "%1"))
end

-- "1280x720" gives 1280, 720; anything else gives nil. Sizes are made even because the
-- encoders' 4:2:0 pictures need it.
local function parse_frame_size(resolution)
    local w, h = string.match(resolution, "^(%d+)%s*[xX]%s*(%d+)$")
    w, h = tonumber(w), tonumber(h)
    if not w or w < 16 or h < 16 or w > 8192 or h > 8192 then
        return nil
    end
    return w - w % 2, h - h % 2
end

-- "192kbps" (or "192k") gives 192; anything else gives nil.
local function parse_bit_rate(resolution)
    return tonumber(string.match(resolution, "^(%d+)%s*[kK]"))
end

-- The picture filter: the source's shape is kept, with black bars where it does not fill
-- the frame, so that the output has exactly the preset's size.
local function frame_filter(fmt, srcType, resolution)
    local steps = {}
    if INTERLACED_SOURCES[srcType] then
        table.insert(steps, "yadif=deint=interlaced")
    end
    if fmt.fps and fmt.video == "gif" then
        table.insert(steps, "fps=" .. fmt.fps)
    end
    local w, h = parse_frame_size(resolution)
    if w then
        -- Fit in display space: square pixels first, then the frame as the viewer sees it.
        local dw = fmt.dvd and (math.floor(h * 16 / 9 / 2 + 0.5) * 2) or w
        table.insert(steps, "scale=iw*sar:ih")
        table.insert(steps, "setsar=1")
        table.insert(steps, string.format("scale=%d:%d:force_original_aspect_ratio=decrease", dw, h))
        table.insert(steps, string.format("pad=%d:%d:(ow-iw)/2:(oh-ih)/2", dw, h))
        if dw ~= w then
            table.insert(steps, string.format("scale=%d:%d", w, h))
            table.insert(steps, "setdar=16/9")
        else
            table.insert(steps, "setsar=1")
        end
    else
        table.insert(steps, "scale=trunc(iw/2)*2:trunc(ih/2)*2")
    end
    local chain = table.concat(steps, ",")
    if fmt.video == "gif" then
        -- A palette per frame looks far better than the fixed one and needs no look-ahead,
        -- so long sources do not pile up frames in memory.
        chain = chain .. ",split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1"
    end
    return chain
end

local function video_args(fmt, srcType, resolution)
    local args = { VIDEO[fmt.video], "-vf " .. frame_filter(fmt, srcType, resolution) }
    local w, h = parse_frame_size(resolution)
    local rate = fmt.dvd and w and DVD_RATES[w .. "x" .. h]
    if rate then
        table.insert(args, "-r " .. rate)
    elseif fmt.fps and fmt.video ~= "gif" then
        table.insert(args, "-r " .. fmt.fps)
    end
    return table.concat(args, " ")
end

-- The Vorbis quality level whose nominal stereo bit rate is nearest: 128 kbit/s is level 4,
-- every 32 kbit/s more is one level up.
local function vorbis_quality(kbps)
    return math.min(9, math.floor((kbps - 128) / 32 + 4 + 0.5))
end

local function audio_args(fmt, resolution)
    local codec = AUDIO[fmt.audio]
    local args = codec.args
    if codec.default then
        local kbps = parse_bit_rate(resolution) or codec.default
        kbps = math.max(codec.min, math.min(codec.max, kbps))
        args = string.format(args, codec.quality and vorbis_quality(kbps) or kbps)
    end
    if fmt.rate then
        args = args .. " -ar " .. fmt.rate
    end
    return args
end

function getparam(srcType, format, resolution)
    srcType = string.upper(trim(srcType))
    resolution = trim(resolution)
    local fmt = FORMATS[string.upper(trim(format))]
    if not fmt then
        return ""
    end
    local args = {}
    if fmt.video then
        table.insert(args, video_args(fmt, srcType, resolution))
    else
        table.insert(args, "-vn")
    end
    if fmt.audio then
        table.insert(args, audio_args(fmt, resolution))
    else
        table.insert(args, "-an")
    end
    -- Subtitle streams are left out: most targets cannot carry the source's kind.
    table.insert(args, "-sn")
    if fmt.extra then
        table.insert(args, fmt.extra)
    end
    table.insert(args, "-f " .. fmt.muxer)
    return table.concat(args, " ")
end
