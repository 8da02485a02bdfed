// The preview picture of the main dialog: the geometry as tables of sizes
// and scales, and one offscreen drawing checked by its size and pixels.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/dialogs/PreviewGeometry.h"
#include "vazazu/scanctl/dialogs/PreviewPane.h"
#include "vazazu/scanctl/dialogs/PreviewRulers.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/tests/DialogTestSupport.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

#include "platform/testsupport/WindowShot.h"
#include "platform/ui/Widgets.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr PreviewControls kControls{10, 20, 170, 280};  // corner 10 x 20, picture 170 x 280
constexpr PreviewPaper kLetter{102000, 132000};        // 8.5 x 11 inches

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&WorkingParam, 0, sizeof WorkingParam);
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
    }
    void TearDown() override { std::memset(&WorkingParam, 0, sizeof WorkingParam); }
};

TEST_F(Preview, ScaleLaysThePageOut) {
    struct Case {
        const char* name;
        PreviewControls controls;
        WORD scannerType;
        PreviewPaper paper;
        LONG pageRight, pageBottom, areaRight, areaBottom;
    } cases[] = {
        {"letter on 8.5 x 14", kControls, 0, kLetter, 180, 240, 180, 300},
        // 17 inches on a 14-inch extent: the page runs below the picture.
        {"ledger on 8.5 x 14", kControls, 0, {102000, 204000}, 180, 360, 180, 300},
        {"letter on 11.7 x 17", {0, 0, 117, 170}, 3, kLetter, 85, 110, 117, 170},
        {"card on 4.1 x 5.8", {5, 5, 41, 58}, 25, {49200, 69600}, 46, 63, 46, 63},
        {"unknown type takes row 0", kControls, 200, kLetter, 180, 240, 180, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewGeometry g;
        g.DragOffsetX = 3;
        ComputePreviewScale(g, c.controls, GetPreviewExtent(c.scannerType), c.paper);
        EXPECT_EQ(g.PageLeft, c.controls.cornerWidth);
        EXPECT_EQ(g.SelTop, c.controls.cornerHeight);
        EXPECT_EQ(g.PageRight, c.pageRight);
        EXPECT_EQ(g.SelRight1, c.pageRight);
        EXPECT_EQ(g.SelRight2, c.pageRight);
        EXPECT_EQ(g.PageBottom, c.pageBottom);
        EXPECT_EQ(g.SelBottom2, c.pageBottom);
        EXPECT_EQ(g.AreaRect.right, c.areaRight);
        EXPECT_EQ(g.AreaRect.bottom, c.areaBottom);
        EXPECT_EQ(g.DragOffsetX, 0);
    }
    // A zero size keeps the previous geometry.
    PreviewGeometry g;
    g.PageRight = 77;
    ComputePreviewScale(g, {0, 0, 0, 280}, GetPreviewExtent(0), kLetter);
    EXPECT_EQ(g.PageRight, 77);
}

TEST_F(Preview, OutlineFromTheRegion) {
    struct Case {
        const char* name;
        DWORD left, top, width, length;
        bool wholePaper;
        LONG selLeft, selTop, selRight, selBottom, state;
    } cases[] = {
        {"quarter", 6000, 12000, 51000, 66000, false, 20, 40, 105, 150, 2},
        {"within ten units of the paper", 0, 0, 102005, 132009, false, 10, 20, 180, 240, 0},
        {"overscan shows the whole paper", 6000, 12000, 51000, 66000, true, 10, 20, 180, 240, 0},
        {"12.5 pixels round up", 7500, 0, 102000, 132000, false, 23, 20, 193, 240, 2},
        {"12.4 pixels round down", 7440, 0, 102000, 132000, false, 22, 20, 192, 240, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewGeometry g;
        ComputePreviewScale(g, kControls, GetPreviewExtent(0), kLetter);
        WorkingParam.RegionLeft = c.left;
        WorkingParam.RegionTop = c.top;
        WorkingParam.RegionWidth = c.width;
        WorkingParam.RegionLength = c.length;
        ComputePreviewOutline(g, kControls, kLetter, c.wholePaper, WorkingParam);
        EXPECT_EQ(g.SelLeft, c.selLeft);
        EXPECT_EQ(g.SelTop, c.selTop);
        EXPECT_EQ(g.SelRight1, c.selRight);
        EXPECT_EQ(g.SelRight2, c.selRight);
        EXPECT_EQ(g.SelBottom1, c.selBottom);
        EXPECT_EQ(g.SelectionState, c.state);
    }
}

TEST_F(Preview, RegionFromTheOutline) {
    struct Case {
        const char* name;
        LONG selLeft, selTop, selRight2, selBottom2;
        bool resize;
        DWORD widthBefore;
        DWORD left, top, width, length;
    } cases[] = {
        {"quarter", 20, 40, 105, 150, true, 0, 6000, 12000, 51000, 66000},
        {"dragged left of its corner", 105, 150, 20, 40, true, 0, 6000, 12000, 51000, 66000},
        // Beyond the right edge without resizing: the width stays, the left is pulled back.
        {"beyond the right edge", 170, 40, 255, 150, false, 51000, 51000, 12000, 51000, 0},
        // A region wider than the paper starts at its edge.
        {"wider than the paper", 100, 40, 255, 150, false, 200000, 0, 12000, 200000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewGeometry g;
        g.SelLeft = c.selLeft, g.SelTop = c.selTop, g.SelRight2 = c.selRight2, g.SelBottom2 = c.selBottom2;
        WorkingParam = {};
        WorkingParam.RegionWidth = c.widthBefore;
        RegionFromPreviewOutline(g, kControls, GetPreviewExtent(0), kLetter, c.resize, WorkingParam);
        EXPECT_EQ(+WorkingParam.RegionLeft, c.left);
        EXPECT_EQ(+WorkingParam.RegionTop, c.top);
        EXPECT_EQ(+WorkingParam.RegionWidth, c.width);
        EXPECT_EQ(+WorkingParam.RegionLength, c.length);
    }
    const PreviewRect r = PreviewFrameRect(kControls);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 300);
}

TEST_F(Preview, DrawingOffscreen) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The process's one application object: the dialog tests may have made
    // it already, and a second would take its place and lose it.
    ASSERT_TRUE(plat::PrepareWidgetThread());
    PreviewPane pane(kControls);
    pane.setPaper(kLetter);
    bool shown = false;
    pane.setScanAreaShown([&] { shown = true; });
    WorkingParam.RegionLeft = 6000;
    WorkingParam.RegionTop = 12000;
    WorkingParam.RegionWidth = 51000;
    WorkingParam.RegionLength = 66000;
    pane.GetPreviewScale();
    pane.DrawPreviewCrosshair();  // the dialog shows the whole-page outline
    pane.LayoutPreviewArea();     // which the new outline replaces
    EXPECT_EQ(pane.geometry().SelectionState, 2);

    plat::test::TakeWindowShot(&pane, "scanctl_preview_rulers");
    QImage image = pane.grab().toImage();
    ASSERT_EQ(image.width(), 10 + 170 + 21);
    ASSERT_EQ(image.height(), 20 + 280 + 16);
    auto rgb = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(150, 200), 0xFFFFFFu);  // the white page
    EXPECT_EQ(rgb(10, 100), 0x000000u);   // the page's left edge
    EXPECT_EQ(rgb(20, 100), 0x000000u);   // the outline inverts the white page
    EXPECT_EQ(rgb(60, 40), 0x000000u);    // its top edge
    int grey = 0;  // the hatch below the page
    for (int x = 40; x < 60; ++x)
        for (int y = 260; y < 280; ++y) grey += rgb(x, y) == 0x808080u;
    EXPECT_GT(grey, 0);

    // Drawing the same outline again removes it.
    pane.DrawPreviewCrosshair2();
    image = pane.grab().toImage();
    EXPECT_EQ(rgb(20, 100), 0xFFFFFFu);

    pane.UpdatePreviewLayout(true);
    EXPECT_TRUE(shown);
    EXPECT_EQ(+WorkingParam.RegionWidth, 51000u);

    // The rulers: the horizontal one's first major tick runs from its base
    // line (y 19) to the band's top (y 4), its first minor tick (x 10 + 4)
    // only up to three quarters of the base line; the vertical one's first
    // major tick runs left from x 9.
    EXPECT_EQ(rgb(10, 6), 0x000000u);
    EXPECT_EQ(rgb(14, 16), 0x000000u);
    EXPECT_NE(rgb(14, 8), 0x000000u);
    EXPECT_EQ(RulerLayout().previewWidth, 170);

    // A long page shows no picture.
    WorkingParam.LongPage = 1;
    image = pane.grab().toImage();
    EXPECT_NE(rgb(150, 200), 0xFFFFFFu);
}

