// The verified word extraction with each tracked allocation failing in
// turn: the character copies, the growing of a search box, the rewrite of a
// word, the conversions between the word forms, the region boxes and the
// data words of search areas report 0x10001 with their outputs cleared and
// nothing left behind.
#include "ocr/KeyWord/CorrespondTable.h"
#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/KeyWord/VerifiedWords.h"
#include "ocr/KeyWord/tests/FiveBlockPage.h"
#include "ocr/Ryouiki/tests/OomRuns.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Digits 1 to 4 on one line of one region.
struct Line {
    DocumentStructure doc{};
    DocBlock block{};
    // The list points into this vector and doc.chars points into the list, so neither may grow
    // once the constructor is done.
    std::vector<DocChar> store = std::vector<DocChar>(4);
    std::vector<DocChar*> list;
    Line() {
        for (int i = 0; i < 4; ++i) {
            DocChar& c = store[static_cast<size_t>(i)];
            // Boxes are 24 wide and 30 apart: digit 1 spans x 100 to 124, digit 2 130 to 154,
            // digit 4 190 to 214. The 154 and 214 expected in the tests come from here.
            c.box = c.extent_box = OcrBox{uint16_t(100 + 30 * i), 100, uint16_t(124 + 30 * i), 139};
            c.result[0] = static_cast<uint16_t>('1' + i);
            c.result[1] = 100;
            c.block = &block;
            list.push_back(&c);
        }
        // Taken after the last push_back, since a growing vector may move its array.
        doc.chars = list.data();
        doc.char_count = 4;
        doc.scale = 1;
    }
};

TEST(VerifiedWordsOom, CopiesSearchBoxesAndRegionBoxes) {
    Line line;
    // Each run starts from fresh outputs and returns false when the call failed, true when it came
    // through. A run has to free what it was given before returning, as the next one repeats the
    // call on the same line.
    EXPECT_GT(ryotest::EveryTrackedFailure([&] {
                  DocChar** copies = nullptr;
                  // Not 0, so that the 0 expected after a failure must have been written by the
                  // call.
                  int32_t count = -1;
                  const int rc = ewe_SetCharsSubPixel(&line.doc, &copies, &count);
                  if (rc) {
                      EXPECT_EQ(rc, 0x10001);
                      EXPECT_EQ(copies, nullptr);
                      EXPECT_EQ(count, 0);
                      return false;
                  }
                  vda_FreeChars(copies, count);
                  return true;
              }),
              2);
    // The box of digits 1 and 2 together, x 100 to 154.
    const uint16_t word[4] = {100, 100, 154, 139};
    const OcrBox page{0, 0, 999, 999};
    EXPECT_EQ(ryotest::EveryTrackedFailure([&] {
                  OcrBox out{};
                  const int rc = ewe_SetSearchArea(word, 2, &page, nullptr, 0, 2.0f, &line.doc, &out);
                  // Holds in both outcomes, as the box grows to the right here and its left edge
                  // stays that of the word.
                  EXPECT_EQ(out.x1, 100);
                  if (rc) {
                      EXPECT_EQ(rc, 0x10001);
                      // This output is not zeroed on failure: it keeps the word's own right edge,
                      // a usable box that has not grown. On success it reaches 214, the right edge
                      // of digit 4.
                      EXPECT_EQ(out.x2, 154);
                      return false;
                  }
                  EXPECT_EQ(out.x2, 214);
                  return true;
              }),
              1);
    DocBlock figure{};
    figure.kind = 2;
    DocBlock* blocks[1] = {&figure};
    // The blocks are attached only now, so the two calls above see a document without any.
    line.doc.blocks = blocks;
    line.doc.block_count = 1;
    EXPECT_EQ(ryotest::EveryTrackedFailure([&] {
                  OcrBox* boxes = nullptr;
                  int32_t count = -1;
                  const int rc = ewe_SetOutArea(&line.doc, &boxes, &count);
                  if (rc) {
                      EXPECT_EQ(boxes, nullptr);
                      EXPECT_EQ(count, 0);
                      return false;
                  }
                  OCR_FREE(boxes);
                  // The document has one block, so a completed run passes only with exactly one
                  // box.
                  return count == 1;
              }),
              1);
}

