// The preview fetch against a scripted set of preview functions: what each
// answer of the source leaves in the image information.
#include "gui/preview/PreviewUtilClass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Runs PreviewUtilClass against plain functions whose answers come from one global script. The
// fixture resets the script before a test, fills in a good page and installs the functions, then
// takes them out again. A test changes the script between fetches and compares the returned code,
// Result() and Info(). The functions also count calls in the script, which shows when the handle
// is opened or closed and when an extended block is given back.
struct Script {
    uint32_t getResult = 0;
    int32_t incomplete = 0;
    int32_t closed = 0;
    uint32_t imageInfoResult = 0;
    TW_IMAGEINFO image{};
    uint32_t extResult = 0;
    std::vector<TW_INFO> items;
    int opened = 0, cleared = 0, closedHandles = 0;
    PreviewHandle* lastHandle = nullptr;
};
Script g;

// A made-up address that is not null. The functions here just hand it out or record it, so it must
// not be dereferenced.
PreviewHandle* const kHandle = reinterpret_cast<PreviewHandle*>(0x1000);

PreviewHandle* Open(CTWAINDS_Vondra*) {
    ++g.opened;
    return kHandle;
}

// Fills its three outputs whatever the result is, so a failing answer can still carry the closed
// mark.
uint32_t Get(PreviewHandle* h, const char*, int32_t, int32_t, int32_t* incomplete, int32_t* blank, int32_t* closed) {
    g.lastHandle = h;
    *incomplete = g.incomplete;
    *blank = 1;  // not used: the blank flag comes from the extended information
    *closed = g.closed;
    return g.getResult;
}

uint32_t ImageInfo(PreviewHandle*, TW_IMAGEINFO* info) {
    *info = g.image;
    return g.imageInfoResult;
}

uint32_t ExtInfo(PreviewHandle*, TW_EXTIMAGEINFO** ext) {
    // On failure nothing is allocated and the caller's pointer is left as it was.
    if (g.extResult != 0) return g.extResult;
    const size_t n = g.items.size();
    // The block must come from the C allocator because ClearExt gives it back with free.
    auto* e = static_cast<TW_EXTIMAGEINFO*>(std::calloc(1, sizeof(TW_EXTIMAGEINFO) + n * sizeof(TW_INFO)));
    e->NumInfos = static_cast<TW_UINT32>(n);
    // An empty vector may return a null data pointer, which memcpy must not get even for a size of
    // 0.
    if (n) std::memcpy(e->Info, g.items.data(), n * sizeof(TW_INFO));
    *ext = e;
    return 0;
}

uint32_t Close(PreviewHandle*) {
    ++g.closedHandles;
    return 0;
}

void ClearExt(TW_EXTIMAGEINFO** ext) {
    ++g.cleared;
    std::free(*ext);
    *ext = nullptr;
}

TW_INFO Item(TW_UINT16 id, TW_UINTPTR value) {
    TW_INFO i{};
    i.InfoID = id;
    i.Item = value;
    return i;
}

class PreviewFetch : public ::testing::Test {
protected:
    void SetUp() override {
        g = Script{};
        // The fraction counts in 65536ths: 0x8000 is one half, so the resolution is 200.5.
        g.image.XResolution = TW_FIX32{200, 0x8000};
        g.image.ImageWidth = 1700;
        g.image.ImageLength = 2200;
        g.image.SamplesPerPixel = 3;
        g.image.BitsPerPixel = 24;
        g.image.PixelType = 2;
        // The id 0x8808 is listed twice, with 2 and then 3, to show which entry counts.
        g.items = {Item(0x1245, 2), Item(0x8801, 1), Item(0x8802, 3), Item(0x8808, 2), Item(0x8808, 3)};
        SetPreviewFunctions(PreviewFunctions{&Open, &Get, &ImageInfo, &ExtInfo, &Close, &ClearExt});
    }
    void TearDown() override { SetPreviewFunctions(PreviewFunctions{}); }

    // The fetch keeps this pointer, not a copy of the text, so the buffer is a member that
    // outlives the local fetch object.
    char file_[8] = "prv1";
};

TEST_F(PreviewFetch, BeforeAnyFetchTheInformationHasItsDefaults) {
    PreviewUtilClass fetch(nullptr);
    const PreviewImageInfo& i = fetch.Info();
    EXPECT_FALSE(i.valid);
    EXPECT_FLOAT_EQ(i.resolution, 300.0f);
    EXPECT_EQ(i.width, 300);
    EXPECT_EQ(i.length, 300);
    EXPECT_EQ(i.pixelType, 0);
    EXPECT_EQ(i.pageSide, 0);
    EXPECT_EQ(i.streamNumber, 1);
    EXPECT_FALSE(i.blank);
    EXPECT_EQ(i.fileName, nullptr);
}

