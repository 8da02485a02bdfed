// The unit "Carrier-Sheet" run by the real pipeline core with a stand-in
// carrier-sheet engine (CarrierEngineDouble.cpp) in the folder CS beside the
// plug-in: pages are examined, carrier pages cropped or joined and marked,
// the engine's job file written, failures marked on the pages.
#include "pipeline/include/OnxipCommon.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/tests/PluginPipeline.h"
#include "plugins/OnxipDeskewCropping/tests/TestPages.h"
#include "plugins/OnxipDeskewCropping/units/CarrierSheet.h"
#include "imaging/carrierip/tests/DrawnSheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace onxdc;
using namespace onxdc_test;

constexpr uint8_t kCarrierMark = 77;

PageSpec SheetSpec() {
    PageSpec spec;
    spec.width = 400;
    spec.height = 300;
    spec.dpi = 100;
    spec.bits = 24;
    spec.whiteBacking = true;
    spec.docWidth = 300;
    spec.docHeight = 200;
    spec.left = 50;
    spec.top = 50;
    return spec;
}

// A page with its colour and grey image; mark sets the first pixel.
PageIn Sheet(uint8_t side, uint8_t mark, uint8_t background = kBackgroundWhite) {
    const PageSpec spec = SheetSpec();
    PageIn in;
    in.image = DrawPage(spec);
    PageSpec grey = spec;
    grey.bits = 8;
    in.grayImage = DrawPage(grey);
    if (mark) {
        std::fill_n(static_cast<uint8_t*>(in.image.data), 3, mark);
        static_cast<uint8_t*>(in.grayImage.data)[0] = mark;
    }
    in.side = side;
    in.background = background;
    return in;
}

