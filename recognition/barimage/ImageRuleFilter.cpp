// One pass of a 256-entry neighbourhood rule table over a 1-bit image: the
// built-in table smooths one-pixel bumps and fills notches and pin holes.
#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

using barimage::loadWord;
using barimage::testBit;

namespace {

constexpr const char* kImageRuleFilterUnit = "imp_image_iprs";

struct RuleEntry {
    int index;
    signed char entry;
};

// Index = NW*128 + N*64 + NE*32 + W*16 + E*8 + SW*4 + S*2 + SE.
constexpr RuleEntry kBuiltInRules[] = {
    {148, 1},  {41, 1},   {224, 1},  {7, 1},    {214, -1}, {107, -1}, {248, -1}, {31, -1},  {246, -1},
    {111, -1}, {249, -1}, {159, -1}, {235, -1}, {63, -1},  {215, -1}, {252, -1}, {255, -1},
};

constexpr std::array<signed char, 256> builtInTable() {
    std::array<signed char, 256> t{};
    for (const RuleEntry& r : kBuiltInRules) t[r.index] = r.entry;
    return t;
}

constexpr std::array<signed char, 256> kBuiltInTable = builtInTable();

// Pixels of a word that differ from at least one of their eight neighbours;
// up, cur and down are the words of rows y - 1, y, y + 1 with their left and
// right neighbours (l, c, r).
inline uint32_t differing(const uint32_t up[3], const uint32_t cur[3], const uint32_t down[3]) {
    uint32_t diff = 0;
    const uint32_t c = cur[1];
    const uint32_t* rows[3] = {up, cur, down};
    for (const uint32_t* w : rows) {
        const uint32_t west = w[1] >> 1 | w[0] << 31;
        const uint32_t east = w[1] << 1 | w[2] >> 31;
        diff |= (c ^ west) | (c ^ east);
        if (w != cur) diff |= c ^ w[1];
    }
    return diff;
}

}  // namespace

CImpImage& CImpImage::Filter(const RECT* rect, const signed char* table) {
    if (data == nullptr) ImpRaise(IMP_E_PARAM, __LINE__, kImageRuleFilterUnit);
    RECT rc;
    if (const LONG status = checkRect(this, rect, &rc); status != 0)
        ImpRaise(static_cast<DWORD>(status), __LINE__, kImageRuleFilterUnit);
    if (table == nullptr) table = kBuiltInTable.data();
    StandAlone(this);

    // The image border never changes: rows 0 and ysize - 1, columns 0 and
    // xsize - 1 are never candidates.
    const LONG x0 = std::max(rc.left, LONG{1}), x1 = std::min(rc.right, xsize - 2);
    const LONG y0 = std::max(rc.top, LONG{1}), y1 = std::min(rc.bottom, ysize - 2);
    if (x0 > x1 || y0 > y1) return *this;

    const size_t rowBytes = static_cast<size_t>(xbyte);
    std::vector<unsigned char> orig;
    try {
        orig.resize(3 * rowBytes);
    } catch (const std::bad_alloc&) {
        ImpRaise(IMP_E_NOMEMORY, __LINE__, kImageRuleFilterUnit);
    }
    unsigned char* up = orig.data();
    unsigned char* cur = up + rowBytes;
    unsigned char* down = cur + rowBytes;
    std::copy_n(lp(y0 - 1), rowBytes, up);
    std::copy_n(lp(y0), rowBytes, cur);

    const LONG w0 = x0 / 32, w1 = x1 / 32;
    for (LONG y = y0; y <= y1; ++y) {
        std::copy_n(lp(y + 1), rowBytes, down);
        unsigned char* out = lp(y);
        const unsigned char* rows[3] = {up, cur, down};
        for (LONG wi = w0; wi <= w1; ++wi) {
            uint32_t ws[3][3];
            for (int k = 0; k < 3; ++k) {
                ws[k][0] = wi > 0 ? loadWord(rows[k] + 4 * (wi - 1)) : 0;
                ws[k][1] = loadWord(rows[k] + 4 * wi);
                ws[k][2] = 4 * (wi + 1) < xbyte ? loadWord(rows[k] + 4 * (wi + 1)) : 0;
            }
            uint32_t cand = differing(ws[0], ws[1], ws[2]);
            // Keep only columns x0 .. x1.
            if (wi == w0) cand &= 0xFFFFFFFFu >> (x0 % 32);
            if (wi == w1) cand &= 0xFFFFFFFFu << (31 - x1 % 32);
            while (cand) {
                const int bit = __builtin_clz(cand);
                cand &= ~(0x80000000u >> bit);
                const LONG x = wi * 32 + bit;
                const int index = testBit(up, x - 1) << 7 | testBit(up, x) << 6 | testBit(up, x + 1) << 5 |
                                  testBit(cur, x - 1) << 4 | testBit(cur, x + 1) << 3 | testBit(down, x - 1) << 2 |
                                  testBit(down, x) << 1 | testBit(down, x + 1);
                const signed char e = table[index];
                if (e < 0)
                    barimage::setBit(out, x);
                else if (e > 0)
                    barimage::clearBit(out, x);
            }
        }
        std::swap(up, cur);
        std::swap(cur, down);
    }
    return *this;
}
