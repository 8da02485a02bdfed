// The fixture of the engine's tests: a fresh engine state, attached as a
// module in a folder of its own that holds its settings file, and the job
// file in the temporary folder where the engine reads it.
#pragma once

#include "imaging/carrierip/EngineFrame.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

class EngineFixture : public testing::Test {
protected:
    void SetUp() override {
        Engine() = EngineState{"", "TZ4UNITE.INI", "", {}, 0, 0};
        folder_ = plat::test::MakeTempDir("cs");
        EngineAttach(folder_ + "/carrierip.so");
    }
    // Writes the engine's settings file.
    void Settings(const std::string& text) { ASSERT_TRUE(plat::test::WriteFile(folder_ + "/tz4unite.ini", text)); }
    // Writes the job file.
    static void Job(const std::string& text) {
        ASSERT_TRUE(plat::test::WriteFile(plat::GetTempPath() + "tz4uniset.cfg", text));
    }
    std::string folder_;
};
