#include "plugins/OnxipDetectOrientation/decision/PageDirection.h"

#include "plugins/OnxipDetectOrientation/decision/DecisionWorkspace.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"
#include "plugins/OnxipDetectOrientation/ocr/OcrBinding.h"
#include "plugins/OnxipDetectOrientation/prepare/PagePreparation.h"
#include "plugins/OnxipDetectOrientation/lines/DirectionTrials.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace orient {

namespace {

constexpr size_t kMaxCandidates = 25;

struct Candidate {
    TextLineBox box;
    LineCrop* crop;
};

// The crops of one pass, released with it.
struct Crops {
    std::vector<LineCrop> records;
    ~Crops() { Clear(); }
    void Clear() {
        for (LineCrop& c : records) {
            std::free(c.binary);
            std::free(c.grey);
        }
        records.clear();
    }
};

std::vector<uint8_t*> Rows(uint8_t* image, int32_t rows, int32_t pitch) {
    std::vector<uint8_t*> r(static_cast<size_t>(rows));
    for (int32_t y = 0; y < rows; ++y) r[static_cast<size_t>(y)] = image + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    return r;
}

// The second pass's inverted page copy, made when the pass first needs it
// (a pass without candidates never reads it).
struct InvertedCopy {
    const uint8_t* page;
    size_t size;
    ScratchBuffer<uint8_t>* buffer;
    bool Make(PassPages& pages) const {
        uint8_t* out = buffer->Reserve(size);
        if (!out) return false;
        for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(255 - page[i]);
        pages.packed = out;
        return true;
    }
};

struct PassRun {
    PassVerdict verdict;
    int32_t vote_direction = -1;
    bool early = false;  // the line-class vote decided
    int32_t trials = 0;
    bool trials_ran = false;
};

// Steps 4 to 16 of one pass (the crop variant by inverted).
int32_t RunPass(const PageDirectionStages& st, const OcrEngineBinding* engine, const TextCascadeModel* cascade,
                LineDirectionModel* lang, PassPages& pages, PageDirectionResult* result, bool inverted,
                const InvertedCopy* invertedCopy, ComponentLabels& labels, PassLines* lines, PassRun* run) {
    // 4. Labels and noise. The labels' buffers are the workspace's: the
    // labelling writes every label, the other lists start empty.
    labels.count = 0;
    labels.boxes.clear();
    labels.verdict.clear();
    labels.pixels.clear();
    labels.labels.resize(static_cast<size_t>(pages.rw) * static_cast<size_t>(pages.rh));
    // A labelling without memory would look like a page without ink and
    // hand the page to the layout vote as if it had been read.
    if (st.label(pages, &labels) != 0) return kDecisionNoMemory;
    if (st.boxes(pages, &labels) != 0) return kDecisionNoMemory;
    // The filter's only failure is its working memory, which ends the
    // decision as every other allocation failure does.
    const int32_t filtered = st.filter(pages, &labels);
    if (filtered == kDecisionNoMemory) return kDecisionNoMemory;
    if (filtered != 0) return kDecisionNoiseFilter;
    // 5. Boxes and lines.
    const int32_t count =
        std::min<int32_t>(labels.count, static_cast<int32_t>(std::min(labels.boxes.size() / 4, labels.verdict.size())));
    std::vector<ComponentBox> boxes(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t* b = &labels.boxes[static_cast<size_t>(i) * 4];
        boxes[static_cast<size_t>(i)] = {i + 1, b[0], b[1], b[2], b[3], b[2] - b[0] + 1, b[3] - b[1] + 1, 0,
                                         labels.verdict[static_cast<size_t>(i)] != 0};
    }
    *lines = PassLines{};
    const int32_t rc = st.extract(pages.rh, count, pages.rw, boxes.data(), labels, pages, result, lines);
    if (rc != 0) return rc;
    // 6. Verification.
    PassLines verified;
    verified.horizontal.resize(lines->horizontal.size());
    verified.vertical.resize(lines->vertical.size());
    for (TextLineBox& b : verified.horizontal) init_line_box(&b);
    for (TextLineBox& b : verified.vertical) init_line_box(&b);
    // Their other results are not looked at, but memory that ran out would
    // leave the page without lines and hand it to the layout vote as read.
    if (st.verify(pages, lines->horizontal, 0, &verified.horizontal) == kDecisionNoMemory) return kDecisionNoMemory;
    if (st.verify(pages, lines->vertical, 1, &verified.vertical) == kDecisionNoMemory) return kDecisionNoMemory;
    // 7. Candidates (a grouping that overflows keeps the lines chosen so far).
    std::vector<TextLineBox> ch, cv;
    if (st.select(pages, verified, result->writing_direction, &ch, &cv) == kDecisionNoMemory) return kDecisionNoMemory;
    if (ch.size() > kMaxCandidates) ch.resize(kMaxCandidates);
    if (cv.size() > kMaxCandidates - ch.size()) cv.resize(kMaxCandidates - ch.size());
    if (invertedCopy && !(ch.empty() && cv.empty()) && !invertedCopy->Make(pages)) return kDecisionNoMemory;
    Crops crops;
    crops.records.resize(ch.size() + cv.size());
    // 8. Cascade scores on the page as it is.
    st.score(cascade, &ch, pages.page, pages.width, pages.height, pages.factor, 0);
    st.score(cascade, &cv, pages.page, pages.width, pages.height, pages.factor, 1);
    // 9. Crops.
    std::vector<TextLineBox*> all;
    for (TextLineBox& b : ch) all.push_back(&b);
    for (TextLineBox& b : cv) all.push_back(&b);
    for (size_t i = 0; i < all.size(); ++i) {
        LineCrop& crop = crops.records[i];
        const int32_t listLength = static_cast<int32_t>(i < ch.size() ? ch.size() : cv.size());
        if (inverted) st.crop_inverted(pages, *all[i], &crop);
        else st.crop(pages, *all[i], listLength, &crop);
        if (all[i]->Float(TextLineBox::kAboveHalf) == 0) crop.score = 0;
    }
    // 10. Split gaps.
    int32_t kept = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        LineCrop& crop = crops.records[i];
        if (crop.score == 0) continue;
        if (!crop.binary || crop.width <= 0 || crop.height <= 0 ||
            st.split_gap(crop.binary, crop.width, crop.height, 0, 0, crop.width - 1, crop.height - 1))
            crop.score = 0;
        else ++kept;
    }
    // 11. Collection: the writing direction's kind first.
    std::vector<Candidate> collected;
    const int32_t firstKind = result->writing_direction == 0 ? 0 : 1;
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t kind = pass == 0 ? firstKind : 1 - firstKind;
        const size_t from = kind == 0 ? 0 : ch.size(), to = kind == 0 ? ch.size() : all.size();
        for (size_t i = from; i < to; ++i)
            if (crops.records[i].score != 0) {
                TextLineBox b = *all[i];
                b.field[TextLineBox::kKind] = kind;
                collected.push_back({b, &crops.records[i]});
            }
    }
    if (static_cast<int32_t>(collected.size()) != kept) return kDecisionInconsistent;
    // 12. Scores.
    for (Candidate& c : collected) {
        if (c.crop->score == 0) continue;
        c.crop->score = st.stroke_band(*c.crop, c.crop->score);
        float above = c.box.Float(TextLineBox::kAboveHalf);
        if (std::isnan(above)) above = 9.0f;
        c.crop->score *= c.box.Float(TextLineBox::kMeanOutput) * c.box.Float(TextLineBox::kContrast) * std::min(above, 9.0f);
    }
    // 13. Each group sorted by descending score (exchange rule).
    size_t split = 0;
    while (split < collected.size() && collected[split].box.field[TextLineBox::kKind] == firstKind) ++split;
    auto sortGroup = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            for (size_t j = i + 1; j < to; ++j)
                if (collected[i].crop->score < collected[j].crop->score) std::swap(collected[i], collected[j]);
    };
    sortGroup(0, split);
    sortGroup(split, collected.size());
    // 14.
    int32_t m = 0;
    for (const Candidate& c : collected) m += c.crop->score > 0;
    // 15. Line-class vote.
    std::vector<TextLineBox> boxesOut;
    std::vector<LineCrop*> cropsOut;
    for (const Candidate& c : collected) {
        boxesOut.push_back(c.box);
        cropsOut.push_back(c.crop);
    }
    const int32_t classCount = lang ? lang->class_count : 0;
    const int32_t k = classCount == 5 ? 2 : classCount == 7 ? 4 : 0;
    int32_t lineClass = -1, voteDirection = -1;
    st.vote_classes(lang, pages.packed, pages.width, pages.height, boxesOut.data(), cropsOut.data(),
                    static_cast<int32_t>(collected.size()), pages.factor, k, &lineClass, &voteDirection);
    run->verdict.line_class = lineClass;
    run->vote_direction = voteDirection;
    if (inverted) result->line_class_inverted = lineClass;
    else result->line_class_normal = lineClass;
    if (lineClass >= classCount - k && m > 1) {
        run->early = true;
        run->verdict.m = m;
        return 0;
    }
    // 16. Trials.
    if (m > 0) {
        const int32_t trc = st.trials(boxesOut.data(), cropsOut.data(), pages.page, pages.width, pages.factor,
                                      static_cast<int32_t>(collected.size()), &m, lineClass, engine,
                                      &run->verdict.direction, &run->verdict.confidence, &run->verdict.diff_rate,
                                      &run->trials);
        // A trial that finds no vote leaves the pass undecided; one that ran
        // out of memory has not looked at the page, and the decision says so
        // instead of passing an undecided page on as read.
        if (trc == kTrialNoMemory) return kDecisionNoMemory;
        run->trials_ran = true;
    }
    run->verdict.m = m;
    return 0;
}

