/*
 * Runs a test program either as a GoogleTest run or, when started with --korvane-child, as one
 * child role whose return value is the exit code. Roles and shared folders are collected during
 * static initialisation, before main chooses between the two. In a test run, listeners give each
 * test its own root through g_root and KORVANE_ROOT, and the folder helpers build below it.
 * Outside a test g_root is empty and they fall back to one folder for the program, which main
 * removes after the run.
 */
#include "platform/testsupport/TestSupport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <regex.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace plat::test {

namespace fs = std::filesystem;

namespace {
// A function-local static is built on first call, so roles registered from static initialisers in
// other source files find a live map whatever order those files are initialised in.
std::map<std::string, ChildRole>& Roles() {
    static std::map<std::string, ChildRole> roles;
    return roles;
}

std::string g_root;

// The folder for what is made outside any test (a suite's setup, a shared
// fixture): made on first use, removed when the program ends.
std::string g_programFolder;

const std::string& ProgramFolder() {
    if (g_programFolder.empty()) {
        std::string base = (fs::temp_directory_path() / "korvane-test-XXXXXX").string();
        if (!mkdtemp(base.data())) std::abort();
        g_programFolder = base;
    }
    return g_programFolder;
}

void RemoveProgramFolder() {
    std::error_code ec;
    if (!g_programFolder.empty() && !std::getenv("KORVANE_KEEP_TEST_ROOT")) fs::remove_all(g_programFolder, ec);
}

// An argument without blanks, tabs or quotes passes unchanged; otherwise a"b becomes "a\"b", and
// an empty one becomes "" so that it still counts as an argument.
std::string Quote(const std::string& s) {
    if (!s.empty() && s.find_first_of(" \t\"") == std::string::npos) return s;
    std::string r = "\"";
    for (char c : s) {
        if (c == '"') r += '\\';
        r += c;
    }
    return r + "\"";
}

// Gives each test a fresh state root and removes it afterwards.
class StateRootListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        std::string base = (fs::temp_directory_path() / "korvane-test-XXXXXX").string();
        if (!mkdtemp(base.data())) std::abort();
        g_root = base;
        // Set in the environment as well, since a child process inherits that but not g_root.
        setenv("KORVANE_ROOT", g_root.c_str(), 1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::error_code ec;
        if (!std::getenv("KORVANE_KEEP_TEST_ROOT")) fs::remove_all(g_root, ec);
        g_root.clear();
        unsetenv("KORVANE_ROOT");
    }
};

std::vector<std::string>& SharedFolders() {
    static std::vector<std::string> folders;
    return folders;
}

// Holds the shared folders for the run: an exclusive lock on a lock file in
// each, taken before the first test and given up when the program ends (the
// descriptors close on exec, so no child holds them).
class SharedFolderListener : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        for (const auto& folder : SharedFolders()) {
            const std::string path = folder + "/.korvane-test-lock";
            const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            // flock blocks here until another program that holds the folder lets go; going on
            // without the lock would let two programs write into it at once, hence the abort.
            if (fd < 0 || flock(fd, LOCK_EX) != 0) {
                std::fprintf(stderr, "cannot lock %s\n", path.c_str());
                std::abort();
            }
            fds_.push_back(fd);
        }
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        for (int fd : fds_) close(fd);
        fds_.clear();
    }
    std::vector<int> fds_;
};
}  // namespace

// Only notes the folder; main adds the locking listener later if any was noted. The constant
// result lets a static initialiser make the call.
bool HoldSharedFolder(const std::string& folder) {
    SharedFolders().push_back(folder);
    return true;
}

std::string CurrentStateRoot() { return g_root; }

std::string SelfExe() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool RegisterChildRole(const char* name, ChildRole role) {
    Roles()[name] = role;
    return true;
}

std::string ChildCommandLine(const std::string& role, const std::vector<std::string>& args) {
    std::string cmd = Quote(SelfExe()) + " --korvane-child " + Quote(role);
    for (const auto& a : args) cmd += " " + Quote(a);
    return cmd;
}

