// Every stored setting as one row: where it lives in the profile, its type, its default, the
// values it may take and the member of the settings object it fills. Load, save, the check
// that a save reached the registry and the defaults all walk these rows, so a new setting is
// one row here (plus its control in the settings window).
#pragma once
#include <cstddef>
#include <string>

class APPCONFIG;

enum class SettingKind {
    kInt,     // a REG_DWORD
    kText,    // a REG_SZ
    kFolder,  // a REG_SZ naming a folder; it has rules of its own (see AppConfig.cpp)
};

// What a stored number outside [low, high] becomes on that side.
enum class OutOfRange { kDefault, kNearestEnd };

struct SettingRow {
    const char* section;
    const char* key;
    SettingKind kind;
    int defaultValue;
    // When set, the default follows the machine, and a value equal to it is not stored, so
    // that it keeps following a new machine.
    int (*machineDefault)();
    int low;
    int high;
    OutOfRange below;
    OutOfRange above;
    int APPCONFIG::*number;
    std::string APPCONFIG::*text;
    // A text the setting may not hold (the default stands in for it); null accepts any.
    bool (*textAllowed)(const std::string&);
};

// The rows, in the order they are loaded and saved.
const SettingRow* SettingRows();
std::size_t SettingRowCount();
// The row of a key, or null.
const SettingRow* FindSettingRow(const std::string& key);

int SettingDefault(const SettingRow& row);
// A number as the row keeps it: outside its range, the default or the nearest end.
int NormaliseSetting(const SettingRow& row, int value);
// A text as the row keeps it: one it does not allow becomes the empty default.
std::string NormaliseSetting(const SettingRow& row, const std::string& value);
