// A test fixture for the line recognisers: the tree's dictionaries, one
// thread's recognition work reading half-width digits and letters, and the
// tracked line records the driver hands over.
#pragma once

#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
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
    // One tall bar and 600 specks after it: the runs of specks would need
    // more than MAX_CUT_HYPOTHESES merged hypotheses. The line record holds
    // the boxes' count and frame; its chars are not set.
    static DrawnLine BusyLine() {
        DrawnLine d;
        d.width = 8 + 600 * 6 + 16, d.height = 40;
        d.rows.assign(static_cast<size_t>(d.Stride()) * d.height, 0);
        auto set = [&](int x, int y) {
            d.rows[static_cast<size_t>(y) * d.Stride() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        };
        for (int y = 4; y < 34; ++y)
            for (int x = 2; x < 6; ++x) set(x, y);
        CharBoxNode bar{};
        bar.x = 2, bar.y = 4, bar.width = 4, bar.height = 30;
        d.boxes.push_back(bar);
        for (int i = 0; i < 600; ++i) {
            const int x0 = 10 + i * 6;
            for (int y = 30; y < 33; ++y)
                for (int x = x0; x < x0 + 3; ++x) set(x, y);
            CharBoxNode b{};
            b.x = static_cast<int16_t>(x0), b.y = 30, b.width = 3, b.height = 3;
            d.boxes.push_back(b);
        }
        d.line.dir = 1;
        d.line.count = static_cast<int16_t>(d.boxes.size());
        d.line.x1 = 2, d.line.y1 = 4, d.line.x2 = static_cast<int16_t>(d.width - 17), d.line.y2 = 33;
        return d;
    }
    static void Free(TextLineNode& line) {
        OCR_FREE(line.chars);
        OCR_FREE(line.cands);
    }

    RecognitionWork* work_ = nullptr;
};

}  // namespace ocrtest
