// Page-layout steps on an A4 page at 400 dpi (3307 x 4677): the run count
// that decides whether a page is busy, the photo-area painting on a page
// with a dithered photograph, the density resampling to half size, the
// text-area division of the page's text, the whole layout analysis of the
// page at 300 dpi, and the grey-window threshold of a colour plane.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ocr/Color/GreyWindow.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/Ryouiki/LayoutAnalysis.h"
#include "ocr/Ryouiki/PhotoAreas.h"
#include "ocr/Ryouiki/TextAreaDivision.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/Bitmap.h"

#include <cstring>

namespace {

constexpr int kW = 3312, kH = 4677, kRow = kW / 8;

// Text-like boxes over the page and a dithered 1200 x 900 photograph.
std::vector<uint8_t> BusyPage() {
    std::vector<uint8_t> p(static_cast<size_t>(kRow) * kH, 0);
    const auto set = [&](int x, int y) { p[static_cast<size_t>(y) * kRow + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
    for (int y = 200; y + 45 < kH - 200; y += 70)
        for (int x = 200; x + 40 < kW - 200; x += 55)
            for (int dy = 0; dy < 45; ++dy)
                for (int dx = 0; dx < 40; dx += 4) set(x + dx, y + dy);
    for (int y = 1000; y < 1900; ++y)
        for (int x = 600; x < 1800; ++x)
            if ((x * 7 + y * 13) % 5 < 2 + (x - 600) / 400) set(x, y);
    return p;
}

void BM_CountRuns(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = BusyPage();
    uint32_t runs = 0;
    for (auto _ : state) {
        pad_count_runs(page.data(), kW, kH, &runs);
        benchmark::DoNotOptimize(runs);
    }
}
BENCHMARK(BM_CountRuns)->Unit(benchmark::kMillisecond);

void BM_DrawBlack(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = BusyPage();
    std::vector<uint8_t> work;
    for (auto _ : state) {
        work = page;
        benchmark::DoNotOptimize(pad_draw_black(work.data(), kW, kH, 400));
    }
}
BENCHMARK(BM_DrawBlack)->Unit(benchmark::kMillisecond);

void BM_ResampleHalf(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = BusyPage();
    const int w = kW / 2, h = kH / 2;
    std::vector<uint8_t> out(static_cast<size_t>((w + 7) / 8) * h);
    for (auto _ : state) {
        bitimage_resample_by_density(page.data(), kW, kH, 1, out.data(), w, h, 1, 0.0f);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ResampleHalf)->Unit(benchmark::kMillisecond);

void BM_DivideTextArea(benchmark::State& state) {
    global_data_init();
    std::vector<uint8_t> page = BusyPage();
    // Only the text: clear the photograph.
    for (int y = 1000; y < 1900; ++y) std::memset(page.data() + static_cast<size_t>(y) * kRow + 600 / 8, 0, 1200 / 8);
    const OcrBitImage image{400u | static_cast<uint32_t>(kRow) << 16, kH, page.data(), 0, 0, nullptr, 0};
    TextAreaRecord area{};
    area.dir = 0;
    area.x0 = 200, area.y0 = 200, area.x1 = kW - 200, area.y1 = kH - 200;
    for (auto _ : state) {
        int n = 0;
        OcrBox* boxes = nullptr;
        int32_t* sizes = nullptr;
        benchmark::DoNotOptimize(divide_textarea2({image, &area, 1, 0, &n, &boxes, &sizes}));
        OCR_FREE(boxes);
        OCR_FREE(sizes);
    }
}
BENCHMARK(BM_DivideTextArea)->Unit(benchmark::kMillisecond);

void BM_LayoutAnalysis(benchmark::State& state) {
    global_data_init();
    // The busy page as a 300-dpi bottom-up DIB (rows 32-bit aligned).
    const std::vector<uint8_t> page = BusyPage();
    const int w = kW * 3 / 4, h = kH * 3 / 4, row = (w + 31) / 32 * 4;
    std::vector<uint8_t> dib(48 + static_cast<size_t>(row) * h, 0);
    plat::BITMAPINFOHEADER hdr{};
    hdr.biSize = 40, hdr.biWidth = w, hdr.biHeight = h, hdr.biPlanes = 1, hdr.biBitCount = 1;
    std::memcpy(dib.data(), &hdr, 40);
    dib[40] = dib[41] = dib[42] = 255;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = x * 4 / 3, sy = y * 4 / 3;
            if ((page[static_cast<size_t>(sy) * kRow + sx / 8] >> (7 - sx % 8)) & 1)
                dib[48 + static_cast<size_t>(h - 1 - y) * row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    ColorPageRecord record{};
    record.dib = dib.data();
    record.resolution = 300;
    record.region_end = static_cast<uint32_t>(w - 1) | static_cast<uint32_t>(h - 1) << 16;
    const LayoutOptions options{4, {}};
    for (auto _ : state) {
        DocumentStructure* doc = nullptr;
        benchmark::DoNotOptimize(ocr_layout_analysis(&record, &options, &doc));
        free_document_structure(doc, nullptr);
    }
}
BENCHMARK(BM_LayoutAnalysis)->Unit(benchmark::kMillisecond);

void BM_GreyWindowOtsu(benchmark::State& state) {
    // One colour plane of a 1000 x 1000 window.
    std::vector<uint8_t> plane(1000 * 1000);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    int high = 0, low = 0;
    float sep = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(gray_window_otsu(plane.data(), 1000, 0, 0, 0, 999, 999, 0.5, &high, &low, &sep));
}
BENCHMARK(BM_GreyWindowOtsu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
