// The outside cutter's line path with a cutter double that cuts at empty
// columns, on lines drawn with FreeType, each piece read by the
// single-character export with the dictionaries of the tree.
#include "ocr/LineCut/LineCutter.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/MqdfParams.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/Lineexe/tests/TreeDictionaries.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/TextRecognize.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <string>
#include <vector>

namespace {

using SetModeFn = void (*)(int, int);
using LastRequestFn = int (*)(CharCutRequest*, CutterImageDesc*);

// The translation of the text words into the cutter's request.
TEST(CutterRequestTranslation, CornersDescriptorModeAndFlags) {
    // Sixteen bytes for each of 70 rows, the stride and height packed into the descriptor below.
    std::vector<uint8_t> pixels(16 * 70);
    const uint16_t allowed[3] = {'A', 'B', 'C'};
    int marker = 0;
    // Each word packs two halves: resolution 200 below stride 16, height 70 below a filler 0xABCD,
    // then the box corners as x below y. The filler shows that the upper half of the height word
    // must not leak into the request: desc.height is expected to be 70.
    const OcrBitImage image{200u | 16u << 16, 70u | 0xABCD0000u, pixels.data(), 10u | 20u << 16, 109u | 59u << 16,
                            nullptr, 0};
    CutterImageDesc desc{};
    CutterRequest r{};
    lcut_prepare_request(image, 0x302, 0x00051080, 0x5, &marker, allowed, 3, &desc, &r);
    // The inclusive box 10,20 to 109,59 spelled out as four corners, in the order top left, top
    // right, bottom left, bottom right.
    const int16_t corners[8] = {10, 20, 109, 20, 10, 59, 109, 59};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.corners[i], corners[i]) << i;
    EXPECT_EQ(r.reserved[0], 0);
    EXPECT_EQ(r.reserved[1], 0);
    ASSERT_EQ(r.image, &desc);
    EXPECT_EQ(desc.pixels, pixels.data());
    // The width comes from the box's inclusive right edge, 109 + 1, so the descriptor counts
    // columns from the page's left edge and not from the box's x of 10.
    EXPECT_EQ(desc.width, 110);
    EXPECT_EQ(desc.height, 70);
    EXPECT_EQ(desc.stride, 16);
    EXPECT_EQ(desc.zero, 0);
    EXPECT_EQ(desc.x_resolution, 200);
    EXPECT_EQ(desc.y_resolution, 200);
    EXPECT_EQ(r.constant, 0x40000u);
    EXPECT_EQ(r.one, 1);
    EXPECT_EQ(r.zero, 0);
    EXPECT_EQ(r.mode, 1);                 // mode 2
    EXPECT_EQ(r.category_flags, 0x0005);  // 0x80 and 0x1000; bits above 0x8000 stay out
    EXPECT_EQ(r.list, allowed);
    EXPECT_EQ(r.list_count, 3);
    // The category word 0x00051080 also travels whole, split into its upper half 0x0005 and lower
    // half 0x1080.
    EXPECT_EQ(r.category_high, 0x0005);
    EXPECT_EQ(r.category_low, 0x1080);
    EXPECT_EQ(r.option, 1);  // low two bits of 0x5 are 1
    EXPECT_EQ(r.option_value, &marker);

    // The same structures are filled a second time. With both low option bits set (0x3) the option
    // becomes 0, whereas 0x5, whose low two bits are 1, gave 1 above.
    lcut_prepare_request(image, 0, 0, 0x3, nullptr, nullptr, 0, &desc, &r);
    EXPECT_EQ(r.option, 0);
    // Modes 1 and 2 have words of their own; 0, 3 and 0x1FF all give 2.
    for (auto [mode, word] : {std::pair{0u, 2}, {1u, 3}, {2u, 1}, {3u, 2}, {0x1FFu, 2}})
        EXPECT_EQ(lcut_mode_word(mode), word) << mode;
    // Every low option bit has its own flag bit.
    const uint32_t bits[16] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80,
                               0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};
    // The sixteen flags are distinct and together fill a 16-bit word, which is why the input
    // 0xFFFF must come back as 0xFFFF below.
    const uint16_t flags[16] = {0x8000, 0x4000, 0x2000, 0x1000, 0x800, 0x400, 0x200, 0x4,
                                0x8, 0x2, 0x10, 0x20, 0x1, 0x40, 0x80, 0x100};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(lcut_category_flags(bits[i]), flags[i]) << i;
    EXPECT_EQ(lcut_category_flags(0xFFFF), 0xFFFF);
    EXPECT_EQ(lcut_category_flags(0xFFFF0000u), 0);
}

