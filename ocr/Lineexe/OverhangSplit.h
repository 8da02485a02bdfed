// Split of overhanging letters: in Latin text the hook of j and J reaches
// under the letter before it and the arm of f over the letter after it, so
// the two ink components share a box (their boxes intersect and are merged
// into one) that no column cut separates. Such a box is replaced by one
// piece per letter, each with an image of its own components only; an f
// whose arm touches the next letter (one component) is cut along the arm;
// the arm's end past the cut (its runs over the top quarter, touching no
// other ink past the cut but at a corner) stays with the f.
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

// True when the line's letters are all of the x-height: its greatest box
// height h under 0.8 of `reference` (the greatest box height of the
// region's lines as most of its letters stand), and no box of at least 0.4
// of h under 0.85 of it (an f, a t or an ascender stands above such
// letters). The short last line of a paragraph ("more.", "some more.").
bool latin_x_height_line(const TextLineNode& line, int h, int reference);

// Replaces every box of the sorted horizontal line that holds the
// components of two or more letters side by side by one box per letter
// (sorted, linked, the line's array and count replaced) and records the
// pieces. h is the line's largest box height, char_size the greatest box
// height of the region's lines as most of its letters stand (0 when none is
// known): a line whose letters are all of the x-height, well under that
// height, has no f whose arm the split parts from the next letter. Boxes that have a piece in `out` already are kept
// with it. REC_OK or REC_NO_MEMORY (the line then keeps its boxes and
// pieces).
int32_t overhang_split_line(TextLineNode* line, const uint8_t* image, int image_width, int image_height, int h,
                            OverhangPieces* out, int char_size = 0);

// Reads one character: 1-bit pixels (rows of (width + 7) / 8 bytes) and
// the box x1, y1, x2, y2 within them; the first candidate's distance.
struct OverlapReader {
    uint16_t (*read)(void* context, const uint8_t* pixels, int width, const int16_t box[4]);
    void* context;
};

// Re-parts the runs of boxes that the touching split's straight column cuts
// made of letters set so close that their boxes overlap in x without their
// ink touching (a kerned or tightly set TA, LT, WA: the T's bar over the
// A's foot went with the A): the boxes of such a run become pieces, each
// with the ink of its own letter (a component's small part in a box that
// another component dominates goes back toward the component's own box).
// A larger part (letters that touch, one component) keeps its column cut,
// and a run is taken only when each box then holds one component of its
// own. With letters_only (Japanese scripts beside Latin letters) only runs
// whose every component is at least two thirds of the run's height are
// taken. Boxes that already have pieces are left alone, and
// overhang_split_line keeps the pieces made here. A run is re-parted only
// when its pieces read better than its boxes through `reader` (a smaller
// sum of first distances, and no box that gives ink away reading worse;
// always when null). The boxes keep their columns and take their pieces'
// rows. REC_OK or REC_NO_MEMORY (the line then keeps its boxes).
int32_t overlapping_letters_split_line(TextLineNode* line, const uint8_t* image, int image_width, int image_height,
                                       int h, bool letters_only, const OverlapReader* reader, OverhangPieces* out);
