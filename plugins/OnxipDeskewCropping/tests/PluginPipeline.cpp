/*
 * Runs pages through the pipeline core and hands back what came out. SetUp prepares the module
 * folder, StartCore loads the core and binds its exports, and Run queues the pages and starts the
 * pipeline. The core then calls HostCallback, which feeds pages from toFeed_ and collects finished
 * ones in taken_. StartCore must come before SetParam and Run, which call through the pointers it
 * binds.
 */
#include "plugins/OnxipDeskewCropping/tests/PluginPipeline.h"

#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/tests/ImportedLibraries.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <cstring>
#include <filesystem>

namespace onxdc_test {

namespace {

namespace fs = std::filesystem;

// The callback is static and gets no object pointer, so it finds its fixture here. Only one Run
// can be active at a time.
PluginPipeline* g_running = nullptr;

// Returned by HostCallback when the queue is used up or no Run is active.
constexpr int32_t kNoMorePages = 17;

}  // namespace

bool LoadImportedLibraries() { return LoadImportedLibraries(ONXDC_TEST_SHARE_PATH, ONXDC_TEST_PLATFORM_DIR); }

// Stops short of starting the core, so a test can first add files to the folder or enable tracing.
void PluginPipeline::SetUp() {
    ASSERT_TRUE(LoadImportedLibraries());
    moduleFolder = plat::test::MakeTempDir("DeskewCrop");
    const auto over = fs::copy_options::overwrite_existing;
    fs::copy_file(ONXDC_TEST_CORE_PATH, moduleFolder + "/OnxipCore.so", over);
    fs::copy_file(ONXDC_TEST_PLUGIN_PATH, moduleFolder + "/OnxipDeskewCropping.onxu", over);
    // The file name without its extension is the setting name StartCore passes to
    // LoadPipelineSetting.
    ASSERT_TRUE(plat::test::WriteFile(moduleFolder + "/DeskewCropTest.onxs", "IPU|OnxipDeskewCropping\n"));
}

void PluginPipeline::StartCore() {
    module = plat::LoadLibraryA((moduleFolder + "/OnxipCore.so").c_str());
    ASSERT_NE(module, nullptr);
// Expanded once for each entry of CoreExports.inc, the list that also declares the members. The
// entry InitCore binds the member InitCore to the export OnxipInitCore, with the type taken from
// the header's declaration.
#define ONXDC_CORE_EXPORT(name)                                                                                \
    name = reinterpret_cast<decltype(&Onxip##name)>(                                                          \
        plat::GetProcAddress(static_cast<plat::HMODULE>(module), "Onxip" #name));                             \
    ASSERT_NE(name, nullptr);
#include "plugins/OnxipDeskewCropping/tests/CoreExports.inc"
#undef ONXDC_CORE_EXPORT
    ASSERT_EQ(InitCore(), ONXIP_OK);
    ASSERT_EQ(CreatePipeline(&pl), ONXIP_OK);
    ASSERT_EQ(LoadPipelineSetting(pl, "DeskewCropTest"), ONXIP_OK);
}

// GoogleTest calls this even after a failed SetUp, so each step checks that its part exists. The
// library goes last because the function pointers lead into it.
void PluginPipeline::TearDown() {
    if (pl && DeletePipeline) DeletePipeline(pl);
    if (ShutdownCore) ShutdownCore();
    if (module) plat::FreeLibrary(static_cast<plat::HMODULE>(module));
    g_running = nullptr;
}

void PluginPipeline::SetParam(uint32_t id, int32_t value) {
    OnxipParamNum p{sizeof(OnxipParamNum), value, 0, 0, 0};
    // Bits 12 to 23 of the id are passed as a separate argument: 0x2003 gives 2.
    ASSERT_EQ(SetParamNum(pl, (id >> 12) & 0xFFF, id, &p), ONXIP_OK) << std::hex << id;
}

// A copied PageIn carries the same image pointer, and the page takes that memory. A test that
// compares against its input must copy the pixels before calling this.
std::vector<PageOut> PluginPipeline::Run(std::vector<PageIn> pages, uint32_t kinds) {
    OnxipPipelineParam param{};
    param.size = sizeof param;
    param.side = 0xFF;
    param.threadNum = 1;
    param.threadPriority = -1;
    param.streams[0] = {kinds, kinds, 3, 1, {0, 0}, 0};
    EXPECT_EQ(SetPipelineParam(pl, &param), ONXIP_OK);
    toFeed_ = std::move(pages);
    fed_ = 0;
    taken_.clear();
    // Set before the callback is registered and cleared once StartPipeline returns, so a call
    // outside the run finds no fixture.
    g_running = this;
    EXPECT_EQ(SetCallback(pl, &PluginPipeline::HostCallback), ONXIP_OK);
    StartPipeline(pl);
    g_running = nullptr;
    // If two pages go in and one is joined into the other, one taken plus one leaving makes two.
    EXPECT_EQ(taken_.size() + pagesLeavingTheRun, toFeed_.size());
    return taken_;
}

int32_t PluginPipeline::HostCallback(uint32_t reason, uint32_t, uint32_t, uint32_t, uint32_t) {
    PluginPipeline* self = g_running;
    if (!self) return kNoMorePages;
    // Reason 1 asks for a page and its answer goes back to the core; reason 5 announces finished
    // pages. Other reasons are answered with 0.
    if (reason == 1) return self->FeedPages();
    if (reason == 5) self->TakePages();
    return 0;
}

// Feeds one page per call. The page joins the pipeline only after its record, images and
// parameters are set.
int32_t PluginPipeline::FeedPages() {
    if (fed_ >= toFeed_.size()) return kNoMorePages;
    PageIn& in = toFeed_[fed_++];
    uint32_t page = 0;
    EXPECT_EQ(CreatePage(&page), ONXIP_OK);
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    // fed_ has already moved on, so keys start at 1.
    record.hostPageKey = static_cast<uint32_t>(fed_);
    onxdc::PageSide(record) = in.side;
    onxdc::PageSource(record) = in.source;
    onxdc::PageBackground(record) = in.background;
    onxdc::PageCarrierState(record) = in.carrierState;
    onxdc::PageCropState(record) = in.cropState;
    onxdc::PageRqmxState(record) = in.rqmxState;
    onxdc::PageStateFlags(record) = in.stateFlags;
    EXPECT_EQ(SetPageDataEx(page, &record, 0, ONXIP_KIND_NONE, nullptr), ONXIP_OK);
    EXPECT_EQ(SetPageDataEx(page, nullptr, 0, ONXIP_KIND_SOURCE, &in.image), ONXIP_OK);
    if (in.grayImage.data) {
        EXPECT_EQ(SetPageDataEx(page, nullptr, 0, ONXIP_KIND_GRAY, &in.grayImage), ONXIP_OK);
    }
    const struct {
        uint32_t id;
        int32_t value;
    } params[] = {{onxdc::ONXIP_PAGE_PARAM_WIDTH, in.pageWidth},
                  {onxdc::ONXIP_PAGE_PARAM_LENGTH, in.pageLength},
                  {onxdc::ONXIP_PAGE_PARAM_AREA_LEFT, in.areaLeft},
                  {onxdc::ONXIP_PAGE_PARAM_AREA_TOP, in.areaTop}};
    for (const auto& p : params) EXPECT_EQ(SetPageParamInt32(page, p.id, p.value), ONXIP_OK);
    EXPECT_EQ(AddPageToPipeline(pl, page), ONXIP_OK);
    return 0;
}

void PluginPipeline::TakePages() {
    uint32_t page = 0;
    // Takes pages until none is ready, as one call may find several or none.
    while (GetPageFromPipeline(pl, &page) == ONXIP_OK) {
        PageOut out;
        OnxipPageInfo record{};
        record.size = kOnxipPageInfoSize;
        EXPECT_EQ(GetPageDataEx(page, &record, 0, ONXIP_KIND_NONE, nullptr), ONXIP_OK);
        out.resultCode = record.resultCode;
        out.cropState = onxdc::PageCropState(record);
        out.rqmxState = onxdc::PageRqmxState(record);
        out.carrierState = onxdc::PageCarrierState(record);
        out.joined = record.twoTransfers;
        out.stateFlags = onxdc::PageStateFlags(record);
        // The results go unchecked because a page need not have these parameters; the fields start
        // at 0.
        GetPageParamInt32(page, onxdc::ONXIP_PAGE_PARAM_CROP_OVER_UNDER, &out.cropOverUnder);
        GetPageParamInt32(page, onxdc::ONXIP_PAGE_PARAM_STREAK_NOISE_COUNT, &out.streakNoiseCount);
        OnxipImageInfo image{};
        image.size = kOnxipImageInfoSize;
        if (GetPageDataEx(page, nullptr, 0, ONXIP_KIND_SOURCE, &image) == ONXIP_OK && image.data) {
            out.width = image.width;
            out.height = image.height;
            out.bytesPerLine = image.bytesPerLine;
            out.bits = image.bitsPerPixel;
            out.dpi = image.dpi;
            const auto* p = static_cast<const uint8_t*>(image.data);
            // Copies whole rows, padding included, since the image must outlive DeletePage below.
            out.pixels.assign(p, p + static_cast<size_t>(image.height) * image.bytesPerLine);
        }
        OnxipImageInfo gray{};
        gray.size = kOnxipImageInfoSize;
        // bits stays 0 when no source image was read, so the grey image is looked up only beside a
        // colour one.
        if (out.bits == 24 && GetPageDataEx(page, nullptr, 0, ONXIP_KIND_GRAY, &gray) == ONXIP_OK) {
            out.hasGray = true;
            out.grayWidth = gray.width;
            out.grayHeight = gray.height;
        }
        taken_.push_back(std::move(out));
        EXPECT_EQ(DeletePage(page), ONXIP_OK);
    }
}

}  // namespace onxdc_test
