// The orientation decision's page preparation on an A4 page at 300 dpi
// (2480 x 3508 grey pixels): a clean text page, a busy page that is
// smoothed and binarised again by the automatic binarisation engine, and
// the two binarisations alone on the reduced page.
#include "plugins/OnxipDetectOrientation/decision/Stages.h"
#include "plugins/OnxipDetectOrientation/lines/ConfidenceCombination.h"
#include "plugins/OnxipDetectOrientation/lines/LineScoring.h"
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"
#include "plugins/OnxipDetectOrientation/prepare/PagePreparation.h"
#include "plugins/OnxipDetectOrientation/services/AutoBinarize.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"
#include "plugins/OnxipDetectOrientation/decision/PageDirection.h"
#include "plugins/OnxipDetectOrientation/ocr/OcrBinding.h"
#include "plugins/OnxipDetectOrientation/tests/DrawnText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Both sides are multiples of 4, so the reduced page used below is exactly 620 x 877 with no
// column or row cut off. A size that is no multiple of 4 would lose its last pixels in the integer
// divisions.
constexpr int32_t kWidth = 2480, kHeight = 3508, kDpi = 300;

// Each 14-pixel cell is one glyph: three solid columns as a stem, then eleven columns inked only
// at j = 0, 13, 26 and 39, which gives four thin bars. Every fourth cell stays blank as a word
// gap. The generator has a fixed seed, so every run measures the same page.
std::vector<uint8_t> TextPage() {
    std::vector<uint8_t> page(static_cast<size_t>(kWidth) * kHeight);
    std::mt19937 rng(1);
    // rng() % 13 is 0 to 12, so the paper lies between 228 and 240, far from the ink value 35.
    for (auto& v : page) v = static_cast<uint8_t>(228 + rng() % 13);
    // The first line starts at row 300 and the last at 3090 (3090 + 40 < 3208, while 3180 + 40 is
    // not), which makes 32 lines of 40 rows.
    for (int32_t y = 300; y + 40 < kHeight - 300; y += 90)
        for (int32_t x = 250; x < kWidth - 250; ++x)
            if ((x / 14) % 4 != 3)
                for (int32_t j = 0; j < 40; j += ((x % 14) < 3 ? 1 : 13)) page[static_cast<size_t>(y + j) * kWidth + x] = 35;
    return page;
}

// Each pixel is dark (60 to 99) or bright (190 to 239) independently of its neighbours, so there
// are no strokes or flat areas. The conditional operator fixes the order of the draws, and with
// the fixed seed the page is the same in each run.
std::vector<uint8_t> BusyPage() {
    std::vector<uint8_t> page(static_cast<size_t>(kWidth) * kHeight);
    std::mt19937 rng(2);
    for (auto& v : page) v = static_cast<uint8_t>(rng() % 2 ? 60 + rng() % 40 : 190 + rng() % 50);
    return page;
}

// The page maker comes in as a function pointer, so one body serves both captured benchmarks. The
// helper is loaded before the loop, which keeps its cost out of the figures.
void Prepare(benchmark::State& state, std::vector<uint8_t> (*make)()) {
    if (Binarization::LoadOnxHelper() != 0) {
        state.SkipWithError("OnxHelper cannot be loaded");
        return;
    }
    const std::vector<uint8_t> original = make();
    std::vector<uint8_t> page = original, packed(original.size());
    int32_t noisy = 0;
    for (auto _ : state) {
        // The copy of about 8.7 million bytes is kept out of the measured time. Without a fresh
        // copy, later iterations would prepare a page that is already smoothed.
        state.PauseTiming();
        page = original;  // the busy page is smoothed in place
        state.ResumeTiming();
        int32_t factor = 0;
        // The preparation hands back two heap buffers that the caller owns and must release with
        // std::free in each iteration. They start as null, which free accepts.
        uint8_t *grey = nullptr, *bw = nullptr;
        orient::prepare_page_for_recognition(page.data(), packed.data(), kWidth, kHeight, kDpi, kWidth, &noisy,
                                             &factor, &grey, &bw);
        benchmark::DoNotOptimize(bw);
        std::free(grey);
        std::free(bw);
    }
    // This is the value of the last iteration; it shows in the output how the preparation judged
    // the page, and so which kind of work was timed.
    state.counters["noisy"] = noisy;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(original.size()));
}
BENCHMARK_CAPTURE(Prepare, TextPage, &TextPage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Prepare, BusyPage, &BusyPage)->Unit(benchmark::kMillisecond);

