// A test fixture for the line recognisers: the tree's dictionaries, one
// thread's recognition work reading half-width digits and letters, and the
// tracked line records the driver hands over.
#pragma once

#include "ocr/Lineexe/LineRecords.h"
#include "ocr/Lineexe/tests/TreeDictionaries.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ocrtest {

class RecogniserWork : public TreeDictionaries {
protected:
    void SetUp() override {
        work_ = global_data_create_work();
        ASSERT_NE(work_, nullptr);
        GlobalData* g = work_->global;
        g->dictionary_flags = 7;
        g->stage_a_on = g->stage_b_on = 1;
        g->stages_off = 0;
        g->category_word = 0x0380;  // half-width digits and letters
        g->twin_categories = 0;
    }
    void TearDown() override { global_data_free_work(work_); }

    // The line as the driver holds it: shape's record with a tracked,
    // forward-linked copy of the boxes.
    static TextLineNode Tracked(const std::vector<CharBoxNode>& boxes, const TextLineNode& shape) {
        TextLineNode line = shape;
        auto* chars = static_cast<CharBoxNode*>(OCR_CALLOC(boxes.size(), sizeof(CharBoxNode)));
        std::memcpy(chars, boxes.data(), boxes.size() * sizeof(CharBoxNode));
        for (size_t i = 0; i < boxes.size(); ++i) chars[i].next = i + 1 < boxes.size() ? &chars[i + 1] : nullptr;
        line.chars = chars;
        line.next = nullptr;
        return line;
    }
    static void Free(TextLineNode& line) {
        OCR_FREE(line.chars);
        OCR_FREE(line.cands);
    }

    RecognitionWork* work_ = nullptr;
};

}  // namespace ocrtest
