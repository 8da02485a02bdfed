// The default line recogniser on lines drawn with FreeType, read with the
// dictionaries of the tree: characters with candidates replace the boxes,
// the callback hears each line and may stop, and a line too busy for merged
// hypotheses is still read from its single boxes.
#include "ocr/Lineexe/Kdrec2.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/Lineexe/CutHypotheses.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/Lineexe/tests/RecogniserWork.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class DefaultRecogniser : public ocrtest::RecogniserWork {
protected:
    int Recognise(TextLineNode* line, const std::vector<uint8_t>& image, int width, int height, int direction,
                  int fixed, LineProgressFn callback, int32_t* status) {
        std::vector<uint16_t> buffer(2 * static_cast<size_t>(std::max(width, height)));
        int st = 0;
        const LineRecogniserArgs args{line,          direction, image.data(),       width, height, 10,
                                      buffer.data(), &st,       reinterpret_cast<void*>(callback), 0, 0,
                                      fixed,         fixed,     nullptr,            work_};
        const int n = kdrec2_recognize_lines(args);
        *status = st;
        return n;
    }

};

TEST_F(DefaultRecogniser, ALineBecomesItsCharactersWithCandidates) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnLine d = drawer.Draw(U"HEL47", 12, 300, false, 12);
    // Estimated sizes and the driver's fixed sizes read the same line alike.
    for (int fixed : {0, 38}) {
        SCOPED_TRACE(fixed);
        TextLineNode line = Tracked(d.boxes, d.line);
        int32_t status = -5;
        static int heard;
        heard = 0;
        const LineProgressFn listen = [](int n, const OcrCharResult* chars) {
            heard += chars ? n : 0;
            return 1;
        };
        EXPECT_EQ(Recognise(&line, d.rows, d.Stride() * 8, d.height, 1, fixed, listen, &status), 5);
        EXPECT_EQ(status, REC_OK);
        ASSERT_EQ(line.count, 5);
        EXPECT_EQ(heard, 5);
        const char want[] = "HEL47";
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(line.cands[c].pairs[0].code, static_cast<uint16_t>(want[c])) << c;
            EXPECT_EQ(line.chars[c].x, d.boxes[static_cast<size_t>(c)].x);
            EXPECT_LE(line.chars[c].fx1, line.chars[c].x);  // the frame holds the box
            EXPECT_GE(line.chars[c].fx2, line.chars[c].x + line.chars[c].width - 1);
        }
        Free(line);
    }
}

TEST_F(DefaultRecogniser, TheCallbackMayStopTheLines) {
    ocrtest::LineDrawer drawer;
    const ocrtest::DrawnLine d = drawer.Draw(U"AB", 12, 300, false, 12);
    TextLineNode line = Tracked(d.boxes, d.line);
    int32_t status = 0;
    const LineProgressFn stop = [](int, const OcrCharResult*) { return 0; };
    EXPECT_EQ(Recognise(&line, d.rows, d.Stride() * 8, d.height, 1, 0, stop, &status), 0);
    EXPECT_EQ(status, REC_CANCELLED);
    EXPECT_EQ(line.count, 2);  // the line keeps what it received
    Free(line);
}

TEST_F(DefaultRecogniser, ABusyLineIsReadFromItsSingleBoxes) {
    const ocrtest::DrawnLine d = BusyLine();
    TextLineNode line = Tracked(d.boxes, d.line);
    {
        std::vector<CutHypothesis> hyps(MAX_CUT_HYPOTHESES);
        int32_t merge = REC_OK;
        EXPECT_EQ(kdseg_merge_hypotheses(hyps.data() + 601, line.chars, 0, 30, 30, 601, &merge, work_), 0);
        ASSERT_EQ(merge, REC_LIMIT);  // the case the recogniser must survive
    }
    int32_t status = -5;
    EXPECT_EQ(Recognise(&line, d.rows, d.Stride() * 8, d.height, 1, 30, nullptr, &status), 601);
    EXPECT_EQ(status, REC_OK);
    EXPECT_EQ(line.count, 601);
    Free(line);
}

TEST_F(DefaultRecogniser, AVerticalLineIsReadTopToBottom) {
    // Letters stacked in cells of one em, handed bottom first: the recogniser
    // puts them in reading order; the baseline checks are for horizontal lines only.
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnLine d = drawer.Draw(U"HEL", 12, 300, true);
    std::vector<CharBoxNode> reversed(d.boxes.rbegin(), d.boxes.rend());
    TextLineNode line = Tracked(reversed, d.line);
    int32_t status = -5;
    EXPECT_EQ(Recognise(&line, d.rows, d.Stride() * 8, d.height, 2, 0, nullptr, &status), 3);
    EXPECT_EQ(status, REC_OK);
    ASSERT_EQ(line.count, 3);
    const char want[] = "HEL";
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(line.cands[c].pairs[0].code, static_cast<uint16_t>(want[c])) << c;
        EXPECT_EQ(line.chars[c].y, d.boxes[static_cast<size_t>(c)].y) << c;
    }
    Free(line);
}

}  // namespace