// The reduced page (factor 4) of each page kind.
std::vector<uint8_t> Reduced(const std::vector<uint8_t>& page) {
    const int32_t rw = kWidth / 4, rh = kHeight / 4;
    std::vector<uint8_t> r(static_cast<size_t>(rw) * rh);
    // Takes the top left pixel of each 4 x 4 block without averaging, so the noise keeps its full
    // contrast: reduced pixel (10, 2) is page pixel (40, 8).
    for (int32_t y = 0; y < rh; ++y)
        for (int32_t x = 0; x < rw; ++x) r[static_cast<size_t>(y) * rw + x] = page[static_cast<size_t>(4 * y) * kWidth + 4 * x];
    return r;
}

// The input is const and the output buffer is reused, so nothing has to be restored between
// iterations and the loop times the binarisation alone.
void LocalContrastOf(benchmark::State& state, const std::vector<uint8_t>& r) {
    std::vector<uint8_t> out(r.size());
    for (auto _ : state) {
        orient::binarize_local_contrast(kWidth / 4, kHeight / 4, r.data(), out.data(), 0.1);
        benchmark::DoNotOptimize(out.data());
    }
}
// The page is drawn and reduced while the argument is evaluated, before the timed loop starts.
void LocalContrast(benchmark::State& state) { LocalContrastOf(state, Reduced(TextPage())); }
BENCHMARK(LocalContrast)->Unit(benchmark::kMillisecond);
// The second pass's inverted page of paper without text: every pixel is
// below 200 and judged.
void LocalContrastInvertedPaper(benchmark::State& state) {
    std::vector<uint8_t> r(static_cast<size_t>(kWidth / 4) * (kHeight / 4));
    std::mt19937 rng(3);
    // Paper of 228 to 240 becomes 15 to 27 when inverted.
    for (auto& v : r) v = static_cast<uint8_t>(255 - (228 + rng() % 13));
    LocalContrastOf(state, r);
}
BENCHMARK(LocalContrastInvertedPaper)->Unit(benchmark::kMillisecond);