TEST(VerifiedWordsOom, RewriteAndConversions) {
    Line line;
    uint16_t one = 0x8250;  // full-width 1
    uint16_t* sets[4] = {&one, nullptr, nullptr, nullptr};
    const int32_t sizes[4] = {1, 0, 0, 0};
    AnswerMatrix answers = make_answer_matrix(4, 1);
    // The single answer gives position k the character k, the whole line in order.
    for (int k = 0; k < 4; ++k) answers[k][0] = k;
    EXPECT_GT(ryotest::EveryTrackedFailure([&] {
                  ExtractedWord w{};
                  // A wrong right edge on purpose: a completed run must show 214, so the rewrite
                  // has to take the box from the characters and not keep the old one.
                  w.box[2] = 10;
                  const int rc = ewe_SetExtractInfo(line.list.data(), sets, sizes, 4, answers, 1, 1, &w);
                  // Freed before rc is looked at, so that a word left half filled by a failure is
                  // released too. The characters are freed one by one because the rewritten word
                  // holds copies, not those of the line.
                  for (int32_t i = 0; w.chars && i < w.char_count; ++i) OCR_FREE(w.chars[i]);
                  OCR_FREE(w.chars);
                  OCR_FREE(w.scores);
                  OCR_FREE(w.char_sources);
                  if (rc) {
                      EXPECT_EQ(rc, 0x10001);
                      // The ratio is expected even when the rewrite fails.
                      EXPECT_FLOAT_EQ(w.match_ratio, 1.0f);
                      return false;
                  }
                  return w.char_count == 4 && w.box[2] == 214;
              }),
              3);
    // The matrix is shared by the runs above and so is released after the last one.
    free_answer_matrix(answers, 4);
    EXPECT_GT(ryotest::EveryTrackedFailure([&] {
                  // Two words of the line in the extended form, then back.
                  auto* ex = static_cast<ExExtractedWord*>(OCR_CALLOC(2, sizeof(ExExtractedWord)));
                  if (!ex) return false;
                  int32_t made = 0;
                  // made counts the words already converted, which is what the clean-up after the
                  // loop needs: if the second conversion fails, made is 1 and just the first
                  // extended word is freed.
                  for (; made < 2; ++made) {
                      ExtractedWord w{};
                      w.chars = static_cast<void**>(OCR_CALLOC(2, sizeof(void*)));
                      w.scores = static_cast<int32_t*>(OCR_CALLOC(2, sizeof(int32_t)));
                      if (w.chars) {
                          // Word 0 takes digits 1 and 2, word 1 digits 3 and 4. The pointers are
                          // the line's own, so the failure branch below frees the two arrays but
                          // not the characters.
                          w.chars[0] = line.list[static_cast<size_t>(2 * made)];
                          w.chars[1] = line.list[static_cast<size_t>(2 * made + 1)];
                      }
                      w.char_count = 2;
                      // After a successful conversion nothing of w is freed here; the two arrays
                      // are then the conversion's concern.
                      if (!w.chars || !w.scores || ewe_ExtractedWord_to_Ex(&w, &ex[made]) != 0) {
                          OCR_FREE(w.chars);
                          OCR_FREE(w.scores);
                          break;
                      }
                  }
                  if (made < 2) {
                      ewe_FreeExWords(ex, made);
                      return false;
                  }
                  int32_t count = 2;
                  ExtractedWord* back = nullptr;
                  int32_t back_count = -1;
                  // The extended words go in by address because a success consumes them: they are
                  // not freed again below. After a failure they still belong to the caller, with
                  // count unchanged, and are freed here.
                  const int rc = ewe_ExExtractInfo_to_ExtractInfo(&ex, &count, &back, &back_count);
                  if (rc) {
                      EXPECT_EQ(rc, 0x10001);
                      EXPECT_EQ(back, nullptr);
                      EXPECT_EQ(back_count, 0);
                      EXPECT_EQ(count, 2);  // the input stays
                      ewe_FreeExWords(ex, count);
                      return false;
                  }
                  // The converted words are put into an item so that the regular release functions
                  // can free them. This allocation takes its turn at failing too, hence the
                  // release by hand below.
                  auto* item = static_cast<ItemExtractInfo*>(OCR_CALLOC(1, sizeof(ItemExtractInfo)));
                  if (!item) {
                      // Inner parts go first and the array of words last, since each pointer is
                      // read from the word that holds it.
                      for (int32_t i = 0; i < back_count; ++i) {
                          for (int32_t c = 0; c < back[i].char_count; ++c) OCR_FREE(back[i].chars[c]);
                          OCR_FREE(back[i].chars);
                          OCR_FREE(back[i].scores);
                          OCR_FREE(back[i].char_sources);
                          OCR_FREE(back[i].position_sources);
                      }
                      OCR_FREE(back);
                      return false;
                  }
                  item->words = back;
                  item->word_count = back_count;
                  // The contents are released before the item, which the first call still has to
                  // read.
                  ext_FreeCharInfo(item, 1, nullptr, 0);
                  ext_FreeItem(item, 1);
                  return true;
              }),
              6);
}

