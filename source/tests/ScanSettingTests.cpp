// Scan-setting profiles through the exported CScanSetting of sources opened
// through DS_Entry against the scanctl double: profiles saved, listed,
// made current and deleted by one source and seen by the next, the id map
// and names file they share, and stores that cannot be used.
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanSetting.h"
#include "source/tests/SettingTestSource.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Registry.h"
#include "platform/log/EventLog.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace scan_setting_tests {

namespace {

using settingtest::OpenSource;

const std::string kModuleDir = TWSOURCE_TEST_DIR;
constexpr uint32_t kNew = 0xFFFFFFFFu;

struct Listed {
    uint32_t id;
    bool current;
    std::string name;
    bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Listed& l) {
    return os << "{" << l.id << (l.current ? " current " : " ") << l.name << "}";
}

std::vector<Listed> Decode(void* block, uint32_t count, bool wide) {
    std::vector<Listed> out;
    const auto* records = static_cast<const SettingEnumRecord*>(block);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(std::string(records[i].head, 4), "SEH1");
        EXPECT_EQ(std::string(records[i].tail, 4), "SET1");
        const std::string name = wide ? plat::Utf16ToUtf8(static_cast<const char16_t*>(records[i].name))
                                      : std::string(static_cast<const char*>(records[i].name));
        out.push_back({records[i].id, records[i].current != 0, name});
    }
    plat::GlobalFree(block);
    return out;
}

std::vector<Listed> List(CScanSetting& s, bool wide = true) {
    void* block = nullptr;
    uint32_t count = 0;
    const uint32_t e = wide ? s.EnumW(1, &block, &count) : s.EnumA(1, &block, &count);
    EXPECT_EQ(e, 0u);
    return e ? std::vector<Listed>{} : Decode(block, count, wide);
}

std::string Store(const char* file) {
    return plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData),
                          std::string("Korvane/Vondra/RZTS/") + file);
}

class ScanSettingProfiles : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n"; }
    void TearDown() override {
        for (const char* f : {"vdwReadThreadParam.ini", "vdScanner.id"}) std::remove((kModuleDir + "/" + f).c_str());
    }
};

