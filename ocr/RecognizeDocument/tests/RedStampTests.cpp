// Red stamps on colour pages drawn by code: detection by red share with its
// size and share limits, removal of the blocks a stamp covers, cut-out
// without the form-recognition library and paste-back of stamp images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ocr/RecognizeDocument/ColorDistance.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/RedStamp.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/DocumentExports.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/tools/Label.h"
#include "platform/module/Module.h"

namespace {

using doctest_pages::AddBlock;
using doctest_pages::ColourPage;
using doctest_pages::NewNode;

std::vector<OcrBox> Detect(ColourPage& page, std::vector<LabelRect> comps, uint32_t* status = nullptr) {
    OcrBitImage image = page.Image();
    OcrBox* out = nullptr;
    const uint32_t rc = detect_red_stamps(page.dib.data(), image, comps.data(), static_cast<int>(comps.size()), &out);
    if (status) *status = rc;
    std::vector<OcrBox> boxes;
    for (OcrBox* b = out; b && (b->x1 || b->y1 || b->x2 || b->y2); ++b) boxes.push_back(*b);
    OCR_FREE(out);
    return boxes;
}

LabelRect Comp(int x1, int y1, int x2, int y2) {
    return LabelRect{1, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                     static_cast<uint16_t>(y2), 0, 0};
}

TEST(RedStamp, FindsTheRedSealAmongLabelledComponents) {
    ColourPage page(400, 240);
    page.Ring(100, 110, 30, 38, 0xD01818);       // the seal
    page.Fill(220, 90, 320, 130, 0x101010, true);  // black print
    page.Ring(100, 110, 12, 16, 0x101010);       // black ink inside the seal
    OcrBitImage image = page.Image();
    LabelRect* comps = nullptr;
    int32_t count = 0, bands = 0;
    int32_t* band_index = nullptr;
    ASSERT_EQ(clabel_label_all(&comps, &count, image.pixels, page.w, page.h, page.ink_bytes, &bands, &band_index, nullptr), 0);
    std::vector<LabelRect> list(comps, comps + count);
    OCR_FREE(comps);
    OCR_FREE(band_index);
    uint32_t status = 99;
    const auto boxes = Detect(page, list, &status);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].x1, 62, 1);
    EXPECT_NEAR(boxes[0].y1, 72, 1);
    EXPECT_NEAR(boxes[0].x2, 138, 1);
    EXPECT_NEAR(boxes[0].y2, 148, 1);
}

// One box of w x h pixels at (10, 10): `black` ink pixels and `red` red ones
// (the rest in the paper colour); is it a stamp?
struct ShareCase {
    const char* name;
    int w, h, black, red;
    uint32_t paper;
    bool stamp;
};

TEST(RedStamp, SizeAndShareLimits) {
    const ShareCase cases[] = {
        {"smallest examined area", 48, 48, 2304, 2304, 0xFFFFFF, true},
        {"below the smallest area", 47, 49, 2303, 2303, 0xFFFFFF, false},
        {"largest examined area", 500, 600, 1000, 1000, 0xFFFFFF, true},
        {"too large a component", 13, 23077, 1000, 1000, 0xFFFFFF, false},
        {"33 red of 100 black is not above a third", 48, 48, 100, 33, 0xFFFFFF, false},
        {"34 red of 100 black", 48, 48, 100, 34, 0xFFFFFF, true},
        {"grey pixels are never red", 48, 48, 100, 0, 0xC8C8C8, false},
        {"pale pink paper counts as red", 48, 48, 100, 0, 0xFFE0E0, true},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.name);
        ColourPage page(c.w + 20, c.h + 20);
        page.Fill(10, 10, 9 + c.w, 9 + c.h, c.paper, false);
        int n = 0;
        for (int y = 10; y < 10 + c.h && n < c.black; ++y)
            for (int x = 10; x < 10 + c.w && n < c.black; ++x, ++n) page.Ink(x, y);
        n = 0;
        for (int y = 10 + c.h - 1; y >= 10 && n < c.red; --y)
            for (int x = 10 + c.w - 1; x >= 10 && n < c.red; --x, ++n) page.Set(x, y, 0xE00000);
        const auto boxes = Detect(page, {Comp(10, 10, 9 + c.w, 9 + c.h)});
        EXPECT_EQ(boxes.size(), c.stamp ? 1u : 0u);
        if (c.stamp && !boxes.empty()) {
            EXPECT_EQ(boxes[0].x1, 10);
            EXPECT_EQ(boxes[0].y2, 9 + c.h);
        }
    }
}

