/*
 * Drives the Win32-style module calls against small test modules in one folder: name mapping,
 * loading, entry lookup, search order, failures and unloading. The test modules report their
 * attach and detach events through environment variables, so a test that checks the trace clears
 * the variable before it loads. Loaded modules are state of the whole process, shared by the
 * tests, so a test gives back the references it takes. Tests on the fixture start with one
 * reference to TestModule, which TearDown frees. Failures are checked in pairs: the return value,
 * then the last error.
 */
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace plat;

namespace {

// Several tests compare reported paths with this text as it stands, so the build must give the
// folder in the spelling the loader reports.
const std::string kDir = KORVANE_TEST_MODULES_DIR;

// Resolves links and dot parts, so two spellings of one folder compare equal; the weak form also
// accepts a path that does not exist.
std::string Canonical(const std::string& p) { return std::filesystem::weakly_canonical(p).string(); }

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable reads as empty, because a std::string must not be built from a null
    // pointer. Unset and set-but-empty therefore look the same to the tests.
    return v ? v : "";
}

// The environment carries only text, so a handle is compared in its "%p" form, which the module
// must use as well.
std::string HandleText(HMODULE h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<void*>(h));
    return buf;
}

// The cast is unchecked: Fn has to be the true signature of the entry. A missing entry comes back
// as null, so test it before the call.
template <class Fn>
Fn Entry(HMODULE h, const char* name) {
    return reinterpret_cast<Fn>(GetProcAddress(h, name));
}

// Loads TestModule by path and frees it at the end of the test.
class TestModuleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The load below runs DllMain, so the trace is cleared first to leave out events of
        // earlier tests.
        unsetenv("KORVANE_TM_EVENTS");
        module_ = LoadLibrary((kDir + "/TestModule.dll").c_str());
        ASSERT_NE(module_, nullptr) << GetLastError();
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp failed, and then there is no reference to
        // give back.
        if (module_) {
            EXPECT_TRUE(FreeLibrary(module_));
        }
    }
    HMODULE module_ = nullptr;
};

}  // namespace

// The rules behind the table: ".dll" in any case becomes ".so", ".exe" is dropped, another
// extension stays, and a name without one gains ".so". A trailing dot means "no extension" and is
// removed. Only a dot in the last path part counts, so "my.folder\onxDLog" still gains ".so".
TEST(ModuleNames, MapWindowsNamesToFileNames) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"OnxipCore.dll", "OnxipCore.so"},
        {"TWAIN_32.DLL", "TWAIN_32.so"},
        {"scanctl.Dll", "scanctl.so"},
        {"OnxipCore\\OnxipCore.dll", "OnxipCore/OnxipCore.so"},
        {"/opt/k/twsource.dll", "/opt/k/twsource.so"},
        {"twsource.so", "twsource.so"},
        {"kvrtw32.ds", "kvrtw32.ds"},
        {"OnxipRotation.onxu", "OnxipRotation.onxu"},
        {"panelapp.exe", "panelapp"},
        {"onxDLog", "onxDLog.so"},
        {"onxDLog.", "onxDLog"},
        {"my.folder\\onxDLog", "my.folder/onxDLog.so"},
        {"libc.so.6", "libc.so.6"},
    };
    for (const auto& c : cases) EXPECT_EQ(MapModuleName(c.in), c.out) << c.in;
}

