// The page direction decision: its gate, its rule between the two passes,
// the interval overlap, and its fixed order over scripted stages (the
// stages themselves are tested with their own code).
#include "plugins/OnxipDetectOrientation/decision/PageDirection.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"
#include "plugins/OnxipDetectOrientation/lines/DirectionTrials.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orient;

// Ordered comparisons with NaN are false, so the rows that use it pin down which way round each
// threshold test is written: a test for "too low" lets NaN through, a test for "high enough" does
// not.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(PageDecision, IntervalOverlap) {
    // The -1 values show whether the call wrote its outputs: for disjoint intervals they must
    // survive.
    int32_t a = -1, b = -1, s = -1;
    EXPECT_EQ(interval_overlap_ratio(0, 4, 5, 9, &a, &b, &s), 0.0f);
    EXPECT_EQ(a, -1);  // not written
    // Both ends belong to an interval, so 0..9 has length 10. It shares 5..9 with 5..14, and the
    // two together cover 0..14, which gives 5 / 15. By the same count 0..4 and 5..9 touch without
    // sharing a point.
    EXPECT_FLOAT_EQ(interval_overlap_ratio(0, 9, 5, 14, &a, &b, &s), 5.0f / 15.0f);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(s, 5);
    // A single point has length 1, so the ratio is 1 / 1 and not a division by zero.
    EXPECT_FLOAT_EQ(interval_overlap_ratio(3, 3, 3, 3, &a, &b, &s), 1.0f);
}

