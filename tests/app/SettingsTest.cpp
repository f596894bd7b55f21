// The settings object against the real registry of the Wine prefix, each test under an
// application name of its own that it removes again.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <thread>
#include <vector>

#include "Utf8.h"
#include "AppConfig.h"
#include "AppInfo.h"
#include "AppMainApp.h"
#include "SettingsTable.h"
#include "TempFolder.h"

namespace {

class SettingsTest : public testing::Test {
protected:
    SettingsTest() : app_(UniqueAppName()) {
        app_.SetRegistryKey(kProfileRegistryKey);
        app_.InitApplication(GetModuleHandleW(nullptr), "", 0);
    }
    ~SettingsTest() override {
        std::string key = std::string("software\\") + kProfileRegistryKey + "\\" + app_.AppName();
        RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str());
    }

    static std::string UniqueAppName() {
        static int counter = 0;
        return "TarnwickTest-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    }

    // Writes a raw registry value of any type, the way another program or an old version could.
    void PutRaw(const char* section, const char* key, DWORD type, const void* data, DWORD size) {
        UniqueRegKey sectionKey = OpenProfileSection(app_.Profile(), section);
        ASSERT_TRUE(sectionKey);
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(sectionKey.Get(), Utf8ToWide(key).c_str(), 0, type, static_cast<const BYTE*>(data), size));
    }

    // What a Load reads: a migrated value that is the machine's default is not stored.
    int StoredMaxthread() { return app_.GetProfileInt("main", "maxthread", APPCONFIG::DefaultMaxThread()); }

    TempFolder folder_;
    CAppMainApp app_;
};

TEST_F(SettingsTest, EmptyRegistryGivesDefaults) {
    APPCONFIG config(folder_.Path());
    config.Load();
    EXPECT_EQ(folder_.Path(), config.savepath);
    EXPECT_EQ(APPCONFIG::DefaultMaxThread(), config.maxthread);
    EXPECT_EQ(0, config.cattabindex);
    EXPECT_EQ(0, config.catleftindex);
    EXPECT_EQ(0, config.catrightindex);
    EXPECT_EQ(1, config.adFeedEnabled);
    EXPECT_EQ("", config.languageName);
    EXPECT_EQ(folder_.File("kelvara.ini"), config.legacyFilePath);
}

TEST_F(SettingsTest, SaveThenLoadRoundTrips) {
    CreateDirectoryW(Utf8ToWide(folder_.File("out")).c_str(), nullptr);
    APPCONFIG first(folder_.Path());
    first.savepath = folder_.File("out\\");
    first.maxthread = 6;
    first.cattabindex = 2;
    first.catleftindex = 4;
    first.catrightindex = 7;
    first.Save();

    APPCONFIG second(folder_.Path());
    second.Load();
    EXPECT_EQ(folder_.File("out\\"), second.savepath);
    EXPECT_EQ(6, second.maxthread);
    EXPECT_EQ(2, second.cattabindex);
    EXPECT_EQ(4, second.catleftindex);
    EXPECT_EQ(7, second.catrightindex);
    EXPECT_EQ(6, app_.GetProfileInt("main", "maxthread", -99));
}

// The output folder is a registry text in UTF-16: a folder named in no code page survives a
// restart, and another program reading the value sees the same characters.
TEST_F(SettingsTest, OutputFolderOutsideTheCodePageSurvivesARestart) {
    for (const char* name : {u8"Música", u8"동영상", u8"봄날 🎬"}) {
        SCOPED_TRACE(name);
        const std::string folder = folder_.File(name) + "\\";
        ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr));
        APPCONFIG first(folder_.Path());
        first.savepath = folder;
        first.Save();

        UniqueRegKey section = OpenProfileSection(app_.Profile(), "main");
        ASSERT_TRUE(section);
        wchar_t stored[MAX_PATH] = {};
        DWORD type = 0, size = sizeof(stored);
        ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(section.Get(), L"savepath", nullptr, &type,
                                                  reinterpret_cast<BYTE*>(stored), &size));
        EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
        EXPECT_EQ(Utf8ToWide(folder), stored);

        APPCONFIG second(folder_.Path());
        second.Load();
        EXPECT_EQ(folder, second.savepath);
    }
}

