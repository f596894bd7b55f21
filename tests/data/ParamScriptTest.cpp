// data\param.lua as the program runs it: getparam's answers for sources, formats and sizes,
// the empty answer for what it does not know, and the command line the program builds with it.
#include "Utf8.h"
#include "AppConfig.h"
#include "ConvertCommand.h"
#include "MediaItem.h"
#include "ScriptHost.h"
#include "ShippedProgram.h"

namespace {

struct Answer {
    const char* srcType;
    const char* format;
    const char* resolution;
    const char* args;
};

const Answer kExactAnswers[] = {
    {"MP4", "MP4", "1280x720",
     "-c:v libx264 -preset fast -crf 23 -profile:v high -pix_fmt yuv420p -vf "
     "scale=iw*sar:ih,setsar=1,scale=1280:720:force_original_aspect_ratio=decrease,pad=1280:720:(ow-iw)/2:(oh-ih)/"
     "2,setsar=1 -c:a aac -b:a 128k -sn -movflags +faststart -f mp4"},
    {"AVI", "MP4", "",
     "-c:v libx264 -preset fast -crf 23 -profile:v high -pix_fmt yuv420p -vf scale=trunc(iw/2)*2:trunc(ih/2)*2 -c:a "
     "aac -b:a 128k -sn -movflags +faststart -f mp4"},
    {"MTS", "MKV", "",
     "-c:v libx264 -preset fast -crf 23 -profile:v high -pix_fmt yuv420p -vf "
     "yadif=deint=interlaced,scale=trunc(iw/2)*2:trunc(ih/2)*2 -c:a aac -b:a 128k -sn -f matroska"},
    {"VOB", "VOB", "720x576",
     "-c:v mpeg2video -b:v 6000k -maxrate 9000k -minrate 0 -bufsize 1835k -g 15 -pix_fmt yuv420p -vf "
     "yadif=deint=interlaced,scale=iw*sar:ih,setsar=1,scale=1024:576:force_original_aspect_ratio=decrease,pad=1024:"
     "576:(ow-iw)/2:(oh-ih)/2,scale=720:576,setdar=16/9 -r 25 -c:a ac3 -b:a 192k -ar 48000 -sn -muxrate 10080k "
     "-packetsize 2048 -f dvd"},
    {"MP4", "VOB", "720x480",
     "-c:v mpeg2video -b:v 6000k -maxrate 9000k -minrate 0 -bufsize 1835k -g 15 -pix_fmt yuv420p -vf "
     "scale=iw*sar:ih,setsar=1,scale=854:480:force_original_aspect_ratio=decrease,pad=854:480:(ow-iw)/2:(oh-ih)/2,"
     "scale=720:480,setdar=16/9 -r 30000/1001 -c:a ac3 -b:a 192k -ar 48000 -sn -muxrate 10080k -packetsize 2048 -f "
     "dvd"},
    {"MP4", "GIF", "320x180",
     "-c:v gif -vf "
     "fps=10,scale=iw*sar:ih,setsar=1,scale=320:180:force_original_aspect_ratio=decrease,pad=320:180:(ow-iw)/2:(oh-"
     "ih)/2,setsar=1,split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1 -an -sn -f gif"},
    {"MP4", "3GP", "176x144",
     "-c:v mpeg4 -q:v 5 -pix_fmt yuv420p -vf "
     "scale=iw*sar:ih,setsar=1,scale=176:144:force_original_aspect_ratio=decrease,pad=176:144:(ow-iw)/2:(oh-ih)/2,"
     "setsar=1 -r 15 -c:a libopencore_amrnb -b:a 12.2k -ar 8000 -ac 1 -sn -f 3gp"},
    {"WAV", "MP3", "320kbps", "-vn -c:a libmp3lame -b:a 320k -sn -id3v2_version 3 -f mp3"},
    {"FLAC", "OGG", "192kbps", "-vn -c:a libvorbis -q:a 6 -sn -f ogg"},
    {"MKV", "WMA", "160kbps", "-vn -c:a wmav2 -b:a 160k -ac 2 -ar 44100 -sn -f asf"},
    {"MP4", "M4R", "", "-vn -c:a aac -b:a 128k -sn -t 40 -movflags +faststart -f ipod"},
    {"MP4", "WAV", "", "-vn -c:a pcm_s16le -sn -f wav"},
    {"MP4", "AC3", "448kbps", "-vn -c:a ac3 -b:a 448k -sn -f ac3"},
};

// What the script does not know gets the empty answer, so that the program's own fallback
// applies; it never raises an error.
const Answer kEmptyAnswers[] = {
    {"", "", "", ""},
    {"MP4", "", "", ""},
    {"MP4", "", "1280x720", ""},
    {"WAV", "APE", "", ""},
    {"MP4", "XYZ", "1280x720", ""},
    {"", "RMVB", "", ""},
    {u8"中文", u8"中文", u8"中文", ""},
};

struct Property {
    const char* srcType;
    const char* format;
    const char* resolution;
    const char* present;
    const char* absent;
};

const Property kProperties[] = {
    // Unknown or missing source types get the format's defaults.
    {"", "MP4", "", "-c:v libx264", "yadif"},
    {"XYZ", "MP4", "", "-vf scale=trunc(iw/2)*2:trunc(ih/2)*2", "yadif"},
    // Letter case and blanks around the arguments do not matter.
    {"ts", "mp4", "", "yadif=deint=interlaced", ""},
    {"MP4", " Mkv ", " 1280x720 ", "pad=1280:720", ""},
    // Odd sizes are made even for the 4:2:0 encoders; nonsense keeps the source's size.
    {"MP4", "MP4", "1281x721", "pad=1280:720:", ""},
    {"MP4", "MP4", "99999x1", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "pad="},
    {"MP4", "MP4", "abc", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "pad="},
    {"MP4", "MP4", "192kbps", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "pad="},
    // Audio formats: a frame size means nothing; bit rates stay in the encoder's range.
    {"MP4", "MP3", "1280x720", "-b:a 192k", "-vf"},
    {"MP4", "MP3", "999kbps", "-b:a 320k", ""},
    {"MP4", "AAC", "8kbps", "-b:a 32k", ""},
    {"MP4", "OGG", "320kbps", "-q:a 9", ""},
    {"MP4", "WMA", "320kbps", "-b:a 192k", ""},
    // Formats without sound, and sound without a picture.
    {"MP4", "GIF", "", "-an", "-c:a"},
    {"MKV", "FLAC", "", "-vn", "-c:v"},
};

}  // namespace

