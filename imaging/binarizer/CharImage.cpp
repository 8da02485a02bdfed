// GetCharImg: cleans a 1-bit image of a text line in place so that only the
// characters of the line around the image's middle remain.
#include "imaging/binarizer/BinImgBits.h"
#include "imaging/binarizer/Binarizer.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/Label4.h"

#include <algorithm>
#include <cstring>

#define BINARIZER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kMaxSpeckArea = 17;      // bounding boxes of at most this area are specks
constexpr int kMinRuleWidth = 843;     // components at least this wide are rules, not characters
constexpr int kLineGap = 40;           // an empty stretch this wide ends the line
constexpr int kInnerGapScan = 250;     // half width of the scan for the widest gap inside the line
constexpr int kMinInnerGap = 15;

// The removed flag lives in the label record's spare bytes.
bool Removed(const ClabelLabel& l) { return l.unused[1] != 0; }

void Remove(ClabelLabel& l, uint8_t* image, int stride) {
    l.unused[1] = 1;
    binarizer::ClearComponent(image, stride, l, 0, 0);
}

// Scans the profile from `from` by `step` until `limit` (inclusive) and
// returns the column nearest to `from` of the first gap of at least
// `minLength` columns (a gap ends at a marked column or, when `openEnd`, at
// the limit), or -1.
int FirstGap(const uint8_t* profile, int from, int step, int limit, int minLength, bool openEnd) {
    int x = from;
    auto inside = [&](int c) { return step < 0 ? c >= limit : c <= limit; };
    while (inside(x)) {
        if (profile[x]) {
            x += step;
            continue;
        }
        const int start = x;
        while (inside(x) && !profile[x]) x += step;
        const int length = (x - start) * step;
        const bool closed = inside(x);
        if ((closed || openEnd) && length >= minLength) return start;
    }
    return -1;
}

}  // namespace

BINARIZER_EXPORT int GetCharImg(uint8_t* image, int width, int height, int stride) {
    if (width <= 0 || height <= 0) return kBinarizerOk;
    auto* profile = static_cast<uint8_t*>(tracked_calloc(static_cast<size_t>(width), 1, "GetCharImg", __LINE__));
    if (!profile) return kBinarizerNoMemory;
    ClabelLabel* labels = nullptr;
    uint16_t count = 0;
    int groupCount = 0;
    int* groups = nullptr;
    if (clabel8_label(&labels, &count, image, width, height, stride, &groupCount, &groups, nullptr) != kClabelOk)
        count = 0;
    ClabelLabel* const end = labels + count;

    for (ClabelLabel* l = labels; l != end; ++l) {
        const int w = l->xmax - l->xmin + 1, h = l->ymax - l->ymin + 1;
        if (w * h <= kMaxSpeckArea || w >= kMinRuleWidth) Remove(*l, image, stride);
    }

    // Horizontal extent of the line from the components in the middle band.
    const int mid = height / 2, quarter = height / 4;
    auto inBand = [&](const ClabelLabel& l) { return l.ymin <= mid + quarter && l.ymax >= mid - quarter; };
    for (ClabelLabel* l = labels; l != end; ++l)
        if (!Removed(*l) && inBand(*l)) std::memset(profile + l->xmin, 1, static_cast<size_t>(l->xmax - l->xmin + 1));
    const int centre = width / 2 - 1;
    int lineLeft = 0, lineRight = width - 1;
    if (centre >= 0) {
        const int l = FirstGap(profile, centre, -1, 0, kLineGap, true);
        const int r = FirstGap(profile, centre, +1, width - 1, kLineGap, true);
        if (l >= 0) lineLeft = l;
        if (r >= 0) lineRight = r;
    }

    // Vertical extent of the line, and removal of what lies mostly off it.
    int top = height, bottom = 0;
    for (ClabelLabel* l = labels; l != end; ++l)
        if (!Removed(*l) && inBand(*l) && l->xmin >= lineLeft && l->xmax <= lineRight) {
            top = std::min<int>(top, l->ymin);
            bottom = std::max<int>(bottom, l->ymax);
        }
    for (ClabelLabel* l = labels; l != end; ++l) {
        if (Removed(*l)) continue;
        if (l->ymin > bottom || l->ymax < top) {
            Remove(*l, image, stride);
            continue;
        }
        const int overlap = std::min<int>(l->ymax, bottom) - std::max<int>(l->ymin, top) + 1;
        if ((l->ymax - l->ymin + 1) * 0.5 > overlap) Remove(*l, image, stride);
    }

    // Cut off what lies beyond a gap wider than the widest gap near the centre.
    std::memset(profile, 0, static_cast<size_t>(width));
    for (ClabelLabel* l = labels; l != end; ++l)
        if (!Removed(*l)) std::memset(profile + l->xmin, 1, static_cast<size_t>(l->xmax - l->xmin + 1));
    const int c = width / 2;
    int widest = kMinInnerGap;
    for (int x = std::max(0, c - kInnerGapScan), run = 0; x <= std::min(width - 1, c + kInnerGapScan); ++x) {
        if (!profile[x]) {
            ++run;
            continue;
        }
        widest = std::max(widest, run);
        run = 0;
    }
    int cutLeft = 0, cutRight = width - 1;
    if (c - kInnerGapScan - 1 >= 0) {
        const int u = FirstGap(profile, c - kInnerGapScan - 1, -1, 0, widest + 1, false);
        if (u >= 0) cutLeft = u;
    }
    if (c + kInnerGapScan + 1 <= width - 1) {
        const int v = FirstGap(profile, c + kInnerGapScan + 1, +1, width - 1, widest + 1, false);
        if (v >= 0) cutRight = v;
    }
    for (ClabelLabel* l = labels; l != end; ++l)
        if (!Removed(*l) && (l->xmin >= cutRight || l->xmax <= cutLeft)) Remove(*l, image, stride);

    if (count) clabel4_free(labels, count, groups);
    tracked_free(profile, "GetCharImg", __LINE__);
    return kBinarizerOk;
}
