// The custom preset file; see CustomPresetFile.h.
#include "CustomPresetFile.h"

#include <tinyxml.h>
#include <windows.h>

#include <algorithm>
#include <initializer_list>

#include "FileBytes.h"
#include "FileSystem.h"
#include "UniqueHandle.h"
#include "Utf8.h"
#include "XmlNesting.h"

namespace {

constexpr char kRootName[] = "tarnwickpresets";
constexpr char kVersion[] = "1";
// root, preset, and one of video, frame, audio.
constexpr int kFormatDepth = 3;
constexpr size_t kMaxNameUnits = 64;
constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;
constexpr int kMaxVideoKbps = 200000;
constexpr int kMaxTargetMegabytes = 102400;
const int kSampleRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000};
const char* const kFractionRates[] = {"24000/1001", "30000/1001", "60000/1001"};

struct Name {
    const char* text;
    int value;
};
const Name kQualities[] = {{"preset", static_cast<int>(VideoQuality::kPreset)},
                           {"crf", static_cast<int>(VideoQuality::kConstant)},
                           {"bitrate", static_cast<int>(VideoQuality::kBitRate)},
                           {"size", static_cast<int>(VideoQuality::kTargetSize)}};
const Name kFrameModes[] = {{"preset", static_cast<int>(FrameMode::kPreset)},
                            {"keep", static_cast<int>(FrameMode::kKeep)},
                            {"fixed", static_cast<int>(FrameMode::kFixed)},
                            {"atmost", static_cast<int>(FrameMode::kAtMost)}};

template <size_t N>
const char* NameOf(const Name (&names)[N], int value) {
    for (const Name& name : names) {
        if (name.value == value) return name.text;
    }
    return names[0].text;
}

template <size_t N>
bool ValueOf(const Name (&names)[N], const std::string& text, int& value) {
    for (const Name& name : names) {
        if (text == name.text) {
            value = name.value;
            return true;
        }
    }
    return false;
}

// Plain decimal digits, at most nine of them (no sign, blank or exponent).
bool ParseNumber(const std::string& text, int& value) {
    if (text.empty() || text.size() > 9) return false;
    int result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    value = result;
    return true;
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }
// 0 (the preset's) or within the range.
bool ZeroOrInRange(int value, int low, int high) { return value == 0 || InRange(value, low, high); }

// "1280x720" written exactly so, with sides the encoders and the script take.
bool IsStrictFrameText(const std::string& text, FrameSize& size) {
    const size_t x = text.find('x');
    int width = 0, height = 0;
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), width) || !ParseNumber(text.substr(x + 1), height))
        return false;
    if (!InRange(width, kMinSide, kMaxSide) || !InRange(height, kMinSide, kMaxSide)) return false;
    size = FrameSize{width, height};
    return true;
}

bool NeedsFrame(FrameMode mode) { return mode == FrameMode::kFixed || mode == FrameMode::kAtMost; }

bool IsValidFrame(const FrameSize& size) {
    return InRange(size.width, kMinSide, kMaxSide) && InRange(size.height, kMinSide, kMaxSide);
}

// Empty, a frame size, or an audio quality of one to four digits and "kbps".
bool IsValidResolution(const std::string& text) {
    FrameSize ignored;
    if (text.empty() || IsStrictFrameText(text, ignored)) return true;
    const size_t digits = text.size() - std::min<size_t>(text.size(), 4);
    int kbps = 0;
    return digits >= 1 && digits <= 4 && text.compare(digits, 4, "kbps") == 0 &&
           ParseNumber(text.substr(0, digits), kbps) && kbps > 0;
}

bool IsValidFrameRate(const std::string& text) {
    if (text.empty()) return true;
    int rate = 0;
    if (ParseNumber(text, rate)) return InRange(rate, 1, 240);
    return std::any_of(std::begin(kFractionRates), std::end(kFractionRates),
                       [&text](const char* fraction) { return text == fraction; });
}

bool IsValidName(const std::string& name) {
    const std::wstring wide = Utf8ToWide(name);
    if (wide.empty() || wide.size() > kMaxNameUnits || WideToUtf8(wide) != name) return false;
    if (wide.find_first_not_of(L" \u3000") == std::wstring::npos) return false;
    return std::none_of(wide.begin(), wide.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; });
}

