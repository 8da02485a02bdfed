// The classifier cascade and the single-character step on a small dictionary
// made here for a handful of characters: templates, reduced templates and
// MQDF parameters computed from characters rendered in DejaVu Sans at 9 to
// 13 points (300 dpi) with the engine's own feature code. Classification is
// checked on sizes the dictionary was not made from.
#include "ocr/GrayText/GrayClassify.h"
#include "ocr/Lineexe/CharClassify.h"
#include "ocr/Lineexe/ClassifierCascade.h"
#include "ocr/Lineexe/CutHypotheses.h"
#include "ocr/base/FastDetailMatch.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/MqdfParams.h"
#include "ocr/Lineexe/PathSearch.h"
#include "ocr/Lineexe/WideDots.h"
#include "ocr/Lineexe/tests/GlyphImage.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int kDpi = 300;
const std::u32string kChars = U"ABCeox38%?";

int ReferenceSize(double points) { return static_cast<int>(points * kDpi / 72 * 0.75); }

// A dictionary of the characters above, installed as the engine's set for
// the length of a test, with a work record over it.
class Classifier : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(global_data_init(), 1);
        saved_pages_ = code_page_bits;
        code_page_bits = kCodePageShiftJis;
        ASSERT_TRUE(renderer_.ok());
        const int n = static_cast<int>(kChars.size());
        codes_.resize(n);
        detail_.assign(static_cast<size_t>(n) * kDetailBytes, 0);
        coarse_.assign(static_cast<size_t>(n) * kCoarseBytes, 0);
        reduction_.assign(kReductionSize, 0);
        // Reduced dimension i: the sum of 18 feature values, scaled so that it fits a byte.
        for (int i = 0; i < 16; ++i)
            for (int j = 18 * i; j < 18 * i + 18; ++j) reduction_[static_cast<size_t>(i) * kDetailBytes + j] = 16;

        DictionarySet& set = engine_dictionary_set();
        saved_set_ = set;
        std::memset(&set, 0, sizeof(set));
        set.code_list = codes_.data();
        set.detail_features = detail_.data();
        set.coarse_features = coarse_.data();
        set.reduction_data[0] = reduction_.data();
        set.reduction_loaded = 1;
        set.code_count = static_cast<uint32_t>(n);
        set.has_sse2 = 1;
        uint16_t* block = set.category_blocks[0];
        block[1] = static_cast<uint16_t>(n);
        block[2 + 2 * YOKO_ALL] = block[2 + 2 * TATE_ALL] = 0;
        block[3 + 2 * YOKO_ALL] = block[3 + 2 * TATE_ALL] = static_cast<uint16_t>(n);
        // The two digits are the half-width digit class.
        block[2 + 2 * NUMH] = 6;
        block[3 + 2 * NUMH] = 8;

        categories_.resize(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) Train(c);
        mqdf_.resize(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) mqdf_[static_cast<size_t>(c)] = categories_[static_cast<size_t>(c)].record;
        set.mqdf.base_variance = variance_;
        set.mqdf.category_count = n;
        set.mqdf.eigenvalue_scale = kValueScale;
        set.mqdf.eigenvector_scale = kVectorScale;
        std::sort(mqdf_.begin(), mqdf_.end(), [](const MqdfCategory& a, const MqdfCategory& b) { return a.code < b.code; });
        set.mqdf.categories = mqdf_.data();

        work_ = global_data_create_work();
        ASSERT_NE(work_, nullptr);
        GlobalData* g = work_->global;
        g->dictionary_flags = 7;
        g->category_word = 0xFFFF;
        g->stage_a_on = 1;  // no category index here: the pre-selection stays off
        g->stage_b_on = 1;
        g->stages_off = 0;
    }

    void TearDown() override {
        global_data_free_work(work_);
        DictionarySet& set = engine_dictionary_set();
        fast_detail_match_free(set.fast_match_table);
        set = saved_set_;
        code_page_bits = saved_pages_;
        global_data_release_thread();
        global_data_release();
    }

    // Features of a character at a size.
    std::vector<uint8_t> Sample(char32_t ch, double points) {
        return ocrtest::FeaturesOf(renderer_.Render(ch, points, kDpi).Ref(), ReferenceSize(points));
    }

    // The template (mean), reduced template and a two-axis MQDF category of
    // one character from its training sizes.
    void Train(int c) {
        const char32_t ch = kChars[static_cast<size_t>(c)];
        codes_[static_cast<size_t>(c)] = static_cast<uint16_t>(ch);
        std::vector<std::vector<double>> samples;
        for (double points : {9.0, 10.0, 11.0, 12.0, 13.0}) {
            const std::vector<uint8_t> v = Sample(ch, points);
            ASSERT_EQ(v.size(), static_cast<size_t>(kDetailBytes));
            samples.emplace_back(v.begin(), v.end());
        }
        std::vector<double> mean(kDetailBytes, 0);
        for (const auto& s : samples)
            for (int k = 0; k < kDetailBytes; ++k) mean[k] += s[k] / samples.size();
        uint8_t* templ = detail_.data() + static_cast<size_t>(c) * kDetailBytes;
        for (int k = 0; k < kDetailBytes; ++k) templ[k] = static_cast<uint8_t>(std::lround(mean[k]));
        ReducedHolder holder{0, coarse_.data() + static_cast<size_t>(c) * kCoarseBytes};
        feature_reduce(templ, &holder, &engine_dictionary_set());

        // Principal axes of the centred samples by power iteration with deflation.
        for (auto& s : samples)
            for (int k = 0; k < kDetailBytes; ++k) s[k] -= mean[k];
        Cat& cat = categories_[static_cast<size_t>(c)];
        cat.mean.assign(templ, templ + kDetailBytes);
        double total = 0;
        for (const auto& s : samples)
            for (double x : s) total += x * x / samples.size();
        double explained = 0;
        for (int axis = 0; axis < 2; ++axis) {
            std::vector<double> v(kDetailBytes, 1.0 / std::sqrt(kDetailBytes)), next(kDetailBytes);
            double lambda = 0;
            for (int it = 0; it < 100; ++it) {
                std::fill(next.begin(), next.end(), 0);
                for (const auto& s : samples) {
                    double dot = 0;
                    for (int k = 0; k < kDetailBytes; ++k) dot += s[k] * v[k];
                    for (int k = 0; k < kDetailBytes; ++k) next[k] += dot * s[k] / samples.size();
                }
                double norm = 0;
                for (double x : next) norm += x * x;
                norm = std::sqrt(norm);
                if (norm == 0) break;
                lambda = norm;
                for (int k = 0; k < kDetailBytes; ++k) v[k] = next[k] / norm;
            }
            for (auto& s : samples) {
                double dot = 0;
                for (int k = 0; k < kDetailBytes; ++k) dot += s[k] * v[k];
                for (int k = 0; k < kDetailBytes; ++k) s[k] -= dot * v[k];
            }
            explained += lambda;
            cat.values.push_back(static_cast<uint16_t>(std::min(65535.0, lambda * kValueScale)));
            for (int k = 0; k < kDetailBytes; ++k) cat.vectors.push_back(static_cast<int16_t>(std::lround(v[k] * kVectorScale)));
        }
        // The base variance: the mean variance left per dimension over all categories.
        variance_ += static_cast<float>(std::max(1.0, (total - explained) / kDetailBytes) / kChars.size());
        cat.record.code = static_cast<uint16_t>(ch);
        cat.record.dimension = kDetailBytes;
        cat.record.mean = cat.mean.data();
        cat.record.axis_count = 2;
        cat.record.eigenvalues = cat.values.data();
        cat.record.eigenvectors = cat.vectors.data();
    }

    // Classifies a rendered character as one box of its image.
    CandidatePair ClassifyGlyph(char32_t ch, double points, int32_t* status, uint16_t* score,
                                const CodeFilter* filter = nullptr, MatchingInfo* info = nullptr) {
        const ocrtest::GlyphImage g = renderer_.Render(ch, points, kDpi);
        const int16_t box[4] = {static_cast<int16_t>(g.box.x1), static_cast<int16_t>(g.box.y1),
                                static_cast<int16_t>(g.box.x2), static_cast<int16_t>(g.box.y2)};
        int32_t method = 0;
        *score = classify_char_box(box, slots_, 1, g.rows.data(), static_cast<uint16_t>(g.width), 10, 0,
                                   ReferenceSize(points), status, filter, 0, &method, info, work_);
        return slots_[0];
    }

    static constexpr int kValueScale = 100;
    static constexpr int kVectorScale = 10000;
    static constexpr size_t kReductionSize = 16 * kDetailBytes;
    struct Cat {
        std::vector<uint8_t> mean;
        std::vector<uint16_t> values;
        std::vector<int16_t> vectors;
        MqdfCategory record{};
    };

    ocrtest::GlyphRenderer renderer_{"DejaVuSans.ttf"};
    std::vector<uint16_t> codes_;
    std::vector<uint8_t> detail_;
    std::vector<int8_t> coarse_;
    std::vector<int16_t> reduction_;
    std::vector<Cat> categories_;
    std::vector<MqdfCategory> mqdf_;
    float variance_ = 0;
    DictionarySet saved_set_{};
    uint32_t saved_pages_ = 0;
    RecognitionWork* work_ = nullptr;
    CandidatePair slots_[HYP_CANDIDATES] = {};
};

