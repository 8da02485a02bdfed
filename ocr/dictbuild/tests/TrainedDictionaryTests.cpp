// The dictionaries the build makes, loaded from the engine's dic folder the
// way the engine start loads them, read characters drawn in faces the
// builder never saw (DejaVu Serif for Latin, VL Gothic for Japanese) at 10
// and 12 points, 300 dpi, through the single-character classification.
#include "ocr/Lineexe/BayesRerank.h"
#include "ocr/Lineexe/BigramTable.h"
#include "ocr/Lineexe/CharClassify.h"
#include "ocr/Lineexe/CharFeatures.h"
#include "ocr/Lineexe/ClassifierCascade.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/MqdfParams.h"
#include "ocr/Lineexe/tests/GlyphImage.h"
#include "ocr/base/BayesModel.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/dictbuild/BigramWords.h"
#include "ocr/dictbuild/CharacterSet.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kDpi = 300;
const std::string kDic = KORVANE_OCR_BIN_DIR;

int ReferenceSize(double points) { return static_cast<int>(points * kDpi / 72 * 0.75); }

class TrainedDictionary : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(global_data_init(), 1);
        code_page_bits = kCodePageShiftJis;
        DictionarySet& set = engine_dictionary_set();
        std::memset(&set, 0, sizeof(set));
        set.has_sse2 = 1;
        const char* names[8] = {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                                "USER1.dic",        "USER1.mag",        "USER2.dic",        "USER2.mag"};
        std::vector<std::string> paths;
        for (const char* n : names) paths.push_back(kDic + "/" + n);
        const char* p[8];
        for (int i = 0; i < 8; ++i) p[i] = paths[static_cast<size_t>(i)].c_str();
        load_status_ = load_dictionary_set(p, 7, &set);
        mqdf_status_ = mqdf_load_params((kDic + "/3all_reduceM.mqdf").c_str(), &set.mqdf);
    }
    static void TearDownTestSuite() {
        DictionarySet& set = engine_dictionary_set();
        mqdf_free_params(&set.mqdf);
        release_dictionary_set(&set);
        global_data_release_thread();
        global_data_release();
    }
    void SetUp() override {
        ASSERT_EQ(load_status_, 0u);
        ASSERT_EQ(mqdf_status_, 0u);
        work_ = global_data_create_work();
        ASSERT_NE(work_, nullptr);
        GlobalData* g = work_->global;
        g->dictionary_flags = 7;
        g->stage_a_on = 1;
        g->stage_b_on = 1;
        g->stages_off = 0;
    }
    void TearDown() override { global_data_free_work(work_); }

    // The first candidate of a character drawn in the face, with the
    // category word as a caller sets it.
    uint16_t Read(const ocrtest::GlyphRenderer& face, char32_t ch, double points, uint32_t category) {
        work_->global->category_word = category;
        const ocrtest::GlyphImage g = face.Render(ch, points, kDpi);
        const int16_t box[4] = {static_cast<int16_t>(g.box.x1), static_cast<int16_t>(g.box.y1),
                                static_cast<int16_t>(g.box.x2), static_cast<int16_t>(g.box.y2)};
        int32_t method = 0, status = 0;
        CandidatePair slots[HYP_CANDIDATES] = {};
        classify_char_box(box, slots, 1, g.rows.data(), static_cast<uint16_t>(g.width), 10, 0, ReferenceSize(points),
                          &status, nullptr, 0, &method, nullptr, work_);
        EXPECT_EQ(status, 0);
        return slots[0].code;
    }

    // The share of the set's characters read right at 10 and 12 points.
    double Accuracy(const ocrtest::GlyphRenderer& face, const std::vector<CharEntry>& chars, uint32_t category,
                    std::string* wrong) {
        int right = 0, total = 0;
        for (double points : {10.0, 12.0})
            for (const CharEntry& c : chars) {
                const uint16_t code = Read(face, c.unicode, points, category);
                ++total;
                if (code == c.sjis) {
                    ++right;
                } else if (wrong->size() < 400) {
                    char buf[32];
                    std::snprintf(buf, sizeof buf, " U+%04X->%04X", static_cast<unsigned>(c.unicode), code);
                    *wrong += buf;
                }
            }
        return static_cast<double>(right) / total;
    }

    static inline uint32_t load_status_ = 0, mqdf_status_ = 0;
    RecognitionWork* work_ = nullptr;
};

