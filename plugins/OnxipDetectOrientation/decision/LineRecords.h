// The records the stages of the orientation decision hand to each other:
// the decision's result, component labels and boxes, text-line boxes and
// line crops, and the pages of one pass.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace orient {

struct PageDirectionResult {
    int32_t writing_direction = 0;  // 0 horizontal, 1 vertical, -1 tie
    int32_t confidence = 0;
    float diff_rate = 0;
    int32_t direction = 0;
    int32_t line_class_normal = -1;
    int32_t line_class_inverted = -1;
};

// The labels of the reduced black-and-white page: one label per pixel (0
// background), each label's box and its noise verdict (0 keeps it).
struct ComponentLabels {
    std::vector<int32_t> labels;  // rw x rh
    int32_t count = 0;
    std::vector<int32_t> boxes;  // left, top, right, bottom per label
    std::vector<int32_t> verdict;
    std::vector<int32_t> pixels;  // pixel count per label (index 0 unused)
    std::vector<int32_t> table;   // the labelling's provisional labels, kept for the next page
};

struct ComponentBox {
    int32_t label, left, top, right, bottom, width, height, zero, excluded;  // zero: used while in a line
};

// A text line (29 words; inclusive reduced-page coordinates).
struct TextLineBox {
    int32_t field[29] = {};
    enum : int {
        kLeft = 0, kTop = 1, kRight = 2, kBottom = 3, kGrouped = 12, kByContrast = 14, kIndex = 20,
        kMeanOutput = 22, kAboveHalf = 23, kWindows = 24, kContrast = 25, kKind = 26, kClass = 27, kVote = 28
    };
    float Float(int i) const {
        float v;
        std::memcpy(&v, &field[i], sizeof v);
        return v;
    }
    void SetFloat(int i, float v) { std::memcpy(&field[i], &v, sizeof v); }
};

// A candidate line cut out of the page; both buffers are std::malloc'd and
// belong to the record's owner.
struct LineCrop {
    int32_t width = 0, height = 0;
    uint8_t* binary = nullptr;  // 0 ink, 255 background
    uint8_t* grey = nullptr;
    int32_t vertical = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t scale = 1;
    float score = 0;
};

// The images one pass of the decision works on, with their row tables.
struct PassPages {
    const uint8_t* page = nullptr;  // the page pixels as they are
    int32_t width = 0, height = 0, stride = 0;
    const uint8_t* packed = nullptr;  // width x height (inverted in the second pass)
    int32_t factor = 1, rw = 0, rh = 0;
    uint8_t* reduced_grey = nullptr;
    uint8_t* bw = nullptr;   // black-and-white page, cleaned in place
    uint8_t* raw = nullptr;  // its copy before cleaning
    std::vector<uint8_t*> raw_rows, bw_rows, grey_rows;
};

// The lines one pass found.
struct PassLines {
    std::vector<TextLineBox> horizontal, vertical;
};

}  // namespace orient
