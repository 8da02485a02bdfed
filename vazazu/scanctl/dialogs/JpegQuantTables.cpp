// The hardware JPEG quantisation tables.
#include "vazazu/scanctl/dialogs/JpegQuantTables.h"

#include <algorithm>

namespace {

// The example tables of the JPEG standard (luminance, chrominance), in
// zig-zag order.
constexpr BYTE kLuminance[64] = {16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40,
                                 26, 24, 22, 22, 24, 49, 35, 37, 29, 40, 58, 51, 61, 60, 57, 51,
                                 56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56, 80, 109, 81, 87,
                                 95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
constexpr BYTE kChrominance[64] = {17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99,
                                   99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                   99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                   99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The scale of each level 1-7 in percent of the example tables (level 4,
// the device's default quality, halves them), and the chrominance scale of
// the two alternate sets.
constexpr int kLevelScale[8] = {50, 110, 90, 70, 50, 36, 24, 12};
constexpr int kSetChrominance[3] = {100, 90, 110};

struct TableSet {
    BYTE t[3][8][2][64];
    constexpr TableSet() : t{} {
        for (int set = 0; set < 3; ++set)
            for (int level = 0; level < 8; ++level)
                for (int i = 0; i < 64; ++i) {
                    const int a = kLuminance[i] * kLevelScale[level] / 100;
                    const int b = kChrominance[i] * kLevelScale[level] * kSetChrominance[set] / 10000;
                    t[set][level][0][i] = static_cast<BYTE>(std::clamp(a, 1, 255));
                    t[set][level][1][i] = static_cast<BYTE>(std::clamp(b, 1, 255));
                }
    }
};
constexpr TableSet kTables;

// The 24 rows: level + 8 x set, each two table addresses; level 0 of a set
// points to the tables of its level 4.
struct Row {
    const BYTE* a;
    const BYTE* b;
};
struct Rows {
    Row r[24];
    constexpr Rows() : r{} {
        for (int set = 0; set < 3; ++set)
            for (int level = 0; level < 8; ++level) {
                const int source = level == 0 ? 4 : level;
                r[level + 8 * set] = {kTables.t[set][source][0], kTables.t[set][source][1]};
            }
    }
};
constexpr Rows kRows;

}  // namespace

int GetJpegQuantTables(int level, int kind, const BYTE** tableA, WORD* sizeA, const BYTE** tableB, WORD* sizeB) {
    if (level < 0 || level > 7) return 0;
    const int set = kind == 130 ? 1 : kind == 131 ? 2 : 0;
    const Row& row = kRows.r[level + 8 * set];
    if (tableA) *tableA = row.a;
    if (sizeA) *sizeA = 64;
    if (tableB) *tableB = row.b;
    if (sizeB) *sizeB = 64;
    return 1;
}
