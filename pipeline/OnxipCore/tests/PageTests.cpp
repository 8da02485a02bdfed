// Pages: ids and slots, the wait for a free slot, phases and page
// parameters, through the core's exports.
#include "pipeline/OnxipCore/tests/CoreFixture.h"

#include "pipeline/include/OnxipCommon.h"

#include <chrono>
#include <cstring>
#include <future>
#include <vector>

namespace onxip::test {
namespace {

// Checks page ids, the fixed table of 50 slots, phases and page parameters through the core's
// exports, with a freshly started core for each test. An id joins a slot in its low byte to a
// serial above it, and calls with an id whose serial no longer matches the slot are refused.
// NewPage and SetPhase carry the steps that several tests share. Parameters live in the page or in
// one of its streams, and structures go in and out as copies.
class PageTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        ASSERT_EQ(api.InitCore(), ONXIP_OK);
    }
    uint32_t NewPage() {
        uint32_t page = 0;
        EXPECT_EQ(api.CreatePage(&page), ONXIP_OK);
        return page;
    }
    // Reads the whole record and writes it back with only the phase changed, so the other fields
    // keep their values. The result is that of the write.
    int32_t SetPhase(uint32_t page, int8_t phase) {
        OnxipPageInfo info{};
        info.size = kOnxipPageInfoSize;
        EXPECT_EQ(api.GetPageData(page, &info, 0, nullptr), ONXIP_OK);
        info.phase = phase;
        return api.SetPageData(page, &info, 0, nullptr);
    }
};

TEST_F(PageTest, IdsCountSerialsAndRejectStaleOrForeignIds) {
    const uint32_t a = NewPage();
    const uint32_t b = NewPage();
    // Slot 1 with serial 1, then slot 2 with serial 2. The serial counts all pages created, not
    // the uses of one slot, so the third page in slot 1 becomes 0x301.
    EXPECT_EQ(a, 0x101u);
    EXPECT_EQ(b, 0x202u);
    EXPECT_EQ(api.DeletePage(a), ONXIP_OK);
    const uint32_t c = NewPage();
    EXPECT_EQ(c, 0x301u);  // slot 1 again, higher serial
    // The stale id 0x101 names slot 1, which is in use again, but under serial 3; only the serial
    // tells the two pages apart. 0x100 names slot 0, which no page gets.
    for (uint32_t bad : {0u, a, 0x133u /* slot 51 */, 0x100u, 0x205u /* empty slot */})
        EXPECT_EQ(api.DeletePage(bad), ONXIP_ERR_BAD_ID) << std::hex << bad;
    EXPECT_EQ(api.CreatePage(nullptr), ONXIP_ERR_INVALID_ARG);
    api.ShutdownCore();
    uint32_t page = 7;
    EXPECT_EQ(api.CreatePage(&page), ONXIP_ERR_NOT_STARTED);
}

TEST_F(PageTest, FullTableCreateReturnsWhenAnotherThreadDeletes) {
    std::vector<uint32_t> pages;
    for (int i = 0; i < 50; ++i) pages.push_back(NewPage());
    auto waiting = std::async(std::launch::async, [&] {
        uint32_t page = 0;
        const int32_t rc = api.CreatePage(&page);
        return std::make_pair(rc, page);
    });
    // The timeout is the expected result: with all 50 slots taken, CreatePage waits and does not
    // fail.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    ASSERT_EQ(api.DeletePage(pages[6]), ONXIP_OK);
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto [rc, page] = waiting.get();
    EXPECT_EQ(rc, ONXIP_OK);
    // pages[6] is the seventh page and had slot 7, the only free one now. The new page is the
    // 51st, so its id is 0x3307.
    EXPECT_EQ(page & 0xFF, 7u);
    EXPECT_EQ(page >> 8, 51u);
}

