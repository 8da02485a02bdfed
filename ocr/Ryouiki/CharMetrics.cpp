/*
 * Judges whether a recognised character looks like printed text and runs the engine's recognition
 * on a node's box. The statistics rows are loaded on demand from the file beside the engine
 * library and kept in shared storage; the verdict searches them by code and falls back to fixed
 * bounds per code range. The two recognition calls share one path: choose the full or working
 * image, convert the box to its coordinates, then call the driver. Text recognition has a second
 * step, since its characters wait as a pending result that must be taken.
 */
#include "ocr/Ryouiki/CharMetrics.h"
#include "ocr/base/EngineDrivers.h"

#include "ocr/base/OcrRecords.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/Ryouiki/CharMetricsFile.h"
#include "platform/module/Module.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The bounds (accept at or below, reject above) of the code ranges.
struct RangeBounds {
    uint32_t from;  // first code of the range
    uint16_t accept, reject;
};
// Must stay sorted by first code, since the lookup keeps the last entry that does not exceed the
// code. The entry at 0 gives every code a range.
constexpr RangeBounds kRanges[] = {
    {0x0000, 978, 1110},
    {0x889F, 1374, 1553},
    {0x9FF9, 1542, 1640},
    {0xEAA1, 1200, 1300},
};

// The rows read from the statistics file, set once under the lock and
// published through the pointer; the storage is released with the library.
std::mutex metric_lock_cm;
std::vector<CharMetricRow> metric_rows_cm;
// The release store after the rows are in place pairs with the acquire load in char_metric_table,
// so a reader that sees true may use the rows without the lock. They must not change after that,
// because callers hold pointers into the vector.
std::atomic<bool> metric_loaded_cm{false};

