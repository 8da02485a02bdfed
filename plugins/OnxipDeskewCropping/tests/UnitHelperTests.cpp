// What the units share: the result mapping, the size clamp of uncropped
// pages, the output call-backs, the plug-in's locks and LUT set, bounded
// formatting and the trace provider's version test.
#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/PluginState.h"
#include "plugins/OnxipDeskewCropping/SysDep.h"
#include "plugins/OnxipDeskewCropping/TraceEvents.h"
#include "plugins/OnxipDeskewCropping/units/ClampImageSize.h"
#include "plugins/OnxipDeskewCropping/units/CropResults.h"
#include "plugins/OnxipDeskewCropping/units/OutputCallbacks.h"
#include "platform/base/Guid.h"
#include "platform/log/Etw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace onxdc;

// Runs each engine result through the mapping and then the filter, as the filter's input is the
// mapped unit result.
TEST(CropResults, GorbCropResultsAndTheFilter) {
    struct Case {
        int32_t engine;
        uint8_t cropStateOut;
        int32_t unit;
        int32_t reported, notReported;  // after FilterCropResult with CropErrorReport 2 and 0
    };
    // Engine results -2, -4 and 0x8104 come out with 2058 added, so -2 gives 2056. With reporting
    // 0 these collapse to 1, while 34 passes unchanged.
    const Case cases[] = {
        {0, kCropToDo, 0, 0, 0},
        {-5, kCropFailed, 1, 1, 1},
        {-1, kCropToDo, 34, 34, 34},
        {-2, kCropFailed, 2056, 2056, 1},
        {-4, kCropFailed, 2054, 2054, 1},
        {0x8104, kCropFailed, 0x8104 + 2058, 0x8104 + 2058, 1},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, so that a failed state from the case before cannot carry over.
        uint8_t cropState = kCropToDo;
        const int32_t unit = MapGorbCropResult(c.engine, &cropState);
        EXPECT_EQ(unit, c.unit) << c.engine;
        EXPECT_EQ(cropState, c.cropStateOut) << c.engine;
        EXPECT_EQ(FilterCropResult(unit, 2), c.reported) << c.engine;
        EXPECT_EQ(FilterCropResult(unit, 0), c.notReported) << c.engine;
    }
    // The filter alone, at its edges: 16 is still passed with reporting 0, 17 becomes 1 even with
    // reporting 1, and negative values pass.
    EXPECT_EQ(FilterCropResult(16, 0), 16);
    EXPECT_EQ(FilterCropResult(17, 1), 1);
    EXPECT_EQ(FilterCropResult(-3, 0), -3);
}

// The caller owns the pixel block and releases it with OnxipCommonFreeMem.
OnxipImageInfo GreyImage(uint32_t width, uint32_t height) {
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    image.bitsPerPixel = 8;
    image.alignment = 4;
    image.margin = 3;
    image.dpi = 200;
    image.width = width;
    image.height = height;
    EXPECT_EQ(OnxipCommonAllocImage(&image), ONXIP_OK);
    auto* p = static_cast<uint8_t*>(image.data);
    // The value depends on both column and row, so a copy shifted by one pixel or row shows. At 50
    // x 40 the largest value is 49 * 3 + 39 = 186, so nothing wraps.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) p[y * image.bytesPerLine + x] = static_cast<uint8_t>(x * 3 + y);
    return image;
}

TEST(ClampImageSize, KeepsTheTopLeftWithinTheLimits) {
    struct Case {
        uint32_t widthLimit, heightLimit;
        int32_t result;
        uint32_t width, height;
    };
    // A limit of 0 means no limit, and a limit equal to the size cuts nothing. Result 1 stands for
    // an image within the limits, 0 for one that was cut.
    const Case cases[] = {
        {0, 0, 1, 50, 40},    {50, 40, 1, 50, 40},  {60, 0, 1, 50, 40},
        {21, 0, 0, 21, 40},   {0, 7, 0, 50, 7},     {9, 9, 0, 9, 9},
    };
    for (const Case& c : cases) {
        OnxipImageInfo image = GreyImage(50, 40);
        void* original = image.data;
        EXPECT_EQ(ClampImageSize(c.widthLimit, &image, c.heightLimit), c.result) << c.widthLimit << "x" << c.heightLimit;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        const auto* p = static_cast<const uint8_t*>(image.data);
        // The last kept pixel proves that the top-left part survived with the right stride: for 21
        // x 40 it is 20 * 3 + 39 = 99.
        EXPECT_EQ(p[(c.height - 1) * image.bytesPerLine + c.width - 1], static_cast<uint8_t>((c.width - 1) * 3 + c.height - 1));
        if (c.result == 0) {
            // A cut image gets a new block with its own line length, 24 bytes for a width of 21.
            // The old block is left to the caller, hence the two releases in this case.
            EXPECT_NE(image.data, original);
            EXPECT_EQ(image.bytesPerLine, (c.width + 3) / 4 * 4);
            OnxipCommonFreeMem(original);
        }
        OnxipCommonFreeMem(image.data);
    }
}

