// The segmentation exports on an A4 page at 400 dpi (3312 x 4677) of
// text-like boxes with a ruled line: text regions, text blocks, the tables
// and figures of the page, its nested segmentation, the text blocks of its
// boxes taken as recognised characters, and the same page at
// 200 dpi in colour through the colour segmentation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/ColorSegmentExports.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/NestedSegmentExports.h"
#include "ocr/base/LayoutResult.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/SegmentExports.h"
#include "ocr/base/TableFigureExport.h"
#include "ocr/Ryouiki/TextBlocks.h"

namespace {

constexpr int kSegW = 3312, kSegH = 4677, kSegRow = kSegW / 8;

std::vector<uint8_t> SegPage() {
    std::vector<uint8_t> p(static_cast<size_t>(kSegRow) * kSegH, 0);
    const auto set = [&](int x, int y) {
        p[static_cast<size_t>(y) * kSegRow + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    };
    for (int y = 300; y + 40 < kSegH - 300; y += 80)
        for (int x = 300; x + 36 < kSegW - 300; x += 48)
            for (int dy = 0; dy < 40; ++dy)
                for (int dx = 0; dx < 36; dx += 5) set(x + dx, y + dy);
    for (int x = 300; x < kSegW - 300; ++x)
        for (int dy = 0; dy < 4; ++dy) set(x, 250 + dy);
    return p;
}

OcrBitImage SegImage(const std::vector<uint8_t>& p) {
    return {400u | static_cast<uint32_t>(kSegRow) << 16, kSegH, p.data(), 0,
            static_cast<uint32_t>(kSegW - 1) | static_cast<uint32_t>(kSegH - 1) << 16, nullptr, 0};
}

void BM_SegmentRegions(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = SegPage();
    for (auto _ : state) {
        OcrTextCounts counts{};
        benchmark::DoNotOptimize(yobl_ocr_segment(SegImage(page), static_cast<uint32_t>(state.range(0)), &counts));
    }
}
BENCHMARK(BM_SegmentRegions)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SegmentTextBlocks(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = SegPage();
    for (auto _ : state) {
        OcrTextCounts counts{};
        benchmark::DoNotOptimize(yobl_ocr_textblock(SegImage(page), 4, &counts));
    }
}
BENCHMARK(BM_SegmentTextBlocks)->Unit(benchmark::kMillisecond);

void BM_TableFigure(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = SegPage();
    for (auto _ : state) {
        OcrLayoutResult result{};
        benchmark::DoNotOptimize(yobl_ocr_tablefigure(SegImage(page), &result));
        free_segment_result(&result);
    }
}
BENCHMARK(BM_TableFigure)->Unit(benchmark::kMillisecond);

void BM_NestedSegment(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = SegPage();
    for (auto _ : state) {
        OcrLayoutResult result{};
        benchmark::DoNotOptimize(yobl_ocr_segment3(SegImage(page), 4, 0, 1, nullptr, 50, &result));
        free_segment_result(&result);
    }
}
BENCHMARK(BM_NestedSegment)->Unit(benchmark::kMillisecond);

// The page's text-like boxes of the first rows (the argument) as recognised
// characters, a line end after each row, grouped into text blocks.
void BM_CharacterTextBlocks(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = SegPage();
    std::vector<OcrCharResult> chars;
    for (int y = 300, row = 0; y + 40 < kSegH - 300 && row < state.range(0); y += 80, ++row) {
        for (int x = 300; x + 36 < kSegW - 300; x += 48) {
            OcrCharResult c{};
            c.candidates[0] = {'a', 100};
            c.box = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + 35),
                     static_cast<uint16_t>(y + 39)};
            chars.push_back(c);
        }
        OcrCharResult end{};
        end.candidates[0] = {kOcrCodeLineEnd, 0};
        chars.push_back(end);
    }
    std::vector<uint32_t> flags(chars.size());
    for (auto _ : state) {
        Segment4Result result{};
        benchmark::DoNotOptimize(yobl_ocr_textblock_emf(SegImage(page), chars.data(),
                                                        static_cast<uint32_t>(chars.size()), 4, flags.data(), &result));
        yobl_ocr_free_segment4_emf_result(&result);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chars.size()));
}
BENCHMARK(BM_CharacterTextBlocks)->Arg(12)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);

// The page at half size as a bottom-up 24-bit DIB: dark boxes on a cream ground.
std::vector<uint8_t> ColourDib(const std::vector<uint8_t>& page) {
    const int w = kSegW / 2, h = kSegH / 2, stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + static_cast<size_t>(stride) * h);
    const int32_t header[3] = {40, w, h};
    std::memcpy(dib.data(), header, 12);
    dib[12] = 1, dib[14] = 24;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = dib.data() + 40 + static_cast<size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const bool ink = (page[static_cast<size_t>(2 * y) * kSegRow + (2 * x) / 8] >> (7 - (2 * x) % 8)) & 1;
            row[3 * x] = ink ? 90 : 200, row[3 * x + 1] = ink ? 40 : 235, row[3 * x + 2] = ink ? 30 : 245;
        }
    }
    return dib;
}

void BM_SegmentColour(benchmark::State& state) {
    global_data_init();
    plat::HMODULE module = plat::LoadLibraryA(KORVANE_OCR_BIN_DIR "/binarizer.dll");
    if (!module) {
        state.SkipWithError("no binarizer in the tree");
        return;
    }
    binarizer_binding.module = module;
    binarizer_binding.niblack_noise_remove_fast = plat::GetProcAddress(module, "Niblack_DeltaG_NoizeRemove_fast");
    binarizer_binding.free_bin_img = plat::GetProcAddress(module, "FreeBinImg");
    std::vector<uint8_t> dib = ColourDib(SegPage());
    DocumentImage page{sizeof(DocumentImage), dib.data(), 200, {0, 0, kSegW / 2 - 1, kSegH / 2 - 1}, nullptr, 0, 0};
    for (auto _ : state) {
        OcrTextCounts counts{};
        benchmark::DoNotOptimize(yobl_ocr_segment_color(&page, 4, &counts));
    }
    binarizer_binding = BinarizerBinding{};
    plat::FreeLibrary(module);
}
BENCHMARK(BM_SegmentColour)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