// Held-out sizes: every character comes out as itself, through the packed
// paths and the portable ones, with and without MQDF re-scoring.
TEST_F(Classifier, ClassifiesHeldOutSizesAsThemselves) {
    DictionarySet& set = engine_dictionary_set();
    ASSERT_EQ(fast_detail_match_alloc(&set.fast_match_table, detail_.data(), static_cast<int>(kChars.size())), 0);
    struct Mode {
        const char* name;
        uint32_t sse2;
        bool mqdf;
    } const modes[] = {{"packed, MQDF", 1, true}, {"portable, MQDF", 0, true}, {"packed, city block", 1, false},
                       {"portable, city block", 0, false}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        set.has_sse2 = m.sse2;
        set.mqdf.categories = m.mqdf ? mqdf_.data() : nullptr;
        for (double points : {9.5, 10.5, 11.5, 12.5}) {
            for (char32_t ch : kChars) {
                int32_t status = -5;
                uint16_t score = 0;
                const CandidatePair best = ClassifyGlyph(ch, points, &status, &score);
                EXPECT_EQ(status, 0);
                EXPECT_EQ(best.code, static_cast<uint16_t>(ch)) << points << " pt '" << static_cast<char>(ch) << "'";
                EXPECT_EQ(score, best.dist);
                // Candidates are ranked by distance.
                for (int i = 1; i < 10 && slots_[i].code; ++i) EXPECT_LE(slots_[i - 1].dist, slots_[i].dist);
            }
        }
    }
}

// Faces the dictionary was not made from: what the dictionary of five sizes
// of one face reaches on them is printed (20, 18 and 20 of 20 when this was
// written); three in four are required of each.
TEST_F(Classifier, ReachesMostCharactersOfFacesItWasNotMadeFrom) {
    for (const char* face : {"DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSerif.ttf"}) {
        ocrtest::GlyphRenderer other(face);
        ASSERT_TRUE(other.ok());
        int right = 0, total = 0;
        for (double points : {10.0, 12.0}) {
            for (char32_t ch : kChars) {
                const ocrtest::GlyphImage g = other.Render(ch, points, kDpi);
                const int16_t box[4] = {static_cast<int16_t>(g.box.x1), static_cast<int16_t>(g.box.y1),
                                        static_cast<int16_t>(g.box.x2), static_cast<int16_t>(g.box.y2)};
                int32_t status = 0, method = 0;
                classify_char_box(box, slots_, 1, g.rows.data(), static_cast<uint16_t>(g.width), 10, 0,
                                  ReferenceSize(points), &status, nullptr, 0, &method, nullptr, work_);
                ++total;
                right += slots_[0].code == static_cast<uint16_t>(ch);
            }
        }
        std::printf("held-out face %s: %d of %d characters first\n", face, right, total);
        EXPECT_GE(4 * right, 3 * total) << face;
    }
}