// Both call-backs receive the size the engine wants, lower it to the limits, and fill in a block
// that the caller releases with OnxipCommonFreeMem.
TEST(OutputCallbacks, LowerToTheLimitsAndAllocate) {
    const SizeLimits limits{100, 0};
    gorbcrop::GorbImageInfo gorb{};
    gorb.bitsPerPixel = 1;
    gorb.width = 130;
    gorb.height = 70;
    ASSERT_EQ(DeskewCropping::NotifyOutImgInfo(&gorb, &limits), 0);
    EXPECT_EQ(gorb.width, 100);
    EXPECT_EQ(gorb.height, 70);
    EXPECT_EQ(gorb.stride, 13);  // (100 + 7) / 8, no alignment
    EXPECT_EQ(gorb.dataSize, 13u * 70);
    ASSERT_NE(gorb.data, nullptr);
    OnxipCommonFreeMem(gorb.data);

    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    image.bitsPerPixel = 24;
    image.alignment = 4;
    image.width = 90;
    image.height = 120;
    // The height limit alone this time: 120 rows become 80, and the width stays 90 because its
    // limit is 0.
    const SizeLimits tall{0, 80};
    ASSERT_EQ(AdvancedCropping::NotifyOutImageInfo(&image, &tall), ONXIP_OK);
    EXPECT_EQ(image.width, 90u);
    EXPECT_EQ(image.height, 80u);
    ASSERT_NE(image.data, nullptr);
    // The block is not cleared: the engine writes every byte of it
    // (AdvancedCrop.UnclearedOutputsComeOutAsClearedOnes).
    EXPECT_GE(image.dataSize, image.bytesPerLine * 80u);
    OnxipCommonFreeMem(image.data);
}

// A null slot pointer and a slot holding no lock are separate cases, and entering refuses both
// with an error code instead of waiting.
TEST(PluginState, LocksAndTheLutSet) {
    EXPECT_EQ(EnterUnitLock(nullptr), ONXIP_ERR_INVALID_ARG);
    LockSlot empty = nullptr;
    EXPECT_EQ(EnterUnitLock(&empty), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(LeaveUnitLock(&empty), ONXIP_ERR_INVALID_ARG);
    { ScopedUnitLock unlocked(&empty); }  // an empty slot runs unlocked

    // The set is shared state, so it is reset first to make the checks independent of whatever ran
    // before.
    ResetDefaultLutSet();
    const uint8_t header[10] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(DefaultLutSet, header, sizeof header), 0);
    // Four tables of 256 bytes follow the 10-byte header, so they start at 10, 266, 522 and 778.
    // The sampled entries equal their own index, as in an identity table.
    for (size_t table : {10u, 266u, 522u, 778u}) {
        EXPECT_EQ(DefaultLutSet[table], 0);
        EXPECT_EQ(DefaultLutSet[table + 200], 200);
        EXPECT_EQ(DefaultLutSet[table + 255], 255);
    }
}

TEST(SysDep, FormatToBufferRefusesOverlongOutput) {
    char buffer[SysDep::kFormatBufferSize];
    EXPECT_EQ(SysDep::FormatToBuffer(buffer, "%s=%d", "mode", 7), 6);
    EXPECT_STREQ(buffer, "mode=7");
    // The longest text that fits, since the terminating zero takes the last byte of the buffer.
    const std::string fits(SysDep::kFormatBufferSize - 1, 'x');
    EXPECT_EQ(SysDep::FormatToBuffer(buffer, "%s", fits.c_str()), static_cast<int32_t>(fits.size()));
    // One character more is refused with -1, and the buffer is emptied rather than left with a
    // truncated text.
    EXPECT_EQ(SysDep::FormatToBuffer(buffer, "%s!", fits.c_str()), -1);
    EXPECT_STREQ(buffer, "");
    // Starts as a non-null value, so the check below shows that a failed load clears the handle.
    void* handle = reinterpret_cast<void*>(1);
    EXPECT_EQ(SysDep::LoadLib("/no/such/library.so", &handle), ONXIP_ERR_LOAD_LIBRARY);
    EXPECT_EQ(handle, nullptr);
}

// On an operating system of major version 5 the provider is not registered:
// no event is written, even with the provider enabled.
TEST(TraceProvider, NoEventsBeforeVersion6) {
    constexpr plat::GUID kProvider = {0xBA912BAB, 0xAA55, 0x4E6D, {0xA7, 0x9B, 0x58, 0x7D, 0x5E, 0x8E, 0x70, 0xAF}};
    // Enabled before registration, so that the empty event list below is due to the version and
    // not to a disabled provider.
    ASSERT_TRUE(plat::EnableTraceProvider(kProvider, 0, 0x8000000000000000ull, 0));
    EXPECT_EQ(RegisterEtwProviderForVersion(5), 50);
    WriteUnitStart(kEventDeskewCrop);
    WriteUnitStop(kEventDeskewCrop, 4);
    EXPECT_TRUE(plat::ReadTraceEvents(kProvider).empty());
    // Version 6 registers: a stop event carries the unit's result, 4 here.
    EXPECT_EQ(RegisterEtwProviderForVersion(6), 0);
    WriteUnitStop(kEventDeskewCrop, 4);
    const auto events = plat::ReadTraceEvents(kProvider);
    // Exactly one event: the start and stop written under version 5 were dropped, not kept for a
    // later registration.
    ASSERT_EQ(events.size(), 1u);
    // A stop event's Id is one above the value passed in, and its payload is the result as four
    // bytes, lowest first.
    EXPECT_EQ(events[0].descriptor.Id, kEventDeskewCrop + 1);
    EXPECT_EQ(events[0].Payload(), (std::vector<uint8_t>{4, 0, 0, 0}));
    // Registration outlives the test body, so it is undone here for the tests that follow in the
    // same process.
    UnregisterEtwProvider();
}

}  // namespace
