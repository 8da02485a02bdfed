/*
 * Measures how far a region's text lines lean and joins line records that belong together.
 * slant_estimate_angle averages the fits of slant_fit_line_angle, and both joining passes take
 * such an angle. The passes share one scheme: JoinInto moves a line's characters into another and
 * marks the emptied line in its work field, Compact drops the marked lines, and the scan repeats
 * until nothing joins. Compact replaces the array, so pointers into the old one are dead after it.
 */
#include "ocr/Lineexe/Slant.h"

#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kHalfPi = 1.57079632675f;
constexpr float kQuarterPi = 0.785398163f;
constexpr float kPi = 3.1415927f;
constexpr uint32_t kAbsorbed = 0xFFFF;

// Joins line k into line j: one new character array (j's then k's), the
// union box; k loses its characters and is marked absorbed. false out of memory.
bool JoinInto(TextLineNode& j, TextLineNode& k) {
    const int n = j.count + k.count;
    // Allocating before any change leaves both lines intact on failure; asking for at least one
    // element keeps null meaning failure when both are empty.
    auto* chars = static_cast<CharBoxNode*>(OCR_CALLOC(n ? n : 1, sizeof(CharBoxNode)));
    if (!chars) return false;
    int c = 0;
    for (int i = 0; i < j.count; ++i) chars[c++] = j.chars[i];
    for (int i = 0; i < k.count; ++i) chars[c++] = k.chars[i];
    int x1 = 0x7FFF, y1 = 0x7FFF, x2 = -0x8000, y2 = -0x8000;
    for (int i = 0; i < n; ++i) {
        // The copied links still point into the old arrays, so the chain is rebuilt in array
        // order: k's characters follow j's, unsorted by position.
        chars[i].next = i + 1 < n ? &chars[i + 1] : nullptr;
        chars[i].prev = i ? &chars[i - 1] : nullptr;
        x1 = std::min<int>(x1, chars[i].x);
        y1 = std::min<int>(y1, chars[i].y);
        x2 = std::max(x2, chars[i].x + chars[i].width - 1);
        y2 = std::max(y2, chars[i].y + chars[i].height - 1);
    }
    // With no characters the extremes still hold their start values, so j keeps its box.
    if (n) {
        j.x1 = static_cast<int16_t>(x1);
        j.y1 = static_cast<int16_t>(y1);
        j.x2 = static_cast<int16_t>(x2);
        j.y2 = static_cast<int16_t>(y2);
    }
    OCR_FREE(j.chars);
    OCR_FREE(k.chars);
    k.chars = nullptr;
    k.count = 0;
    j.chars = chars;
    j.count = static_cast<int16_t>(n);
    k.work = kAbsorbed;
    return true;
}

// Keeps the lines not absorbed in a new array. 0 none absorbed, 1 compacted,
// -1 out of memory.
int Compact(TextLineNode** lines, int32_t* count) {
    int kept = 0;
    for (int32_t i = 0; i < *count; ++i) kept += (*lines)[i].work == kAbsorbed ? 0 : 1;
    if (kept == *count) return 0;
    auto* fresh = static_cast<TextLineNode*>(OCR_CALLOC(kept ? kept : 1, sizeof(TextLineNode)));
    if (!fresh) return -1;
    int k = 0;
    for (int32_t i = 0; i < *count; ++i)
        if ((*lines)[i].work != kAbsorbed) fresh[k++] = (*lines)[i];
    // The copy is shallow: the character arrays pass to fresh and only the old line array is
    // freed. The copied next pointers led into that array.
    for (int i = 0; i < kept; ++i) fresh[i].next = i + 1 < kept ? &fresh[i + 1] : nullptr;
    OCR_FREE(*lines);
    *lines = fresh;
    *count = kept;
    return 1;
}

}  // namespace