uint32_t U32AtCm(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
// Rebuilds the bit pattern from bytes and copies it, because a row in the byte buffer need not be
// aligned for a double.
double F64AtCm(const uint8_t* p) {
    const uint64_t u = static_cast<uint64_t>(U32AtCm(p)) | static_cast<uint64_t>(U32AtCm(p + 4)) << 32;
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

void LoadMetricRowsCm() {
    plat::HMODULE engine = plat::GetModuleHandleA("orientocr.dll");
    if (!engine) return;  // looked for again at the next verdict
    std::string path = plat::ModuleFileName(engine);
    const size_t cut = path.find_last_of('/');
    // The file is looked for in the library's own directory: /a/b/orientocr.dll gives /a/b/ plus
    // the file name. A path without a slash falls back to the current directory.
    path = (cut == std::string::npos ? std::string(".") : path.substr(0, cut)) + "/" + kCharMetricFileName;
    std::vector<uint8_t> bytes;
    bool oversized = false;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        // No sound file is longer than a row for every 16-bit code: a longer
        // one is refused without being read whole.
        const size_t limit = kCharMetricHeaderBytes + kCharMetricMaxRows * kCharMetricRowBytes;
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            if (bytes.size() + n > limit) {
                oversized = true;
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        std::fclose(f);
    }
    // One byte is shorter than the header, so the parser refuses it and the message below is
    // printed.
    if (oversized) bytes.assign(1, 0);  // refused below as malformed
    std::vector<CharMetricRow> rows;
    // A missing or empty file leaves no bytes and passes silently; the message is for content that
    // fails to parse.
    if (!bytes.empty() && !char_metric_parse(bytes.data(), bytes.size(), &rows))
        std::fprintf(stderr, "orientocr: %s is malformed; the character statistics are not used\n", path.c_str());
    metric_rows_cm = std::move(rows);
    // Set even when no rows were obtained, so a missing or malformed file is not read again at
    // each verdict.
    metric_loaded_cm.store(true, std::memory_order_release);
}

// Packs the chosen image for the drivers: resolution in the low 16 bits and row bytes in the high
// 16, so 300 and 320 become 300 | 320 << 16. The full image's resolution is the working one times
// the scale. The region corners stay zero until the caller fills them.
OcrBitImage working_image(const TreeImage& im, bool full) {
    OcrBitImage b{};
    const int row_bytes = full ? im.full_row_bytes : im.row_bytes;
    const int resolution = full ? im.resolution * im.scale : im.resolution;
    b.resolution_rowbytes = static_cast<uint32_t>(resolution & 0xFFFF) | static_cast<uint32_t>(row_bytes) << 16;
    b.rows = static_cast<uint32_t>(full ? im.full_height : im.height) & 0xFFFF;
    b.pixels = full ? im.full_pixels : im.pixels;
    return b;
}

bool uses_full(const TreeImage& im) { return im.full_pixels && im.scale != 0; }

}  // namespace

bool char_metric_parse(const uint8_t* bytes, size_t size, std::vector<CharMetricRow>* rows) {
    rows->clear();
    // The size test comes first: it keeps the tag comparison inside the buffer and the
    // subtractions below from wrapping.
    if (size < kCharMetricHeaderBytes || std::memcmp(bytes, kCharMetricFileTag, sizeof kCharMetricFileTag) != 0)
        return false;
    const uint32_t count = U32AtCm(bytes + 16);
    // Quotient and remainder together demand an exact size: two rows need 32 + 2 x 48 = 128 bytes.
    // A count of 0 with a bare header is accepted and gives no rows.
    if (count > kCharMetricMaxRows || (size - kCharMetricHeaderBytes) / kCharMetricRowBytes != count ||
        (size - kCharMetricHeaderBytes) % kCharMetricRowBytes != 0)
        return false;
    // The header's tail and every row's reserved words are zero: anything
    // else is a damaged or foreign file.
    for (size_t i = 20; i < kCharMetricHeaderBytes; ++i)
        if (bytes[i] != 0) return false;
    rows->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + kCharMetricHeaderBytes + static_cast<size_t>(i) * kCharMetricRowBytes;
        CharMetricRow r{};
        r.code = U32AtCm(p);
        r.mean = F64AtCm(p + 8);
        r.deviation = F64AtCm(p + 16);
        r.minimum = U32AtCm(p + 24);
        r.maximum = U32AtCm(p + 28);
        r.level1 = U32AtCm(p + 32);
        r.level2 = U32AtCm(p + 36);
        r.accept = U32AtCm(p + 40);
        // Figures that are no distances (not finite, negative) or set
        // reserved words mean damage: the whole file is refused.
        const bool sound = U32AtCm(p + 4) == 0 && U32AtCm(p + 44) == 0 && std::isfinite(r.mean) &&
                           std::isfinite(r.deviation) && r.mean >= 0 && r.deviation >= 0;
        if (!sound) {
            rows->clear();
            return false;
        }
        // The search compares the low 16 bits: they must rise strictly.
        if (!rows->empty() && (rows->back().code & 0xFFFF) >= (r.code & 0xFFFF)) {
            rows->clear();
            return false;
        }
        rows->push_back(r);
    }
    return true;
}

const CharMetricRow* char_metric_table(size_t* count) {
    if (!metric_loaded_cm.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(metric_lock_cm);
        // Tested again under the lock, because another thread may have finished the load while
        // this one waited. Relaxed order is enough here, as the mutex already orders the two
        // threads.
        if (!metric_loaded_cm.load(std::memory_order_relaxed)) LoadMetricRowsCm();
        if (!metric_loaded_cm.load(std::memory_order_relaxed)) {
            *count = 0;
            return nullptr;
        }
    }
    *count = metric_rows_cm.size();
    return metric_rows_cm.data();
}

