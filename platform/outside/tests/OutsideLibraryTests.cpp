// The least forms of the outside libraries: the cyclic log file, message
// texts with their fallback, the language queries, and loading each library
// by its Windows name from the source's folder.
#include "platform/outside/onxDCmn/onxDCmn.h"
#include "platform/outside/onxDCmnRsc/onxDCmnRsc.h"
#include "platform/outside/onxDLog/onxDLog.h"
#include "platform/outside/Tracelane/Tracelane.h"

#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

std::string LogPath() {
    return plat::JoinPath(plat::test::CurrentStateRoot(), "ProgramData/Korvane/onxDLog/onxDLog.log");
}

// Sets or clears environment variables for one test and restores them.
class EnvGuard {
public:
    void Set(const char* name, const char* value) {
        Save(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        for (auto& [name, value] : saved_) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    void Save(const char* name) {
        if (saved_.count(name))
            return;
        const char* v = std::getenv(name);
        saved_[name] = {v != nullptr, v ? v : ""};
    }
    std::map<std::string, std::pair<bool, std::string>> saved_;
};

TEST(OnxDLog, WritesEventsOnlyWhileTheServerRuns) {
    EXPECT_EQ(onxDCmnOutputLog(0x3EA, 0, 0, 0), 0);
    EXPECT_FALSE(plat::FileExists(LogPath()));

    ASSERT_NE(StartLogServer(), 0);
    ASSERT_NE(StartLogServer(), 0);
    EXPECT_EQ(onxDCmnOutputLog(0x3EA, 0, 0, 0), 1);
    EXPECT_EQ(onxDCmnOutputLog(0xC00005F7, 0, 0, 4, 9, 4, 0xC00003EA, 4, 0x80522, 0), 1);
    EXPECT_EQ(onxDCmnOutputLog(0x3EE, 0, 0, 256, "MSG_GET", 4, 0x1001, 0), 1);
    EXPECT_EQ(onxDCmnOutputLog(0x3EE, 0, 0, 256, "a\"b\r\n", 256, static_cast<const char*>(nullptr), 0), 1);
    EXPECT_EQ(onxDCmnOutputLog(0x3EF, 0, 0, 7, 1, 0), 1);  // unknown size ends the list
    EndLogServer();
    EXPECT_EQ(onxDCmnOutputLog(0x3EB, 0, 0, 4, 0, 0), 1);  // one start still holds
    EndLogServer();
    EndLogServer();  // one end too many changes nothing
    EXPECT_EQ(onxDCmnOutputLog(0x3EC, 0, 0, 0), 0);

    std::string log = plat::test::ReadFile(LogPath());
    EXPECT_NE(log.find(" 0x000003EA\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0xC00005F7 0x00000009 0xC00003EA 0x00080522\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0x000003EE \"MSG_GET\" 0x00001001\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0x000003EE \"a\\\"b\\x0D\\x0A\" (null)\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0x000003EF ?\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0x000003EB 0x00000000\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("0x000003EC"), std::string::npos) << log;
}

TEST(OnxDLog, TextValuesAreCutAt256Bytes) {
    ASSERT_NE(StartLogServer(), 0);
    std::string longText(400, 'x');
    onxDCmnOutputLog(0x3EE, 0, 0, 256, longText.c_str(), 0);
    EndLogServer();
    std::string log = plat::test::ReadFile(LogPath());
    EXPECT_NE(log.find(std::string(1, '"').append(256, 'x').append(1, '"')), std::string::npos);
    EXPECT_EQ(log.find(std::string(257, 'x')), std::string::npos);
}

TEST(OnxDLog, FileIsCyclic) {
    EnvGuard env;
    env.Set("KORVANE_ONXDLOG_MAX_BYTES", "1000");
    ASSERT_NE(StartLogServer(), 0);
    for (int i = 0; i < 100; ++i) onxDCmnOutputLog(0x3EA, 0, 0, 4, i, 0);
    EndLogServer();
    std::string current = plat::test::ReadFile(LogPath());
    std::string previous = plat::test::ReadFile(LogPath() + ".1");
    EXPECT_LE(current.size(), 1000u);
    EXPECT_GT(previous.size(), 0u);
    EXPECT_LE(previous.size(), 1000u);
    EXPECT_NE(current.find(" 0x000003EA 0x00000063\n"), std::string::npos);  // the last event survives
}

TEST(OnxDCmnRsc, TextsByIdWithFallback) {
    struct Case {
        std::uint32_t id;
        const char* expected;  // nullptr: no text
    } cases[] = {
        {0xC0000001, "Korvane Scanner Driver\r\n"},
        {0x40000064, "Current Setting\r\n"},
        {0xC00003E9, "The scanner is already in use by another application.\r\n"},
        {0xC0001234, "The scanner driver reported error 0xC0001234.\r\n"},
        {0x40001234, "The scanner driver reported message 0x40001234.\r\n"},
        {0x00001234, nullptr},
        {0x80001234, nullptr},
    };
    for (const auto& c : cases) {
        char buf[1024] = "junk";
        std::uint32_t n = onxDCmnRscLoadMessageA(c.id, 9, buf, sizeof(buf));
        if (c.expected) {
            EXPECT_EQ(std::string(buf), c.expected) << std::hex << c.id;
            EXPECT_EQ(n, std::string(c.expected).size());
        } else {
            EXPECT_EQ(n, 0u) << std::hex << c.id;
            EXPECT_EQ(buf[0], '\0');
        }
    }
    // Any language gets the same text.
    char ar[128];
    EXPECT_GT(onxDCmnRscLoadMessageA(0xC0000001, 1, ar, sizeof(ar)), 0u);
    EXPECT_STREQ(ar, "Korvane Scanner Driver\r\n");
}

TEST(OnxDCmnRsc, BadBuffersAndShortBuffers) {
    EXPECT_EQ(onxDCmnRscLoadMessageA(0xC0000001, 9, nullptr, 100), 0u);
    char one[1] = {'x'};
    EXPECT_EQ(onxDCmnRscLoadMessageA(0xC0000001, 9, one, 0), 0u);
    EXPECT_EQ(one[0], 'x');
    EXPECT_EQ(onxDCmnRscLoadMessageA(0xC0000001, 9, one, 1), 0u);
    EXPECT_EQ(one[0], '\0');
    char small[8];
    EXPECT_EQ(onxDCmnRscLoadMessageA(0xC0000001, 9, small, sizeof(small)), 7u);
    EXPECT_STREQ(small, "Korvane");
}

TEST(OnxDCmn, LanguageIds) {
    EnvGuard env;
    env.Set("LC_ALL", nullptr);
    env.Set("LC_MESSAGES", nullptr);
    env.Set("LANG", nullptr);
    struct Case {
        int twain;
        std::uint16_t langId;
    } cases[] = {{2, 9}, {13, 9}, {6, 7}, {5, 0x0C}, {16, 1}, {999, 9}, {-5, 9}, {-1, 9}, {0xFFFF, 9}};
    for (const auto& c : cases) EXPECT_EQ(onxCmnGetTwLg2LangID(c.twain), c.langId) << c.twain;

    env.Set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(onxCmnGetTwLg2LangID(-1), 7);
    env.Set("LC_ALL", "fr_FR.UTF-8");
    EXPECT_EQ(onxCmnGetTwLg2LangID(0xFFFF), 0x0C);
    env.Set("LC_ALL", "C");
    EXPECT_EQ(onxCmnGetTwLg2LangID(-1), 9);
}

TEST(OnxDCmn, UsVariant) {
    EnvGuard env;
    env.Set("LC_ALL", nullptr);
    env.Set("LC_PAPER", nullptr);
    env.Set("LANG", "en_US.UTF-8");
    EXPECT_EQ(onxCmnIsUSA(0xFFFF), 1);
    env.Set("LANG", "en_GB.UTF-8");
    EXPECT_EQ(onxCmnIsUSA(0xFFFF), 0);
    env.Set("LC_PAPER", "es_US");
    EXPECT_EQ(onxCmnIsUSA(0xFFFF), 1);
    env.Set("LC_PAPER", "en_USX");
    EXPECT_EQ(onxCmnIsUSA(0xFFFF), 0);
    env.Set("LC_PAPER", nullptr);
    env.Set("LANG", nullptr);
    EXPECT_EQ(onxCmnIsUSA(0xFFFF), 0);
    EXPECT_EQ(onxCmnIsUSA(13), 1);
    EXPECT_EQ(onxCmnIsUSA(2), 0);
}

TEST(OnxDCmn, SupportedLanguages) {
    std::uint16_t codes[256] = {};
    int count = -1;
    ASSERT_EQ(onxCmnEnumSupportedLanguageCode(codes, 256, &count), 1);
    ASSERT_EQ(count, 12);
    EXPECT_EQ(codes[0], 0xFFFF);
    EXPECT_EQ(codes[3], 2);  // English
    for (int i = 1; i < count; ++i) EXPECT_NE(onxCmnGetTwLg2LangID(codes[i]), 0) << codes[i];

    count = -1;
    EXPECT_EQ(onxCmnEnumSupportedLanguageCode(codes, 2, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(onxCmnEnumSupportedLanguageCode(nullptr, 256, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(onxCmnEnumSupportedLanguageCode(codes, 0, &count), 0);
    EXPECT_EQ(onxCmnEnumSupportedLanguageCode(codes, 256, nullptr), 1);
}

TEST(OutsideLibraries, LoadByWindowsNameFromTheSourceFolder) {
    struct Case {
        const char* module;
        const char* entries[3];
    } cases[] = {
        {"onxDLog.dll", {"StartLogServer", "EndLogServer", "onxDCmnOutputLog"}},
        {"onxDCmnRsc.dll", {"onxDCmnRscLoadMessageA", nullptr, nullptr}},
        {"onxDCmn.dll", {"onxCmnGetTwLg2LangID", "onxCmnIsUSA", "onxCmnEnumSupportedLanguageCode"}},
    };
    for (const auto& c : cases) {
        std::string path = plat::JoinPath(KORVANE_SOURCE_BIN_DIR, c.module);
        plat::HMODULE module = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(module, nullptr) << path;
        for (const char* entry : c.entries) {
            if (entry) {
                EXPECT_NE(plat::GetProcAddress(module, entry), nullptr) << entry;
            }
        }
        EXPECT_TRUE(plat::FreeLibrary(module));
    }
    auto getLangId = [] {
        std::string path = plat::JoinPath(KORVANE_SOURCE_BIN_DIR, "onxDCmn.dll");
        plat::HMODULE module = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        auto fn = reinterpret_cast<PFN_onxCmnGetTwLg2LangID>(plat::GetProcAddress(module, "onxCmnGetTwLg2LangID"));
        std::uint16_t id = fn ? fn(6) : 0;
        plat::FreeLibrary(module);
        return id;
    };
    EXPECT_EQ(getLangId(), 7);
}

}  // namespace

TEST(OnxDCmn, InstallFolderByOrdinalIsTheLibrarysFolder) {
    const std::string path = plat::JoinPath(KORVANE_SOURCE_BIN_DIR, "onxDCmn.dll");
    plat::HMODULE module = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    auto fn = reinterpret_cast<PFN_onxCmnGetInstallFolderW>(
        plat::GetProcAddress(module, plat::MAKEINTRESOURCEA(kOnxDCmnOrdinalInstallFolderW)));
    ASSERT_NE(fn, nullptr);
    char16_t folder[plat::MAX_PATH] = {};
    ASSERT_EQ(fn(folder), 1);
    EXPECT_EQ(plat::Utf16ToUtf8(folder), plat::ModuleFolderOf(reinterpret_cast<const void*>(fn)));
    EXPECT_EQ(fn(nullptr), 0);
    plat::FreeLibrary(module);
}

TEST(OnxDCmn, SettingStoreEntriesByOrdinal) {
    const std::string path = plat::JoinPath(KORVANE_SOURCE_BIN_DIR, "onxDCmn.dll");
    plat::HMODULE module = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    auto entry = [&](uint16_t ordinal) { return plat::GetProcAddress(module, plat::MAKEINTRESOURCEA(ordinal)); };
    auto installA = reinterpret_cast<PFN_onxCmnGetInstallFolderA>(entry(kOnxDCmnOrdinalInstallFolderA));
    auto uses0409 = reinterpret_cast<PFN_onxCmnIsDefaultDocument0409>(entry(kOnxDCmnOrdinalDefaultDocument0409));
    auto codePage = reinterpret_cast<PFN_onxCmnGetCodePage>(entry(kOnxDCmnOrdinalCodePage));
    auto modelKey = reinterpret_cast<PFN_onxCmnGetModelKey>(entry(kOnxDCmnOrdinalModelKey));
    auto settingFolder = reinterpret_cast<PFN_onxCmnGetSettingFolderA>(entry(kOnxDCmnOrdinalSettingFolderA));
    ASSERT_TRUE(installA && uses0409 && codePage && modelKey && settingFolder &&
                entry(kOnxDCmnOrdinalIsAdministrator));

    char text[plat::MAX_PATH] = {};
    ASSERT_EQ(installA(text), 1);
    EXPECT_EQ(std::string(text), plat::ModuleFolderOf(reinterpret_cast<const void*>(installA)));
    EXPECT_EQ(uses0409(2), 1);    // English
    EXPECT_EQ(uses0409(68), 0);   // Japanese
    {
        // The user's own language: that of the locale.
        EnvGuard env;
        env.Set("LC_ALL", "ja_JP.UTF-8");
        EXPECT_EQ(uses0409(0xFFFF), 0);
        EXPECT_EQ(uses0409(2), 1);
        env.Set("LC_ALL", "de_DE.UTF-8");
        EXPECT_EQ(uses0409(0xFFFF), 1);
    }
    EXPECT_EQ(codePage(68), 932);
    EXPECT_EQ(codePage(2), 65001);
    ASSERT_EQ(modelKey("Korvane Alpha #2 + Vondra", text), 1);
    EXPECT_EQ(std::string(text), "Korvane Alpha #2");
    ASSERT_EQ(modelKey("Korvane Alpha with a very long name", text), 1);
    EXPECT_EQ(std::string(text), "Korvane Alpha with a very long ");
    EXPECT_EQ(modelKey(nullptr, text), 0);
    ASSERT_EQ(settingFolder(1, text), 1);
    EXPECT_EQ(std::string(text), plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::RoamingAppData),
                                                "Korvane/VondraISIS"));
    EXPECT_EQ(settingFolder(0, nullptr), 0);
    plat::FreeLibrary(module);
}

TEST(Tracelane, RecordsAreAppendedWholeAndOversizedOnesRefused) {
    const unsigned char header[4] = {1, 2, 3, 4};
    const unsigned char data[3] = {9, 8, 7};
    ASSERT_EQ(TrlCommitLog(0, header, data, sizeof header, sizeof data), 0);
    ASSERT_EQ(TrlCommitLog(5, nullptr, data, 0, sizeof data), 0);
    EXPECT_EQ(TrlCommitLog(0, header, data, 64 * 1024 + 1, sizeof data), -1);
    EXPECT_EQ(TrlCommitLog(0, nullptr, data, 4, sizeof data), -1);
    const std::string bytes = plat::test::ReadFile(plat::JoinPath(
        plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), "Korvane/Tracelane/TrlCommit.bin"));
    const std::string expected = std::string("\0\0\0\0\4\0\0\0\3\0\0\0\1\2\3\4\t\b\a", 19) +
                                 std::string("\5\0\0\0\0\0\0\0\3\0\0\0\t\b\a", 15);
    EXPECT_EQ(bytes, expected);
}