void slant_fit_line_angle(const SlantPoint* points, int count, float* angle, float* second, int direction) {
    *second = 0;
    const bool vertical = direction == 2;
    if (count == 0) {
        *angle = vertical ? 1.5707964f : 0.0f;
        return;
    }
    const float n = static_cast<float>(count);
    float sx = 0, sy = 0;
    for (int i = 0; i < count; ++i) {
        sx += static_cast<float>(points[i].x);
        sy += static_cast<float>(points[i].y);
    }
    const float mx = sx / n, my = sy / n;
    float v = 0, c = 0;
    for (int i = 0; i < count; ++i) {
        const float dx = static_cast<float>(points[i].x) - mx, dy = static_cast<float>(points[i].y) - my;
        v += dx * dx;
        c += dx * dy;
    }
    v /= n;
    c /= n;
    bool trusted = false;
    float a = 0;
    if (v == 0 && c == 0) {
        trusted = false;
    } else if (std::fabs(c) <= std::fabs(v)) {
        // v and c are means, so 1000 asks for a spread of about 32 pixels in x. Points (0,0),
        // (100,10), (200,20) give v = 6667, c = 667 and the angle 0.0997; two points 40 apart in x
        // give v = 400 and keep the default.
        if (std::fabs(v) >= 1000) a = std::atan(c / v), trusted = true;
    } else if (std::fabs(c) >= 1000) {
        // For steep lines the quotient is inverted to divide by the larger value, and the
        // complement restores the angle: v = 25, c = 1000 give t = 0.025 and a = 1.546.
        const float t = std::atan(v / c);
        a = c >= 0 ? kHalfPi - t : std::fabs(t) - kHalfPi;
        trusted = true;
    }
    // Columns leaning to either side of upright must average near pi/2, so a negative angle moves
    // up by pi: -1.5 becomes 1.64.
    if (vertical) {
        if (!trusted) a = 1.5707964f;
        else if (a < 0) a += kPi;
    }
    *angle = a;
}

float slant_estimate_angle(TextLineNode* lines, int32_t count, int size, int direction, int* error) {
    *error = 0;
    const int h = static_cast<uint16_t>(size) >> 1;
    float sum = 0;
    int counted = 0;
    for (int32_t l = 0; l < count; ++l) {
        const TextLineNode& line = lines[l];
        int n = 0;
        for (int i = 0; i < line.count; ++i) n += line.chars[i].width >= h && line.chars[i].height >= h ? 1 : 0;
        if (n < 2) continue;
        auto* points = static_cast<SlantPoint*>(OCR_CALLOC(n, sizeof(SlantPoint)));
        if (!points) {
            *error = 1;
            return 0;
        }
        int k = 0;
        for (int i = 0; i < line.count; ++i)
            if (line.chars[i].width >= h && line.chars[i].height >= h) points[k++] = {line.chars[i].x, line.chars[i].y};
        float angle = 0, second = 0;
        slant_fit_line_angle(points, n, &angle, &second, direction);
        OCR_FREE(points);
        // Lines weigh the same whatever their length, and one with too small a spread still counts
        // with the default angle.
        sum += angle;
        ++counted;
    }
    if (counted == 0) return direction == 1 ? 0.0f : 1.5707964f;
    return sum / static_cast<float>(counted);
}