std::vector<CharEntry> OfCategories(std::initializer_list<int> categories, int step = 1) {
    std::vector<CharEntry> out;
    int i = 0;
    for (const CharEntry& c : engine_character_set())
        for (int cat : categories)
            if (c.category == cat && i++ % step == 0) out.push_back(c);
    return out;
}

// Each writing reads its own forms of the symbols a column prints turned: a
// horizontal line the brackets and bars (and ￢), a vertical line their column
// forms under the internal codes, which it maps back; both read what looks
// alike in either writing. A horizontal line handed an internal code would
// report a code no code page has; a vertical one handed ￢ would read every
// turned 「 as it.
TEST_F(TrainedDictionary, EachWritingReadsItsOwnFormsOfTheTurnedSymbols) {
    const DictionarySet& set = engine_dictionary_set();
    const uint16_t* block = set.category_blocks[0];
    const auto in = [&](int range, uint32_t i) { return i >= block[2 + 2 * range] && i < block[3 + 2 * range]; };
    struct Case {
        uint16_t code;
        bool horizontal, vertical;
    } cases[] = {
        {0x8175, true, false}, {0x8169, true, false}, {0x815B, true, false}, {0x81CA, true, false},  // 「 （ ー ￢
        {0x2E3F, false, true}, {0x2E33, false, true}, {0x2E27, false, true},                         // their column forms
        {0x8141, true, true},  {0x8142, true, true},  {0x82A0, true, true},  {0x889F, true, true},   // 、 。 あ 亜
    };
    for (const Case& c : cases) {
        size_t found = 0;
        for (uint32_t i = 0; i < block[1]; ++i) {
            if (set.code_list[i] != c.code) continue;
            ++found;
            EXPECT_EQ(in(YOKO_ALL, i), c.horizontal) << std::hex << c.code;
            EXPECT_EQ(in(TATE_ALL, i), c.vertical) << std::hex << c.code;
            EXPECT_EQ(in(SYMBOL_T, i), c.code >= 0x2E21 && c.code <= 0x2E44) << std::hex << c.code;
        }
        EXPECT_GT(found, 0u) << std::hex << c.code;
    }
}

// Letters and digits of a Latin face the builder never saw, read as a Latin
// text is (half-width digits and letters). The pairs that differ only in
// size (c/C, o/O, s/S, ...) look alike to a classifier of single boxes, so
// the bound leaves room for them; the line stages settle them by height.
// (About 98.4% are read right.)
TEST_F(TrainedDictionary, ReadsLettersAndDigitsOfAHeldOutLatinFace) {
    const ocrtest::GlyphRenderer serif("DejaVuSerif.ttf");
    ASSERT_TRUE(serif.ok());
    std::string wrong;
    const double accuracy = Accuracy(serif, OfCategories({kCatNumH, kCatUpperH, kCatLowerH}), 0x380, &wrong);
    RecordProperty("accuracy", std::to_string(accuracy));
    EXPECT_GE(accuracy, 0.95) << wrong;
}

// Kana and every fifth level-1 kanji of a Japanese face the builder never
// saw, read as Japanese text is (kanji, hiragana, katakana). Small and
// full-size kana (ya/small ya) differ only in size here too. (About 97.7%.)
TEST_F(TrainedDictionary, ReadsKanaAndKanjiOfAHeldOutJapaneseFace) {
    const ocrtest::GlyphRenderer gothic(KORVANE_HELD_OUT_JAPANESE_FACE);
    ASSERT_TRUE(gothic.ok());
    std::string wrong;
    const double accuracy = Accuracy(gothic, OfCategories({kCatHiraganaF, kCatKatakanaF, kCatKanji}, 5), 0x31, &wrong);
    RecordProperty("accuracy", std::to_string(accuracy));
    EXPECT_GE(accuracy, 0.93) << wrong;
}