void TakePass(const PassVerdict& v, PageDirectionResult* result) {
    if (v.confidence < 0) {
        result->direction = -1;
        result->confidence = 10000;
    } else {
        result->direction = v.direction;
        result->confidence = v.confidence;
    }
    result->diff_rate = v.diff_rate;
}

}  // namespace

namespace {

// Enough trials, or two with a margin, for a pass to decide by itself.
bool TrialsStand(int32_t trials, float q) { return trials >= 3 || (trials == 2 && !(q < 0.05f)); }

}  // namespace

bool first_pass_stands(int32_t direction, int32_t trials, float q) { return direction != -1 && TrialsStand(trials, q); }

bool first_pass_stands(const PassVerdict& first, int32_t trials) {
    if (!first_pass_stands(first.direction, trials, first.diff_rate)) return false;
    // A skewed row of word-shaped blocks, which the line model classes as no
    // text, looks nearly the same turned by half: its trials split their
    // votes and the tie rule picks a view by a margin of a few hundredths,
    // which turned such a page upside down. Below the 0.1 the rules between
    // the passes take for a clear difference, the inverted pass is asked too
    // (and the page is kept as it is when that finds nothing).
    return !(first.line_class == 0 && first.diff_rate >= 0.0f && first.diff_rate < 0.1f);
}

