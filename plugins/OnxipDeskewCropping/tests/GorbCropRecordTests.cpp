// The GorbCrop engine's record checks, its work form and the first steps of
// its single-page crop entry.
#include "plugins/OnxipDeskewCropping/PluginState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/CropEntry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/RecordChecks.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace gorbcrop;

// Stands in for the caller's call-back. The settings check refuses a null pointer here, and a call
// would get -1 with both arguments left alone.
int32_t NoOutput(GorbImageInfo*, const SizeLimits*) { return -1; }

// An image record and crop settings that pass their checks as built, so a case can break one field
// and tie the result to it. The image points into this object's own pixel buffer, so a copy would
// still point at the first object's pixels.
struct ValidRecords {
    // Sized for 64 x 40 pixels of 3 bytes, 7680 in all, and zero-filled. The entry test relies on
    // this black page to find no document.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64 * 40 * 3);
    GorbImageInfo image{};
    GorbCropParam param{};

    ValidRecords() {
        image.size = kGorbImageInfoSize;
        image.data = pixels.data();
        image.colorKind = kColorKindColor;
        image.bitsPerPixel = 24;
        image.channelOrder = 1;
        image.width = 64;
        image.height = 40;
        // Rows carry no padding: 192 bytes each, and 40 of them make the 7680 of dataSize.
        image.stride = 64 * 3;
        image.dataSize = static_cast<uint32_t>(pixels.size());
        image.xResolution = image.yResolution = 200;
        // The default LUT set is shared by the tests, so it is reset before the settings point at
        // it.
        onxdc::ResetDefaultLutSet();
        param.head.size = kGorbCropParamSize;
        param.head.fillColor = kFillWhite;
        param.head.feeder = 1;
        // 0xFFFF in these two fields leaves the value to the settings file. The check must let it
        // through although it lies far above the limit of 100 for a width.
        param.head.searchWidth = 0xFFFF;
        param.head.ignoreLength = 0xFFFF;
        param.head.word24 = 64;
        param.head.notify = &NoOutput;
        param.head.lutKind = 3;
        param.lutSet = onxdc::DefaultLutSet;
    }
};

TEST(GorbCropChecks, ImageRecord) {
    struct Case {
        const char* name;
        std::function<void(GorbImageInfo&)> change;
        int32_t result;
    };
    // The grey cases change four fields together because they must agree: 64 pixels of 8 bits give
    // a stride of 64, and 40 rows need 2560 bytes, so 2559 is refused.
    const Case cases[] = {
        {"valid colour record", [](GorbImageInfo&) {}, 0},
        {"channel order 6", [](GorbImageInfo& r) { r.channelOrder = 6; }, 0},
        {"channel order 2", [](GorbImageInfo& r) { r.channelOrder = 2; }, -2},
        {"grey record", [](GorbImageInfo& r) { r.colorKind = 1, r.bitsPerPixel = 8, r.stride = 64, r.dataSize = 64 * 40; }, 0},
        {"grey data one byte short", [](GorbImageInfo& r) { r.colorKind = 1, r.bitsPerPixel = 8, r.stride = 64, r.dataSize = 64 * 40 - 1; }, -2},
        {"binary record with 8 bits", [](GorbImageInfo& r) { r.colorKind = 0, r.bitsPerPixel = 8; }, -2},
        {"colour kind 3", [](GorbImageInfo& r) { r.colorKind = 3; }, -2},
        {"no pixels", [](GorbImageInfo& r) { r.data = nullptr; }, -2},
        {"zero width", [](GorbImageInfo& r) { r.width = 0; }, -2},
        {"size 0", [](GorbImageInfo& r) { r.size = 0; }, -2},
        {"reserved byte set", [](GorbImageInfo& r) { r.reserved44[14] = 1; }, -2},
        {"white-is-zero 2", [](GorbImageInfo& r) { r.whiteIsZero = 2; }, -2},
    };
    for (const Case& c : cases) {
        ValidRecords v;
        c.change(v.image);
        EXPECT_EQ(CheckImageRecord(&v.image), c.result) << c.name;
    }
    EXPECT_EQ(CheckImageRecord(nullptr), -2);
}

