// Marker searches over a JPEG stream for the older TIFF JPEG layout.
#include "source/engine/JpegStreamScan.h"

namespace {

// Finds segments by searching the bytes for marker pairs instead of walking from one segment to
// the next. FindJpegAppSegments runs first, and its ranges are passed to the other searches, where
// FindMarker ignores hits inside them; a thumbnail's tables within an APP1 segment are thus passed
// over. The searches add fixed offsets to a hit and compare them with the stream length in 64
// bits, so a stream cut short gives false.
constexpr uint8_t kSof0 = 0xC0, kDht = 0xC4, kDqt = 0xDB, kApp0 = 0xE0;

bool Inside(const std::vector<JpegRange>& ranges, uint32_t at) {
    for (const JpegRange& r : ranges)
        if (at >= r.first && at <= r.last) return true;
    return false;
}

uint32_t Be16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }

// The next marker 0xFF code at or after from, outside the ranges; -1 when none.
int64_t FindMarker(const uint8_t* jpeg, uint32_t length, const std::vector<JpegRange>& ranges, uint8_t code,
                   uint32_t from) {
    for (uint32_t i = from; i + 1 < length; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code && !Inside(ranges, i)) return i;
    return -1;
}

}  // namespace

std::vector<JpegRange> FindJpegAppSegments(const uint8_t* jpeg, uint32_t length) {
    std::vector<JpegRange> ranges;
    for (uint32_t i = 0; i + 3 < length; ++i) {
        // 0xE0 is left out of the ranges, so FindMarker can still find APP0 for ReadJfifDensity.
        if (jpeg[i] != 0xFF || jpeg[i + 1] < 0xE1 || jpeg[i + 1] > 0xEF) continue;
        // A marker at 20 with length 16 ends at 20 + 1 + 16 = 37, and the search resumes at 38. A
        // segment running past the stream is cut to its last byte.
        const uint32_t last = i + 1 + Be16(jpeg + i + 2);  // the length counts its own two bytes
        ranges.push_back({i, last < length ? last : length - 1});
        i = ranges.back().last;
    }
    return ranges;
}

bool FindJpegFrameSize(const uint8_t* jpeg, uint32_t length, const std::vector<JpegRange>& ranges, uint32_t* width,
                       uint32_t* height, bool* colour) {
    const int64_t at = FindMarker(jpeg, length, ranges, kSof0, 0);
    // Marker, length and a precision byte come before the height at 5, the width at 7 and the
    // component count at 9, so ten bytes are needed.
    if (at < 0 || uint64_t(at) + 10 > length) return false;
    *height = Be16(jpeg + at + 5);
    *width = Be16(jpeg + at + 7);
    *colour = jpeg[at + 9] == 3;
    return true;
}

bool ReadJfifDensity(const uint8_t* jpeg, uint32_t length, const std::vector<JpegRange>& ranges, uint32_t* x,
                     uint32_t* y) {
    const int64_t at = FindMarker(jpeg, length, ranges, kApp0, 0);
    if (at < 0 || uint64_t(at) + 16 > length) return false;
    *x = Be16(jpeg + at + 12);
    *y = Be16(jpeg + at + 14);
    if (*x == 0) *x = 72;
    if (*y == 0) *y = 72;
    return true;
}

bool FindJpegQuantTables(const uint8_t* jpeg, uint32_t length, const std::vector<JpegRange>& ranges, bool colour,
                         uint32_t offsets[2]) {
    const int64_t first = FindMarker(jpeg, length, ranges, kDqt, 0);
    // Marker, length and the table's id byte take five bytes; the 64 values follow.
    if (first < 0 || uint64_t(first) + 5 + 64 > length) return false;
    offsets[0] = uint32_t(first) + 5;
    if (!colour) return true;
    // Both tables in one segment (2 + 2 * 65 bytes), or the next segment.
    if (Be16(jpeg + first + 2) >= 2 + 2 * 65) {
        // 5 + 64 values + the second table's id byte = 70.
        offsets[1] = uint32_t(first) + 70;
        return uint64_t(offsets[1]) + 64 <= length;
    }
    const int64_t next = FindMarker(jpeg, length, ranges, kDqt, uint32_t(first) + 2);
    if (next < 0 || uint64_t(next) + 5 + 64 > length) return false;
    offsets[1] = uint32_t(next) + 5;
    return true;
}

bool FindJpegHuffmanTables(const uint8_t* jpeg, uint32_t length, const std::vector<JpegRange>& ranges, bool colour,
                           uint32_t dc[2], uint32_t ac[2]) {
    const int wanted = colour ? 2 : 1;
    int dcFound = 0, acFound = 0;
    // The tables may share one DHT segment or have one each.
    for (int64_t at = FindMarker(jpeg, length, ranges, kDht, 0); at >= 0 && (dcFound < wanted || acFound < wanted);
         at = FindMarker(jpeg, length, ranges, kDht, uint32_t(at) + 2)) {
        if (uint64_t(at) + 4 > length) return false;
        const uint64_t end = uint64_t(at) + 2 + Be16(jpeg + at + 2);
        if (end > length) return false;
        for (uint64_t q = uint64_t(at) + 4; q + 17 <= end;) {
            const uint8_t classId = jpeg[q];
            uint32_t symbols = 0;
            for (int i = 1; i <= 16; ++i) symbols += jpeg[q + i];
            // The upper four bits hold the class: 0x00 and 0x01 are DC tables, 0x10 and 0x11 AC
            // tables.
            if (classId < 16) {
                if (dcFound < wanted) dc[dcFound++] = uint32_t(q + 1);
            } else if (acFound < wanted) {
                ac[acFound++] = uint32_t(q + 1);
            }
            // A table with 12 symbols takes 17 + 12 = 29 bytes. Surplus tables are stepped over
            // the same way.
            q += 17 + symbols;
        }
    }
    return dcFound == wanted && acFound == wanted;
}
