// Calibration: the calibration area shared by every process that drives the
// device, the AGC pass (offset and gain searches of the analogue front end),
// the shading pass (dark and white reference lines packed into the device's
// shading tables), and the light-value adjustment.
#include "minidriver/zimrasti/Calibration.h"

#include "minidriver/zimrasti/ScsiConverter.h"
#include "minidriver/zimrasti/WIAScannerDevice.h"

#include "platform/base/Errors.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zimrasti {
namespace {

// The area is laid out end to end: 12 AGC records of 28 bytes (0 to 335), 12 shading slots of
// 17124 bytes (336 to 205823), then three 32-bit words for the user count, the reinit request and
// the page counter. 336 + 12 * 17124 = 205824, and three words more give 205836. Every process
// maps the same bytes, so a changed size or offset must change for all of them at once.
constexpr uint32_t kAreaBytes = 205836;
constexpr uint32_t kRecordsAt = 0, kSlotsAt = 336, kSlotBytes = 17124, kUsageAt = 205824, kReinitAt = 205828,
                   kPageCounterAt = 205832;
// A slot is 36 bytes of flag and headers plus 2848 triples of three 16-bit words: 36 + 2848 * 6 =
// 17124, which is kSlotBytes.
constexpr uint32_t kSlotTriples = 2848;

// The words of the shared area are in host byte order, unlike the big-endian fields of windows and
// records; memcpy avoids any alignment demand on the pointer.
uint32_t Get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
// Stores the low 16 bits only and drops the rest; CalibPutBe32 relies on this when it passes the
// whole value for its lower half.
void CalibPutBe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void CalibPutBe32(uint8_t* p, uint32_t v) {
    CalibPutBe16(p, v >> 16);
    CalibPutBe16(p + 2, v);
}
void PutLe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
uint32_t CalibBe16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
uint32_t CalibBe32(const uint8_t* p) { return CalibBe16(p) << 16 | CalibBe16(p + 2); }

// A record starts with a host-order word that is 1 when the values are valid. Three big-endian
// offsets follow at byte 4 and three gains at byte 10, one per segment; the remaining bytes are
// kept as the device reported them. The mode must be 0 to 11 and the area must be mapped.
uint8_t* Record(CZorqQuasorFirmCommand& f, int mode) { return f.calibrationView + kRecordsAt + mode * 28; }
// A slot holds its valid word at 0, the 14-byte header of the first table at 4, the 7-byte header
// of the second at 20 and the packed words from 36. MeasureShading fills it and ShadingForMode
// sends it.
uint8_t* Slot(CZorqQuasorFirmCommand& f, int mode) { return f.calibrationView + kSlotsAt + mode * kSlotBytes; }

// In these modes a line holds three colour planes one after another, so each segment has three
// ranges of positions instead of one.
bool ColourMode(int mode) { return mode == 0 || mode == 5 || mode == 10 || mode == 11; }

HRESULT CalibScanUnit(CZorqQuasorFirmCommand& f, uint8_t on) { return f.CommandWithData(0xD0, &on, 1); }

// Reads `lines` lines of 16-bit calibration samples with `window` (the
// lines in one block with its 8 trailing bytes) into `samples`.
HRESULT ReadCalibrationData(CZorqQuasorFirmCommand& f, const uint8_t* window, std::vector<uint16_t>& samples) {
    // The width counts triples, one sample from each of the three segments, so a line has width *
    // 3 samples of two bytes.
    const uint32_t width = CalibBe32(window + 22), lines = CalibBe32(window + 26);
    // The lines per block are stored low byte first, unlike the big-endian fields around them.
    // Zero is raised to one, since the loop below would otherwise never advance.
    const uint32_t perBlock = std::max<uint32_t>(1, window[52] | window[53] << 8);
    const uint32_t lineBytes = width * 3 * 2;
    if (HRESULT hr = f.CommandWithData(0xD1, window, kFirmwareWindowBytes); hr != 0) return hr;
    if (HRESULT hr = f.SimpleCommand(0xD2); hr != 0) return hr;
    std::vector<uint8_t> block;
    try {
        samples.assign(static_cast<size_t>(width) * 3 * lines, 0);
        block.resize(static_cast<size_t>(lineBytes) * perBlock + 8);
    } catch (...) {
        return plat::E_OUTOFMEMORY;
    }
    for (uint32_t line = 0; line < lines;) {
        // The last block may be shorter: with 10 lines and 4 per block the reads take 4, 4 and 2
        // lines, each followed by its own 8 trailing bytes.
        const uint32_t n = std::min(perBlock, lines - line);
        const uint32_t want = n * lineBytes + 8;
        uint32_t got = 0;
        if (HRESULT hr = f.Transfer(nullptr, kReplyOnly, nullptr, 0, block.data(), want, &got); hr != 0) return hr;
        // Only the samples are required here; a reply that lacks some of the 8 trailing bytes
        // still passes.
        if (got < n * lineBytes) return plat::E_FAIL;
        uint16_t* out = samples.data() + static_cast<size_t>(line) * width * 3;
        for (uint32_t i = 0; i < n * width * 3; ++i) out[i] = static_cast<uint16_t>(block[2 * i] | block[2 * i + 1] << 8);
        line += n;
    }
    return 0;
}

// Samples of segment s in its ranges: how many are below / above / at least
// the given levels.
struct Counts {
    // Two complementary pairs over the same samples: below + atLeast and atMost + above both equal
    // the number of samples examined.
    uint32_t below = 0, atMost = 0, above = 0, atLeast = 0;
};
Counts Count(const CZorqQuasorFirmCommand& f, const std::vector<uint16_t>& line, int mode, int s, uint32_t lowLevel,
             uint32_t highLevel) {
    Counts c;
    const int ranges = ColourMode(mode) ? 3 : 1;
    for (int r = 0; r < ranges; ++r)
        for (uint32_t t = f.regions.start[s][r]; t < f.regions.end[s][r]; ++t) {
            // The segments are interleaved, so position t of segment s is sample t * 3 + s. Ranges
            // are half-open, and one that reaches past the line is cut at its end.
            const size_t i = static_cast<size_t>(t) * 3 + s;
            if (i >= line.size()) break;
            const uint32_t v = line[i];
            c.below += v < lowLevel;
            c.atLeast += v >= lowLevel;
            c.atMost += v <= highLevel;
            c.above += v > highLevel;
        }
    return c;
}

// Writes one value per segment as big-endian 16-bit two's complement: -128 becomes FF 80. Offsets
// go to byte 4 and gains to byte 10. Readers of a stored value take the low byte as int8_t, which
// restores the sign.
void WriteRecordValues(uint8_t* record, int at, const int v[3]) {
    for (int s = 0; s < 3; ++s) CalibPutBe16(record + at + 2 * s, static_cast<uint32_t>(static_cast<uint16_t>(v[s])));
}

// The calibration CSV dump of one read (high bytes of the samples): a label
// per line, then one row per position of the segments' first ranges with
// every line's values (colour: the three planes at the same position).
void WriteCalibrationCsv(const char* name, const CZorqQuasorFirmCommand& f, int mode, const std::vector<uint16_t>& data,
                         uint32_t triples, uint32_t lines) {
    std::FILE* out = std::fopen(name, "w");
    if (!out) return;  // a dump that cannot be created is skipped
    const bool colour = ColourMode(mode);
    for (uint32_t l = 0; l < lines; ++l) {
        if (colour) std::fprintf(out, "%sR%u,G%u,B%u", l ? "," : "", l, l, l);
        else std::fprintf(out, "%sG%u", l ? "," : "", l);
    }
    std::fputc('\n', out);
    const size_t perLine = static_cast<size_t>(triples) * 3;
    for (int s = 0; s < 3; ++s)
        for (uint32_t k = 0; f.regions.start[s][0] + k < f.regions.end[s][0]; ++k) {
            for (uint32_t l = 0; l < lines; ++l) {
                const int planes = colour ? 3 : 1;
                for (int r = 0; r < planes; ++r) {
                    const size_t i = l * perLine + (static_cast<size_t>(f.regions.start[s][r]) + k) * 3 + s;
                    std::fprintf(out, "%s%u", l || r ? "," : "", i < data.size() ? data[i] >> 8 : 0u);
                }
            }
            std::fputc('\n', out);
        }
    std::fclose(out);
}

// The file name of a search step's dump: the gain search (index >= 0) or
// the offset search (the complement of its position), with the segments in
// window framed by brackets.
void DumpSearchStep(const CZorqQuasorFirmCommand& f, int mode, const uint8_t* window, const uint8_t* record, int index,
                    const bool inWindow[3], const std::vector<uint16_t>& data) {
    if (f.tuning.agcGainImg <= 0 || !f.tuning.dumpPrefix[0]) return;
    char name[512];
    auto open = [&](int s) { return inWindow[s] ? '[' : '_'; };
    auto close = [&](int s) { return inWindow[s] ? ']' : '_'; };
    const long number = f.tuning.pageNumber;
    // The sign of index selects the search. An offset position p arrives as ~p, so position 0 is
    // -1 and stays distinct from gain index 0; ~index restores it for the name.
    if (index >= 0)
        std::snprintf(name, sizeof name, "%s%04ld-%c%02d_%02x%02x_%02x%02x_%02x%02x_%c%02x%02x%c_%c%02x%02x%c_%c%02x%02x%c.csv",
                      f.tuning.dumpPrefix, number, 'g', index, record[4], record[5], record[6], record[7], record[8],
                      record[9], open(0), record[10], record[11], close(0), open(1), record[12], record[13], close(1),
                      open(2), record[14], record[15], close(2));
    else
        std::snprintf(name, sizeof name, "%s%04ld-%c%02d_%c%02x%02x%c_%c%02x%02x%c_%c%02x%02x%c_%02x%02x_%02x%02x_%02x%02x.csv",
                      f.tuning.dumpPrefix, number, 'o', ~index, open(0), record[4], record[5], close(0), open(1),
                      record[6], record[7], close(1), open(2), record[8], record[9], close(2), record[10], record[11],
                      record[12], record[13], record[14], record[15]);
    WriteCalibrationCsv(name, f, mode, data, CalibBe32(window + 22), 1);
}

// Sends a copy because the first four bytes are the host's valid flag: they go out as zero while
// the flag in the shared record stays as it is.
HRESULT SendRecord(CZorqQuasorFirmCommand& f, const uint8_t* record) {
    uint8_t wire[28];
    std::memcpy(wire, record, 28);
    std::memset(wire, 0, 4);
    return f.CommandWithData(0xC6, wire, sizeof wire);
}

// The scanning width of a mode for the calibration window.
int32_t ModeWidth(const CZorqQuasorFirmCommand& f, int mode) {
    // Modes 10 and 11 have a single width each, as ModeFromWindow yields them only on bus power.
    // The others choose between the bus-power and the AC width.
    const DeviceScanningWidths& w = f.tuning.widths;
    if (mode == 10) return w.c150Bp;
    if (mode == 11) return w.c200Bp;
    const bool bp = f.busPower != 0;
    if (mode == 0) return bp ? w.c300Bp : w.c300Ac;
    if (mode == 5) return bp ? w.c600Bp : w.c600Ac;
    if (mode < 5) return bp ? w.g300Bp : w.g300Ac;
    return bp ? w.g600Bp : w.g600Ac;
}

// Builds a window for a single line of 16-bit samples: the line count at 26 to 29 is 1, and so is
// the block size at 52. Resolution, colour type and byte 54 are set so that ModeFromWindow would
// read the same mode back for a matching power state.
void BuildCalibrationWindow(const CZorqQuasorFirmCommand& f, int mode, uint8_t* w) {
    std::memset(w, 0, kFirmwareWindowBytes);
    w[7] = 0x40;
    uint32_t x = 300, y = 300;
    // These two modes lower only the vertical resolution; the horizontal one stays 300.
    if (mode == 10) y = 150;
    else if (mode == 11) y = 200;
    else if (mode >= 5) x = y = 600;
    CalibPutBe16(w + 10, x);
    CalibPutBe16(w + 12, y);
    CalibPutBe32(w + 22, static_cast<uint32_t>(std::max(ModeWidth(f, mode), 1)));
    w[29] = 1;
    w[33] = ColourMode(mode) ? 5 : 2;
    w[34] = 16;
    w[52] = 1;
    w[54] = mode == 1 || mode == 6 ? 9 : mode == 3 || mode == 8 ? 11 : mode == 4 || mode == 9 ? 12 : 0;
}

// The offset search of the AGC pass (light off, gains 39).
HRESULT SearchOffsets(CZorqQuasorFirmCommand& f, int mode, const uint8_t* window, uint8_t* record,
                      const uint8_t* previous, bool* failed) {
    *failed = false;
    if (CalibScanUnit(f, 0) != 0) return plat::E_FAIL;
    // The regions are state kept in f. The gain search that follows in RunAgc sets none itself and
    // measures in the narrowed ranges left here.
    SetRegionsForMode(f, mode);
    NarrowRegions(f, mode);
    // Positions 0 to 3 try the previous offset and up to three single steps from it. Position 4
    // restarts at 127, and the rest is a binary search over -128 to 127: 127, then 127 - 255 =
    // -128, then 0, then 64 or -64, and so on down to steps of 1.
    static const int kSteps[14] = {0, 1, 1, 1, 0, 255, 128, 64, 32, 16, 8, 4, 2, 1};
    int off[3], cand[3], moved[3];
    bool up[3], stopped[3] = {}, settled[3] = {};
    for (int s = 0; s < 3; ++s) {
        off[s] = previous ? static_cast<int8_t>(previous[5 + 2 * s]) : 127;
        // 1000 lies outside the offset range and means that no usable offset has been found yet.
        cand[s] = 1000;
        up[s] = true;
        moved[s] = 1;
    }
    const int gains[3] = {39, 39, 39};
    WriteRecordValues(record, 10, gains);
    bool usePrevious = previous != nullptr;
    std::vector<uint16_t> data;
    int measured = 0;  // positions sent and measured
    for (int pos = usePrevious ? 0 : 4; pos < 14; ++pos) {
        if (pos == 4) {
            // All offsets go back to 127, including those of settled segments. The latter no
            // longer step or get judged, and their result is safe in cand.
            for (int& o : off) o = 127;
            usePrevious = false;
        }
        for (int s = 0; s < 3; ++s) {
            if (stopped[s] || settled[s]) continue;
            moved[s] = kSteps[pos] == 0 ? 0 : up[s] ? 1 : -1;
            off[s] += up[s] ? kSteps[pos] : -kSteps[pos];
            // A segment that runs out of range is pinned to the limit and stopped. It is not
            // judged again, so only a candidate found earlier can still save it.
            if (off[s] < -128 || off[s] > 127) {
                off[s] = std::clamp(off[s], -128, 127);
                stopped[s] = true;
            }
        }
        WriteRecordValues(record, 4, off);
        if (HRESULT hr = SendRecord(f, record); hr != 0) return hr;
        if (HRESULT hr = ReadCalibrationData(f, window, data); hr != 0) return hr;
        bool inRangeNow[3] = {};
        for (int s = 0; s < 3; ++s) {
            if (stopped[s] || settled[s]) continue;
            // An offset is in range when no more than 10 samples lie below 4096 and at least 10
            // lie at or below 8192. Too many dark samples send the offset up; otherwise it goes
            // down, also when in range, to look for a lower offset that still fits.
            const Counts c = Count(f, data, mode, s, 4096, 8192);
            bool inRange = false;
            if (c.below > 10) {
                up[s] = true;
            } else {
                up[s] = false;
                inRange = c.atMost > 9;
            }
            inRangeNow[s] = inRange;
            // Being in range at the top offset of 127 counts as a failed search. The return value
            // stays 0, since it reports only device errors; the outcome travels in failed.
            if (inRange && pos == 4) {
                *failed = true;
                return 0;
            }
            if (usePrevious && pos >= 1 && pos <= 3) {
                // Single steps settle a segment once the lower edge of the range is known: either
                // a step up has just entered it, or a step down has just left it with a candidate
                // in hand. Example: 20 in range and 19 not leaves 20 as the result.
                if ((inRange && moved[s] > 0 && cand[s] == 1000) || (!inRange && moved[s] < 0 && cand[s] != 1000))
                    settled[s] = true;
            }
            if (inRange) cand[s] = std::min(cand[s], off[s]);
        }
        DumpSearchStep(f, mode, window, record, ~(pos - (previous ? 0 : 4)), inRangeNow, data);
        ++measured;
        if ((settled[0] && settled[1] && settled[2]) || (stopped[0] && stopped[1] && stopped[2])) break;
    }
    for (int s = 0; s < 3; ++s)
        if (cand[s] == 1000) *failed = true;
    // The record still holds the last trial, which need not be the best one, so the candidates
    // must replace it before the gain search.
    if (!*failed) WriteRecordValues(record, 4, cand);
    // Gain images: one more position sends and measures the candidates.
    if (!*failed && f.tuning.agcGainImg > 0) {
        if (HRESULT hr = SendRecord(f, record); hr != 0) return hr;
        if (HRESULT hr = ReadCalibrationData(f, window, data); hr != 0) return hr;
        const bool all[3] = {true, true, true};
        DumpSearchStep(f, mode, window, record, ~measured, all, data);
    }
    return 0;
}

// Runs the offset search with the light off, then the gain search with it on, and sets the valid
// word last. Device errors return at once; a gain search without result is repeated with a lower
// target.
HRESULT RunAgc(CZorqQuasorFirmCommand& f, int mode, uint8_t* record, const uint8_t* previous) {
    uint8_t window[kFirmwareWindowBytes];
    BuildCalibrationWindow(f, mode, window);
    uint8_t reply[28] = {};
    uint32_t got = 0;
    const uint8_t c7[2] = {0x1B, 0xC7};
    if (HRESULT hr = f.Transfer(c7, kCmdThenReply, nullptr, 0, reply, sizeof reply, &got); hr != 0) return hr;
    // The device's own values fill the record behind the flag, so the bytes that neither search
    // touches are sent back unchanged.
    std::memcpy(record + 4, reply + 4, 24);
    bool failed = false;
    if (HRESULT hr = SearchOffsets(f, mode, window, record, previous, &failed); hr != 0) return hr;
    // A failed offset search does not end the pass: the gains are then searched with all three
    // offsets at zero.
    if (failed) std::memset(record + 4, 0, 6);
    if (CalibScanUnit(f, 1) != 0) return plat::E_FAIL;
    uint32_t target = f.tuning.gainValueMode == 1 ? static_cast<uint32_t>(f.tuning.gainValueLow) * 256 : 0xB000;
    int retry = 0;
    // Up to three windows of 4096 levels are tried, each below the last: with the default they
    // start at 0xB000, 0xA000 and 0x9000. The offsets in the record stay the same throughout.
    for (int tries = 0; tries < 3; ++tries, target -= 4096) {
        HRESULT hr = SearchFrontEndValues(f, mode, window, record, target, &retry, previous);
        if (hr != 0) {
            CalibScanUnit(f, 0);
            return hr;
        }
        if (!retry) break;
    }
    if (CalibScanUnit(f, 0) != 0) return plat::E_FAIL;
    // No target worked. The result is 1, a positive value, so callers have to compare with 0
    // rather than test for a negative HRESULT.
    if (retry) {
        const uint8_t seven = 7;
        f.CommandWithData(0xE4, &seven, 1);
        f.lastDeviceError = 130;
        return 1;
    }
    Put32(record, 1);
    return 0;
}

}  // namespace