TEST(RedStamp, RedCountsFollowTheHueOfTheColourDistanceCode) {
    // Colours whose hue lies close to either limit (134 and 180 degrees),
    // sorted by the colour-distance code's own hue; a 48 x 48 box of ink
    // is a stamp with 761 red pixels (above (int)(0.33 x 2304) = 760), not
    // with 760.
    std::vector<uint32_t> red, other;
    for (uint32_t c = 0; c < (1u << 24) && (red.size() < 761 || other.size() < 1544); c += 7) {
        float hue, chroma, luma;
        rgb_to_luma_chroma((c >> 16 & 0xFF) / 255.0f, (c >> 8 & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, &hue, &chroma,
                           &luma);
        const bool near = std::abs(hue - 134.0f) < 0.3f || std::abs(hue - 180.0f) < 0.3f;
        if (!near) continue;
        if (hue > 134.0f && hue < 180.0f) {
            if (red.size() < 761) red.push_back(c);
        } else if (other.size() < 1544) {
            other.push_back(c);
        }
    }
    ASSERT_EQ(red.size(), 761u);
    ASSERT_EQ(other.size(), 1544u);
    for (int reds : {761, 760}) {
        SCOPED_TRACE(reds);
        ColourPage page(68, 68);
        for (int i = 0; i < 2304; ++i) {
            const int x = 10 + i % 48, y = 10 + i / 48;
            page.Set(x, y, i < reds ? red[i] : other[i - reds]);
            page.Ink(x, y);
        }
        EXPECT_EQ(Detect(page, {Comp(10, 10, 57, 57)}).size(), reds == 761 ? 1u : 0u);
    }
}

TEST(RedStamp, BoxesAreClippedToTheRegionAndPlacedOnThePage) {
    ColourPage page(200, 120);
    page.Fill(40, 20, 99, 79, 0xE00000, true);
    // Region from (16, 30): components are in window coordinates.
    OcrBitImage image = page.Image(16, 30, 199, 119);
    std::vector<LabelRect> comps{Comp(24, 0, 83, 49)};  // page (40, 30) .. (99, 79)
    OcrBox* out = nullptr;
    ASSERT_EQ(detect_red_stamps(page.dib.data(), image, comps.data(), 1, &out), 0u);
    ASSERT_TRUE(out);
    EXPECT_EQ(out[0].x1, 40);
    EXPECT_EQ(out[0].y1, 30);
    EXPECT_EQ(out[0].x2, 99);
    EXPECT_EQ(out[0].y2, 79);
    EXPECT_EQ(out[1].x1 | out[1].y1 | out[1].x2 | out[1].y2, 0);
    OCR_FREE(out);
    // A region from x = 13 is labelled on its byte-aligned window from x = 8.
    image = page.Image(13, 30, 199, 119);
    comps = {Comp(32, 0, 91, 49)};  // page (40, 30) .. (99, 79)
    ASSERT_EQ(detect_red_stamps(page.dib.data(), image, comps.data(), 1, &out), 0u);
    ASSERT_TRUE(out);
    EXPECT_EQ(out[0].x1, 40);
    EXPECT_EQ(out[0].x2, 99);
    OCR_FREE(out);
}

TEST(RedStamp, InkBeyondTheColourPageIsNotRed) {
    // The colour page is red all over but only 100 pixels wide; the 1-bit
    // page has ink from x = 120, where the colour page has no pixels.
    ColourPage colour(100, 100, 0xE00000);
    ColourPage bits(200, 100);
    bits.Fill(120, 40, 179, 99, 0x000000, true);
    OcrBitImage image = bits.Image();
    std::vector<LabelRect> comps{Comp(120, 40, 179, 99)};
    OcrBox* out = nullptr;
    ASSERT_EQ(detect_red_stamps(colour.dib.data(), image, comps.data(), 1, &out), 0u);
    ASSERT_TRUE(out);
    EXPECT_EQ(out[0].x1 | out[0].y1 | out[0].x2 | out[0].y2, 0);
    OCR_FREE(out);
}

TEST(RedStamp, RemovesTheTablesAndFiguresAStampCovers) {
    DocNode* root = NewNode({0, 0, 999, 999});
    DocBlock* text = AddBlock(root, kDocBlockText, {100, 100, 140, 140});
    AddBlock(root, kDocBlockTable, {105, 105, 150, 150});       // small, inside the widened stamp
    DocBlock* big_table = AddBlock(root, kDocBlockTable, {0, 0, 600, 40});
    AddBlock(root, kDocBlockFigure, {700, 700, 760, 760});      // stamp area > 38 % of it, far away
    DocBlock* large_figure = AddBlock(root, kDocBlockFigure, {0, 800, 999, 999});
    const OcrBox stamps[] = {{100, 100, 160, 160}, {0, 0, 0, 0}};
    EXPECT_EQ(remove_regions_under_stamps(root, stamps, 1), 1);
    ASSERT_EQ(root->block_count, 3u);
    EXPECT_EQ(root->blocks[0], text);
    EXPECT_EQ(root->blocks[1], big_table);
    EXPECT_EQ(root->blocks[2], large_figure);
    EXPECT_EQ(count_table_blocks(root), 1);
    free_layout_tree(nullptr, root);
}

TEST(RedStamp, ASquareTableIsKeptWhenItIsTheRootsOnlyTable) {
    // 200 x 200: not small, roughly square; the root holds one table.
    DocNode* root = NewNode({0, 0, 999, 999});
    AddBlock(root, kDocBlockTable, {100, 100, 300, 300});
    const OcrBox stamps[] = {{100, 100, 300, 300}, {0, 0, 0, 0}};
    remove_regions_under_stamps(root, stamps, 1);
    EXPECT_EQ(root->block_count, 1u);
    AddBlock(root, kDocBlockTable, {400, 400, 900, 420});
    remove_regions_under_stamps(root, stamps, 1);  // two tables now
    EXPECT_EQ(root->block_count, 1u);
    EXPECT_EQ(root->blocks[0]->box.x1, 400);
    free_layout_tree(nullptr, root);
}

TEST(RedStamp, WithoutTheFormLibraryThePageAndListStay) {
    ColourPage page(64, 64);
    page.Fill(10, 10, 40, 40, 0xE00000, true);
    const std::vector<uint8_t> before = page.dib;
    OcrBox boxes[] = {{10, 10, 40, 40}, {0, 0, 0, 0}};
    StampList list{};
    EXPECT_EQ(extract_stamps(page.dib.data(), 300, &list, boxes), 1);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(page.dib, before);
    EXPECT_EQ(boxes[0].x2, 40);
    free_stamp_images(&list);
}

TEST(RedStamp, TheFormLibraryTakesTheStampOutAndItIsPastedBack) {
    // A red seal over a black mark, on a top-down page; the double of the
    // form library takes the red pixels of the listed box out of the page.
    const plat::HMODULE lib = plat::LoadLibraryA(KORVANE_STAMP_FORM_DOUBLE);
    ASSERT_NE(lib, nullptr);
    form_recognition_load();
    ASSERT_TRUE(form_recognition_loaded());
    ColourPage page(200, 160);
    const int32_t top_down = -page.h;
    std::memcpy(page.dib.data() + 8, &top_down, 4);
    page.Fill(90, 70, 110, 90, 0x101010, true);   // black print inside the seal
    page.Ring(100, 80, 20, 28, 0xD01818);         // the seal: 72..128 x 52..108
    page.Fill(10, 10, 30, 30, 0xD01818, true);    // red, but outside every listed box
    const std::vector<uint8_t> before = page.dib;
    OcrBox boxes[] = {{60, 40, 140, 120}, {150, 130, 190, 150}, {0, 0, 0, 0}};  // the second holds no red
    StampList list{};
    ASSERT_EQ(extract_stamps(page.dib.data(), 300, &list, boxes), 1);
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list.entries[0].corner1, 60u | 40u << 16);  // the box as it was listed
    EXPECT_EQ(list.entries[0].corner2, 140u | 120u << 16);
    EXPECT_EQ(boxes[0].x1, 72);  // the stamp's own box
    EXPECT_EQ(boxes[0].y1, 52);
    EXPECT_EQ(boxes[0].x2, 128);
    EXPECT_EQ(boxes[0].y2, 108);
    EXPECT_EQ(boxes[1].x1, 150);  // unchanged
    const auto rgb = [&](int x, int y) {
        const uint8_t* p = page.dib.data() + 40 + static_cast<size_t>(y) * page.stride + 3 * x;
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(rgb(100, 52), 0xFFFFFFu);  // the seal is gone
    EXPECT_EQ(rgb(72, 80), 0xFFFFFFu);
    EXPECT_EQ(rgb(100, 80), 0x101010u);  // the print stays
    EXPECT_EQ(rgb(20, 20), 0xD01818u);   // red outside the boxes stays
    // The kept stamp image goes back into an empty 1-bit page at the box.
    ColourPage bits(200, 160);
    OcrBitImage image = bits.Image();
    ASSERT_EQ(restore_stamp_images(&image, &list), 1);
    const auto ink = [&](int x, int y) { return (bits.ink[y * bits.ink_bytes + x / 8] >> (7 - x % 8)) & 1; };
    EXPECT_EQ(ink(100, 52), 1);
    EXPECT_EQ(ink(128, 80), 1);
    EXPECT_EQ(ink(100, 108), 1);
    EXPECT_EQ(ink(100, 80), 0);  // the print was no stamp
    EXPECT_EQ(ink(100, 51), 0);
    free_stamp_images(&list);
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_EQ(list.count, 0u);
    form_recognition_release();
    plat::FreeLibrary(lib);
    EXPECT_NE(page.dib, before);
}

TEST(RedStamp, PastesStampImagesBackIntoThePage) {
    ColourPage page(64, 32);
    page.Ink(0, 0);
    // A 16 x 8 stamp image, all ink, to be placed at (24, 10).
    std::vector<uint8_t> rows(2 * 8, 0xFF);
    StampList list{};
    list.entries = static_cast<StampEntry*>(OCR_CALLOC(1, sizeof(StampEntry)));
    list.entries[0] = StampEntry{bmi_from_mono_rows(rows.data(), 16, 8, 2), 24u | 10u << 16, 39u | 17u << 16};
    list.count = 1;
    OcrBitImage image = page.Image();
    ASSERT_EQ(restore_stamp_images(&image, &list), 1);
    const auto at = [&](int x, int y) { return (page.ink[y * page.ink_bytes + x / 8] >> (7 - x % 8)) & 1; };
    EXPECT_EQ(at(0, 0), 1);
    EXPECT_EQ(at(24, 10), 1);
    EXPECT_EQ(at(39, 17), 1);
    EXPECT_EQ(at(40, 17), 0);
    EXPECT_EQ(at(24, 18), 0);
    EXPECT_EQ(at(23, 10), 0);
    bmi_free(list.entries[0].image);
    list.entries[0].image = nullptr;
    free_stamp_images(&list);
    EXPECT_EQ(list.entries, nullptr);
}

// Binds the binarizer's entries from the tree, as the engine's start does.
struct StampFlowBinarizer {
    plat::HMODULE module = plat::LoadLibraryA(KORVANE_OCR_BIN_DIR "/binarizer.dll");
    StampFlowBinarizer() {
        if (!module) return;
        binarizer_binding.module = module;
        binarizer_binding.niblack_noise_remove_fast = plat::GetProcAddress(module, "Niblack_DeltaG_NoizeRemove_fast");
        binarizer_binding.ndg_spnib_fast = plat::GetProcAddress(module, "NDG_SPNibFast");
        binarizer_binding.free_bin_img = plat::GetProcAddress(module, "FreeBinImg");
    }
    ~StampFlowBinarizer() {
        binarizer_binding = BinarizerBinding{};
        if (module) plat::FreeLibrary(module);
    }
};

TEST(RedStampFlow, TheLayoutFlowTakesASealOutOfThePage) {
    // Rows of text marks and a red seal large enough to be a figure, on a
    // colour page read through the layout export with the form library's
    // double bound. With stamp removal the seal is no figure and the page
    // the structure keeps has no seal; without it the seal is a figure.
    ASSERT_EQ(global_data_init(), 1);
    StampFlowBinarizer bound;
    ASSERT_NE(bound.module, nullptr);
    const plat::HMODULE lib = plat::LoadLibraryA(KORVANE_STAMP_FORM_DOUBLE);
    ASSERT_NE(lib, nullptr);
    form_recognition_load();
    ColourPage page(400, 440, 0xFFFFFF, 150);
    const int32_t top_down = -page.h;
    std::memcpy(page.dib.data() + 8, &top_down, 4);
    for (int y = 40; y + 12 <= 140; y += 20)
        for (int x = 40; x + 10 <= 360; x += 16) page.Fill(x, y, x + 9, y + 11, 0x202020, true);
    page.Ring(200, 300, 68, 82, 0xD01818);  // 118..282 x 218..382: the largest extent
    const DocumentImage image{sizeof(DocumentImage), page.dib.data(), 150, {0, 0, 399, 439}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    const auto seal_figure = [](const DocumentStructure* doc) {
        for (uint32_t i = 0; i < doc->block_count; ++i) {
            const OcrBox& b = doc->blocks[i]->box;
            if (doc->blocks[i]->kind == kDocBlockFigure && b.x1 <= 124 && b.x2 >= 276 && b.y1 <= 224 && b.y2 >= 376)
                return true;
        }
        return false;
    };
    const auto page_rgb = [](const DocumentStructure* doc, int x, int y) {
        const auto* h = static_cast<const uint8_t*>(doc->page_dib);
        int32_t w;
        std::memcpy(&w, h + 4, 4);
        const int stride = (3 * w + 3) & ~3;
        // The structure's page keeps its rows top to bottom.
        const uint8_t* p = h + 40 + static_cast<size_t>(y) * stride + 3 * x;
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    };
    DocumentOptions options{};
    options.size = sizeof options;
    options.categories = 0x1FFFF;
    options.flags = 0x43;  // tables (figures only) and text
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(yobl_ocr_recognize_layout_structure(&input, &options, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(seal_figure(doc));
    ASSERT_NE(doc->page_dib, nullptr);
    EXPECT_EQ(page_rgb(doc, 200, 218), 0xD01818u);
    yobl_ocr_free_document_structure(doc, nullptr);
    options.flags = 0x63;  // and stamp removal
    doc = nullptr;
    ASSERT_EQ(yobl_ocr_recognize_layout_structure(&input, &options, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(seal_figure(doc));
    ASSERT_NE(doc->page_dib, nullptr);
    EXPECT_EQ(page_rgb(doc, 200, 218), 0xFFFFFFu);  // the seal's top
    EXPECT_EQ(page_rgb(doc, 282, 300), 0xFFFFFFu);  // its right edge
    EXPECT_EQ(page_rgb(doc, 40, 40), 0x202020u);    // the text stays
    yobl_ocr_free_document_structure(doc, nullptr);
    form_recognition_release();
    plat::FreeLibrary(lib);
    global_data_release_thread();
}

}  // namespace