std::string MakeTempDir(const std::string& prefix) {
    // Process id plus counter keeps names apart even when a child shares its parent's root: prefix
    // "t" in process 812 gives t812_0, then t812_1.
    static std::atomic<int> counter{0};
    fs::path p = fs::path(g_root.empty() ? ProgramFolder() : g_root) /
                 (prefix + std::to_string(getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(p);
    return p.string();
}

std::string MakeTreeFolder(const std::string& below, const std::string& prefix) {
    const fs::path top = MakeTempDir(prefix);
    std::error_code ec;
    fs::create_directory_symlink(KORVANE_TEST_PLATFORM_DIR, top / "platform", ec);
    if (ec) ADD_FAILURE() << "cannot link " << (top / "platform") << ": " << ec.message();
    const fs::path folder = top / below;
    fs::create_directories(folder);
    return folder.string();
}

std::string TreeFile(const std::string& below) {
    return (fs::path(KORVANE_TEST_PLATFORM_DIR).parent_path() / below).string();
}

bool HoldTreeLibrary(const std::string& below) {
    const std::string path = TreeFile(below);
    // The handle is not kept and dlclose is never called, so the library stays loaded; RTLD_GLOBAL
    // offers its symbols to libraries loaded later.
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) return true;
    const char* why = dlerror();
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), why ? why : "?");
    return false;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

namespace {
// A compiled POSIX extended regular expression, freed with its scope.
struct Pattern {
    regex_t re{};
    bool ok = false;
    explicit Pattern(const std::string& p) { ok = regcomp(&re, p.c_str(), REG_EXTENDED) == 0; }
    ~Pattern() {
        if (ok) regfree(&re);
    }
};
}  // namespace

bool MatchesPattern(const std::string& text, const std::string& pattern) {
    // The group keeps the anchors around the whole pattern: a|b becomes ^(a|b)$, whereas ^a|b$
    // would also accept "ax".
    Pattern p("^(" + pattern + ")$");
    EXPECT_TRUE(p.ok) << "bad pattern: " << pattern;
    return p.ok && regexec(&p.re, text.c_str(), 0, nullptr, 0) == 0;
}

std::string ReplacePattern(const std::string& text, const std::string& pattern, const std::string& with) {
    Pattern p(pattern);
    EXPECT_TRUE(p.ok) << "bad pattern: " << pattern;
    if (!p.ok) return text;
    std::string out;
    const char* at = text.c_str();
    regmatch_t m;
    // Offsets count from at, not from the start of text. REG_NOTBOL stops ^ from matching again
    // after the first step: ^a replaced by nothing turns "aab" into "ab", not "b".
    while (*at && regexec(&p.re, at, 1, &m, at == text.c_str() ? 0 : REG_NOTBOL) == 0) {
        out.append(at, m.rm_so);
        out += with;
        at += m.rm_eo > m.rm_so ? m.rm_eo : m.rm_so + 1;
        if (m.rm_eo == m.rm_so) out += at[-1];
    }
    return out + at;
}

}  // namespace plat::test

int main(int argc, char** argv) {
#ifdef KORVANE_TEST_FONTS_CONF
    // Also over a font configuration of the caller's; children and the
    // programs a test starts inherit it.
    setenv("FONTCONFIG_FILE", KORVANE_TEST_FONTS_CONF, 1);
#endif
    // Checked before GoogleTest starts, so a child runs no tests and takes no folder lock; its
    // parent may hold that lock, and the child would wait on it.
    if (argc >= 3 && std::string(argv[1]) == "--korvane-child") {
        auto& roles = plat::test::Roles();
        auto it = roles.find(argv[2]);
        if (it == roles.end()) return 127;
        // A child works in the state root of the test that started it.
        if (const char* root = std::getenv("KORVANE_ROOT"); root && *root) plat::test::g_root = root;
        std::vector<std::string> args(argv + 3, argv + argc);
        return it->second(args);
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new plat::test::StateRootListener);
    if (!plat::test::SharedFolders().empty())
        ::testing::UnitTest::GetInstance()->listeners().Append(new plat::test::SharedFolderListener);
    const int rc = RUN_ALL_TESTS();
    plat::test::RemoveProgramFolder();
    return rc;
}
