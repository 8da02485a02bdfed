// The engine base's out-of-memory paths: this program runs beside a stand-in
// for the optional allocator library that fails one chosen allocation. Each
// call is run with its first, second, ... allocation failing until it runs
// through; every failing run must report out of memory, leave its outputs
// cleared and leak nothing (the leak checker of the sanitizer build).
#include "ocr/base/ArticleSegment.h"
#include "ocr/base/BayesModel.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DictionaryFiles.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <cstring>
#include <vector>

extern "C" void memctl_fail_at(long n);
extern "C" long memctl_allocations();

namespace {

// Runs `call` (true on success) with allocation n failing for n = 0, 1, ...
// until a run makes no more than n allocations; that run must succeed.
// Returns the number of failure points met.
template <class Call>
long EveryFailure(Call call) {
    for (long n = 0;; ++n) {
        memctl_fail_at(n);
        const bool ok = call();
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (made <= n) {
            EXPECT_TRUE(ok) << "without a failure";
            return n;
        }
        EXPECT_FALSE(ok) << "allocation " << n << " failing";
        if (n > 10000) {
            ADD_FAILURE() << "no end";
            return n;
        }
    }
}

struct OutOfMemory : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program"; }
};

bool AllZero(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

TEST_F(OutOfMemory, DictionaryLoadingLeavesNothingOfTheSet) {
    ocrtest::DictionaryFolder dic;
    dic.Write(1, ocrtest::CategoryIndexBytes(2, 64));  // few buckets: every allocation is a run
    const std::vector<const char*> paths = dic.Pointers();
    DictionarySet set{};
    set.has_sse2 = 0;  // the fast detail-match table too
    EXPECT_GT(EveryFailure([&] {
                  const uint32_t r = load_dictionary_set(paths.data(), 7, &set);
                  if (r != 0) {
                      EXPECT_EQ(r, 1u);
                      EXPECT_EQ(set.code_list, nullptr);
                      EXPECT_EQ(set.coarse_features, nullptr);
                      EXPECT_EQ(set.detail_features, nullptr);
                      EXPECT_EQ(set.record_buffer, nullptr);
                      EXPECT_EQ(set.basic_index, nullptr);
                      EXPECT_EQ(set.bit_count_table, nullptr);
                      EXPECT_EQ(set.fast_match_table, nullptr);
                      EXPECT_EQ(set.reduction_data[0], nullptr);
                      EXPECT_EQ(set.index_table_1[0], nullptr);
                      EXPECT_EQ(set.index_loaded, 0u);
                      return false;
                  }
                  EXPECT_EQ(set.index_loaded, 1u);
                  release_dictionary_set(&set);
                  return true;
              }),
              10);
}

TEST_F(OutOfMemory, ResultArraysAndWorkRecordsAreAllOrNothing) {
    OcrTextCounts counts{0, 5 | 2u << 16, 3 | 4u << 16};
    EveryFailure([&] {
        OcrResultSet set;
        std::memset(&set, 0x5A, sizeof(set));
        if (!alloc_result_arrays(counts, &set)) {
            EXPECT_TRUE(AllZero(&set, sizeof(set)));
            return false;
        }
        free_result_buffers(&set, &counts);
        counts = OcrTextCounts{0, 5 | 2u << 16, 3 | 4u << 16};
        return true;
    });

    ASSERT_EQ(global_data_init(), 1);
    DictionarySet& engine = engine_dictionary_set();
    engine.code_count = 30;
    engine.index_words = 2;
    EXPECT_GE(EveryFailure([&] {
                  RecognitionWork* w = global_data_create_work();
                  global_data_free_work(w);
                  return w != nullptr;
              }),
              8);
    engine.code_count = 0;
    engine.index_words = 0;
    global_data_release_thread();
    global_data_release();
}

TEST_F(OutOfMemory, AFailedLayoutMergeReleasesTheDestination) {
    // Two pairs whose cells all carry box lists.
    OcrLayoutResult first[2]{}, second[2]{};
    auto fill = [](OcrLayoutResult& r, int blocks, int cells) {
        r.block_count = static_cast<uint16_t>(blocks);
        r.cell_count = static_cast<uint16_t>(cells);
        r.blocks = static_cast<LayoutBlock*>(OCR_CALLOC(blocks, sizeof(LayoutBlock)));
        r.cells = static_cast<LayoutCell*>(OCR_CALLOC(cells, sizeof(LayoutCell)));
        for (int i = 0; i < cells; ++i) {
            r.cells[i].box_count = 3;
            r.cells[i].boxes = static_cast<OcrBox*>(OCR_CALLOC(3, sizeof(OcrBox)));
        }
        r.blocks[0].cell = &r.cells[cells - 1];
    };
    fill(first[0], 2, 2);
    fill(second[0], 1, 1);
    fill(first[1], 1, 3);
    fill(second[1], 2, 1);
    EXPECT_GE(EveryFailure([&] {
                  OcrLayoutResult merged;
                  if (!merge_layout_results(&merged, first, second, 2)) {
                      EXPECT_TRUE(AllZero(&merged, sizeof(merged)));
                      return false;
                  }
                  EXPECT_EQ(merged.cell_count, 7);
                  // Pair 1: the first result's block links its last cell,
                  // the second result's its only one, behind the first's.
                  EXPECT_EQ(merged.blocks[3].cell, &merged.cells[5]);
                  EXPECT_EQ(merged.blocks[4].cell, &merged.cells[6]);
                  free_segment_result(&merged);
                  return true;
              }),
              9);
    for (int i = 0; i < 2; ++i) {
        free_segment_result(&first[i]);
        free_segment_result(&second[i]);
    }
}

}  // namespace