// The Bayes model the build makes from the training samples, loaded beside
// the basic dictionary as the engine start loads it. Characters of the
// held-out faces are handed to the re-ranking with the drawn character last
// among its nearest templates' characters (nine others of its width, by
// squared distance to the detail templates): it comes back first for most of them (about
// 97% of the Latin letters and digits and 98% of the kana and kanji; the
// size-only pairs o/O, s/S, ... are alike here too). The classifier's own
// answer with the model keeps the accuracy the plain one reaches, and a
// folder without the model leaves the set without one.
TEST_F(TrainedDictionary, TheBuiltBayesModelReRanksDrawnCharactersToTheirCodes) {
    DictionarySet& set = engine_dictionary_set();
    const std::string basic = kDic + "/3all_reduceM.dic";
    ASSERT_EQ(bayes_model_load_beside(basic.c_str(), &set), 0u);
    // The other tests of the suite read without the model.
    struct Release {
        DictionarySet& set;
        ~Release() {
            bayes_model_detach(&set);
            yobl_ocr_end_bayes();
        }
    } release{set};
    ASSERT_NE(set.bayes_model, nullptr);
    EXPECT_EQ(set.bayes_switch, 1);
    const BayesRerankModel& model = *set.bayes_model;
    EXPECT_EQ(model.c, kBayesModelVectors);
    EXPECT_EQ(model.k, kBayesModelVectors);
    EXPECT_GT(model.s0, 0.0f);
    const ocrtest::GlyphRenderer serif("DejaVuSerif.ttf"), gothic(KORVANE_HELD_OUT_JAPANESE_FACE);
    ASSERT_TRUE(serif.ok() && gothic.ok());
    struct Case {
        const ocrtest::GlyphRenderer& face;
        std::vector<CharEntry> chars;
        uint32_t category;
        double bound;
    } cases[] = {{serif, OfCategories({kCatNumH, kCatUpperH, kCatLowerH}), 0x380, 0.9},
                 {gothic, OfCategories({kCatHiraganaF, kCatKatakanaF, kCatKanji}, 15), 0x31, 0.95}};
    const uint32_t n = set.code_count;
    std::vector<uint32_t> distance(n);
    for (const Case& c : cases) {
        int right = 0, total = 0;
        std::string wrong;
        for (const CharEntry& ch : c.chars) {
            const ocrtest::GlyphImage g = c.face.Render(ch.unicode, 12, kDpi);
            uint8_t f[kFeatureDimension];
            if (char_box_features(g.Ref(), ReferenceSize(12), f) != 0) continue;
            int truth = -1;
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t* t = set.detail_features + static_cast<size_t>(i) * kDetailBytes;
                uint32_t d = 0;
                for (int j = 0; j < kFeatureDimension; ++j) d += static_cast<uint32_t>((f[j] - t[j]) * (f[j] - t[j]));
                distance[i] = d;
                if (set.code_list[i] == ch.sjis && (truth < 0 || d < distance[static_cast<uint32_t>(truth)]))
                    truth = static_cast<int>(i);
            }
            ASSERT_GE(truth, 0) << std::hex << ch.sjis;
            std::vector<uint32_t> order(n);
            for (uint32_t i = 0; i < n; ++i) order[i] = i;
            std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return distance[a] < distance[b]; });
            std::vector<DetailEntry> list;
            for (uint32_t i : order) {
                if (list.size() == 9) break;
                const uint16_t code = set.code_list[i];
                // Of the width the category word asks for, as the classifier's ranges give it.
                if (code == ch.sjis || (code < 0x100) != (ch.sjis < 0x100) ||
                    std::any_of(list.begin(), list.end(), [&](const DetailEntry& e) { return set.code_list[e.index] == code; }))
                    continue;
                list.push_back(DetailEntry{static_cast<uint16_t>(i), 0});
            }
            list.push_back(DetailEntry{static_cast<uint16_t>(truth), 0});
            for (size_t i = 0; i < list.size(); ++i) list[i].dist = static_cast<uint16_t>(100 + i);
            list.resize(70, DetailEntry{0, 0xFFFF});
            bool no_memory = true;
            ASSERT_EQ(bayes_rerank(reinterpret_cast<const int8_t*>(f), list.data(), 10, model, &no_memory), 10);
            EXPECT_FALSE(no_memory);
            EXPECT_EQ(list[0].dist, 100);  // the order words stay in their places
            ++total;
            if (list[0].index == ch.sjis) {
                ++right;
            } else if (wrong.size() < 300) {
                char buf[32];
                std::snprintf(buf, sizeof buf, " U+%04X->%04X", static_cast<unsigned>(ch.unicode), list[0].index);
                wrong += buf;
            }
        }
        ASSERT_GT(total, 0);
        const double share = static_cast<double>(right) / total;
        RecordProperty(c.category == 0x380 ? "latin" : "japanese", std::to_string(share));
        EXPECT_GE(share, c.bound) << right << " of " << total << wrong;
    }
    // The classifier with the model: the held-out Latin face as read plainly.
    std::string wrong;
    const double accuracy = Accuracy(serif, OfCategories({kCatNumH, kCatUpperH, kCatLowerH}), 0x380, &wrong);
    RecordProperty("accuracy_with_model", std::to_string(accuracy));
    EXPECT_GE(accuracy, 0.95) << wrong;
    // A folder without the model: the set is left without one.
    bayes_model_detach(&set);
    EXPECT_EQ(set.bayes_model, nullptr);
    const std::string empty = plat::test::MakeTempDir("nobayes");
    EXPECT_EQ(bayes_model_load_beside((empty + "/3all_reduceM.dic").c_str(), &set), 0u);
    EXPECT_EQ(set.bayes_model, nullptr);
    EXPECT_EQ(set.bayes_switch, 0);
}