// Under EUC_KR alone a first candidate among the Hangul codes is not
// re-scored with MQDF: every distance becomes 1.3 times its city-block
// distance, truncated. Wanted 3: three candidates of ten categories.
TEST_F(Classifier, EucKrHangulCandidatesAreScaledNotRescored) {
    for (int c = 0; c < static_cast<int>(codes_.size()); ++c) codes_[static_cast<size_t>(c)] = static_cast<uint16_t>(0xB0A1 + c);
    codes_[0] = 0xCAA1;  // the A: a code of the Hangul range
    const std::vector<uint8_t> v = Sample(U'A', 11.5);
    ReducedHolder reduced{0, work_->reduced};
    DictionarySet& set = engine_dictionary_set();
    feature_reduce(v.data(), &reduced, &set);
    CandidatePair plain[20], scaled[20];
    CandidateList list{0, plain};
    set.mqdf.categories = nullptr;
    ASSERT_EQ(classify_character(v.data(), work_->reduced, &list, nullptr, 3, nullptr, work_), 0);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(plain[0].code, 0xCAA1);
    for (int i = 1; i < 3; ++i) EXPECT_LE(plain[i - 1].dist, plain[i].dist);

    code_page_bits = kCodePageEucKr;
    set.mqdf.categories = mqdf_.data();
    list.pairs = scaled;
    ASSERT_EQ(classify_character(v.data(), work_->reduced, &list, nullptr, 3, nullptr, work_), 0);
    ASSERT_EQ(list.count, 3);
    for (int i = 0; i < 3; ++i) {
        const auto it = std::find_if(plain, plain + 3, [&](const CandidatePair& p) { return p.code == scaled[i].code; });
        ASSERT_NE(it, plain + 3);
        EXPECT_EQ(scaled[i].dist, static_cast<uint16_t>(1.3 * it->dist));
    }
}

// With a category index (each level keeps the categories whose reduced
// template lies within 12 of it), the pre-selection narrows the categories
// before the detail match: held-out sizes still come out as themselves, and
// a vector far from every template is rejected without a detail match.
TEST_F(Classifier, ThePreSelectionByTheCategoryIndexKeepsTheNearCategories) {
    DictionarySet& set = engine_dictionary_set();
    std::vector<uint32_t> words(16 * 128, 0);
    std::vector<uint32_t*> levels(16 * 128);
    for (int d = 0; d < 16; ++d) {
        for (int l = 0; l < 128; ++l) {
            uint32_t& w = words[static_cast<size_t>(d * 128 + l)];
            for (size_t c = 0; c < kChars.size(); ++c) {
                const int t = coarse_[c * kCoarseBytes + static_cast<size_t>(d)];
                if (std::abs(((t + 128) >> 1) - l) <= 6) w |= 1u << c;
            }
            levels[static_cast<size_t>(d * 128 + l)] = &w;
        }
        set.index_table_1[d] = set.index_table_2[d] = &levels[static_cast<size_t>(d * 128)];
        set.bucket_counts[d] = 128;
    }
    std::vector<int32_t> bits(65536);
    for (uint32_t v = 0; v < 65536; ++v) bits[v] = __builtin_popcount(v);
    set.bit_count_table = bits.data();
    set.index_words = 1;
    set.bucket_width = 2;
    set.index_loaded = 1;
    global_data_free_work(work_);
    work_ = global_data_create_work();
    ASSERT_NE(work_, nullptr);
    work_->global->dictionary_flags = 7;
    work_->global->category_word = 0xFFFF;
    work_->global->stage_a_on = 1;
    work_->global->stage_b_on = 1;

    for (double points : {10.5, 12.5}) {
        for (char32_t ch : kChars) {
            int32_t status = -5;
            uint16_t score = 0;
            MatchingInfo info{};
            EXPECT_EQ(ClassifyGlyph(ch, points, &status, &score, nullptr, &info).code, static_cast<uint16_t>(ch));
            EXPECT_EQ(status, 0);
            // The pre-match list holds the categories the index let through, itself among them.
            EXPECT_GE(info.prematch.count, 1);
            EXPECT_LT(info.prematch.count, static_cast<int>(kChars.size()) + 1);
            matching_info_free(&info);
        }
    }
    std::vector<uint8_t> far(kDetailBytes, 57);
    int8_t reduced[16];
    for (int8_t& r : reduced) r = 127;
    CandidateList list{0, slots_};
    ASSERT_EQ(classify_character(far.data(), reduced, &list, nullptr, 10, nullptr, work_), 0);
    EXPECT_EQ(list.count, 20);
    EXPECT_EQ(list.pairs[0].code, CODE_REJECT);
    for (int d = 0; d < 16; ++d) set.index_table_1[d] = set.index_table_2[d] = nullptr;
    set.bit_count_table = nullptr;
    set.index_loaded = 0;
}

// The last three characters as a user dictionary: their categories follow
// the basic ones, they are matched in full and re-scored with the MQDF
// form that takes their own template as the mean; a user character without
// an MQDF category of its own is scored with the set's last category.
TEST_F(Classifier, UserDictionaryCharactersAreMatchedAndRescored) {
    DictionarySet& set = engine_dictionary_set();
    const int n = static_cast<int>(kChars.size()), basic = n - 3;
    uint16_t* b0 = set.category_blocks[0];
    uint16_t* b1 = set.category_blocks[1];
    b0[1] = static_cast<uint16_t>(basic);
    b0[3 + 2 * YOKO_ALL] = static_cast<uint16_t>(basic);
    b1[1] = 3;
    b1[3 + 2 * YOKO_ALL] = 3;
    b0[2 + 2 * NUMH] = b0[3 + 2 * NUMH] = 0;
    for (bool ownCategory : {true, false}) {
        SCOPED_TRACE(ownCategory ? "own MQDF category" : "the last category");
        // Without its own category the '?' is scored with the set's last one.
        std::vector<MqdfCategory> categories;
        for (const MqdfCategory& c : mqdf_)
            if (ownCategory || c.code != '?') categories.push_back(c);
        set.mqdf.categories = categories.data();
        set.mqdf.category_count = static_cast<int32_t>(categories.size());
        for (double points : {10.5, 12.5}) {
            for (char32_t ch : kChars) {
                int32_t status = -5;
                uint16_t score = 0;
                EXPECT_EQ(ClassifyGlyph(ch, points, &status, &score).code, static_cast<uint16_t>(ch))
                    << points << " '" << static_cast<char>(ch) << "'";
                EXPECT_EQ(status, 0);
            }
        }
    }
    set.mqdf.categories = mqdf_.data();
    set.mqdf.category_count = n;
}

