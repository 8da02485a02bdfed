// Speed of the page-processing steps of the colour assignment: the ink
// reconstruction of a text block, the box measurement and the frame-line
// removal of a cell, on pages drawn here.
#include <benchmark/benchmark.h>

#include <vector>

#include "ocr/RecognizeDocument/ColorReconstruction.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/GetColor.h"
#include "ocr/RecognizeDocument/RemoveLineImage.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"
#include "platform/base/Bitmap.h"

namespace {

struct BenchPage {
    int w, h, stride;
    std::vector<uint8_t> dib;
    std::vector<uint8_t> ink;
    int ink_bytes;
    BenchPage(int width, int height) : w(width), h(height), stride((3 * width + 3) & ~3), ink_bytes((width + 31) / 32 * 4) {
        dib.assign(40 + static_cast<size_t>(stride) * h, 0xF0);
        auto* hd = reinterpret_cast<plat::BITMAPINFOHEADER*>(dib.data());
        *hd = {};
        hd->biSize = 40, hd->biWidth = w, hd->biHeight = h, hd->biPlanes = 1, hd->biBitCount = 24;
        hd->biXPelsPerMeter = 11811;
        ink.assign(static_cast<size_t>(ink_bytes) * h, 0);
    }
    void Stroke(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                uint8_t* p = dib.data() + 40 + static_cast<size_t>(y) * stride + 3 * x;
                p[0] = 0x20, p[1] = 0x20, p[2] = 0xA0;
                ink[static_cast<size_t>(y) * ink_bytes + x / 8] |= 0x80 >> (x % 8);
            }
    }
};

void BM_ReconstructTextBlock(benchmark::State& state) {
    const int chars = static_cast<int>(state.range(0));
    BenchPage page(40 + 30 * chars, 120);
    std::vector<DocChar> cs(chars);
    std::vector<DocChar*> ptrs;
    DocLine line{};
    DocBlock block{};
    DocNode node{};
    for (int i = 0; i < chars; ++i) {
        page.Stroke(20 + 30 * i, 30, 27 + 30 * i, 90);
        cs[i].box = {uint16_t(20 + 30 * i), 30, uint16_t(27 + 30 * i), 90};
        ptrs.push_back(&cs[i]);
    }
    line.chars = ptrs.data();
    line.char_count = chars;
    DocLine* lines[1] = {&line};
    block.kind = kDocBlockText, block.lines = lines, block.line_count = 1, block.char_count = chars;
    block.box = {20, 30, uint16_t(27 + 30 * (chars - 1)), 90};
    block.node = &node;
    node.box = {0, 0, uint16_t(page.w - 1), 119};
    DocBlock* blocks[1] = {&block};
    node.blocks = blocks, node.block_count = 1;
    for (auto _ : state) {
        ColorPalette palette{};
        color_palette_init(&palette, 0, 0, nullptr);
        benchmark::DoNotOptimize(reconstruct_document_colours(page.dib.data(), &node, 0, &palette));
        color_palette_free(&palette);
    }
    state.SetItemsProcessed(state.iterations() * chars);
}
BENCHMARK(BM_ReconstructTextBlock)->Arg(10)->Arg(40);

void BM_AverageBoxColor(benchmark::State& state) {
    BenchPage page(2480, 400);
    page.Stroke(100, 100, 2300, 140);
    const BitPlane plane{page.ink.data(), page.ink_bytes, page.h};
    for (auto _ : state) {
        uint8_t r, g, b;
        int failed;
        average_box_color(plane, page.dib.data(), 0, 0, page.w - 1, page.h - 1, static_cast<int>(state.range(0)), &r,
                          &g, &b, &failed);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.w) * page.h * 3);
}
BENCHMARK(BM_AverageBoxColor)->Arg(0)->Arg(1)->Arg(2);

void BM_RemoveFrameLines(benchmark::State& state) {
    const int w = 600, h = 300, rb = (w + 31) / 32 * 4;
    std::vector<uint8_t> bits(static_cast<size_t>(rb) * h, 0);
    auto fill = [&](int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) bits[static_cast<size_t>(y) * rb + x / 8] |= 0x80 >> (x % 8);
    };
    fill(20, 20, 579, 23), fill(20, 276, 579, 279), fill(20, 20, 23, 279), fill(576, 20, 579, 279);
    for (int k = 0; k < 20; ++k) fill(60 + 25 * k, 100, 70 + 25 * k, 160);
    DocRuledLine l{}, t{}, r{}, b{};
    t.box = {20, 20, 579, 23}, b.box = {20, 276, 579, 279}, l.box = {20, 20, 23, 279}, r.box = {576, 20, 579, 279};
    const OcrBitImage page{300u | static_cast<uint32_t>(rb) << 16, static_cast<uint32_t>(h), bits.data(), 0, 0,
                           nullptr, 0};
    for (auto _ : state) {
        DocNode node{};
        node.border_left = &l, node.border_top = &t, node.border_right = &r, node.border_bottom = &b;
        node.box = {24, 24, 575, 275};
        OcrImageWindow win{bits.data() + static_cast<size_t>(24) * rb + 2, 560, 252, rb, 16, 24};
        uint8_t* owned = nullptr;
        benchmark::DoNotOptimize(remove_frame_lines(page, &win, &node, &owned));
        OCR_FREE(owned);
    }
}
BENCHMARK(BM_RemoveFrameLines);

}  // namespace

BENCHMARK_MAIN();
