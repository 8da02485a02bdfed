// A test suite that starts the engine with the dictionaries of the tree
// and checks the global data for each test.
#pragma once

#include "ocr/base/tests/StartedEngine.h"

namespace ryotest {

class EngineSuite : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        ASSERT_EQ(global_data_init(), 1);
    }
};

}  // namespace ryotest