TEST_F(SettingsTest, NegativeChooserIndexesLoadAndSaveAsZero) {
    app_.WriteProfileInt("convert", "cattabindex", -1);
    app_.WriteProfileInt("convert", "catleftindex", -5);
    app_.WriteProfileInt("convert", "catrightindex", -1);
    APPCONFIG config(folder_.Path());
    config.Load();
    EXPECT_EQ(0, config.cattabindex);
    EXPECT_EQ(0, config.catleftindex);
    EXPECT_EQ(0, config.catrightindex);

    config.catleftindex = -3;  // a caller that forgot the rule
    config.Save();
    EXPECT_EQ(0, app_.GetProfileInt("convert", "cattabindex", -99));
    EXPECT_EQ(0, app_.GetProfileInt("convert", "catleftindex", -99));
    EXPECT_EQ(0, app_.GetProfileInt("convert", "catrightindex", -99));
}

struct OutputFolderCase {
    const char* stored;    // relative to the test folder, or absolute when it starts with a drive
    const char* expected;  // relative to the test folder; "" means the program folder
};

class OutputFolderTest : public SettingsTest, public testing::WithParamInterface<OutputFolderCase> {};

TEST_P(OutputFolderTest, IsNormalisedOnLoad) {
    CreateDirectoryW(Utf8ToWide(folder_.File("videos")).c_str(), nullptr);
    CreateDirectoryW(Utf8ToWide(folder_.File("videos\\out")).c_str(), nullptr);
    // 乗 ends in the byte 0x5C in GBK, the code page's backslash; 동영상 and 🎬 exist in no
    // Chinese code page at all.
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder_.File("videos\\乗")).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder_.File("videos\\동영상 🎬")).c_str(), nullptr));
    std::string base = folder_.Path();
    std::string forward = base;
    for (char& c : forward) c = c == '\\' ? '/' : c;
    std::string stored = GetParam().stored;
    stored = stored.rfind("fwd:", 0) == 0 ? forward + stored.substr(4) : (stored.empty() ? "" : base + stored);
    app_.WriteProfileString("main", "savepath", stored);

    APPCONFIG config(folder_.Path());
    config.Load();
    EXPECT_EQ(base + GetParam().expected, config.savepath);
    // The stored value is only replaced by the next Save.
    EXPECT_EQ(stored, app_.GetProfileString("main", "savepath", "?"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFolderTest,
    testing::Values(OutputFolderCase{"fwd:videos/out", "videos\\out\\"},
                    OutputFolderCase{"fwd:videos/out/", "videos\\out\\"}, OutputFolderCase{"videos", "videos\\"},
                    OutputFolderCase{"videos\\", "videos\\"}, OutputFolderCase{"videos\\乗", "videos\\乗\\"},
                    OutputFolderCase{"videos\\乗\\", "videos\\乗\\"}, OutputFolderCase{"fwd:videos/乗", "videos\\乗\\"},
                    OutputFolderCase{"videos\\동영상 🎬", "videos\\동영상 🎬\\"},
                    OutputFolderCase{"fwd:videos/동영상 🎬/", "videos\\동영상 🎬\\"},
                    OutputFolderCase{"missing\\folder", ""}, OutputFolderCase{"fwd:missing/folder", ""},
                    OutputFolderCase{"", ""}));

// A stored output folder that is gone (a drive unplugged) is not lost: the program writes into
// its own folder meanwhile and says so, and a save keeps the person's folder in the registry.
TEST_F(SettingsTest, AnUnusableOutputFolderIsKeptAndNamed) {
    const std::string gone = folder_.File("unplugged\\동영상\\");
    ASSERT_TRUE(app_.WriteProfileString("main", "savepath", gone));
    APPCONFIG config(folder_.Path());
    config.Load();
    EXPECT_EQ(folder_.Path(), config.savepath);
    EXPECT_EQ(gone, config.unusableSavepath);
    config.cattabindex = 1;
    config.Save();
    EXPECT_EQ(gone, app_.GetProfileString("main", "savepath", ""));

    CreateDirectoryW(Utf8ToWide(folder_.File("chosen")).c_str(), nullptr);
    config.savepath = folder_.File("chosen\\");
    config.Save();
    EXPECT_EQ(folder_.File("chosen\\"), app_.GetProfileString("main", "savepath", ""));
    APPCONFIG again(folder_.Path());
    again.Load();
    EXPECT_EQ("", again.unusableSavepath);
}

TEST_F(SettingsTest, OddTypedOrBrokenValuesFallBackToDefaults) {
    const char text[] = "12";
    PutRaw("main", "maxthread", REG_SZ, text, sizeof(text));
    DWORD number = 5;
    PutRaw("main", "savepath", REG_DWORD, &number, sizeof(number));
    const unsigned char shortBinary[] = {1, 2};
    PutRaw("convert", "cattabindex", REG_BINARY, shortBinary, sizeof(shortBinary));
    PutRaw("convert", "catleftindex", REG_DWORD, shortBinary, sizeof(shortBinary));  // a DWORD of two bytes

    APPCONFIG config(folder_.Path());
    config.Load();
    EXPECT_EQ(APPCONFIG::DefaultMaxThread(), config.maxthread);
    EXPECT_EQ(folder_.Path(), config.savepath);
    EXPECT_EQ(0, config.cattabindex);
    EXPECT_EQ(0, config.catleftindex);
}

struct DwordSettingCase {
    const char* key;
    int stored;
    int expected;  // kMachineDefault stands for the machine's default of the key
};

constexpr int kMachineDefault = -12345;

int MachineDefault(const std::string& key) {
    return key == "maxthread" ? APPCONFIG::DefaultMaxThread() : APPCONFIG::DefaultMaxProbe();
}

class DwordSettingTest : public SettingsTest, public testing::WithParamInterface<DwordSettingCase> {};

// A worker count of 0 or less once made a run that converted nothing and said all was done;
// a huge one a run that never ended.
TEST_P(DwordSettingTest, IsClampedWhenRead) {
    app_.WriteProfileInt("main", GetParam().key, GetParam().stored);
    APPCONFIG config(folder_.Path());
    config.Load();
    std::string key = GetParam().key;
    int expected = GetParam().expected == kMachineDefault ? MachineDefault(key) : GetParam().expected;
    const std::map<std::string, int> loaded = {
        {"maxthread", config.maxthread},     {"maxprobe", config.maxprobe},   {"stalltimeout", config.stalltimeout},
        {"outputplace", config.outputplace}, {"keepdates", config.keepdates}, {"hwencode", config.hwencode}};
    int got = loaded.at(key);
    EXPECT_EQ(expected, got) << key << " stored as " << GetParam().stored;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DwordSettingTest,
    testing::Values(
        DwordSettingCase{"maxthread", 0, kMachineDefault}, DwordSettingCase{"maxthread", -1, kMachineDefault},
        DwordSettingCase{"maxthread", 1, 1}, DwordSettingCase{"maxthread", 16, 16},
        DwordSettingCase{"maxthread", 17, 16}, DwordSettingCase{"maxthread", 1000000, 16},
        DwordSettingCase{"maxprobe", 0, kMachineDefault}, DwordSettingCase{"maxprobe", -7, kMachineDefault},
        DwordSettingCase{"maxprobe", 1, 1}, DwordSettingCase{"maxprobe", 12, 12}, DwordSettingCase{"maxprobe", 500, 16},
        DwordSettingCase{"stalltimeout", 0, 0}, DwordSettingCase{"stalltimeout", 5, 5},
        DwordSettingCase{"stalltimeout", 86400, 86400}, DwordSettingCase{"stalltimeout", -1, 300},
        DwordSettingCase{"stalltimeout", 2147483, 2147483}, DwordSettingCase{"stalltimeout", 2147484, 2147483},
        DwordSettingCase{"stalltimeout", 0x7FFFFFFF, 2147483}, DwordSettingCase{"outputplace", 0, 0},
        DwordSettingCase{"outputplace", 1, 1}, DwordSettingCase{"outputplace", 2, 2},
        DwordSettingCase{"outputplace", 3, 0}, DwordSettingCase{"outputplace", -1, 0},
        DwordSettingCase{"keepdates", 0, 0}, DwordSettingCase{"keepdates", 1, 1}, DwordSettingCase{"keepdates", 2, 1},
        DwordSettingCase{"keepdates", -1, 1}, DwordSettingCase{"hwencode", 0, 0}, DwordSettingCase{"hwencode", 1, 1},
        DwordSettingCase{"hwencode", 7, 0}, DwordSettingCase{"hwencode", -1, 0}));

TEST_F(SettingsTest, NewDwordSettingsDefaultAndRoundTrip) {
    APPCONFIG fresh(folder_.Path());
    fresh.Load();
    EXPECT_EQ(300, fresh.stalltimeout);
    int cores = APPCONFIG::DefaultMaxProbe();
    EXPECT_GE(cores, 2);
    EXPECT_LE(cores, 8);
    EXPECT_EQ(cores, fresh.maxprobe);
    EXPECT_EQ(APPCONFIG::kOutputPlaceFolder, fresh.outputplace);
    EXPECT_EQ(1, fresh.keepdates);
    EXPECT_EQ(0, fresh.hwencode);

    fresh.stalltimeout = 0;
    fresh.maxprobe = 11;
    fresh.maxthread = 9;
    fresh.outputplace = APPCONFIG::kOutputPlaceMirrorTree;
    fresh.keepdates = 0;
    fresh.hwencode = 1;
    fresh.Save();
    EXPECT_EQ(0, app_.GetProfileInt("main", "stalltimeout", -99));
    EXPECT_EQ(11, app_.GetProfileInt("main", "maxprobe", -99));

    APPCONFIG again(folder_.Path());
    again.Load();
    EXPECT_EQ(0, again.stalltimeout);
    EXPECT_EQ(11, again.maxprobe);
    EXPECT_EQ(9, again.maxthread);
    EXPECT_EQ(APPCONFIG::kOutputPlaceMirrorTree, again.outputplace);
    EXPECT_EQ(0, again.keepdates);
    EXPECT_EQ(1, again.hwencode);

    // Back at the machine's default, the value leaves the registry so that it follows the machine.
    again.maxprobe = cores;
    again.maxthread = 0;  // a caller that forgot the rule
    again.Save();
    EXPECT_EQ(APPCONFIG::DefaultMaxThread(), again.maxthread);
    EXPECT_EQ(-99, app_.GetProfileInt("main", "maxprobe", -99));
    EXPECT_EQ(-99, app_.GetProfileInt("main", "maxthread", -99));
}

// Without a stored choice the conversions follow the machine: half its cores (each conversion
// runs two encoder threads), never fewer than 2 nor more than 8; a stored value, also one the
// machine's default would never give, is used as it is.
TEST_F(SettingsTest, ConversionWorkersFollowTheMachineUnlessStored) {
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    const int cores = static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
    EXPECT_GE(cores, static_cast<int>(info.dwNumberOfProcessors));
    EXPECT_EQ(std::min(std::max(cores / 2, 2), 8), APPCONFIG::DefaultMaxThread()) << cores << " cores";

    APPCONFIG fresh(folder_.Path());
    fresh.Load();
    EXPECT_EQ(APPCONFIG::DefaultMaxThread(), fresh.maxthread);
    fresh.Save();
    EXPECT_EQ(-99, app_.GetProfileInt("main", "maxthread", -99)) << "the default was stored";

    for (int stored : {1, 2, 3, 8, 12, 16}) {
        app_.WriteProfileInt("main", "maxthread", stored);
        APPCONFIG config(folder_.Path());
        config.Load();
        EXPECT_EQ(stored, config.maxthread);
        if (stored == APPCONFIG::DefaultMaxThread()) continue;
        config.Save();
        EXPECT_EQ(stored, app_.GetProfileInt("main", "maxthread", -99));
    }
}

TEST_F(SettingsTest, OddTypedDwordSettingsGiveDefaults) {
    const char text[] = "7";
    PutRaw("main", "stalltimeout", REG_SZ, text, sizeof(text));
    const unsigned char shortBinary[] = {1, 2};
    PutRaw("main", "maxprobe", REG_BINARY, shortBinary, sizeof(shortBinary));
    unsigned long long wide = 5;
    PutRaw("main", "maxthread", REG_QWORD, &wide, sizeof(wide));
    const char one[] = "1";
    PutRaw("main", "outputplace", REG_SZ, one, sizeof(one));
    DWORD zero = 0;
    PutRaw("main", "keepdates", REG_BINARY, &zero, sizeof(zero));
    PutRaw("main", "hwencode", REG_QWORD, &wide, sizeof(wide));

    APPCONFIG config(folder_.Path());
    config.Load();
    EXPECT_EQ(APPCONFIG::kOutputPlaceFolder, config.outputplace);
    EXPECT_EQ(1, config.keepdates);
    EXPECT_EQ(0, config.hwencode);
    EXPECT_EQ(300, config.stalltimeout);
    EXPECT_EQ(APPCONFIG::DefaultMaxProbe(), config.maxprobe);
    EXPECT_EQ(APPCONFIG::DefaultMaxThread(), config.maxthread);
}

// Every stored number and text, as a person or another program may leave it in the registry.
constexpr int kMachine = -12345;  // the machine's default of the key
struct StoredSettingCase {
    const char* section;
    const char* key;
    int APPCONFIG::*number;     // null for a text
    std::string APPCONFIG::*text;
    int byDefault;              // or kMachine
    int chosen;                 // a value other than the default that is kept as it is
    int below, belowBecomes;    // just under the range, and what it is read as
    int above, aboveBecomes;    // just over the range
    const char* chosenText;     // the same three for a text
    const char* refusedText;
};

const StoredSettingCase kStoredSettings[] = {
    {"main", "maxthread", &APPCONFIG::maxthread, nullptr, kMachine, 13, 0, kMachine, 17, 16},
    {"main", "maxprobe", &APPCONFIG::maxprobe, nullptr, kMachine, 11, -1, kMachine, 1000, 16},
    {"main", "stalltimeout", &APPCONFIG::stalltimeout, nullptr, 300, 0, -1, 300, 2147484, 2147483},
    {"main", "outputplace", &APPCONFIG::outputplace, nullptr, 0, 2, -1, 0, 3, 0},
    {"main", "keepdates", &APPCONFIG::keepdates, nullptr, 1, 0, -1, 1, 2, 1},
    {"main", "hwencode", &APPCONFIG::hwencode, nullptr, 0, 1, -1, 0, 2, 0},
    {"main", "lowerext", &APPCONFIG::lowerext, nullptr, 0, 1, -1, 0, 2, 0},
    {"main", "nametaken", &APPCONFIG::nametaken, nullptr, 0, 1, -1, 0, 2, 0},
    {"main", "checkupdate", &APPCONFIG::checkupdate, nullptr, 1, 0, -1, 1, 2, 1},
    {"main", "noenlarge", &APPCONFIG::noenlarge, nullptr, 0, 1, -1, 0, 2, 0},
    {"main", "allaudio", &APPCONFIG::allaudio, nullptr, 0, 1, -1, 0, 2, 0},
    {"main", "keepsubs", &APPCONFIG::keepsubs, nullptr, 0, 1, -1, 0, 2, 0},
    {"main", "compactrows", &APPCONFIG::compactrows, nullptr, 0, 1, -1, 0, 2, 0},
    {"convert", "cattabindex", &APPCONFIG::cattabindex, nullptr, 0, 2, -1, 0, 0x7FFFFFFF, 0x7FFFFFFF},
    {"convert", "catleftindex", &APPCONFIG::catleftindex, nullptr, 0, 1004, -2, 0, 0x7FFFFFFF, 0x7FFFFFFF},
    {"convert", "catrightindex", &APPCONFIG::catrightindex, nullptr, 0, 77, -9, 0, 0x7FFFFFFF, 0x7FFFFFFF},
    {"main", "language", nullptr, &APPCONFIG::language, 0, 0, 0, 0, 0, 0, "zh-TW.xml", "..\\..\\evil.xml"},
    {"main", "language", nullptr, &APPCONFIG::language, 0, 0, 0, 0, 0, 0, "en-US.xml", "C:/lang/en-US.xml"},
};

class StoredSettingTest : public SettingsTest, public testing::WithParamInterface<StoredSettingCase> {
protected:
    static int Expected(int value) {
        if (value != kMachine) return value;
        return std::string(GetParam().key) == "maxthread" ? APPCONFIG::DefaultMaxThread() : APPCONFIG::DefaultMaxProbe();
    }
    static std::string Read(const APPCONFIG& config) {
        const StoredSettingCase& c = GetParam();
        return c.number ? std::to_string(config.*c.number) : config.*c.text;
    }
    std::string ReadAfterLoad() {
        APPCONFIG config(folder_.Path());
        config.Load();
        return Read(config);
    }
    static std::string Text(int value) { return std::to_string(Expected(value)); }
    // The registry's value and its type, as text.
    std::string Stored(DWORD* type) {
        UniqueRegKey section = OpenProfileSection(app_.Profile(), GetParam().section);
        BYTE data[512] = {};
        DWORD size = sizeof data;
        *type = REG_NONE;
        if (RegQueryValueExW(section.Get(), Utf8ToWide(GetParam().key).c_str(), nullptr, type, data, &size) != ERROR_SUCCESS)
            return "<none>";
        if (*type == REG_DWORD) return std::to_string(*reinterpret_cast<int*>(data));
        return WideToUtf8(reinterpret_cast<wchar_t*>(data));
    }
};

TEST_P(StoredSettingTest, MissingGivesTheDefault) {
    const StoredSettingCase& c = GetParam();
    EXPECT_EQ(c.number ? Text(c.byDefault) : std::string(), ReadAfterLoad());
}

TEST_P(StoredSettingTest, RoundTripsInItsOwnPlaceAndType) {
    const StoredSettingCase& c = GetParam();
    APPCONFIG first(folder_.Path());
    if (c.number) first.*c.number = c.chosen;
    else first.*c.text = c.chosenText;
    first.Save();
    const std::string chosen = c.number ? std::to_string(c.chosen) : c.chosenText;
    DWORD type = REG_NONE;
    EXPECT_EQ(chosen, Stored(&type));
    EXPECT_EQ(static_cast<DWORD>(c.number ? REG_DWORD : REG_SZ), type);
    EXPECT_EQ(chosen, ReadAfterLoad());
}

TEST_P(StoredSettingTest, OddTypesGiveTheDefault) {
    const StoredSettingCase& c = GetParam();
    const std::string byDefault = c.number ? Text(c.byDefault) : std::string();
    const std::wstring asText = Utf8ToWide(c.number ? std::to_string(c.chosen) : c.chosenText);
    const DWORD asNumber = 1;
    const unsigned long long wide = 1;
    const unsigned char twoBytes[] = {1, 0};
    struct Odd {
        DWORD type;
        const void* data;
        DWORD size;
    };
    std::vector<Odd> odd = {{REG_BINARY, twoBytes, sizeof twoBytes}, {REG_QWORD, &wide, sizeof wide},
                            {REG_MULTI_SZ, asText.c_str(), static_cast<DWORD>((asText.size() + 1) * 2)}};
    if (c.number) {
        odd.push_back({REG_SZ, asText.c_str(), static_cast<DWORD>((asText.size() + 1) * 2)});
        odd.push_back({REG_DWORD, twoBytes, sizeof twoBytes});  // a DWORD of two bytes
    } else {
        odd.push_back({REG_DWORD, &asNumber, sizeof asNumber});
    }
    for (const Odd& value : odd) {
        PutRaw(c.section, c.key, value.type, value.data, value.size);
        EXPECT_EQ(byDefault, ReadAfterLoad()) << "stored with type " << value.type;
    }
}

TEST_P(StoredSettingTest, OutOfRangeValuesAreReadAndSavedInRange) {
    const StoredSettingCase& c = GetParam();
    if (!c.number) {
        ASSERT_TRUE(app_.WriteProfileString(c.section, c.key, c.refusedText));
        EXPECT_EQ("", ReadAfterLoad()) << c.refusedText;
        APPCONFIG config(folder_.Path());
        config.*c.text = c.refusedText;  // a caller that forgot the rule
        config.Save();
        EXPECT_EQ("", app_.GetProfileString(c.section, c.key, "?"));
        return;
    }
    for (auto [stored, becomes] : {std::pair{c.below, c.belowBecomes}, std::pair{c.above, c.aboveBecomes}}) {
        ASSERT_TRUE(app_.WriteProfileInt(c.section, c.key, stored));
        EXPECT_EQ(Text(becomes), ReadAfterLoad()) << "stored as " << stored;
        APPCONFIG config(folder_.Path());
        config.*c.number = stored;  // a caller that forgot the rule
        config.Save();
        EXPECT_EQ(Expected(becomes), config.*c.number);
        // A machine default leaves the registry, so that it follows the machine.
        EXPECT_EQ(becomes == kMachine ? -99 : becomes, app_.GetProfileInt(c.section, c.key, -99)) << stored;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySetting, StoredSettingTest, testing::ValuesIn(kStoredSettings),
                         [](const testing::TestParamInfo<StoredSettingCase>& info) {
                             return std::string(info.param.key) + std::to_string(info.index);
                         });

// A setting added to the table without its cases here would go untested.
TEST(SettingsTableTest, EveryRowHasItsCases) {
    for (std::size_t i = 0; i < SettingRowCount(); ++i) {
        const SettingRow& row = SettingRows()[i];
        if (row.kind == SettingKind::kFolder) continue;  // the output folder has its own cases above
        const bool covered = std::any_of(std::begin(kStoredSettings), std::end(kStoredSettings),
                                         [&](const StoredSettingCase& c) {
                                             return std::string(c.key) == row.key && std::string(c.section) == row.section &&
                                                    c.number == row.number && c.text == row.text;
                                         });
        EXPECT_TRUE(covered) << row.section << "\\" << row.key;
    }
    EXPECT_EQ(nullptr, FindSettingRow("nosuchkey"));
}

// Only the window thread may use the live settings; another thread's call is counted.
TEST(SettingsThreadTest, CallsFromAnotherThreadAreCounted) {
    GetAppConfig();
    const long before = SettingsReadsOffTheirThread();
    GetAppConfig();
    EXPECT_EQ(before, SettingsReadsOffTheirThread());
    std::thread([] { GetAppConfig(); }).join();
    EXPECT_EQ(before + 1, SettingsReadsOffTheirThread());
}

// Makes the application's key volatile (gone at the next log-on): the registry then refuses
// to create the lasting section keys under it, as it refuses a key the user may not write.
bool MakeAppKeyVolatile(const CAppMainApp& app) {
    std::string path = std::string("software\\") + kProfileRegistryKey + "\\" + app.AppName();
    RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(path).c_str());
    HKEY raw = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, Utf8ToWide(path).c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &raw,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    UniqueRegKey key(raw);
    return !OpenProfileSection(app.Profile(), "main");
}

// Settings were once lost when the file went although the registry had taken nothing.
TEST_F(SettingsTest, LegacyIniStaysWhileTheRegistryCannotBeWrittenAndMigratesLater) {
    CreateDirectoryW(Utf8ToWide(folder_.File("old")).c_str(), nullptr);
    ASSERT_TRUE(WriteTextFile(folder_.File("kelvara.ini"), "[main]\r\nmaxthread=5\r\nsavepath=" + folder_.File("old") +
                                                               "\r\n[convert]\r\ncattabindex=2\r\n"));
    ASSERT_TRUE(MakeAppKeyVolatile(app_));
    {
        APPCONFIG denied(folder_.Path());
        EXPECT_TRUE(FileExists(folder_.File("kelvara.ini")));
    }
    ASSERT_EQ(ERROR_SUCCESS,
              RegDeleteTreeW(HKEY_CURRENT_USER,
                             Utf8ToWide(std::string("software\\") + kProfileRegistryKey + "\\" + app_.AppName()).c_str()));
    EXPECT_EQ(-99, app_.GetProfileInt("main", "maxthread", -99));

    APPCONFIG later(folder_.Path());
    EXPECT_FALSE(FileExists(folder_.File("kelvara.ini")));
    EXPECT_EQ(5, StoredMaxthread());
    EXPECT_EQ(2, app_.GetProfileInt("convert", "cattabindex", -99));
    EXPECT_EQ(folder_.File("old\\"), app_.GetProfileString("main", "savepath", "?"));
}

TEST_F(SettingsTest, LegacyIniIsMigratedOnceAndDeleted) {
    CreateDirectoryW(Utf8ToWide(folder_.File("old")).c_str(), nullptr);
    std::string ini = "[main]\r\nmaxthread=5\r\nsavepath=" + folder_.File("old") +
                      "\r\n[convert]\r\ncattabindex=2\r\ncatleftindex=-1\r\ncatrightindex=3\r\n";
    ASSERT_TRUE(WriteTextFile(folder_.File("kelvara.ini"), ini));

    APPCONFIG config(folder_.Path());
    EXPECT_FALSE(FileExists(folder_.File("kelvara.ini")));
    EXPECT_EQ(0, config.legacyMode);
    EXPECT_EQ(5, StoredMaxthread());
    EXPECT_EQ(2, app_.GetProfileInt("convert", "cattabindex", -99));
    EXPECT_EQ(0, app_.GetProfileInt("convert", "catleftindex", -99));
    EXPECT_EQ(3, app_.GetProfileInt("convert", "catrightindex", -99));
    EXPECT_EQ(folder_.File("old\\"), app_.GetProfileString("main", "savepath", "?"));

    config.Load();
    EXPECT_EQ(5, config.maxthread);
    EXPECT_EQ(folder_.File("old\\"), config.savepath);
}

// The old program wrote the file in the system's code page; its folder comes back as the
// same characters. Música exists in code page 936 and in 1252 alike.
TEST_F(SettingsTest, LegacyIniFolderInTheCodePageIsMigratedAsItsCharacters) {
    const std::string folder = folder_.File(u8"Música");
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr));
    const std::string bytes = Utf8ToCodePage(folder);
    ASSERT_EQ(folder, CodePageToUtf8(bytes)) << "the code page lacks the name";
    ASSERT_TRUE(WriteTextFile(folder_.File("kelvara.ini"), "[main]\r\nsavepath=" + bytes + "\r\n"));
    APPCONFIG config(folder_.Path());
    EXPECT_FALSE(FileExists(folder_.File("kelvara.ini")));
    EXPECT_EQ(folder + "\\", app_.GetProfileString("main", "savepath", "?"));
}