using ParamScript = ShippedProgramTest;

TEST_F(ParamScript, AnswersForSourcesFormatsAndSizes) {
    for (const Answer& a : kExactAnswers) {
        EXPECT_EQ(GetParam(a.srcType, a.format, a.resolution), a.args)
            << a.srcType << " " << a.format << " " << a.resolution;
    }
}

TEST_F(ParamScript, UnknownFormatsAndEmptyArgumentsGetAnEmptyAnswer) {
    for (const Answer& a : kEmptyAnswers) {
        EXPECT_EQ(GetParam(a.srcType, a.format, a.resolution), "")
            << a.srcType << " " << a.format << " " << a.resolution;
    }
    EXPECT_EQ(ScriptStackDepth(), 0);
}

TEST_F(ParamScript, PropertiesOfTheAnswers) {
    for (const Property& p : kProperties) {
        SCOPED_TRACE(std::string(p.srcType) + "|" + p.format + "|" + p.resolution);
        const std::string args = GetParam(p.srcType, p.format, p.resolution);
        EXPECT_NE(args.find(p.present), std::string::npos) << args;
        if (*p.absent) {
            EXPECT_EQ(args.find(p.absent), std::string::npos) << args;
        }
    }
}

TEST_F(ParamScript, EveryFormatOfTheCatalogueIsAnswered) {
    for (const auto& category : categories_) {
        const std::string args = GetParam("MP4", category->title, "");
        EXPECT_NE(args.find("-f "), std::string::npos) << category->title << ": " << args;
    }
}

class ParamScriptCommand : public ParamScript {
protected:
    void SetUp() override {
        ParamScript::SetUp();
        savedSavepath_ = GetAppConfig()->savepath;
        GetAppConfig()->savepath = "E:\\Out\\";
    }
    void TearDown() override {
        GetAppConfig()->savepath = savedSavepath_;
        currentPreset = EncParamInfo();
        ParamScript::TearDown();
    }

    std::string CommandFor(int presetId, const std::string& source, const std::string& srcType) {
        EncParamInfo preset;
        FindPreset(presets_, presetId, preset);
        EXPECT_EQ(preset.presetId, presetId);
        currentPreset = Chosen(preset);
        MediaItem item;
        item.filePath = source;
        item.srcType = srcType;
        return BuildConvertCommand(item);
    }

private:
    std::string savedSavepath_;
};

TEST_F(ParamScriptCommand, TheProgramUsesTheScriptsAnswerInsteadOfItsFallback) {
    EXPECT_EQ(CommandFor(200103, "D:\\Music\\song.wav", "WAV"),
              "\"" + ShippedFolder() +
                  "ffmpeg.exe\" -i \"D:\\Music\\song.wav\"  -threads 2  -vn -c:a libmp3lame -b:a 320k -sn "
                  "-id3v2_version 3 -f mp3  \"E:\\Out\\song.MP3\" -y");
    const std::string video = CommandFor(100103, "D:\\Video\\trip.avi", "AVI");
    EXPECT_NE(video.find(" -vf scale=iw*sar:ih,setsar=1,scale=1280:720:"), std::string::npos) << video;
    EXPECT_EQ(video.find(" -s  "), std::string::npos) << video;
    EXPECT_NE(video.find("  \"E:\\Out\\trip.MP4\" -y"), std::string::npos) << video;
}
