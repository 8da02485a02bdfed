// Tests that read the core's log run in a process of their own: the log's
// file name, once set, stays for the life of the process, so in a program
// that runs many tests a later test's log lines would go to an earlier
// test's state root.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace onxip::test {

// True in the child process that runs one test alone.
bool InOwnProcess();
// Runs the current test again, alone, in a child process of this program
// under the same state root, and waits for it (bounded). Its exit code: 0
// when the test passed there.
int RunInOwnProcess();
// The running test's state root, also inside that child.
std::string StateRoot();
// The text of the core's log file below the state root ("" when none).
std::string CoreLogText();

}  // namespace onxip::test

// At the head of such a test: outside its own process the test only starts
// the child and takes its verdict.
#define ONXIP_TEST_IN_OWN_PROCESS()                                                   \
    if (!::onxip::test::InOwnProcess()) {                                             \
        EXPECT_EQ(::onxip::test::RunInOwnProcess(), 0) << "failed in its own process"; \
        return;                                                                       \
    }
