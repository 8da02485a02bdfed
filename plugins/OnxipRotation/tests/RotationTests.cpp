// The "Rotate-Page" unit in the real pipeline core: pages drawn with an
// asymmetric pattern at every depth run through a pipeline of
// OnxipRotation, and each image must come back turned by its rotation code.
#include "plugins/tests/support/PluginPipeline.h"

#include "pipeline/include/OnxipCommon.h"
#include "platform/base/Guid.h"
#include "platform/log/Etw.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rotation_tests {

namespace {

using plugin_test::NewImage;
using plugin_test::PluginPipeline;

constexpr int32_t kW = 21, kH = 10;  // 1-bit rows end inside a byte

// Byte c of pixel (x, y) of the drawn images; the 1-bit image's bit.
uint8_t Pattern(int32_t x, int32_t y, int32_t c) { return static_cast<uint8_t>(x * 7 + y * 13 + c * 50); }
bool Ink(int32_t x, int32_t y) { return (x * 3 + y * 5) % 7 < 3; }

OnxipImageInfo Draw(uint8_t bits) {
    OnxipImageInfo image = NewImage(kW, kH, bits, 200);
    auto* p = static_cast<uint8_t*>(image.data);
    std::memset(p, 0, image.dataSize);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            uint8_t* row = p + y * image.bytesPerLine;
            if (bits == 1) {
                if (Ink(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else {
                for (int32_t c = 0; c < bits / 8; ++c) row[x * (bits / 8) + c] = Pattern(x, y, c);
            }
        }
    return image;
}

// Where pixel (x, y) of a kW x kH image lands after quarter turns clockwise.
void Turned(int32_t turns, int32_t x, int32_t y, int32_t* tx, int32_t* ty) {
    switch (turns) {
    case 1: *tx = kH - 1 - y, *ty = x; break;
    case 2: *tx = kW - 1 - x, *ty = kH - 1 - y; break;
    case 3: *tx = y, *ty = kW - 1 - x; break;
    default: *tx = x, *ty = y; break;
    }
}

// The image of a kind is the drawing turned by turns (none: as drawn).
void ExpectTurned(const OnxipImageInfo& image, int32_t turns) {
    const uint8_t bits = image.bitsPerPixel;
    SCOPED_TRACE(testing::Message() << int(bits) << " bpp, " << turns << " quarter turns");
    ASSERT_EQ(image.width, turns % 2 ? uint32_t{kH} : uint32_t{kW});
    ASSERT_EQ(image.height, turns % 2 ? uint32_t{kW} : uint32_t{kH});
    const auto* p = static_cast<const uint8_t*>(image.data);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            int32_t tx, ty;
            Turned(turns, x, y, &tx, &ty);
            const uint8_t* row = p + ty * image.bytesPerLine;
            if (bits == 1) {
                ASSERT_EQ(((row[tx / 8] >> (7 - tx % 8)) & 1) != 0, Ink(x, y)) << x << "," << y;
            } else {
                for (int32_t c = 0; c < bits / 8; ++c) ASSERT_EQ(row[tx * (bits / 8) + c], Pattern(x, y, c));
            }
        }
}

class RotationTest : public PluginPipeline {
protected:
    void Open(std::array<uint32_t, 3> streams, bool barcodeList = false) {
        std::vector<std::string> plugins{ROTATION_PLUGIN};
        if (barcodeList) plugins.push_back(BARCODE_LIST_DOUBLE);
        PluginPipeline::Open(plugins, streams);
    }
    void SetCode(uint32_t page, int8_t code) {
        OnxipPageInfo record = Record(page);
        record.bytes64[3] = static_cast<uint8_t>(code);  // byte 67
        StoreRecord(page, record);
    }
    // The stream-0 images of the kinds, each with the turns it shows.
    void Expect(uint32_t page, std::initializer_list<std::pair<int32_t, int32_t>> kindTurns) {
        for (const auto& [kind, turns] : kindTurns) {
            OnxipImageInfo image;
            ASSERT_TRUE(Image(page, 0, kind, &image)) << "kind " << kind;
            ExpectTurned(image, turns);
        }
    }
};

// Every depth and code: 1 leaves the page, 2, 3, 4 turn one, two and three
// quarter turns clockwise, a negative code turns too; a turned stream is
// marked.
TEST_F(RotationTest, TurnsEveryDepthToTheRotationCode) {
    Open({0x1C, 0, 0});
    const int8_t codes[] = {1, 2, 3, 4, -1};
    const int32_t turns[] = {0, 1, 2, 3, 2};
    const int32_t rc = Run(
        5,
        [&](uint32_t page, int i) {
            for (uint8_t bits : {24, 8, 1}) Attach(page, 0, Draw(bits));
            SetCode(page, codes[i]);
        },
        [&](uint32_t page, int i) {
            SCOPED_TRACE(testing::Message() << "code " << int(codes[i]));
            const OnxipPageInfo record = Record(page);
            EXPECT_EQ(record.resultCode, 0u);
            EXPECT_EQ(record.streams[0].flags & 1, turns[i] ? 1u : 0u);
            Expect(page, {{ONXIP_KIND_COLOR, turns[i]}, {ONXIP_KIND_GRAY, turns[i]}, {ONXIP_KIND_MONO, turns[i]}});
        });
    EXPECT_EQ(rc, 0x1011);
}

// With "output kinds only", a colour stream turns its colour image and
// leaves its grey one, unless a barcode search reads the grey image. Called
// as a worker calls the unit: in a run the core frees the grey image of a
// colour page early.
TEST_F(RotationTest, OnlyTheOutputKindsUnlessBarcodesAreSearched) {
    Open({ONXIP_KIND_MASK_COLOR, 0, 0}, true);
    for (int32_t greyTurns : {0, 1}) {
        if (greyTurns) {
            uint8_t list[40] = {40};
            list[4] = 1;  // one symbology
            SetStruct(0x1D001, list);
        }
        uint32_t page = 0;
        ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
        Attach(page, 0, Draw(24));
        Attach(page, 0, Draw(8));
        SetCode(page, 2);
        OnxipPageInfo record = Record(page);
        record.streams[0].outputKindMask = ONXIP_KIND_MASK_COLOR;
        StoreRecord(page, record);
        EXPECT_EQ(CallUnit("OnxipRotation", "Rotate-Page", page, 0, ONXIP_KIND_MASK_COLOR), ONXIP_OK);
        Expect(page, {{ONXIP_KIND_COLOR, 1}, {ONXIP_KIND_GRAY, greyTurns}});
        EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
    }
}

// Every kind turned (0x17002 = 0) on a page with only a colour image: the
// colour image is turned once, although two kinds name it, and the grey
// image the core derives for the grey kind comes from the unturned colour,
// so it ends turned once as well.
TEST_F(RotationTest, EveryKindTurnsEachImageOnce) {
    Open({0x1C, 0, 0});
    SetNum(0x17002, 0);
    Run(
        1,
        [&](uint32_t page, int) {
            Attach(page, 0, Draw(24));
            SetCode(page, 4);
        },
        [&](uint32_t page, int) {
            EXPECT_EQ(Record(page).resultCode, 0u);
            Expect(page, {{ONXIP_KIND_COLOR, 3}});
            OnxipImageInfo grey;
            ASSERT_TRUE(Image(page, 0, ONXIP_KIND_GRAY, &grey));
            EXPECT_EQ(grey.width, uint32_t{kH});
            // Grey of pixel (0, 0), which three quarter turns put at the bottom left.
            const uint8_t r = Pattern(0, 0, 0), g = Pattern(0, 0, 1), b = Pattern(0, 0, 2);
            const auto* row = static_cast<const uint8_t*>(grey.data) + (kW - 1) * grey.bytesPerLine;
            EXPECT_EQ(row[0], (77 * r + 150 * g + 29 * b) >> 8);
        });
}

// Turning switched off: the images stay as they are.
TEST_F(RotationTest, OffLeavesTheImages) {
    Open({0x1C, 0, 0});
    SetNum(0x17001, 0);
    Run(
        1,
        [&](uint32_t page, int) {
            Attach(page, 0, Draw(8));
            SetCode(page, 3);
        },
        [&](uint32_t page, int) { Expect(page, {{ONXIP_KIND_GRAY, 0}}); });
}

// A page whose streams may differ (zone cropping) takes the rotation code of
// the stream named as this stream's source; a code of 0 there falls back
// to the page record's. A stream once turned is marked and not turned
// again. Called as a worker calls the unit.
TEST_F(RotationTest, ZoneCroppedStreamsTakeTheirSourceStreamsCode) {
    Open({0x1C, 0x1C, 0});
    struct Case {
        int32_t sourceCode;
        int32_t turns;
    };
    for (const Case& c : {Case{3, 2}, Case{0, 1}}) {
        uint32_t page = 0;
        ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
        OnxipImageInfo image = Draw(8);
        ASSERT_EQ(api.SetPageDataEx(page, nullptr, 1, ONXIP_KIND_GRAY, &image), ONXIP_OK);
        SetCode(page, 2);
        OnxipPageInfo record = Record(page);
        record.streams[1].outputKindMask = 0x1C;
        StoreRecord(page, record);
        api.SetPageParamInt32(page, 0x0F83, 1);
        api.SetPageParamInt32Ex(page, 1, 0x10083, 0);
        api.SetPageParamInt32Ex(page, 0, 0x30083, c.sourceCode);
        EXPECT_EQ(CallUnit("OnxipRotation", "Rotate-Page", page, 1, 0x1C), ONXIP_OK);
        OnxipImageInfo out;
        ASSERT_TRUE(Image(page, 1, ONXIP_KIND_GRAY, &out));
        ExpectTurned(out, c.turns);
        // Marked: a second call finds nothing to do.
        EXPECT_EQ(CallUnit("OnxipRotation", "Rotate-Page", page, 1, 0x1C), 1);
        EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
    }
}

// While a trace consumer enables the plug-in's provider, the turn writes
// its start event and its end event with the unit's status.
TEST_F(RotationTest, TracesTheTurn) {
    const plat::GUID provider = {0x2A0C669F, 0x861E, 0x4FE3, {0xB1, 0x11, 0xCA, 0x8D, 0x62, 0x19, 0xE2, 0xC0}};
    ASSERT_TRUE(plat::EnableTraceProvider(provider, 4, 0x8000000000000000ull, 0));
    Open({0x1C, 0, 0});
    Run(
        1,
        [&](uint32_t page, int) {
            Attach(page, 0, Draw(8));
            SetCode(page, 2);
        },
        [](uint32_t, int) {});
    int32_t starts = 0, ends = 0;
    for (const plat::TraceEventRecord& e : plat::ReadTraceEvents(provider)) {
        if (e.descriptor.Id == 103) ++starts;
        if (e.descriptor.Id == 104) {
            ++ends;
            EXPECT_EQ(e.Payload(), std::vector<uint8_t>(4, 0));  // status 0
        }
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    plat::DisableTraceProvider(provider);
}

}  // namespace

}  // namespace rotation_tests
