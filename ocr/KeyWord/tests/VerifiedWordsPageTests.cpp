// Data and item words found with verification on a form drawn with FreeType
// in a face the dictionary builder never saw (DejaVu Serif, 12 points, 300
// dpi) and recognised by the started engine: two labels and their values.
// A digit word is found in its value's search area, with and without
// verification, and lies on the value's ink; the item words are found on
// the page and the document's character list is as before afterwards.
#include "ocr/KeyWord/DataCategory.h"
#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/KeyWord/VerifiedWords.h"
#include "ocr/KeyWord/WordExtract.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/ColorExports.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/ExtendedInterface.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLatin = 0x00010380;  // half-width digits and letters
const char32_t* const kWords[2][2] = {{U"TOTAL", U"2026"}, {U"NAME", U"KORVANE"}};
constexpr int kLabelX = 160, kValueX = 660, kRowY[2] = {480, 720};

using ocrtest::Matched;

std::string SlotText(const ExExtractedWord& w) {
    std::string read;
    for (int32_t i = 0; i < w.slot_count; ++i)
        if (!w.slots[i].absent && w.slots[i].chr.result[0] < 0x80) read += static_cast<char>(w.slots[i].chr.result[0]);
    return read;
}

class VerifiedWordsPage : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        for (int r = 0; r < 2; ++r) {
            pieces_.push_back({kWords[r][0], kLabelX, kRowY[r], &label_ink_[r]});
            pieces_.push_back({kWords[r][1], kValueX, kRowY[r], &ink_[r]});
        }
        Recognise();
    }
    struct Piece {
        const char32_t* text;
        int x, y;
        ocrtest::InkBox* ink;
    };
    // Draws the pieces and recognises the page into doc_.
    void Recognise() {
        yobl_ocr_free_document_structure(doc_, nullptr);
        doc_ = nullptr;
        std::string face = KORVANE_TEST_FONT_DIR;
        face += "/DejaVuSerif.ttf";
        const ocrtest::PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok());
        page_ = ocrtest::DrawnPage{};
        page_.width = 1200, page_.height = 1000, page_.dpi = 300;
        page_.row_bytes = (page_.width + 31) / 32 * 4;
        page_.bits.assign(static_cast<size_t>(page_.row_bytes) * page_.height, 0);
        for (const Piece& p : pieces_) Blit(drawer.Draw({p.text}, 12, 300, false), p.x, p.y, p.ink);
        dib_ = ocrtest::PageDib(page_);
        options_.size = sizeof options_;
        options_.categories = kLatin;
        options_.direction = 4;
        options_.flags = 15;
        record_ = ColorPageRecord{0, dib_.data(), 300, 0, 1199u | 999u << 16, nullptr, 0};
        const ColorRecognitionInput input{&record_, {0, 0}};
        ASSERT_EQ(yobl_ocr_segment_color_recognition(&input, reinterpret_cast<const uint32_t*>(&options_), &doc_), 0u);
        ASSERT_NE(doc_, nullptr);
        image_.size = sizeof image_;
        image_.dib = dib_.data();
        image_.resolution = 300;
        image_.region[2] = 1199;
        image_.region[3] = 999;
    }
    void TearDown() override { yobl_ocr_free_document_structure(doc_, nullptr); }
    void Blit(const ocrtest::DrawnPage& src, int dx, int dy, ocrtest::InkBox* ink) {
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x)
                if (src.bits[static_cast<size_t>(y) * src.row_bytes + x / 8] & (0x80 >> (x % 8))) {
                    page_.Set(x + dx, y + dy);
                    if (ink) ink->Add(x + dx, y + dy);
                }
    }
    static void ExpectOnInk(const uint16_t* box, const ocrtest::InkBox& ink, int slack) {
        EXPECT_LE(std::abs(box[0] - ink.x1), slack);
        EXPECT_LE(std::abs(box[2] - ink.x2), slack);
        EXPECT_LE(std::abs(box[1] - ink.y1), slack);
        EXPECT_LE(std::abs(box[3] - ink.y2), slack);
    }
    OcrBox ValueArea(int r) const {
        return OcrBox{uint16_t(kValueX - 40), uint16_t(kRowY[r] - 40), 1180, uint16_t(kRowY[r] + 150)};
    }

    ocrtest::DrawnPage page_;
    ocrtest::InkBox ink_[2], label_ink_[2];
    std::vector<uint8_t> dib_;
    ColorPageRecord record_{};
    DocumentOptions options_{};
    DocumentStructure* doc_ = nullptr;
    DocumentImage image_{};
    std::vector<Piece> pieces_;
};