// Two words on a line of five black blocks whose document holds its text
// pattern. Each allocation of the first word's verification failing in turn
// gives what it gives with that word alone: an error stops the walk before
// the second word, whose success must not hide it.
TEST(VerifiedWordsOom, AnErrorOfTheFirstWordIsReturned) {
    ocrtest::FiveBlockPage page;
    constexpr int kWidth = ocrtest::FiveBlockPage::kWidth, kHeight = ocrtest::FiveBlockPage::kHeight;
    DocChar** list = page.list;
    DocumentStructure& doc = page.doc;
    DocumentOptions& options = page.options;
    char pattern[] = "*";
    uint8_t digits[] = {1};
    DataCharInfo alt{pattern, digits, 1, nullptr, 0, 1, -1};
    const OcrBox area{0, 0, kWidth - 1, kHeight - 1};

    // Words over blocks 0-1 and 3-4, made before any allocation fails; what
    // a rewrite made is freed after.
    const auto run = [&](int32_t word_count, long fail_at, long* made) {
        // Both words start zeroed, so with word_count 1 the second has null pointers and a count
        // of 0, and the clean-up loop can still walk over it.
        ExtractedWord words[2]{};
        for (int32_t k = 0; k < word_count; ++k) {
            ExtractedWord& w = words[k];
            w.chars = static_cast<void**>(OCR_CALLOC(2, sizeof(void*)));
            w.scores = static_cast<int32_t*>(OCR_CALLOC(2, sizeof(int32_t)));
            w.chars[0] = list[3 * k];
            w.chars[1] = list[3 * k + 1];
            w.char_count = 2;
            // Word 0 spans x 40 to 89, word 1 x 130 to 179.
            const uint16_t box[4] = {uint16_t(40 + 90 * k), 40, uint16_t(89 + 90 * k), 59};
            std::memcpy(w.box, box, sizeof box);
        }
        DataExtractInfo info{};
        info.alternatives = &alt;
        info.alternative_count = 1;
        info.words = words;
        info.word_count = word_count;
        // The failure is armed around this one call and switched off with -1 right after it, so
        // neither building the words nor freeing them is hit.
        memctl_fail_at(fail_at);
        const int rc = ewe_VerifyDataArea(&options, &doc, list, 5, &area, nullptr, 0, &info);
        *made = memctl_allocations();
        memctl_fail_at(-1);
        for (ExtractedWord& w : words) {
            // Characters found in the page's list belong to the page and must stay for the next
            // run; the others were made by a rewrite and are freed here.
            for (int32_t i = 0; w.chars && i < w.char_count; ++i)
                if (std::find(list, list + 5, w.chars[i]) == list + 5) OCR_FREE(w.chars[i]);
            OCR_FREE(w.chars);
            OCR_FREE(w.scores);
            OCR_FREE(w.position_sources);
            OCR_FREE(w.char_sources);
        }
        return rc;
    };
    long first_word = 0, both = 0;
    // Two undisturbed runs come first. They give the number of allocations the first word needs,
    // and the larger number for both words proves that the second is really reached when nothing
    // fails.
    ASSERT_EQ(run(1, -1, &first_word), 0);
    ASSERT_EQ(run(2, -1, &both), 0);
    ASSERT_GT(both, first_word);
    int reported = 0;
    // Numbers below first_word fall within the first word's work in either run, because the words
    // are verified in order.
    for (long n = 0; n < first_word; ++n) {
        long made = 0;
        const int alone = run(1, n, &made);
        // Not each failed allocation has to surface as an error; 0 is accepted as well, as long as
        // the run with two words agrees.
        EXPECT_TRUE(alone == 0 || alone == 0x10001) << std::hex << alone;
        // If the walk went on after an error, the second word's success would turn 0x10001 into 0
        // and the two results would differ.
        EXPECT_EQ(run(2, n, &made), alone) << "allocation " << n;
        reported += alone != 0;
    }
    // Without this the loop would also pass if no failure were ever reported, comparing 0 with 0
    // each time.
    EXPECT_GT(reported, 1);
}