TEST(GorbCropChecks, CropSettings) {
    struct Case {
        const char* name;
        std::function<void(GorbCropParam&)> change;
        int32_t result;
    };
    // Each margin word packs two signed 16-bit values. 0xFF9C0064 holds 100 in its low half, the
    // left margin, and -100 in its high half. The second word has the top margin in its high half.
    // Both ends of -100 to 100 pass, and one step beyond fails.
    const Case cases[] = {
        {"valid settings", [](GorbCropParam&) {}, 0},
        {"search width 100", [](GorbCropParam& p) { p.head.searchWidth = 100; }, 0},
        {"search width 101", [](GorbCropParam& p) { p.head.searchWidth = 101; }, -2},
        {"ignore length 255", [](GorbCropParam& p) { p.head.ignoreLength = 255; }, -2},
        {"option bit 2", [](GorbCropParam& p) { p.head.options = 4; }, -2},
        {"word 8 is 6", [](GorbCropParam& p) { p.head.word8 = 6; }, -2},
        {"fill colour black", [](GorbCropParam& p) { p.head.fillColor = 0; }, -2},
        {"fill around holes", [](GorbCropParam& p) { p.head.fillColor = kFillAroundHole; }, 0},
        {"word 24 is 0", [](GorbCropParam& p) { p.head.word24 = 0; }, -2},
        {"no call-back", [](GorbCropParam& p) { p.head.notify = nullptr; }, -2},
        {"margins at their limits", [](GorbCropParam& p) { p.marginWords[0] = 0xFF9C0064u, p.marginWords[1] = 0x0064FF9Cu; }, 0},
        {"top margin -101", [](GorbCropParam& p) { p.marginWords[1] = static_cast<uint32_t>(static_cast<uint16_t>(-101)) << 16; }, -2},
        {"left margin 101", [](GorbCropParam& p) { p.marginWords[0] = 101; }, -2},
        {"LUT kind 0", [](GorbCropParam& p) { p.head.lutKind = 0; }, -2},
        {"no LUT set", [](GorbCropParam& p) { p.lutSet = nullptr; }, -2},
    };
    for (const Case& c : cases) {
        ValidRecords v;
        c.change(v.param);
        EXPECT_EQ(CheckCropSettings(&v.param), c.result) << c.name;
    }
}

TEST(GorbCropChecks, ToneBlock) {
    // Ten header bytes, then room for the largest table of 1024 one-byte entries.
    uint8_t set[1034] = {};
    // Count and range are stored high byte first, so a count of 1024 becomes 4, 0. The kind is no
    // part of the block and goes to the check separately.
    auto header = [&](uint8_t format, uint16_t count, uint16_t range) {
        set[2] = format;
        set[4] = static_cast<uint8_t>(count >> 8), set[5] = static_cast<uint8_t>(count);
        set[6] = static_cast<uint8_t>(range >> 8), set[7] = static_cast<uint8_t>(range);
    };
    struct Case {
        uint8_t kind, format;
        uint16_t count, range;
        int32_t result;
    };
    // Kind 3 ignores the format byte, so even 99 passes, while kind 0x83 refuses format 1. A count
    // may be 256 or 1024 but not 512, and the range must be 256.
    const Case cases[] = {
        {3, 0, 256, 256, 0},    {3, 0, 1024, 256, 0},   {3, 99, 256, 256, 0},  {3, 0, 512, 256, -2},
        {3, 0, 256, 1024, -2},  {0x83, 16, 1024, 256, 0}, {0x83, 1, 256, 256, -2}, {0x83, 0, 256, 255, -2},
        {0, 0, 256, 256, -2},
    };
    for (const Case& c : cases) {
        header(c.format, c.count, c.range);
        EXPECT_EQ(CheckToneBlock(c.kind, set), c.result) << int(c.kind) << " " << c.count << " " << c.range;
    }
    EXPECT_EQ(CheckToneBlock(3, nullptr), -2);
}