void AutoBinarize(benchmark::State& state) {
    if (Binarization::LoadOnxHelper() != 0) {
        state.SkipWithError("OnxHelper cannot be loaded");
        return;
    }
    const std::vector<uint8_t> r = Reduced(BusyPage());
    std::vector<uint8_t> out(r.size());
    for (auto _ : state) {
        int32_t work[orient::kWorkWords] = {};
        // The height stands between the two buffers and the width after them, whereas
        // binarize_local_contrast takes the width first. Both are plain integers, so a swap would
        // compile without a word.
        orient::auto_binarize(out.data(), kHeight / 4, r.data(), kWidth / 4, orient::AutoBinarizeParams{}, work);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(AutoBinarize)->Unit(benchmark::kMillisecond);

// The page stages after the preparation on the prepared text page: the
// pages of one pass, and what the stages make of them.
struct StagePages {
    // The order of declaration matters: packed takes its size from page, so page must be
    // initialised before it.
    std::vector<uint8_t> page = TextPage(), packed = std::vector<uint8_t>(page.size()), raw, cleaned;
    uint8_t *grey = nullptr, *bw = nullptr;
    // Holds pointers into the vectors and buffers of this object, so the object is used where it
    // was made and not copied; a copy would also free grey and bw a second time.
    orient::PassPages p;
    bool ok = false;
    StagePages() {
        int32_t noisy = 0;
        // On failure the constructor returns with ok still false, and callers must test ok before
        // Run. The destructor still frees whatever buffers were set.
        if (orient::prepare_page_for_recognition(page.data(), packed.data(), kWidth, kHeight, kDpi, kWidth, &noisy,
                                                 &p.factor, &grey, &bw) != 0)
            return;
        p.page = page.data();
        p.width = p.stride = kWidth;
        p.height = kHeight;
        p.packed = packed.data();
        p.rw = kWidth / p.factor;
        p.rh = kHeight / p.factor;
        p.reduced_grey = grey;
        p.bw = bw;
        // A copy of the black-and-white page before any stage touches it; Run restores from it,
        // and the stages read it as p.raw.
        raw.assign(bw, bw + static_cast<size_t>(p.rw) * p.rh);
        p.raw = raw.data();
        // Row pointers into the three reduced images. They stay valid over all runs because Run
        // copies back into the same bw buffer instead of replacing it.
        for (int32_t y = 0; y < p.rh; ++y) {
            p.raw_rows.push_back(p.raw + static_cast<size_t>(y) * p.rw);
            p.bw_rows.push_back(p.bw + static_cast<size_t>(y) * p.rw);
            p.grey_rows.push_back(p.reduced_grey + static_cast<size_t>(y) * p.rw);
        }
        ok = true;
    }
    ~StagePages() {
        std::free(grey);
        std::free(bw);
    }
    // Labelling through the candidate selection; the black-and-white page
    // is restored first (the noise filter cleans it in place).
    void Run(std::vector<orient::TextLineBox>* h, std::vector<orient::TextLineBox>* v) {
        std::memcpy(p.bw, raw.data(), raw.size());
        orient::ComponentLabels labels;
        orient::label_components(p, &labels);
        orient::label_boxes(p, &labels);
        orient::filter_noise_components(p, &labels);
        std::vector<orient::ComponentBox> boxes;
        // Component i has the label i + 1 and its box at 4 * i. The corners are inclusive, hence
        // the + 1 in the extents: corners 10, 5, 12, 9 give 3 by 5. The boxes are built after the
        // noise filter, so that its verdicts can go into the last member.
        for (int32_t i = 0; i < labels.count; ++i) {
            const int32_t* b = &labels.boxes[static_cast<size_t>(i) * 4];
            boxes.push_back({i + 1, b[0], b[1], b[2], b[3], b[2] - b[0] + 1, b[3] - b[1] + 1, 0,
                             labels.verdict[static_cast<size_t>(i)] != 0});
        }
        // Carries the writing direction from the line extraction to the candidate selection, so
        // the extraction has to run first.
        orient::PageDirectionResult result;
        orient::PassLines lines, verified;
        orient::extract_text_lines(p.rh, labels.count, p.rw, boxes.data(), labels, p, &result, &lines);
        // The outputs are given the length of their inputs before the call, one slot for each
        // line. The flag 0 or 1 tells horizontal from vertical lines.
        verified.horizontal.resize(lines.horizontal.size());
        verified.vertical.resize(lines.vertical.size());
        orient::verify_text_lines(p, lines.horizontal, 0, &verified.horizontal);
        orient::verify_text_lines(p, lines.vertical, 1, &verified.vertical);
        orient::select_candidate_lines(p, verified, result.writing_direction, h, v);
    }
};

void PageStages(benchmark::State& state) {
    StagePages s;
    if (!s.ok) {
        state.SkipWithError("preparation failed");
        return;
    }
    std::vector<orient::TextLineBox> h, v;
    for (auto _ : state) {
        s.Run(&h, &v);
        benchmark::DoNotOptimize(h.data());
    }
    state.counters["candidates"] = static_cast<double>(h.size() + v.size());
}
BENCHMARK(PageStages)->Unit(benchmark::kMillisecond);

// Crops of every candidate of the page, then the features of each kept
// crop and the slant correction of its binary image.
void LineCropsAndFeatures(benchmark::State& state) {
    if (Binarization::LoadOnxHelper() != 0) {
        state.SkipWithError("OnxHelper cannot be loaded");
        return;
    }
    StagePages s;
    if (!s.ok) {
        state.SkipWithError("preparation failed");
        return;
    }
    std::vector<orient::TextLineBox> h, v;
    // The candidates are found once, outside the timing; the loop measures cropping, features and
    // slant correction.
    s.Run(&h, &v);
    int32_t words[18] = {};
    words[1] = 4;
    // The sum is 102, made of the same numbers that words 8 to 11 hold (16, 3, 2 and 6). Change
    // them together.
    words[2] = 6 + 16 * 3 * 2;
    words[8] = 16;
    words[9] = 3;
    words[10] = 2;
    words[11] = 6;
    const orient::lines::FeatureConfig config = orient::lines::feature_config(words);
    int32_t kept = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the counter gives the kept crops of one round and not a
        // total that grows with the iterations.
        kept = 0;
        // Only the horizontal candidates are cropped, and both counters refer to them.
        for (const orient::TextLineBox& t : h) {
            orient::LineCrop crop;
            orient::crop_text_line(s.p, t, static_cast<int32_t>(h.size()), &crop);
            if (crop.score != 0 && crop.grey) {
                ++kept;
                float* f = orient::lines::extract_line_features(crop.grey, crop.width, crop.height, config);
                benchmark::DoNotOptimize(f);
                std::free(f);
                orient::lines::correct_line_slant(crop.binary, crop.width, crop.height, 0);
            }
            // Freed outside the condition, because a crop that was not kept may still own its
            // images.
            std::free(crop.binary);
            std::free(crop.grey);
        }
    }
    state.counters["lines"] = static_cast<double>(h.size());
    state.counters["kept"] = kept;
}
BENCHMARK(LineCropsAndFeatures)->Unit(benchmark::kMillisecond);

// The cascade over every candidate line of the page: a model of three
// stages of four features, as large as the normalised line allows.
void LineScoring(benchmark::State& state) {
    if (Binarization::LoadOnxHelper() != 0) {
        state.SkipWithError("OnxHelper cannot be loaded");
        return;
    }
    StagePages s;
    if (!s.ok) {
        state.SkipWithError("preparation failed");
        return;
    }
    std::vector<orient::TextLineBox> h, v;
    s.Run(&h, &v);
    orient::TextCascadeModel m;
    m.window_width = 16;
    m.window_height = 16;
    for (int32_t k = 0; k < 3; ++k) {
        orient::CascadeStage st;
        // The features stay inside the 16 x 16 window: the last starts at x = 9, y = 3 and ends at
        // 13 and 11. Each reads a different image index.
        for (int32_t f = 0; f < 4; ++f) {
            orient::CascadeFeature cf;
            cf.x = f * 3;
            cf.y = f;
            cf.width = 4;
            cf.height = 8;
            cf.image_index = f;
            st.features.push_back(cf);
        }
        st.nodes = {{1, 0.2f, -1, -2}, {0, 0.1f, 0, -3}};
        st.leaf_values = {0.0f, 0.1f, 0.4f, 0.8f};
        // The thresholds rise by stage: 0, 0.05 and 0.1.
        st.stage_threshold = 0.05f * static_cast<float>(k);
        st.pass_output = 0.9f;
        st.reject_output = 0.1f;
        m.stages.push_back(st);
    }
    for (auto _ : state) {
        // The page is the full-size one while the boxes are in reduced coordinates, so the factor
        // has to go with them. The last argument is 0 for horizontal and 1 for vertical lines.
        orient::score_candidate_lines(&m, &h, s.p.page, s.p.width, s.p.height, s.p.factor, 0);
        orient::score_candidate_lines(&m, &v, s.p.page, s.p.width, s.p.height, s.p.factor, 1);
    }
    state.counters["lines"] = static_cast<double>(h.size() + v.size());
}
BENCHMARK(LineScoring)->Unit(benchmark::kMillisecond);

// The combination of two readings of a long line (999 characters each).
void Combination(benchmark::State& state) {
    constexpr int32_t kChars = 999, kLength = kChars * 10;
    std::vector<OcrCharResult> a(kChars), b(kChars);
    // Builds the same line read upright (a) and turned by 180 degrees (b). In b each box is
    // mirrored within the 9990 pixels and the order reversed, so that both run left to right:
    // character 0 covers 0 to 8 in a[0] and 9981 to 9989 in b[998].
    for (int32_t i = 0; i < kChars; ++i) {
        OcrCharResult c{};
        // Unused candidate places get code 0 and the largest 16-bit distance.
        for (OcrCandidate& k : c.candidates) k = {0, 0xFFFF};
        c.candidates[0] = {static_cast<uint16_t>('A' + i % 26), static_cast<uint16_t>(100 + i % 50)};
        c.box = {static_cast<uint16_t>(i * 10), 1, static_cast<uint16_t>(i * 10 + 8), 20};
        a[static_cast<size_t>(i)] = c;
        c.box = {static_cast<uint16_t>(kLength - 1 - (i * 10 + 8)), 1, static_cast<uint16_t>(kLength - 1 - i * 10), 20};
        // The distances are 200 to 269 in b against 100 to 149 in a, so the two readings agree on
        // the letters and differ in their distances.
        c.candidates[0].distance = static_cast<uint16_t>(200 + i % 70);
        b[static_cast<size_t>(kChars - 1 - i)] = c;
    }
    OcrResultSet ra{}, rb{};
    // The result sets only point at the vectors, which must outlive the loop and must not be
    // resized.
    ra.chars = a.data();
    ra.char_count = kChars;
    rb.chars = b.data();
    rb.char_count = kChars;
    float scores[4];
    int32_t flags[4];
    for (auto _ : state) {
        benchmark::DoNotOptimize(orient::avg_conf_combine_DP_v2(ra, rb, kLength, 22, 2, kLength, 0, scores, flags));
    }
}
BENCHMARK(Combination)->Unit(benchmark::kMicrosecond);

}  // namespace