TEST_F(PreviewFetch, ASuccessfulFetchReadsImageAndExtendedInformation) {
    PreviewUtilClass fetch(nullptr);
    ASSERT_TRUE(fetch.EnsureOpen());
    ASSERT_TRUE(fetch.EnsureOpen());
    EXPECT_EQ(g.opened, 1);  // the handle is opened once and kept
    EXPECT_EQ(fetch.FetchPreview(file_, 0, 1), 0);
    EXPECT_EQ(g.lastHandle, kHandle);
    const PreviewImageInfo& i = fetch.Info();
    EXPECT_TRUE(i.valid);
    EXPECT_FALSE(i.incomplete);
    EXPECT_FLOAT_EQ(i.resolution, 200.5f);
    EXPECT_EQ(i.width, 1700);
    EXPECT_EQ(i.length, 2200);
    EXPECT_EQ(i.samplesPerPixel, 3);
    EXPECT_EQ(i.bitsPerPixel, 24);
    EXPECT_EQ(i.pixelType, 2);
    EXPECT_EQ(i.pageSide, 2);
    EXPECT_TRUE(i.blank);
    EXPECT_EQ(i.rotation, 3);
    EXPECT_EQ(i.streamNumber, 3);  // the later entry of the same id wins
    EXPECT_EQ(i.fileName, file_);
    EXPECT_EQ(g.cleared, 1);

    g.items = {Item(0x8801, 2)};  // only 1 means blank
    EXPECT_EQ(fetch.FetchPreview(file_, 0, 0), 0);
    // Get still reports blank as 1 here, so a false flag shows that its answer is ignored.
    EXPECT_FALSE(fetch.Info().blank);

    EXPECT_TRUE(fetch.Close());
    EXPECT_EQ(g.closedHandles, 1);
    EXPECT_TRUE(fetch.Close());  // nothing held: nothing to close
    EXPECT_EQ(g.closedHandles, 1);
}

TEST_F(PreviewFetch, FailedIncompleteAndUndescribedFetchesKeepThePreviousImage) {
    PreviewUtilClass fetch(nullptr);
    fetch.EnsureOpen();
    ASSERT_EQ(fetch.FetchPreview(file_, 0, 1), 0);
    // New values that a fetch would show if it read them: width 10 instead of 1700, stream 7
    // instead of 3.
    g.image.ImageWidth = 10;
    g.items = {Item(0x8808, 7)};

    g.getResult = 31;
    EXPECT_EQ(fetch.FetchPreview(file_, 0, 1), 31);
    EXPECT_EQ(fetch.Result(), 31);
    EXPECT_FALSE(fetch.Info().valid);
    EXPECT_FALSE(fetch.Info().sourceClosed);
    EXPECT_EQ(fetch.Info().width, 1700);
    EXPECT_EQ(fetch.Info().streamNumber, 3);

    g.getResult = 0;
    g.incomplete = 1;
    // The call itself succeeded, so the code is 0; callers must look at valid to know whether
    // there is a page.
    EXPECT_EQ(fetch.FetchPreview(file_, 0, 1), 0);
    EXPECT_TRUE(fetch.Info().incomplete);
    EXPECT_FALSE(fetch.Info().valid);
    EXPECT_EQ(fetch.Info().width, 1700);

    // No extended information: the image fields are read, but the page is
    // not described and no failure is reported.
    g.incomplete = 0;
    g.extResult = 87;
    EXPECT_EQ(fetch.FetchPreview(file_, 0, 1), 0);
    EXPECT_FALSE(fetch.Info().valid);
    EXPECT_EQ(fetch.Info().width, 10);
    EXPECT_EQ(fetch.Info().streamNumber, 3);

    g.imageInfoResult = 6;
    // The extended information still fails with 87, yet the failure of the image information is
    // the one returned.
    EXPECT_EQ(fetch.FetchPreview(file_, 0, 1), 6);
    EXPECT_FALSE(fetch.Info().valid);
}

TEST_F(PreviewFetch, TheSourceClosedMarkStaysAfterALaterSuccess) {
    PreviewUtilClass fetch(nullptr);
    fetch.EnsureOpen();
    g.getResult = 1;
    g.closed = 1;
    EXPECT_EQ(fetch.FetchPreview(file_, 0, 1), 1);
    EXPECT_TRUE(fetch.Info().sourceClosed);
    g.getResult = 0;
    g.closed = 0;
    EXPECT_EQ(fetch.FetchPreview(file_, 0, 1), 0);
    EXPECT_TRUE(fetch.Info().valid);
    EXPECT_TRUE(fetch.Info().sourceClosed);
}

TEST_F(PreviewFetch, TheThreadedFetchLeavesItsResult) {
    PreviewUtilClass fetch(nullptr);
    fetch.EnsureOpen();
    g.getResult = 5;
    fetch.Start(file_, 0, 1);
    // Waiting comes before reading the result or changing the script, since the fetch uses both on
    // its own thread.
    ASSERT_TRUE(fetch.wait());
    EXPECT_EQ(fetch.Result(), 5);
    g.getResult = 0;
    fetch.Start(file_, 0, 1);
    ASSERT_TRUE(fetch.wait());
    EXPECT_EQ(fetch.Result(), 0);
    EXPECT_TRUE(fetch.Info().valid);
}

TEST_F(PreviewFetch, WithoutPreviewFunctionsTheFetchFails) {
    SetPreviewFunctions(PreviewFunctions{});
    PreviewUtilClass fetch(nullptr);
    EXPECT_FALSE(fetch.EnsureOpen());
    EXPECT_NE(fetch.FetchPreview(file_, 0, 1), 0);
    EXPECT_FALSE(fetch.Info().valid);
    EXPECT_TRUE(fetch.Close());
}

}  // namespace