// Maps a scan window to the index used for records, slots and regions: 0, 5, 10 and 11 for colour,
// 1 to 4 and 6 to 9 for the rest. On bus power, colour at 300 by 150 gives 10 and 300 by 200 gives
// 11; without it the vertical resolution is ignored. A non-colour window with x = 600 and byte 54
// = 11 gives 6 + 2 = 8.
int ModeFromWindow(const uint8_t* w, bool busPower) {
    const uint32_t x = CalibBe16(w + 10), y = CalibBe16(w + 12);
    if (w[33] == 5) {
        if (busPower) {
            if (x != 300) return 5;
            return y == 150 ? 10 : y == 200 ? 11 : 0;
        }
        return x <= 300 ? 0 : 5;
    }
    const int base = x <= 300 ? 1 : 6;
    switch (w[54]) {
    case 9: return base;
    case 11: return base + 2;
    case 12: return base + 3;
    default: return base + 1;
    }
}

void SetRegionsForMode(CZorqQuasorFirmCommand& f, int mode) {
    CalibrationRegions& r = f.regions;
    // Clearing first leaves the ranges that a mode does not use as 0 to 0, which loops treat as
    // empty.
    r = CalibrationRegions{};
    auto set = [&](int s, int k, uint32_t a, uint32_t b) {
        r.start[s][k] = a;
        r.end[s][k] = b;
    };
    if (mode == 5 || (mode >= 6 && mode <= 9)) {
        set(0, 0, 19, 864), set(1, 0, 0, 864), set(2, 0, 0, 840);
        if (mode == 5) {
            set(0, 1, 997, 1842), set(0, 2, 1975, 2820);
            set(1, 1, 978, 1842), set(1, 2, 1956, 2820);
            set(2, 1, 978, 1818), set(2, 2, 1956, 2796);
        }
        return;
    }
    set(0, 0, 10, 432), set(1, 0, 0, 432), set(2, 0, 0, 410);
    if (ColourMode(mode)) {
        // These are the positions where the second and third plane begin for segment 0; segments 1
        // and 2 begin 10 earlier. In mode 10 the second plane covers 1528 to 1949 for segment 0
        // and 1518 to 1949 for segment 1.
        const uint32_t a = mode == 10 ? 1528 : mode == 11 ? 1148 : 968;
        const uint32_t b = mode == 10 ? 3046 : mode == 11 ? 2286 : 1926;
        set(0, 1, a, a + 422), set(0, 2, b, b + 422);
        set(1, 1, a - 10, a + 422), set(1, 2, b - 10, b + 422);
        set(2, 1, a - 10, a + 400), set(2, 2, b - 10, b + 400);
    }
}