// The whole decision with the trained models and the tree's engine on an
// A4 page at 300 dpi of Latin text in DejaVu Serif (a face held out of the
// training), turned a half turn; on two threads as the pipeline runs it.
struct TrainedDecision {
    TrainedDecision() {
        lang.reset(orient::load_lang_model(ORIENT_BENCH_DIC));
        cascade.reset(orient::load_model(ORIENT_BENCH_DIC));
        engine = orient::ocr_engine_open(ORIENT_BENCH_DIC);
        orient_test::TextDrawer serif("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");  // fonts-dejavu-core
        orient_test::DrawColumn(serif, page, 248, 2232, 300, 30, 44);
        // Reversing the whole pixel sequence is a half turn: pixel (x, y) moves to (2479 - x, 3507
        // - y).
        std::reverse(page.pixels.begin(), page.pixels.end());
        // The simulated scanner's plain sheet: paper and the sheet's number
        // in large blocks, no text.
        for (int32_t g = 0; g < 3; ++g)
            for (int32_t r = 0; r < 7; ++r)
                for (int32_t c = 0; c < 5; ++c)
                    if ((r + c + g) % 3 != 0) plain.Box(1000 + g * 180 + c * 30, 1650 + r * 30, 30, 30, 40);
        // One flag for all that the decision needs, the font included. The helper is loaded last,
        // and only if everything before it succeeded.
        ok = lang && cascade && engine && serif.ok() && Binarization::LoadOnxHelper() == 0;
    }
    ~TrainedDecision() { orient::ocr_engine_close(engine); }
    std::unique_ptr<orient::LineDirectionModel> lang;
    std::unique_ptr<orient::TextCascadeModel> cascade;
    orient::OcrEngineBinding* engine = nullptr;
    orient_test::Page page{2480, 3508};
    orient_test::Page plain{2480, 3508};
    bool ok = false;
};