TEST(VerifiedWordsOom, DataWordsOfSearchAreas) {
    Line line;
    DocumentImage image{};
    image.size = sizeof image;
    image.resolution = 300;
    const DocumentInput page{&image, nullptr, 0};
    DocumentOptions options{};
    options.size = sizeof options;
    char pattern[] = "*";
    uint8_t digits[] = {1};
    DataCharInfo alt{pattern, digits, 1, nullptr, 0, 1, -1};
    // The first area covers the whole line; the second ends at x 150, inside digit 2, which spans
    // 130 to 154.
    const OcrBox areas[2] = {{0, 0, 999, 999}, {0, 0, 150, 999}};
    // Lies clear of the digits, which start at x 100 and y 100, so an exclusion is passed without
    // taking a character away.
    const OcrBox exclusion{0, 0, 10, 10};
    EXPECT_GT(ryotest::EveryTrackedFailure([&] {
                  ExDataExtractInfo info{};
                  info.alternatives = &alt;
                  info.alternative_count = 1;
                  info.consistency_param = 500;
                  ExDataExtractInfo* infos[1] = {&info};
                  const uint32_t rc = extract_data_for_item(&page, &options, &line.doc, nullptr, nullptr, areas, 2,
                                                            &exclusion, 1, infos, 1, 1);
                  if (rc) {
                      EXPECT_EQ(info.words, nullptr);
                      EXPECT_EQ(info.word_count, 0);
                      return false;
                  }
                  // Worked out before the words are freed. A completed run with fewer than two
                  // words counts as not passed.
                  const bool found = info.word_count >= 2;
                  ewe_FreeExWords(info.words, info.word_count);
                  return found;
              }),
              5);
}

TEST(VerifiedWordsOom, ItemWordsOfThePage) {
    Line line;
    DocumentImage image{};
    image.size = sizeof image;
    image.resolution = 300;
    // The image region runs from 0 to 999 both ways and so takes in the whole line.
    image.region[2] = 999;
    image.region[3] = 999;
    const DocumentInput page{&image, nullptr, 0};
    DocumentOptions options{};
    options.size = sizeof options;
    char text[] = "1234";
    // Kept outside the runs so that the count of the completed run can be checked at the end; -1
    // would mean that none completed.
    long found = -1;
    EXPECT_GT(ryotest::EveryTrackedFailure([&] {
                  ExItemExtractInfo item{};
                  item.text = text;
                  item.consistency_param = 1000;
                  item.min_match_permille = 500;
                  ExItemExtractInfo* infos[1] = {&item};
                  const uint32_t rc = extract_items_all(&page, &options, &line.doc, nullptr, infos, 1, 2);
                  // Checked before rc because it must hold after a failure too: the document is
                  // shared by the runs, and one left with another list or count would spoil the
                  // next.
                  EXPECT_EQ(line.doc.chars, line.list.data());
                  EXPECT_EQ(line.doc.char_count, 4u);
                  if (rc) {
                      EXPECT_EQ(item.words, nullptr);
                      EXPECT_EQ(item.word_count, 0);
                      return false;
                  }
                  found = item.word_count;
                  ewe_FreeExWords(item.words, item.word_count);
                  return true;
              }),
              3);
    // The four digits match the text as one word, not as several partial ones.
    EXPECT_EQ(found, 1);
}

}  // namespace