// Cuts each range to the 101 positions around its middle, so SetRegionsForMode must have run
// before. Example: 10 to 432 has its middle at 221 and becomes 171 to 272, end excluded.
void NarrowRegions(CZorqQuasorFirmCommand& f, int mode) {
    const int ranges = ColourMode(mode) ? 3 : 1;
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < ranges; ++k) {
            const uint32_t m = (f.regions.start[s][k] + f.regions.end[s][k]) >> 1;
            f.regions.start[s][k] = m >= 50 ? m - 50 : 0;
            f.regions.end[s][k] = m + 51;
        }
}

HRESULT SearchFrontEndValues(CZorqQuasorFirmCommand& f, int mode, const uint8_t* window, uint8_t* record,
                             uint32_t target, int* retry, const uint8_t* previous) {
    // Indexes 0 to 3 try the previous gains and single steps around them. Index 4 restarts at 63,
    // then the search halves: 0, 31, then 47 or 15, down to steps of 1. The steps after 0 add up
    // to 62, enough because 63 has already been tried.
    static const int kSteps[12] = {0, 1, 1, 1, 0, 63, 31, 16, 8, 4, 2, 1};
    *retry = 0;
    int v[3], best[3] = {-1, -1, -1}, moved[3] = {};
    bool up[3] = {true, true, true}, settled[3] = {};
    for (int s = 0; s < 3; ++s) v[s] = previous ? static_cast<int8_t>(previous[11 + 2 * s]) : 63;
    bool usePrevious = previous != nullptr;
    const uint32_t upper = target + 4096;
    std::vector<uint16_t> data;
    for (int i = usePrevious ? 0 : 4; i < 12; ++i) {
        if (i == 4) {
            for (int& x : v) x = 63;
            usePrevious = false;
        }
        for (int s = 0; s < 3; ++s) {
            moved[s] = kSteps[i] == 0 ? 0 : up[s] ? 1 : -1;
            v[s] += up[s] ? kSteps[i] : -kSteps[i];
            // One segment leaving 0 to 63 ends the search for all three, and retry asks RunAgc for
            // a lower target. This also happens when 63 is still too dark, as the next step up
            // gives 126.
            if (v[s] < 0 || v[s] > 63) {
                *retry = 1;
                return 0;
            }
        }
        WriteRecordValues(record, 10, v);
        if (HRESULT hr = SendRecord(f, record); hr != 0) return hr;
        if (HRESULT hr = ReadCalibrationData(f, window, data); hr != 0) return hr;
        bool inWindow[3] = {};
        for (int s = 0; s < 3; ++s) {
            const Counts c = Count(f, data, mode, s, target, upper);
            // More than 10 samples above the window mean too bright, fewer than 10 at or above its
            // lower edge too dark. Anything else fits, and the search goes on upwards because the
            // largest fitting gain is wanted.
            if (c.above > 10) {
                up[s] = false;
            } else if (c.atLeast < 10) {
                up[s] = true;
            } else {
                if (i == 4) {
                    *retry = 1;
                    return 0;
                }
                inWindow[s] = true;
                up[s] = true;
            }
        }
        DumpSearchStep(f, mode, window, record, i - (previous ? 0 : 4), inWindow, data);
        for (int s = 0; s < 3; ++s) {
            // The mirror image of the offset search: a segment settles when a step down has just
            // entered the window or a step up has just left it, so best is the highest fitting
            // gain. Unlike there, a settled segment keeps stepping until all three have settled.
            if (usePrevious && i >= 1 && i <= 3 &&
                ((inWindow[s] && moved[s] < 0 && (best[s] < 0 || best[s] > 63)) ||
                 (!inWindow[s] && moved[s] > 0 && best[s] >= 0 && best[s] <= 63)))
                settled[s] = true;
            if (inWindow[s]) best[s] = std::max(best[s], v[s]);
        }
        if (settled[0] && settled[1] && settled[2]) break;
    }
    for (int s = 0; s < 3; ++s)
        if (best[s] < 0 || best[s] > 63) *retry = 1;
    WriteRecordValues(record, 10, best);
    // With gain images on, the best values are measured once more for the dump.
    if (f.tuning.agcGainImg > 0 && !*retry) {
        if (HRESULT hr = SendRecord(f, record); hr != 0) return hr;
        if (HRESULT hr = ReadCalibrationData(f, window, data); hr != 0) return hr;
        const bool all[3] = {true, true, true};
        // The extra dump takes the number after the last regular one: 12 when the search began
        // with previous gains, 8 when it began at index 4.
        DumpSearchStep(f, mode, window, record, 12 - (previous ? 0 : 4), all, data);
    }
    return 0;
}

