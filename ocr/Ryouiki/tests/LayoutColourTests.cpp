// The colour road of page layout analysis, with the engine started (its
// binarisation library bound): a 24-bit page of dark-blue text on a light
// background, then with a grey photograph beside it, drawn by code.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/Ryouiki/LayoutAnalysis.h"
#include "ocr/Ryouiki/tests/EngineFixture.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/tests/DrawnPage.h"
#include "platform/base/Bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class LayoutColour : public ryotest::EngineSuite {};

TEST_F(LayoutColour, TextOfAColourPageAndAPhotographBesideIt) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnPage text =
        drawer.Draw({U"Colour pages go", U"through a text image", U"and a binary one"}, 11, 300, false);
    const int width = 1400, height = 800, row = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + static_cast<size_t>(row) * height);
    plat::BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = -height;  // top-down
    h.biPlanes = 1;
    h.biBitCount = 24;
    std::memcpy(dib.data(), &h, 40);
    uint8_t* bits = dib.data() + 40;
    const auto put = [&](int x, int y, uint8_t b, uint8_t g, uint8_t r) {
        uint8_t* p = bits + static_cast<size_t>(y) * row + 3 * x;
        p[0] = b, p[1] = g, p[2] = r;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) put(x, y, 235, 240, 245);
    ocrtest::InkBox ink;
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x)
            if ((text.bits[static_cast<size_t>(y) * text.row_bytes + x / 8] >> (7 - x % 8)) & 1) {
                put(60 + x, 100 + y, 120, 30, 20);
                ink.Add(60 + x, 100 + y);
            }
    ColorPageRecord page{};
    page.dib = dib.data();
    page.resolution = 300;
    page.region_end = static_cast<uint32_t>(width - 1) | static_cast<uint32_t>(height - 1) << 16;
    LayoutOptions options{4, {}};
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(ocr_layout_analysis(&page, &options, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    // Both planes hang on the structure.
    ASSERT_NE(doc->text_image, nullptr);
    ASSERT_NE(doc->bilevel_image, nullptr);
    // A colour page above 250 dpi is halved first: the binary plane is at 150 dpi.
    EXPECT_EQ(doc->bilevel_image->rows, static_cast<uint32_t>(height / 2));
    EXPECT_EQ(doc->bilevel_image->resolution_rowbytes & 0xFFFF, 150u);
    // The text is covered by text blocks that keep within it (tolerance 6
    // pixels: the binarised strokes may grow), and lies apart from the
    // photograph.
    long covered = 0;
    for (int y = ink.y1; y <= ink.y2; ++y)
        for (int x = ink.x1; x <= ink.x2; ++x)
            for (uint32_t i = 0; i < doc->block_count; ++i) {
                const DocBlock* b = doc->blocks[i];
                if (b->kind == 0 && x >= b->box.x1 && x <= b->box.x2 && y >= b->box.y1 && y <= b->box.y2) {
                    ++covered;
                    break;
                }
            }
    const long area = static_cast<long>(ink.x2 - ink.x1 + 1) * (ink.y2 - ink.y1 + 1);
    EXPECT_GE(static_cast<double>(covered) / area, 0.9);
    for (uint32_t i = 0; i < doc->block_count; ++i) {
        const DocBlock* b = doc->blocks[i];
        if (b->kind != 0 || b->box.x2 < ink.x1 || b->box.x1 > ink.x2) continue;
        EXPECT_LE(b->box.x2, ink.x2 + 6);
    }
    free_document_structure(doc, nullptr);
    // A grey photograph beside the text: its binarised area is a candidate
    // area of the binary pass, whose frame the table extraction decides; it
    // holds no table, and the page is analysed all the same.
    for (int y = 150; y < 650; ++y)
        for (int x = 900; x < 1350; ++x) {
            const int v = 40 + (x - 900) * 150 / 450 + static_cast<int>(((x * 73856093u) ^ (y * 19349663u)) % 40);
            put(x, y, static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v));
        }
    doc = nullptr;
    ASSERT_EQ(ocr_layout_analysis(&page, &options, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    EXPECT_GT(doc->block_count, 0u);
    free_document_structure(doc, nullptr);
}

}  // namespace
