/*
 * Runs plug-ins inside a real pipeline core for tests. Open builds a folder with copies of the
 * modules and a settings file naming the plug-ins, then resolves the core's exports into api,
 * which the other methods call. Run starts the pipeline and is fed through Callback: one reason
 * code asks for a page, which the test's make function fills, and another hands finished pages to
 * its take function. The callback finds its fixture through a file-wide pointer, so only one Run
 * may be active at a time. TearDown shuts the core down before unloading it.
 */
#include "plugins/tests/support/PluginPipeline.h"

#include "pipeline/include/OnxipCommon.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <filesystem>

namespace plugin_test {

namespace {

namespace fs = std::filesystem;

// Set only for the duration of StartPipeline; a callback that arrives outside a run finds null and
// is told that there are no more pages.
PluginPipeline* g_running = nullptr;  // the fixture whose pipeline runs

constexpr int32_t kNoMorePages = 17;

}  // namespace

// The format fields are filled in before the allocation, because this record is all the allocator
// is given to work out the buffer.
OnxipImageInfo NewImage(uint32_t width, uint32_t height, uint8_t bitsPerPixel, uint16_t dpi) {
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    image.bitsPerPixel = bitsPerPixel;
    image.alignment = 4;
    image.dpi = dpi;
    image.width = width;
    image.height = height;
    EXPECT_EQ(OnxipCommonAllocImage(&image), ONXIP_OK);
    return image;
}

// A failed ASSERT leaves only this method, not the test that called it, so a test that must stop
// then has to check HasFatalFailure itself.
void PluginPipeline::Open(const std::vector<std::string>& pluginFiles, std::array<uint32_t, 3> streams) {
    // The core's folder of the tree, so that the copies' run paths find the
    // platform libraries whatever the test program itself loads.
    folder = plat::test::MakeTreeFolder("twain_32/Kvrvondra/OnxipCore", "PluginPipeline");
    // The folder may still hold files of an earlier run, and copy_file treats an existing target
    // as an error without this option.
    const auto over = fs::copy_options::overwrite_existing;
    fs::copy_file(PLUGIN_TEST_CORE_PATH, folder + "/OnxipCore.so", over);
    fs::copy_file(PLUGIN_TEST_SHARE_PATH, folder + "/OnxipShare.so", over);
    fs::copy_file(PLUGIN_TEST_COMMON_PATH, folder + "/OnxipCommon.so", over);
    std::string settings;
    for (const std::string& file : pluginFiles) {
        const fs::path p(file);
        fs::copy_file(p, folder + "/" + p.filename().string(), over);
        // The plug-in is named without folder or extension: "/x/OnxipRotation.onxu" becomes the
        // line "IPU|OnxipRotation". The lines keep the order of pluginFiles.
        settings += "IPU|" + p.stem().string() + "\n";
    }
    ASSERT_TRUE(plat::test::WriteFile(folder + "/PluginTest.onxs", settings));
    plat::HMODULE h = plat::LoadLibraryA((folder + "/OnxipCore.so").c_str());
    ASSERT_NE(h, nullptr);
    // Stored before the checks that follow, so that TearDown can release the core even when one of
    // them fails.
    core_ = h;
// CoreExports.inc expands this once per export, the same list that declares the members of
// CoreApi, so a new export needs an entry in that list alone.
#define ONXIP_TEST_EXPORT(name)                                                                   \
    api.name = reinterpret_cast<decltype(&Onxip##name)>(plat::GetProcAddress(h, "Onxip" #name)); \
    ASSERT_NE(api.name, nullptr) << "Onxip" #name;
#include "pipeline/OnxipCore/tests/CoreExports.inc"
#undef ONXIP_TEST_EXPORT
    ASSERT_EQ(api.InitCore(), ONXIP_OK);
    ASSERT_EQ(api.CreatePipeline(&pl), ONXIP_OK);
    ASSERT_EQ(api.LoadPipelineSetting(pl, "PluginTest"), ONXIP_OK);
    OnxipPipelineParam param{};
    param.size = sizeof param;
    param.side = 0;
    param.threadNum = 1;
    param.threadPriority = -1;
    for (size_t s = 0; s < 3; ++s)
        param.streams[s] = {streams[s], streams[s], static_cast<uint8_t>(streams[s] ? 3 : 0), 0, {0, 0}, 0};
    ASSERT_EQ(api.SetPipelineParam(pl, &param), ONXIP_OK);
}

// This also runs after an Open that failed halfway or was never called, hence both tests for null.
void PluginPipeline::TearDown() {
    if (api.ShutdownCore) api.ShutdownCore();
    if (core_) plat::FreeLibrary(static_cast<plat::HMODULE>(core_));
}

// The ext-info selects the stream and side that the following SetParamNum applies to and stays in
// force in the core. It is therefore put back to -1, -1 at the end; otherwise a later SetStruct,
// which sets no ext-info of its own, would reach only this stream and side.
void PluginPipeline::SetNum(uint32_t id, int32_t value, int8_t stream, int8_t side) {
    const OnxipExtInfo ext{sizeof(OnxipExtInfo), stream, side, {0, 0}, 0};
    ASSERT_EQ(api.SetParamExtInfo(pl, &ext), ONXIP_OK);
    OnxipParamNum p{sizeof(OnxipParamNum), value, 0, 0, 0};
    ASSERT_EQ(api.SetParamNum(pl, (id >> 12) & 0xFFF, id, &p), ONXIP_OK) << std::hex << id;
    const OnxipExtInfo all{sizeof(OnxipExtInfo), -1, -1, {0, 0}, 0};
    ASSERT_EQ(api.SetParamExtInfo(pl, &all), ONXIP_OK);
}

void PluginPipeline::SetStruct(uint32_t id, const void* block) {
    ASSERT_EQ(api.SetParamStruct(pl, (id >> 12) & 0xFFF, id, block), ONXIP_OK) << std::hex << id;
}

int32_t PluginPipeline::CallUnit(const std::string& plugin, const std::string& unitName, uint32_t page,
                                 int8_t stream, uint32_t kindMask, int8_t side) {
    // The module the core loaded, by its path.
    plat::HMODULE module = plat::LoadLibraryA((folder + "/" + plugin + ".onxu").c_str());
    EXPECT_NE(module, nullptr);
    if (!module) return -1;
    auto init = reinterpret_cast<OnxipIpunitInitProc>(plat::GetProcAddress(module, "OnxipIpunitInit"));
    OnxipIpunitInfo info{};
    info.size = kOnxipIpunitInfoSize;
    // Remains -1 when the entry is absent, the entry refuses the record or no unit has the name;
    // the check after the loop reports it.
    int32_t status = -1;
    if (init && init(&info) == ONXIP_OK) {
        for (uint16_t i = 0; i < info.unitCount; ++i) {
            const OnxipIpunitEntry& unit = info.units[i];
            if (unitName != unit.name) continue;
            const OnxipIpunitExtInfo ext{stream, side, {0, 0}, kindMask};
            status = unit.process(pl, page, &unit, &ext);
            break;
        }
    }
    EXPECT_NE(status, -1) << "no unit " << unitName;
    // Balances the LoadLibraryA of this method; the core holds its own load of the plug-in.
    plat::FreeLibrary(module);
    return status;
}

OnxipPageInfo PluginPipeline::Record(uint32_t page) {
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    EXPECT_EQ(api.GetPageDataEx(page, &record, 0, ONXIP_KIND_NONE, nullptr), ONXIP_OK);
    return record;
}

void PluginPipeline::StoreRecord(uint32_t page, const OnxipPageInfo& record) {
    EXPECT_EQ(api.SetPageDataEx(page, &record, 0, ONXIP_KIND_NONE, nullptr), ONXIP_OK);
}

void PluginPipeline::Attach(uint32_t page, uint32_t stream, OnxipImageInfo image) {
    EXPECT_EQ(api.SetPageDataEx(page, nullptr, stream, ONXIP_KIND_COLOR, &image), ONXIP_OK);
}

bool PluginPipeline::Image(uint32_t page, uint32_t stream, int32_t kind, OnxipImageInfo* image) {
    *image = OnxipImageInfo{};
    image->size = kOnxipImageInfoSize;
    // A missing image is an ordinary answer here, so the status is returned and not recorded as a
    // test failure.
    return api.GetPageDataEx(page, nullptr, stream, kind, image) == ONXIP_OK;
}

// Only the addresses of make and take are kept, which is enough because they are used while
// StartPipeline runs. When units split pages, pagesBack must be given: two pages halved by a unit
// need a pagesBack of 4.
int32_t PluginPipeline::Run(int count, const std::function<void(uint32_t, int)>& make,
                            const std::function<void(uint32_t, int)>& take, int pagesBack) {
    fed_ = taken_ = 0;
    count_ = count;
    make_ = &make;
    take_ = &take;
    g_running = this;
    EXPECT_EQ(api.SetCallback(pl, &PluginPipeline::Callback), ONXIP_OK);
    const int32_t rc = api.StartPipeline(pl);
    g_running = nullptr;
    EXPECT_EQ(taken_, pagesBack < 0 ? count : pagesBack) << "pages taken back";
    return rc;
}

int32_t PluginPipeline::Callback(uint32_t reason, uint32_t, uint32_t, uint32_t, uint32_t) {
    PluginPipeline* f = g_running;
    if (!f) return kNoMorePages;
    if (reason == 1) {  // the pipeline wants pages
        // With a count of 2, the first two requests create pages 0 and 1 and the third ends the
        // feeding.
        if (f->fed_ >= f->count_) return kNoMorePages;
        const int i = f->fed_++;
        uint32_t page = 0;
        EXPECT_EQ(f->api.CreatePage(&page), ONXIP_OK);
        OnxipPageInfo record{};
        record.size = kOnxipPageInfoSize;
        // The index travels in the page record and is read back when the page is done, so a make
        // function that stores a changed record must keep this field. The record is set before
        // make runs, so make can already read it.
        record.hostPageKey = static_cast<uint32_t>(i);
        record.side = 0;
        EXPECT_EQ(f->api.SetPageData(page, &record, ONXIP_KIND_NONE, nullptr), ONXIP_OK);
        (*f->make_)(page, i);
        EXPECT_EQ(f->api.AddPageToPipeline(f->pl, page), ONXIP_OK);
        return 0;
    }
    if (reason == 5) {  // pages are done
        uint32_t page = 0;
        // One notice can stand for several finished pages, so the loop takes pages until the
        // pipeline has none to give. The page is deleted right after take, which therefore must
        // not keep its id.
        while (f->api.GetPageFromPipeline(f->pl, &page) == ONXIP_OK) {
            OnxipPageInfo record = f->Record(page);
            (*f->take_)(page, static_cast<int>(record.hostPageKey));
            ++f->taken_;
            EXPECT_EQ(f->api.DeletePage(page), ONXIP_OK);
        }
    }
    return 0;
}

}  // namespace plugin_test