void ScaleToWhiteLevel(const CZorqQuasorFirmCommand& f, int mode, uint16_t* samples) {
    // A white level of zero counts as not set and means 100 percent, which leaves the samples
    // unchanged.
    auto level = [&](int i) { return f.whiteLevels[i] ? f.whiteLevels[i] : 100; };
    int percent[3];
    if (ColourMode(mode)) {
        for (int k = 0; k < 3; ++k) percent[k] = level(8 + k);
    } else {
        const int index = mode == 1 ? 0 : mode == 2 || mode == 4 ? 1 : mode == 3 ? 2 : mode == 6 ? 4 : mode == 7 || mode == 9 ? 5 : 6;
        percent[0] = percent[1] = percent[2] = level(index);
    }
    // Tuning values override the device's levels. Outside colour only the first percentage
    // matters, since the loop below reads no other.
    if (f.tuning.whiteLevelMode == 1) {
        if (ColourMode(mode))
            for (int k = 0; k < 3; ++k) percent[k] = f.tuning.whiteLevel[k];
        else
            percent[0] = f.tuning.whiteLevel[0];
    }
    const int ranges = ColourMode(mode) ? 3 : 1;
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < ranges; ++r)
            for (uint32_t t = f.regions.start[s][r]; t < f.regions.end[s][r]; ++t) {
                uint16_t& x = samples[static_cast<size_t>(t) * 3 + s];
                // Samples outside the regions keep their value. Inside, 40000 at 90 percent
                // becomes 36000, with fractions cut off.
                x = static_cast<uint16_t>(static_cast<uint32_t>(x) * percent[ColourMode(mode) ? r : 0] / 100);
            }
}