// Runs the cutter path against the double. The loaded module sits in the shared cutter_module, so
// it is set, read and cleared under cutter_lock.
class LineCutter : public ocrtest::TreeDictionaries {
protected:
    // Clears the module after each test, so that a test expecting no cutter does not find the
    // double of an earlier one. Function pointers taken from the module must not be used after
    // this.
    void TearDown() override {
        std::lock_guard<std::mutex> lock(cutter_lock());
        if (cutter_module) plat::FreeLibrary(cutter_module);
        cutter_module = nullptr;
    }
    // Leaves the double in cutter_module and returns its mode setter. Null means that the load or
    // the lookup failed, so callers assert on it before going on.
    SetModeFn LoadDouble() {
        std::lock_guard<std::mutex> lock(cutter_lock());
        cutter_module = plat::LoadLibraryA(KORVANE_CUTTER_DOUBLE);
        return cutter_module ? reinterpret_cast<SetModeFn>(plat::GetProcAddress(cutter_module, "double_set_mode"))
                             : nullptr;
    }

    // The drawn line as the driver holds it: tracked character array.
    static TextLineNode Tracked(const ocrtest::DrawnLine& d) {
        // The copied node still points at the drawing's own boxes. They are duplicated into a
        // tracked array because the tests release line.chars with OCR_FREE, whether or not the
        // cutter path replaced it.
        TextLineNode line = d.line;
        auto* chars = static_cast<CharBoxNode*>(OCR_CALLOC(d.boxes.size(), sizeof(CharBoxNode)));
        std::memcpy(chars, d.boxes.data(), d.boxes.size() * sizeof(CharBoxNode));
        // The copied next pointers lead into d.boxes, so they are relinked inside the new array.
        for (size_t i = 0; i < d.boxes.size(); ++i) chars[i].next = i + 1 < d.boxes.size() ? &chars[i + 1] : nullptr;
        line.chars = chars;
        line.next = nullptr;
        return line;
    }
    static int Cut(const ocrtest::DrawnLine& d, TextLineNode* line, int direction, CharCutList* list, int* status) {
        // The box covers the whole drawing; its right and bottom edges are inclusive, hence width
        // - 1 and height - 1.
        const OcrBitImage image{300u | static_cast<uint32_t>(d.Stride()) << 16, static_cast<uint32_t>(d.height),
                                d.rows.data(), 0,
                                static_cast<uint32_t>(d.width - 1) | static_cast<uint32_t>(d.height - 1) << 16,
                                nullptr, 0};
        CutterImageDesc desc{};
        CutterRequest options{};
        lcut_prepare_request(image, 0, 0x0001FFFF, 0, nullptr, nullptr, 0, &desc, &options);
        // The width passed is the stride in bits, padding included, so it agrees with row_bytes
        // and can exceed d.width.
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
    // Direction 1 is horizontal, so the refusal here comes from the absent module alone.
    EXPECT_EQ(Cut(d, &line, 1, &list, &status), 0);
    EXPECT_EQ(status, 0x3FFFF);
    EXPECT_EQ(line.count, 4);
    EXPECT_EQ(line.cands, nullptr);

    ASSERT_NE(LoadDouble(), nullptr);
    // Now the module is present and direction 2 is what refuses. The list still receives its one
    // entry and mode 3, so it has to be freed although nothing was cut.
    EXPECT_EQ(Cut(d, &line, 2, &list, &status), 0);
    EXPECT_EQ(status, 0x3FFFF);
    EXPECT_EQ(list.mode, 3);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(line.count, 4);
    EXPECT_EQ(lcut_free_result(&list), 0);
    EXPECT_EQ(list.entries, nullptr);
    // The line kept the array made by Tracked, and it has no candidates to free.
    OCR_FREE(line.chars);

    // Low byte 2 passes and 1 does not; 0x04000000 is one of the two category bits that forbid the
    // cutter even when the mode fits.
    EXPECT_TRUE(lcut_mode_allowed(2, 0));
    EXPECT_FALSE(lcut_mode_allowed(1, 0));
    EXPECT_FALSE(lcut_mode_allowed(0, 0x04000000));
}

TEST_F(LineCutter, PiecesOfTheCutterAreReadIntoTheLine) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    // The double cuts wherever a column is empty, so five pieces come out only if neighbouring
    // glyphs stay apart and no glyph has a gap inside it.
    const ocrtest::DrawnLine d = drawer.Draw(U"HEL47", 12, 300, false, 12);
    SetModeFn set_mode = LoadDouble();
    ASSERT_NE(set_mode, nullptr);
    // Plain records, byte pairs swapped, glyph boxes past their images.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        set_mode(mode, 0);
        TextLineNode line = Tracked(d);
        CharCutList list{};
        // Starting at -1 shows that the call itself wrote the 0 checked below.
        int status = -1;
        ASSERT_EQ(Cut(d, &line, 1, &list, &status), 1);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(list.mode, 2);
        // The line image holds the ink of the line's boxes at its page positions.
        const CutterImageDesc& image = list.entries[0].image;
        int differ = 0;
        // Pixels are stored with the highest bit leftmost: x = 10 is byte 1, bit 5. Both images
        // are read at the same x and y because the line image keeps page coordinates.
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
                differ += (image.pixels[y * image.stride + x / 8] >> (7 - x % 8) & 1) != (d.Black(x, y) ? 1 : 0);
        EXPECT_EQ(differ, 0);
        ASSERT_EQ(line.count, 5);
        const uint16_t want[5] = {'H', 'E', 'L', '4', '7'};
        int right = 0;
        for (int c = 0; c < 5; ++c) {
            right += line.cands[c].pairs[0].code == want[c] ? 1 : 0;
            // The new boxes must form one contiguous array whose prev links run through it, the
            // first being null.
            EXPECT_EQ(line.chars[c].prev, c ? &line.chars[c - 1] : nullptr);
            // In mode 2 the double reports box_x2 one column past the piece's image, yet the drawn
            // width is still expected, so the overhang must not reach the line.
            EXPECT_EQ(line.chars[c].x, d.boxes[static_cast<size_t>(c)].x);
            EXPECT_EQ(line.chars[c].width, d.boxes[static_cast<size_t>(c)].width);
        }
        EXPECT_EQ(right, 5);
        // The list owns the line images and entries; the line owns its boxes and candidates, which
        // are released separately.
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
    // A failed cut can leave entries in the list as well, so it is freed as after a success.
    lcut_free_result(&list);
    OCR_FREE(line.chars);
}

