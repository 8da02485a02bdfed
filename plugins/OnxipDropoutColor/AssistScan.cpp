/*
 * Process takes one page: it reads the page record, picks one of four shared tables, loads
 * parameter values and steps into it, applies this page's step counts and writes the results back
 * as overrides. With more steps still to do, it also creates a copy of the page, which carries the
 * remaining count and is queued to go through the same function. Two things survive between pages:
 * the origins in the tables, guarded by one mutex, and the limit codes kept in the record and in
 * the unit's parameters. Tables must be loaded before origins are moved, and origins moved before
 * rows are adjusted.
 */
#include "plugins/OnxipDropoutColor/AssistScan.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

namespace AssistScan {

namespace {

constexpr uint32_t kIpCode = 0x022;
// Process returns this when the source image call succeeds but yields no data pointer.
constexpr int32_t kNoPixels = 51;

// This unit's two limit-code parameters of the tone and the threshold kind.
constexpr uint32_t kToneLimits[2] = {ONXIP_PARAM_ASSIST_TONE_LIMIT_1, ONXIP_PARAM_ASSIST_TONE_LIMIT_2};
constexpr uint32_t kThresholdLimits[2] = {ONXIP_PARAM_ASSIST_THRESHOLD_LIMIT_1, ONXIP_PARAM_ASSIST_THRESHOLD_LIMIT_2};

// The variant list of ONXIP_PARAM_ASSIST_VARIANT_LIST.
struct AssistVariantList {
    // Process and ReadList copy this layout as raw bytes: 4 + 2 + 25 x 4 + 2 = 108, with no
    // padding.
    uint32_t size;  // 108
    int8_t originSteps[2];
    uint8_t records[25][4];  // enabled, steps of the first and second adjusted row, reserved
    uint8_t reserved[2];
};
static_assert(sizeof(AssistVariantList) == 108);

// The INT32_MIN base is only a placeholder. SelectAdjustEntries overwrites base, min, max and step
// for each page, while the origin starts at 0 and is left alone there.
constexpr AssistAdjustEntry Row(uint32_t id, uint32_t stepParam, int32_t scale) {
    return {static_cast<int32_t>(OnxipParamIpCode(id)), id, INT32_MIN, 0, 0, stepParam, 0, 0, 0, scale, 0};
}
// ipCode 0 makes SelectAdjustEntries skip the row, so its step stays 0 and its values stay 0.
constexpr AssistAdjustEntry kEmptyRow = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};

// The row order matters: AdjustParamPage writes rows 0 to 4 to the record at offsets 34 to 42 in
// this order, and the preset values in Process are indexed the same way.
AssistAdjustEntry g_toneA[kRows] = {Row(ONXIP_PARAM_TONE_SHADOW, ONXIP_PARAM_ASSIST_SHADOW_STEP, 1),
                                    Row(ONXIP_PARAM_TONE_HIGHLIGHT, ONXIP_PARAM_ASSIST_HIGHLIGHT_STEP, 1),
                                    Row(ONXIP_PARAM_TONE_BRIGHTNESS, ONXIP_PARAM_ASSIST_BRIGHTNESS_STEP, 1),
                                    Row(ONXIP_PARAM_TONE_CONTRAST, ONXIP_PARAM_ASSIST_CONTRAST_STEP, 1),
                                    Row(ONXIP_PARAM_TONE_GAMMA, ONXIP_PARAM_ASSIST_GAMMA_STEP, 100)};
// Used for pages whose splitKind is 2 or 3. The step parameters are those of g_toneA, but the
// origins are separate.
AssistAdjustEntry g_toneB[kRows] = {Row(ONXIP_PARAM_TONE_CARRIER_SHADOW, ONXIP_PARAM_ASSIST_SHADOW_STEP, 1),
                                    Row(ONXIP_PARAM_TONE_CARRIER_HIGHLIGHT, ONXIP_PARAM_ASSIST_HIGHLIGHT_STEP, 1),
                                    Row(ONXIP_PARAM_TONE_CARRIER_BRIGHTNESS, ONXIP_PARAM_ASSIST_BRIGHTNESS_STEP, 1),
                                    Row(ONXIP_PARAM_TONE_CARRIER_CONTRAST, ONXIP_PARAM_ASSIST_CONTRAST_STEP, 1),
                                    Row(ONXIP_PARAM_TONE_CARRIER_GAMMA, ONXIP_PARAM_ASSIST_GAMMA_STEP, 100)};
AssistAdjustEntry g_threshold1[kRows] = {
    Row(ONXIP_PARAM_BIN_SENSITIVITY, ONXIP_PARAM_ASSIST_BIN_SENSITIVITY_STEP, 1),
    Row(ONXIP_PARAM_BIN_CHARACTER_WIDTH, ONXIP_PARAM_ASSIST_CHARACTER_WIDTH_STEP, 1),
    Row(ONXIP_PARAM_BIN_FADING_COMPENSATION, ONXIP_PARAM_ASSIST_FADING_COMPENSATION_STEP, 1),
    Row(ONXIP_PARAM_BIN_NOISE_FILTER, ONXIP_PARAM_ASSIST_NOISE_FILTER_STEP, 1),
    Row(ONXIP_PARAM_BIN_BACKGROUND_THRESHOLD, ONXIP_PARAM_ASSIST_BACKGROUND_THRESHOLD_STEP, 1)};
// One live row. The four empty ones let the loops over kRows run on this table as on the others.
AssistAdjustEntry g_threshold2[kRows] = {Row(ONXIP_PARAM_ATVQ_THRESHOLD, ONXIP_PARAM_ASSIST_ATVQ_THRESHOLD_STEP, 1),
                                         kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow};

// The tables are shared by every page: one page's step on them (from the
// table choice to its page values) runs alone.
std::mutex g_tablesLock;

// Saturates instead of wrapping, so a limit near the 32-bit range stays a limit after it is
// multiplied by the scale.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A parameter's entry; all zero when it cannot be read.
OnxipParamEntry Read(uint32_t pl, uint32_t id, const OnxipIpunitExtInfo* ext) {
    // The unit code is taken from bits 12 to 23 of the parameter id: an id of 0x00022001 would
    // give 0x022.
    OnxipParamEntry entry{};
    OnxipCommonGetIpunitParam(pl, (id >> 12) & 0xFFF, id, &entry, ext);
    return entry;
}

// Fields of the page record, at their offsets in the 32-bit layout.
uint8_t* OverrideAt(OnxipPageInfo& r, size_t offset) { return reinterpret_cast<uint8_t*>(r.words16) + (offset - 16); }
// The accessors below take offsets from the start of the record and go through memcpy, so no
// alignment of the field is assumed. The offset must not lie before the array it is rebased to
// (16, 104 or 126).
uint16_t U16(OnxipPageInfo& r, size_t offset) {
    uint16_t v = 0;
    std::memcpy(&v, OverrideAt(r, offset), sizeof v);
    return v;
}
// Keeps the low 16 bits, so a negative value is stored in two's complement. Process casts back to
// int16_t when it reads a tone value as a base.
void SetU16(OnxipPageInfo& r, size_t offset, int32_t value) {
    const auto v = static_cast<uint16_t>(value);
    std::memcpy(OverrideAt(r, offset), &v, sizeof v);
}
int32_t Code(const OnxipPageInfo& r, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, r.bytes104 + (offset - 104), sizeof v);
    return v;
}
void SetCode(OnxipPageInfo& r, size_t offset, int32_t v) { std::memcpy(r.bytes104 + (offset - 104), &v, sizeof v); }
uint32_t Word126(const OnxipPageInfo& r, size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, r.bytes126 + (offset - 126), sizeof v);
    return v;
}
void SetWord126(OnxipPageInfo& r, size_t offset, uint32_t v) { std::memcpy(r.bytes126 + (offset - 126), &v, sizeof v); }
// The first holds the id of the page that began the set, the second the id of the variant made
// from this page, or 0 if none was made.
constexpr size_t kHeadId = 128, kVariantId = 132;