TEST_F(VerifiedWordsPage, ADigitWordIsFoundInItsSearchAreaWithAndWithoutVerification) {
    char pattern[] = "*";
    uint8_t digits[] = {1};
    DataCharInfo alt{pattern, digits, 1, nullptr, 0, 1, -1};
    const DocumentInput input{&image_, nullptr, 0};
    const OcrBox areas[2] = {ValueArea(0), ValueArea(1)};
    for (const int32_t verify : {0, 1}) {
        for (const int32_t plain : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "verify " << verify << " plain " << plain);
            ExDataExtractInfo info{};
            info.alternatives = &alt;
            info.alternative_count = 1;
            info.consistency_param = 500;
            info.verify = verify;
            ExDataExtractInfo* infos[1] = {&info};
            const uint32_t chars_before = doc_->char_count;
            ASSERT_EQ(extract_data_for_item(&input, &options_, doc_, nullptr, nullptr, areas, 2, nullptr, 0, infos, 1,
                                            plain),
                      0u);
            EXPECT_EQ(doc_->char_count, chars_before);
            // The first area's words first: the digits of its value, one word;
            // then what the letters of the second row may be read as, inside
            // that area.
            ASSERT_GE(info.word_count, 1);
            const ExExtractedWord& w = info.words[0];
            for (int32_t k = 1; k < info.word_count; ++k) {
                EXPECT_GE(info.words[k].box[1], areas[1].y1);
                EXPECT_LE(info.words[k].box[3], areas[1].y2);
            }
            EXPECT_GE(Matched(SlotText(w), "2026"), 0.75) << SlotText(w);
            ExpectOnInk(w.box, ink_[0], 6);
            for (int32_t i = 0; i < w.slot_count; ++i) {
                const ExCharSlot& s = w.slots[i];
                if (s.absent) continue;
                // A slot holds its own copy; a source, when kept, is the document's character.
                if (s.source) {
                    EXPECT_EQ(s.detached, 0);
                    EXPECT_EQ(std::memcmp(&s.source->box, &s.chr.box, sizeof(OcrBox)), 0);
                }
            }
            if (verify) {
                // The verification made the document's text pattern, which stays with it.
                EXPECT_NE(doc_->text_image, nullptr);
                EXPECT_NE(doc_->text_para, nullptr);
            }
            // Back in the plain form: the copies go with the words.
            const int32_t info_count_before = info.word_count;
            ExtractedWord* plain_words = nullptr;
            int32_t plain_count = -1;
            ASSERT_EQ(ewe_ExExtractInfo_to_ExtractInfo(&info.words, &info.word_count, &plain_words, &plain_count), 0);
            EXPECT_EQ(info.words, nullptr);
            EXPECT_EQ(info.word_count, 0);
            ASSERT_EQ(plain_count, info_count_before);
            auto* heap = static_cast<DataExtractInfo*>(OCR_CALLOC(1, sizeof(DataExtractInfo)));
            heap->words = plain_words;
            heap->word_count = plain_count;
            ext_FreeCharInfo(nullptr, 0, heap, 1);
            ext_FreeData(heap, 1);
        }
    }
}