// yobl_ocr_text3 with the cutter loaded: the request built from its words
// reaches the cutter through the driver's line path; option bits 0x4000000
// and a vertical text mode keep it away.
TEST_F(LineCutter, TheTextExportHandsItsRequestToTheCutter) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnLine d = drawer.Draw(U"HEL47", 12, 300, false, 12);
    ASSERT_NE(LoadDouble(), nullptr);
    LastRequestFn last = nullptr;
    {
        // The lock is held just for the lookup and released before the export runs.
        std::lock_guard<std::mutex> lock(cutter_lock());
        last = reinterpret_cast<LastRequestFn>(plat::GetProcAddress(cutter_module, "double_last_request"));
    }
    ASSERT_NE(last, nullptr);
    // A process-wide flag that other tests share. The checks after this point are EXPECTs, so a
    // failing one does not skip the restore at the end.
    const uint32_t saved = cutter_available;
    cutter_available = 1;
    const OcrBitImage image{300u | static_cast<uint32_t>(d.Stride()) << 16, static_cast<uint32_t>(d.height),
                            d.rows.data(), 0,
                            static_cast<uint32_t>(d.width - 1) | static_cast<uint32_t>(d.height - 1) << 16, nullptr,
                            0};
    const uint16_t allowed[5] = {'H', 'E', 'L', '4', '7'};
    OcrTextCounts counts{};
    EXPECT_EQ(yobl_ocr_text3(image, 0, 0x0001FFFF, 0, nullptr, &counts, allowed, 5), 0u);
    CharCutRequest seen{};
    CutterImageDesc seen_image{};
    // The double's counter is not reset between calls, so this value serves as the baseline for
    // the refused calls below.
    const int calls = last(&seen, &seen_image);
    EXPECT_GE(calls, 1);
    EXPECT_EQ(seen.params[0], 4);
    EXPECT_EQ(seen.params[1], 1);
    EXPECT_EQ(seen.params[2], 0xFFFF);
    EXPECT_EQ(seen.params[3], 0);
    // Compared as a pointer: the caller's list reaches the cutter by address, so it has to outlive
    // the text call.
    EXPECT_EQ(seen.list, allowed);
    EXPECT_EQ(seen.list_count, 5);
    // The page descriptor's resolutions travel in the line's descriptor.
    EXPECT_EQ(seen_image.x_resolution, 300);
    EXPECT_EQ(seen_image.y_resolution, 300);
    EXPECT_NE(seen_image.pixels, d.rows.data());  // the line image, not the page

    // The first call carries category bit 0x04000000, the second has low mode byte 1. Both still
    // return 0, and the unchanged counter shows that the cutter was not asked.
    EXPECT_EQ(yobl_ocr_text3(image, 0, 0x0401FFFF, 0, nullptr, &counts, nullptr, 0), 0u);
    EXPECT_EQ(yobl_ocr_text3(image, 1, 0x0001FFFF, 0, nullptr, &counts, nullptr, 0), 0u);
    EXPECT_EQ(last(&seen, &seen_image), calls);
    cutter_available = saved;
}

}  // namespace