// State is 1 when the assist is switched off and 2 when steps were applied. Step counts are stored
// as signed bytes, so -1 becomes 0xFF.
void SetSteps(OnxipPageInfo& r, uint8_t state, int32_t s1, int32_t s2) {
    r.bytes104[0] = state;
    r.bytes104[1] = static_cast<uint8_t>(static_cast<int8_t>(s1));
    r.bytes104[2] = static_cast<uint8_t>(static_cast<int8_t>(s2));
}

// Refreshes the table from the current parameters and picks the two rows to be stepped. Origins
// are not touched, so shifts from earlier pages still count on top of the new bases.
void SelectAdjustEntries(AssistAdjustEntry* table, uint32_t pl, const OnxipIpunitExtInfo* ext, int* first,
                         int* second) {
    for (int i = 0; i < kRows; ++i) {
        AssistAdjustEntry& row = table[i];
        if (row.ipCode == 0) continue;
        int32_t divisor = 1;
        // Brings gamma to one unit whatever its divisor parameter is. With the row scale of 100, a
        // value of 180 at divisor 100 gives 100 x 180 / 10 = 1800, and 1800 at divisor 1000 gives
        // 100 x 1800 / 100 = 1800.
        if (row.paramId == ONXIP_PARAM_TONE_GAMMA || row.paramId == ONXIP_PARAM_TONE_CARRIER_GAMMA) {
            const int32_t scale = Read(pl, ONXIP_PARAM_TONE_GAMMA_DIVISOR, ext).value;
            divisor = scale == 100 ? 10 : scale == 1000 ? 100 : 1;
        }
        const OnxipParamEntry p = Read(pl, row.paramId, ext);
        row.base = Clamp32(static_cast<int64_t>(row.scale) * p.value / divisor);
        row.min = Clamp32(static_cast<int64_t>(row.scale) * p.minimum);
        row.max = Clamp32(static_cast<int64_t>(row.scale) * p.maximum);
        if (row.stepParam != 0) row.step = Read(pl, row.stepParam, ext).value;
    }
    // The first two rows with a non-zero step win; later ones are ignored. The two results always
    // differ: if only row 3 has a step they are 3 and 0, if only row 0 has one they are 0 and 1.
    int found[2] = {-1, -1}, n = 0;
    for (int i = 0; i < kRows && n < 2; ++i)
        if (table[i].step != 0) found[n++] = i;
    if (n == 0) {
        *first = 0, *second = 1;
    } else if (n == 1) {
        *first = found[0], *second = found[0] == 0 ? 1 : 0;
    } else {
        *first = found[0], *second = found[1];
    }
}