void AverageColumns(const uint16_t* samples, uint32_t triples, uint32_t lines, uint16_t* out) {
    const size_t n = static_cast<size_t>(triples) * 3;
    // 32 bits are enough for the sums: 192 lines of 65535 give 12582720.
    std::vector<uint32_t> sum(n, 0);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint16_t* row = samples + y * n;
        for (size_t k = 0; k < n; ++k) sum[k] += row[k];
    }
    for (size_t k = 0; k < n; ++k) out[k] = static_cast<uint16_t>(lines ? sum[k] / lines : 0);
}

// Lowers each dark value in place by one percent of its distance to white: dark 1000 and white
// 41000 give 1000 - 400 = 600.
void ApplyDarkMargin(const uint16_t* white, uint16_t* dark, uint32_t triples) {
    for (size_t k = 0; k < static_cast<size_t>(triples) * 3; ++k) {
        const int32_t d = dark[k];
        dark[k] = static_cast<uint16_t>(d - (static_cast<int32_t>(white[k]) - d) / 100);
    }
}

// The shading measurement of a mode into its slot; 0 or the failure.
HRESULT MeasureShading(CZorqQuasorFirmCommand& f, int mode, uint8_t* slot) {
    if (CalibScanUnit(f, 0) != 0) return plat::E_FAIL;
    uint8_t window[kFirmwareWindowBytes];
    std::memcpy(window, f.setup.firmwareWindow, sizeof window);
    const uint32_t lines = ColourMode(mode) ? 64 : 192;
    CalibPutBe32(window + 26, lines);
    // The whole capture, 64 or 192 lines, is asked for as one block, and the count fits into the
    // low byte.
    window[52] = static_cast<uint8_t>(lines);
    window[53] = 0;
    window[34] = 16;
    window[49] = window[50] = window[51] = 0;
    const uint32_t triples = CalibBe32(window + 22);
    if (triples == 0) return plat::E_INVALIDARG;
    // A slot holds 2848 triples; a wider line keeps the tables of its first
    // 2848 and the device shades no further.
    const uint32_t stored = std::min(triples, kSlotTriples);
    std::vector<uint16_t> data, dark(triples * 3), white(triples * 3);
    if (HRESULT hr = ReadCalibrationData(f, window, data); hr != 0) return hr;
    AverageColumns(data.data(), triples, lines, dark.data());
    char name[512];
    const bool dumps = f.tuning.agcGainImg > 0 && f.tuning.dumpPrefix[0];
    if (dumps) {
        std::snprintf(name, sizeof name, "%s%04ld-%c_Line%0d.csv", f.tuning.dumpPrefix, static_cast<long>(f.tuning.pageNumber), 'B', static_cast<int>(lines));
        WriteCalibrationCsv(name, f, mode, data, triples, lines);
    }
    if (CalibScanUnit(f, 1) != 0) return plat::E_FAIL;
    window[51] = 2;
    if (HRESULT hr = ReadCalibrationData(f, window, data); hr != 0) return hr;
    AverageColumns(data.data(), triples, lines, white.data());
    if (dumps) {
        std::snprintf(name, sizeof name, "%s%04ld-%c_Line%0d.csv", f.tuning.dumpPrefix, static_cast<long>(f.tuning.pageNumber), 'W', static_cast<int>(lines));
        WriteCalibrationCsv(name, f, mode, data, triples, lines);
    }
    // This has to come before the dark minimum and the white subtraction below, as both work with
    // the lowered dark line.
    ApplyDarkMargin(white.data(), dark.data(), triples);

    const int ranges = ColourMode(mode) ? 3 : 1;
    uint32_t m = 0xFFFF, M = 0;
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < ranges; ++r)
            for (uint32_t t = f.regions.start[s][r]; t < f.regions.end[s][r] && t < triples; ++t) {
                const uint32_t v = dark[t * 3 + s];
                m = std::min(m, v);
                M = std::max(M, v);
            }
    // If no position was examined, the minimum is still above the maximum, and both become 0.
    if (m > M) m = M = 0;
    uint8_t* header = slot + 4;
    for (int i = 0; i < 6; ++i) PutLe16(header + 2 * i, m);
    // Each 16-bit word holds dark in its low bits and white above. If the dark values span less
    // than 32 levels, dark takes 5 bits in full resolution and white 11; otherwise each gets 8
    // bits, and dark is reduced to its high byte. slot[16] holds the bits that white gains, 3 or
    // 0, and the packing below depends on it.
    const bool narrow = M - m < 32;
    slot[16] = narrow ? 3 : 0;
    slot[17] = narrow ? 0 : 8;
    uint8_t* words = slot + 36;
    std::vector<uint32_t> shading(static_cast<size_t>(stored) * 3);
    for (size_t k = 0; k < shading.size(); ++k) {
        const uint32_t d = dark[k] > m ? dark[k] - m : 0;
        shading[k] = narrow ? d : d >> 8;
    }
    // From here on white is the distance above dark, never negative, and the percentages apply to
    // that distance.
    for (size_t k = 0; k < white.size(); ++k) white[k] = white[k] > dark[k] ? static_cast<uint16_t>(white[k] - dark[k]) : 0;
    ScaleToWhiteLevel(f, mode, white.data());
    uint32_t mw = 0xFFFF, Mw = 0;
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < ranges; ++r)
            for (uint32_t t = f.regions.start[s][r]; t < f.regions.end[s][r] && t < triples; ++t) {
                const uint32_t v = white[t * 3 + s];
                mw = std::min(mw, v);
                Mw = std::max(Mw, v);
            }
    if (mw > Mw) mw = Mw = 0;
    for (int i = 0; i < 3; ++i) PutLe16(slot + 20 + 2 * i, mw);
    uint32_t shift = 0;
    // Finds the smallest shift that fits the white span into its bits, 8 at most. A span of 40000
    // needs a shift of 8 with 8 bits (40000 >> 8 = 156) and a shift of 5 with 11 bits (40000 >> 5
    // = 1250).
    for (uint64_t room = uint64_t{1} << (slot[16] + 8); room <= Mw - mw && shift < 8; room <<= 1) ++shift;
    slot[26] = static_cast<uint8_t>(shift);
    for (size_t k = 0; k < shading.size(); ++k) {
        // Example with 8 bits each: a dark distance of 0x0300 gives 3, a white distance of 40000
        // gives 0x9C, and the word is 0x9C03.
        if (white[k] > mw) shading[k] += ((white[k] - mw) >> shift) << (8 - slot[16]);
        PutLe16(words + 2 * k, shading[k]);
    }
    // The flag is set last, so a measurement that returns early does not mark the slot valid.
    Put32(slot, 1);
    return 0;
}

