// Split of overhanging letters: in Latin text the hook of j and J reaches
// under the letter before it and the arm of f over the letter after it, so
// the two ink components share a box (their boxes intersect and are merged
// into one) that no column cut separates. Such a box is replaced by one
// piece per letter, each with an image of its own components only; an f
// whose arm touches the next letter (one component) is cut along the arm.
// The hypothesis stage classifies a piece from its image and the whole from
// the page, and the path search keeps whichever reads better.
#pragma once

#include <cstdint>

struct TextLineNode;

// One piece: its box on the page and its 1-bit image (rows of
// (width + 7) / 8 bytes at `offset` of the pieces' bits).
struct OverhangPiece {
    int16_t x, y, width, height;
    uint32_t offset;
};

// The pieces of one line, by box index of the line's new array.
struct OverhangPieces {
    int box_count = 0;
    int16_t* piece_of = nullptr;  // per box: its piece, or -1 for a box read from the page
    OverhangPiece* pieces = nullptr;
    uint8_t* bits = nullptr;
    int count = 0;
    OverhangPieces() = default;
    OverhangPieces(const OverhangPieces&) = delete;
    OverhangPieces& operator=(const OverhangPieces&) = delete;
    ~OverhangPieces();
    // The piece of box k, or null.
    const OverhangPiece* of(int k) const {
        return piece_of && k >= 0 && k < box_count && piece_of[k] >= 0 ? &pieces[piece_of[k]] : nullptr;
    }
};

// True when the category word asks for Latin letters and for no Japanese
// script (kana, kanji), the text whose letters overhang.
bool overhang_split_applies(uint32_t category_word);

// True when the category word asks for Latin letters beside a Japanese
// script: a line of such a page may hold words of half-width letters.
bool latin_beside_japanese(uint32_t category_word);

// Replaces every box of the sorted horizontal line that holds the
// components of two or more letters side by side by one box per letter
// (sorted, linked, the line's array and count replaced) and records the
// pieces. h is the line's largest box height. REC_OK or REC_NO_MEMORY (the
// line then keeps its boxes and no pieces are recorded).
int32_t overhang_split_line(TextLineNode* line, const uint8_t* image, int image_width, int image_height, int h,
                            OverhangPieces* out);