bool IsValidFormat(const std::string& format) {
    return !format.empty() && format.size() <= 8 && std::all_of(format.begin(), format.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// A value as the message quotes it: short, and without characters that would break the line.
std::string Quoted(const std::string& value) {
    std::wstring wide = Utf8ToWide(value);
    if (wide.size() > 24) wide = wide.substr(0, 24) + L"…";
    for (wchar_t& c : wide) {
        if (c < 0x20 || c == 0x7F) c = L'?';
    }
    return "“" + WideToUtf8(wide) + "”";
}

std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void Attribute(std::string& out, const char* name, const std::string& value) {
    out += std::string(" ") + name + "=\"" + XmlEscaped(value) + "\"";
}

// Reads one element's attributes, each allowed name at most once, every other name refused.
class AttributeReader {
public:
    AttributeReader(const TiXmlElement* element, std::initializer_list<const char*> allowed, std::string& error)
        : element_(element), error_(error) {
        for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
            const std::string name = attribute->Name();
            if (std::none_of(allowed.begin(), allowed.end(), [&name](const char* a) { return name == a; })) {
                Fail("元素 <" + std::string(element->Value()) + "> 不应有属性 " + Quoted(name));
                return;
            }
        }
    }
    bool Ok() const { return error_.empty(); }
    bool Has(const char* name) const { return element_->Attribute(name) != nullptr; }
    std::string Text(const char* name) const {
        const char* value = element_->Attribute(name);
        return value ? value : "";
    }
    // A number attribute; absent leaves value as it is.
    void Number(const char* name, int& value) {
        if (!Ok() || !Has(name)) return;
        if (!ParseNumber(Text(name), value)) Fail(Bad(name));
    }
    template <size_t N>
    void Choice(const char* name, const Name (&names)[N], int& value) {
        if (!Ok() || !Has(name)) return;
        if (!ValueOf(names, Text(name), value)) Fail(Bad(name));
    }
    std::string Bad(const char* name) const {
        return "<" + std::string(element_->Value()) + "> 的 " + name + " 值 " + Quoted(Text(name)) + " 无效";
    }
    void Fail(const std::string& message) {
        if (error_.empty()) error_ = message;
    }

private:
    const TiXmlElement* element_;
    std::string& error_;
};

// Only elements and comments belong in the file: text or anything else is refused.
bool OnlyElements(const TiXmlNode* parent, std::string& error) {
    for (const TiXmlNode* node = parent->FirstChild(); node; node = node->NextSibling()) {
        if (node->ToElement() || node->ToComment()) continue;
        if (node->ToDeclaration() && parent->ToDocument()) continue;
        error = "文件中有不属于格式的内容 " + Quoted(node->Value());
        return false;
    }
    return true;
}

bool ReadPreset(const TiXmlElement* element, CustomPreset& preset, std::string& error) {
    AttributeReader attributes(element, {"name", "format", "tab", "resolution"}, error);
    if (!attributes.Ok() || !OnlyElements(element, error)) return false;
    preset.name = attributes.Text("name");
    preset.format = attributes.Text("format");
    preset.resolution = attributes.Text("resolution");
    attributes.Number("tab", preset.tabIndex);
    bool seen[3] = {false, false, false};
    for (const TiXmlElement* child = element->FirstChildElement(); child && error.empty();
         child = child->NextSiblingElement()) {
        const std::string name = child->Value();
        const int which = name == "video" ? 0 : name == "frame" ? 1 : name == "audio" ? 2 : -1;
        if (which < 0 || seen[which]) {
            error = which < 0 ? "<preset> 中不应有元素 <" + name + ">" : "<preset> 中的 <" + name + "> 重复";
            break;
        }
        seen[which] = true;
        if (child->FirstChild()) {
            error = "<" + name + "> 应为空元素";
            break;
        }
        if (which == 0) {
            AttributeReader video(child, {"quality", "crf", "kbps", "megabytes"}, error);
            int quality = static_cast<int>(preset.quality);
            video.Choice("quality", kQualities, quality);
            preset.quality = static_cast<VideoQuality>(quality);
            video.Number("crf", preset.crf);
            video.Number("kbps", preset.videoKbps);
            video.Number("megabytes", preset.targetMegabytes);
        } else if (which == 1) {
            AttributeReader frame(child, {"mode", "size", "rate"}, error);
            int mode = static_cast<int>(preset.frameMode);
            frame.Choice("mode", kFrameModes, mode);
            preset.frameMode = static_cast<FrameMode>(mode);
            if (frame.Ok() && frame.Has("size") && !IsStrictFrameText(frame.Text("size"), preset.frame))
                frame.Fail(frame.Bad("size"));
            preset.frameRate = frame.Text("rate");
            if (frame.Ok() && frame.Has("rate") && preset.frameRate.empty()) frame.Fail(frame.Bad("rate"));
        } else {
            AttributeReader audio(child, {"kbps", "channels", "samplerate"}, error);
            audio.Number("kbps", preset.audioKbps);
            audio.Number("channels", preset.channels);
            audio.Number("samplerate", preset.sampleRate);
        }
    }
    return error.empty() && IsValidCustomPreset(preset, error);
}

}  // namespace

