// The page-processing steps of the conversions on an A4 page at 300 dpi of
// drawn text: the grey text image, the stroke-edge image on one and four
// threads, the edge operators with Otsu and the mask, the interpolated
// 1-bit conversion, the grey conversions, and the colour-plane text image.
#include "ocr/Color/ColourTextImage.h"
#include "ocr/Color/EdgeOperators.h"
#include "ocr/Color/GrayConvert.h"
#include "ocr/Color/StrokeEdge.h"
#include "ocr/Color/TextImage.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "platform/base/Bitmap.h"

#include "../tests/TestPages.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi

const testpage::Grey& Page() {
    // Drawn once on first use and then shared by the benchmarks, as drawing a full page is not
    // part of what they measure.
    static const testpage::Grey page = [] {
        testpage::Grey p(kWidth, kHeight, 4, 235);
        // The 60 lines are 52 pixels apart; the last one is placed at y = 200 + 59 * 52 = 3268,
        // above the page's end at 3508.
        for (int line = 0; line < 60; ++line)
            testpage::DrawText(p, "The scanner feeds the page; the engine reads 0123456789 words.", 10, 300, 150,
                               200 + line * 52, 20);
        return p;
    }();
    return page;
}

// The nesting merge for the benchmark: every box is kept (the engine's own
// merge is measured with its own code).
int KeepAll(const LabelRect* rects, uint16_t count, LabelRect** out, uint16_t* out_count) {
    // *out must already have room for count records: the contents are filled in and the pointer
    // stays as it was.
    std::memcpy(*out, rects, count * sizeof(LabelRect));
    *out_count = count;
    return 0;
}

void BM_GrayToTextImage(benchmark::State& state) {
    const testpage::Grey& page = Page();
    TextImgPara p{};
    uint32_t tw, th, size;
    // Gives the size of the result, which the buffer below needs. The parameters are the same for
    // each pass, so they are worked out outside the loop.
    yobl_ocr_ExtractTextPara(300, kWidth, kHeight, &p, &tw, &th, &size);
    std::vector<uint8_t> text(size);
    for (auto _ : state) {
        const uint32_t rc = gray_to_text_image(page.pixels.data(), kWidth, kHeight, 0, p, text.data(), KeepAll);
        benchmark::DoNotOptimize(rc);
    }
}
BENCHMARK(BM_GrayToTextImage)->Unit(benchmark::kMillisecond);

