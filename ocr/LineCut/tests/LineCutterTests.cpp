// The outside cutter's line path with a cutter double that cuts at empty
// columns, on lines drawn with FreeType, each piece read by the
// single-character export with the dictionaries of the tree.
#include "ocr/LineCut/LineCutter.h"
#include "ocr/Lineexe/LineRecords.h"
#include "ocr/Lineexe/MqdfParams.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/Lineexe/tests/TreeDictionaries.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using SetModeFn = void (*)(int, int);

class LineCutter : public ocrtest::TreeDictionaries {
protected:
    void TearDown() override {
        std::lock_guard<std::mutex> lock(cutter_lock());
        if (cutter_module) plat::FreeLibrary(cutter_module);
        cutter_module = nullptr;
    }
    SetModeFn LoadDouble() {
        std::lock_guard<std::mutex> lock(cutter_lock());
        cutter_module = plat::LoadLibraryA(KORVANE_CUTTER_DOUBLE);
        return cutter_module ? reinterpret_cast<SetModeFn>(plat::GetProcAddress(cutter_module, "double_set_mode"))
                             : nullptr;
    }

    // The drawn line as the driver holds it: tracked character array.
    static TextLineNode Tracked(const ocrtest::DrawnLine& d) {
        TextLineNode line = d.line;
        auto* chars = static_cast<CharBoxNode*>(OCR_CALLOC(d.boxes.size(), sizeof(CharBoxNode)));
        std::memcpy(chars, d.boxes.data(), d.boxes.size() * sizeof(CharBoxNode));
        for (size_t i = 0; i < d.boxes.size(); ++i) chars[i].next = i + 1 < d.boxes.size() ? &chars[i + 1] : nullptr;
        line.chars = chars;
        line.next = nullptr;
        return line;
    }
    static int Cut(const ocrtest::DrawnLine& d, TextLineNode* line, int direction, CharCutList* list, int* status) {
        const OcrBitImage image{300u | static_cast<uint32_t>(d.Stride()) << 16, static_cast<uint32_t>(d.height),
                                d.rows.data(), 0,
                                static_cast<uint32_t>(d.width - 1) | static_cast<uint32_t>(d.height - 1) << 16,
                                nullptr, 0};
        CharCutOptions options{};
        return lcut_recognize_line(image, 0, 0x0001FFFF, 0, nullptr, line, direction, d.rows.data(), d.Stride() * 8,
                                   d.height, d.Stride(), &options, list, status);
    }
};

TEST_F(LineCutter, WithoutTheCutterOrForVerticalLinesNothingIsCut) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnLine d = drawer.Draw(U"AB12", 12, 300);
    TextLineNode line = Tracked(d);
    CharCutList list{};
    int status = 0;
    EXPECT_EQ(Cut(d, &line, 1, &list, &status), 0);
    EXPECT_EQ(status, 0x3FFFF);
    EXPECT_EQ(line.count, 4);
    EXPECT_EQ(line.cands, nullptr);

    ASSERT_NE(LoadDouble(), nullptr);
    EXPECT_EQ(Cut(d, &line, 2, &list, &status), 0);
    EXPECT_EQ(status, 0x3FFFF);
    EXPECT_EQ(list.mode, 3);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(line.count, 4);
    EXPECT_EQ(lcut_free_result(&list), 0);
    EXPECT_EQ(list.entries, nullptr);
    OCR_FREE(line.chars);

    EXPECT_TRUE(lcut_mode_allowed(2, 0));
    EXPECT_FALSE(lcut_mode_allowed(1, 0));
    EXPECT_FALSE(lcut_mode_allowed(0, 0x04000000));
}

TEST_F(LineCutter, PiecesOfTheCutterAreReadIntoTheLine) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnLine d = drawer.Draw(U"HEL47", 12, 300, false, 12);
    SetModeFn set_mode = LoadDouble();
    ASSERT_NE(set_mode, nullptr);
    // Plain records, byte pairs swapped, glyph boxes past their images.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        set_mode(mode, 0);
        TextLineNode line = Tracked(d);
        CharCutList list{};
        int status = -1;
        ASSERT_EQ(Cut(d, &line, 1, &list, &status), 1);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(list.mode, 2);
        // The line image holds the ink of the line's boxes at its page positions.
        const CutImageDesc& image = list.entries[0].image;
        int differ = 0;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
                differ += (image.pixels[y * image.stride + x / 8] >> (7 - x % 8) & 1) != (d.Black(x, y) ? 1 : 0);
        EXPECT_EQ(differ, 0);
        ASSERT_EQ(line.count, 5);
        const uint16_t want[5] = {'H', 'E', 'L', '4', '7'};
        int right = 0;
        for (int c = 0; c < 5; ++c) {
            right += line.cands[c].pairs[0].code == want[c] ? 1 : 0;
            EXPECT_EQ(line.chars[c].prev, c ? &line.chars[c - 1] : nullptr);
            EXPECT_EQ(line.chars[c].x, d.boxes[static_cast<size_t>(c)].x);
            EXPECT_EQ(line.chars[c].width, d.boxes[static_cast<size_t>(c)].width);
        }
        EXPECT_EQ(right, 5);
        lcut_free_result(&list);
        OCR_FREE(line.chars);
        OCR_FREE(line.cands);
    }
    // The cutter's error is the status; the line keeps its boxes.
    set_mode(0, 77);
    TextLineNode line = Tracked(d);
    CharCutList list{};
    int status = 0;
    EXPECT_EQ(Cut(d, &line, 1, &list, &status), 0);
    EXPECT_EQ(status, 77);
    EXPECT_EQ(line.count, 5);
    EXPECT_EQ(line.cands, nullptr);
    lcut_free_result(&list);
    OCR_FREE(line.chars);
}

}  // namespace