TEST(Module, PathAndWindowsNamesShareOneReferenceCountedModule) {
    // The trace grows over the loads of this test ("A", "AD", "ADA"), so it has to start empty.
    unsetenv("KORVANE_TM_EVENTS");
    const std::string path = kDir + "/TestModule.so";
    HMODULE h = LoadLibrary(path.c_str());
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_EQ(Env("KORVANE_TM_EVENTS"), "A");
    // DllMain saw the handle LoadLibrary returns, and its own file name.
    EXPECT_EQ(Env("KORVANE_TM_HANDLE"), HandleText(h));
    EXPECT_EQ(Env("KORVANE_TM_PATH"), path);

    std::string windowsPath = kDir + "/TestModule.dll";
    for (auto& c : windowsPath)
        if (c == '/') c = '\\';
    // Each successful load takes a reference, also under another spelling: 1 by path, 4 from this
    // list and 1 by bare name make the six freed below. A name added here needs one more free.
    const std::string names[] = {windowsPath, kDir + "/TestModule.DLL", kDir + "/testmodule.dll", kDir + "/TestModule"};
    for (const auto& n : names) EXPECT_EQ(LoadLibrary(n.c_str()), h) << n;
    EXPECT_EQ(LoadLibraryEx(u"TestModule.dll", nullptr, 0), h);  // bare name: the loaded module
    // Looking up a handle takes no reference; otherwise the sixth free below would not unload the
    // module.
    EXPECT_EQ(GetModuleHandle("TESTMODULE.DLL"), h);
    EXPECT_EQ(GetModuleHandle(path.c_str()), h);
    EXPECT_EQ(Env("KORVANE_TM_EVENTS"), "A") << "attach runs once";

    // Six loads: five frees keep it, the sixth detaches and unloads it.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(FreeLibrary(h));
    EXPECT_EQ(GetModuleHandle("TestModule.dll"), h);
    EXPECT_EQ(Env("KORVANE_TM_EVENTS"), "A");
    ASSERT_TRUE(FreeLibrary(h));
    EXPECT_EQ(Env("KORVANE_TM_EVENTS"), "AD");
    EXPECT_EQ(GetModuleHandle("TestModule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // An invented handle has to be refused by lookup, not followed as a pointer.
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x1234)));
    EXPECT_EQ(GetProcAddress(h, "TestAdd"), nullptr) << "a freed handle names nothing";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // Loading again gives a new module and a new attach.
    HMODULE again = LoadLibrary(path.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Env("KORVANE_TM_EVENTS"), "ADA");
    EXPECT_TRUE(FreeLibrary(again));
}

