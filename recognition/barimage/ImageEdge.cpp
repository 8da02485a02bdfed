// Boundary pixels of the black shapes of 1-bit images: horizontal, vertical
// and 4-neighbour edges, 32 pixels at a time.
#include <algorithm>
#include <new>
#include <vector>

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

using barimage::loadWord;
using barimage::storeWord;

namespace {

// Finds edges by lining up each word of pixels with words that hold its neighbours at the same bit
// positions, so that one logical expression decides 32 pixels. Edge only dispatches on the first
// letter of mode; hEdge and vEdge share edgeOf, while aEdge has its own two rules. The result
// overwrites the image, so each method decides from copies of the original rows in a work buffer
// and never from rows already written. Everything beyond the image counts as white.
constexpr const char* kImageEdgeUnit = "imp_image_iprs";

// Keeps the pixels of c selected by an edge type, given its neighbours on one
// side (a: W or N) and the other (b: E or S).
inline uint32_t edgeOf(int type, uint32_t c, uint32_t a, uint32_t b) {
    // Types 0 to 2 keep black pixels that touch white, and types 3 to 5 mark white pixels that
    // touch black. For the row 0110, with a = 0011 (west) and b = 1100 (east), types 0 to 5 give
    // 0100, 0010, 0110, 0001, 1000 and 1001.
    switch (type) {
        case 0:
            return c & ~a;
        case 1:
            return c & ~b;
        case 2:
            return c & ~(a & b);
        case 3:
            return ~c & a;
        case 4:
            return ~c & b;
        default:
            return ~c & (a | b);
    }
}

// West and east neighbours of every pixel of a row of words (white outside).
void westEast(const uint32_t* row, LONG words, uint32_t* west, uint32_t* east) {
    for (LONG i = 0; i < words; ++i) {
        const uint32_t prev = i > 0 ? row[i - 1] : 0;
        const uint32_t next = i + 1 < words ? row[i + 1] : 0;
        // The leftmost pixel is the highest bit, so a right shift puts each pixel's west neighbour
        // in its place. The pixel at the word border comes from the word next to it.
        west[i] = row[i] >> 1 | prev << 31;
        east[i] = row[i] << 1 | next >> 31;
    }
}

void loadRow(const unsigned char* p, LONG words, uint32_t* out) {
    for (LONG i = 0; i < words; ++i) out[i] = loadWord(p + 4 * i);
}

std::vector<uint32_t> workRows(LONG words, int count) {
    try {
        // The vector starts out zeroed; vEdge and aEdge rely on this for the white row above the
        // first one.
        return std::vector<uint32_t>(static_cast<size_t>(words) * count);
    } catch (const std::bad_alloc&) {
        ImpRaise(IMP_E_NOMEMORY, __LINE__, kImageEdgeUnit);
    }
}

}  // namespace

CImpImage& CImpImage::Edge(int type, const char* mode) {
    if (mode != nullptr) {
        switch (mode[0]) {
            case 'a':
                return aEdge(type);
            case 'h':
                return hEdge(type);
            case 'v':
                return vEdge(type);
            default:
                break;
        }
    }
    // Reached for a null mode as well as for an unknown letter.
    ImpRaise(IMP_E_PARAM, __LINE__, kImageEdgeUnit);
}

CImpImage& CImpImage::hEdge(int type) {
    if (data == nullptr || type < 0 || type > 5) ImpRaise(IMP_E_PARAM, __LINE__, kImageEdgeUnit);
    StandAlone(this);
    const LONG words = xbyte / 4;
    std::vector<uint32_t> work = workRows(words, 3);
    uint32_t* row = work.data();
    uint32_t* west = row + words;
    uint32_t* east = west + words;
    for (LONG y = 0; y < ysize; ++y) {
        unsigned char* p = lp(y);
        loadRow(p, words, row);
        westEast(row, words, west, east);
        // Where a word and both neighbour words are white, every type yields 0, which is already
        // stored, so the write is skipped.
        for (LONG i = 0; i < words; ++i)
            if (row[i] | west[i] | east[i]) storeWord(p + 4 * i, edgeOf(type, row[i], west[i], east[i]));
    }
    return *this;
}

CImpImage& CImpImage::vEdge(int type) {
    if (data == nullptr || type < 0 || type > 5) ImpRaise(IMP_E_PARAM, __LINE__, kImageEdgeUnit);
    StandAlone(this);
    const LONG words = xbyte / 4;
    std::vector<uint32_t> work = workRows(words, 3);
    uint32_t* up = work.data();
    uint32_t* cur = up + words;
    uint32_t* down = cur + words;
    // The loop loads only the row below, so the first row must be loaded ahead of it.
    if (ysize > 0) loadRow(lp(0), words, cur);
    for (LONG y = 0; y < ysize; ++y) {
        if (y + 1 < ysize)
            loadRow(lp(y + 1), words, down);
        else
            std::fill_n(down, words, 0u);
        unsigned char* p = lp(y);
        for (LONG i = 0; i < words; ++i)
            if (cur[i] | up[i] | down[i]) storeWord(p + 4 * i, edgeOf(type, cur[i], up[i], down[i]));
        // Rotates the three buffers without copying: the current row becomes the upper one, the
        // lower one becomes current, and the old upper buffer is free for the next load. The order
        // of the two swaps matters.
        std::swap(up, cur);
        std::swap(cur, down);
    }
    return *this;
}

CImpImage& CImpImage::aEdge(int type) {
    if (data == nullptr || (type != 0 && type != 1)) ImpRaise(IMP_E_PARAM, __LINE__, kImageEdgeUnit);
    StandAlone(this);
    const LONG words = xbyte / 4;
    std::vector<uint32_t> work = workRows(words, 5);
    uint32_t* up = work.data();
    uint32_t* cur = up + words;
    uint32_t* down = cur + words;
    uint32_t* west = down + words;
    uint32_t* east = west + words;
    if (ysize > 0) loadRow(lp(0), words, cur);
    for (LONG y = 0; y < ysize; ++y) {
        if (y + 1 < ysize)
            loadRow(lp(y + 1), words, down);
        else
            std::fill_n(down, words, 0u);
        westEast(cur, words, west, east);
        unsigned char* p = lp(y);
        for (LONG i = 0; i < words; ++i) {
            const uint32_t c = cur[i];
            // Type 0 keeps black pixels with at least one white neighbour. Type 1 marks every
            // pixel that differs from a neighbour, so both sides of a border are set: a lone black
            // pixel stays single with type 0 and becomes a plus of five with type 1.
            const uint32_t v = type == 0 ? c & ~(up[i] & down[i] & west[i] & east[i])
                                         : (c ^ up[i]) | (c ^ down[i]) | (c ^ west[i]) | (c ^ east[i]);
            storeWord(p + 4 * i, v);
        }
        std::swap(up, cur);
        std::swap(cur, down);
    }
    return *this;
}
