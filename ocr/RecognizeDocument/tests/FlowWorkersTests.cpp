// The document flow's recognition workers: with the thread library bound
// and "UseThread" set, the text blocks go to two workers. A binary of its
// own, since binding the thread library changes the engine's thread state
// for the rest of the process.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "ocr/Color/TextImage.h"
#include "ocr/RecognizeDocument/DocumentFlowSteps.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/NodeRecognition.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/DocumentExports.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/WorkerThreads.h"

namespace {

// The layout of DocumentFlowTests: text marks, a figure and a rule.
void DrawLayout(doctest_pages::ColourPage& page) {
    for (int y = 40; y + 12 <= 140; y += 20)
        for (int x = 40; x + 10 <= 360; x += 16) page.Fill(x, y, x + 9, y + 11, 0x202020, true);
    page.Ring(150, 260, 0, 100, 0x2050C0);
    page.Fill(40, 380, 359, 381, 0x000000, true);
}

std::vector<uint8_t> MonoDib(const doctest_pages::ColourPage& page) {
    const int stride = page.ink_bytes;
    std::vector<uint8_t> d(48 + static_cast<size_t>(stride) * page.h, 0);
    const int32_t v[] = {40, page.w, -page.h};
    std::memcpy(d.data(), v, sizeof v);
    d[12] = 1, d[14] = 1;
    d[40] = d[41] = d[42] = 0xFF;
    std::memcpy(d.data() + 48, page.ink.data(), page.ink.size());
    return d;
}

TEST(FlowWorkers, TheWorkersGiveTheSameLayout) {
    ASSERT_EQ(dyn_pthread_load(KORVANE_OCR_BIN_DIR), 1);
    ASSERT_EQ(global_data_init(), 1);
    doctest_pages::ColourPage page(400, 440, 0xFFFFFF, 150);
    DrawLayout(page);
    std::vector<uint8_t> dib = MonoDib(page);
    const DocumentImage image{sizeof(DocumentImage), dib.data(), 150, {0, 0, 399, 439}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    DocumentOptions options{};
    options.size = sizeof options;
    options.categories = 0x1FFFF;
    options.flags = 0x4B;  // figures only: no table library bound
    const auto boxes = [&] {
        DocumentStructure* doc = nullptr;
        EXPECT_EQ(yobl_ocr_recognize_layout_structure(&input, &options, &doc), 0u);
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t i = 0; doc && i < doc->block_count; ++i)
            out.push_back({doc->blocks[i]->kind, static_cast<uint32_t>(doc->blocks[i]->box.x1) << 16 | doc->blocks[i]->box.y1});
        yobl_ocr_free_document_structure(doc, nullptr);
        return out;
    };
    const auto plain = boxes();
    engine_param_set("UseThread", "true");
    const auto threaded = boxes();
    engine_param_set("UseThread", nullptr);
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(plain, threaded);
    EXPECT_EQ(worker_thread_count, 0u);
    global_data_release_thread();
    global_data_release();
    dyn_pthread_unload();
}

// A block's text image drawn with the edge stage on two threads (planes
// halved from 330 dpi) and on one: both put the marks' ink at the block's
// place in the shared text image at the text scale.
TEST(FlowWorkers, BlockTextImageOnTwoThreads) {
    ASSERT_EQ(dyn_pthread_load(KORVANE_OCR_BIN_DIR), 1);
    ASSERT_EQ(global_data_init(), 1);
    doctest_pages::ColourPage page(200, 120, 0xFFFFFF, 200);
    // Glyph-sized marks in two rows (long bars would be taken for rules).
    int truth = 0;
    for (int y = 30; y <= 50; y += 20)
        for (int x = 40; x + 7 <= 119; x += 12) page.Fill(x, y, x + 7, y + 9, 0x202020, true), truth += 80;
    TextImgPara para{};
    uint32_t tw = 0, th = 0, size = 0;
    ASSERT_EQ(yobl_ocr_ExtractTextPara(200, 200, 120, &para, &tw, &th, &size), 0u);
    const int row = text_image_row_bytes(static_cast<int>(tw));
    const auto ink = [&](const std::vector<uint8_t>& bits, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += (bits[static_cast<size_t>(y) * row + x / 8] >> (7 - x % 8)) & 1;
        return n;
    };
    for (const char* threads : {"true", "false"}) {
        SCOPED_TRACE(threads);
        engine_param_set("UseThread", threads);
        std::vector<uint8_t> bits(static_cast<size_t>(row) * th, 0);
        OcrBitImage text{static_cast<uint32_t>(200 * para.scale) | static_cast<uint32_t>(row) << 16, th, bits.data(),
                         0, (tw - 1) | (th - 1) << 16, nullptr, 0};
        ASSERT_EQ(draw_block_text_image(page.dib.data(), para, &text, OcrBox{30, 20, 129, 79}, 0, 400), 0u);
        const int s = para.scale;
        EXPECT_GE(ink(bits, 39 * s, 29 * s, 120 * s, 60 * s), truth * s * s * 6 / 10);
        EXPECT_EQ(ink(bits, 0, 70 * s, static_cast<int>(tw) - 1, static_cast<int>(th) - 1), 0);
        EXPECT_EQ(worker_thread_count, 0u);
    }
    engine_param_set("UseThread", nullptr);
    global_data_release_thread();
    global_data_release();
    dyn_pthread_unload();
}

// A block of a 300 dpi colour page, which the flow reads reduced by 2 at
// text scale 2: letter strokes four pixels wide (L shapes and hollow
// squares) come into the text image as the caller's page has them, pixel
// for pixel, whether the page's rows are stored from the bottom or from the
// top. From the reduced copy (one pixel in four) each stroke was two
// samples, drawn three pixels wide.
TEST(FlowWorkers, AReducedPagesBlockIsDrawnFromTheCallersPage) {
    ASSERT_EQ(global_data_init(), 1);
    engine_param_set("UseThread", "false");
    doctest_pages::ColourPage page(400, 240, 0xFFFFFF, 300);
    for (int x = 60; x + 24 <= 330; x += 40) {
        page.Fill(x, 60, x + 3, 87, 0x101010, true);  // an L
        page.Fill(x, 84, x + 17, 87, 0x101010, true);
        page.Fill(x + 1, 110, x + 21, 113, 0x101010, true);  // a hollow square
        page.Fill(x + 1, 130, x + 21, 133, 0x101010, true);
        page.Fill(x + 1, 110, x + 4, 133, 0x101010, true);
        page.Fill(x + 18, 110, x + 21, 133, 0x101010, true);
    }
    // The page's rows as the caller's DIB stores them: the test page keeps
    // row y at storage row y, so a positive height reads it upside down.
    std::vector<uint8_t> bottom_up = page.dib;
    const size_t stride = static_cast<size_t>(page.stride);
    for (int y = 0; y < page.h; ++y)
        std::memcpy(bottom_up.data() + 40 + stride * (page.h - 1 - y), page.dib.data() + 40 + stride * y, stride);
    std::vector<uint8_t> top_down = page.dib;
    const int32_t negative = -page.h;
    std::memcpy(top_down.data() + 8, &negative, 4);
    TextImgPara para{};
    uint32_t tw = 0, th = 0, size = 0;
    ASSERT_EQ(yobl_ocr_ExtractTextPara(150, 200, 120, &para, &tw, &th, &size), 0u);
    ASSERT_EQ(para.scale, 2);
    const int row = text_image_row_bytes(static_cast<int>(tw));
    for (const std::vector<uint8_t>* caller : {&bottom_up, &top_down}) {
        SCOPED_TRACE(caller == &bottom_up ? "bottom-up" : "top-down");
        void* prepared = document_flow_impl::prepare_dib(caller->data(), 2);
        ASSERT_NE(prepared, nullptr);
        std::vector<uint8_t> bits(static_cast<size_t>(row) * th, 0);
        OcrBitImage text{300u | static_cast<uint32_t>(row) << 16, th, bits.data(), 0, (tw - 1) | (th - 1) << 16,
                         nullptr, 0};
        ASSERT_EQ(draw_block_text_image(prepared, para, &text, OcrBox{25, 25, 175, 75}, 0, 300, caller->data(), 2), 0u);
        OCR_FREE(prepared);
        int ink = 0, set = 0, off = 0;
        for (int y = 0; y < static_cast<int>(th); ++y)
            for (int x = 0; x < static_cast<int>(tw); ++x) {
                const bool on = (page.ink[static_cast<size_t>(y) * page.ink_bytes + x / 8] >> (7 - x % 8)) & 1;
                const bool drawn = (bits[static_cast<size_t>(y) * row + x / 8] >> (7 - x % 8)) & 1;
                ink += on, set += on && drawn, off += drawn && !on;
            }
        EXPECT_EQ(off, 0);
        EXPECT_EQ(set, ink);
    }
    engine_param_set("UseThread", nullptr);
    global_data_release_thread();
    global_data_release();
}

}  // namespace