class CarrierSheetUnit : public PluginPipeline {
protected:
    void SetUp() override {
        PluginPipeline::SetUp();
        std::filesystem::create_directories(moduleFolder + "/CS");
        std::filesystem::copy_file(ONXDC_TEST_CARRIER_DOUBLE_PATH, moduleFolder + "/CS/carrierip.so",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::create_directories(plat::GetTempPath());
        StartCore();
        SetParam(ONXIP_PARAM_CROP_MODE, 1);
    }

    void SetJob(uint32_t flags, uint32_t height = 0, uint32_t width = 0) {
        CarrierSheet::CarrierSheetJob job{};
        job.size = sizeof job;
        job.jobFlags = flags;
        job.customHeight = height;
        job.customWidth = width;
        ASSERT_EQ(SetParamStruct(pl, 0x002, ONXIP_PARAM_CROP_CS_JOB, &job), ONXIP_OK);
    }
};

// The rows above the sheet's top edge (the 15 mm sensor offset of the
// default device row, 59 rows at 100 dpi) are not handed to the engine.
constexpr uint32_t kSheetRows = 300 - 59;

// A crop mode cuts the document out of a carrier page (the stand-in gives
// the top-left quarter) and marks it so that the crop units leave it; a
// page without a carrier sheet is only examined and cropped as usual. The
// custom size goes into the job file.
TEST_F(CarrierSheetUnit, CropModeRebuildsCarrierPages) {
    SetParam(ONXIP_PARAM_CROP_CS_MODE, 3);
    SetJob(0, 2970, 2100);
    const auto out = Run({Sheet(0, kCarrierMark), Sheet(0, 0)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].resultCode, 0u);
    EXPECT_EQ(out[0].carrierState, 3);
    EXPECT_EQ(out[0].cropState, kCropDone);
    EXPECT_EQ(out[0].width, 200u);
    EXPECT_EQ(out[0].height, kSheetRows / 2);
    EXPECT_EQ(out[1].carrierState, 1);

    const std::string job = plat::GetTempPath() + "tz4uniset.cfg";
    EXPECT_EQ(plat::GetPrivateProfileIntA("TZ4UNISET", "PROC", -1, job.c_str()), 1u);
    EXPECT_EQ(plat::GetPrivateProfileIntA("TZ4UNISET", "SIZE", -1, job.c_str()), 32771u);
    EXPECT_EQ(plat::GetPrivateProfileIntA("CUSTOMPAGESZ", "CPageCnt", -1, job.c_str()), 1u);
    EXPECT_EQ(plat::GetPrivateProfileIntA("CUSTOMPAGESZ", "CPageHeight_100", -1, job.c_str()), 2970u);
    EXPECT_EQ(plat::GetPrivateProfileIntA("CUSTOMPAGESZ", "CPageWidth_100", -1, job.c_str()), 2100u);
}

// A mode not in the table does nothing; a page on a black backing is
// examined but never rebuilt; an engine failure marks the page and lets it
// go on with its own image.
TEST_F(CarrierSheetUnit, PagesTheUnitLeavesOrFails) {
    SetParam(ONXIP_PARAM_CROP_CS_MODE, 4);
    auto out = Run({Sheet(0, kCarrierMark)});
    EXPECT_EQ(out[0].carrierState, 0);

    SetParam(ONXIP_PARAM_CROP_CS_MODE, 3);
    out = Run({Sheet(0, kCarrierMark, kBackgroundBlack)});
    EXPECT_EQ(out[0].width, 400u);
    EXPECT_NE(out[0].cropState, kCropDone);

    SetJob(0x200);  // the stand-in fails the rebuild
    out = Run({Sheet(0, kCarrierMark)});
    EXPECT_EQ(out[0].carrierState, 4);
    EXPECT_EQ(out[0].cropState, kCropFailed);
    EXPECT_EQ(out[0].width, 400u);
}

// A join mode pairs the sheet's pages: front F1, front F2, back B2. F1 is
// released when F2 arrives; F2 and its back are joined into the back page
// (side by side here) and F2 leaves the run.
TEST_F(CarrierSheetUnit, JoinModeJoinsTheSheetsPages) {
    SetParam(ONXIP_PARAM_CROP_CS_MODE, -1);
    pagesLeavingTheRun = 1;
    const auto out = Run({Sheet(0, 0), Sheet(0, kCarrierMark), Sheet(1, 0)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].carrierState, 1);
    EXPECT_EQ(out[1].carrierState, 2);
    EXPECT_EQ(out[1].cropState, kCropDone);
    EXPECT_EQ(out[1].joined, 1);
    EXPECT_EQ(out[1].width, 800u);
    EXPECT_EQ(out[1].height, kSheetRows);
}

// A join the engine fails marks both pages; both go on with their own
// images.
TEST_F(CarrierSheetUnit, FailedJoinLetsBothPagesGoOn) {
    SetParam(ONXIP_PARAM_CROP_CS_MODE, -1);
    SetJob(0x200);  // the stand-in fails the rebuild
    const auto out = Run({Sheet(0, kCarrierMark), Sheet(1, 0)});
    ASSERT_EQ(out.size(), 2u);
    for (const PageOut& o : out) {
        EXPECT_EQ(o.carrierState, 4);
        EXPECT_EQ(o.cropState, kCropFailed);
        EXPECT_EQ(o.width, 400u);
    }
}

// The unit with the real engine in the folder CS: the engine itself tells
// a carrier sheet (a band of 4 mm black and white rectangles across the
// top, drawn here at 100 dpi on a page wider than the band's area) from a
// plain page. Both pages go on through the run.
class CarrierSheetWithEngine : public CarrierSheetUnit {
protected:
    void SetUp() override {
        PluginPipeline::SetUp();
        std::filesystem::create_directories(moduleFolder + "/CS");
        // The engine and the outside libraries it imports lie together in CS.
        const std::filesystem::path built = std::filesystem::path(ONXDC_TEST_CARRIERIP_PATH).parent_path();
        for (const char* name : {"carrierip.so", "Tz4gr2mo.so", "Tz4ERSDW.so", "TZ4BSKEW.so", "TZ4JDGWP.so"})
            std::filesystem::copy_file(built / name, moduleFolder + "/CS/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        // The copied engine finds its image primitives already loaded, as
        // in the installed tree where they lie beside the platform.
        ASSERT_NE(plat::LoadLibraryA(ONXDC_TEST_PLATFORM_DIR "/imgprim.so"), nullptr);
        std::filesystem::create_directories(plat::GetTempPath());
        StartCore();
        SetParam(ONXIP_PARAM_CROP_MODE, 1);
    }

    static PageIn WidePage(bool band) {
        PageSpec spec = SheetSpec();
        spec.width = 900;  // 228.6 mm
        PageIn in;
        in.image = DrawPage(spec);
        PageSpec grey = spec;
        grey.bits = 8;
        in.grayImage = DrawPage(grey);
        if (band) {
            // 16-pixel rectangles (4.06 mm) over the rows the engine reads.
            for (uint32_t y = 0; y < 250; ++y)
                for (uint32_t x = 0; x < spec.width; ++x) {
                    const uint8_t v = (x / 16) % 2 ? 255 : 0;
                    static_cast<uint8_t*>(in.grayImage.data)[y * in.grayImage.bytesPerLine + x] = v;
                    std::fill_n(static_cast<uint8_t*>(in.image.data) + y * in.image.bytesPerLine + 3 * x, 3, v);
                }
        }
        in.side = 0;
        in.background = kBackgroundWhite;
        return in;
    }
};

// A carrier sheet drawn at 100 dpi (the band of 4 mm rectangles, the mark,
// the black line) holding a 140 x 200 mm document: the real engine cuts
// the document out on an A5 page. As in a scan, the sheet's leading edge
// lies below the device's sensor offset (15 mm): the unit looks for the
// band from 1.5 mm below that row and hands the engine the rows below it.
PageIn DrawnCarrierPage(drawn::SheetSpec spec = {}, uint8_t sideNo = 0) {
    spec.widthMm = 220;  // the unit asks the engine about the 215.9 mm from the left edge
    spec.topMarginMm = 15 + drawn::kTopMargin;
    if (spec.content.empty()) spec.content = {{40, 40, 180, 240}};
    const drawn::Side side = drawn::Draw(spec);
    PageIn in;
    in.image.size = kOnxipImageInfoSize;
    in.image.bitsPerPixel = 24;
    in.image.alignment = 4;
    in.image.dpi = 100;
    in.image.width = static_cast<uint32_t>(side.image.width);
    in.image.height = static_cast<uint32_t>(side.image.height);
    if (OnxipCommonAllocImage(&in.image) != ONXIP_OK) return in;
    for (int32_t y = 0; y < side.image.height; ++y)
        std::memcpy(static_cast<uint8_t*>(in.image.data) + static_cast<size_t>(y) * in.image.bytesPerLine,
                    side.image.bits + static_cast<size_t>(y) * side.image.stride, 3 * static_cast<size_t>(side.image.width));
    // The grey image of the stream, which the unit's detection reads.
    in.grayImage = in.image;
    in.grayImage.bitsPerPixel = 8;
    in.grayImage.margin = 3;
    in.grayImage.bytesPerLine = 0;
    in.grayImage.data = nullptr;
    if (OnxipCommonAllocImage(&in.grayImage) != ONXIP_OK) return in;
    for (int32_t y = 0; y < side.image.height; ++y) {
        const uint8_t* c = side.image.bits + static_cast<size_t>(y) * side.image.stride;
        uint8_t* g = static_cast<uint8_t*>(in.grayImage.data) + static_cast<size_t>(y) * in.grayImage.bytesPerLine;
        for (int32_t x = 0; x < side.image.width; ++x, c += 3) g[x] = static_cast<uint8_t>((c[0] + c[1] + c[2]) / 3);
    }
    in.side = sideNo;
    in.background = kBackgroundWhite;
    return in;
}

TEST_F(CarrierSheetWithEngine, TheEngineCutsTheDocumentOutOfADrawnSheet) {
    SetParam(ONXIP_PARAM_CROP_CS_MODE, 1);  // one side, paper size found by the engine
    const auto out = Run({DrawnCarrierPage()});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].carrierState, 3);  // cropped
    EXPECT_EQ(out[0].width, 584u);   // A5 at 100 dpi, whole bytes of 8 pixels
    EXPECT_EQ(out[0].height, 832u);
    // The document's dark ink lies in the middle of the page.
    ASSERT_EQ(out[0].pixels.size(), static_cast<size_t>(out[0].height) * out[0].bytesPerLine);
    const uint8_t* middle = &out[0].pixels[static_cast<size_t>(out[0].height / 2) * out[0].bytesPerLine + 3 * (out[0].width / 2)];
    EXPECT_LT(middle[0] + middle[1] + middle[2], 3 * 128);
}

