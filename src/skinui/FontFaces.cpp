// The installed faces; see FontFaces.h.
#include "FontFaces.h"

#include <windows.h>

#include <map>
#include <mutex>

#include "GdiObjects.h"

namespace {

// Faces with East Asian text that Windows ships, then the common free ones.
const wchar_t* const kFallbackFaces[] = {
    L"SimSun",         L"NSimSun",        L"Microsoft YaHei",     L"Microsoft JhengHei", L"Malgun Gothic",
    L"Meiryo",         L"MS Gothic",      L"Arial Unicode MS",    L"WenQuanYi Micro Hei",
    L"Noto Sans CJK SC", L"Droid Sans Fallback",
};

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

}  // namespace

bool IsFaceInstalled(const std::wstring& face) {
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW query = {};
    query.lfCharSet = DEFAULT_CHARSET;
    face.copy(query.lfFaceName, face.size());
    UniqueMemoryDC dc(nullptr);
    bool found = false;
    EnumFontFamiliesExW(dc.Get(), &query, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

std::wstring InstalledFace(const std::wstring& wanted) {
    // Asked once per face and process: the fonts of a running program do not come and go.
    static std::mutex lock;
    static std::map<std::wstring, std::wstring> chosen;
    std::lock_guard<std::mutex> guard(lock);
    auto known = chosen.find(wanted);
    if (known != chosen.end()) return known->second;
    std::wstring face = wanted;
    if (!IsFaceInstalled(wanted)) {
        for (const wchar_t* fallback : kFallbackFaces) {
            if (IsFaceInstalled(fallback)) {
                face = fallback;
                break;
            }
        }
    }
    chosen.emplace(wanted, face);
    return face;
}