TEST_F(Classifier, RejectsBoxesTooSmallToRead) {
    const ocrtest::GlyphImage g = ocrtest::DrawnImage(64, 64, {CharBox{10, 10, 13, 14}, CharBox{30, 30, 33, 33}});
    struct Case {
        int16_t box[4];
        int reference;
        bool rejected;
    } const cases[] = {
        {{10, 10, 13, 14}, 4, true},    // reference under 5: everything is too small
        {{30, 30, 33, 33}, 40, true},   // 4 x 4 within a tenth of 40
        {{10, 10, 13, 14}, 40, false},  // 4 x 5 is read
        {{13, 10, 10, 14}, 40, true},   // reversed: normalisation fails
        {{40, 40, 50, 50}, 40, true},   // nothing black: no features
        {{60, 10, 70, 20}, 40, true},   // past the image's right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box[0] << "," << c.box[1] << " ref " << c.reference);
        int32_t status = -5, method = 0;
        std::fill(std::begin(slots_), std::end(slots_), CandidatePair{0x1234, 1});
        const uint16_t score = classify_char_box(c.box, slots_, 1, g.rows.data(), 64, 10, 0, c.reference, &status,
                                                 nullptr, 0, &method, nullptr, work_);
        EXPECT_EQ(status, 0);
        if (c.rejected) {
            EXPECT_EQ(score, kTooSmallScore);
            EXPECT_EQ(slots_[0].code, CODE_REJECT);
            EXPECT_EQ(slots_[0].dist, 0xFFFF);
        } else {
            EXPECT_NE(slots_[0].code, CODE_REJECT);
            EXPECT_EQ(score, slots_[0].dist);
        }
    }
    // While the grey-image recognition runs, the grey classifier answers
    // instead (here not bound: status 8, distance 0, the slots unchanged).
    gray_text_mode = 1;
    int32_t status = 0, method = 0;
    const int16_t box[4] = {10, 10, 13, 14};
    slots_[0] = CandidatePair{0x8250, 77};
    EXPECT_EQ(classify_char_box(box, slots_, 1, g.rows.data(), 64, 10, 0, 40, &status, nullptr, 0, &method, nullptr, work_),
              0);
    EXPECT_EQ(status, 8);
    EXPECT_EQ(slots_[0].code, 0x8250);
    EXPECT_EQ(slots_[0].dist, 77);
    gray_text_mode = 2;
}

TEST_F(Classifier, ClassFlagsAndCodeFiltersLimitTheCandidates) {
    int32_t status = 0;
    uint16_t score = 0;
    work_->global->category_word = 0x80;  // half-width digits only
    CandidatePair best = ClassifyGlyph(U'B', 11.5, &status, &score);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(best.code == '3' || best.code == '8');
    for (int i = 0; i < 10 && slots_[i].code; ++i) EXPECT_TRUE(slots_[i].code == '3' || slots_[i].code == '8');

    // A code filter: all classes for the call, the class flags put back after it.
    auto filter = std::make_unique<CodeFilter>();
    std::memset(filter->allowed, 0, sizeof(filter->allowed));
    filter->allowed['A'] = filter->allowed['e'] = 1;
    filter->category_bits = nullptr;
    MatchingInfo info{};
    best = ClassifyGlyph(U'e', 11.5, &status, &score, filter.get(), &info);
    EXPECT_EQ(best.code, 'e');
    EXPECT_EQ(work_->global->category_word, 0x80u);
    EXPECT_EQ(info.cityblock.count, 2);
    EXPECT_EQ(info.mqdf.count, 2);
    EXPECT_EQ(info.detail.count, 2);
    matching_info_free(&info);
    EXPECT_EQ(info.mqdf.items, nullptr);

    // A filter that allows nothing gives the reject list.
    filter->allowed['A'] = filter->allowed['e'] = 0;
    best = ClassifyGlyph(U'e', 11.5, &status, &score, filter.get());
    EXPECT_EQ(best.code, CODE_REJECT);
    EXPECT_EQ(best.dist, 0xFFFF);
}

// 80 categories with one template: all share the smallest coarse distance,
// none passes the coarse threshold, and the result is the reject list.
TEST_F(Classifier, TooManyEqualCoarseDistancesGiveTheRejectList) {
    DictionarySet& set = engine_dictionary_set();
    std::vector<uint16_t> codes(80);
    std::vector<uint8_t> detail(80 * kDetailBytes);
    std::vector<int8_t> coarse(80 * kCoarseBytes);
    for (int c = 0; c < 80; ++c) {
        codes[c] = static_cast<uint16_t>(0x8260 + c);
        std::memcpy(&detail[c * kDetailBytes], detail_.data(), kDetailBytes);
        std::memcpy(&coarse[c * kCoarseBytes], coarse_.data(), kCoarseBytes);
    }
    global_data_free_work(work_);
    set.code_list = codes.data();
    set.detail_features = detail.data();
    set.coarse_features = coarse.data();
    set.code_count = 80;
    set.category_blocks[0][1] = 80;
    set.category_blocks[0][3 + 2 * YOKO_ALL] = 80;
    work_ = global_data_create_work();
    ASSERT_NE(work_, nullptr);
    const std::vector<uint8_t> v = Sample(U'A', 11.5);
    ReducedHolder reduced{0, work_->reduced};
    feature_reduce(v.data(), &reduced, &set);
    CandidateList list{0, slots_};
    for (int16_t options : {int16_t{7}, int16_t{7 | 0x4000}}) {
        work_->global->dictionary_flags = options;
        ASSERT_EQ(classify_character(v.data(), work_->reduced, &list, nullptr, 10, nullptr, work_), 0);
        EXPECT_EQ(list.count, 20);
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(list.pairs[i].code, (options & 0x4000) ? CODE_NONE : CODE_REJECT);
            EXPECT_EQ(list.pairs[i].dist, 0xFFFF);
        }
    }
    // The exhaustive mode matches every category in detail.
    work_->global->stages_off = 1;
    ASSERT_EQ(classify_character(v.data(), work_->reduced, &list, nullptr, 10, nullptr, work_), 0);
    EXPECT_EQ(list.count, 10);
    EXPECT_GE(list.pairs[0].code, 0x8260);
    set.mqdf.categories = nullptr;  // the test's MQDF set names other codes
}

