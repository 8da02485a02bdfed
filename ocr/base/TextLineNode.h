// The text-line and character-box nodes of the recognition pipeline, built
// by the line builders and the engine's line tools and filled by the line
// recognisers. Nodes are linked through `next` and are also laid out as one
// array in list order; the tools copy them whole.
//
// The line tools know some fields by older names (`direction`, `lattice`,
// `charCount`, `lineNumber`, `results`); those are the same storage as the
// recognisers' names, kept as anonymous-union aliases.
#pragma once

#include <cstdint>

struct CandidateNode;

// One character box of a line: origin and size, and the classification frame
// of the recognised character (zero before recognition).
struct CharBoxNode {
    CharBoxNode* next;
    CharBoxNode* prev;  // null at the ends, and in the recognisers' result arrays
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
    union {
        struct {
            int16_t fx1;
            int16_t fy1;
            int16_t fx2;
            int16_t fy2;
            uint32_t spare;  // copied unchanged
        };
        uint16_t results[6];  // result words of the recognition stages
    };
};

// One text line: its box, its characters and, once recognised, their
// candidates.
struct TextLineNode {
    TextLineNode* next;
    union {
        int16_t dir;        // 1 horizontal, 2 vertical
        int16_t direction;  // kVerticalLine for vertical writing, other values horizontal
    };
    int16_t x1;  // inclusive box
    int16_t y1;
    int16_t x2;
    int16_t y2;
    int16_t spare;
    CharBoxNode* chars;  // count boxes, linked through next (and prev)
    union {
        CandidateNode* cands;  // count candidate blocks once recognised, else null
        void* lattice;
    };
    union {
        int16_t count;
        int16_t charCount;
    };
    uint16_t stage[13];   // words of other recognition stages
    uint32_t underlined;  // 1 when the underline pass removed an underline
    union {
        uint32_t work;       // scratch word of the line-preparation passes
        int32_t lineNumber;  // bit 15 carries a flag of the line list
    };
    uint32_t bottom;         // bottom edge in page pixels (underline pass)
    uint16_t* char_attr1;    // optional, one value per character; freed with chars
    uint16_t* char_attr2;
};

inline constexpr int16_t kVerticalLine = 2;
inline constexpr int16_t kHorizontalLine = 1;