bool IsValidCustomPreset(const CustomPreset& preset, std::string& error) {
    const struct {
        bool valid;
        const char* what;
    } checks[] = {
        {IsValidName(preset.name), "名称应有 1 到 64 个字符，且不含控制字符"},
        {IsValidFormat(preset.format), "输出格式应为 1 到 8 个英文字母或数字"},
        {InRange(preset.tabIndex, 0, 2), "分类页应为 0、1 或 2"},
        {IsValidResolution(preset.resolution), "原格式的尺寸应为空、宽x高或音质（如 192kbps）"},
        {InRange(preset.crf, 0, 51), "恒定质量应在 0 到 51 之间"},
        {preset.quality == VideoQuality::kBitRate ? InRange(preset.videoKbps, 16, kMaxVideoKbps)
                                                  : ZeroOrInRange(preset.videoKbps, 16, kMaxVideoKbps),
         "视频码率应在 16 到 200000 kbps 之间"},
        {preset.quality == VideoQuality::kTargetSize ? InRange(preset.targetMegabytes, 1, kMaxTargetMegabytes)
                                                     : ZeroOrInRange(preset.targetMegabytes, 1, kMaxTargetMegabytes),
         "目标大小应在 1 到 102400 MB 之间"},
        {NeedsFrame(preset.frameMode) ? IsValidFrame(preset.frame)
                                      : !preset.frame.Valid() || IsValidFrame(preset.frame),
         "画面尺寸的宽和高应在 16 到 8192 之间"},
        {IsValidFrameRate(preset.frameRate), "帧率应在 1 到 240 之间，或为 24000/1001、30000/1001、60000/1001"},
        {ZeroOrInRange(preset.audioKbps, 8, 640), "音频码率应在 8 到 640 kbps 之间"},
        {ZeroOrInRange(preset.channels, 1, 8), "声道数应在 1 到 8 之间"},
        {preset.sampleRate == 0 ||
             std::find(std::begin(kSampleRates), std::end(kSampleRates), preset.sampleRate) != std::end(kSampleRates),
         "采样率不是常用的采样率"},
    };
    for (const auto& check : checks) {
        if (!check.valid) {
            error = check.what;
            return false;
        }
    }
    return true;
}

std::string FormatCustomPresets(const std::vector<CustomPreset>& presets) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tarnwickpresets version=\"1\">\n";
    for (const CustomPreset& preset : presets) {
        out += "  <preset";
        Attribute(out, "name", preset.name);
        Attribute(out, "format", preset.format);
        Attribute(out, "tab", std::to_string(preset.tabIndex));
        if (!preset.resolution.empty()) Attribute(out, "resolution", preset.resolution);
        out += ">\n    <video";
        Attribute(out, "quality", NameOf(kQualities, static_cast<int>(preset.quality)));
        Attribute(out, "crf", std::to_string(preset.crf));
        if (preset.videoKbps > 0) Attribute(out, "kbps", std::to_string(preset.videoKbps));
        if (preset.targetMegabytes > 0) Attribute(out, "megabytes", std::to_string(preset.targetMegabytes));
        out += "/>\n    <frame";
        Attribute(out, "mode", NameOf(kFrameModes, static_cast<int>(preset.frameMode)));
        if (preset.frame.Valid()) Attribute(out, "size", FrameSizeText(preset.frame));
        if (!preset.frameRate.empty()) Attribute(out, "rate", preset.frameRate);
        out += "/>\n    <audio";
        if (preset.audioKbps > 0) Attribute(out, "kbps", std::to_string(preset.audioKbps));
        if (preset.channels > 0) Attribute(out, "channels", std::to_string(preset.channels));
        if (preset.sampleRate > 0) Attribute(out, "samplerate", std::to_string(preset.sampleRate));
        out += "/>\n  </preset>\n";
    }
    out += "</tarnwickpresets>\n";
    return out;
}