// Half of the value as a word: verification grows it over its line, finds
// the pattern again and rewrites it over the whole value; with a character
// of the page in its box that is not its own, it is left alone.
TEST_F(VerifiedWordsPage, AVerifiedWordIsRewrittenOverTheWholeValue) {
    char pattern[] = "*";
    uint8_t digits[] = {1};
    DataCharInfo alt{pattern, digits, 1, nullptr, 0, 1, -1};
    const DocumentInput input{&image_, nullptr, 0};
    const OcrBox area = ValueArea(0);
    ExDataExtractInfo found{};
    found.alternatives = &alt;
    found.alternative_count = 1;
    found.consistency_param = 500;
    found.verify = 1;  // makes the document's text pattern
    ExDataExtractInfo* infos[1] = {&found};
    ASSERT_EQ(extract_data_for_item(&input, &options_, doc_, nullptr, nullptr, &area, 1, nullptr, 0, infos, 1, 0), 0u);
    ASSERT_EQ(found.word_count, 1);
    ASSERT_GE(found.words[0].slot_count, 4);
    std::vector<DocChar*> value;
    for (int32_t i = 0; i < found.words[0].slot_count; ++i)
        if (found.words[0].slots[i].source) value.push_back(found.words[0].slots[i].source);
    ewe_FreeExWords(found.words, found.word_count);
    ASSERT_GE(value.size(), 4u);
    DocChar** copies = nullptr;
    int32_t copy_count = 0;
    ASSERT_EQ(ewe_SetCharsSubPixel(doc_, &copies, &copy_count), 0);
    for (const bool own_box : {true, false}) {
        SCOPED_TRACE(own_box);
        auto* words = static_cast<ExtractedWord*>(OCR_CALLOC(1, sizeof(ExtractedWord)));
        ExtractedWord& w = words[0];
        w.chars = static_cast<void**>(OCR_CALLOC(2, sizeof(void*)));
        w.scores = static_cast<int32_t*>(OCR_CALLOC(2, sizeof(int32_t)));
        w.position_sources = static_cast<int32_t*>(OCR_CALLOC(2, sizeof(int32_t)));
        w.chars[0] = value[0];
        w.chars[1] = value[1];
        w.char_count = w.position_count = 2;
        const OcrBox& a = value[0]->box;
        const OcrBox& b = own_box ? value[1]->box : value[3]->box;
        const uint16_t box[4] = {a.x1, std::min(a.y1, b.y1), b.x2, std::max(a.y2, b.y2)};
        std::memcpy(w.box, box, sizeof box);
        DataExtractInfo data{};
        data.alternatives = &alt;
        data.alternative_count = 1;
        data.words = words;
        data.word_count = 1;
        ASSERT_EQ(ewe_VerifyDataArea(&options_, doc_, copies, copy_count, &area, nullptr, 0, &data), 0);
        if (own_box) {
            ExpectOnInk(w.box, ink_[0], 6);
            EXPECT_EQ(std::memcmp(w.box, w.box2, sizeof w.box), 0);
            ASSERT_GE(w.char_count, 4);
            // Each character's score is the rank of its first digit candidate
            // (full or half width), read again in the text pattern.
            std::string read;
            for (int32_t i = 0; i < w.char_count; ++i) {
                const auto* c = static_cast<const DocChar*>(w.chars[i]);
                ASSERT_GE(w.scores[i], 0);
                ASSERT_LT(w.scores[i], 10);
                read += static_cast<char>(to_halfwidth_char(c->result[2 * w.scores[i]]));
            }
            EXPECT_GE(Matched(read, "2026"), 0.75) << read;
            EXPECT_EQ(w.chained_count, w.char_count);  // no position of the pattern is fixed
        } else {
            EXPECT_EQ(w.char_count, 2);
            EXPECT_EQ(w.chars[1], value[1]);
            EXPECT_EQ(w.box[2], value[3]->box.x2);
        }
        // The rewritten word's characters are its own records.
        for (int32_t i = 0; own_box && i < w.char_count; ++i) OCR_FREE(w.chars[i]);
        OCR_FREE(w.chars);
        OCR_FREE(w.scores);
        OCR_FREE(w.position_sources);
        OCR_FREE(w.char_sources);
        OCR_FREE(words);
    }
    vda_FreeChars(copies, copy_count);
}