TEST_F(TestModuleFixture, EntriesByNameAndOrdinal) {
    auto add = Entry<int (*)(int, int)>(module_, "TestAdd");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    // MAKEINTRESOURCEA carries the ordinal in the pointer value itself, so GetProcAddress must
    // tell it from a real name before reading any text. Ordinal and name have to give the same
    // address.
    EXPECT_EQ(Entry<int (*)(int, int)>(module_, MAKEINTRESOURCEA(1)), add);
    EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(6)), GetProcAddress(module_, "TestModuleFolder"));
    // A decorated stdcall name finds the plain export.
    EXPECT_EQ(Entry<int (*)(int, int)>(module_, "_TestAdd@8"), add);
    // An entry exported only under its decorated name.
    auto twice = Entry<int (*)(int)>(module_, "_TestTwice@4");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(21), 42);

    // A plain dlsym on a module also searches its dependencies and would find "malloc", so a hit
    // has to be checked for belonging to the module. Decoration is removed only in the exact form
    // "_name@digits", and it is not added: "TestTwice" does not find "_TestTwice@4".
    const struct {
        const char* name;
        const char* why;
    } missing[] = {
        {"NoSuchEntry", "not exported"},
        {"malloc", "exported by a dependency, not by the module"},
        {MAKEINTRESOURCEA(2), "ordinal not in the table"},
        {MAKEINTRESOURCEA(9), "ordinal names a missing export"},
        {MAKEINTRESOURCEA(0), "ordinal 0"},
        {"", "empty name"},
        {"_TestAdd@x8", "not a stdcall decoration"},
        {"_@8", "decoration of no name"},
        {"TestTwice", "exported only under its decorated name"},
        {"_TestTwice@8", "another decoration"},
    };
    for (const auto& m : missing) {
        // Each row expects the same error, so without the reset the code left by the row before
        // could pass for this one.
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(module_, m.name), nullptr) << m.why;
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND) << m.why;
    }
    // The program exports no ordinal table.
    EXPECT_EQ(GetProcAddress(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
}

TEST_F(TestModuleFixture, CodeInsideTheModuleSeesItsOwnFolderAndHandle) {
    auto folderOf = Entry<const char* (*)()>(module_, "TestModuleFolder");
    auto handleOf = Entry<HMODULE (*)()>(module_, "TestThisModuleHandle");
    ASSERT_TRUE(folderOf && handleOf);
    const std::string folder = folderOf();
    EXPECT_EQ(Canonical(folder), Canonical(kDir));
    EXPECT_NE(Canonical(folder), Canonical(ProgramFolder()));
    // The folder must be that of the calling module, not of the program and not of the library
    // that implements the call, so all three are told apart.
    HMODULE layer = GetModuleHandle("plat_module.so");
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(Canonical(folder), Canonical(DirName(ModuleFileName(layer))));

    EXPECT_EQ(handleOf(), module_);
    EXPECT_EQ(ModuleHandleOf(reinterpret_cast<const void*>(folderOf)), module_);
    // The same call made from the test's own code gives the program, as the answer depends on who
    // calls.
    EXPECT_EQ(ThisModuleHandle(), GetModuleHandle(nullptr));
}

TEST_F(TestModuleFixture, BareNameIsSearchedFirstInTheCallingModulesFolder) {
    // DepLib lies only beside TestModule: the program cannot find it by name,
    // code inside TestModule can.
    EXPECT_EQ(LoadLibrary("DepLib.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    // This entry makes the load from code inside TestModule, so only the caller differs from the
    // failed load above.
    auto loadFromModule = Entry<HMODULE (*)(const char*)>(module_, "TestLoadFromModule");
    ASSERT_NE(loadFromModule, nullptr);
    HMODULE dep = loadFromModule("DepLib.dll");
    ASSERT_NE(dep, nullptr) << GetLastError();
    auto value = Entry<int (*)()>(dep, "DepLibValue");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 41);
    EXPECT_EQ(ModuleFileName(dep), kDir + "/DepLib.so");
    EXPECT_TRUE(FreeLibrary(dep));
    // DepLib must be gone again: the next test relies on it not being loaded.
    EXPECT_EQ(GetModuleHandle("DepLib.dll"), nullptr);
}

TEST(Module, AlteredSearchPathLoadsDependenciesFromTheModulesFolder) {
    const std::string user = kDir + "/DepUser.dll";
    // DepUser itself exists; a dependency that cannot be found gives the same error as a missing
    // module.
    EXPECT_EQ(LoadLibrary(user.c_str()), nullptr) << "DepLib is not on any standard path";
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    HMODULE h = LoadLibraryEx(user.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(h, nullptr) << GetLastError();
    auto value = Entry<int (*)()>(h, "DepUserValue");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 42);
    // The test holds no reference of its own to DepLib, so freeing DepUser alone must remove both.
    EXPECT_NE(GetModuleHandle("DepLib.dll"), nullptr);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(GetModuleHandle("DepLib.dll"), nullptr) << "the dependency goes with the module";
    EXPECT_EQ(GetModuleHandle("DepUser.dll"), nullptr);
}

TEST(Module, LoadFailures) {
    const std::string dir = test::MakeTempDir("mods");
    ASSERT_TRUE(test::WriteFile(dir + "/Bogus.so", "this is not a module"));
    const struct {
        const char* name;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {"NoSuchModule.dll", 0, ERROR_MOD_NOT_FOUND},
        {"/no/such/folder/OnxipCore.dll", 0, ERROR_MOD_NOT_FOUND},
        {"/no/such/folder/OnxipCore.dll", LOAD_LIBRARY_AS_DATAFILE, ERROR_MOD_NOT_FOUND},
        {"", 0, ERROR_INVALID_PARAMETER},
        {nullptr, 0, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        // Rows that follow each other expect equal codes, so each starts from a cleared error.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryEx(c.name, nullptr, c.flags), nullptr) << (c.name ? c.name : "(null)");
        EXPECT_EQ(GetLastError(), c.error) << (c.name ? c.name : "(null)");
    }
    // The name maps to Bogus.so, which is found but is no module; that is a bad format, not a
    // missing module.
    EXPECT_EQ(LoadLibrary((dir + "/Bogus.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
}

TEST(Module, DllMainRefusingTheAttachFailsTheLoad) {
    unsetenv("KORVANE_FI_EVENTS");
    const std::string path = kDir + "/FailInit.so";
    EXPECT_EQ(LoadLibrary(path.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
    EXPECT_EQ(Env("KORVANE_FI_EVENTS"), "AD") << "a refused attach is followed by the detach";
    // The refused load returned no handle, so the caller has nothing to free and the loader must
    // drop the module itself.
    EXPECT_EQ(GetModuleHandle(path.c_str()), nullptr) << "the module is unloaded";
}

TEST_F(TestModuleFixture, ModuleFileNameTruncates) {
    const std::string path = kDir + "/TestModule.so";
    const DWORD len = static_cast<DWORD>(path.size());
    // A cut result returns the buffer size and holds size - 1 characters plus the NUL; a full one
    // returns the length without the NUL. So len + 1 is the smallest size that fits, and at size
    // len the last character is lost.
    const struct {
        DWORD size;
        DWORD result;
        std::string text;
        bool truncated;
    } cases[] = {
        {1, 1, "", true},
        {len, len, path.substr(0, len - 1), true},
        {len + 1, len, path, false},
        {len + 50, len, path, false},
    };
    for (const auto& c : cases) {
        // The filler shows a missing NUL, as the text would then run on in "x".
        std::string buf(c.size, 'x');
        SetLastError(0);
        EXPECT_EQ(GetModuleFileName(module_, buf.data(), c.size), c.result) << c.size;
        EXPECT_STREQ(buf.c_str(), c.text.c_str()) << c.size;
        EXPECT_EQ(GetLastError(), c.truncated ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS) << c.size;
    }
    // With size 0 there is no room even for the NUL, so the buffer must stay untouched.
    char none[1] = {'x'};
    EXPECT_EQ(GetModuleFileName(module_, none, 0), 0u);
    EXPECT_EQ(none[0], 'x');

    WCHAR wide[8];
    EXPECT_EQ(GetModuleFileName(module_, wide, 8), 8u);
    // Eight units hold seven characters and the NUL. Widening byte by byte is right only while
    // these characters are ASCII.
    EXPECT_EQ(std::u16string(wide), std::u16string(path.begin(), path.begin() + 7));

    char buf[16];
    EXPECT_EQ(GetModuleFileName(reinterpret_cast<HMODULE>(0x7777), buf, sizeof buf), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Module, ProgramHandle) {
    HMODULE program = GetModuleHandle(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(ModuleFileName(nullptr), test::SelfExe());
    EXPECT_EQ(ModuleFileName(program), test::SelfExe());
    // ".exe" is dropped by the name mapping, which leaves the program's own file name.
    EXPECT_EQ(GetModuleHandle((BaseName(test::SelfExe()) + ".exe").c_str()), program);
    EXPECT_TRUE(FreeLibrary(program));
    EXPECT_EQ(GetModuleHandle(nullptr), program) << "the program is never unloaded";
}

TEST_F(TestModuleFixture, DataFileLoadRunsNoCode) {
    // SetUp has already loaded the module and left "A" in the trace.
    unsetenv("KORVANE_TM_EVENTS");
    HMODULE data = LoadLibraryEx((kDir + "/TestModule.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data, module_);
    EXPECT_EQ(Env("KORVANE_TM_EVENTS"), "");
    EXPECT_EQ(ModuleFileName(data), kDir + "/TestModule.so");
    EXPECT_EQ(GetProcAddress(data, "TestAdd"), nullptr);
    EXPECT_TRUE(FreeLibrary(data));
    // The data handle had a single reference of its own, apart from that of module_, which
    // TearDown can still free.
    EXPECT_FALSE(FreeLibrary(data));
}