// A join mode with the real engine: the front and back of a sheet that
// holds a folded document (mark at the left of the front, at the right of
// the back) become one page of two half-B4 halves, the back's half on the
// left; the front leaves the run.
TEST_F(CarrierSheetWithEngine, TheEngineJoinsBothHalvesOfAFoldedDocument) {
    SetParam(ONXIP_PARAM_CROP_CS_MODE, -1);
    pagesLeavingTheRun = 1;
    drawn::SheetSpec face;
    face.content = {{30, 40, 170, 250}};
    drawn::SheetSpec back = face;
    back.markLeft = false;
    back.content = {{50, 40, 190, 250}};
    const auto out = Run({DrawnCarrierPage(face, 0), DrawnCarrierPage(back, 1)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].carrierState, 2);  // joined
    EXPECT_EQ(out[0].joined, 1);
    EXPECT_NEAR(out[0].width, 2 * 716u, 16u);  // two halves of 182 mm at 100 dpi
    EXPECT_NEAR(out[0].height, 1012u, 8u);     // 257 mm
    // Each half holds its side's dark ink in the middle.
    ASSERT_EQ(out[0].pixels.size(), static_cast<size_t>(out[0].height) * out[0].bytesPerLine);
    for (uint32_t x : {out[0].width / 4, 3 * out[0].width / 4}) {
        const uint8_t* p = &out[0].pixels[static_cast<size_t>(out[0].height / 2) * out[0].bytesPerLine + 3 * x];
        EXPECT_LT(p[0] + p[1] + p[2], 3 * 128) << x;
    }
}

TEST_F(CarrierSheetWithEngine, TheEngineTellsCarrierSheetsFromPlainPages) {
    SetParam(ONXIP_PARAM_CROP_CS_MODE, 3);
    const auto out = Run({WidePage(false), WidePage(true)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].carrierState, 1);
    EXPECT_NE(out[1].carrierState, 0);
    EXPECT_NE(out[1].carrierState, 1);
}

}  // namespace
