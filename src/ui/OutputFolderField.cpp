// The output folder's check and making; see OutputFolderField.h.
#include "OutputFolderField.h"

#include <windows.h>

#include <cctype>
#include <vector>

#include "ConvertFailureText.h"
#include "FileSystem.h"
#include "Utf8.h"

namespace {

constexpr char kForbidden[] = "<>:\"|?*";

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsReservedName(const std::string& name) {
    // The device names stay devices whatever extension follows them.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
           base[3] <= '9';
}

// Why a folder cannot bear this name, or empty when it can.
std::string NameProblem(const std::string& name) {
    if (name.empty()) return "路径中缺少文件夹名";
    for (unsigned char c : name) {
        if (c < 32 || std::string(kForbidden).find(static_cast<char>(c)) != std::string::npos) {
            return "文件夹名中不能有这些字符：< > : \" | ? *";
        }
    }
    if (name == "." || name == "..") return "路径中不能有“.”或“..”";
    if (name.back() == '.' || name.back() == ' ') return "文件夹名不能以点或空格结尾：“" + name + "”";
    if (IsReservedName(name)) return "“" + name + "”是系统保留的名称，不能用作文件夹名";
    if (Utf8ToWide(name).size() > 255) return "文件夹名过长";
    return std::string();
}

bool Refuse(const std::string& typed, const std::string& reason, std::string* error) {
    if (error) *error = "无法使用输出目录“" + typed + "”：" + reason;
    return false;
}

}  // namespace

bool AcceptOutputFolder(const std::string& typed, std::string* normalised, std::string* error) {
    std::string path = Trimmed(typed);
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = Trimmed(path.substr(1, path.size() - 2));
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    if (path.empty()) return Refuse(typed, "请填写输出目录", error);
    // The root: a drive letter, or a network server and share.
    std::string root;
    size_t rest = 0;
    const bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    if (drive && (path.size() == 2 || path[2] == '\\')) {
        root = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])))) + ":\\";
        rest = 2;
    } else if (path.compare(0, 2, "\\\\") == 0) {
        const size_t server = path.find('\\', 2);
        const size_t share = server == std::string::npos ? server : path.find('\\', server + 1);
        if (server == std::string::npos || server == 2 || share == server + 1) {
            return Refuse(typed, "网络路径要写成 \\\\服务器\\共享文件夹\\", error);
        }
        root = path.substr(0, share) + "\\";
        rest = share == std::string::npos ? path.size() : share;
        if (!NameProblem(path.substr(2, server - 2)).empty() ||
            !NameProblem(path.substr(server + 1, rest - server - 1)).empty()) {
            return Refuse(typed, "网络路径中的名称不对", error);
        }
    } else {
        return Refuse(typed, "请填写完整的路径，例如 D:\\视频\\", error);
    }
    std::vector<std::string> names;
    for (size_t at = rest; at < path.size();) {
        const size_t end = std::min(path.find('\\', at), path.size());
        if (end > at) names.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    for (const std::string& name : names) {
        const std::string problem = NameProblem(name);
        if (!problem.empty()) return Refuse(typed, problem, error);
    }
    if (drive && GetDriveTypeW(Utf8ToWide(root).c_str()) == DRIVE_NO_ROOT_DIR) {
        return Refuse(typed, "找不到驱动器 " + root.substr(0, 2), error);
    }
    // Each level that exists must be a folder: under a file no folder can be made.
    std::string level = root;
    for (const std::string& name : names) {
        level += name;
        const unsigned long attributes = GetPathAttributes(level);
        if (attributes == INVALID_FILE_ATTRIBUTES) break;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Refuse(typed, "“" + level + "”是一个文件，不是文件夹", error);
        level += '\\';
    }
    std::string result = root;
    for (const std::string& name : names) result += name + "\\";
    if (normalised) *normalised = result;
    return true;
}

bool PrepareOutputFolderForRun(const std::string& folder, std::string* normalised, std::string* error) {
    std::string accepted;
    if (!AcceptOutputFolder(folder, &accepted, error)) return false;
    unsigned long code = 0;
    if (!CreateFolderPath(accepted, code)) {
        std::string reason = SystemErrorSentence(code, accepted);
        if (reason.empty()) reason = "无法创建该文件夹（错误 " + std::to_string(code) + "）";
        return Refuse(folder, reason, error);
    }
    if (normalised) *normalised = accepted;
    return true;
}