TEST(GorbCropChecks, DuplexAndLibraryCalls) {
    ValidRecords front, back;
    const GorbImageInfo* images[2] = {&front.image, &back.image};
    GorbDupCropBlock block{front.param, back.param, 2};
    GorbImageInfo outputs[2] = {};
    EXPECT_EQ(CheckDuplexCall(images, &block, outputs), 0);
    block.back.marginWords[1] = 5u << 16;  // the back's top margin alone differs
    EXPECT_EQ(CheckDuplexCall(images, &block, outputs), -2);
    block.back.marginWords[1] = 0;
    block.sides = 3;
    EXPECT_EQ(CheckDuplexCall(images, &block, outputs), -2);
    // A side count of 0 is accepted, as the last duplex call shows, so the next refusal comes from
    // the reserved byte alone.
    block.sides = 0;
    outputs[1].reserved64[6] = 1;  // within the cleared span of the pair
    EXPECT_EQ(CheckDuplexCall(images, &block, outputs), -2);
    outputs[1].reserved64[6] = 0;
    outputs[1].reserved64[7] = 1;  // the pair's last byte is not checked
    EXPECT_EQ(CheckDuplexCall(images, &block, outputs), 0);

    GorbCropWBParam wb{};
    wb.head = front.param.head;
    // The shared head still carries the size of the plain crop settings, so it must be set to that
    // of this larger record.
    wb.head.size = kGorbCropWBParamSize;
    wb.side = 2;
    wb.sensorOffset = -1;
    GorbImageInfo out{};
    EXPECT_EQ(CheckLibraryCall(&front.image, &wb, &out), 0);
    // -1 is the lowest sensor offset accepted.
    wb.sensorOffset = -2;
    EXPECT_EQ(CheckLibraryCall(&front.image, &wb, &out), -2);
    // The offset leaves its refused value first, since -2 does not tell which field was at fault.
    wb.sensorOffset = 0;
    wb.side = 3;
    EXPECT_EQ(CheckLibraryCall(&front.image, &wb, &out), -2);
}

// The library settings' device name loses its trailing spaces in place;
// a name that fills its field has no terminator and stays within it.
TEST(GorbCropChecks, DeviceNameLosesTrailingSpaces) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    const Case cases[] = {
        {"trailing spaces", "KRV-11  ", "KRV-11"},
        {"inner spaces stay", "KRV 11 A", "KRV 11 A"},
        {"only spaces", "    ", ""},
        {"empty", "", ""},
        {"whole field, no terminator", std::string(28, 'K') + "    ", std::string(28, 'K')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GorbCropWBParam wb{};
        // Copies no terminator. Shorter names end at the zeroed rest of the field, but 28 letters
        // and 4 spaces fill all 32 bytes.
        std::memcpy(wb.head.model, c.in.data(), c.in.size());
        // Works as a guard value: a terminator written past a full name would change this pointer.
        wb.head.notify = &NoOutput;  // the field after the name
        ASSERT_TRUE(TrimTrailingSpaces(wb.head.model, sizeof wb.head.model));
        EXPECT_EQ(std::string(wb.head.model, strnlen(wb.head.model, sizeof wb.head.model)), c.out);
        EXPECT_EQ(wb.head.notify, &NoOutput);
    }
    EXPECT_FALSE(TrimTrailingSpaces(nullptr, 32));
}