// A range that covers an earlier one is appended beside it: the categories
// they share are matched once, the later categories are not crowded out,
// and the wanted nearest come out sorted by distance, then code (no MQDF
// set), in the exhaustive mode and through the coarse stage.
TEST_F(Classifier, CategoriesOfOverlappingRangesAreMatchedOnce) {
    DictionarySet& set = engine_dictionary_set();
    set.mqdf.categories = nullptr;
    uint16_t* block = set.category_blocks[0];
    block[2 + 2 * KANJI] = 2, block[3 + 2 * KANJI] = 6;                                    // C, e, o and x
    block[2 + 2 * NUM_F] = 0, block[3 + 2 * NUM_F] = static_cast<uint16_t>(kChars.size());  // all, covering them
    work_->global->category_word = 0x1 | 0x2;
    for (uint32_t exhaustive : {1u, 0u}) {
        work_->global->stages_off = exhaustive;
        for (char32_t ch : {U'3', U'?', U'C'}) {
            SCOPED_TRACE(testing::Message() << exhaustive << " " << static_cast<char>(ch));
            const std::vector<uint8_t> v = Sample(ch, 11.5);
            ReducedHolder reduced{0, work_->reduced};
            feature_reduce(v.data(), &reduced, &set);
            std::vector<CandidatePair> truth;
            for (size_t c = 0; c < kChars.size(); ++c)
                truth.push_back({codes_[c], static_cast<uint16_t>(detail_distance(v.data(), &detail_[c * kDetailBytes]))});
            std::sort(truth.begin(), truth.end(), [](const CandidatePair& a, const CandidatePair& b) {
                return a.dist != b.dist ? a.dist < b.dist : a.code < b.code;
            });
            CandidateList list{0, slots_};
            ASSERT_EQ(classify_character(v.data(), work_->reduced, &list, nullptr, 3, nullptr, work_), 0);
            ASSERT_EQ(list.count, 3);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(list.pairs[i].code, truth[static_cast<size_t>(i)].code) << i;
                EXPECT_EQ(list.pairs[i].dist, truth[static_cast<size_t>(i)].dist) << i;
            }
            EXPECT_EQ(list.pairs[0].code, static_cast<uint16_t>(ch));
        }
    }
}

// The class-filter word removes full-width symbols without a half-width
// twin; when it removes every candidate one reject entry is left.
TEST_F(Classifier, TheClassFilterWordRemovesSymbolsWithoutAHalfWidthTwin) {
    DictionarySet& set = engine_dictionary_set();
    set.mqdf.categories = nullptr;
    const size_t percent = kChars.find(U'%');
    codes_[percent] = 0x8199;  // the category answers a full-width star
    const std::vector<uint8_t> v = Sample(U'%', 11.5);
    ReducedHolder reduced{0, work_->reduced};
    feature_reduce(v.data(), &reduced, &set);
    CandidateList list{0, slots_};
    ASSERT_EQ(classify_character(v.data(), work_->reduced, &list, nullptr, 10, nullptr, work_), 0);
    EXPECT_EQ(list.pairs[0].code, 0x8199);
    ASSERT_EQ(list.count, 10);

    work_->global->class_filter_word = 0x40;  // full-width symbols off, half-width ones kept
    ASSERT_EQ(classify_character(v.data(), work_->reduced, &list, nullptr, 10, nullptr, work_), 0);
    ASSERT_EQ(list.count, 9);
    for (int i = 0; i < 9; ++i) EXPECT_NE(list.pairs[i].code, 0x8199);
    for (int i = 1; i < 9; ++i) EXPECT_LE(list.pairs[i - 1].dist, list.pairs[i].dist);

    MatchingInfo info{};
    ASSERT_EQ(classify_character(v.data(), work_->reduced, &list, nullptr, 1, &info, work_), 0);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.pairs[0].code, CODE_REJECT);
    EXPECT_EQ(list.pairs[0].dist, 0xFFFF);
    ASSERT_EQ(info.cityblock.count, 1);
    EXPECT_EQ(info.cityblock.items[0].code, CODE_REJECT);
    matching_info_free(&info);

    work_->global->class_filter_word = 0x40 | 0x1000;  // both symbol widths: no filtering
    ASSERT_EQ(classify_character(v.data(), work_->reduced, &list, nullptr, 1, nullptr, work_), 0);
    EXPECT_EQ(list.pairs[0].code, 0x8199);
}

