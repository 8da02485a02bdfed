// What the GUI core uses of the secondary dialogs: the paper-size list row
// of a size and orientation, the frame edits on four edge values, and the
// colour-theme choice of the configuration dialog.
#include "gui/twsourcegui/dialogs/ConfigDialog.h"
#include "gui/twsourcegui/GuiPaperSizeRange.h"
#include "gui/twsourcegui/dialogs/GuiFrameRef.h"
#include "gui/twsourcegui/dialogs/GuiFrameValue.h"
#include "gui/twsourcegui/dialogs/PaperSizeIndex.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "gui/twsourcegui/widgets/ColorTheme.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <tuple>

namespace secondary_dialog_tests {

namespace {

double D(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }

TEST(PaperSizeToGuiIndex, RowsOfStandardAndCustomSizes) {
    const std::tuple<uint16_t, bool, int> cases[] = {
        {1, true, 8},        {1, false, 9},       // A4
        {9, true, 2},        {9, false, 49},      // US ledger has no landscape row
        {11, true, 7},       {11, false, 49},     // A3
        {53, true, 32},      {53, false, 49},     // business card
        {0, true, 48},       {0, false, 49},      // none
        {0x8101, true, 33},  {0x8101, false, 49}, // last custom row
        {0x8001, true, 34},  {0x800A, true, 40},  {0x8100, true, 47},
        {0x8010, true, 49},  {0x8010, false, 49}, // custom id without a row
        {8, true, 49},       {8, false, 49},      // standard size without a row
        {54, true, 49},      {0xFFFF, true, 49},
    };
    for (const auto& [size, portrait, row] : cases)
        EXPECT_EQ(PaperSizeToGuiIndex(size, portrait ? 1 : 0), row) << size << " " << portrait;
}

// The paper-size table and the reverse mapping agree on every row: a
// button's size and orientation lead back to the button, and every size
// and orientation the mapping gives a row to is that row's.
TEST(PaperSizeTable, EveryRowLeadsBackToItself) {
    for (int32_t row = 0; row < GuiPaperSizeRange::kRows - 1; ++row)
        EXPECT_EQ(PaperSizeToGuiIndex(GuiPaperSizeRange::GetSizeId(row), GuiPaperSizeRange::GetPortraitFlag(row)), row)
            << row;
    for (uint32_t size = 0; size <= 0xFFFF; ++size)
        for (uint8_t portrait : {0, 1}) {
            const int row = PaperSizeToGuiIndex(static_cast<uint16_t>(size), portrait);
            if (row == 49) continue;
            EXPECT_EQ(GuiPaperSizeRange::GetSizeId(row), size) << size;
            EXPECT_EQ(GuiPaperSizeRange::GetPortraitFlag(row), portrait) << size;
        }
    const std::tuple<int32_t, uint16_t, uint8_t> rows[] = {
        {1, 3, 0},  {2, 9, 1},       {16, 38, 1}, {33, 0x8101, 1}, {36, 0x8021, 1},
        {47, 0x8100, 1}, {48, 0, 1}, {49, 0, 0},  {50, 0, 0},      {-1, 0, 0},
    };
    for (const auto& [row, size, portrait] : rows) {
        EXPECT_EQ(GuiPaperSizeRange::GetSizeId(row), size) << row;
        EXPECT_EQ(GuiPaperSizeRange::GetPortraitFlag(row), portrait) << row;
    }
}

// An area's widths and lengths, and the room its left and top edges leave
// within a limit, in each unit.
TEST(GuiFrameValue, EdgesWidthsAndTheRoomLeftWithinALimit) {
    const auto fix = [](double v) {
        const auto n = static_cast<int32_t>(v * 65536.0);
        return TW_FIX32{static_cast<TW_INT16>(n >> 16), static_cast<TW_UINT16>(n & 0xFFFF)};
    };
    const TW_FRAME frame{fix(2.0), fix(1.0), fix(6.5), fix(9.0)};  // left, top, right, bottom
    const GuiFrameValue area(frame);
    EXPECT_EQ(area.GetAsFloat(0), 2.0);
    EXPECT_EQ(area.GetAsFloat(1), 1.0);
    EXPECT_EQ(area.GetAsFloat(2), 9.0);
    EXPECT_EQ(area.GetAsFloat(3), 6.5);
    EXPECT_EQ(area.GetAsFloat(6), 4.5);
    EXPECT_EQ(area.GetAsFloat(7), 8.0);
    EXPECT_EQ(area.GetAsFloat(4), 2.0);  // x: the left edge
    // 8.5 inch less a left edge of 2 inch; 2 cm; 2 pixels at 200.7 dpi (200)
    // with a pixel scale of 16 (32 pixels).
    EXPECT_DOUBLE_EQ(area.WidthLimitFromLeft(10200, 1, 300, 1), 7800);
    EXPECT_NEAR(area.WidthLimitFromLeft(10200, 0, 300, 1), 10200 - 2 / 2.54 * 1200, 1e-3);  // single precision
    EXPECT_DOUBLE_EQ(area.WidthLimitFromLeft(10200, 2, 200.7f, 16), 10200 - 32.0 / 200 * 1200);
    EXPECT_DOUBLE_EQ(area.HeightLimitFromTop(16800, 1, 300, 1), 15600);
    // An edge that cannot be converted counts as 0.
    EXPECT_EQ(area.WidthLimitFromLeft(10200, 3, 300, 1), 10200);
    EXPECT_EQ(area.HeightLimitFromTop(16800, 2, 0.5f, 1), 16800);
}

TEST(GuiFrameRef, EditKindsChangeTheirEdges) {
    struct Case {
        int kind;
        double value;
        double top, bottom, left, right;
    };
    // Start: top 1, bottom 11, left 2, right 8.
    const Case cases[] = {
        {0, 3, 1, 11, 3, 8},   {1, 4, 4, 11, 2, 8},  {2, 9, 1, 9, 2, 8},   {3, 7.5, 1, 11, 2, 7.5},
        {4, 3, 1, 11, 3, 9},   {5, 2, 2, 12, 2, 8},  {6, 5, 1, 11, 2, 7},  {7, 6, 1, 7, 2, 8},
        {8, 5, 1, 11, 2, 8},   // no such kind
    };
    for (const Case& c : cases) {
        TW_FIX32 edges[4] = {{1, 0}, {11, 0}, {2, 0}, {8, 0}};
        GuiFrameRef ref(&edges[0], &edges[1], &edges[2], &edges[3]);
        ref.SetFromFloat(c.kind, c.value);
        EXPECT_DOUBLE_EQ(D(edges[0]), c.top) << c.kind;
        EXPECT_DOUBLE_EQ(D(edges[1]), c.bottom) << c.kind;
        EXPECT_DOUBLE_EQ(D(edges[2]), c.left) << c.kind;
        EXPECT_DOUBLE_EQ(D(edges[3]), c.right) << c.kind;
    }
}

TEST(GuiFrameRef, MovedFarEdgeStaysWithinTheMaximum) {
    GuiFrameRef ref;  // its own storage
    ref.SetFromFloat(3, 8);  // right 8 in
    ref.SetFromFloat(2, 10);
    // Left to 3: the right edge would move to 11 but the width ends at 9 in.
    ref.SetFromGuiValue(4, 3, 1, 300, 9 * 1200, 14 * 1200, 1);
    TW_FRAME f = ref.ToTwFrame();
    EXPECT_DOUBLE_EQ(D(f.Left), 3);
    EXPECT_DOUBLE_EQ(D(f.Right), 9);
    // Top from 0 to 5 cm: the bottom would move from 10 to 15 cm; the length ends at 5 in (12.7 cm).
    ref.SetFromGuiValue(5, 5, 0, 300, 9 * 1200, 5 * 1200, 1);
    f = ref.ToTwFrame();
    EXPECT_DOUBLE_EQ(D(f.Top), 5);
    EXPECT_NEAR(D(f.Bottom), 12.7, 1e-4);
    // Pixels at 300 dpi with a pixel scale of 2: 4 in give 600.
    ref.SetFromGuiValue(4, 600, 2, 300, 4 * 1200, 14 * 1200, 2);  // right 9 + 597 > 600
    EXPECT_DOUBLE_EQ(D(ref.ToTwFrame().Right), 600);
    // Other kinds are plain edits.
    ref.SetFromGuiValue(6, 50, 2, 300, 1, 1, 1);  // right = left 600 + 50
    EXPECT_DOUBLE_EQ(D(ref.ToTwFrame().Right), 650);
}

TEST(ConfigDialog, ColourThemeEntrySelectsTheTheme) {
    guitest::App();
    ConfigDialog dialog(nullptr);
    for (const auto& [entry, theme] : {std::pair{1, 1}, {0, 0}, {1, 1}, {2, 0}, {-1, 0}}) {
        dialog.on_DialogColorThemeCombo_activated(entry);
        EXPECT_EQ(ColorThemeIndex, theme) << entry;
    }
}

}  // namespace

}  // namespace secondary_dialog_tests
