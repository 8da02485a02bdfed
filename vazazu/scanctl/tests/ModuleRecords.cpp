// Every test of the program starts with scanctl's module records as the
// program found them (taken once before the first test, put back before
// each test) and with no message box shown or answer queued.
#include "ModuleRecords.h"

#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

namespace {

class ModuleRecordsListener : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override { atStart_.Take(); }
    void OnTestStart(const ::testing::TestInfo&) override {
        atStart_.Restore();
        plat::ClearShownMessageBoxes();
    }
    scanctltest::ModuleRecords atStart_;
};

const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModuleRecordsListener);
    return true;
}();

}  // namespace