// A mark at most 0.35 of its frame in both directions is classified only
// among the symbol and half-width katakana classes the mask holds, and the
// mask is put back afterwards; a mask without those classes is kept.
TEST_F(Classifier, SmallMarksAreClassifiedAmongTheSymbolClassesOfTheMask) {
    uint16_t* block = engine_dictionary_set().category_blocks[0];
    block[2 + 2 * SYMBOL_F] = 8, block[3 + 2 * SYMBOL_F] = 10;  // '%' and '?'
    // One small '3' in a line 100 pixels tall.
    const ocrtest::GlyphImage glyph = renderer_.Render(U'3', 6, kDpi);
    const int width = 200, height = 100, x0 = 90, y0 = 60;
    std::vector<uint8_t> image(static_cast<size_t>((width + 7) / 8) * height, 0);
    const int gw = glyph.box.x2 - glyph.box.x1 + 1, gh = glyph.box.y2 - glyph.box.y1 + 1;
    ASSERT_LT(gh, 30);
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            const int sx = glyph.box.x1 + x, sy = glyph.box.y1 + y;
            if (glyph.rows[static_cast<size_t>(sy) * ((glyph.width + 7) / 8) + sx / 8] >> (7 - sx % 8) & 1)
                image[static_cast<size_t>(y0 + y) * ((width + 7) / 8) + (x0 + x) / 8] |= 0x80 >> ((x0 + x) % 8);
        }
    CharBoxNode box{};
    box.x = x0, box.y = y0, box.width = static_cast<int16_t>(gw), box.height = static_cast<int16_t>(gh);
    TextLineNode line{};
    line.dir = 1, line.x1 = 0, line.y1 = 0, line.x2 = width - 1, line.y2 = height - 1;
    line.chars = &box, line.count = 1;

    struct Case {
        uint32_t mask;
        std::vector<uint16_t> allowed;
    } const cases[] = {
        {0x40 | 0x80, {'%', '?'}},  // reduced to the full-width symbols
        {0x80, {'3', '8'}},         // no symbol class: the half-width digits stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        work_->global->category_word = c.mask;
        CutHypothesis hyp{};
        ASSERT_EQ(hyp_single_boxes(&hyp, &box, 1), 1);
        std::vector<CandidatePair> slots(HYP_CANDIDATES);
        ASSERT_EQ(hyp_classify(&hyp, 1, slots.data(), line, 10, image.data(), width, height, height, nullptr, work_),
                  REC_OK);
        EXPECT_EQ(work_->global->category_word, c.mask);
        // The frame reaches across the line; the mark stays small in it.
        EXPECT_EQ(hyp.fy1, 0);
        EXPECT_EQ(hyp.fy2, height - 1);
        ASSERT_NE(slots[0].code, CODE_REJECT);
        for (int i = 0; i < 10 && slots[i].code; ++i)
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), slots[i].code), c.allowed.end()) << slots[i].code;
    }
}

// A line drawn from rendered characters and a dot: its single and merged
// hypotheses are classified in their frames.
TEST_F(Classifier, ClassifiesTheHypothesesOfALine) {
    const double points = 11.5;
    const std::u32string text = U"Ax3";
    std::vector<ocrtest::GlyphImage> glyphs;
    int width = 0, height = 0;
    for (char32_t ch : text) {
        glyphs.push_back(renderer_.Render(ch, points, kDpi, 0));
        width += glyphs.back().width + 8;
        height = std::max(height, glyphs.back().height);
    }
    width += 12;
    const int stride = (width + 7) / 8;
    std::vector<uint8_t> image(static_cast<size_t>(stride) * height, 0);
    auto set = [&](int x, int y) { image[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
    std::vector<CharBoxNode> boxes;
    int x0 = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const ocrtest::GlyphImage& g = glyphs[i];
        const int gs = (g.width + 7) / 8;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.rows[static_cast<size_t>(y) * gs + x / 8] >> (7 - x % 8) & 1) set(x0 + x, y);
        CharBoxNode b{};
        b.x = static_cast<int16_t>(x0 + g.box.x1), b.y = static_cast<int16_t>(g.box.y1);
        b.width = static_cast<int16_t>(g.box.x2 - g.box.x1 + 1), b.height = static_cast<int16_t>(g.box.y2 - g.box.y1 + 1);
        boxes.push_back(b);
        x0 += g.width + 8;
        if (i == 1) {  // a dot after the x, too small to read
            for (int y = height - 3; y < height; ++y)
                for (int x = x0 - 6; x < x0 - 3; ++x) set(x, y);
            CharBoxNode d{};
            d.x = static_cast<int16_t>(x0 - 6), d.y = static_cast<int16_t>(height - 3), d.width = 3, d.height = 3;
            boxes.push_back(d);
        }
    }
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i].next = i + 1 < boxes.size() ? &boxes[i + 1] : nullptr;
    TextLineNode line{};
    line.dir = kHorizontalLine;
    line.chars = boxes.data();
    line.count = static_cast<int16_t>(boxes.size());
    line.x1 = 0, line.y1 = 0, line.x2 = static_cast<int16_t>(width - 1), line.y2 = static_cast<int16_t>(height - 1);
    int maxHeight = 0;
    for (const CharBoxNode& b : boxes) maxHeight = std::max<int>(maxHeight, b.height);

    for (int16_t options : {int16_t{7}, int16_t{7 | kOptWideMerge}}) {
        SCOPED_TRACE(options);
        work_->global->dictionary_flags = options;
        std::vector<CutHypothesis> hyps(16);
        const int singles = hyp_single_boxes(hyps.data(), boxes.data());
        ASSERT_EQ(singles, 4);
        int32_t status = REC_OK;
        const int merged = kdseg_merge_hypotheses(hyps.data() + singles, boxes.data(), 0, static_cast<uint16_t>(maxHeight),
                                                  static_cast<uint16_t>(maxHeight), singles, &status, work_);
        ASSERT_EQ(status, REC_OK);
        ASSERT_GE(merged, 1);  // at least the x with its dot
        std::vector<CandidatePair> slots(static_cast<size_t>(singles + merged) * HYP_CANDIDATES);
        ASSERT_EQ(hyp_classify(hyps.data(), singles + merged, slots.data(), line, 10, image.data(),
                               static_cast<uint16_t>(width), maxHeight, maxHeight, nullptr, work_),
                  REC_OK);
        const uint16_t expected[4] = {'A', 'x', CODE_REJECT, '3'};
        for (int k = 0; k < singles; ++k) {
            const CutHypothesis& h = hyps[static_cast<size_t>(k)];
            EXPECT_EQ(h.cands, slots.data() + k * HYP_CANDIDATES);
            EXPECT_EQ(h.cands[0].code, expected[k]) << "box " << k;
            EXPECT_EQ(h.score, k == 2 ? kTooSmallScore : h.cands[0].dist);
            // The frame holds the box.
            EXPECT_LE(h.fx1, h.x1);
            EXPECT_GE(h.fx2, h.x2);
            EXPECT_LE(h.fy1, h.y1);
            EXPECT_GE(h.fy2, h.y2);
        }
    }
}