TEST(PageDecision, GateOfTheInvertedPass) {
    // The columns are direction, number of trials and margin. No direction, or fewer than two
    // trials, does not stand whatever the margin; exactly two trials need a margin of 0.05; from
    // three trials on the margin is not asked for, so even 0.0 and -2.0 stand. NaN stands because
    // it is not below 0.05.
    const struct {
        int32_t d, t;
        float q;
        bool stands;
    } cases[] = {{-1, 5, 1.0f, false}, {0, 3, 0.0f, true},  {0, 5, -2.0f, true}, {2, 2, 0.04f, false},
                 {2, 2, 0.05f, true},  {1, 2, kNaN, true},  {3, 1, 0.9f, false}, {0, 0, 0.9f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(first_pass_stands(c.d, c.t, c.q), c.stands) << c.d << " " << c.t << " " << c.q;
}

// With its lines' class: trials over lines classed as no text (class 0)
// stand only with a margin of at least 0.1; text lines as before.
TEST(PageDecision, GateOfTheInvertedPassOverLinesThatAreNoText) {
    // Three trials at 0.0629 stand for class 1 but not for class 0. The class 0 row at -2.0 still
    // stands, so a negative rate does not count as a narrow margin, and the last row shows that a
    // good margin cannot replace a missing direction.
    const struct {
        int32_t cls, d, t;
        float q;
        bool stands;
    } cases[] = {{0, 2, 3, 0.0629f, false}, {0, 0, 3, 0.0872f, false}, {0, 2, 3, 0.1f, true}, {0, 1, 5, -2.0f, true},
                 {1, 2, 3, 0.0629f, true},  {2, 0, 2, 0.06f, true},     {0, -1, 5, 0.5f, false}};
    for (const auto& c : cases) {
        PassVerdict v;
        v.line_class = c.cls;
        v.direction = c.d;
        v.diff_rate = c.q;
        EXPECT_EQ(first_pass_stands(v, c.t), c.stands) << c.cls << " " << c.d << " " << c.t << " " << c.q;
    }
}

TEST(PageDecision, RuleBetweenThePasses) {
    using C = PassChoice;
    // Builds a verdict from just the candidate count, the line class and the rate. Direction and
    // confidence keep their defaults, because the rule picks a pass and does not need to know what
    // that pass found.
    auto v = [](int32_t m, int32_t c, float q) {
        PassVerdict p;
        p.m = m;
        p.line_class = c;
        p.diff_rate = q;
        return p;
    };
    // Rows run from passes without candidates, through a pass that found some alone, to both
    // having them, where a line class of 3 or more takes precedence over comparing the rates. With
    // c1 = 4 and q2 = 0.05, three trials give kSecond but two give kFirstVote. A tie goes to the
    // second pass. The row with q1 = 0.1f needs a float comparison: widened to double, 0.1f lies
    // slightly above 0.1 and would count as greater.
    const struct {
        const char* name;
        PassVerdict p1, p2;
        bool ran;
        int32_t t;
        C want;
    } cases[] = {
        {"no candidates in either", v(0, 0, 0), v(0, 0, 0), true, 0, C::kLayout},
        {"only the inverted pass", v(0, 0, 0), v(2, 0, 0.2f), true, 3, C::kSecond},
        {"only the inverted pass, lines not text, one trial", v(0, 0, 0), v(1, 0, 0.3f), true, 1, C::kNone},
        {"only the inverted pass, lines not text, two close trials", v(0, 0, 0), v(2, 0, 0.04f), true, 2, C::kNone},
        {"only the inverted pass, lines not text, two trials apart", v(0, 0, 0), v(2, 0, 0.05f), true, 2, C::kSecond},
        {"only the inverted pass, lines text, one trial", v(0, 0, 0), v(1, 2, 0.01f), true, 1, C::kSecond},
        {"first stands", v(2, 0, 0.2f), v(0, 0, 0), false, 0, C::kFirst},
        {"inverted found none", v(2, 2, 0.2f), v(0, 0, 0), true, 0, C::kFirst},
        {"inverted found none, lines not text", v(1, 0, 0.2f), v(0, 0, 0), true, 0, C::kNone},
        {"inverted found none, near tie", v(1, 1, 0.09f), v(0, 0, 0), true, 0, C::kNone},
        {"inverted found none, clear at 0.1", v(1, 1, 0.1f), v(0, 0, 0), true, 0, C::kFirst},
        {"inverted found none, rate NaN", v(1, 2, kNaN), v(0, 0, 0), true, 0, C::kNone},
        {"first stands, lines not text", v(3, 0, 0.2f), v(0, 0, 0), false, 0, C::kFirst},
        {"c1 >= 3, q2 >= 0.1", v(1, 3, 0.5f), v(1, 0, 0.1f), true, 1, C::kSecond},
        {"c1 >= 3, q2 < 0.1, t > 2", v(1, 4, 0.5f), v(1, 0, 0.05f), true, 3, C::kSecond},
        {"c1 >= 3, q2 < 0.1, t <= 2", v(1, 4, 0.5f), v(1, 0, 0.05f), true, 2, C::kFirstVote},
        {"c1 >= 3, q2 NaN, t <= 2", v(1, 4, 0.5f), v(1, 0, kNaN), true, 2, C::kFirstVote},
        {"c2 >= 3, q1 > 0.1", v(1, 0, 0.2f), v(1, 3, 0.0f), true, 1, C::kFirst},
        {"c2 >= 3, q1 <= 0.1", v(1, 0, 0.1f), v(1, 3, 0.9f), true, 1, C::kSecondVote},
        {"c2 >= 3, q1 NaN", v(1, 0, kNaN), v(1, 3, 0.9f), true, 1, C::kSecondVote},
        {"both below 3, q2 > q1", v(1, 0, 0.1f), v(1, 2, 0.3f), true, 1, C::kSecond},
        {"both below 3, tie", v(1, 0, 0.3f), v(1, 2, 0.3f), true, 1, C::kSecond},
        {"both below 3, q2 < q1", v(1, 0, 0.4f), v(1, 2, 0.3f), true, 1, C::kFirst},
        {"both below 3, q1 NaN", v(1, 0, kNaN), v(1, 2, 0.3f), true, 1, C::kSecond},
    };
    for (const auto& c : cases) EXPECT_EQ(choose_pass(c.p1, c.p2, c.ran, c.t), c.want) << c.name;
}

// A clean 800 x 600 page of dark bars (no smoothing, so no OnxHelper).
std::vector<uint8_t> Page() {
    // Pixel 0 is background, so the packed copy must start with 230 in the first pass and 25 in
    // the inverted one. Row 100 is the first row of the bar, which the row-copying tests below
    // rely on to tell it from row 99.
    std::vector<uint8_t> page(800 * 600, 230);
    for (int y = 100; y < 130; ++y)
        for (int x = 100; x < 700; ++x) page[y * 800 + x] = 20;
    return page;
}

// The bar is a rule to the noise filter: no line on either pass, and the
// layout vote finds no direction.
TEST(PageDecision, APageWithoutTextLinesIsLeftToTheLayoutVote) {
    std::vector<uint8_t> page = Page();
    PageDirectionResult r;
    int32_t trials = -1;
    // No stages are passed, so the real ones run here. The count starts at -1 to prove that 0
    // trials is written and not just left over.
    EXPECT_EQ(detect_page_direction(nullptr, nullptr, nullptr, page.data(), 800, 600, 800, 300, &r, &trials), 0);
    EXPECT_EQ(r.direction, -1);
    EXPECT_EQ(r.confidence, 10000);
    EXPECT_EQ(r.diff_rate, -1.0f);
    EXPECT_EQ(trials, 0);
}

// Two workers deciding at once lease two workspaces: each page gets the
// decision it gets alone (two busy pages of different sizes, through the
// smoothing and the engine's binarisation, to the layout vote).
TEST(PageDecision, TwoWorkersDecideSideBySide) {
    // The engine is loaded once before either thread starts and unloaded after both have joined,
    // so no decision runs without it.
    ASSERT_EQ(Binarization::LoadOnxHelper(), 0);
    // The sizes differ in both directions, so a workspace shared by mistake would mix rows of
    // different lengths and change a result.
    const int32_t widths[2] = {200, 170}, heights[2] = {150, 180};
    std::vector<uint8_t> pages[2];
    uint32_t seed = 3;
    for (int k = 0; k < 2; ++k) {
        pages[k].resize(static_cast<size_t>(widths[k]) * heights[k]);
        for (auto& v : pages[k]) {
            seed = seed * 1103515245u + 12345u;
            // Bit 16 chooses dark or light ink and the bits from 20 up give the shade: 40..69 for
            // dark, 200..239 for light. The fixed seed makes the pages the same in every run.
            v = static_cast<uint8_t>((seed >> 16) % 2 ? 40 + (seed >> 20) % 30 : 200 + (seed >> 20) % 40);
        }
    }
    auto decide = [&](int k, PageDirectionResult* r) {
        // Each decision works on its own copy, because smoothing may change the page it is given
        // and a second run would then start from different pixels.
        std::vector<uint8_t> page = pages[k];
        int32_t trials = 0;
        return detect_page_direction(nullptr, nullptr, nullptr, page.data(), widths[k], heights[k], widths[k], 300, r,
                                     &trials);
    };
    // The reference results are taken one after the other, before any thread exists, so they
    // cannot be affected by what the test looks for.
    PageDirectionResult alone[2];
    for (int k = 0; k < 2; ++k) ASSERT_EQ(decide(k, &alone[k]), 0);
    int32_t differing[2] = {0, 0};
    auto worker = [&](int k) {
        for (int i = 0; i < 2; ++i) {
            PageDirectionResult r;
            const int32_t rc = decide(k, &r);
            // Each worker adds to its own slot only, and the slots are read after the joins, so
            // the counters need no lock. A failing return code counts as a difference too.
            differing[k] += rc != 0 || r.direction != alone[k].direction || r.confidence != alone[k].confidence ||
                            r.writing_direction != alone[k].writing_direction;
        }
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    EXPECT_EQ(differing[0], 0);
    EXPECT_EQ(differing[1], 0);
    Binarization::UnloadOnxHelper();
}

// Scripted stages: what each pass's stages give back, and what was called.
struct Script {
    int32_t extract_rc = 0;
    int32_t candidates = 2;        // horizontal candidates per pass
    // At 0 the pass ends up without a candidate although lines were selected.
    float crop_score[2] = {1, 1};  // per pass
    int32_t vote_class[2] = {0, 0}, vote_dir[2] = {-1, -1};
    // What the trials hand back, by pass: direction, confidence, number of trials and, below, the
    // margin. The defaults describe trials that found nothing, which does not stand, so the
    // inverted pass follows unless a test sets them.
    int32_t d[2] = {-1, -1}, e[2] = {-1, -1}, t[2] = {0, 0};
    float q[2] = {-2, -2};
    int32_t layout_dir = 3, layout_rc = 0;
    // Observed.
    int32_t pass = 0, inverted_crops = 0, trial_calls = 0, layout_calls = 0;
    uint8_t first_packed = 0, second_packed = 0;
    std::vector<float> sorted;
};
// The scripted stages are plain functions without a context argument, so they read their orders
// from here and record what they saw in the same place. It has to be assigned afresh before each
// decision, or the pass index and the counters carry over; the observed fields stay readable until
// then.
Script g;

// Serves as both the label and the boxes stage, which share one signature. It leaves the labels
// untouched, so nothing later in the script may depend on them.
int32_t Label(const PassPages&, ComponentLabels*) { return 0; }
int32_t Filter(PassPages&, ComponentLabels*) { return 0; }
int32_t Extract(int32_t, int32_t, int32_t, const ComponentBox*, const ComponentLabels&, PassPages&,
                PageDirectionResult* r, PassLines* lines) {
    r->writing_direction = 0;
    // One line is enough to keep the pass going to selection; its contents do not matter, since
    // Select makes up its own boxes.
    lines->horizontal.resize(1);
    return g.extract_rc;
}
int32_t Verify(const PassPages&, const std::vector<TextLineBox>&, int32_t, std::vector<TextLineBox>*) { return 0; }
int32_t Select(const PassPages&, const PassLines&, int32_t, std::vector<TextLineBox>* h, std::vector<TextLineBox>* v) {
    h->resize(static_cast<size_t>(g.candidates));
    v->clear();
    // The index travels in the box so that Score can give each candidate a different value.
    for (int32_t i = 0; i < g.candidates; ++i) (*h)[static_cast<size_t>(i)].field[0] = i;
    return 0;
}
int32_t Score(const TextCascadeModel*, std::vector<TextLineBox>* c, const uint8_t*, int32_t, int32_t, int32_t, int32_t) {
    for (TextLineBox& b : *c) {
        // Candidate 0 gets 1 x 9 x 1 = 9 and candidate 1 gets 2 x 9 x 1 = 18. They arrive in
        // ascending order, so a list that was not sorted shows up as 9, 18.
        b.SetFloat(TextLineBox::kMeanOutput, 1.0f + static_cast<float>(b.field[0]));  // later lines score higher
        b.SetFloat(TextLineBox::kAboveHalf, 20.0f);                                 // counts as 9
        b.SetFloat(TextLineBox::kContrast, 1.0f);
    }
    return 0;
}
void Cut(LineCrop* crop) {
    crop->width = crop->height = 4;
    // A blank 4 x 4 image that passes to the crop. It comes from calloc, so it has to be released
    // with free and not with delete.
    crop->binary = static_cast<uint8_t*>(std::calloc(16, 1));
    crop->score = g.crop_score[g.pass];
}
// The crops are the first stages of a pass that read the packed copy.
int32_t Crop(const PassPages& p, const TextLineBox&, int32_t, LineCrop* crop) {
    g.first_packed = p.packed[0];
    Cut(crop);
    return 1;
}
int32_t CropInverted(const PassPages& p, const TextLineBox&, LineCrop* crop) {
    g.second_packed = p.packed[0];
    ++g.inverted_crops;
    Cut(crop);
    return 1;
}
int32_t NoGap(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
float Band(const LineCrop&, float s) { return s; }
int32_t Vote(LineDirectionModel*, const uint8_t*, int32_t, int32_t, TextLineBox*, LineCrop** crops, int32_t count,
             int32_t, int32_t, int32_t* c, int32_t* d) {
    // Keeps the scores in the order the crops arrive, which is how the descending sort becomes
    // visible. Clearing first means the list describes the latest vote, not both passes together.
    g.sorted.clear();
    for (int32_t i = 0; i < count; ++i) g.sorted.push_back(crops[i]->score);
    *c = g.vote_class[g.pass];
    *d = g.vote_dir[g.pass];
    return 0;
}
int32_t Trials(TextLineBox*, LineCrop**, const uint8_t*, int32_t, int32_t, int32_t, int32_t*, int32_t,
               const OcrEngineBinding*, int32_t* d, int32_t* e, float* q, int32_t* t) {
    // The results are read before the pass index moves on, and crop and vote values are looked up
    // by the same index. A pass that ends before its trials therefore does not advance it. The
    // arrays hold two entries, so one script covers at most two calls.
    ++g.trial_calls;
    *d = g.d[g.pass];
    *e = g.e[g.pass];
    *q = g.q[g.pass];
    *t = g.t[g.pass];
    ++g.pass;  // the next pass, if any, is the inverted one
    return 0;
}
int32_t Layout(const PassLines&, const PassLines&, int32_t* d) {
    ++g.layout_calls;
    *d = g.layout_dir;
    return g.layout_rc;
}

// Returns a new set by value, so a test can replace one stage without affecting the next case.
PageDirectionStages Scripted() {
    PageDirectionStages s;
    s.label = Label;
    s.boxes = Label;
    s.filter = Filter;
    s.extract = Extract;
    s.verify = Verify;
    s.select = Select;
    s.score = Score;
    s.crop = Crop;
    s.crop_inverted = CropInverted;
    s.split_gap = NoGap;
    s.stroke_band = Band;
    s.vote_classes = Vote;
    s.trials = Trials;
    s.layout = Layout;
    return s;
}

struct Outcome {
    int32_t rc;
    PageDirectionResult r;
    int32_t trials;
};

Outcome Decide(const Script& script, int32_t classCount = 4) {
    // The script is copied, so a test can change a field and decide again: the counters start from
    // zero while its own script stays as written.
    g = script;
    std::vector<uint8_t> page = Page();
    LineDirectionModel lang;
    lang.class_count = classCount;
    Outcome o{};
    o.rc = detect_page_direction(nullptr, nullptr, &lang, page.data(), 800, 600, 800, 300, &o.r, &o.trials, Scripted());
    return o;
}

TEST(PageDecision, ConvincingFirstPassDecides) {
    Script s;
    // Three trials with a margin of 0.3 stand even for class 0, which asks for 0.1, so the
    // inverted page must not be cut at all.
    s.d[0] = 2, s.e[0] = 140, s.q[0] = 0.3f, s.t[0] = 3;
    const Outcome o = Decide(s);
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.r.direction, 2);
    EXPECT_EQ(o.r.confidence, 140);
    EXPECT_FLOAT_EQ(o.r.diff_rate, 0.3f);
    EXPECT_EQ(o.trials, 3);
    EXPECT_EQ(g.inverted_crops, 0);
    EXPECT_EQ(g.trial_calls, 1);
    // Scores: mean output x contrast x min(20, 9), sorted descending.
    EXPECT_EQ(g.sorted, (std::vector<float>{18.0f, 9.0f}));
}

TEST(PageDecision, UnconvincingFirstPassRunsTheInvertedPage) {
    Script s;
    s.d[0] = 1, s.e[0] = 100, s.q[0] = 0.04f, s.t[0] = 2;  // t = 2 and q below 0.05
    s.d[1] = 3, s.e[1] = 80, s.q[1] = 0.2f, s.t[1] = 4;
    Outcome o = Decide(s);
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(g.inverted_crops, 2);
    EXPECT_EQ(g.first_packed, 230);
    EXPECT_EQ(g.second_packed, 255 - 230);  // the packed copy is inverted
    EXPECT_EQ(o.r.direction, 3);            // both classes below 3, q2 >= q1
    EXPECT_EQ(o.r.confidence, 80);
    // The count is that of the chosen second pass, not the sum of 2 and 4.
    EXPECT_EQ(o.trials, 4);
    // The chosen pass's negative confidence: no direction, confidence 10000.
    s.e[1] = -1;
    o = Decide(s);
    EXPECT_EQ(o.r.direction, -1);
    EXPECT_EQ(o.r.confidence, 10000);
    // c1 >= 3 and q2 < 0.1 with t <= 2: the first pass's vote decides.
    s.e[1] = 80, s.q[1] = 0.05f, s.t[1] = 2, s.vote_class[0] = 3, s.vote_dir[0] = 2;
    o = Decide(s);
    // The 2 comes from the first pass's line vote; the trials said 1 and 3. A direction taken from
    // a vote carries confidence 0 and rate 0.
    EXPECT_EQ(o.r.direction, 2);
    EXPECT_EQ(o.r.confidence, 0);
    EXPECT_EQ(o.r.diff_rate, 0.0f);
}

TEST(PageDecision, LineClassVoteEndsEarlyWithTwoCandidates) {
    Script s;
    s.vote_class[0] = 4, s.vote_dir[0] = 1;  // class count 5, k = 2: classes 3 and 4 are special
    Outcome o = Decide(s, 5);
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.r.direction, 1);
    EXPECT_EQ(o.r.confidence, 0);
    // The default script has two candidates, so the vote for class 4 settles the page before any
    // engine trial is spent.
    EXPECT_EQ(g.trial_calls, 0);
    EXPECT_EQ(o.r.line_class_normal, 4);
    // One candidate above 0 is not enough: the trials run.
    s.candidates = 1;
    // The vote still says 1 here, so a result of 0 shows that the trials decided.
    s.d[0] = 0, s.e[0] = 10, s.q[0] = 0.5f, s.t[0] = 3;
    o = Decide(s, 5);
    EXPECT_EQ(g.trial_calls, 1);
    EXPECT_EQ(o.r.direction, 0);
    EXPECT_EQ(o.r.confidence, 10);
}

TEST(PageDecision, NoCandidateInEitherPassLeavesItToTheLayoutVote) {
    Script s;
    // Both entries are set, but since the trials are not reached the index stays at 0 and the
    // inverted pass reads the first entry too.
    s.crop_score[0] = s.crop_score[1] = 0;
    Outcome o = Decide(s);
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(g.layout_calls, 1);
    EXPECT_EQ(g.trial_calls, 0);
    EXPECT_EQ(o.r.direction, 3);
    EXPECT_EQ(o.r.confidence, 10000);
    EXPECT_FLOAT_EQ(o.r.diff_rate, -1.0f);
    // A failing layout vote has its code passed on, although the stub has written a direction by
    // then.
    s.layout_rc = 0xFFFC;
    EXPECT_EQ(Decide(s).rc, 0xFFFC);
    // A failing line extraction ends the decision with its code.
    Script x;
    x.extract_rc = 0xFFFA;
    EXPECT_EQ(Decide(x).rc, 0xFFFA);
}

}  // namespace

#include "plugins/OnxipDetectOrientation/DetectOrientation.h"

#include <cstring>

namespace {

TEST(OrientationUnit, RotationCodesThresholdsAndDumpTag) {
    using namespace DetectOrientation;
    // Directions 0 to 3 map to 1 to 4; anything outside, such as -1 or 7, falls back to the code
    // of direction 0.
    const int32_t codes[][2] = {{-1, 1}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {7, 1}};
    for (const auto& c : codes) EXPECT_EQ(RotationCodeOf(c[0]), c[1]) << c[0];
    // The confidence may equal its maximum and the rate its minimum; one step beyond either gives
    // -1. NaN is not below the minimum, so it passes. The last row has the 10000 and -1.0 that a
    // layout vote leaves behind: its rate is below even a minimum of 0, so the direction is
    // dropped.
    const struct {
        int32_t d, c;
        float q;
        int32_t maxC;
        float minQ;
        int32_t want;
    } cases[] = {{2, 99999, 0.3f, 99999, 0.0f, 2},  {2, 100000, 0.3f, 99999, 0.0f, -1},
                 {1, 50, 0.049f, 99999, 0.05f, -1}, {1, 50, 0.05f, 99999, 0.05f, 1},
                 {3, 50, kNaN, 99999, 0.05f, 3},    {0, 10000, -1.0f, 99999, 0.0f, -1}};
    for (const auto& c : cases) EXPECT_EQ(AcceptedDirection(c.d, c.c, c.q, c.maxC, c.minQ), c.want) << c.c << " " << c.q;
    char tag[60];
    format_dump_name(tag, sizeof tag, 2, 140, 0.25f);
    EXPECT_STREQ(tag, "DetectOrientation_2_140_0.250000");
    // The prefix takes 27 characters and the number 39 digits plus 7 for the fraction, 73 in all.
    // The text must be cut at 59 to leave room for the terminator.
    format_dump_name(tag, sizeof tag, -1, 10000, 3e38f);  // "%f" of this needs more than 59 characters
    EXPECT_EQ(std::strlen(tag), 59u);
}

}  // namespace

namespace {

int32_t g_filter_rc = 0;
int32_t FailingFilter(PassPages&, ComponentLabels*) { return g_filter_rc; }
int32_t SelectOutOfMemory(const PassPages&, const PassLines&, int32_t, std::vector<TextLineBox>*,
                          std::vector<TextLineBox>*) {
    // Stands for a vector that fails to grow inside a stage: the exception must come out of the
    // decision as a return code.
    throw std::bad_alloc();
}
int32_t VerifyOutOfMemory(const PassPages&, const std::vector<TextLineBox>&, int32_t, std::vector<TextLineBox>* v) {
    // An empty list together with the error code is the trap: if the code were ignored, this would
    // look like a page without lines.
    v->clear();
    return 0xFFFF;
}
int32_t SelectReturning(int32_t rc, const PassPages& p, const PassLines& l, int32_t d, std::vector<TextLineBox>* h,
                        std::vector<TextLineBox>* v) {
    Select(p, l, d, h, v);
    // Out of memory loses the lines, while the overflow code 0xFFFC leaves them in place, which is
    // why the decision can go on after one and not after the other.
    if (rc == 0xFFFF) h->clear();
    return rc;
}
int32_t SelectNoMemory(const PassPages& p, const PassLines& l, int32_t d, std::vector<TextLineBox>* h,
                       std::vector<TextLineBox>* v) {
    return SelectReturning(0xFFFF, p, l, d, h, v);
}
int32_t SelectOverflow(const PassPages& p, const PassLines& l, int32_t d, std::vector<TextLineBox>* h,
                       std::vector<TextLineBox>* v) {
    return SelectReturning(0xFFFC, p, l, d, h, v);
}
int32_t LabelOutOfMemory(const PassPages&, ComponentLabels* labels) {
    labels->count = 0;
    return 0xFFFF;
}

// Memory that runs out inside a pass is the decision's out-of-memory, which
// the unit fails the page with; the filter's other failures stay its own.
TEST(PageDecision, OutOfMemoryInsideAPassEndsTheDecisionAsOutOfMemory) {
    // The last four rows differ in nothing but their names, and the strcmp calls below pick the
    // failing stage by that name. Renaming a row without its strcmp would leave it running with no
    // failure injected.
    const struct {
        const char* name;
        int32_t filter_rc;
        bool select_throws;
        int32_t rc;
    } cases[] = {
        {"noise filter out of memory", kDecisionNoMemory, false, kDecisionNoMemory},
        {"noise filter failing otherwise", 1, false, kDecisionNoiseFilter},
        {"a working list that cannot grow", 0, true, kDecisionNoMemory},
        {"labelling out of memory", 0, false, kDecisionNoMemory},
        {"label boxes out of memory", 0, false, kDecisionNoMemory},
        {"verification out of memory", 0, false, kDecisionNoMemory},
        {"selection out of memory", 0, false, kDecisionNoMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g = Script{};
        g_filter_rc = c.filter_rc;
        PageDirectionStages stages = Scripted();
        stages.filter = FailingFilter;
        if (c.select_throws) stages.select = SelectOutOfMemory;
        if (std::strcmp(c.name, "labelling out of memory") == 0) stages.label = LabelOutOfMemory;
        if (std::strcmp(c.name, "label boxes out of memory") == 0) stages.boxes = LabelOutOfMemory;
        if (std::strcmp(c.name, "verification out of memory") == 0) stages.verify = VerifyOutOfMemory;
        if (std::strcmp(c.name, "selection out of memory") == 0) stages.select = SelectNoMemory;
        std::vector<uint8_t> page = Page();
        LineDirectionModel lang;
        lang.class_count = 4;
        PageDirectionResult r;
        int32_t trials = -1;
        EXPECT_EQ(detect_page_direction(nullptr, nullptr, &lang, page.data(), 800, 600, 800, 300, &r, &trials, stages),
                  c.rc);
        // The failure has to stop the page before any trial; the layout count below rules out the
        // other wrong way on, treating the empty result as a blank page.
        EXPECT_EQ(g.trial_calls, 0);
        EXPECT_EQ(g.layout_calls, 0);  // never taken for a page without ink
    }
}

// A trial that runs out of memory fails the page (in either pass); one that
// finds no vote leaves the page to the rule between the passes.
int32_t g_trial_rc[2] = {0, 0};
int32_t TrialsWithStatus(TextLineBox* b, LineCrop** c, const uint8_t* p, int32_t w, int32_t f, int32_t n, int32_t* m,
                         int32_t lc, const OcrEngineBinding* e, int32_t* d, int32_t* conf, float* q, int32_t* t) {
    // Trials advances g.pass, so the index is taken first. Read afterwards, the first pass would
    // return the second one's status and the second would read past the end of the array.
    const int32_t pass = g.pass;
    Trials(b, c, p, w, f, n, m, lc, e, d, conf, q, t);
    return g_trial_rc[pass];
}

TEST(PageDecision, TrialOutOfMemoryFailsThePageNoVoteDoesNot) {
    // The default script finds no direction, so the inverted pass runs unless the first trial ends
    // the page: one call in the first row, two in the others.
    const struct {
        const char* name;
        int32_t rc0, rc1, want, calls;
    } cases[] = {
        {"first pass out of memory", kTrialNoMemory, 0, kDecisionNoMemory, 1},
        {"inverted pass out of memory", kTrialNoVote, kTrialNoMemory, kDecisionNoMemory, 2},
        {"no vote in either pass", kTrialNoVote, kTrialNoVote, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g = Script{};
        g_trial_rc[0] = c.rc0, g_trial_rc[1] = c.rc1;
        PageDirectionStages stages = Scripted();
        stages.trials = TrialsWithStatus;
        std::vector<uint8_t> page = Page();
        LineDirectionModel lang;
        lang.class_count = 4;
        PageDirectionResult r;
        int32_t trials = -1;
        EXPECT_EQ(detect_page_direction(nullptr, nullptr, &lang, page.data(), 800, 600, 800, 300, &r, &trials, stages),
                  c.want);
        EXPECT_EQ(g.trial_calls, c.calls);
        if (c.want == 0) {
            // The scripted layout vote would answer 3, so -1 also shows that it was not asked:
            // candidates existed, they just gave no vote.
            EXPECT_EQ(r.direction, -1);
            EXPECT_EQ(r.confidence, 10000);
        }
    }
}

}  // namespace

namespace {

// The stages read the page with rows page-width bytes apart, also when the
// caller's rows are padded; the caller gets its own row layout back.
std::vector<uint8_t> g_scored_row;
int32_t ScoreReadsRow(const TextCascadeModel* m, std::vector<TextLineBox>* c, const uint8_t* page, int32_t w,
                      int32_t h, int32_t f, int32_t d) {
    // Finds row 100 by the page width alone. With rows still 803 bytes apart, offset 80000 would
    // fall in row 99 at column 503, on background instead of the bar, and the comparison would
    // fail.
    if (d == 0) g_scored_row.assign(page + 100 * w, page + 101 * w);
    return Score(m, c, page, w, h, f, d);
}

TEST(PageDecision, PaddedRowsReachTheStagesPackedAndComeBack) {
    const std::vector<uint8_t> packed = Page();
    // 800 is the case without padding, where nothing needs to move.
    for (const int32_t stride : {800, 803, 1024}) {
        SCOPED_TRACE(stride);
        // The padding gets a value that the picture does not contain, so padding bytes that slip
        // into a row are noticed.
        std::vector<uint8_t> page(static_cast<size_t>(stride) * 600, 7);
        for (int y = 0; y < 600; ++y) std::memcpy(&page[static_cast<size_t>(y) * stride], &packed[y * 800], 800);
        g = Script{};
        g.d[0] = 2, g.e[0] = 140, g.q[0] = 0.3f, g.t[0] = 3;
        PageDirectionStages stages = Scripted();
        stages.score = ScoreReadsRow;
        LineDirectionModel lang;
        lang.class_count = 4;
        PageDirectionResult r;
        int32_t trials = 0;
        ASSERT_EQ(detect_page_direction(nullptr, nullptr, &lang, page.data(), 800, 600, stride, 300, &r, &trials, stages),
                  0);
        EXPECT_EQ(r.direction, 2);
        EXPECT_TRUE(g_scored_row == std::vector<uint8_t>(packed.begin() + 100 * 800, packed.begin() + 101 * 800));
        bool same = true;
        // Compares the 800 picture bytes of each row; the padding behind them may have changed.
        for (int y = 0; y < 600 && same; ++y)
            same = std::memcmp(&page[static_cast<size_t>(y) * stride], &packed[y * 800], 800) == 0;
        EXPECT_TRUE(same);
    }
}

}  // namespace

namespace {

// A page busy with ink edges is smoothed for the stages; the caller's page
// is smoothed in place as well, or kept as it is when asked. The pages
// come one after the other through the kept buffers.
std::vector<uint8_t> g_seen_row;
int32_t ScoreKeepsRow(const TextCascadeModel* m, std::vector<TextLineBox>* c, const uint8_t* page, int32_t w,
                      int32_t h, int32_t f, int32_t d) {
    if (d == 0) g_seen_row.assign(page + 100 * w, page + 101 * w);
    return Score(m, c, page, w, h, f, d);
}

TEST(PageDecision, BusyPageIsSmoothedForTheStagesAndKeptWhenAsked) {
    ASSERT_EQ(Binarization::LoadOnxHelper(), 0);  // the busy page's binarisation engine
    const int32_t w = 240, h = 180;
    std::vector<uint8_t> busy(static_cast<size_t>(w) * h);
    uint32_t seed = 5;
    for (auto& v : busy) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<uint8_t>((seed >> 16) % 2 ? 40 + (seed >> 20) % 30 : 200 + (seed >> 20) % 40);
    }
    // The expected row 100: the mean of the 3 x 3 neighbourhood, cut to a whole number, with the
    // first and last pixel copied as they are. Five pixels of 40 and four of 200 sum to 1000 and
    // give 111. The sums use the original pixels, so smoothing in place must not feed finished
    // values into later ones.
    std::vector<uint8_t> smoothedRow(w);
    for (int32_t x = 0; x < w; ++x) {
        int32_t sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) sum += x > 0 && x < w - 1 ? busy[(100 + dy) * w + x + dx] : 0;
        smoothedRow[x] = x > 0 && x < w - 1 ? static_cast<uint8_t>(sum / 9) : busy[100 * w + x];
    }
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        Decide(Script{});  // a clean page between
        // Decide has just overwritten g with the other page's script and counters, so it is set up
        // again. That page is also larger, so leftovers in the kept buffers would show in this
        // one.
        g = Script{};
        g.d[0] = 2, g.e[0] = 140, g.q[0] = 0.3f, g.t[0] = 3;
        PageDirectionStages stages = Scripted();
        stages.score = ScoreKeepsRow;
        LineDirectionModel lang;
        lang.class_count = 4;
        std::vector<uint8_t> page = busy;
        PageDirectionResult r;
        int32_t trials = 0;
        ASSERT_EQ(detect_page_direction(nullptr, nullptr, &lang, page.data(), w, h, w, 300, &r, &trials, stages, keep), 0);
        EXPECT_EQ(r.direction, 2);
        // The stages see smoothed pixels in both modes; the flag decides only what the caller's
        // page holds afterwards.
        EXPECT_TRUE(g_seen_row == smoothedRow);
        if (keep) EXPECT_TRUE(page == busy);
        else EXPECT_TRUE(std::equal(smoothedRow.begin(), smoothedRow.end(), page.begin() + 100 * w));
    }
    Binarization::UnloadOnxHelper();
}

// A selection whose grouping overflowed keeps its lines: the page goes on.
TEST(PageDecision, SelectionOverflowKeepsTheLinesChosen) {
    g = Script{};
    g.d[0] = 1, g.e[0] = 50, g.q[0] = 0.2f, g.t[0] = 3;
    PageDirectionStages stages = Scripted();
    stages.select = SelectOverflow;
    std::vector<uint8_t> page = Page();
    LineDirectionModel lang;
    lang.class_count = 4;
    PageDirectionResult r;
    int32_t trials = 0;
    EXPECT_EQ(detect_page_direction(nullptr, nullptr, &lang, page.data(), 800, 600, 800, 300, &r, &trials, stages), 0);
    // One call proves that the overflow code did not end the page, and three trials at 0.2 then
    // let the first pass decide.
    EXPECT_EQ(g.trial_calls, 1);
    EXPECT_EQ(r.direction, 1);
}

}  // namespace