// The category word selects what it names: a digit read with the letters
// only is a letter, and a kana read with the kanji only is a kanji, with
// the hiragana only a hiragana.
TEST_F(TrainedDictionary, TheCategoryWordSelectsTheRangesItNames) {
    const ocrtest::GlyphRenderer serif("DejaVuSerif.ttf");
    const uint16_t letter = Read(serif, U'8', 12, 0x300);
    EXPECT_TRUE((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) << std::hex << letter;
    EXPECT_EQ(Read(serif, U'8', 12, 0x80), '8');
    const ocrtest::GlyphRenderer gothic(KORVANE_HELD_OUT_JAPANESE_FACE);
    const uint16_t kanji = Read(gothic, U'\u306E', 12, 0x1);  // hiragana no
    EXPECT_GE(kanji, 0x889F);
    EXPECT_LE(kanji, 0x9872);
    const uint16_t kana = Read(gothic, U'\u306E', 12, 0x20);
    EXPECT_GE(kana, 0x829F);
    EXPECT_LE(kana, 0x82F1);
}

// The engine sums a reduced dimension in 16 bits, wrapping: the reduction
// is scaled so that no feature vector the engine can make (values 0..57)
// takes a sum out of that range, and the engine's reduction of the
// characters of the held-out faces, from 8 to 16 points, is their exact sum.
TEST_F(TrainedDictionary, NoFeatureVectorWrapsTheReductionsSum) {
    const int16_t* table = engine_dictionary_set().reduction_data[0];
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 16; ++i) {
        int64_t high = 0, low = 0;  // the sums of the largest and the smallest vectors
        for (int j = 0; j < kFeatureDimension; ++j) {
            const int16_t r = table[i * kFeatureDimension + j];
            (r > 0 ? high : low) += 57 * r;
        }
        EXPECT_LE(high, 32767) << "dimension " << i;
        EXPECT_GE(low, -32768) << "dimension " << i;
    }
    const ocrtest::GlyphRenderer serif("DejaVuSerif.ttf"), gothic(KORVANE_HELD_OUT_JAPANESE_FACE);
    ASSERT_TRUE(serif.ok() && gothic.ok());
    struct Set {
        const ocrtest::GlyphRenderer& face;
        std::vector<CharEntry> chars;
    } sets[] = {{serif, OfCategories({kCatNumH, kCatUpperH, kCatLowerH, kCatSymbolH})},
                {gothic, OfCategories({kCatHiraganaF, kCatKatakanaF, kCatSymbolF, kCatSymbolComF, kCatKanji}, 6)}};
    int64_t widest = 0, glyphs = 0;
    for (const Set& set : sets)
        for (double points : {8.0, 12.0, 16.0})
            for (const CharEntry& c : set.chars) {
                const ocrtest::GlyphImage g = set.face.Render(c.unicode, points, kDpi);
                uint8_t f[kFeatureDimension];
                if (char_box_features(g.Ref(), ReferenceSize(points), f) != 0) continue;
                ++glyphs;
                int8_t vector[16];
                ReducedHolder reduced{16, vector};
                feature_reduce(f, &reduced, &engine_dictionary_set());
                for (int i = 0; i < 16; ++i) {
                    int64_t s = 0;
                    for (int j = 0; j < kFeatureDimension; ++j) s += f[j] * table[i * kFeatureDimension + j];
                    widest = std::max(widest, s < 0 ? -s : s);
                    ASSERT_EQ(reduced.vector[i], s / 256) << "U+" << std::hex << static_cast<unsigned>(c.unicode)
                                                          << std::dec << " at " << points << " pt, dimension " << i;
                }
            }
    RecordProperty("widest_sum", std::to_string(widest));
    EXPECT_GT(glyphs, 1500);
}