TEST(ClassifierPieces, PackedAndPortableDistancesAgree) {
    std::mt19937 rng(20141);
    std::uniform_int_distribution<int> feature(0, 57), reducedValue(-128, 127);
    for (int trial = 0; trial < 500; ++trial) {
        alignas(16) uint8_t a[kDetailBytes], b[kDetailBytes];
        for (int i = 0; i < kDetailBytes; ++i) a[i] = static_cast<uint8_t>(feature(rng)), b[i] = static_cast<uint8_t>(feature(rng));
        uint32_t* table = nullptr;
        ASSERT_EQ(fast_detail_match_alloc(&table, b, 1), 0);
        uint32_t packed[kPackedWords];
        fast_detail_pack(packed, a);
        const int plain = detail_distance(a, b);
        EXPECT_EQ(detail_distance_sse2(a, b), plain);
        if (cpu_has_avx2()) {
            EXPECT_EQ(detail_distance_avx2(a, b), static_cast<uint32_t>(plain));
        }
        EXPECT_EQ(fast_detail_distance(table, packed), plain);
        fast_detail_match_free(table);
        int8_t x[16], y[16];
        for (int i = 0; i < 16; ++i) x[i] = static_cast<int8_t>(reducedValue(rng)), y[i] = static_cast<int8_t>(reducedValue(rng));
        EXPECT_EQ(coarse_distance_sse2(x, y), coarse_distance(x, y));
    }
}

// Lists of every length up to past the bucketed form's limit, with distances
// over a narrow span (many ties, broken by index) and over the whole range,
// in the order of work_candidate_compare.
TEST(ClassifierPieces, DetailEntriesSortByDistanceThenIndex) {
    std::mt19937 rng(3);
    std::vector<uint32_t> keys(200);
    for (uint32_t span : {4u, 300u, 65536u})
        for (int n = 0; n <= 200; n += n < 140 ? 1 : 20) {
            std::vector<DetailEntry> list(static_cast<size_t>(n));
            std::vector<uint16_t> indexes(8000);
            for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<uint16_t>(i);
            std::shuffle(indexes.begin(), indexes.end(), rng);
            for (int i = 0; i < n; ++i)
                list[static_cast<size_t>(i)] = DetailEntry{indexes[static_cast<size_t>(i)],
                                                           static_cast<uint16_t>(1000 + rng() % span)};
            std::vector<DetailEntry> want = list;
            std::qsort(want.data(), want.size(), sizeof(DetailEntry), work_candidate_compare);
            detail_entries_sort(list.data(), n, keys.data());
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(list[static_cast<size_t>(i)].index, want[static_cast<size_t>(i)].index) << span << " " << n << " " << i;
                ASSERT_EQ(list[static_cast<size_t>(i)].dist, want[static_cast<size_t>(i)].dist) << span << " " << n << " " << i;
            }
        }
}

TEST(ClassifierPieces, RangesMergeWhereTheyTouchAndRefuseTheTwentySecond) {
    CategoryRanges r{};
    EXPECT_EQ(category_range_add(&r, 10, 20, 0), 1);
    EXPECT_EQ(category_range_add(&r, 5, 5, 0), 1);    // empty: nothing added
    EXPECT_EQ(category_range_add(&r, 30, 20, 0), 0);  // reversed
    EXPECT_EQ(category_range_add(&r, 30, 40, 0), 1);
    EXPECT_EQ(category_range_add(&r, 15, 30, 0), 1);  // joins both
    ASSERT_EQ(r.lists[0].count, 1);
    EXPECT_EQ(r.lists[0].low[0], 10);
    EXPECT_EQ(r.lists[0].high[0], 40);
    EXPECT_EQ(category_range_add(&r, 0, 100, 0), 1);  // covers it: appended beside it
    EXPECT_EQ(r.lists[0].count, 2);
    CategoryRanges full{};
    for (int i = 0; i < kMaxRanges; ++i) EXPECT_EQ(category_range_add(&full, 10 * i, 10 * i + 5, 1), 1);
    EXPECT_EQ(category_range_add(&full, 1000, 1005, 1), 0);
    EXPECT_EQ(category_range_add(&full, 3, 4, 1), 1);  // inside an existing range
}

// A range of a category block that passes its dictionary's count is cut to
// it: the scans index the templates by the range directly.
TEST(ClassifierPieces, RangesAreCutToTheirDictionarysCount) {
    static DictionarySet set{};
    set.category_blocks[0][1] = 10;
    set.category_blocks[0][2] = 4, set.category_blocks[0][3] = 500;  // YOKO_ALL
    set.category_blocks[1][1] = 3;
    set.category_blocks[1][2] = 60000, set.category_blocks[1][3] = 65535;
    auto g = std::make_unique<GlobalData>();
    g->text_mode = 0;
    g->category_word = 0xFFFF;
    g->dictionary_flags = 3;
    RecognitionWork work{};
    work.global = g.get();
    work.dictionaries = &set;
    CategoryRanges r{};
    ASSERT_EQ(category_ranges_build(&r, &work), 1);
    ASSERT_EQ(r.lists[0].count, 1);
    EXPECT_EQ(r.lists[0].low[0], 4);
    EXPECT_EQ(r.lists[0].high[0], 10);
    EXPECT_EQ(r.lists[1].count, 0);  // [13, 13): nothing
}

