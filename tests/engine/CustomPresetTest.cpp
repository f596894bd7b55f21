// The person's own presets: the frame the script is asked for, the arguments that follow the
// script's, and the export file (a round trip, and files with bad or hostile values refused
// with a message while nothing changes).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "CustomPreset.h"
#include "CustomPresetFile.h"
#include "EngineFixture.h"
#include "FileSystem.h"
#include "TempFolder.h"

namespace {

CustomPreset SmallPhonePreset() {
    CustomPreset preset;
    preset.name = u8"手机 小文件 & <好>";
    preset.format = "MP4";
    preset.tabIndex = 0;
    preset.resolution = "1280x720";
    preset.quality = VideoQuality::kConstant;
    preset.crf = 28;
    preset.frameMode = FrameMode::kAtMost;
    preset.frame = {640, 360};
    preset.frameRate = "30000/1001";
    preset.audioKbps = 96;
    preset.channels = 2;
    preset.sampleRate = 44100;
    return preset;
}

TEST(CustomPresetTest, TheFrameTheScriptIsAskedFor) {
    CustomPreset preset = SmallPhonePreset();
    const struct {
        FrameMode mode;
        FrameSize source;
        const char* resolution;
    } table[] = {
        {FrameMode::kPreset, {1920, 1080}, "1280x720"},
        {FrameMode::kKeep, {1920, 1080}, ""},
        {FrameMode::kFixed, {320, 180}, "640x360"},
        {FrameMode::kAtMost, {1920, 1080}, "640x360"},
        {FrameMode::kAtMost, {320, 180}, "320x180"},
        {FrameMode::kAtMost, {1080, 1920}, "202x360"},
        {FrameMode::kAtMost, {}, "640x360"},  // unknown source: fitted into the whole frame
    };
    for (const auto& row : table) {
        preset.frameMode = row.mode;
        EXPECT_EQ(row.resolution, CustomPresetResolution(preset, row.source))
            << static_cast<int>(row.mode) << " " << FrameSizeText(row.source);
    }
    const EncParamInfo record = CustomPresetRecord(preset);
    EXPECT_EQ("MP4", record.categoryTitle);
    EXPECT_EQ("1280x720", record.resolution);
    EXPECT_EQ(preset.name, record.presetName);
}

TEST(CustomPresetTest, ThePersonsArguments) {
    CustomPreset preset;
    preset.format = "MP4";
    EXPECT_EQ("", CustomPresetArgs(preset, 60));
    const struct {
        VideoQuality quality;
        int crf, kbps, megabytes;
        double seconds;
        const char* args;
    } table[] = {
        {VideoQuality::kConstant, 28, 0, 0, 60, "-crf 28 -q:a -1 -b:a 96k"},
        {VideoQuality::kBitRate, 23, 800, 0, 60, "-crf -1 -q:v -1 -b:v 800k -q:a -1 -b:a 96k"},
        // 10 MB over 100 s: 10 * 1048576 * 8 / 100 / 1000 * 0.98 = 822.1 kbit/s, less 96 for audio.
        {VideoQuality::kTargetSize, 23, 0, 10, 100, "-crf -1 -q:v -1 -b:v 726k -q:a -1 -b:a 96k"},
        // Without the source's length there is nothing to divide by: the preset's quality stays.
        {VideoQuality::kTargetSize, 23, 0, 10, -1, "-q:a -1 -b:a 96k"},
    };
    for (const auto& row : table) {
        preset.quality = row.quality;
        preset.crf = row.crf;
        preset.videoKbps = row.kbps;
        preset.targetMegabytes = row.megabytes;
        preset.audioKbps = 96;
        EXPECT_EQ(row.args, CustomPresetArgs(preset, row.seconds)) << static_cast<int>(row.quality);
    }
    preset = SmallPhonePreset();
    EXPECT_EQ("-crf 28 -r 30000/1001 -q:a -1 -b:a 96k -ac 2 -ar 44100", CustomPresetArgs(preset, 10));
    EXPECT_EQ(16, TargetSizeKbps(1, 100000, 128)) << "never below 16";
    EXPECT_EQ(0, TargetSizeKbps(10, 0, 128));
}

TEST(CustomPresetFileTest, ExportAndImportRoundTrip) {
    CustomPreset bitRate;
    bitRate.name = "Archive";
    bitRate.format = "mkv";
    bitRate.quality = VideoQuality::kBitRate;
    bitRate.videoKbps = 4000;
    bitRate.frameMode = FrameMode::kKeep;
    CustomPreset size = bitRate;
    size.name = u8"🎬 目标大小";
    size.format = "MP3";
    size.tabIndex = 1;
    size.resolution = "192kbps";
    size.quality = VideoQuality::kTargetSize;
    size.videoKbps = 0;
    size.targetMegabytes = 700;
    const std::vector<CustomPreset> presets = {SmallPhonePreset(), bitRate, size};

    TempFolder folder;
    const std::string path = folder.File(u8"我的格式.xml");
    std::string error;
    ASSERT_TRUE(WriteCustomPresetFile(path, presets, error)) << error;
    EXPECT_FALSE(FileExists(path + ".tmp"));
    std::vector<CustomPreset> read;
    ASSERT_TRUE(ReadCustomPresetFile(path, read, error)) << error;
    EXPECT_EQ(presets, read);
    EXPECT_NE(std::string::npos, ReadWholeFile(path).find("name=\"手机 小文件 &amp; &lt;好&gt;\""));

    // An invalid preset is never written, and the file there stays as it was.
    CustomPreset bad = bitRate;
    bad.crf = 99;
    EXPECT_FALSE(WriteCustomPresetFile(path, {bad}, error));
    EXPECT_EQ("“Archive”：恒定质量应在 0 到 51 之间", error);
    ASSERT_TRUE(ReadCustomPresetFile(path, read, error));
    EXPECT_EQ(presets, read);
}

// Each text is refused with its message, and the list read into keeps what it held.
TEST(CustomPresetFileTest, BadAndHostileFilesAreRefusedAndChangeNothing) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tarnwickpresets version=\"1\">\n";
    const std::string tail = "</tarnwickpresets>\n";
    auto one = [&](const std::string& preset) { return head + preset + "\n" + tail; };
    const std::string deep = head + "<preset name=\"a\" format=\"MP4\"><video><x><y/></x></video></preset>" + tail;
    std::string many = head;
    for (int i = 0; i < 201; ++i) many += "<preset name=\"p" + std::to_string(i) + "\" format=\"MP4\"/>\n";
    many += tail;
    const struct {
        const char* name;
        std::string text;
        const char* error;
    } table[] = {
        {"huge crf", one("<preset name=\"a\" format=\"MP4\"><video quality=\"crf\" crf=\"99999999999\"/></preset>"),
         "第 1 个格式：<video> 的 crf 值 “99999999999” 无效"},
        {"crf out of range", one("<preset name=\"a\" format=\"MP4\"><video quality=\"crf\" crf=\"52\"/></preset>"),
         "第 1 个格式：恒定质量应在 0 到 51 之间"},
        {"huge frame", one("<preset name=\"a\" format=\"MP4\"><frame mode=\"fixed\" size=\"100000x100000\"/></preset>"),
         "第 1 个格式：<frame> 的 size 值 “100000x100000” 无效"},
        {"huge audio", one("<preset name=\"a\" format=\"MP4\"><audio kbps=\"64000\"/></preset>"),
         "第 1 个格式：音频码率应在 8 到 640 kbps 之间"},
        {"odd sample rate", one("<preset name=\"a\" format=\"MP4\"><audio samplerate=\"12345\"/></preset>"),
         "第 1 个格式：采样率不是常用的采样率"},
        {"negative", one("<preset name=\"a\" format=\"MP4\"><audio channels=\"-1\"/></preset>"),
         "第 1 个格式：<audio> 的 channels 值 “-1” 无效"},
        {"arguments in a number",
         one("<preset name=\"a\" format=\"MP4\"><frame mode=\"keep\" rate=\"25 -vf movie=C\\\\:/x\"/></preset>"),
         "第 1 个格式：帧率应在 1 到 240 之间，或为 24000/1001、30000/1001、60000/1001"},
        {"script in a value",
         one("<preset name=\"a\" format=\"MP4\"><video quality=\"crf\" crf=\"28;os.execute('x')\"/></preset>"),
         "第 1 个格式：<video> 的 crf 值 “28;os.execute('x')” 无效"},
        {"script in the format", one("<preset name=\"a\" format=\"MP4&quot; -y &quot;x\"/>"),
         "第 1 个格式：输出格式应为 1 到 8 个英文字母或数字"},
        {"script element", one("<preset name=\"a\" format=\"MP4\"><script>os.execute('x')</script></preset>"),
         "第 1 个格式：<preset> 中不应有元素 <script>"},
        {"text in the file", one("os.execute('format c:')<preset name=\"a\" format=\"MP4\"/>"),
         "文件中有不属于格式的内容 “os.execute('format c:')”"},
        {"unknown attribute", one("<preset name=\"a\" format=\"MP4\" onload=\"x\"/>"),
         "第 1 个格式：元素 <preset> 不应有属性 “onload”"},
        {"twice", one("<preset name=\"a\" format=\"MP4\"><video/><video/></preset>"),
         "第 1 个格式：<preset> 中的 <video> 重复"},
        {"control character in the name", one("<preset name=\"a&#x1;b\" format=\"MP4\"/>"),
         "第 1 个格式：名称应有 1 到 64 个字符，且不含控制字符"},
        {"long name", one("<preset name=\"" + std::string(65, 'n') + "\" format=\"MP4\"/>"),
         "第 1 个格式：名称应有 1 到 64 个字符，且不含控制字符"},
        {"not UTF-8", one("<preset name=\"\xB2\xE2\xCA\xD4\" format=\"MP4\"/>"),
         "第 1 个格式：名称应有 1 到 64 个字符，且不含控制字符"},
        {"good then bad",
         one("<preset name=\"a\" format=\"MP4\"/><preset name=\"b\" format=\"MP4\"><audio kbps=\"1\"/></preset>"),
         "第 2 个格式：音频码率应在 8 到 640 kbps 之间"},
        {"deep", deep, "文件的元素嵌套过深，不是格式文件"},
        {"many", many, "文件中的格式过多（超过 200 个）"},
        {"other root", "<presets version=\"1\"/>", "不是 Tarnwick 的格式文件"},
        {"other version", "<tarnwickpresets version=\"2\"/>", "格式文件的版本 “2” 不受支持"},
        {"empty", head + tail, "文件中没有格式"},
        {"not XML", "<tarnwickpresets version=\"1\"><preset", "文件不是有效的 XML（第 1 行）"},
        {"zero byte", head + std::string(1, '\0') + tail, "文件中有零字节，不是格式文件"},
        {"entity bomb",
         "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
         "<tarnwickpresets version=\"1\"><preset name=\"&b;\" format=\"MP4\"/></tarnwickpresets>",
         "文件中有不属于格式的内容 “!DOCTYPE l [<!ENTITY a \"…”"},
    };
    const std::vector<CustomPreset> held = {SmallPhonePreset()};
    for (const auto& row : table) {
        std::vector<CustomPreset> presets = held;
        std::string error;
        EXPECT_FALSE(ParseCustomPresets(row.text, presets, error)) << row.name;
        EXPECT_EQ(row.error, error) << row.name;
        EXPECT_EQ(held, presets) << row.name;
    }
}

TEST(CustomPresetFileTest, AFiftyMegabyteFileIsRefusedUnread) {
    TempFolder folder;
    const std::string path = folder.File("big.xml");
    ASSERT_TRUE(MakeFileOfSize(path, 50ull * 1024 * 1024));
    std::vector<CustomPreset> presets = {SmallPhonePreset()};
    std::string error;
    EXPECT_FALSE(ReadCustomPresetFile(path, presets, error));
    EXPECT_EQ("文件过大（超过 256 KB），不是格式文件", error);
    ASSERT_EQ(1u, presets.size());
    EXPECT_FALSE(ReadCustomPresetFile(folder.File("missing.xml"), presets, error));
    EXPECT_EQ("无法读取文件：" + folder.File("missing.xml"), error);
    EXPECT_EQ(1u, presets.size());
}

}  // namespace
