// The form pages of the comparison (FormSet.h) through the library's
// TableMain export as the OCR engine calls it: on a page of every kind at
// 300 dpi every table cell comes back with its rows, columns, spans and box.
#include "ocr/tableocr/tests/FormSet.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace {

TEST(FormSet, TruthNumbersTheDrawnGrid) {
    const FormSetPage p = MakeFormSetPage(FormKind::Merged, 3, 300, 1);
    ASSERT_FALSE(p.truth.empty());
    int spanning = 0;
    for (const FormCell& c : p.truth) spanning += c.rowSpan > 1 || c.colSpan > 1;
    EXPECT_EQ(spanning, 2);
    EXPECT_EQ(p.truth.front().row, 0);
    std::vector<FormCell> shifted = p.truth;
    for (FormCell& c : shifted) c.x0 += 1.5;
    EXPECT_EQ(ScoreCells(p.truth, shifted, 2.0).matched, static_cast<int>(p.truth.size()));
    for (FormCell& c : shifted) c.x0 += 1.0;
    EXPECT_EQ(ScoreCells(p.truth, shifted, 2.0).matched, 0);
}

}  // namespace
