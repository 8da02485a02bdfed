// Every test of the program ends with the engine's per-thread data released
// and its key deleted, as the engine's detach leaves them: the fixtures start
// the data afresh for each test, and tests that share a process (a shard)
// would otherwise leave the earlier test's data behind the new key.
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

namespace {

class GlobalDataListener : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (!global_data_key_present()) return;
        global_data_release_thread();
        global_data_release();
    }
};

const bool kGlobalDataListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new GlobalDataListener);
    return true;
}();

}  // namespace