// Looks at rows 0 to 3 only. AdjustParamPage also tests the origins of the rows it steps, which
// brings in row 4 when that one is selected.
bool OriginsPresent(const AssistAdjustEntry* table) {
    for (int i = 0; i < 4; ++i)
        if (table[i].origin != 0) return true;
    return false;
}

// Computes the adjusted value of the rows and stores them, with the flag that marks them as set,
// in the part of the record that belongs to the method: 1 and 2 write threshold fields, anything
// else the tone fields. If no origin and no step applies, it returns with the record unchanged.
// The caller must hold the table lock.
void AdjustParamPage(AssistAdjustEntry* table, OnxipPageInfo& record, uint32_t page, int32_t method, int first,
                     int second, int32_t s1, int32_t s2, bool mono) {
    static const char* const kFn = "AssistScan::AdjustParamPage";
    const auto v = [table](int i) { return table[i].adjusted; };
    OnxLog(ONXLOG_TRACE, "%s page=0x%08X idx=(%d,%d) Table=(%d,%d)(%d,%d)[%d,%d,%d,%d,%d]", kFn, page, first, second,
           s1, s2, table[first].limitCode, table[second].limitCode, v(0), v(1), v(2), v(3), v(4));
    const bool origins = OriginsPresent(table);
    // Rows that are not selected are adjusted by 0 steps, so their origin and their limits still
    // take effect and their adjusted value is fresh.
    const auto adjustAll = [&](int32_t n1, int32_t n2) {
        for (int i = 0; i < kRows; ++i) AdjustRow(table[i], i == first ? n1 : i == second ? n2 : 0);
    };
    // This method steps a single row, so s2 is ignored and the second limit code is stored as 0.
    if (method == 2) {
        if (!(origins || table[first].origin != 0 || s1 != 0)) return;
        for (int i = 0; i < kRows; ++i) AdjustRow(table[i], i == first ? s1 : 0);
        SetU16(record, 44, U16(record, 44) | 1);
        SetU16(record, 46, 2);
        SetU16(record, 58, v(0));
        SetCode(record, 108, table[first].limitCode);
        SetCode(record, 112, 0);
        OnxLog(ONXLOG_TRACE, "%s page=0x%08X idx=(%d) Bin(ATVQ)=(%d)(%d)[%d]", kFn, page, first, s1,
               table[first].limitCode, v(0));
        return;
    }
    if (!(origins || table[first].origin != 0 || table[second].origin != 0 || s1 != 0 || s2 != 0)) return;
    adjustAll(s1, s2);
    const int32_t c1 = table[first].limitCode, c2 = table[second].limitCode;
    if (method == 1) {
        // The record's order differs from the table's here: offset 50 takes row 2 and offset 52
        // takes row 1.
        SetU16(record, 48, v(0));
        SetU16(record, 50, v(2));
        SetU16(record, 52, v(1));
        SetU16(record, 54, v(3));
        SetU16(record, 56, v(4));
        SetU16(record, 44, U16(record, 44) | 1);
        SetU16(record, 46, 1);
        SetCode(record, 108, c1);
        SetCode(record, 112, c2);
        OnxLog(ONXLOG_TRACE, "%s page=0x%08X idx=(%d,%d) Bin(iTVQ)=(%d,%d)(%d,%d)[%d,%d,%d,%d,%d]", kFn, page, first,
               second, s1, s2, c1, c2, v(0), v(1), v(2), v(3), v(4));
        return;
    }
    for (int i = 0; i < kRows; ++i) SetU16(record, 34 + 2 * static_cast<size_t>(i), v(i));
    SetU16(record, 32, U16(record, 32) | 1);
    // Must be the same offsets that Process reads the codes from: 108 and 112 for mono, 116 and
    // 120 otherwise.
    SetCode(record, mono ? 108 : 116, c1);
    SetCode(record, mono ? 112 : 120, c2);
    OnxLog(ONXLOG_TRACE, "%s page=0x%08X idx=(%d,%d) Lut=(%d,%d)(%d,%d)[%d,%d,%d,%d,%d]", kFn, page, first, second,
           s1, s2, c1, c2, v(0), v(1), v(2), v(3), v(4));
}