TEST(GorbCropWorkForm, RoundTrip) {
    ValidRecords v;
    v.image.channelOrder = 6;
    v.image.whiteIsZero = 1;
    WorkImage work;
    ToWorkForm(&work, v.image);
    EXPECT_EQ(work.data, v.pixels.data());
    EXPECT_EQ(work.colorOrder, 1);
    EXPECT_EQ(work.clipLeft, 0);
    EXPECT_EQ(work.clipTop, 0);
    // The clip edges are inclusive, so a width of 64 ends at 63 and a height of 40 at 39.
    EXPECT_EQ(work.clipRight, 63);
    EXPECT_EQ(work.clipBottom, 39);
    GorbImageInfo back{};
    back.whiteIsZero = 1;
    FromWorkForm(&back, work);
    EXPECT_EQ(back.size, kGorbImageInfoSize);
    EXPECT_EQ(back.colorKind, kColorKindColor);
    EXPECT_EQ(back.channelOrder, 6);
    EXPECT_EQ(back.data, nullptr);  // left as it was
    EXPECT_EQ(back.whiteIsZero, 1u);
    EXPECT_EQ(back.stride, 192);
    // Only the depth changes here. The colour kind on the way back follows from it, and the
    // channel order becomes 0 although the work form still holds colour order 1.
    work.bitsPerPixel = 8;
    FromWorkForm(&back, work);
    EXPECT_EQ(back.colorKind, kColorKindGray);
    EXPECT_EQ(back.channelOrder, 0);
}

// The crop entry's checks come before any work; CropErrorMode stops every
// crop; a missing step's code is passed on, with the thresholds restored.
TEST(GorbCropEntry, ChecksSettingsAndSteps) {
    // The engine's tables as a fresh process has them (earlier crops keep theirs).
    GorbCrpRelease();
    const std::string folder = plat::test::MakeTempDir("gorb");
    // The settings are read again at each crop, so rewriting Gorb.ini in this folder steers the
    // next call.
    SetEngineIniPathFrom(folder);
    ValidRecords v;
    GorbImageInfo out{};
    out.reserved64[6] = 1;
    EXPECT_EQ(GorbCrp_CropAll2(&v.param, nullptr, &v.image, &out, nullptr), -2);
    out = GorbImageInfo{};
    out.reserved64[7] = 1;  // the last byte may hold anything

    ASSERT_TRUE(plat::test::WriteFile(folder + "/Gorb.ini", "[GorbCrop]\nCropErrorMode=1\n"));
    EXPECT_EQ(GorbCrp_CropAll2(&v.param, nullptr, &v.image, &out, nullptr), -5);
    // The sine table is built by a crop that gets past the checks, so a null pointer shows that
    // this one stopped early. That holds only because of the release at the start.
    EXPECT_EQ(Engine().sinCos, nullptr);  // nothing was done

    // This text has no CropErrorMode, which therefore falls back to 0 and lets the crop run.
    ASSERT_TRUE(plat::test::WriteFile(folder + "/Gorb.ini", "[GorbCrop]\nLightBGLevel=30\nVerticalNoiseW=5\n"));
    // A leftover value that the next crop must clear, even though it finds no document.
    Engine().perf.dwCropImg = 77;
    // An all-black page: no document.
    EXPECT_EQ(GorbCrp_CropAll2(&v.param, nullptr, &v.image, &out, nullptr), kGorbNotCropped);
    EXPECT_EQ(Engine().perf.dwCropImg, 0u);
    // The level is kept in 1/256 steps: 30 becomes 7680.
    EXPECT_EQ(Engine().constants.LightBGLevelScaled, 30 * 256);
    EXPECT_EQ(Engine().constants.VerticalNoiseWidth, 5);
    EXPECT_EQ(Engine().constants.EdgeThreshold, kEdgeThreshold);
    EXPECT_EQ(Engine().fixedWidth, -1);
    ASSERT_NE(Engine().sinCos, nullptr);
    // sin and cos of 90 degrees with pi taken as 3.141592654.
    EXPECT_NEAR(Engine().sinCos[2 * 900], 1.0, 1e-12);
    // The table holds sine and cosine pairs in tenths of a degree, so 90 degrees is pair 900, at
    // 1800 and 1801. The rounded pi puts the cosine about 2e-10 off zero, which a tolerance of
    // 1e-12 would fail.
    EXPECT_NEAR(Engine().sinCos[2 * 900 + 1], 0.0, 1e-9);
    GorbCrpRelease();
    EXPECT_EQ(Engine().sinCos, nullptr);
}

}  // namespace