// A whole-area word holds private copies of its characters; its rewrite
// over the whole value lets go of them, and they are freed with it (the
// leak checker sees any that stay), whatever addresses the new arrays get.
TEST_F(VerifiedWordsPage, ARewrittenWordsPrivateCopiesAreFreed) {
    char pattern[] = "*";
    uint8_t digits[] = {1};
    DataCharInfo alt{pattern, digits, 1, nullptr, 0, 1, -1};
    const DocumentInput input{&image_, nullptr, 0};
    const OcrBox area = ValueArea(0);
    ExDataExtractInfo found{};
    found.alternatives = &alt;
    found.alternative_count = 1;
    found.consistency_param = 500;
    found.verify = 1;  // makes the document's text pattern
    ExDataExtractInfo* infos[1] = {&found};
    ASSERT_EQ(extract_data_for_item(&input, &options_, doc_, nullptr, nullptr, &area, 1, nullptr, 0, infos, 1, 0), 0u);
    ASSERT_EQ(found.word_count, 1);
    std::vector<DocChar*> value;
    for (int32_t i = 0; i < found.words[0].slot_count; ++i)
        if (found.words[0].slots[i].source) value.push_back(found.words[0].slots[i].source);
    ewe_FreeExWords(found.words, found.word_count);
    ASSERT_EQ(value.size(), 4u);
    DocChar** copies = nullptr;
    int32_t copy_count = 0;
    ASSERT_EQ(ewe_SetCharsSubPixel(doc_, &copies, &copy_count), 0);
    // Four private copies, the box over the first two: the rewrite makes a
    // character array of the same size.
    auto* words = static_cast<ExtractedWord*>(OCR_CALLOC(1, sizeof(ExtractedWord)));
    ExtractedWord& w = words[0];
    w.chars = static_cast<void**>(OCR_CALLOC(4, sizeof(void*)));
    w.scores = static_cast<int32_t*>(OCR_CALLOC(4, sizeof(int32_t)));
    for (int i = 0; i < 4; ++i) {
        auto* c = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
        *c = *value[static_cast<size_t>(i)];
        w.chars[i] = c;
    }
    w.char_count = 4;
    const OcrBox& a = value[0]->box;
    const OcrBox& b = value[1]->box;
    const uint16_t box[4] = {a.x1, std::min(a.y1, b.y1), b.x2, std::max(a.y2, b.y2)};
    std::memcpy(w.box, box, sizeof box);
    DataExtractInfo data{};
    data.alternatives = &alt;
    data.alternative_count = 1;
    data.mode = 1;
    data.words = words;
    data.word_count = 1;
    ASSERT_EQ(ewe_VerifyDataArea(&options_, doc_, copies, copy_count, &area, nullptr, 0, &data), 0);
    ExpectOnInk(w.box, ink_[0], 6);
    ASSERT_GE(w.char_count, 4);
    for (int32_t i = 0; i < w.char_count; ++i)
        for (const DocChar* own : value) EXPECT_NE(w.chars[i], own);
    for (int32_t i = 0; i < w.char_count; ++i) OCR_FREE(w.chars[i]);
    OCR_FREE(w.chars);
    OCR_FREE(w.scores);
    OCR_FREE(w.char_sources);
    OCR_FREE(words);
    vda_FreeChars(copies, copy_count);
}

TEST_F(VerifiedWordsPage, AnExclusionOverTheValueAndAnAreaWithoutTextGiveNoWord) {
    char pattern[] = "*";
    uint8_t digits[] = {1};
    DataCharInfo alt{pattern, digits, 1, nullptr, 0, 1, -1};
    const DocumentInput input{&image_, nullptr, 0};
    const OcrBox area = ValueArea(0);
    // The exclusion reaches beyond the area; only its part inside counts.
    const OcrBox exclusion{0, 0, 1199, uint16_t(kRowY[0] + 200)};
    const OcrBox empty{100, 620, 1180, 700};
    for (const bool excluded : {true, false}) {
        ExDataExtractInfo info{};
        info.alternatives = &alt;
        info.alternative_count = 1;
        info.consistency_param = 500;
        info.verify = 1;
        ExDataExtractInfo* infos[1] = {&info};
        ASSERT_EQ(extract_data_for_item(&input, &options_, doc_, nullptr, nullptr, excluded ? &area : &empty, 1,
                                        excluded ? &exclusion : nullptr, excluded ? 1 : 0, infos, 1, 0),
                  0u);
        EXPECT_EQ(info.word_count, 0);
        ewe_FreeExWords(info.words, info.word_count);
    }
    // Bad arguments.
    ExDataExtractInfo* none[1] = {nullptr};
    EXPECT_EQ(extract_data_for_item(nullptr, &options_, doc_, nullptr, nullptr, &area, 1, nullptr, 0, none, 1, 0),
              0x10000u);
    EXPECT_EQ(extract_data_for_item(&input, &options_, doc_, nullptr, nullptr, nullptr, 1, nullptr, 0, none, 1, 0),
              0x10000u);
}