int slant_join_lines(TextLineNode** lines, int32_t* count, float angle, int size, int direction) {
    for (int32_t i = 0; i < *count; ++i) (*lines)[i].work = static_cast<uint32_t>(i);
    const bool horizontal = direction == 1;
    // K is the drift across the line per pixel along it: the tangent for rows, the cotangent for
    // columns, where 1.64 gives about -0.07.
    float K;
    if (horizontal) {
        if (angle > kQuarterPi || angle < -kQuarterPi) return 0;
        K = std::tan(angle);
    } else {
        if (angle > -kQuarterPi && angle < kQuarterPi && angle != 0) return 0;
        K = angle >= 0 ? std::tan(kHalfPi - angle) : std::tan(std::fabs(angle) - kHalfPi);
    }
    const int h = static_cast<uint16_t>(size) >> 1;
    for (;;) {
        TextLineNode* arr = *lines;
        for (int32_t j = 0; j < *count; ++j) {
            TextLineNode& lj = arr[j];
            if (lj.work == kAbsorbed) continue;
            // Ends up at the last large character in array order. A line without one absorbs
            // nothing but can still be absorbed.
            const CharBoxNode* end = nullptr;
            for (int i = 0; i < lj.count; ++i)
                if ((horizontal ? lj.chars[i].height : lj.chars[i].width) > h) end = &lj.chars[i];
            if (!end) continue;
            // The end character's edges stay fixed for the whole scan of j.
            const int top = end->y, left = end->x;
            // These are copies because JoinInto frees the array that end points into.
            const int right = end->x + end->width - 1, bottom = end->y + end->height - 1;
            for (int32_t k = 0; k < *count; ++k) {
                if (k == j || arr[k].work == kAbsorbed || arr[k].count == 0) continue;
                const CharBoxNode& f = arr[k].chars[0];
                bool join;
                if (horizontal) {
                    const int d = f.x - right + 1;
                    if (d <= 0) continue;
                    // With d = 50 and K = 0.1, t is 5; after an end character in rows 100 to 130
                    // the fragment's first character must lie within rows 96 to 144.
                    const int t = static_cast<int>(static_cast<float>(d) * K);
                    join = t + top - 10 < f.y && f.y + f.height - 1 < t + bottom + 10;
                } else {
                    const int d = f.y - bottom + 1;
                    if (d <= 0) continue;
                    const int t = static_cast<int>(static_cast<float>(d) * K);
                    join = t + left - 10 < f.x && f.x + f.width - 1 < t + right + 10;
                }
                if (join && !JoinInto(lj, arr[k])) return 1;
            }
        }
        const int c = Compact(lines, count);
        if (c < 0) return 1;
        // A joined line may have a new end character, hence another pass; each repeat has fewer
        // lines, so the loop ends.
        if (c == 0) return 0;
    }
}

int slant_merge_stacked_lines(TextLineNode** lines, int32_t* count, float angle, int, int direction) {
    // The tangent limit allows a rise of one pixel in a hundred.
    if (std::fabs(angle) > kQuarterPi || std::fabs(std::tan(angle)) > 0.01f) return 0;
    for (int32_t i = 0; i < *count; ++i) (*lines)[i].work = static_cast<uint32_t>(i);
    if (direction != 1) return 0;
    for (;;) {
        TextLineNode* arr = *lines;
        for (int32_t j = 0; j < *count; ++j) {
            if (arr[j].work == kAbsorbed) continue;
            // Taken before the scan, so growth from a join counts only in the next pass.
            const int jx1 = arr[j].x1, jy1 = arr[j].y1, jx2 = arr[j].x2, jy2 = arr[j].y2;
            const int hj = jy2 - jy1 + 1;
            for (int32_t k = 0; k < *count; ++k) {
                if (k == j || arr[k].work == kAbsorbed) continue;
                const int hk = arr[k].y2 - arr[k].y1 + 1;
                // The ratio ignores which line is taller, so arr[j] may absorb a taller arr[k].
                // Heights 8 and 30 give 0.27 and can join; 10 and 30 give 0.33 and stay apart.
                const float r = static_cast<float>(std::min(hj, hk)) / static_cast<float>(std::max(hj, hk));
                if (r < 0.3f && jx1 <= arr[k].x2 && jy1 <= arr[k].y2 && jx2 >= arr[k].x1 && jy2 >= arr[k].y1 &&
                    !JoinInto(arr[j], arr[k]))
                    return 1;
            }
        }
        const int c = Compact(lines, count);
        if (c < 0) return 1;
        if (c == 0) return 0;
    }
}