// Shifts the origins of the selected rows for this and later pages, then saves their limit codes
// in the unit's parameters. MoveOrigin leaves a code of 1 to 3, and a non-zero code read back by
// Process keeps it from resetting the origins.
void AdjustOrigin(int first, AssistAdjustEntry* table, uint32_t pl, uint32_t page, int32_t method, int second,
                  int32_t o1, int32_t o2, const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "AssistScan::AdjustOrigin";
    if (o1 == 0 && o2 == 0) return;
    // A move by 0 leaves an unselected row's origin as it is but still refreshes its limit code.
    for (int i = 0; i < kRows; ++i)
        MoveOrigin(table[i], i == first ? o1 : (i == second && method != 2) ? o2 : 0);
    const auto b = [table](int i) { return table[i].base; };
    const auto o = [table](int i) { return table[i].origin; };
    if (method == 1)
        OnxLog(ONXLOG_TRACE, "%s page=0x%08X idx=(%d,%d) Bin(iTVQ)=[%d,%d,%d,%d,%d]+[%d,%d,%d,%d,%d]", kFn, page,
               first, second, b(0), b(1), b(2), b(3), b(4), o(0), o(1), o(2), o(3), o(4));
    else if (method == 2)
        OnxLog(ONXLOG_TRACE, "%s page=0x%08X idx=(%d) Bin(ATVQ)=[%d]+[%d]", kFn, page, first, b(0), o(0));
    else
        OnxLog(ONXLOG_TRACE, "%s page=0x%08X idx=(%d,%d) Lut=[%d,%d,%d,%d,%d]+[%d,%d,%d,%d,%d]", kFn, page, first,
               second, b(0), b(1), b(2), b(3), b(4), o(0), o(1), o(2), o(3), o(4));
    const uint32_t* p = method == 0 ? kToneLimits : kThresholdLimits;
    const int32_t codes[2] = {table[first].limitCode, table[second].limitCode};
    for (uint32_t i = 0; i < 2; ++i) {
        OnxipParamEntry entry{p[i], codes[i], 1, INT32_MIN, INT32_MAX, 3, nullptr};
        OnxipCommonSetIpunitParam(pl, kIpCode, p[i], &entry, ext);
    }
}

