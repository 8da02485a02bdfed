// Support for the project's tests: every test runs with its own temporary
// state root (KORVANE_ROOT), and a test program can play child roles so that
// tests reach behaviour across processes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat::test {

// The state root of the running test (a fresh temporary folder per test).
std::string CurrentStateRoot();

// The path of the running test program.
std::string SelfExe();

using ChildRole = int (*)(const std::vector<std::string>& args);

// Registers a role that this test program plays when started as
// "<program> --korvane-child <role> args...". Its return is the exit code.
bool RegisterChildRole(const char* name, ChildRole role);

// The command line that starts this program in the given role, each
// argument quoted the way the process layer splits command lines.
std::string ChildCommandLine(const std::string& role, const std::vector<std::string>& args = {});

// Makes the program hold `folder` (a shared folder of the build tree that its
// tests write files into, beside the modules that read them) from its first
// test to its end: a second program that asks for the same folder, in the
// same or in another test run on the build, waits for it. Called during
// static initialisation (the child roles never take the folder).
bool HoldSharedFolder(const std::string& folder);

// A fresh empty folder below the test's state root; outside a test (a
// suite's setup, a fixture shared by the program's tests) below a folder of
// the program's own, removed when the program ends.
std::string MakeTempDir(const std::string& prefix = "t");

// A fresh folder laid out as the installation tree is around `below` (a
// folder of the tree such as "twain_32/Kvrvondra/OnxipCore"): the folder is
// made below a new temporary folder whose "platform" folder is the build's
// own, so that a module copied into it finds the platform libraries through
// its $ORIGIN-relative run path as it does in the tree. Returns the folder.
std::string MakeTreeFolder(const std::string& below, const std::string& prefix = "tree");

// The path of a file of this build's installation tree (build/bin), `below`
// as "twain_32/Kvrvondra/onxDCmn.so".
std::string TreeFile(const std::string& below);

// Puts a library of the tree into the process for the rest of the program,
// as a program that lies beside it in the tree has it at hand: code of the
// test program that loads the library by its bare name then uses it (the
// module layer takes a module of that name that is in the process already).
// Linking the library is not enough: the linker drops a library that the
// program itself calls nothing of. False when it cannot be loaded.
bool HoldTreeLibrary(const std::string& below);

// Whole-file helpers for fixtures.
bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// True when the whole of text matches the POSIX extended regular expression
// (a far cheaper compile than <regex>, which costs a test file many seconds).
bool MatchesPattern(const std::string& text, const std::string& pattern);

// Text with every match of the POSIX extended regular expression replaced.
std::string ReplacePattern(const std::string& text, const std::string& pattern, const std::string& with);

}  // namespace plat::test

// Defines a child role: KORVANE_CHILD_ROLE(holder) { ...; return 0; }
// The body sees `args`, the arguments after the role name.
#define KORVANE_CHILD_ROLE(name)                                                        \
    static int KorvaneChildRole_##name(const std::vector<std::string>& args);           \
    static const bool kKorvaneChildRoleReg_##name =                                     \
        ::plat::test::RegisterChildRole(#name, &KorvaneChildRole_##name);               \
    static int KorvaneChildRole_##name([[maybe_unused]] const std::vector<std::string>& args)