// The rulers' scale by unit and resolution over the 8.5 x 14 inch model
// (85 x 140 tenths), and their marks across a 170-pixel picture.
TEST_F(Preview, RulersFollowTheUnitAndTheLargestPaper) {
    struct Case {
        const char* name;
        WORD unit, xres;
        RulerOverscan overscan;
        DWORD width, length, step, divisions, labelStep;
        std::vector<const char*> labels;
        std::vector<LONG> labelAt;
    } cases[] = {
        {"inches", 0, 300, {}, 85, 140, 10, 5, 10, {"0", "1", "2", "3", "4", "5", "6", "7", "8"},
         {0, 20, 40, 60, 80, 100, 120, 140, 160}},
        {"millimetres", 1, 300, {}, 2159, 3556, 1000, 10, 1000, {"0", "100", "200"}, {0, 78, 157}},
        {"pixels at 600 dpi", 2, 600, {}, 5100, 8400, 1000, 5, 2000, {"0", "2000", "4000"}, {0, 66, 133}},
        {"pixels at 1200 dpi", 2, 1200, {}, 10200, 16800, 1000, 5, 4000, {"0", "4000", "8000"}, {0, 66, 133}},
        {"pixels at 200 dpi", 2, 200, {}, 1700, 2800, 1000, 10, 1000, {"0", "1000"}, {0, 100}},
        {"pixels at 100 dpi", 2, 100, {}, 850, 1400, 500, 15, 500, {"0", "500"}, {0, 100}},
        {"pixels at 50 dpi", 2, 50, {}, 425, 700, 250, 15, 250, {"0", "250"}, {0, 100}},
        {"overscan margins", 0, 300, {10200, 1200, 16800, 2400}, 95, 160, 10, 5, 10,
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, {0, 17, 35, 53, 71, 89, 107, 125, 143, 161}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RulerScale s = ComputeRulerScale(GetPreviewExtent(0), c.overscan, c.unit, c.xres, c.xres);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.length, c.length);
        EXPECT_EQ(s.step, c.step);
        EXPECT_EQ(s.divisions, c.divisions);
        EXPECT_EQ(s.labelStep, c.labelStep);
        const RulerMarks m = ComputeRulerMarks(s, 170, s.width);
        ASSERT_EQ(m.labels.size(), c.labels.size());
        for (size_t i = 0; i < m.labels.size(); ++i) {
            EXPECT_EQ(m.labels[i].second, c.labels[i]);
            EXPECT_EQ(m.labels[i].first, c.labelAt[i]);
        }
    }
    // Inches: a major tick every inch (20 pixels) with four minor ticks
    // between, none beyond the ruler's end.
    const RulerMarks inch = ComputeRulerMarks(ComputeRulerScale(GetPreviewExtent(0), {}, 0, 300, 300), 170, 85);
    EXPECT_EQ(inch.major, (std::vector<LONG>{0, 20, 40, 60, 80, 100, 120, 140, 160}));
    EXPECT_EQ(std::vector<LONG>(inch.minor.begin(), inch.minor.begin() + 4), (std::vector<LONG>{4, 8, 12, 16}));
    EXPECT_EQ(inch.minor.back(), 168);
}

}  // namespace

