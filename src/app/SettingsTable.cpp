// The table of stored settings; see SettingsTable.h.
#include "SettingsTable.h"

#include <climits>
#include <iterator>

#include "AppConfig.h"

namespace {

// A language is named by its file in lang\: a bare name, never a path or a parent folder.
bool PlainFileName(const std::string& name) {
    if (name.size() > 64 || name == "." || name == "..") return false;
    return name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

constexpr OutOfRange kDefault = OutOfRange::kDefault;
constexpr OutOfRange kEnd = OutOfRange::kNearestEnd;

// A switch: 0 or 1, anything else is the default.
constexpr SettingRow Switch(const char* key, int byDefault, int APPCONFIG::*member) {
    return {"main", key, SettingKind::kInt, byDefault, nullptr, 0, 1, kDefault, kDefault, member, nullptr, nullptr};
}

// A chooser position: never negative.
constexpr SettingRow Position(const char* key, int APPCONFIG::*member) {
    return {"convert", key, SettingKind::kInt, 0, nullptr, 0, INT_MAX, kDefault, kEnd, member, nullptr, nullptr};
}

// Worker counts: 0 and below (also a huge DWORD read as int) mean the default, more than the
// ceiling is the ceiling; a run with no worker would convert nothing and report success.
constexpr SettingRow Workers(const char* key, int (*machine)(), int APPCONFIG::*member) {
    return {"main", key, SettingKind::kInt, 0, machine, 1, APPCONFIG::kMaxWorkers, kDefault, kEnd, member, nullptr,
            nullptr};
}

const SettingRow kRows[] = {
    {"main", "savepath", SettingKind::kFolder, 0, nullptr, 0, 0, kDefault, kDefault, nullptr, &APPCONFIG::savepath,
     nullptr},
    Workers("maxthread", &APPCONFIG::DefaultMaxThread, &APPCONFIG::maxthread),
    {"main", "stalltimeout", SettingKind::kInt, APPCONFIG::kDefaultStallTimeout, nullptr, 0,
     APPCONFIG::kMaxStallTimeout, kDefault, kEnd, &APPCONFIG::stalltimeout, nullptr, nullptr},
    Workers("maxprobe", &APPCONFIG::DefaultMaxProbe, &APPCONFIG::maxprobe),
    {"main", "outputplace", SettingKind::kInt, APPCONFIG::kOutputPlaceFolder, nullptr, APPCONFIG::kOutputPlaceFolder,
     APPCONFIG::kOutputPlaceMirrorTree, kDefault, kDefault, &APPCONFIG::outputplace, nullptr, nullptr},
    Switch("keepdates", 1, &APPCONFIG::keepdates),
    Switch("hwencode", 0, &APPCONFIG::hwencode),
    Switch("lowerext", 0, &APPCONFIG::lowerext),
    {"main", "nametaken", SettingKind::kInt, APPCONFIG::kNameTakenNumber, nullptr, APPCONFIG::kNameTakenNumber,
     APPCONFIG::kNameTakenSkip, kDefault, kDefault, &APPCONFIG::nametaken, nullptr, nullptr},
    Switch("checkupdate", 1, &APPCONFIG::checkupdate),
    {"main", "language", SettingKind::kText, 0, nullptr, 0, 0, kDefault, kDefault, nullptr, &APPCONFIG::language,
     &PlainFileName},
    Switch("noenlarge", 0, &APPCONFIG::noenlarge),
    Switch("allaudio", 0, &APPCONFIG::allaudio),
    Switch("keepsubs", 0, &APPCONFIG::keepsubs),
    Switch("compactrows", 0, &APPCONFIG::compactrows),
    Position("cattabindex", &APPCONFIG::cattabindex),
    Position("catleftindex", &APPCONFIG::catleftindex),
    Position("catrightindex", &APPCONFIG::catrightindex),
};

}  // namespace

const SettingRow* SettingRows() { return kRows; }

std::size_t SettingRowCount() { return std::size(kRows); }

const SettingRow* FindSettingRow(const std::string& key) {
    for (const SettingRow& row : kRows) {
        if (key == row.key) return &row;
    }
    return nullptr;
}

int SettingDefault(const SettingRow& row) { return row.machineDefault ? row.machineDefault() : row.defaultValue; }

int NormaliseSetting(const SettingRow& row, int value) {
    if (value < row.low) return row.below == OutOfRange::kDefault ? SettingDefault(row) : row.low;
    if (value > row.high) return row.above == OutOfRange::kDefault ? SettingDefault(row) : row.high;
    return value;
}

std::string NormaliseSetting(const SettingRow& row, const std::string& value) {
    return row.textAllowed && !value.empty() && !row.textAllowed(value) ? std::string() : value;
}
