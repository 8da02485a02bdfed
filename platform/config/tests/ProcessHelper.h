// Starts copies of the test program in child roles and waits for them.
#pragma once

#include <string>
#include <vector>

namespace plat::test {

// Starts "<program> --korvane-child role args..." with the test's state
// root; returns the child's process id (or -1).
int StartChild(const std::string& role, const std::vector<std::string>& args);
// Waits for a child and returns its exit code (-1 when it did not exit normally).
int WaitChild(int pid);
// Both in one.
inline int RunChild(const std::string& role, const std::vector<std::string>& args = {}) {
    return WaitChild(StartChild(role, args));
}

// The id of a process that has ended (a child started and reaped).
int EndedProcessId();

}  // namespace plat::test