// Maps the shared area once per converter and counts it as a user; a second call finds the mapping
// and leaves the count alone. ReleaseDevice is the counterpart.
HRESULT OpenCalibrationArea(CScsiConverter& conv) {
    CZorqQuasorFirmCommand& f = conv.firm;
    if (f.calibrationMapping) return plat::S_OK;
    const char* name = g_calibrationAreaName;
    HANDLE h = plat::OpenFileMapping(plat::FILE_MAP_ALL_ACCESS, FALSE, name);
    bool created = false;
    if (!h) {
        h = plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, kAreaBytes, name);
        if (!h) return LastErrorHresult();
        // Another process may create the area between the failed open and this call. The handle
        // then refers to the existing area, which must not be cleared. The error code has to be
        // read before any other call replaces it.
        created = plat::GetLastError() != plat::ERROR_ALREADY_EXISTS;
    }
    auto* view = static_cast<uint8_t*>(plat::MapViewOfFile(h, plat::FILE_MAP_ALL_ACCESS, 0, 0, kAreaBytes));
    if (!view) {
        // The error is fetched before CloseHandle, which could overwrite it.
        const HRESULT hr = LastErrorHresult();
        plat::CloseHandle(h);
        return hr;
    }
    if (created) std::memset(view, 0, kAreaBytes);
    Put32(view + kUsageAt, created ? 1 : Get32(view + kUsageAt) + 1);
    f.calibrationMapping = h;
    f.calibrationView = view;
    return plat::S_OK;
}