// The picture in the main dialog, through scanctl's DS_Entry with the real
// support library and the simulated scanner: the dialog lays it out when it
// shows, an area edit moves the outline, and a layout the application sets
// while the dialog shows moves it and takes the region back from it.
namespace {

TW_UINT16 PreviewNotice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
    return TWRC_SUCCESS;
}

// v / 10 rounded half up.
LONG Tenth(uint32_t v) { return static_cast<LONG>(v / 10 + (v % 10 >= 5 ? 1 : 0)); }

class PreviewInTheDialog : public scanctltest::ScanctlSession {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenSession(85, &PreviewNotice));
        TW_USERINTERFACE ui{1, 0, nullptr};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Condition();
        window = static_cast<QWidget*>(CSourceDlg::Instance().Window());
        pane = SourceDlgPreview();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(pane, nullptr);
        compliance_ = CapNegotiation().ComplianceLevel;
        CapNegotiation().ComplianceLevel &= ~DWORD{1};  // layouts are taken after the enable too
    }
    void TearDown() override {
        CapNegotiation().ComplianceLevel = compliance_;
        CloseSession();
    }
    // The outline's left and top edges for a region offset (1/12000 inch).
    LONG LeftFor(DWORD left) const {
        const PreviewGeometry& g = pane->geometry();
        return Tenth(uint32_t(g.PageRight - g.PageLeft) * left * 10 / CurrentPaperEntry.Width) + g.PageLeft;
    }
    LONG TopFor(DWORD top) const {
        const PreviewGeometry& g = pane->geometry();
        return Tenth(uint32_t(g.PageBottom - g.PageTop) * top * 10 / CurrentPaperEntry.Length) + g.PageTop;
    }
    TW_UINT16 SetLayout(double left, double top, double right, double bottom) {
        auto fix = [](double v) {  // whole inches only
            return TW_FIX32{static_cast<TW_INT16>(v), 0};
        };
        TW_IMAGELAYOUT layout{};
        layout.Frame = TW_FRAME{fix(left), fix(top), fix(right), fix(bottom)};
        layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
        return Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
    }
    // The one outline on the picture is the geometry's.
    void ExpectOneOutline() const {
        const PreviewGeometry& g = pane->geometry();
        ASSERT_EQ(pane->outlines().size(), 1u);
        const PreviewRect& r = pane->outlines()[0];
        EXPECT_EQ(r.left, g.SelLeft);
        EXPECT_EQ(r.top, g.SelTop);
        EXPECT_EQ(r.right, g.SelRight2);
        EXPECT_EQ(r.bottom, g.SelBottom2);
    }

    QWidget* window = nullptr;
    PreviewPane* pane = nullptr;
    DWORD compliance_ = 0;
};

