// Speed of the page steps of the document flow on an A4 page at 200 dpi
// drawn here: red-stamp detection, tables and figures of a colour page,
// the whole layout flow on the page's 1-bit twin, and the contrast-free and
// sub-pixel images of the colour page.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ocr/Color/TextImage.h"
#include "ocr/RecognizeDocument/DocumentFlow.h"
#include "ocr/RecognizeDocument/DocumentFlowSteps.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/RedStamp.h"
#include "ocr/RecognizeDocument/TableFigureColor.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

namespace {

using doctest_pages::ColourPage;
using doctest_pages::NewNode;

ColourPage& Page() {
    static ColourPage page = [] {
        ColourPage p(1654, 2339, 0xFFFFFF, 200);
        for (int y = 150; y + 24 <= 1500; y += 40)
            for (int x = 150; x + 20 <= 1500; x += 30) p.Fill(x, y, x + 19, y + 23, 0x202020, true);
        for (int k = 0; k < 6; ++k) p.Ring(300 + 200 * k, 1800, 50, 70, 0xD02020);  // stamps
        p.Ring(800, 2100, 0, 150, 0x2050C0);                                       // figure
        p.Fill(150, 1600, 1500, 1602, 0x000000, true);
        return p;
    }();
    return page;
}

void BM_DetectRedStamps(benchmark::State& state) {
    ColourPage& page = Page();
    OcrBitImage image = page.Image();
    LabelRect* comps = nullptr;
    int32_t count = 0, bands = 0;
    int32_t* band_index = nullptr;
    clabel_label_all(&comps, &count, image.pixels, page.w, page.h, page.ink_bytes, &bands, &band_index, nullptr);
    std::vector<LabelRect> base(comps, comps + count);
    OCR_FREE(comps);
    OCR_FREE(band_index);
    for (auto _ : state) {
        std::vector<LabelRect> list = base;
        OcrBox* out = nullptr;
        benchmark::DoNotOptimize(detect_red_stamps(page.dib.data(), image, list.data(), count, &out));
        OCR_FREE(out);
    }
}
BENCHMARK(BM_DetectRedStamps)->Unit(benchmark::kMillisecond);

void BM_TableFigureColor(benchmark::State& state) {
    global_data_init();
    ColourPage& page = Page();
    OcrBitImage image = page.Image();
    DocumentOptions options{};
    options.size = sizeof options;
    options.flags = 0x27;
    for (auto _ : state) {
        DocNode* root = NewNode({0, 0, static_cast<uint16_t>(page.w - 1), static_cast<uint16_t>(page.h - 1)});
        int32_t stop = 0;
        OcrBox* stamps = nullptr;
        benchmark::DoNotOptimize(table_figure_color(page.dib.data(), image, &options, root, &stop, nullptr, nullptr, &stamps, 2));
        OCR_FREE(stamps);
        free_layout_tree(nullptr, root);
    }
}
BENCHMARK(BM_TableFigureColor)->Unit(benchmark::kMillisecond);

void BM_LayoutFlowOneBit(benchmark::State& state) {
    global_data_init();
    ColourPage& page = Page();
    const int stride = page.ink_bytes;
    std::vector<uint8_t> dib(48 + static_cast<size_t>(stride) * page.h, 0);
    const int32_t v[] = {40, page.w, -page.h};
    std::memcpy(dib.data(), v, sizeof v);
    dib[12] = 1, dib[14] = 1;
    dib[40] = dib[41] = dib[42] = 0xFF;
    std::memcpy(dib.data() + 48, page.ink.data(), page.ink.size());
    const DocumentImage image{sizeof(DocumentImage), dib.data(), 200,
                              {0, 0, static_cast<uint16_t>(page.w - 1), static_cast<uint16_t>(page.h - 1)}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    DocumentOptions options{};
    options.size = sizeof options;
    options.categories = 0x1FFFF;
    options.flags = 0x4B;  // figures only: table look-ups need the table library
    for (auto _ : state) {
        DocumentStructure* doc = nullptr;
        benchmark::DoNotOptimize(recognize_document_run(nullptr, &input, &options, &doc, 0));
        free_document_structure(doc, nullptr);
    }
}
BENCHMARK(BM_LayoutFlowOneBit)->Unit(benchmark::kMillisecond);

// The page images of flag 0x200: the contrast-free image (text-image
// conversion at scale 1) and the sub-pixel image at the text scale.
void BM_ContrastFreeAndSubpixel(benchmark::State& state) {
    global_data_init();
    ColourPage& page = Page();
    document_flow_impl::WorkingInput w;
    w.image = DocumentImage{sizeof(DocumentImage), page.dib.data(), 200,
                            {0, 0, static_cast<uint16_t>(page.w - 1), static_cast<uint16_t>(page.h - 1)}, nullptr, 0, 0};
    for (auto _ : state) {
        OcrBitImage *text = nullptr, *contrast_free = nullptr, *subpixel = nullptr;
        TextImgPara para{};
        int text_flag = 0;
        benchmark::DoNotOptimize(document_flow_impl::binarize_page(w, page.dib.data(), 200, nullptr, &text, &para,
                                                                   &text_flag, &contrast_free, 1, 0));
        benchmark::DoNotOptimize(document_flow_impl::make_subpixel_text_image(w, page.dib.data(), 200, 0, &subpixel));
        document_flow_impl::free_image(text);
        document_flow_impl::free_image(contrast_free);
        document_flow_impl::free_image(subpixel);
    }
}
BENCHMARK(BM_ContrastFreeAndSubpixel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