TEST_F(SettingsTest, LegacyIniWithOnlySomeKeysKeepsDefaultsForTheRest) {
    ASSERT_TRUE(WriteTextFile(folder_.File("kelvara.ini"), "[main]\nmaxthread=5\n"));
    APPCONFIG config(folder_.Path());
    config.Load();
    EXPECT_EQ(5, config.maxthread);
    EXPECT_EQ(folder_.Path(), config.savepath);
    EXPECT_EQ(0, config.cattabindex);
}

TEST(AppInfoTest, AddressesComeFromTheSiteUrlSetting) {
    ProfileLocation profile{kProfileRegistryKey, "Tarnwick"};
    std::string before = ProfileReadString(profile, "main", "siteurl", "");

    ProfileWriteString(profile, "main", "siteurl", "http://127.0.0.1:8123/");
    AppInfo info;
    FillAppInfo(info, "");
    EXPECT_EQ("2018", info.versionText);
    EXPECT_EQ("kelvara", info.internalName);
    EXPECT_EQ("Tarnwick", info.displayName);
    EXPECT_EQ("http://127.0.0.1:8123/", info.siteUrl);
    EXPECT_EQ("http://127.0.0.1:8123/", info.homePageUrl);
    EXPECT_EQ("http://127.0.0.1:8123/help/kelvara.html", info.helpPageUrl);
    EXPECT_EQ("http://127.0.0.1:8123/update2019/kelvara.xml", info.updateInfoUrl);
    EXPECT_EQ(info.updateInfoUrl, info.alternateUpdateInfoUrl);
    EXPECT_EQ(info.helpPageUrl, info.updateInfo.helpUrl);
    EXPECT_EQ(info.siteUrl, info.updateInfo.homeUrl);
    EXPECT_EQ(0, info.newVersion);

    ProfileWriteString(profile, "main", "siteurl", "");
    AppInfo fallback;
    FillAppInfo(fallback, "");
    EXPECT_EQ(kDefaultSiteUrl, fallback.siteUrl);

    AppInfo named;
    FillAppInfo(named, "Other");
    EXPECT_EQ("Other", named.displayName);

    ProfileWriteString(profile, "main", "siteurl", before);
}

}  // namespace