bool ParseCustomPresets(const std::string& text, std::vector<CustomPreset>& presets, std::string& error) {
    error.clear();
    if (text.size() > kMaxPresetFileBytes) {
        error = "文件过大（超过 256 KB），不是格式文件";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        error = "文件中有零字节，不是格式文件";
        return false;
    }
    // The parser may read a few bytes past the end before it stops; the padding keeps it inside.
    std::string padded = text;
    padded.append(4, '\0');
    if (FindTooDeepElement(padded.c_str(), TIXML_ENCODING_UTF8, kFormatDepth) != kNestingWithinLimit) {
        error = "文件的元素嵌套过深，不是格式文件";
        return false;
    }
    TiXmlDocument document;
    document.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        error = "文件不是有效的 XML（第 " + std::to_string(document.ErrorRow()) + " 行）";
        return false;
    }
    // A document type (and with it any entity) is refused before anything is read.
    if (!OnlyElements(&document, error)) return false;
    const TiXmlElement* root = document.RootElement();
    if (!root || std::string(root->Value()) != kRootName) {
        error = "不是 Tarnwick 的格式文件";
        return false;
    }
    AttributeReader rootAttributes(root, {"version"}, error);
    if (!rootAttributes.Ok()) return false;
    if (rootAttributes.Text("version") != kVersion) {
        error = "格式文件的版本 " + Quoted(rootAttributes.Text("version")) + " 不受支持";
        return false;
    }
    if (!OnlyElements(root, error)) return false;
    std::vector<CustomPreset> read;
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        if (std::string(element->Value()) != "preset") {
            error = "文件中不应有元素 <" + std::string(element->Value()) + ">";
            return false;
        }
        if (read.size() == kMaxPresetsInFile) {
            error = "文件中的格式过多（超过 " + std::to_string(kMaxPresetsInFile) + " 个）";
            return false;
        }
        CustomPreset preset;
        if (!ReadPreset(element, preset, error)) {
            error = "第 " + std::to_string(read.size() + 1) + " 个格式：" + error;
            return false;
        }
        read.push_back(std::move(preset));
    }
    if (read.empty()) {
        error = "文件中没有格式";
        return false;
    }
    presets = std::move(read);
    return true;
}

bool ReadCustomPresetFile(const std::string& path, std::vector<CustomPreset>& presets, std::string& error) {
    bool opened = false;
    const uint64_t size = ReadFileSize(path, &opened);
    std::string text;
    if (opened && size > kMaxPresetFileBytes) {
        error = "文件过大（超过 256 KB），不是格式文件";
        return false;
    }
    if (!opened || !ReadFileBytes(ExtendedLengthPath(path), kMaxPresetFileBytes, text)) {
        error = "无法读取文件：" + path;
        return false;
    }
    return ParseCustomPresets(text, presets, error);
}

bool WriteCustomPresetFile(const std::string& path, const std::vector<CustomPreset>& presets, std::string& error) {
    for (const CustomPreset& preset : presets) {
        if (!IsValidCustomPreset(preset, error)) {
            error = Quoted(preset.name) + "：" + error;
            return false;
        }
    }
    const std::string text = FormatCustomPresets(presets);
    // Written beside the target first, so that a full disk never leaves half a file in its place.
    const std::string temporary = path + ".tmp";
    {
        UniqueHandle file(CreateFileW(ExtendedLengthPath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (!file || !WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written != text.size()) {
            const DWORD code = GetLastError();
            file.Reset();
            DeleteFilePath(temporary);
            error = "无法写入文件（错误 " + std::to_string(code) + "）：" + path;
            return false;
        }
    }
    if (!MoveFileExW(ExtendedLengthPath(temporary).c_str(), ExtendedLengthPath(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
        const DWORD code = GetLastError();
        DeleteFilePath(temporary);
        error = "无法写入文件（错误 " + std::to_string(code) + "）：" + path;
        return false;
    }
    return true;
}