void ReleaseDevice(CScsiConverter& conv) {
    CZorqQuasorFirmCommand& f = conv.firm;
    if (!f.calibrationMapping) return;  // only the last user of a shared area switches the LED off
    const uint32_t users = Get32(f.calibrationView + kUsageAt);
    if (users == 1) {
        const uint8_t off = 0;
        f.CommandWithData(0xE1, &off, 1);
    }
    // A count of zero stays zero instead of wrapping around.
    Put32(f.calibrationView + kUsageAt, users ? users - 1 : 0);
    plat::UnmapViewOfFile(f.calibrationView);
    plat::CloseHandle(f.calibrationMapping);
    // With both pointers null a second release does nothing, and functions that need the area take
    // their path without it.
    f.calibrationView = nullptr;
    f.calibrationMapping = nullptr;
}

// Reading the request also clears it, so one request is answered once, by whichever process asks
// first.
bool TakeReinitRequest(CZorqQuasorFirmCommand& f) {
    if (!f.calibrationView || Get32(f.calibrationView + kReinitAt) == 0) return false;
    Put32(f.calibrationView + kReinitAt, 0);
    return true;
}

void RequestReinit(CZorqQuasorFirmCommand& f) {
    if (f.calibrationView) Put32(f.calibrationView + kReinitAt, 1);
}

// The counter lies in the shared area, so page numbers run on across processes, starting with 1 in
// a new area. Without the area the number from the tuning values is used.
int32_t NextPageNumber(CZorqQuasorFirmCommand& f) {
    if (!f.calibrationView) return f.tuning.pageNumber;
    const uint32_t n = Get32(f.calibrationView + kPageCounterAt) + 1;
    Put32(f.calibrationView + kPageCounterAt, n);
    return static_cast<int32_t>(n);
}

HRESULT CheckCalibrationStatus(CScsiConverter& conv) {
    CZorqQuasorFirmCommand& f = conv.firm;
    uint8_t ext[4] = {};
    if (HRESULT hr = f.ReadExtendedStatus(ext); hr != 0) return hr;
    if (!f.calibrationView) return 0;
    for (int mode = 0; mode < 12; ++mode) {
        // Bit 0x10 invalidates the shading slots and bit 0x20 the AGC records, for all modes. Only
        // the valid words are cleared; the next ShadingForMode or SendAgcForMode then measures
        // anew.
        if (ext[1] & 0x10) Put32(Slot(f, mode), 0);
        if (ext[1] & 0x20) Put32(Record(f, mode), 0);
    }
    return 0;
}

HRESULT SendAgcForMode(CScsiConverter& conv, const uint8_t* window) {
    CZorqQuasorFirmCommand& f = conv.firm;
    if (!f.calibrationView) return plat::E_HANDLE;
    const TuningValues& t = f.tuning;
    const int mode = ModeFromWindow(window, f.busPower != 0);
    uint8_t* record = Record(f, mode);
    const bool forced = t.agcGainImg > 0 || t.manualAgcMode == 1;
    uint8_t previous[28];
    const bool hadPrevious = Get32(record) == 1;
    // RunAgc overwrites the record in place, so the old values must be copied first to serve as
    // the starting point of the search.
    std::memcpy(previous, record, 28);
    HRESULT hr = 0;
    bool agcOk = hadPrevious && !forced;
    if (!hadPrevious || forced) {
        // Cleared before the pass, so a failure leaves the record invalid and the next call starts
        // without previous values.
        Put32(record, 0);
        hr = RunAgc(f, mode, record, hadPrevious ? previous : nullptr);
        agcOk = hr == 0;
    }
    // With manual values a failed pass is tolerated, because the offsets and gains are replaced
    // below anyway.
    if (!agcOk && t.manualAgcMode != 1) return hr != 0 ? hr : plat::E_FAIL;
    uint8_t wire[28];
    std::memcpy(wire, record, 28);
    if (t.manualAgcMode == 1) {
        // The six manual values cover bytes 4 to 15, three offsets and then three gains. They go
        // only into the copy for the device; the shared record is marked invalid, so a later
        // automatic call runs the full pass.
        for (int i = 0; i < 6; ++i) CalibPutBe16(wire + 4 + 2 * i, static_cast<uint32_t>(static_cast<uint16_t>(t.manualAgc[i])));
        Put32(record, 0);
    }
    std::memset(wire, 0, 4);
    return f.CommandWithData(0xC6, wire, sizeof wire);
}

HRESULT ShadingForMode(CScsiConverter& conv, const uint8_t* window) {
    CZorqQuasorFirmCommand& f = conv.firm;
    if (!f.calibrationView) return plat::E_HANDLE;
    // The mode comes from the argument, while the width and the measurement use
    // f.setup.firmwareWindow, so both must describe the same scan.
    const int mode = ModeFromWindow(window, f.busPower != 0);
    uint8_t* slot = Slot(f, mode);
    if (Get32(slot) != 1) {
        SetRegionsForMode(f, mode);
        if (HRESULT hr = MeasureShading(f, mode, slot); hr != 0) return hr;
    }
    const uint32_t triples = std::min(CalibBe32(f.setup.firmwareWindow + 22), kSlotTriples);
    // A measurement leaves its own altered window in the device, so the window of the scan is sent
    // again before the tables.
    if (HRESULT hr = f.CommandWithData(0xD1, f.setup.firmwareWindow, kFirmwareWindowBytes); hr != 0) return hr;
    const uint8_t* data = slot + 36;
    const auto lock = f.LockExchange();  // each table's command, header and data are one exchange
    if (HRESULT hr = f.SimpleCommand(0xC3); hr != 0) return hr;
    if (HRESULT hr = f.WriteRaw(slot + 4, 14); hr != 0) return hr;
    if (HRESULT hr = f.SendData(data, triples * 6); hr != 0) return hr;
    // Both tables carry the same packed words; only the command and the header differ.
    if (HRESULT hr = f.SimpleCommand(0xC4); hr != 0) return hr;
    if (HRESULT hr = f.WriteRaw(slot + 20, 7); hr != 0) return hr;
    return f.SendData(data, triples * 6);
}