TEST_F(PageTest, PageInProcPhaseCannotBeDeleted) {
    const uint32_t page = NewPage();
    ASSERT_EQ(SetPhase(page, ONXIP_PHASE_PROC), ONXIP_OK);
    EXPECT_EQ(api.DeletePage(page), ONXIP_ERR_PAGE_IN_USE);
    // A phase outside 0..7 is not stored and does not fail the call.
    EXPECT_EQ(SetPhase(page, 9), ONXIP_OK);
    OnxipPageInfo info{};
    info.size = kOnxipPageInfoSize;
    ASSERT_EQ(api.GetPageData(page, &info, 0, nullptr), ONXIP_OK);
    EXPECT_EQ(info.phase, ONXIP_PHASE_PROC);
    // The page has to leave the PROC phase first, since deletion is refused as long as it is in
    // it.
    ASSERT_EQ(SetPhase(page, ONXIP_PHASE_DONE), ONXIP_OK);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

TEST_F(PageTest, PageAndStreamParameters) {
    const uint32_t page = NewPage();
    struct Case {
        uint32_t stream;  // 99: a page parameter
        uint32_t id;
        int32_t expected;
    };
    // The low byte of an id gives the type, 0x83 for int32, and the bits above it the number. Page
    // parameter 0x14 = 20 exists, while 0 and 0x15 = 21 do not. Stream parameters count from bit
    // 16, where 1 and 4 are accepted and 5 is not.
    const Case cases[] = {
        {99, 0x0083, ONXIP_ERR_NO_PARAM},     {99, 0x1583, ONXIP_ERR_NO_PARAM}, {99, 0x1483, ONXIP_OK},
        {99, 0x0184, ONXIP_ERR_INVALID_ARG},  {0, 0x10083, ONXIP_OK},          {2, 0x40083, ONXIP_OK},
        {0, 0x50083, ONXIP_ERR_NO_PARAM},     {3, 0x10083, ONXIP_ERR_INVALID_ARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        int32_t value = 0;
        if (c.stream == 99) {
            EXPECT_EQ(api.SetPageParamInt32(page, c.id, 1234), c.expected);
            EXPECT_EQ(api.GetPageParamInt32(page, c.id, &value), c.expected);
        } else {
            EXPECT_EQ(api.SetPageParamInt32Ex(page, c.stream, c.id, 1234), c.expected);
            EXPECT_EQ(api.GetPageParamInt32Ex(page, c.stream, c.id, &value), c.expected);
        }
        if (c.expected == ONXIP_OK) {
            EXPECT_EQ(value, 1234);
        }
    }
    int32_t value = 0;
    // The table above set this parameter on stream 2. Stream 1 still reads 0, and reading a value
    // that was never set is no error.
    EXPECT_EQ(api.GetPageParamInt32Ex(page, 1, 0x40083, &value), ONXIP_OK);
    EXPECT_EQ(value, 0);  // streams keep their own values
    EXPECT_EQ(api.GetPageParamInt32(page, 0x183, nullptr), ONXIP_ERR_INVALID_ARG);
    // Slot 1 with serial 0x44, which is not the serial of the page there.
    EXPECT_EQ(api.SetPageParamInt32(0x4401, 0x183, 1), ONXIP_ERR_BAD_ID);
}

TEST_F(PageTest, StructureParametersAreCopiesTheCallerFrees) {
    const uint32_t page = NewPage();
    // Starts as a non-null value, so the null checked below must have been written by the call.
    void* block = reinterpret_cast<void*>(1);
    EXPECT_EQ(api.GetPageParamStructEx(page, 0, 0x17F, &block), ONXIP_OK);
    EXPECT_EQ(block, nullptr);

    uint32_t data[3] = {12, 0xCAFE, 0xBEEF};
    ASSERT_EQ(api.SetPageParamStructEx(page, 1, 0x37F, data), ONXIP_OK);
    data[1] = 0;  // the page holds its own copy
    ASSERT_EQ(api.GetPageParamStructEx(page, 1, 0x37F, &block), ONXIP_OK);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<uint32_t*>(block)[1], 0xCAFEu);
    EXPECT_EQ(OnxipCommonFreeMem(block), ONXIP_OK);  // freed by a module that did not allocate it

    // 0x47F has the structure type but a number that does not exist, while 0x383 has the int32
    // type, which a structure call refuses.
    EXPECT_EQ(api.SetPageParamStructEx(page, 1, 0x47F, data), ONXIP_ERR_NO_PARAM);
    EXPECT_EQ(api.SetPageParamStructEx(page, 1, 0x383, data), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(api.GetPageParamStructEx(page, 1, 0x37F, nullptr), ONXIP_ERR_INVALID_ARG);
    // A null structure removes the stored block, and the read after it succeeds with a null
    // pointer.
    ASSERT_EQ(api.SetPageParamStructEx(page, 1, 0x37F, nullptr), ONXIP_OK);
    EXPECT_EQ(api.GetPageParamStructEx(page, 1, 0x37F, &block), ONXIP_OK);
    EXPECT_EQ(block, nullptr);
}

}  // namespace
}  // namespace onxip::test