TEST_F(VerifiedWordsPage, ItemWordsAreFoundOnThePageAndTheCharacterListIsRestored) {
    char total[] = "TOTAL", name[] = "NAME";
    const DocumentInput input{&image_, nullptr, 0};
    for (const int32_t flow : {0, 1}) {
        for (const int32_t verify : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "flow " << flow << " verify " << verify);
            ExItemExtractInfo items[2]{};
            char* texts[2] = {total, name};
            ExItemExtractInfo* infos[2] = {&items[0], &items[1]};
            for (int i = 0; i < 2; ++i) {
                items[i].text = texts[i];
                items[i].consistency_param = 1000;
                items[i].min_match_permille = 500;
                items[i].verify = verify;
            }
            DocChar** const list_before = doc_->chars;
            const uint32_t count_before = doc_->char_count;
            ASSERT_EQ(extract_items_all(&input, &options_, doc_, nullptr, infos, 2, flow), 0u);
            EXPECT_EQ(doc_->chars, list_before);
            EXPECT_EQ(doc_->char_count, count_before);
            for (int i = 0; i < 2; ++i) {
                // The keyword pass's flow types search with its own filters; only
                // the evaluation's flow is held to the labels here.
                if (flow != 0) {
                    ewe_FreeExWords(items[i].words, items[i].word_count);
                    continue;
                }
                ASSERT_GE(items[i].word_count, 1) << texts[i];
                const ExExtractedWord& w = items[i].words[0];
                EXPECT_GE(Matched(SlotText(w), texts[i]), 0.6) << SlotText(w);
                ExpectOnInk(w.box, label_ink_[i], 8);
                EXPECT_EQ(w.direction, 0);
                ewe_FreeExWords(items[i].words, items[i].word_count);
            }
        }
    }
}

// The evaluation's flow on a document without characters: the word-area
// recognition reads the page into it for the search and everything it made
// goes again, the list it made included (the leak checker sees what stays).
TEST_F(VerifiedWordsPage, TheEvaluationsFlowOnADocumentWithoutCharacters) {
    char total[] = "TOTAL";
    const DocumentInput input{&image_, nullptr, 0};
    auto* empty = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
    ASSERT_NE(empty, nullptr);
    empty->scale = 1;
    ExItemExtractInfo item{};
    item.text = total;
    item.consistency_param = 1000;
    item.min_match_permille = 500;
    ExItemExtractInfo* infos[1] = {&item};
    ASSERT_EQ(extract_items_all(&input, &options_, empty, nullptr, infos, 1, 0), 0u);
    EXPECT_EQ(empty->chars, nullptr);
    EXPECT_EQ(empty->char_count, 0u);
    ASSERT_GE(item.word_count, 1);
    EXPECT_GE(Matched(SlotText(item.words[0]), "TOTAL"), 0.6) << SlotText(item.words[0]);
    ExpectOnInk(item.words[0].box, label_ink_[0], 8);
    ewe_FreeExWords(item.words, item.word_count);
    yobl_ocr_free_document_structure(empty, nullptr);
}

// An occurrence that the intrusion test drops ("x" between its letters) is
// admitted again for verification: found again around itself it stays, on
// its ink; when the match falls below the item's rate it is deleted. A clean
// occurrence is never verified and stays either way.
TEST_F(VerifiedWordsPage, ReadmittedOccurrencesStayWhenFoundAgainAndGoOtherwise) {
    char total[] = "TOTAL";
    ocrtest::InkBox intruded, clean;
    pieces_ = {{U"TOxTAL", 160, 300, &intruded}, {U"TOTAL", 160, 600, &clean}};
    Recognise();
    const DocumentInput input{&image_, nullptr, 0};
    struct Case {
        int32_t verify, min_permille;
        bool intruded_found;
    };
    for (const Case c : {Case{0, 500, false}, Case{1, 500, true}, Case{1, 900, false}}) {
        SCOPED_TRACE(testing::Message() << "verify " << c.verify << " rate " << c.min_permille);
        ExItemExtractInfo item{};
        item.text = total;
        item.consistency_param = 1000;
        item.min_match_permille = c.min_permille;
        item.verify = c.verify;
        ExItemExtractInfo* infos[1] = {&item};
        ASSERT_EQ(extract_items_all(&input, &options_, doc_, nullptr, infos, 1, 0), 0u);
        int found_intruded = 0, found_clean = 0;
        for (int32_t k = 0; k < item.word_count; ++k) {
            const ExExtractedWord& w = item.words[k];
            EXPECT_EQ(w.direction, 0);
            EXPECT_LE(w.box2[0], w.box[0]);
            EXPECT_GE(w.box2[2], w.box[2]);
            if (w.box[1] < 450) {
                ++found_intruded;
                ExpectOnInk(w.box, intruded, 8);
                EXPECT_GE(Matched(SlotText(w), "TOTAL"), 0.6) << SlotText(w);
            } else {
                ++found_clean;
                ExpectOnInk(w.box, clean, 8);
            }
        }
        EXPECT_EQ(found_intruded, c.intruded_found ? 1 : 0);
        EXPECT_EQ(found_clean, 1);
        ewe_FreeExWords(item.words, item.word_count);
    }
}

}  // namespace