// The light adjustment's dump of one iteration: the colour header, then the
// high bytes of samples 0 .. 1295 of the three planes (plane c from sample
// c x 2874). A file that cannot be created is skipped.
void DumpLightCsv(const CZorqQuasorFirmCommand& f, int iteration, const std::vector<uint16_t>& data) {
    if (!f.tuning.dumpPrefix[0]) return;
    char name[512];
    std::snprintf(name, sizeof name, "%s%04ld.csv", f.tuning.dumpPrefix, static_cast<long>(iteration));
    std::FILE* out = std::fopen(name, "w");
    if (!out) return;
    std::fputs("R0,G0,B0\n", out);
    for (size_t k = 0; k < 1296; ++k) {
        for (size_t c = 0; c < 3; ++c) {
            const size_t i = c * 2874 + k;
            std::fprintf(out, "%s%u", c ? "," : "", i < data.size() ? data[i] >> 8 : 0u);
        }
        std::fputc('\n', out);
    }
    std::fclose(out);
}

// Sends six light bytes; AdjustRgbOptical varies the first three, one per colour plane, and keeps
// the others at zero.
HRESULT SetLightValues(CZorqQuasorFirmCommand& f, const uint8_t values[6]) { return f.CommandWithData(0xC8, values, 6); }

// Finds for each colour plane the highest light value that is not yet too bright, by halving an
// interval on one-line reads. The analogue front end is held fixed meanwhile, so that only the
// light changes the samples.
HRESULT AdjustRgbOptical(CScsiConverter& conv) {
    CZorqQuasorFirmCommand& f = conv.firm;
    uint8_t window[kFirmwareWindowBytes] = {};
    window[7] = 0x40;
    CalibPutBe16(window + 10, 300);
    CalibPutBe16(window + 12, 300);
    CalibPutBe32(window + 22, static_cast<uint32_t>(std::max(f.tuning.widths.c300Ac, 1)));
    window[29] = 1;
    window[33] = 5;
    window[34] = 16;
    window[52] = 1;
    if (HRESULT hr = CalibScanUnit(f, 0); hr != 0) return hr;
    uint8_t record[28] = {};
    uint32_t got = 0;
    const uint8_t c7[2] = {0x1B, 0xC7};
    if (HRESULT hr = f.Transfer(c7, kCmdThenReply, nullptr, 0, record, sizeof record, &got); hr != 0) return hr;
    if (HRESULT hr = CalibScanUnit(f, 1); hr != 0) return hr;
    for (int s = 0; s < 3; ++s) {
        // Every segment gets offset FF80, which is -128, and gain 0024, which is 36. The rest of
        // the record stays as the device reported it.
        record[4 + 2 * s] = 0xFF, record[5 + 2 * s] = 0x80;
        record[10 + 2 * s] = 0x00, record[11 + 2 * s] = 0x24;
    }
    if (HRESULT hr = SendRecord(f, record); hr != 0) return hr;
    // B is the highest value known not to be bright, A the lowest known to be bright, and x the
    // one on trial. 24 and 256 lie just outside the values tried, 25 to 255.
    int B[3] = {24, 24, 24}, A[3] = {256, 256, 256}, x[3] = {255, 255, 255};
    bool active[3] = {true, true, true};
    const int32_t* tgt = f.tuning.tgtValueMode == 1 ? f.tuning.tgtValue : nullptr;
    const uint32_t targets[3] = {tgt ? static_cast<uint32_t>(tgt[0]) : 20480u, tgt ? static_cast<uint32_t>(tgt[1]) : 25600u,
                                 tgt ? static_cast<uint32_t>(tgt[2]) : 25600u};
    std::vector<uint16_t> data;
    for (int iteration = 0; active[0] || active[1] || active[2]; ++iteration) {
        const uint8_t lv[6] = {static_cast<uint8_t>(x[0]), static_cast<uint8_t>(x[1]), static_cast<uint8_t>(x[2]), 0, 0, 0};
        if (HRESULT hr = SetLightValues(f, lv); hr != 0) return hr;
        if (HRESULT hr = ReadCalibrationData(f, window, data); hr != 0) return hr;
        bool bright[3] = {};
        for (int c = 0; c < 3; ++c) {
            if (!active[c]) continue;
            uint32_t count = 0;
            for (uint32_t k = 0; k <= 1296; ++k) {
                // The index counts samples, not positions: 2874 is 3 * 958, the start of the next
                // plane in the 300 by 300 colour layout of SetRegionsForMode.
                const size_t i = static_cast<size_t>(c) * 2874 + k;
                if (i < data.size() && data[i] >= targets[c]) ++count;
            }
            bright[c] = count >= 10;
        }
        if (f.tuning.rgbOptImg > 0) DumpLightCsv(f, iteration, data);
        for (int c = 0; c < 3; ++c) {
            if (!active[c]) continue;
            if (bright[c]) {
                // Still bright at 25, the lowest value tried: no setting fits, and the adjustment
                // ends with an error.
                if (x[c] <= 25) return static_cast<HRESULT>(0x8000FFFFu);
                if (A[c] > x[c]) A[c] = x[c];
            } else if (x[c] >= 255) {
                active[c] = false;
                B[c] = x[c];
            } else if (B[c] < x[c]) {
                B[c] = x[c];
            }
            if (active[c] && (std::abs(B[c] - A[c]) <= 1 || B[c] > A[c])) active[c] = false;
            // Example: bright at 255 gives (255 + 24) / 2 = 139; if 139 is not bright, the next
            // trial is (255 + 139) / 2 = 197. The plane is done once A and B are neighbours.
            if (active[c]) x[c] = (A[c] + B[c]) / 2;
        }
    }
    // The last trial may have been a bright one, so the values found are sent explicitly at the
    // end.
    const uint8_t last[6] = {static_cast<uint8_t>(B[0]), static_cast<uint8_t>(B[1]), static_cast<uint8_t>(B[2]), 0, 0, 0};
    return SetLightValues(f, last);
}

}  // namespace zimrasti
