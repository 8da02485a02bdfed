// A page of text read end to end through yobl_ocr_text3 with the tree's
// dictionaries: Latin (DejaVu Serif, 12 pt, 300 dpi, 12 lines) and Japanese
// (VL Gothic, 12 pt, 300 dpi, 8 lines); and a newspaper-like page split
// into articles through yobl_ocr_segment_article.
#include "ocr/base/ArticleSegment.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/ResultSearch.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/OrientocrLibrary.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ProgressFn = int (*)(int, void*);
using Text3Fn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, ProgressFn, OcrTextCounts*, const uint16_t*,
                             uint32_t);
using ResultFn = uint32_t (*)(OcrResultSet*);
using EvalFn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, ProgressFn, OcrTextEvaluation*);
using SegmentArticleFn = uint32_t (*)(OcrBitImage, OcrBlockResult**, uint32_t*, ArticleSet*);
using SegmentArticleFreeFn = uint32_t (*)(OcrBlockResult*, ArticleSet*);

// Loads the engine library, looks up its exports and starts it. Members are initialised in the
// order they are declared, so e has to stand before the entries that are fetched through it.
struct Engine {
    ocrtest::Orientocr e{KORVANE_OCR_BIN_DIR};
    Text3Fn text3 = e.Entry<Text3Fn>("yobl_ocr_text3");
    ResultFn result = e.Entry<ResultFn>("yobl_ocr_result");
    EvalFn eval = e.Entry<EvalFn>("yobl_ocr_eval_text");
    SegmentArticleFn segment_article = e.Entry<SegmentArticleFn>("yobl_ocr_segment_article");
    SegmentArticleFreeFn segment_article_free = e.Entry<SegmentArticleFreeFn>("yobl_ocr_segment_article_free");
    // Any value but 0 means not started. It begins at 1 so that a library without the init entry
    // also counts as a failure.
    uint32_t start = 1;
    Engine() {
        const std::string dir = std::string(KORVANE_OCR_BIN_DIR) + "/";
        std::vector<std::string> p;
        // The order is that of the init call below, which takes the paths by index: four files of
        // the main dictionary, then two for each user dictionary.
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + n);
        if (!e.init) return;
        start = e.init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                       p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
        // Tried only after init succeeded, and its answer replaces the first one, so start is 0
        // only when both steps worked.
        if (start == 0) start = e.initMqdf((dir + "3all_reduceM.mqdf").c_str());
    }
};

// The engine is built at the first call, which happens inside a benchmark and so after main has
// set KORVANE_ROOT. All benchmarks share it, and loading the dictionaries stays out of their timed
// loops. A failed start is not tried again: each benchmark then reports the error and skips.
Engine& TheEngine() {
    static Engine engine;
    return engine;
}

