/*
 * Turns exported lines into axis-parallel ruled lines and supplies small stateless helpers for
 * rounding, bit tests and size checks. The conversion takes its kind from the same table that
 * serves the opposite direction, so the two codings stay consistent.
 */
#include "ocr/tableocr/SrcTableMain2/SharedRecords.h"

#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/EkLabeling.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenParam.h"

#include <cstdlib>
#include <utility>

namespace {

struct KindRow {
    int hyouType;
    int keisenKind;
};
constexpr KindRow kKindTable[] = {{1, 1}, {2, 4}, {3, 5}, {8, 6}, {9, 7}, {10, 8}};

}  // namespace

// Either column can be the key: type 8 gives kind 6, and kind 6 gives type 8.
int convertLineKind(int code, int toKeisen) {
    for (const KindRow& row : kKindTable) {
        if (toKeisen && row.hyouType == code) return row.keisenKind;
        if (!toKeisen && row.keisenKind == code) return row.hyouType;
    }
    return 0;
}

KeisenLine hyouLineToKeisenLine(const HyouLine& line, int roundThickness, int32_t number) {
    KeisenLine k{};
    const int x0 = line.box.x1, y0 = line.box.y1, x1 = line.box.x2, y1 = line.box.y2;
    // Equal extents, a single point included, count as vertical. The centre rounds up: rows 10 and
    // 13 give 12.
    if (std::abs(y1 - y0) < std::abs(x1 - x0)) {
        const int y = (y0 + y1 + 1) / 2;
        k.x0 = static_cast<uint16_t>(x0);
        k.x1 = static_cast<uint16_t>(x1);
        k.y0 = k.y1 = static_cast<uint16_t>(y);
    } else {
        const int x = (x0 + x1 + 1) / 2;
        k.y0 = static_cast<uint16_t>(y0);
        k.y1 = static_cast<uint16_t>(y1);
        k.x0 = k.x1 = static_cast<uint16_t>(x);
    }
    // The records keep x0 <= x1 and y0 <= y1.
    if (k.x0 > k.x1) std::swap(k.x0, k.x1);
    if (k.y0 > k.y1) std::swap(k.y0, k.y1);
    // A thickness of 2.5 becomes 3 when rounded and 2 when truncated.
    const float t = roundThickness ? line.thickness + 0.5f : line.thickness;
    // Out-of-range and NaN thicknesses count as the thinnest line.
    const int thickness = (t >= 1.0f && t < 65536.0f) ? static_cast<int>(t) : 1;
    k.thickness = thickness < 1 ? 1 : thickness;
    k.kind = convertLineKind(static_cast<int>(line.type), 1);
    k.number = number;
    return k;
}

// b must not be 0; 13 and 8 give 16.
uint32_t roundUpToMultiple(uint32_t a, uint32_t b) { return a % b == 0 ? a : a + b - a % b; }

uint32_t roundDownToMultiple(uint32_t a, uint32_t b) { return a - a % b; }

int testBit(const uint8_t* bits, int x, int y, int stride) {
    // stride counts bytes: x = 10 reads byte 1 of the row with mask 0x20.
    return (bits[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x % 8))) ? 1 : 0;
}

int isEdgeOnlyKind(const EkLabelRec* entry) { return entry && (entry->value & 8) && !(entry->value & 4) ? 1 : 0; }

int isLargeArea(const HrImageInfo* info, const KeisenParam* param) {
    // Both bounds are inclusive, hence the + 1.
    const int w = info->right - info->left + 1, h = info->bottom - info->top + 1;
    return w < param->minRunLen && h < param->minRunLen ? 0 : 1;
}