// The variant list of ONXIP_PARAM_ASSIST_VARIANT_LIST, or the default one when it holds none.
AssistVariantList ReadList(uint32_t pl, const OnxipIpunitExtInfo* ext) {
    AssistVariantList list{};
    const OnxipParamEntry entry = Read(pl, ONXIP_PARAM_ASSIST_VARIANT_LIST, ext);
    // For this parameter the entry's maximum serves as the byte length of its data; anything
    // shorter than the whole list is refused and the default is used.
    if (entry.data && entry.maximum >= static_cast<int32_t>(sizeof list)) {
        std::memcpy(&list, entry.data, sizeof list);
        return list;
    }
    list.size = sizeof list;
    // The nine combinations of -1, 0 and 1 for the two rows, with the unstepped pair first. The
    // origin steps stay 0, so the default list never moves an origin.
    static constexpr int8_t kPairs[9][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                            {1, 0},  {-1, 1},  {0, 1},  {1, 1}};
    for (int i = 0; i < 9; ++i) {
        list.records[i][0] = 1;
        list.records[i][1] = static_cast<uint8_t>(kPairs[i][0]);
        list.records[i][2] = static_cast<uint8_t>(kPairs[i][1]);
    }
    return list;
}

}  // namespace

// Codes 2 and 3 mean the limit is hit exactly or first passed by this step; 4 and 5 mean the step
// before had already reached it. With base 50, step 30 and maximum 100, n = 2 gives 110, cut to
// 100, and since n = 1 gives 80 the code is 3. For n = 3 the step before gives 110, so the code is
// 5.
void AdjustRow(AssistAdjustEntry& row, int32_t n) {
    const int64_t at = static_cast<int64_t>(row.base) + row.origin;
    int64_t v = at + static_cast<int64_t>(row.step) * n;
    uint8_t code = 1;
    if (v == row.min) {
        code = 2;
    } else if (v == row.max) {
        code = 3;
    } else if (v < row.min) {
        v = row.min;
        code = row.min < at + static_cast<int64_t>(row.step) * (n + 1) ? 2 : 4;
    } else if (v > row.max) {
        v = row.max;
        code = at + static_cast<int64_t>(row.step) * (n - 1) < row.max ? 3 : 5;
    }
    row.adjusted = Clamp32(v);
    row.limitCode = code;
}