int char_metric_test_rows(const CharMetricRow* rows, size_t count, uint16_t code, uint16_t distance) {
    size_t lo = 0, hi = count;
    const CharMetricRow* row = nullptr;
    // Binary search over the half-open range lo to hi; with no rows the loop does not run, so a
    // null table is never read.
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const uint16_t c = static_cast<uint16_t>(rows[mid].code & 0xFFFF);
        if (c == code) {
            row = &rows[mid];
            break;
        }
        if (c < code) lo = mid + 1;
        else hi = mid;
    }
    if (row && row->mean >= 0.01 && row->deviation >= 0.01 && row->accept != kNoAcceptBound) {
        if (distance <= row->accept) return 1;
        const double bound = row->mean + 4 * row->deviation;
        // Rejection needs both limits passed. With mean 500, deviation 100, maximum 850 and accept
        // 700, a distance of 700 gives 1, 880 gives -1 because it is still below 900, and 901
        // gives 0.
        if (distance > row->maximum && distance > bound) return 0;
        return -1;
    }
    const RangeBounds* r = &kRanges[0];
    for (const RangeBounds& b : kRanges)
        if (code >= b.from) r = &b;
    // For code 0x889F the second range applies: 1374 gives 1, 1375 to 1553 give -1, and 1554 gives
    // 0.
    if (distance <= r->accept) return 1;
    if (distance > r->reject) return 0;
    return -1;
}

int char_metric_test(uint16_t code, uint16_t distance) {
    size_t count = 0;
    const CharMetricRow* rows = char_metric_table(&count);
    return char_metric_test_rows(rows, count, code, distance);
}

void ocr_node_region(const TreeImage& image, const LineGroup* node, uint32_t* start, uint32_t* end) {
    uint32_t x1 = node->x1, y1 = node->y1, x2 = node->x2, y2 = node->y2;
    if (uses_full(image)) {
        // With origin x 13, scale 2 and a node x1 of 20, the origin rounds down to 8 and the
        // result is (20 + 8) x 2 = 56.
        const uint32_t ox = (image.origin & 0xFFFF) & ~7u, oy = image.origin >> 16;
        const uint32_t s = static_cast<uint32_t>(image.scale);
        x1 = (x1 + ox) * s, x2 = (x2 + ox) * s;
        y1 = (y1 + oy) * s, y2 = (y2 + oy) * s;
    }
    *start = (x1 & 0xFFFF) | (y1 & 0xFFFF) << 16;
    *end = (x2 & 0xFFFF) | (y2 & 0xFFFF) << 16;
}

int ocr_node_char(const TreeImage& image, const LineGroup* node, OcrCandidate* candidates) {
    OcrBitImage b = working_image(image, uses_full(image));
    ocr_node_region(image, node, &b.region_start, &b.region_end);
    OcrCharRequest request{};
    request.count = 10;
    request.candidates = candidates;
    return static_cast<int>(run_char_driver(CharDriverArgs{b, 2, 0x1FFFF, nullptr, &request, nullptr, 0, 0, nullptr}) & 0xFFFF);
}

int ocr_region_text(const TreeImage& image, const LineGroup* node, OcrCharResult** chars, uint32_t* count) {
    *chars = nullptr;
    *count = 0;
    OcrBitImage b = working_image(image, uses_full(image));
    ocr_node_region(image, node, &b.region_start, &b.region_end);
    OcrTextCounts counts{};
    if (uint32_t rc = run_text_request(text_request_args(b, 2, 0x1FFFF, 0, nullptr, &counts, nullptr, 0))) return static_cast<int>(rc & 0xFFFF);
    const uint32_t n = counts.chars_lines & 0xFFFF;
    // Asks for at least one element, so that a null pointer means failed memory and not an empty
    // text.
    auto* array = static_cast<OcrCharResult*>(OCR_CALLOC(n ? n : 1, sizeof(OcrCharResult)));
    if (!array) {
        // Nothing may stay pending for the next recognition of the thread.
        OcrResultSet drop{};
        take_pending_result(&drop);
        return 1;
    }
    OcrResultSet set{};
    // The array and its capacity go in before the call; the count handed to the caller is read
    // back from the set afterwards.
    set.chars = array;
    set.char_count = n;
    if (uint32_t rc = take_pending_result(&set)) {
        OCR_FREE(array);
        return static_cast<int>(rc);
    }
    *chars = array;
    *count = set.char_count;
    return 0;
}