// The colour-plane route on the page as a 24-bit bitmap of dark blue ink on
// a cream ground, with the edge stage at full size and reduced by 2.
void BM_ColourTextImage(benchmark::State& state) {
    // The thread binding is loaded before the global state is set up, and the two are undone in
    // reverse order after the loop.
    dyn_pthread_load(KORVANE_OCR_BIN_DIR);
    global_data_init();
    const testpage::Grey& page = Page();
    plat::BITMAPINFOHEADER hd{};
    hd.biSize = 40;
    hd.biWidth = kWidth;
    hd.biHeight = kHeight;
    hd.biPlanes = 1;
    hd.biBitCount = 24;
    // Bitmap rows are padded to a multiple of 4 bytes; 2480 * 3 = 7440 already is one, so this
    // width adds no padding.
    const size_t stride = static_cast<size_t>((kWidth * 3 + 3) & ~3);
    std::vector<uint8_t> bits(stride * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // c is the darkness of the pixel, from 0 to 255, and the bytes follow in blue, green,
            // red order. Paper of grey 235 gives c = 20 and the bytes 196, 224, 232; full black
            // gives 140, 30, 20.
            const int c = 255 - page.at(x, y);
            uint8_t* px = &bits[y * stride + 3 * x];
            px[0] = static_cast<uint8_t>(200 - 60 * c / 255);
            px[1] = static_cast<uint8_t>(240 - 210 * c / 255);
            px[2] = static_cast<uint8_t>(250 - 230 * c / 255);
        }
    TextImgPara p{};
    uint32_t tw, th, size;
    yobl_ocr_ExtractTextPara(300, kWidth, kHeight, &p, &tw, &th, &size);
    std::vector<uint8_t> text(size);
    for (auto _ : state) {
        const uint32_t rc =
            bitmap_to_text_image(&hd, bits.data(), 0, p, text.data(), static_cast<int>(state.range(0)), 1);
        benchmark::DoNotOptimize(rc);
    }
    global_data_release();
    dyn_pthread_unload();
}
BENCHMARK(BM_ColourTextImage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrokeEdge(benchmark::State& state) {
    dyn_pthread_load(KORVANE_OCR_BIN_DIR);
    global_data_init();
    std::vector<uint8_t> grey(static_cast<size_t>(kWidth) * kHeight);
    // Copied row by row because the page has its own stride, while stroke_edge_image is told only
    // the width and so gets rows of exactly kWidth bytes.
    for (int y = 0; y < kHeight; ++y) std::memcpy(&grey[static_cast<size_t>(y) * kWidth], &Page().pixels[static_cast<size_t>(y) * Page().stride], kWidth);
    for (auto _ : state) {
        uint8_t* image = nullptr;
        LabelRect* rects = nullptr;
        uint16_t n = 0;
        stroke_edge_image(grey.data(), kWidth, kHeight, &image, &rects, &n, 0x10, static_cast<int>(state.range(0)));
        // Both results belong to the caller and are freed in each pass, otherwise memory would
        // grow with the number of iterations.
        OCR_FREE(image);
        OCR_FREE(rects);
    }
    global_data_release();
    dyn_pthread_unload();
}
// One and four threads. Wall time is used because the library's default CPU time covers the
// calling thread and would miss the work of the others.
BENCHMARK(BM_StrokeEdge)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EdgeOtsuMask(benchmark::State& state) {
    std::vector<uint8_t> grey(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) std::memcpy(&grey[static_cast<size_t>(y) * kWidth], &Page().pixels[static_cast<size_t>(y) * Page().stride], kWidth);
    // The flags 0, 4, 8 and 12 select the operator; it is looked up once, so the loop times just
    // the image steps.
    const EdgeOperator op = edge_operator_for_flags(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        uint8_t *edge = nullptr, *mask = nullptr;
        int word;
        op(grey.data(), kWidth, kHeight, &edge, &word);
        const int t = otsu_threshold_image(edge, kWidth, kHeight, nullptr, nullptr);
        // The threshold does not go below 100: an Otsu value of 60 is raised to 100, while 140 is
        // used as it is.
        binarize_at_least(edge, kWidth, kHeight, t < 100 ? 100 : t, &mask);
        OCR_FREE(edge);
        OCR_FREE(mask);
    }
}
BENCHMARK(BM_EdgeOtsuMask)->Arg(0)->Arg(4)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_GrayToBinImg(benchmark::State& state) {
    // The reduced grey image of a 300 dpi page at the 176+ dpi row (scale 2).
    const int w = kWidth / 2, h = kHeight / 2, stride = (w + 3) & ~3;
    std::vector<uint8_t> grey(static_cast<size_t>(stride) * h);
    // Takes every second pixel of every second row. The last reads are column 2 * 1239 = 2478 and
    // row 2 * 1753 = 3506, both still on the page.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) grey[static_cast<size_t>(y) * stride + x] = Page().at(2 * x, 2 * y);
    BinImgPara p{};
    uint32_t ow, oh, size;
    yobl_ocr_GrayToBinImgPara(200, w, h, &p, &ow, &oh, &size);
    std::vector<uint8_t> out(size);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            yobl_ocr_GrayToBinImg(grey.data(), w, h, p.global_weight, p.scale, p.window, p.local_weight, out.data()));
}
BENCHMARK(BM_GrayToBinImg)->Unit(benchmark::kMillisecond);

void BM_GreyConversions(benchmark::State& state) {
    const int stride = (kWidth + 3) & ~3;
    // Three bytes for each pixel of the padded width make 7440 bytes a row, which is also the row
    // length of a 24-bit bitmap this wide, so one buffer serves both conversions.
    std::vector<uint8_t> colour(static_cast<size_t>(stride) * 3 * kHeight, 180), grey(static_cast<size_t>(stride) * kHeight);
    plat::BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = kWidth;
    h.biHeight = kHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    for (auto _ : state) {
        // Argument 0 runs the conversion that is told just the width and height, argument 1 the
        // one that also gets the bitmap header.
        if (state.range(0) == 0)
            yobl_ocr_ColorToGrayImg(colour.data(), kWidth, kHeight, grey.data());
        else
            yobl_ocr_BitmapToGrayImg(&h, colour.data(), grey.data());
        benchmark::DoNotOptimize(grey.data());
    }
}
BENCHMARK(BM_GreyConversions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
