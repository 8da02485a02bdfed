// Form discrimination and form-type identification with each tracked
// allocation failing in turn: the failure gives its code with no result,
// and nothing is left behind.
#include "ocr/Ryouiki/tests/OomRuns.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/FormDiscrimination.h"
#include "ocr/logstructure/IdentifyFormTypeAPI.h"
#include "ocr/logstructure/tests/LsTestTree.h"

#include <gtest/gtest.h>

namespace {

// Gives the tree a root and four data nodes with ids 1 to 4, each holding one cell 80 wide and 40
// high. With dx 30 the second cell spans x 130 to 210, against 100 to 180 with dx 0.
void Fill(lstest::Tree& t, int dx) {
    LogicalNode* root = t.Node(nullptr, kLogicalNodeItem, 0);
    for (int i = 0; i < 4; ++i) {
        LogicalNode* n = t.Node(root, kLogicalNodeData, static_cast<uint32_t>(i + 1));
        t.Cell(n, static_cast<int16_t>(100 * i + dx), 50, static_cast<int16_t>(100 * i + 80 + dx), 90, nullptr, "v");
    }
}

TEST(FormOom, DiscriminationReportsEveryFailure) {
    lstest::Tree page, sample;
    Fill(page, 0);
    // All four nodes share one displacement, so the sample qualifies and a run that succeeds must
    // give a result.
    Fill(sample, 30);
    // One entry per sample node: the root and four data nodes.
    int16_t flags[5] = {};
    FormTemplate form{sample.get(), {}, 0, flags};
    FormTemplate* list[1] = {&form};
    EXPECT_GT(ryotest::EveryTrackedFailure([&] {
                  // Local to the run, so no pointer from an earlier run can pass for a result.
                  LogicalTree* result = nullptr;
                  const uint32_t rc = yobl_ocr_form_discrimination_by_logical_structure(
                      nullptr, nullptr, nullptr, 0, page.get(), list, 1, nullptr, 0, 0, &result);
                  if (rc) {
                      EXPECT_EQ(rc, kFormNoMemory);
                      EXPECT_EQ(result, nullptr);
                      return false;
                  }
                  EXPECT_NE(result, nullptr);
                  // The contents go first, while the record that points to them still exists; the
                  // record itself is freed separately.
                  logical_tree_release(result);
                  OCR_FREE(result);
                  return true;
              }),
              5);
}

TEST(FormOom, IdentificationReportsEveryFailure) {
    char word[] = "AB";
    char* words[1] = {word};
    KeywordGroup group{1, words, nullptr};
    KeywordGroup* groups[1] = {&group};
    FormTypeKey key{0, 1, groups};
    FormTypeKey* keys[1] = {&key};
    FormType a{{}, 1, keys, 0, nullptr, 0}, b{{}, 1, keys, 0, nullptr, 0};
    FormType* types[2] = {&a, &b};
    FormTypeList list{2, types, nullptr};
    // The document has no nodes, so no keyword is found, yet a successful run still returns 0.
    DocumentStructure doc{};
    EXPECT_GT(ryotest::EveryTrackedFailure([&] {
                  // Both types are reused by each run, so the counts start again at zero.
                  a.levels_passed = b.levels_passed = 0;
                  const uint32_t rc = yobl_ocr_identify_formtype(nullptr, nullptr, &doc, &list);
                  const bool ok = rc == 0;
                  if (!ok) {
                      EXPECT_EQ(rc, kFormTypeNoMemory);
                  }
                  // Called after failed runs too, so that whatever they had already attached to
                  // the list or its types is released.
                  yobl_ocr_identify_formtype_free_data(&list);
                  return ok;
              }),
              2);
}

}  // namespace
