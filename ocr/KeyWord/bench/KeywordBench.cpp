// The page-level steps of the keyword extraction on an A4 form at 300 dpi
// drawn with FreeType (labels, amounts, dates and company lines over the
// page): the text and pattern images, the recognition of the page, the
// keyword matching over its characters, and the whole export's body; and the
// extended keyword export on drawn business forms (a Japanese and an English
// layout) with the extraction words of their fields.
#include "ocr/KeyWord/KeywordExtract.h"
#include "ocr/KeyWord/KeywordPage.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/KeyWord/tests/FieldForms.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/PageConversion.h"
#include "ocr/base/CompanionModules.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/MqdfParams.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "platform/module/Module.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>


namespace {

constexpr char kKeywords[] =
    "2\nAMOUNT\nR\nnum10\nper10\n0\n2\n\x8d\x87\x8c\x76\nTOTAL\n0\n1\n:\n"
    "DATE\nR\nnum01\n1 V\n*\x94\x4e*\x8c\x8e*\x93\xfa\n0\n0\n0\n";

struct Bench {
    bool ok = false;
    std::vector<uint8_t> dib;
    DocumentImage image{};
    DocumentOptions options{};
    Bench() {
        // The engine's dictionaries as its start loads them, the binariser
        // bound from the tree.
        if (global_data_init() != 1) return;
        code_page_bits = kCodePageShiftJis;
        const std::string dic = KORVANE_OCR_BIN_DIR "/";
        DictionarySet& set = engine_dictionary_set();
        std::memset(&set, 0, sizeof(set));
        set.has_sse2 = 1;
        std::vector<std::string> paths;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            paths.push_back(dic + n);
        const char* p[8];
        for (int i = 0; i < 8; ++i) p[i] = paths[static_cast<size_t>(i)].c_str();
        if (load_dictionary_set(p, 7, &set) != 0 || mqdf_load_params((dic + "3all_reduceM.mqdf").c_str(), &set.mqdf) != 0) {
            std::fprintf(stderr, "keyword bench: the dictionaries could not be loaded\n");
            return;
        }
        if (!binarizer_binding.module) {
            binarizer_binding.module = plat::LoadLibraryA((dic + "binarizer.dll").c_str());
            if (!binarizer_binding.module) return;
            binarizer_binding.niblack_noise_remove_fast =
                plat::GetProcAddress(binarizer_binding.module, "Niblack_DeltaG_NoizeRemove_fast");
            binarizer_binding.free_bin_img = plat::GetProcAddress(binarizer_binding.module, "FreeBinImg");
        }
        // Forty lines of labels and values.
        std::vector<std::u32string> lines;
        for (int i = 0; i < 10; ++i) {
            lines.push_back(U"合計 " + std::u32string(1, U'1' + i % 9) + U"2,345");
            lines.push_back(U"TOTAL: 6789" + std::u32string(1, U'0' + i % 10));
            lines.push_back(U"2024年" + std::u32string(1, U'1' + i % 9) + U"月10日 発行");
            lines.push_back(U"東京商事 株式会社 品名 数量");
        }
        const ocrtest::PageDrawer drawer(KORVANE_BENCH_FACE);
        if (!drawer.ok()) return;
        const ocrtest::DrawnPage page = drawer.Draw(lines, 11, 300, false);
        dib = ocrtest::PageDib24(page);
        image = DocumentImage{sizeof(DocumentImage), dib.data(), 300,
                              {0, 0, static_cast<uint16_t>(page.width - 1), static_cast<uint16_t>(page.height - 1)},
                              nullptr, 0, 0};
        options.size = sizeof(DocumentOptions);
        options.categories = 0x0201FFFF;
        options.flags = 1;
        char dir[] = "/tmp/kvr-keyword-bench-XXXXXX";
        if (!mkdtemp(dir) || chdir(dir) != 0) return;
        std::FILE* f = std::fopen("mitsumori_keyword.txt", "wb");
        if (!f) return;
        std::fwrite(kKeywords, 1, sizeof kKeywords - 1, f);
        std::fclose(f);
        ok = true;
    }
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

// The reduced page (scale 2) and its text image.
struct Prepared {
    void* dib = nullptr;
    DocumentImage input{};
    OcrBitImage text{};
    TextImgPara para{};
    explicit Prepared(const Bench& b) {
        dib = recognize_document_convert_dib(b.image.dib, 2);
        input = b.image;
        input.resolution = 150;
        int32_t w = 0, h = 0;
        std::memcpy(&w, static_cast<const uint8_t*>(dib) + 4, 4);
        std::memcpy(&h, static_cast<const uint8_t*>(dib) + 8, 4);
        input.region[2] = static_cast<uint16_t>(w - 1), input.region[3] = static_cast<uint16_t>((h < 0 ? -h : h) - 1);
        input.dib = dib;
    }
    ~Prepared() {
        free_image_records(&text, nullptr);
        OCR_FREE(dib);
    }
};

void BM_KeywordTextImages(benchmark::State& state) {
    Bench& b = TheBench();
    if (!b.ok) return state.SkipWithError("no engine or face");
    Prepared p(b);
    for (auto _ : state) {
        OcrBitImage text{}, pattern{};
        TextImgPara para{};
        if (convert_to_text_image(p.input, p.dib, &text, &para) ||
            extract_text_pattern_image(p.dib, 300, text, para, &pattern))
            return state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(pattern.pixels);
        free_image_records(&text, &pattern);
    }
}
BENCHMARK(BM_KeywordTextImages)->Unit(benchmark::kMillisecond);

void BM_KeywordRecognition(benchmark::State& state) {
    Bench& b = TheBench();
    if (!b.ok) return state.SkipWithError("no engine or face");
    Prepared p(b);
    if (convert_to_text_image(p.input, p.dib, &p.text, &p.para)) return state.SkipWithError("conversion failed");
    for (auto _ : state) {
        DocumentStructure doc{};
        if (ocr_character(p.text, b.options, p.para.scale, &doc, 2, nullptr, 0, 0))
            return state.SkipWithError("recognition failed");
        state.counters["chars"] = doc.char_count;
        for (uint32_t i = 0; i < doc.line_count; ++i) {
            OCR_FREE(doc.lines[i]->chars);
            OCR_FREE(doc.lines[i]);
        }
        for (uint32_t i = 0; i < doc.char_count; ++i) OCR_FREE(doc.chars[i]);
        OCR_FREE(doc.lines);
        OCR_FREE(doc.chars);
    }
}
BENCHMARK(BM_KeywordRecognition)->Unit(benchmark::kMillisecond);

void BM_KeywordMatching(benchmark::State& state) {
    Bench& b = TheBench();
    if (!b.ok) return state.SkipWithError("no engine or face");
    DocumentStructure* recognised = nullptr;
    DocumentImage* slot = &b.image;
    if (extract_keyword_run(&slot, &b.options, &recognised)) return state.SkipWithError("extraction failed");
    for (auto _ : state) {
        // The page's characters in a fresh document each time.
        DocumentStructure* doc = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
        doc->nodes = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
        doc->nodes[0] = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
        doc->node_count = 1;
        doc->root = doc->nodes[0];
        doc->chars = static_cast<DocChar**>(OCR_CALLOC(recognised->char_count + 1, sizeof(DocChar*)));
        for (uint32_t i = 0; i < recognised->char_count; ++i) {
            doc->chars[i] = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
            *doc->chars[i] = *recognised->chars[i];
            doc->chars[i]->block = nullptr;
        }
        doc->char_count = recognised->char_count;
        DocumentStructure none{};
        if (driven_extract_textblock(doc, &none, 300)) return state.SkipWithError("matching failed");
        benchmark::DoNotOptimize(doc->block_count);
        free_document_structure(doc, nullptr);
    }
    free_document_structure(recognised, nullptr);
}
BENCHMARK(BM_KeywordMatching)->Unit(benchmark::kMillisecond);

void BM_ExtractKeyword(benchmark::State& state) {
    Bench& b = TheBench();
    if (!b.ok) return state.SkipWithError("no engine or face");
    for (auto _ : state) {
        DocumentStructure* doc = nullptr;
        DocumentImage* slot = &b.image;
        if (extract_keyword_run(&slot, &b.options, &doc)) return state.SkipWithError("extraction failed");
        state.counters["regions"] = doc->root->block_count;
        free_document_structure(doc, nullptr);
    }
}
BENCHMARK(BM_ExtractKeyword)->Unit(benchmark::kMillisecond);

// Re-recognition of the text image's upper quarter, whole and restricted to
// the digits.
void BM_AreaReRecognition(benchmark::State& state) {
    Bench& b = TheBench();
    if (!b.ok) return state.SkipWithError("no engine or face");
    Prepared p(b);
    if (convert_to_text_image(p.input, p.dib, &p.text, &p.para)) return state.SkipWithError("conversion failed");
    const auto x2 = static_cast<uint16_t>(p.text.region_end & 0xFFFF);
    const auto y2 = static_cast<uint16_t>((p.text.region_end >> 16) / 4);
    const OcrBox rect{0, 0, x2, y2};
    const uint16_t digits[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    for (auto _ : state) {
        DocChar** chars = nullptr;
        int32_t n = 0;
        if (vda_ocr_text3(&p.text, &rect, &b.options, &chars, &n, state.range(0) ? digits : nullptr, 10))
            return state.SkipWithError("re-recognition failed");
        state.counters["chars"] = n;
        vda_FreeChars(chars, n);
    }
}
BENCHMARK(BM_AreaReRecognition)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The business forms of the field tests at 11 points, 300 dpi, seed 1: the
// Japanese invoice in the bench's Japanese face and the English invoice in
// DejaVu Sans, as 24-bit DIBs; "tokutei_keyword.txt" with their fields'
// extraction words in the bench's working folder, and the table library
// bound as the engine's start binds it (the export's layout pass finds the
// forms' tables).
struct FieldPages {
    bool ok = false;
    std::vector<uint8_t> dib[2];
    DocumentImage image[2]{};
    DocumentOptions options{};
    FieldPages() {
        if (!TheBench().ok) return;
        if (!tableocr_module) tableocr_module = plat::LoadLibraryA(KORVANE_OCR_BIN_DIR "/tableocr.dll");
        if (!tableocr_module) return;
        const ocrtest::PageDrawer japanese(KORVANE_BENCH_FACE), latin(KORVANE_BENCH_LATIN_FACE);
        if (!japanese.ok() || !latin.ok()) return;
        const fieldtest::Layout layouts[2] = {fieldtest::Layout::InvoiceJa, fieldtest::Layout::InvoiceEn};
        for (int i = 0; i < 2; ++i) {
            const fieldtest::FieldForm form = fieldtest::MakeFieldForm(layouts[i], 1, i == 0 ? japanese : latin, 11, 300);
            const ocrtest::DrawnPage& p = form.page;
            dib[i] = ocrtest::PageDib24(p);
            image[i] = DocumentImage{sizeof(DocumentImage), dib[i].data(), 300,
                                     {0, 0, static_cast<uint16_t>(p.width - 1), static_cast<uint16_t>(p.height - 1)},
                                     nullptr, 0, 0};
        }
        // Tables and the text recognition, as the field tests ask the export.
        options.size = sizeof(DocumentOptions);
        options.categories = 0x0201FFFF;
        options.flags = 5;
        const std::string words = fieldtest::ExtractionWords(false);
        std::FILE* f = std::fopen("tokutei_keyword.txt", "wb");
        if (!f) return;
        std::fwrite(words.data(), 1, words.size(), f);
        std::fclose(f);
        ok = true;
    }
};

// The extended keyword export on one form page (0 the Japanese invoice, 1 the
// English one): the page recognised with its tables, the extraction words
// matched and their label and value regions built.
void BM_ExtendedKeywordExport(benchmark::State& state) {
    static FieldPages pages;
    if (!pages.ok) return state.SkipWithError("no engine, face or table library");
    const DocumentImage& image = pages.image[state.range(0)];
    const DocumentInput input{&image, nullptr, 0};
    uint32_t regions = 0, labels = 0, values = 0;
    for (auto _ : state) {
        DocumentStructure* doc = nullptr;
        if (ext_extract_keyword_run(&input, &pages.options, &doc) != 0 || !doc || !doc->root) {
            if (doc) free_document_structure(doc, nullptr);
            return state.SkipWithError("the extraction failed");
        }
        regions = doc->root->block_count, labels = values = 0;
        for (uint32_t i = 0; i < regions; ++i) {
            labels += doc->root->blocks[i]->kind == 8;
            values += doc->root->blocks[i]->kind == 9;
        }
        free_document_structure(doc, nullptr);
    }
    // Every region, and the label and value regions among them (the rest
    // are the page's characters, one region each).
    state.counters["regions"] = regions;
    state.counters["labels"] = labels;
    state.counters["values"] = values;
}
BENCHMARK(BM_ExtendedKeywordExport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