// The member pointer selects the text page or the plain one, so both benchmarks share one set of
// models and one engine.
void WholeDecision(benchmark::State& state, const orient_test::Page TrainedDecision::*which) {
    // Built once, by the first thread to arrive; with two threads the other waits here until it is
    // complete. Afterwards both use the same engine and models, while the page copy and the result
    // belong to each thread.
    static TrainedDecision d;
    if (!d.ok) {
        state.SkipWithError("the trained models or the engine are missing");
        return;
    }
    const orient_test::Page& page = d.*which;
    // Each iteration copies the page first (as the figures of earlier
    // builds, whose decision could write into the page, were taken).
    std::vector<uint8_t> work(page.pixels.size());
    int32_t direction = -1;
    for (auto _ : state) {
        std::memcpy(work.data(), page.pixels.data(), work.size());
        orient::PageDirectionResult r;
        int32_t trials = 0;
        orient::detect_page_direction(d.engine, d.cascade.get(), d.lang.get(), work.data(), page.width, page.height,
                                      page.width, 300, &r, &trials);
        direction = r.direction;
    }
    // A direction counts quarter turns, so the half-turned text page should give 2. The library
    // adds up plain counters over the threads, so with two threads the same answer is shown as 4.
    state.counters["direction"] = direction;
    // The iterations of all threads are summed and divided by the elapsed time, which gives the
    // throughput of the threads together.
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void WholeDecisionA4At300Dpi(benchmark::State& state) { WholeDecision(state, &TrainedDecision::page); }
// Registers one run with a single thread and one with two. Wall-clock time is used, so time a
// thread spends waiting for the other counts too.
BENCHMARK(WholeDecisionA4At300Dpi)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(2)->UseRealTime();
// A page without text (the simulated scanner's plain sheet).
void WholeDecisionPlainA4(benchmark::State& state) { WholeDecision(state, &TrainedDecision::plain); }
BENCHMARK(WholeDecisionPlainA4)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(2)->UseRealTime();

BENCHMARK_MAIN();