PassChoice choose_pass(const PassVerdict& p1, const PassVerdict& p2, bool secondRan, int32_t trials) {
    if (p1.m == 0 && p2.m == 0) return PassChoice::kLayout;
    // Only the inverted page gave lines: over lines the line model classes
    // as no text, its trials decide only as firmly as a first pass must
    // stand. On a form the inverted pass reads a shaded header band (the
    // band as ink, its words as holes) as one line, and one trial over it
    // turned an upright form upside down.
    if (p1.m == 0)
        return p2.line_class == 0 && !TrialsStand(trials, p2.diff_rate) ? PassChoice::kNone : PassChoice::kSecond;
    if (!secondRan) return PassChoice::kFirst;
    // The first pass did not stand and the inverted page gave nothing: its
    // trials stand in for a decision only when its lines were voted text
    // and their views differ clearly (the 0.1 the rules below take for a
    // clear difference). A skewed page of word-shaped blocks leaves one
    // line (the ragged end of the block lines, or one slanted row) that the
    // line model classes as not text, and one trial over it is a near tie
    // that turned the page a quarter or a half; on a form one cell's words
    // between rules (block letters over a dashed rule, whose pieces read as
    // characters in either view) are a near tie as well.
    if (p2.m == 0) return p1.line_class == 0 || !(p1.diff_rate >= 0.1f) ? PassChoice::kNone : PassChoice::kFirst;
    if (p1.line_class >= 3) {
        if (p2.diff_rate >= 0.1f) return PassChoice::kSecond;
        return trials > 2 ? PassChoice::kSecond : PassChoice::kFirstVote;
    }
    if (p2.line_class >= 3) return p1.diff_rate > 0.1f ? PassChoice::kFirst : PassChoice::kSecondVote;
    return p2.diff_rate < p1.diff_rate ? PassChoice::kFirst : PassChoice::kSecond;
}