TEST_F(PreviewInTheDialog, ShownDialogLaysThePictureOutAndAreaEditsMoveTheOutline) {
    const PreviewGeometry& g = pane->geometry();
    // The picture sits beside the corner text and in the frame.
    EXPECT_EQ(g.AreaRect.left, 32);
    EXPECT_EQ(g.AreaRect.top, 20);
    EXPECT_EQ(g.AreaRect.right, 32 + 129);
    EXPECT_EQ(g.AreaRect.bottom, 20 + 174);
    EXPECT_GT(g.PageRight, g.PageLeft);
    EXPECT_EQ(g.SelLeft, LeftFor(WorkingParam.RegionLeft));
    ExpectOneOutline();

    WorkingParam.Unit = 0;  // inches
    CSourceDlg::Instance().RefreshAfterChange(1, 0);
    dlgtest::Type(dlgtest::Find<QLineEdit>(window, kCtlLeft), "1");
    ASSERT_EQ(+WorkingParam.RegionLeft, 12000u);
    EXPECT_EQ(g.SelLeft, LeftFor(12000));
    EXPECT_GT(g.SelLeft, g.AreaRect.left);
    dlgtest::Type(dlgtest::Find<QLineEdit>(window, kCtlTop), "2");
    ASSERT_EQ(+WorkingParam.RegionTop, 24000u);
    EXPECT_EQ(g.SelTop, TopFor(24000));
    EXPECT_EQ(g.SelectionState, 2);
    ExpectOneOutline();
    plat::test::TakeWindowShot(window, "scanctl_main_dialog_preview");

    // A refused value leaves the outline where it was.
    const PreviewGeometry before = g;
    dlgtest::Type(dlgtest::Find<QLineEdit>(window, kCtlLength), "20");
    EXPECT_EQ(g.SelBottom2, before.SelBottom2);
}