// The bigram tables the build makes carry their word lists' statistics:
// the Latin ones as stored, the Japanese one read as Shift_JIS.
TEST_F(TrainedDictionary, TheBigramTablesCarryTheirWordListsStatistics) {
    uint32_t error = 0;
    code_page_bits = kCodePageAscii;
    BigramTable* forward = bigram_load_table((kDic + "/bigram_ascii_fwd.bpr").c_str(), &error);
    BigramTable* backward = bigram_load_table((kDic + "/bigram_ascii_bwd.bpr").c_str(), &error);
    code_page_bits = kCodePageShiftJis;
    BigramTable* japanese = bigram_load_table((kDic + "/bigram_jis.bpr").c_str(), &error);
    ASSERT_TRUE(forward && backward && japanese) << std::hex << error;
    EXPECT_GT(bigram_pair_probability('q', 'u', forward), 0.9);     // u after q
    EXPECT_GT(bigram_pair_probability('u', 'q', backward), 0.01);   // q before u
    EXPECT_GT(bigram_unigram_probability('e', forward), 0.05);
    EXPECT_GT(bigram_pair_probability(kBigramBoundaryStored, 's', backward), 0.2);  // words end in s
    EXPECT_GT(bigram_pair_probability(0x93FA, 0x967B, japanese), 0.1);  // nihon
    EXPECT_EQ(bigram_pair_probability(0x4B5C, 0x467C, japanese), 0.0);  // JIS codes are not kept
    bigram_free_table(forward);
    bigram_free_table(backward);
    bigram_free_table(japanese);
}

// The engine scores a text's pairs with a line end read as 0x8140 and its
// spaces dropped: the pairs across a line end, a word's last character with
// the boundary and the boundary with the next word's first, have
// probabilities of their own, in the Latin and in the Japanese tables.
TEST_F(TrainedDictionary, PairsAcrossALineEndScoreInTheEngine) {
    auto line = [](std::initializer_list<uint16_t> codes) {
        std::vector<OcrCharResult> chars;
        for (uint16_t code : codes) {
            OcrCharResult c{};
            c.candidates[0].code = code;
            chars.push_back(c);
        }
        return chars;
    };
    auto score = [](const std::vector<OcrCharResult>& chars) {
        int breaks = 0, count = 0;
        return bigram_score_codes(chars.data(), static_cast<uint32_t>(chars.size()), &breaks, &count);
    };
    code_page_bits = kCodePageAscii;
    const std::string forward = kDic + "/bigram_ascii_fwd.bpr", backward = kDic + "/bigram_ascii_bwd.bpr";
    ASSERT_EQ(yobl_ocr_init_bigram(forward.c_str(), backward.c_str(), 0), 0u);
    EXPECT_GT(bigram_forward_pair_probability('s', 0x8140), 0.1);   // words end in s
    EXPECT_GT(bigram_forward_pair_probability(0x8140, 't'), 0.01);  // and begin with t
    EXPECT_GT(bigram_backward_pair_probability(0x8140, 's'), 0.2);
    EXPECT_GT(score(line({'s', 10, 't'})), 0.05);
    code_page_bits = kCodePageShiftJis;
    ASSERT_EQ(yobl_ocr_init_bigram((kDic + "/bigram_jis.bpr").c_str(), nullptr, 0), 0u);
    const uint16_t nichi = 0x93FA, hon = 0x967B;
    EXPECT_GT(bigram_forward_pair_probability(hon, 0x8140), 0.01);    // a word ending in hon
    EXPECT_GT(bigram_forward_pair_probability(0x8140, nichi), 0.001);  // one beginning with nichi
    EXPECT_GT(score(line({hon, 10, nichi})), 0.0);
    yobl_ocr_end_bigram();
}

}  // namespace