float interval_overlap_ratio(int32_t p1, int32_t p2, int32_t q1, int32_t q2, int32_t* lengthP, int32_t* lengthQ,
                             int32_t* shared) {
    if (p1 > q2 || p2 < q1) return 0.0f;
    const int32_t a = p2 - p1 + 1, b = q2 - q1 + 1, u = std::max(p2, q2) - std::min(p1, q1) + 1;
    *lengthP = a;
    *lengthQ = b;
    *shared = a + b - u;
    return static_cast<float>(a + b) / static_cast<float>(u) - 1.0f;
}

namespace {

int32_t Decide(const OcrEngineBinding* engine, const TextCascadeModel* cascade, LineDirectionModel* lang,
               uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerLine, int32_t resolution,
               PageDirectionResult* result, int32_t* trials, const PageDirectionStages& st, bool keepPage) {
    const WorkspaceLease lease;
    if (!lease.get()) return kDecisionNoMemory;
    DecisionWorkspace& ws = *lease.get();
    // 1.-2. Preparation: the reduced pages from the page as it is.
    const int32_t f = reduction_factor(width, height, resolution);
    const size_t reduced = static_cast<size_t>(width / f) * static_cast<size_t>(height / f);
    uint8_t* grey = ws.grey.Reserve(reduced);
    uint8_t* bw = ws.bw.Reserve(reduced);
    uint8_t* raw = ws.raw.Reserve(reduced);
    if (!grey || !bw || !raw) return kDecisionNoMemory;
    int32_t noisy = 0, factor = 1;
    if (prepare_reduced_pages(pixels, width, height, resolution, bytesPerLine, &ws.view, &noisy, &factor, grey, bw) != 0)
        return kDecisionNoMemory;
    // The full-resolution page as the stages read it, rows width bytes
    // apart: the page itself, or its smoothed or packed copy. A busy page is
    // also smoothed in place unless the caller keeps its page as it is.
    const size_t w = static_cast<size_t>(width), full = w * static_cast<size_t>(height);
    const uint8_t* view = pixels;
    if (noisy) {
        view = ws.view.data();
        if (!keepPage)
            for (int32_t y = 0; y < height; ++y)
                std::memcpy(pixels + static_cast<size_t>(y) * static_cast<size_t>(bytesPerLine), view + y * w, w);
    } else if (bytesPerLine > width) {
        uint8_t* packed = ws.view.Reserve(full);
        if (!packed) return kDecisionNoMemory;
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(packed + y * w, pixels + static_cast<size_t>(y) * static_cast<size_t>(bytesPerLine), w);
        view = packed;
    }
    PassPages pages;
    pages.page = view;
    pages.width = width;
    pages.height = height;
    pages.stride = width;
    pages.packed = view;
    pages.factor = factor;
    pages.rw = width / factor;
    pages.rh = height / factor;
    pages.reduced_grey = grey;
    pages.bw = bw;
    // 3. The raw copy and the row tables.
    std::memcpy(raw, bw, reduced);
    pages.raw = raw;
    pages.raw_rows = Rows(pages.raw, pages.rh, pages.rw);
    pages.bw_rows = Rows(pages.bw, pages.rh, pages.rw);
    pages.grey_rows = Rows(pages.reduced_grey, pages.rh, pages.rw);

    // First pass.
    PassLines lines1, lines2;
    PassRun first, second;
    int32_t rc = RunPass(st, engine, cascade, lang, pages, result, false, nullptr, ws.labels, &lines1, &first);
    if (rc != 0) return rc;
    if (first.early) {
        result->direction = first.vote_direction;
        return 0;
    }
    if (first.trials_ran) *trials = first.trials;
    const bool stands = first_pass_stands(first.verdict, first.trials);
    bool secondRan = false;
    if (!stands) {
        // 18. The inverted page.
        // The packed copy is inverted when the pass first reads it.
        // Through a local pointer: a byte store through the record's own
        // pointer could change that pointer, which kept the loop scalar.
        uint8_t* const g = pages.reduced_grey;
        for (size_t i = 0; i < reduced; ++i) g[i] = static_cast<uint8_t>(255 - g[i]);
        if (binarize_local_contrast(pages.rw, pages.rh, pages.reduced_grey, pages.bw, 0.1) != 0)
            return kDecisionNoMemory;
        std::memcpy(pages.raw, pages.bw, reduced);
        // 19.-22.
        const InvertedCopy inverted{view, full, &ws.inverted};
        rc = RunPass(st, engine, cascade, lang, pages, result, true, &inverted, ws.labels, &lines2, &second);
        if (rc != 0) return rc;
        if (second.early) {
            result->direction = second.vote_direction;
            return 0;
        }
        if (second.trials_ran) *trials = second.trials;
        secondRan = true;
    }
    switch (choose_pass(first.verdict, second.verdict, secondRan, second.trials)) {
        case PassChoice::kLayout:
            rc = st.layout(lines1, lines2, &result->direction);
            if (rc != 0) return rc;
            result->confidence = 10000;
            result->diff_rate = -1.0f;
            break;
        case PassChoice::kFirst: TakePass(first.verdict, result); break;
        case PassChoice::kSecond: TakePass(second.verdict, result); break;
        case PassChoice::kFirstVote: result->direction = first.vote_direction; break;
        case PassChoice::kSecondVote: result->direction = second.vote_direction; break;
        case PassChoice::kNone:
            result->direction = -1;
            result->confidence = 10000;
            result->diff_rate = (first.verdict.m == 0 ? second : first).verdict.diff_rate;
            break;
    }
    return 0;
}

}  // namespace

