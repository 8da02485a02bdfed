// Every test of the program starts with scanctl's module records as the
// program found them (taken once before the first test, put back before
// each test), with no message box shown or answer queued and no Enter or
// Escape press left over from an earlier test's windows.
#include "ModuleRecords.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"

#include <gtest/gtest.h>

namespace {

class ModuleRecordsListener : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override { atStart_.Take(); }
    void OnTestStart(const ::testing::TestInfo&) override {
        atStart_.Restore();
        plat::ClearShownMessageBoxes();
        plat::PumpWaitingMessages();
        while (plat::TakeStopKeyPress()) {
        }
    }
    scanctltest::ModuleRecords atStart_;
};

const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModuleRecordsListener);
    return true;
}();

}  // namespace