// A new resolution in pixel units lays the outline out from the record;
// in other units the picture is left as it is.
TEST_F(PreviewInTheDialog, ResolutionChangeInPixelsLaysTheOutlineOut) {
    const PreviewGeometry& g = pane->geometry();
    auto* edit = dlgtest::Find<QLineEdit>(window, kCtlCustomResolution);
    const struct {
        WORD unit;
        const char* resolution;
        bool follows;
    } cases[] = {{0, "250", false}, {2, "260", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        WorkingParam.Unit = c.unit;
        CSourceDlg::Instance().RefreshAfterChange(1, 0);
        const LONG before = g.SelLeft;
        WorkingParam.RegionLeft += 12000;  // not yet shown
        edit->setText(c.resolution);
        CSourceDlg::Instance().OnResolutionChange();
        ASSERT_EQ(WorkingParam.XResolution, std::stoi(c.resolution));
        EXPECT_EQ(g.SelLeft, c.follows ? LeftFor(WorkingParam.RegionLeft) : before);
        EXPECT_NE(LeftFor(WorkingParam.RegionLeft), before);
    }
}

TEST_F(PreviewInTheDialog, LayoutSetWhileTheDialogShowsMovesTheOutlineAndTakesItsRegion) {
    ASSERT_EQ(SetLayout(1, 2, 5, 8), TWRC_SUCCESS) << Condition();
    const PreviewGeometry& g = pane->geometry();
    EXPECT_EQ(g.SelLeft, LeftFor(12000));
    EXPECT_EQ(g.SelTop, TopFor(24000));
    ExpectOneOutline();
    // The region written back is the outline's, in the picture's steps.
    const PreviewExtent e = GetPreviewExtent(model::ScannerType());
    const PreviewRect frame = pane->geometry().AreaRect;
    const DWORD pw = DWORD(frame.right - frame.left), ph = DWORD(frame.bottom - frame.top);
    EXPECT_EQ(+WorkingParam.RegionLeft, e.width * DWORD(g.SelLeft - frame.left) * 1200 / pw);
    EXPECT_EQ(+WorkingParam.RegionTop, e.length * DWORD(g.SelTop - frame.top) * 1200 / ph);
    EXPECT_EQ(+WorkingParam.RegionWidth, e.width * DWORD(g.SelRight2 - g.SelLeft) * 1200 / pw);
    EXPECT_EQ(+WorkingParam.RegionLength, e.length * DWORD(g.SelBottom2 - g.SelTop) * 1200 / ph);
    EXPECT_NE(+WorkingParam.RegionWidth, 48000u);  // not the frame as set: the picture's steps are coarser

    // With the dialog hidden the layout is stored as set and the picture stays.
    CSourceDlg::Instance().Hide();
    const PreviewGeometry before = g;
    ASSERT_EQ(SetLayout(2, 1, 4, 3), TWRC_SUCCESS) << Condition();
    EXPECT_EQ(+WorkingParam.RegionLeft, 24000u);
    EXPECT_EQ(+WorkingParam.RegionWidth, 24000u);
    EXPECT_EQ(g.SelLeft, before.SelLeft);
    EXPECT_EQ(g.SelRight2, before.SelRight2);
}

}  // namespace