// The origin may pass a limit once but does not move further out. With base 50, step 30 and
// maximum 100, k = 2 gives 110: code 3, origin 60. Another k = 1 would give 140, but 110 is
// already beyond the maximum, so the origin stays 60. A move of k = -1 from there gives 80 and
// code 1.
void MoveOrigin(AssistAdjustEntry& row, int32_t k) {
    const int64_t old = static_cast<int64_t>(row.base) + row.origin;
    int64_t now = old + static_cast<int64_t>(row.step) * k;
    if (row.min < now) {
        if (now < row.max) {
            row.limitCode = 1;
        } else {
            row.limitCode = 3;
            if (row.max < old && old < now) now = old;
        }
    } else {
        row.limitCode = 2;
        if (old < row.min && now < old) now = old;
    }
    row.origin = Clamp32(now - row.base);
}

// Clears both tables of the kind, not just the one the current page uses, so pages of either
// splitKind group start again together.
void ResetAdjustOrigins(Kind kind) {
    AssistAdjustEntry* tables[2] = {kind == Kind::Tone ? g_toneA : g_threshold1,
                                    kind == Kind::Tone ? g_toneB : g_threshold2};
    for (AssistAdjustEntry* t : tables)
        for (int i = 0; i < kRows; ++i) t[i].origin = 0, t[i].limitCode = 0;
}

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "AssistScan::Process";
    // Only streams 1 and 2 are passed on; a null ext or any other value becomes 0.
    const uint32_t stream = ext && ext->stream > 0 && ext->stream <= 2 ? static_cast<uint32_t>(ext->stream) : 0;
    // 1.
    alignas(8) uint8_t endorser[kOnxipEndorserInfoSize] = {};
    // The buffer's first four bytes carry its size, and must be set before the call that fills it.
    std::memcpy(endorser, &kOnxipEndorserInfoSize, sizeof(uint32_t));
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    record.endorser = reinterpret_cast<OnxipEndorserInfo*>(endorser);
    int32_t rc = OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s GetPageData ec=0x%08X", kFn, static_cast<uint32_t>(rc));
        return rc;
    }
    // An empty endorser text means there is nothing to write back, so the pointer is cleared.
    // Otherwise it refers to this function's local buffer and is valid only until the function
    // returns.
    const bool hasEndorser = endorser[kOnxipEndorserTextOffset] != 0;
    record.endorser = hasEndorser ? reinterpret_cast<OnxipEndorserInfo*>(endorser) : nullptr;
    // Zero marks a page that begins a new set. A variant arrives with at least 1, because it is
    // made only while more than one step remains.
    int32_t remaining = static_cast<int16_t>(record.pendingOutputPages);

    // Held from here until the adjusted values are in the record; each early return in between
    // releases it through the destructor.
    std::unique_lock<std::mutex> tables(g_tablesLock);
    // 2.
    const bool mono = ext && (ext->outputKindMask & ONXIP_KIND_MASK_MONO);
    const size_t at1 = mono ? 108 : 116, at2 = mono ? 112 : 120;
    int32_t code1 = Code(record, at1), code2 = Code(record, at2);
    // The record's own codes take precedence. Only if both are 0 do the values saved by
    // AdjustOrigin stand in.
    if (code1 == 0 && code2 == 0) {
        const uint32_t* p = mono ? kThresholdLimits : kToneLimits;
        code1 = Read(pl, p[0], ext).value;
        code2 = Read(pl, p[1], ext).value;
        SetCode(record, at1, code1);
        SetCode(record, at2, code2);
    }
    int32_t method = 0;
    AssistAdjustEntry* table = nullptr;
    if (mono) {
        method = Read(pl, ONXIP_PARAM_BIN_KIND, ext).value;
        if (method == 1) table = g_threshold1;
        // With a single row to step, the second code has no meaning, so the first alone decides
        // whether the origins are reset.
        if (method == 2) table = g_threshold2, code2 = 0;
    }
    const Kind kind = table ? Kind::Threshold : Kind::Tone;
    const bool toneB = record.splitKind == 2 || record.splitKind == 3;
    if (!table) table = toneB ? g_toneB : g_toneA;
    // 3.-4.
    if (code1 == 0 && code2 == 0) ResetAdjustOrigins(kind);
    int first = 0, second = 1;
    SelectAdjustEntries(table, pl, ext, &first, &second);
    // 5.
    if (kind == Kind::Tone) {
        // This must follow SelectAdjustEntries, which has just set the bases from the parameters.
        // Bit 1 of word 32 means the record already carries its own values, which then replace
        // those bases; otherwise the bases chosen here are written to the record.
        if (U16(record, 32) & 2) {
            for (int i = 0; i < kRows; ++i) table[i].base = static_cast<int16_t>(U16(record, 34 + 2 * static_cast<size_t>(i)));
        } else if (Read(pl, toneB ? ONXIP_PARAM_TONE_CARRIER_PRESET : ONXIP_PARAM_TONE_PRESET, ext).value != 0) {
            static constexpr int32_t kFixed[kRows] = {0, 0, 50, 50, 0};
            for (int i = 0; i < kRows; ++i) {
                table[i].base = kFixed[i];
                SetU16(record, 34 + 2 * static_cast<size_t>(i), kFixed[i]);
            }
        } else {
            for (int i = 0; i < kRows; ++i) SetU16(record, 34 + 2 * static_cast<size_t>(i), table[i].base);
        }
    }
    // 6.
    if (Read(pl, ONXIP_PARAM_ASSIST_ENABLE, ext).value == 0) {
        // Zero steps still apply the stored origins, so a shift made earlier keeps working with
        // the assist off. No variant is made.
        AdjustParamPage(table, record, page, method, first, second, 0, 0, mono);
        SetSteps(record, 1, 0, 0);
        return OnxipCommonSetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    }
    // 7.
    const AssistVariantList list = ReadList(pl, ext);
    int8_t steps[25][2] = {};
    int32_t n = 0;
    for (const auto& r : list.records)
        if (r[0] != 0) {
            steps[n][0] = static_cast<int8_t>(r[1]);
            steps[n][1] = static_cast<int8_t>(r[2]);
            ++n;
        }
    // From 1 to 24 enabled records are accepted. Outside that range the page ends here with
    // success, and the changes to the local record are not stored.
    if (n == 0 || n > 24) return ONXIP_OK;
    // 8.
    if (remaining == 0)
        AdjustOrigin(first, table, pl, page, method, second, list.originSteps[0], list.originSteps[1], ext);
    // 9.
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    rc = OnxipCommonGetPageData(page, nullptr, stream, ONXIP_KIND_SOURCE, &image);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s GetPageData ec=0x%08X", kFn, static_cast<uint32_t>(rc));
        return rc;
    }
    if (!image.data) return kNoPixels;
    // 10. A list that shrank while the set was being made ends at its last record.
    if (remaining == 0) remaining = n;
    // A list of 9 starts with remaining 9 and uses record 0; its variant arrives with 8 and uses
    // record 1, and so on until remaining 1 uses record 8 and makes no further variant. The clamp
    // keeps the index valid if the list has changed since the set began.
    const int32_t index = std::clamp(n - remaining, 0, n - 1);
    const int32_t s1 = steps[index][0], s2 = steps[index][1];
    // 11.
    uint32_t variant = 0;
    OnxipImageInfo copy{};
    // Releases what is still owned at a failure. A null copy.data or a variant of 0 means not
    // owned, so each must be cleared when ownership passes on or was never gained.
    const auto cleanUp = [&](int32_t status) {
        if (copy.data) OnxipCommonFreeMem(copy.data);
        if (variant) OnxipCommonDeletePage(variant);
        return status;
    };
    if (remaining > 1) {
        rc = OnxipCommonCreatePage(&variant);
        if (rc != ONXIP_OK) {
            OnxLog(ONXLOG_ERROR, "%s CreatePage count=%d ec=0x%08X", kFn, remaining, static_cast<uint32_t>(rc));
            variant = 0;
            return cleanUp(rc);
        }
        rc = onxip_plugin::AllocImageLike(image, image.bitsPerPixel, &copy);
        if (rc != ONXIP_OK) {
            OnxLog(ONXLOG_ERROR, "%s AllocImage new-image count=%d ec=0x%08X", kFn, remaining,
                   static_cast<uint32_t>(rc));
            return cleanUp(rc);
        }
        // Takes the smaller size, so neither buffer is overrun if the new image has a different
        // size.
        std::memcpy(copy.data, image.data, std::min(copy.dataSize, image.dataSize));
    }
    // 12. Room for one more page image is checked before the page is changed.
    OnxipImageInfo probe{};
    rc = onxip_plugin::AllocImageLike(image, image.bitsPerPixel, &probe);
    if (rc != ONXIP_OK)
        OnxLog(ONXLOG_ERROR, "%s AllocImage dmy-image count=%d ec=0x%08X", kFn, remaining, static_cast<uint32_t>(rc));
    else
        OnxipCommonFreeMem(probe.data);
    // 13.
    if (Word126(record, kHeadId) == 0) SetWord126(record, kHeadId, page);
    // Copied before the steps and adjusted values go in: the variant must start from the unstepped
    // values and apply its own steps, or they would add to this page's.
    OnxipPageInfo variantRecord = record;
    variantRecord.pageId = variant;
    SetSteps(record, 2, s1, s2);
    SetWord126(record, kVariantId, variant);
    record.pendingOutputPages = static_cast<uint16_t>(variant ? remaining - 1 : 0);
    variantRecord.pendingOutputPages = record.pendingOutputPages;
    // 14.
    AdjustParamPage(table, record, page, method, first, second, s1, s2, mono);
    // The results are in the record now, so other pages may use the tables during the slower page
    // calls.
    tables.unlock();
    rc = OnxipCommonSetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    if (rc != ONXIP_OK) return cleanUp(rc);
    if (!variant) return ONXIP_OK;
    // 15.
    variantRecord.phase = ONXIP_PHASE_NONE;
    variantRecord.word136 = unit ? unit->order : 0;
    variantRecord.attachedData = nullptr;
    if (record.attachedData) {
        uint32_t size = 0;
        // The attached block begins with its own total size. The variant gets a separate copy, so
        // the two pages never share one block.
        std::memcpy(&size, record.attachedData, sizeof size);
        void* results = nullptr;
        rc = OnxipCommonAllocMem(&results, size);
        if (rc != ONXIP_OK) {
            OnxLog(ONXLOG_ERROR, "%s copy-barcode-results size=%u", kFn, size);
            return cleanUp(rc);
        }
        std::memcpy(results, record.attachedData, size);
        variantRecord.attachedData = results;
    }
    rc = OnxipCommonSetPageData(variant, &variantRecord, stream, ONXIP_KIND_NONE, nullptr);
    if (rc != ONXIP_OK) {
        OnxipCommonFreeMem(variantRecord.attachedData);
        return cleanUp(rc);
    }
    rc = OnxipCommonSetPageData(variant, nullptr, stream, ONXIP_KIND_SOURCE, &copy);
    if (rc != ONXIP_OK) return cleanUp(rc);
    copy.data = nullptr;  // the variant page owns it now
    // Comes last, so the variant has its record and its image before the pipeline can work on it.
    rc = OnxipCommonAddPageToPipeline(pl, variant);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s AddPageToPipeline count=%d ec=0x%08X", kFn, remaining, static_cast<uint32_t>(rc));
        return cleanUp(rc);
    }
    return ONXIP_OK;
}

}  // namespace AssistScan
