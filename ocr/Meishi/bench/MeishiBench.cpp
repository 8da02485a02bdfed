// The card database reader and the scoring and ranking of its entries, on a
// database of 2000 cards with eight keywords each; and the document matching
// of a card drawn on an A4 page at 300 dpi (the field tests' Japanese card)
// against that database with the drawn card's own entry before it.
#include "ocr/KeyWord/tests/FieldForms.h"
#include "ocr/Meishi/MeishiMatch.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/EngineStart.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string& DbPath() {
    static const std::string path = [] {
        char name[] = "/tmp/kvr-meishi-bench-XXXXXX";
        const int fd = mkstemp(name);
        std::string text;
        for (int e = 0; e < 2000; ++e) {
            text += std::to_string(e) + " card\n";
            for (int k = 0; k < 8; ++k) text += std::to_string(1 + k % 3) + " word" + std::to_string(e * 8 + k) + "\n";
            text += "\n";
        }
        if (fd >= 0) {
            (void)!write(fd, text.data(), text.size());
            close(fd);
        }
        return std::string(name);
    }();
    return path;
}

void BM_ReadMeishiDb(benchmark::State& state) {
    for (auto _ : state) {
        YOBLOCR_KEYWORD* entries = nullptr;
        int32_t count = 0;
        MatchScore* scores = nullptr;
        if (mis_ReadMeishiDB(DbPath().c_str(), &entries, &count, &scores) != 0) state.SkipWithError("read failed");
        mis_FreeMeishiDB(entries, count, scores);
    }
}
BENCHMARK(BM_ReadMeishiDb);

void BM_ScoreAndRank(benchmark::State& state) {
    YOBLOCR_KEYWORD* entries = nullptr;
    int32_t count = 0;
    MatchScore* scores = nullptr;
    if (mis_ReadMeishiDB(DbPath().c_str(), &entries, &count, &scores) != 0) state.SkipWithError("read failed");
    for (auto _ : state) {
        match_score_entries(entries, count, scores);
        for (int32_t e = 0; e < count; ++e) scores[e].score = static_cast<uint32_t>((e * 7919) % 1001);
        MatchResult* result = nullptr;
        int32_t wanted = 10;
        mis_SetMatchResult(entries, count, scores, &result, &wanted);
        benchmark::DoNotOptimize(result);
        OCR_FREE(result);
    }
    mis_FreeMeishiDB(entries, count, scores);
}
BENCHMARK(BM_ScoreAndRank);

// The engine started with the tree's dictionaries, the card of seed 1 at 11
// points in the bench's Japanese face as a 24-bit DIB, and two working
// folders, each with its "meishi_db.txt": the card's own entry (its
// company's kind, department and the fax label) alone, and the same entry
// before the 2000 cards above.
struct CardPage {
    bool ok = false;
    plat::HMODULE engine = nullptr;
    std::vector<uint8_t> dib;
    DocumentImage image{};
    DocumentOptions options{};
    std::string folder[2];
    CardPage() {
        if (ocrtest::StartEngineFrom(KORVANE_OCR_BIN_DIR, &engine) != 0) return;
        const ocrtest::PageDrawer japanese(KORVANE_BENCH_FACE);
        if (!japanese.ok()) return;
        const fieldtest::FieldForm form = fieldtest::MakeFieldForm(fieldtest::Layout::CardJa, 1, japanese, 11, 300);
        const ocrtest::DrawnPage& p = form.page;
        dib = ocrtest::PageDib24(p);
        image = DocumentImage{sizeof(DocumentImage), dib.data(), 300,
                              {0, 0, static_cast<uint16_t>(p.width - 1), static_cast<uint16_t>(p.height - 1)},
                              nullptr, 0, 0};
        options.size = sizeof(DocumentOptions);
        options.categories = 0x0201FFFF;
        options.flags = 15;
        std::ostringstream others;
        others << std::ifstream(DbPath()).rdbuf();
        // 株式会社, 営業部.
        const std::string own = "1 Toyo Seiki\n2 \x8a\x94\x8e\xae\x89\xef\x8e\xd0\n1 \x89\x63\x8b\xc6\x95\x94\n1 FAX\n\n";
        for (int i = 0; i < 2; ++i) {
            char dir[] = "/tmp/kvr-meishi-page-bench-XXXXXX";
            if (!mkdtemp(dir)) return;
            folder[i] = dir;
            const std::string db = i == 0 ? own : own + others.str();
            std::FILE* f = std::fopen((folder[i] + "/meishi_db.txt").c_str(), "wb");
            if (!f) return;
            const bool written = std::fwrite(db.data(), 1, db.size(), f) == db.size();
            if (std::fclose(f) != 0 || !written) return;
        }
        ok = true;
    }
};

// The card page recognised and the entries of the working folder's database
// ranked by their keywords found on it, the best ten asked: 0 the card's
// entry alone, 1 before the 2000 cards.
void BM_CardDocumentMatching(benchmark::State& state) {
    static CardPage card;
    if (!card.ok) return state.SkipWithError("no engine or face");
    if (chdir(card.folder[state.range(0)].c_str()) != 0) return state.SkipWithError("no working folder");
    const DocumentInput input{&card.image, nullptr, 0};
    int32_t first = -1, entries = 0;
    uint32_t best = 0, chars = 0;
    for (auto _ : state) {
        DocumentStructure* doc = nullptr;
        MatchResult* result = nullptr;
        int32_t count = 10;
        const uint32_t r = document_matching_run(&input, &card.options, &doc, &result, &count);
        if (r != 0 || !result || count < 1) {
            OCR_FREE(result);
            if (doc) yobl_ocr_free_document_structure(doc, nullptr);
            return state.SkipWithError("the matching failed");
        }
        first = result[0].id, best = result[0].score, entries = count, chars = doc ? doc->char_count : 0;
        OCR_FREE(result);
        yobl_ocr_free_document_structure(doc, nullptr);
    }
    // The card ranked first and its score, the results given and the page's
    // characters.
    state.counters["first"] = first;
    state.counters["score"] = best;
    state.counters["results"] = entries;
    state.counters["chars"] = chars;
}
BENCHMARK(BM_CardDocumentMatching)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