namespace {

// The article steps on two articles beside a rule: a failing allocation in
// any step reports 1 and leaves no links nor articles behind.
TEST_F(OutOfMemory, ArticleStepsReportAndLeaveNothing) {
    auto b = [](uint16_t kind, int x1, int y1, int x2, int y2) {
        ArticleBlock a{};
        a.kind = kind;
        a.x1 = static_cast<uint16_t>(x1), a.y1 = static_cast<uint16_t>(y1);
        a.x2 = static_cast<uint16_t>(x2), a.y2 = static_cast<uint16_t>(y2);
        return a;
    };
    const std::vector<ArticleBlock> page{b(kArticleTitle, 0, 0, 99, 29), b(0, 0, 40, 99, 99),
                                         b(kArticleTable, 0, 110, 99, 159), b(kArticleVRule, 110, 0, 111, 300),
                                         b(kArticleTitle, 120, 0, 219, 29), b(0, 120, 40, 219, 99)};
    std::vector<OcrBlockResult> result(page.size());
    const long points = EveryFailure([&] {
        std::vector<ArticleBlock> blocks = page;
        const int n = static_cast<int>(blocks.size());
        BlockLinks* links = nullptr;
        ArticleSet set{};
        int rc = article_build_links(blocks.data(), n, &links);
        if (rc) {
            EXPECT_EQ(links, nullptr);
        }
        if (!rc) rc = article_cut_links(blocks.data(), links, n, 1000);
        if (!rc) rc = article_label_and_grow(blocks.data(), links, n, nullptr);
        if (!rc) {
            rc = article_collect(blocks.data(), n, result.data(), &set);
            if (rc) {
                EXPECT_TRUE(set.count == 0 && set.articles == nullptr);
            }
        }
        article_free_links(links, n);
        const bool ok = rc == 0 && set.count == 2;
        EXPECT_TRUE(rc == 0 || rc == 1);
        yobl_ocr_segment_article_free(nullptr, &set);
        return ok;
    });
    EXPECT_GT(points, 5);
}

}  // namespace

namespace {

// A model loaded again while the first one is attached to a set: with each
// allocation of the new load failing, the load reports out of memory and
// the first model stays loaded and attached to the set.
TEST_F(OutOfMemory, AFailedBayesReloadKeepsTheAttachedModel) {
    const std::string path = plat::test::MakeTempDir("bayes_oom") + "/model.bin";
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(kBayesClassCount) * kBayesRecordBytes, 0);
        for (int c = 0; c < kBayesClassCount; ++c) {
            bytes[static_cast<size_t>(c) * kBayesRecordBytes] = static_cast<uint8_t>((0x8800 + c) >> 8);
            bytes[static_cast<size_t>(c) * kBayesRecordBytes + 1] = static_cast<uint8_t>(0x8800 + c);
        }
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    std::vector<uint16_t> codes{0x8805, 0x8800};
    DictionarySet set{};
    set.code_list = codes.data();
    set.code_count = static_cast<uint32_t>(codes.size());
    ASSERT_EQ(yobl_ocr_init_bayes(path.c_str(), 3), 0);
    ASSERT_EQ(bayes_model_attach(&set), 0);
    long n = 0;
    for (;; ++n) {
        memctl_fail_at(n);
        const int32_t r = yobl_ocr_init_bayes(path.c_str(), 2);
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (made <= n) {
            ASSERT_EQ(r, 0) << "without a failure";
            EXPECT_EQ(bayes_model().subVectors, 2);
            ASSERT_NE(set.bayes_model, nullptr);
            EXPECT_EQ(set.bayes_model->c, 2);
            break;
        }
        SCOPED_TRACE(n);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(bayes_model().subVectors, 3);
        ASSERT_NE(set.bayes_model, nullptr);
        EXPECT_EQ(set.bayes_model->c, 3);
        EXPECT_EQ(set.bayes_model->category_class[0], 5);
        ASSERT_LT(n, 100) << "no end";
    }
    EXPECT_GE(n, 7);  // the five tables of converted values and the category table's two blocks
    EXPECT_EQ(yobl_ocr_end_bayes(), 0);
    EXPECT_EQ(set.bayes_model, nullptr);
}

}  // namespace
