// The fixture of the core's tests: each test gets its own module folder (a
// copy of OnxipCore and of the test plug-ins below its state root), loads
// that copy as the host does and binds the Onxip* exports by name.
#pragma once

#include "pipeline/include/OnxipCore.h"

#include <gtest/gtest.h>

#include <string>

namespace onxip::test {

// One member per export, named after it without the "Onxip" prefix.
struct CoreApi {
#define ONXIP_TEST_EXPORT(name) decltype(&Onxip##name) name = nullptr;
#include "pipeline/OnxipCore/tests/CoreExports.inc"
#undef ONXIP_TEST_EXPORT
};

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the module folder.
    void WriteModuleFile(const std::string& name, const std::string& text) const;
    // The lines the test plug-ins wrote at init and shutdown.
    std::string PluginEvents() const;
    // Creates a pipeline (started core) and returns its id.
    uint32_t NewPipeline();

    std::string moduleFolder;
    CoreApi api;
    void* module = nullptr;
};

}  // namespace onxip::test