int32_t detect_page_direction(const OcrEngineBinding* engine, const TextCascadeModel* cascade,
                              LineDirectionModel* lang, uint8_t* pixels, int32_t width, int32_t height,
                              int32_t bytesPerLine, int32_t resolution, PageDirectionResult* result, int32_t* trials,
                              const PageDirectionStages& st, bool keepPage) {
    *trials = 0;
    // The working lists of the passes grow as the page asks; memory that
    // runs out there is the decision's out-of-memory, never an exception
    // into the pipeline's worker thread.
    try {
        return Decide(engine, cascade, lang, pixels, width, height, bytesPerLine, resolution, result, trials, st,
                      keepPage);
    } catch (const std::bad_alloc&) {
        return kDecisionNoMemory;
    }
}

int32_t auto_page_direction_detection(uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerLine,
                                      int32_t resolution, int32_t* direction, int32_t* confidence, float* diffRate,
                                      bool keepPage) {
    const OrientationContext* context = ocr_context();
    PageDirectionResult result;
    int32_t trials = 0;
    const int32_t rc = detect_page_direction(context ? context->engine : nullptr, context ? context->cascade : nullptr,
                                             context ? context->lang : nullptr, pixels, width, height, bytesPerLine,
                                             resolution, &result, &trials, PageDirectionStages{}, keepPage);
    *direction = result.direction;
    *confidence = result.confidence;
    *diffRate = result.diff_rate;
    return rc;
}

}  // namespace orient
