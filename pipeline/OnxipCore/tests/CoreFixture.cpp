// The core's test fixture: a private module folder per test.
#include "pipeline/OnxipCore/tests/CoreFixture.h"

#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <filesystem>

namespace onxip::test {

namespace fs = std::filesystem;

void CoreFixture::SetUp() {
    moduleFolder = plat::test::MakeTempDir("OnxipCore");
    const auto options = fs::copy_options::overwrite_existing;
    fs::copy_file(ONXIPCORE_TEST_CORE_PATH, moduleFolder + "/OnxipCore.so", options);
    for (const auto& entry : fs::directory_iterator(ONXIPCORE_TEST_PLUGIN_DIR))
        if (entry.path().extension() == ".onxu")
            fs::copy_file(entry.path(), moduleFolder + "/" + entry.path().filename().string(), options);
    // The JPEG library that the core finds beside itself, when it is built.
    const fs::path share = fs::path(ONXIPCORE_TEST_CORE_PATH).parent_path() / "OnxipShare.so";
    if (fs::exists(share)) fs::copy_file(share, moduleFolder + "/OnxipShare.so", options);

    plat::HMODULE h = plat::LoadLibraryA((moduleFolder + "/OnxipCore.so").c_str());
    ASSERT_NE(h, nullptr) << "cannot load the core copy";
    module = h;
#define ONXIP_TEST_EXPORT(name)                                                                        \
    api.name = reinterpret_cast<decltype(&Onxip##name)>(plat::GetProcAddress(h, "Onxip" #name));      \
    ASSERT_NE(api.name, nullptr) << "Onxip" #name;
#include "pipeline/OnxipCore/tests/CoreExports.inc"
#undef ONXIP_TEST_EXPORT
}

void CoreFixture::TearDown() {
    if (api.ShutdownCore) api.ShutdownCore();
    if (module) plat::FreeLibrary(static_cast<plat::HMODULE>(module));
}

void CoreFixture::WriteModuleFile(const std::string& name, const std::string& text) const {
    ASSERT_TRUE(plat::test::WriteFile(moduleFolder + "/" + name, text));
}

std::string CoreFixture::PluginEvents() const {
    return plat::test::ReadFile(plat::test::CurrentStateRoot() + "/plugin-events.txt");
}

uint32_t CoreFixture::NewPipeline() {
    uint32_t pl = 0;
    EXPECT_EQ(api.CreatePipeline(&pl), ONXIP_OK);
    return pl;
}

}  // namespace onxip::test