// A dictionary with column forms: the horizontal forms of the turned symbols
// first (0-10), the symbols alike in either writing (10-20), the column forms
// last (90-100). The orientation entry's vertical reading keeps the column
// forms out and the horizontal forms in, as the vertical reading was before
// the dictionary had column forms; the text exports read the columns by them.
TEST(ClassifierPieces, TheOrientationEntryReadsColumnsWithoutTheColumnForms) {
    static DictionarySet set{};
    uint16_t* block = set.category_blocks[0];
    block[1] = 100;
    const auto range = [&](int key, uint16_t low, uint16_t high) {
        block[2 + 2 * key] = low;
        block[3 + 2 * key] = high;
    };
    range(YOKO_ALL, 0, 90);
    range(TATE_ALL, 10, 100);
    range(SYMBOL_F, 0, 10);
    range(SYMBOL_COM_F, 10, 20);
    range(SYMBOL_T, 90, 100);
    struct Case {
        uint8_t text_mode;
        uint8_t orientation;
        uint32_t flags;
        std::vector<std::pair<int, int>> ranges;
    } cases[] = {
        {1, 0, 0xFFFF, {{10, 100}}},
        {1, 1, 0xFFFF, {{0, 90}}},
        {1, 0, 0x40, {{10, 20}, {90, 100}}},  // a small mark: the symbols alone
        {1, 1, 0x40, {{0, 20}}},
        {0, 1, 0xFFFF, {{0, 90}}},            // horizontal reading: the same either way
        {0, 1, 0x40, {{0, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int{c.text_mode} << " orientation " << int{c.orientation}
                                        << " flags 0x" << std::hex << c.flags);
        auto g = std::make_unique<GlobalData>();
        g->text_mode = c.text_mode;
        g->orientation_reading = c.orientation;
        g->category_word = c.flags;
        g->dictionary_flags = 1;
        RecognitionWork work{};
        work.global = g.get();
        work.dictionaries = &set;
        CategoryRanges r{};
        ASSERT_EQ(category_ranges_build(&r, &work), 1);
        std::vector<std::pair<int, int>> got;
        for (int i = 0; i < r.lists[0].count; ++i) got.emplace_back(r.lists[0].low[i], r.lists[0].high[i]);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.ranges);
        EXPECT_EQ(r.lists[1].count, 0);
    }
}

TEST(ClassifierPieces, SelectNearestMovesTheKSmallestToTheFront) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> dist(0, 50);
    for (int trial = 0; trial < 300; ++trial) {
        const int count = 1 + trial % 40, k = 1 + trial % 13;
        std::vector<DetailEntry> list(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) list[i] = DetailEntry{static_cast<uint16_t>(i), static_cast<uint16_t>(dist(rng))};
        std::vector<uint16_t> sorted;
        for (const DetailEntry& e : list) sorted.push_back(e.dist);
        std::sort(sorted.begin(), sorted.end());
        candidates_select_nearest(list.data(), count, k);
        std::vector<uint16_t> front;
        for (int i = 0; i < std::min(k, count); ++i) front.push_back(list[i].dist);
        std::sort(front.begin(), front.end());
        EXPECT_TRUE(std::equal(front.begin(), front.end(), sorted.begin())) << count << " " << k;
    }
}

// A drawn line "A", "B" broken into two pieces by a white column, "3": the
// path through its classified hypotheses reads the two pieces as one B.
TEST_F(Classifier, ThePathJoinsTheBrokenPiecesOfACharacter) {
    const double points = 11.5;
    std::vector<ocrtest::GlyphImage> glyphs;
    for (char32_t ch : std::u32string(U"AB3")) glyphs.push_back(renderer_.Render(ch, points, kDpi, 0));
    int width = 12, height = 0;
    for (const auto& g : glyphs) width += g.width + 8, height = std::max(height, g.height);
    const int stride = (width + 7) / 8;
    std::vector<uint8_t> image(static_cast<size_t>(stride) * height, 0);
    std::vector<CharBoxNode> boxes;
    auto add_box = [&](int x1, int y1, int x2, int y2) {
        CharBoxNode b{};
        b.x = static_cast<int16_t>(x1), b.y = static_cast<int16_t>(y1);
        b.width = static_cast<int16_t>(x2 - x1 + 1), b.height = static_cast<int16_t>(y2 - y1 + 1);
        boxes.push_back(b);
    };
    int x0 = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const ocrtest::GlyphImage& g = glyphs[i];
        const int gs = (g.width + 7) / 8;
        const int cut = g.box.x1 + (g.box.x2 - g.box.x1) / 3;  // the white column of the B
        int ink[2][4] = {{30000, 30000, -1, -1}, {30000, 30000, -1, -1}};
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                if (!(g.rows[static_cast<size_t>(y) * gs + x / 8] >> (7 - x % 8) & 1)) continue;
                if (i == 1 && x == cut) continue;
                const int X = x0 + x;
                image[static_cast<size_t>(y) * stride + X / 8] |= static_cast<uint8_t>(0x80 >> (X % 8));
                int* r = ink[i == 1 && x > cut];
                r[0] = std::min(r[0], X), r[1] = std::min(r[1], y), r[2] = std::max(r[2], X), r[3] = std::max(r[3], y);
            }
        add_box(ink[0][0], ink[0][1], ink[0][2], ink[0][3]);
        if (i == 1) add_box(ink[1][0], ink[1][1], ink[1][2], ink[1][3]);
        x0 += g.width + 8;
    }
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i].next = i + 1 < boxes.size() ? &boxes[i + 1] : nullptr;
    TextLineNode line{};
    line.dir = kHorizontalLine;
    line.chars = boxes.data();
    line.count = static_cast<int16_t>(boxes.size());
    line.x1 = 0, line.y1 = 0, line.x2 = static_cast<int16_t>(width - 1), line.y2 = static_cast<int16_t>(height - 1);
    int size = 0;
    for (const CharBoxNode& b : boxes) size = std::max<int>(size, b.height);

    std::vector<CutHypothesis> hyps(16);
    const int singles = hyp_single_boxes(hyps.data(), boxes.data());
    ASSERT_EQ(singles, 4);
    int32_t status = REC_OK;
    const int merged = kdseg_merge_hypotheses(hyps.data() + singles, boxes.data(), 0, static_cast<uint16_t>(size),
                                              static_cast<uint16_t>(size), singles, &status, work_);
    ASSERT_EQ(status, REC_OK);
    std::vector<CandidatePair> slots(static_cast<size_t>(singles + merged) * HYP_CANDIDATES);
    ASSERT_EQ(hyp_classify(hyps.data(), singles + merged, slots.data(), line, 10, image.data(),
                           static_cast<uint16_t>(width), size, size, nullptr, work_),
              REC_OK);
    std::vector<std::array<int, 3>> path;
    for (CutHypothesis* p = kdrec_best_path(hyps.data(), singles + merged, 1, &line, work_); p; p = p->next)
        path.push_back({p->first, p->last, p->cands[0].code});
    EXPECT_EQ(path, (std::vector<std::array<int, 3>>{{0, 0, 'A'}, {1, 2, 'B'}, {3, 3, '3'}}));
}

}  // namespace