// Draws the lines once and times recognition plus fetching the result. The category goes to the
// engine unchanged.
void ReadPage(benchmark::State& state, const std::string& face, const std::vector<std::u32string>& lines,
              uint32_t category) {
    Engine& engine = TheEngine();
    if (engine.start != 0 || !engine.text3) {
        state.SkipWithError("the engine did not start with the tree's dictionaries");
        return;
    }
    const ocrtest::PageDrawer drawer(face);
    const ocrtest::DrawnPage page = drawer.Draw(lines, 12, 300, false);
    // Ample room: the largest page here has 12 lines of 45 characters, 540 in all.
    std::vector<OcrCharResult> chars(8192);
    size_t characters = 0;
    // Counts the characters drawn, spaces included, not those recognised, so the rate does not
    // move with the quality of the reading.
    for (const auto& l : lines) characters += l.size();
    for (auto _ : state) {
        OcrTextCounts counts{};
        if (engine.text3(page.Image(), 0, category, 0, nullptr, &counts, nullptr, 0) != 0) {
            state.SkipWithError("recognition failed");
            return;
        }
        // The recognition call hands back counts only; the characters are fetched by this second
        // call into the caller's buffer. The set is filled in anew for each iteration so that
        // char_count again states the full capacity of 8192 on entry.
        OcrResultSet set{nullptr, 0, chars.data(), static_cast<uint32_t>(chars.size()), nullptr, 0, nullptr, 0};
        engine.result(&set);
        benchmark::DoNotOptimize(set.char_count);
    }
    // The library divides a rate counter by the measured time: 540 characters over 10 iterations
    // in 2 seconds show as 2700 per second.
    state.counters["chars/s"] =
        benchmark::Counter(static_cast<double>(characters) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_LatinPage(benchmark::State& state) {
    std::vector<std::u32string> lines;
    for (int i = 0; i < 12; ++i) lines.push_back(U"The quick brown fox jumps over 1234 lazy dogs");
    ReadPage(state, std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf", lines, 0x00010380);
}
BENCHMARK(BM_LatinPage)->Unit(benchmark::kMillisecond);

// Eight lines of 19 characters, 152 in all; a U literal holds one element per code point, so
// size() counts characters.
void BM_JapanesePage(benchmark::State& state) {
    std::vector<std::u32string> lines;
    for (int i = 0; i < 8; ++i) lines.push_back(U"日本語の文字を読む東京から大阪まで回る");
    ReadPage(state, KORVANE_HELD_OUT_JAPANESE_FACE, lines, 0x0001FFFF);
}
BENCHMARK(BM_JapanesePage)->Unit(benchmark::kMillisecond);

// A monospaced page read on its character grid (the lenient equal-pitch form).
void BM_MonospacedPageOnGrid(benchmark::State& state) {
    std::vector<std::u32string> lines;
    for (int i = 0; i < 12; ++i) lines.push_back(U"FORM 1234 NAME CODE 5678 DATE 90");
    // The category is that of BM_LatinPage with 0x08000000 added.
    ReadPage(state, std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSansMono.ttf", lines, 0x08010380);
}
BENCHMARK(BM_MonospacedPageOnGrid)->Unit(benchmark::kMillisecond);

// The Latin page through the evaluation export, which rates every hypothesis.
void BM_LatinPageEvaluated(benchmark::State& state) {
    // Text, typeface, size and category match BM_LatinPage, so the two times can be set side by
    // side. ReadPage is not used because this export has another signature and hands its lines
    // back in allocated memory.
    Engine& engine = TheEngine();
    if (engine.start != 0 || !engine.eval) {
        state.SkipWithError("the engine did not start with the tree's dictionaries");
        return;
    }
    std::vector<std::u32string> lines;
    for (int i = 0; i < 12; ++i) lines.push_back(U"The quick brown fox jumps over 1234 lazy dogs");
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf");
    const ocrtest::DrawnPage page = drawer.Draw(lines, 12, 300, false);
    for (auto _ : state) {
        OcrTextEvaluation evaluation{};
        if (engine.eval(page.Image(), 0, 0x00010380, 0, nullptr, &evaluation) != 0) {
            state.SkipWithError("evaluation failed");
            return;
        }
        benchmark::DoNotOptimize(evaluation.line_count);
        // The caller owns the result. The detail blocks go first, since their pointers are stored
        // in the lines array released after them.
        for (int32_t i = 0; i < evaluation.line_count; ++i) std::free(evaluation.lines[i].detail);
        std::free(evaluation.lines);
    }
}
BENCHMARK(BM_LatinPageEvaluated)->Unit(benchmark::kMillisecond);

// An A4 page at 300 dpi of six articles (a title over four lines of text)
// in two columns, horizontal rules between the rows, a vertical rule
// between the columns.
void BM_ArticlePage(benchmark::State& state) {
    Engine& engine = TheEngine();
    if (engine.start != 0 || !engine.segment_article) {
        state.SkipWithError("the engine did not start with the tree's dictionaries");
        return;
    }
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf");
    const ocrtest::DrawnPage title = drawer.Draw({U"Harbour"}, 30, 300, false);
    const ocrtest::DrawnPage text = drawer.Draw(
        {U"the ferry leaves at nine", U"from the north pier and", U"returns before noon on", U"weekdays all summer"}, 9,
        300, false);
    ocrtest::DrawnPage page;
    // Rows are padded to 32 bits: (2480 + 31) / 32 = 78 words, or 312 bytes.
    page.width = 2480, page.height = 3508, page.row_bytes = (page.width + 31) / 32 * 4;
    page.bits.assign(static_cast<size_t>(page.row_bytes) * page.height, 0);
    // Copies only the set bits of a piece, so what is already on the page is kept. The leftmost
    // pixel is the top bit of a byte: px = 10 is byte 1, mask 0x20.
    auto put = [&page](const ocrtest::DrawnPage& piece, int x, int y) {
        for (int py = 0; py < piece.height; ++py)
            for (int px = 0; px < piece.width; ++px)
                if (piece.bits[static_cast<size_t>(py) * piece.row_bytes + px / 8] & (0x80 >> (px % 8)))
                    page.Set(x + px, y + py);
    };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            // Columns start at x = 40 and 1280, rows at y = 40, 1140 and 2240. Within an article
            // the title is at the top, the text 230 pixels lower and the rule 1000 lower, 100
            // above the next row.
            const int x = 40 + col * 1240, y = 40 + row * 1100;
            put(title, x + 100, y);
            put(text, x, y + 230);
            // The last row has no rule, as nothing follows it.
            if (row < 2) page.Fill(x + 40, y + 1000, x + 1100, y + 1002);
        }
    // Runs in the gap between the left column's rules, which end at x = 1140, and the right
    // column, which starts at 1280.
    page.Fill(1237, 40, 1242, 3400);
    // The trace goes to the working folder: the benchmark's own.
    const std::filesystem::path old = std::filesystem::current_path();
    // main has given the variable a value before any benchmark runs, so getenv does not return
    // null here.
    std::filesystem::current_path(std::getenv("KORVANE_ROOT"));
    for (auto _ : state) {
        OcrBlockResult* blocks = nullptr;
        uint32_t count = 0;
        ArticleSet set{};
        if (engine.segment_article(page.Image(), &blocks, &count, &set) != 0) {
            // A break, not a return: the former working folder must be restored after the loop on
            // failure too.
            state.SkipWithError("article segmentation failed");
            break;
        }
        benchmark::DoNotOptimize(set.count);
        // The blocks and the article set were filled by one call and are released together.
        engine.segment_article_free(blocks, &set);
    }
    std::filesystem::current_path(old);
}
BENCHMARK(BM_ArticlePage)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN because the folder and the variable must exist before the
// first benchmark starts the engine.
int main(int argc, char** argv) {
    // The engine's state goes to a folder of the benchmark's own, never the user's.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "korvane-ocr-bench";
    std::filesystem::create_directories(root);
    // The final 0 keeps a value that the environment already holds.
    setenv("KORVANE_ROOT", root.c_str(), 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