TEST_F(ScanSettingProfiles, SavedListedMadeCurrentAndDeletedAcrossTwoSources) {
    {
        OpenSource a;
        ASSERT_NO_FATAL_FAILURE(a.Open(720));
        CScanSetting store(a.ds.get(), TWLG_ENGLISH, 0);
        // A fresh store: an id map of 1000 ids with id 0 in use and current.
        EXPECT_EQ(plat::test::ReadFile(Store("Id.bin")).size(), 1008u);
        uint32_t id = 7;
        ASSERT_EQ(store.GetMaxID(&id), 0u);
        EXPECT_EQ(id, 999u);
        EXPECT_EQ(store.GetMaxID(nullptr), 0u);
        ASSERT_EQ(store.GetCurrentID(&id), 0u);
        EXPECT_EQ(id, 0u);
        EXPECT_EQ(List(store), (std::vector<Listed>{{0, true, "Current Setting"}}));

        ASSERT_EQ(store.SaveW(kNew, u"Office", 0), 0u);
        EXPECT_TRUE(plat::FileExists(Store("RZTS_EX000001.xml")));
        EXPECT_NE(plat::test::ReadFile(Store("SettingInfo.ini")).find("000001=Office"), std::string::npos);
        ASSERT_EQ(store.SaveA(kNew, "Scan = fast", 0), 0u);
        ASSERT_EQ(store.SaveW(5, u"\u4e8b\u52d9", 0), 0u);  // held by the names file's code page
        EXPECT_TRUE(plat::FileExists(Store("RZTS_EX000005.xml")));
        // Bad ids and names are refused and leave nothing behind.
        EXPECT_EQ(store.SaveW(1000, u"Beyond", 0), plat::ERROR_INVALID_DATA);
        EXPECT_EQ(store.SaveW(0xFFFFFFFEu, u"Beyond", 0), plat::ERROR_INVALID_DATA);
        EXPECT_EQ(store.SaveW(kNew, u"two\nlines", 0), plat::ERROR_INVALID_PARAMETER);
        EXPECT_EQ(store.SaveW(kNew, nullptr, 0), plat::ERROR_INVALID_PARAMETER);
        EXPECT_EQ(store.SaveW(kNew, u"F\u00fcnf", 0), 1113u);  // not held by the names file
        EXPECT_FALSE(plat::FileExists(Store("RZTS_EX000003.xml")));
        // The working setting lives beside the user's other settings.
        ASSERT_EQ(store.SaveW(0, u"Current Setting", 0), 0u);
        EXPECT_TRUE(plat::FileExists(plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::RoamingAppData),
                                                    "Korvane/Vondra/KVRVD1200.xml")));

        EXPECT_EQ(store.SetCurrentID(3), plat::ERROR_INVALID_PARAMETER);
        EXPECT_EQ(store.SetCurrentID(1000), plat::ERROR_INVALID_PARAMETER);
        ASSERT_EQ(store.SetCurrentID(2), 0u);
        EXPECT_EQ(List(store), (std::vector<Listed>{{0, false, "Current Setting"},
                                                    {1, false, "Office"},
                                                    {2, true, "Scan = fast"},
                                                    {5, false, "\u4e8b\u52d9"}}));
    }

    // The next source sees the same store and its current id, which its
    // open made the current profile of CAP_EXT_SETTINGFILES.
    OpenSource b;
    ASSERT_NO_FATAL_FAILURE(b.Open(721));
    const std::vector<uint8_t> profile = b.Current(CAP_EXT_SETTINGFILES);
    ASSERT_GE(profile.size(), 6u);
    EXPECT_EQ(profile[2] | profile[3] << 8, 2);
    CScanSetting store(b.ds.get(), TWLG_ENGLISH, 0);
    uint32_t id = 0;
    ASSERT_EQ(store.GetCurrentID(&id), 0u);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(List(store, false).size(), 4u);

    // An id not in use cannot be loaded; the current id stays.
    EXPECT_EQ(store.Load(3), plat::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(store.Load(kNew), plat::ERROR_INVALID_PARAMETER);
    ASSERT_EQ(store.GetCurrentID(&id), 0u);
    EXPECT_EQ(id, 2u);
    // Loading a profile makes it current, or leaves the previous one current
    // when its document cannot be applied.
    const uint32_t loaded = store.Load(1);
    ASSERT_EQ(store.GetCurrentID(&id), 0u);
    EXPECT_EQ(id, loaded == 0 ? 1u : 2u) << "result " << loaded;
    ASSERT_EQ(store.SetCurrentID(5), 0u);

    // Deleting keeps the name's key, empty, and the profile is gone.
    EXPECT_EQ(store.Delete(0), plat::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(store.Delete(1000), plat::ERROR_INVALID_PARAMETER);
    ASSERT_EQ(store.Delete(5), 0u);
    EXPECT_NE(plat::test::ReadFile(Store("SettingInfo.ini")).find("000005="), std::string::npos);
    EXPECT_FALSE(plat::FileExists(Store("RZTS_EX000005.xml")));
    // The deleted profile was current: the working setting is current now.
    ASSERT_EQ(store.GetCurrentID(&id), 0u);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(List(store), (std::vector<Listed>{{0, true, "Current Setting"},
                                                {1, false, "Office"},
                                                {2, false, "Scan = fast"}}));
    // The lowest free id is taken next.
    ASSERT_EQ(store.SaveW(kNew, u"Again", 0), 0u);
    EXPECT_TRUE(plat::FileExists(Store("RZTS_EX000003.xml")));
    EXPECT_EQ(store.EnumW(2, nullptr, nullptr), plat::ERROR_INVALID_LEVEL);
}

TEST_F(ScanSettingProfiles, TheIdMapTakesItsSizeFromTheRegistryAndRunsFull) {
    ASSERT_EQ(plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Vondra\\ScanSetting", "MaximumId", 4),
              0);
    OpenSource a;
    ASSERT_NO_FATAL_FAILURE(a.Open(722));
    CScanSetting store(a.ds.get(), TWLG_ENGLISH, 0);
    EXPECT_EQ(plat::test::ReadFile(Store("Id.bin")).size(), 12u);
    uint32_t id = 0;
    ASSERT_EQ(store.GetMaxID(&id), 0u);
    EXPECT_EQ(id, 3u);
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(store.SaveW(kNew, u"p", 0), 0u) << i;
    EXPECT_EQ(store.SaveW(kNew, u"p", 0), plat::ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(List(store).size(), 4u);
    // An existing map keeps its own size whatever the registry says later.
    ASSERT_EQ(plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Vondra\\ScanSetting", "MaximumId", 50),
              0);
    CScanSetting again(a.ds.get(), TWLG_ENGLISH, 0);
    ASSERT_EQ(again.GetMaxID(&id), 0u);
    EXPECT_EQ(id, 3u);
}

// A damaged id map is rebuilt from the profile documents (or repaired in
// place), with a line in the event log: the store opens, its profiles stay
// listed and a current id that is not in use falls back to the working setting.
TEST_F(ScanSettingProfiles, ADamagedIdMapIsRepairedOrRebuiltAndLogged) {
    OpenSource a;
    ASSERT_NO_FATAL_FAILURE(a.Open(723));
    {
        CScanSetting store(a.ds.get(), TWLG_ENGLISH, 0);
        ASSERT_EQ(store.SaveW(kNew, u"Office", 0), 0u);
        ASSERT_EQ(store.SaveW(kNew, u"Home", 0), 0u);
        ASSERT_EQ(store.SetCurrentID(2), 0u);
    }
    const std::string map = Store("Id.bin");
    const std::string sound = plat::test::ReadFile(map);
    ASSERT_EQ(sound.size(), 1008u);
    auto withCurrent = [&](uint32_t id) {
        std::string b = sound;
        std::memcpy(b.data(), &id, 4);
        return b;
    };
    std::string strayFlag = sound;
    strayFlag[8 + 7] = '\x01';
    const struct {
        const char* what;
        std::string bytes;  // empty: a folder stands in its place
        uint32_t current;   // after the repair
    } cases[] = {
        {"three bytes", std::string("\0\0\0", 3), 0},
        {"count beyond the file", std::string("\x02\0\0\0\xE8\x03\0\0\xFF\0", 10), 2},
        {"count 0", std::string(8, '\0'), 0},
        {"current id out of range", withCurrent(5000), 0},
        {"current id not in use", withCurrent(9), 0},
        {"a flag neither in use nor free", strayFlag, 2},
        {"a folder", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(map);
        if (c.bytes.empty()) {
            ASSERT_TRUE(plat::CreateDirectories(map + "/inside"));
        } else {
            ASSERT_TRUE(plat::test::WriteFile(map, c.bytes));
        }
        const size_t logged = plat::ReadEventLog().size();
        CScanSetting store(a.ds.get(), TWLG_ENGLISH, 0);
        uint32_t id = 99;
        ASSERT_EQ(store.GetCurrentID(&id), 0u);
        EXPECT_EQ(id, c.current);
        EXPECT_EQ(List(store).size(), 3u);
        EXPECT_EQ(store.Load(id), 0u);
        const std::vector<plat::EventLogRecord> log = plat::ReadEventLog();
        ASSERT_EQ(log.size(), logged + 1);
        ASSERT_EQ(log.back().strings.size(), 1u);
        EXPECT_NE(log.back().strings[0].find("Id.bin"), std::string::npos) << log.back().strings[0];
        EXPECT_EQ(plat::test::ReadFile(map).size(), 1008u);
    }
    EXPECT_TRUE(plat::DirectoryExists(map + ".damaged/inside")) << "what stood in the map's place is kept aside";
    // The source itself opens over a current id that is not in use.
    ASSERT_TRUE(plat::test::WriteFile(map, withCurrent(9)));
    ASSERT_EQ(a.Call(DAT_IDENTITY, MSG_CLOSEDS, &a.src), TWRC_SUCCESS);
    a.open = false;
    OpenSource b;
    ASSERT_NO_FATAL_FAILURE(b.Open(725));
}

// What a writer of the id map killed before its rename left goes with the
// next open of the store.
TEST_F(ScanSettingProfiles, TemporariesOfKilledWritersGo) {
    OpenSource a;
    ASSERT_NO_FATAL_FAILURE(a.Open(724));
    { CScanSetting first(a.ds.get(), TWLG_ENGLISH, 0); }
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string oldForm = Store("Id.bin.tmp") + std::to_string(dead) + "_0";
    const std::string newForm = plat::JoinPath(plat::DirName(Store("Id.bin")), ".Id.bin.tmp" + std::to_string(dead) + "_1");
    ASSERT_TRUE(plat::test::WriteFile(oldForm, "half"));
    ASSERT_TRUE(plat::test::WriteFile(newForm, "half"));
    CScanSetting store(a.ds.get(), TWLG_ENGLISH, 0);
    EXPECT_FALSE(plat::FileExists(oldForm));
    ASSERT_EQ(store.SaveW(kNew, u"p", 0), 0u);
    EXPECT_FALSE(plat::FileExists(newForm));
}

TEST_F(ScanSettingProfiles, TheWorkingSettingLoadsBeforeItsFirstSave) {
    OpenSource a;
    ASSERT_NO_FATAL_FAILURE(a.Open(724));
    CScanSetting store(a.ds.get(), TWLG_ENGLISH, 0);
    // No working setting and no default document beside the source: still 0.
    EXPECT_EQ(store.Load(0), 0u);
    uint32_t id = 9;
    ASSERT_EQ(store.GetCurrentID(&id), 0u);
    EXPECT_EQ(id, 0u);
}

}  // namespace

}  // namespace scan_setting_tests
