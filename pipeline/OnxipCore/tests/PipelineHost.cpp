// The test host of the pipeline run.
#include "pipeline/OnxipCore/tests/PipelineHost.h"

#include <cstring>

namespace onxip::test {

namespace {

// Plays the host's part in a pipeline run: it feeds numbered pages when the core asks for some and
// collects the finished ones. The static Callback receives no object, so it finds the running host
// through this pointer, and only one host can run at a time. A page carries its sequence number in
// hostPageKey, which ties a result back to the page that was fed. NoPage and PageDone share one
// lock.
TestHost* g_host = nullptr;  // the host of the running test

}  // namespace

// The page takes the block over. With an alignment of 1 rows have no padding, so width * height *
// 3 is the exact size; the stride is left at 0 for the core to fill in.
void SetImage(CoreApi& api, uint32_t page, uint32_t width, uint32_t height) {
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    image.bitsPerPixel = 24;
    image.alignment = 1;
    image.dpi = 200;
    image.width = width;
    image.height = height;
    image.dataSize = width * height * 3;
    ASSERT_EQ(api.AllocMem(&image.data, image.dataSize), ONXIP_OK);
    std::memset(image.data, 0x80, image.dataSize);
    ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_COLOR, &image), ONXIP_OK);
}

TestHost::TestHost(CoreApi& api, uint32_t pl, int total) : api_(api), pl_(pl), total_(total) {}

TestHost::~TestHost() {
    // A later host may have taken the pointer over by now, and it must not lose its callbacks when
    // an earlier one goes away.
    if (g_host == this) g_host = nullptr;
}

int32_t TestHost::Run() {
    // Must be set before the start, since callbacks can arrive while StartPipeline is still
    // running.
    g_host = this;
    EXPECT_EQ(api_.SetCallback(pl_, &TestHost::Callback), ONXIP_OK);
    return api_.StartPipeline(pl_);
}

int32_t TestHost::Callback(uint32_t reason, uint32_t, uint32_t a, uint32_t b, uint32_t) {
    TestHost* h = g_host;
    if (!h) return 17;
    switch (reason) {
        case 1: return h->NoPage();
        case 5: return h->PageDone();
        case 2:
        case 4: return h->unitAnswer ? h->unitAnswer(reason, a, h->SeqOf(b)) : 0;
        default: return 0;
    }
}

int TestHost::SeqOf(uint32_t page) {
    OnxipPageInfo info{};
    info.size = kOnxipPageInfoSize;
    if (api_.GetPageData(page, &info, 0, nullptr) != ONXIP_OK) return -1;
    // Callers get -1 when the record cannot be read; fed pages count from 1, so the two never mix.
    return static_cast<int>(info.hostPageKey);
}

uint32_t TestHost::NewPage(int seq) {
    uint32_t page = 0;
    EXPECT_EQ(api_.CreatePage(&page), ONXIP_OK);
    OnxipPageInfo info{};
    info.size = kOnxipPageInfoSize;
    info.hostPageKey = static_cast<uint32_t>(seq);
    info.side = 255;
    const bool isDummy = dummy && dummy(seq);
    if (isDummy) info.flags = 1;
    EXPECT_EQ(api_.SetPageData(page, &info, 0, nullptr), ONXIP_OK);
    // A dummy page is flagged and gets no image.
    if (!isDummy) SetImage(api_, page, width, height);
    return page;
}

int32_t TestHost::NoPage() {
    // The mutex is not recursive, so a hook called under it must not lead back into NoPage or
    // PageDone on the same thread.
    std::lock_guard<std::mutex> guard(lock_);
    if (onNoPage) onNoPage();
    // With five pages and two per call, the calls feed 2, 2 and 1, and the fourth gives the end
    // answer.
    if (fed_ >= total_) return endAnswer;
    // A few pages per call, so that the page slots never run out.
    for (int i = 0; i < perCall && fed_ < total_; ++i) {
        const int seq = ++fed_;
        const uint32_t page = NewPage(seq);
        // Has to run before the page is added, as the pipeline may work on it from then on.
        if (prepare) prepare(page, seq);
        EXPECT_EQ(api_.AddPageToPipeline(pl_, page), ONXIP_OK);
    }
    return 0;
}

int32_t TestHost::PageDone() {
    std::lock_guard<std::mutex> guard(lock_);
    int32_t answer = 0;
    uint32_t page = 0;
    // Empties the queue of finished pages, so one call may collect several of them.
    while (api_.GetPageFromPipeline(pl_, &page) == ONXIP_OK) {
        if (take) {
            take(page);
            EXPECT_EQ(api_.DeletePage(page), ONXIP_OK);
            continue;
        }
        Received r;
        OnxipPageInfo info{};
        info.size = kOnxipPageInfoSize;
        EXPECT_EQ(api_.GetPageData(page, &info, 0, nullptr), ONXIP_OK);
        r.seq = static_cast<int>(info.hostPageKey);
        r.code = info.resultCode;
        for (int n = 1; n <= 5; ++n) api_.GetPageParamInt32(page, OnxipPageParamId(10 + n), &r.runs[n]);
        api_.GetPageParamInt32Ex(page, 0, OnxipStreamParamId(1), &r.streamRuns);
        OnxipImageInfo image{};
        image.size = kOnxipImageInfoSize;
        r.hasColour = api_.GetPageDataEx(page, nullptr, 0, ONXIP_KIND_COLOR, &image) == ONXIP_OK;
        if (r.hasColour) {
            r.width = image.width;
            r.height = image.height;
        }
        r.hasGray = api_.GetPageDataEx(page, nullptr, 0, ONXIP_KIND_GRAY, &image) == ONXIP_OK;
        // A page that holds colour can make grey on demand, so hasGray alone does not show that
        // grey was kept. The grey size counts only without a colour image.
        if (r.hasGray && !r.hasColour) {
            r.width = image.width;
            r.height = image.height;
        }
        got.push_back(r);
        EXPECT_EQ(api_.DeletePage(page), ONXIP_OK);
        if (doneAnswer) answer = doneAnswer(r.seq);
        // Pages still queued stay in the pipeline; the one just answered for is already recorded
        // and deleted.
        if (answer != 0) break;
    }
    return answer;
}

void PipelineFixture::SetUp() {
    CoreFixture::SetUp();
    ASSERT_EQ(api.InitCore(), ONXIP_OK);
    WriteModuleFile("RunTest.onxs", "IPU|TestPipeline\n");
}

uint32_t PipelineFixture::MakePipeline(int workers, uint32_t kinds, uint16_t flags, const char* settings) {
    const uint32_t pl = NewPipeline();
    EXPECT_EQ(api.LoadPipelineSetting(pl, settings), ONXIP_OK);
    OnxipPipelineParam param{};
    param.size = sizeof(param);
    param.side = 0xFF;
    param.threadNum = static_cast<uint8_t>(workers);
    param.threadPriority = -1;
    param.flags = flags;
    // Only stream 0 asks for images; the other streams stay zero from the initialisation above.
    param.streams[0] = {kinds, kinds, 3, 1, {0, 0}, 0};
    EXPECT_EQ(api.SetPipelineParam(pl, &param), ONXIP_OK);
    return pl;
}

}  // namespace onxip::test
