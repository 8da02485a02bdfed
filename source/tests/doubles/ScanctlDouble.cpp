// Test double of the device-control source scanctl. It answers the triplets
// the source's bridge sends:
//   DAT_EXT_SCANNERINFO (0x8004) / MSG_SET      -> success, the model id kept
//   DAT_ENTRYPOINT / MSG_SET                     -> success, memory functions kept
//   DAT_IDENTITY / MSG_OPENDS, MSG_CLOSEDS       -> success (opening resets every value)
//   DAT_STATUS / MSG_GET                         -> the condition code of the last failure
//   DAT_EXT_INQUIRY2 (0x8009) / MSG_GET          -> 100 zero bytes, byte 99 = 0 (no printer)
//   DAT_EXT_HWSTATUS_VONDRA (0x8015) / MSG_GET   -> 32 bytes (the full status size), zero
//                                                   but bySensor2 (byte 3) and byOperationPanel1
//                                                   (byte 4) from the variable
//                                                   KORVANE_SCANCTL_DOUBLE_HWSTATUS
//                                                   ("sensor2,panel1", decimal; unset: 0,0);
//                                                   a panel value set by the test wins
//   DAT_CAPABILITY / MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET
//                                                -> the capability table below
//   DAT_EXT_EEPROMDATA (0x8012) / MSG_GET        -> every byte of the caller's buffer set to
//                                                   KORVANE_SCANCTL_DOUBLE_EEPROM (decimal; unset: 0)
//   DAT_USERINTERFACE / MSG_ENABLEDS, MSG_DISABLEDS -> success
//   DAT_EXT_ENDORSER (0x8003) / MSG_GET, MSG_SET  -> the 104-byte imprinter record kept
//                                                   here (zero at load, Stamp 1), read
//                                                   back by ScanctlDoubleEndorserRecord
//   anything else                                -> TWRC_FAILURE, TWCC_BADPROTOCOL
// The environment variable KORVANE_SCANCTL_DOUBLE_FAIL names one DAT
// ("SCANNERINFO", "ENTRYPOINT", "OPENDS", "ENABLEDS" or "HWSTATUS") that fails
// instead, with TWCC_OPERATIONERROR (5).
//
// Test controls, exported for tests that find them with dlsym:
//   ScanctlDoubleSetPanel(value, answers)
//       byOperationPanel1 of the next `answers` status answers (0: of all
//       answers from now on), 0 after them; 0 at load, kept across open and
//       close. Returns the number of status answers given before the set, so
//       that a test knows which answer is the first to carry the value.
//   ScanctlDoubleHwStatusCalls()
//       the number of status answers given so far.
//   ScanctlDoubleCapabilityGets()
//       the number of DAT_CAPABILITY MSG_GET and MSG_GETCURRENT requests
//       answered so far.
//
// Capabilities, by model (the scanner id sent with DAT_EXT_SCANNERINFO):
//   duplex feeder    (every id but 28):  CAP_SUPPORTEDCAPS lists CAP_DUPLEX,
//                    CAP_DUPLEXENABLED and CAP_AUTOSCAN; CAP_FEEDERENABLED
//                    {TRUE}; resolutions 50..600 dpi.
//   flatbed + feeder (id 28):           no duplex, no auto scan; CAP_FEEDERENABLED
//                    {FALSE, TRUE}, default FALSE; resolutions 50..1200 dpi.
// Values common to both:
//   CAP_DEVICEONLINE, CAP_PAPERDETECTABLE   BOOL one value TRUE (read-only)
//   ICAP_UNITS                              UINT16 {0..5}, default 0 (inches)
//   ICAP_ORIENTATION                        UINT16 {0,1,2,3}, default 0
//   ICAP_EXTIMAGEINFO, CAP_DUPLEXENABLED    BOOL {FALSE, TRUE}, default FALSE
//   CAP_DUPLEX                              UINT16 one value 1 (one-pass duplex)
//   CAP_FEEDERALIGNMENT                     UINT16 {0,1,2}, default 0
//   CAP_EXT_DUALSIDE (0x8001)               UINT16 {0,1}, default 0
//   ICAP_MAXFRAMES                          UINT16 one value 1
//   ICAP_X/YNATIVERESOLUTION                FIX32 one value 600
//   ICAP_MINIMUMWIDTH/HEIGHT                FIX32 one value 1.0 (inch)
//   ICAP_PHYSICALWIDTH/HEIGHT               FIX32 one value 8.5 / 14.0 (inch)
//   ICAP_SUPPORTEDSIZES                     UINT16 {0, 1 (A4), 3 (US letter)}, default 1
//   CAP_EXT_OUTERRORMSG2 (0x8113)           UINT16 one value, settable to 0..3, default 0
// CAP_SUPPORTEDCAPS also lists ICAP_EXT_RQMX_STATE (0x80DA), which the
// source answers itself, and the ids named (hexadecimal, separated by commas)
// in the environment variable KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS, which are
// answered as pushed one-values (UINT16 0 until pushed).
//
// Memory transfers of generated pages (the read side of a scan):
//   KORVANE_SCANCTL_DOUBLE_SHEETS   sheets in the hopper at MSG_ENABLEDS (default 0)
//   KORVANE_SCANCTL_DOUBLE_SIDES    pages per sheet, 1 or 2 (default 2, front then back)
//   KORVANE_SCANCTL_DOUBLE_MULTIFEED  the sheet (1-based) reported as double fed (default none)
//   KORVANE_SCANCTL_DOUBLE_STRIP_DELAY_MS  a pause before every strip (default 0)
// Page n (0-based, over the whole batch) is 64 x 48 pixels, 8-bit grey when
// the source pushed ICAP_PIXELTYPE TWPT_GRAY, else 24-bit RGB, uncompressed;
// every byte of row r is (n * 16 + r) & 0xFF.
//   DAT_SETUPMEMXFER / MSG_GET       -> {256, 65536, 1024}
//   DAT_USERINTERFACE / MSG_ENABLEDS -> success; MSG_XFERREADY sent through the
//                                       source's entry point when pages are left
//   DAT_USERINTERFACE / MSG_DISABLEDS -> success, counted (ScanctlDoubleDisableCount)
//   DG_IMAGE DAT_IMAGEMEMXFER / MSG_GET -> the next strip (at most the
//                                       buffer's Length, whole rows); TWRC_SUCCESS,
//                                       TWRC_XFERDONE with the page's last strip,
//                                       TWRC_CANCEL (TWCC_OPERATIONERROR) once a read
//                                       cancel arrived, TWRC_FAILURE with TWCC_SEQERROR
//                                       when no page is left
//   DG_IMAGE DAT_IMAGEINFO / MSG_GET  -> the page's TW_IMAGEINFO (300 dpi)
//   DG_IMAGE DAT_EXTIMAGEINFO / MSG_GET -> TWEI_PAGESIDE 1/2, TWEI_DOCUMENTNUMBER 1,
//                                       TWEI_PAGENUMBER / TWEI_FRAMENUMBER n + 1,
//                                       TWEI_CAMERA (a 256-byte handle "/Camera_Gray"),
//                                       TWEI_FRAME (a 16-byte handle, zeros), the
//                                       double-feed item 0x8000 (UINT16 0); every
//                                       other id TWRC_INFONOTSUPPORTED
//   DAT_PENDINGXFERS / MSG_ENDXFER    -> the next page: Count = pages left, EOJ 0
//   DAT_PENDINGXFERS / MSG_RESET      -> no pages left, Count 0
//   DAT 0x8013 (read cancel) / MSG_SET -> success; the next strip read is cancelled
//   DAT_EXT_STATUS, DAT_EXT_STATUS2, DAT_EXT_INTERNALERROR / MSG_GET -> zeros
//   DAT_EXT_HWSTATUS_VONDRA / MSG_GET -> 32 bytes; for the double-fed sheet byte 7
//                                       'U' and byte 6 (the hardware status) bit 0
// MSG_GET of a list answers a TW_ENUMERATION, of a range a TW_RANGE, of
// CAP_SUPPORTEDCAPS a TW_ARRAY of UINT16; MSG_GETCURRENT and MSG_GETDEFAULT a
// TW_ONEVALUE. MSG_SET takes a TW_ONEVALUE: a value outside the list or range
// fails with TWCC_BADVALUE, a set of a read-only capability with
// TWCC_CAPBADOPERATION. A one-value set of an id not in the table is kept
// (the single values the source pushes before a scan) and answered by the get
// messages afterwards. Ids neither in the table nor pushed: TWCC_CAPUNSUPPORTED.
#include "platform/twain/Twain.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

TW_UINT16 g_lastCondition = TWCC_SUCCESS;
TW_UINT16 g_scannerId = 0;
TW_ENTRYPOINT g_entry{};
std::mutex g_panelLock;
uint8_t g_endorser[104] = {0, 0, 0, 0, 0, 0, 1};  // DAT_EXT_ENDORSER record; Stamp (byte 6) 1
uint8_t g_panel = 0;
uint32_t g_panelAnswers = 0;  // answers left with g_panel; 0 for all
uint32_t g_hwStatusCalls = 0;

enum Form : uint8_t { ONE, LIST, RANGE };

constexpr uint8_t kAllModels = 3, kDuplexModel = 1, kFlatbedModel = 2;

struct CapRow {
    uint8_t models;  // kDuplexModel / kFlatbedModel bits
    TW_UINT16 cap;
    TW_UINT16 itemType;
    Form form;
    bool settable;
    uint8_t count;     // LIST: items; RANGE: 4 (min, max, step, default)
    uint8_t defIndex;  // LIST
    TW_UINT32 values[6];
};

// A TW_FIX32 as the 32-bit item it is stored as: Whole in the low half (it
// comes first in memory), Frac in the high half.
constexpr TW_UINT32 Fix(double v) {
    const int32_t raw = static_cast<int32_t>(v * 65536.0);
    const TW_UINT32 whole = static_cast<TW_UINT32>(raw >> 16) & 0xFFFFu;
    const TW_UINT32 frac = static_cast<TW_UINT32>(raw) & 0xFFFFu;
    return whole | (frac << 16);
}

constexpr CapRow kCaps[] = {
    {kAllModels, CAP_DEVICEONLINE, TWTY_BOOL, ONE, false, 1, 0, {1}},
    {kAllModels, CAP_PAPERDETECTABLE, TWTY_BOOL, ONE, false, 1, 0, {1}},
    {kAllModels, ICAP_UNITS, TWTY_UINT16, LIST, true, 6, 0, {0, 1, 2, 3, 4, 5}},
    {kAllModels, ICAP_ORIENTATION, TWTY_UINT16, LIST, true, 4, 0, {0, 1, 2, 3}},
    {kAllModels, ICAP_EXTIMAGEINFO, TWTY_BOOL, LIST, true, 2, 0, {0, 1}},
    {kDuplexModel, CAP_FEEDERENABLED, TWTY_BOOL, LIST, true, 1, 0, {1}},
    {kFlatbedModel, CAP_FEEDERENABLED, TWTY_BOOL, LIST, true, 2, 0, {0, 1}},
    {kDuplexModel, CAP_DUPLEX, TWTY_UINT16, ONE, false, 1, 0, {1}},
    {kDuplexModel, CAP_DUPLEXENABLED, TWTY_BOOL, LIST, true, 2, 0, {0, 1}},
    {kAllModels, CAP_FEEDERALIGNMENT, TWTY_UINT16, LIST, true, 3, 0, {0, 1, 2}},
    {kAllModels, 0x8001 /* CAP_EXT_DUALSIDE */, TWTY_UINT16, LIST, true, 2, 0, {0, 1}},
    {kAllModels, ICAP_MAXFRAMES, TWTY_UINT16, ONE, false, 1, 0, {1}},
    {kAllModels, ICAP_XNATIVERESOLUTION, TWTY_FIX32, ONE, false, 1, 0, {Fix(600)}},
    {kAllModels, ICAP_YNATIVERESOLUTION, TWTY_FIX32, ONE, false, 1, 0, {Fix(600)}},
    {kAllModels, ICAP_MINIMUMWIDTH, TWTY_FIX32, ONE, false, 1, 0, {Fix(1.0)}},
    {kAllModels, ICAP_MINIMUMHEIGHT, TWTY_FIX32, ONE, false, 1, 0, {Fix(1.0)}},
    {kAllModels, ICAP_PHYSICALWIDTH, TWTY_FIX32, ONE, false, 1, 0, {Fix(8.5)}},
    {kAllModels, ICAP_PHYSICALHEIGHT, TWTY_FIX32, ONE, false, 1, 0, {Fix(14.0)}},
    {kAllModels, ICAP_SUPPORTEDSIZES, TWTY_UINT16, LIST, true, 3, 1, {0, 1, 3}},
    {kAllModels, 0x8113 /* CAP_EXT_OUTERRORMSG2 */, TWTY_UINT16, ONE, true, 4, 0, {0, 1, 2, 3}},
    {kDuplexModel, ICAP_XRESOLUTION, TWTY_FIX32, RANGE, true, 4, 0, {Fix(50), Fix(600), Fix(1), Fix(300)}},
    {kDuplexModel, ICAP_YRESOLUTION, TWTY_FIX32, RANGE, true, 4, 0, {Fix(50), Fix(600), Fix(1), Fix(300)}},
    {kFlatbedModel, ICAP_XRESOLUTION, TWTY_FIX32, RANGE, true, 4, 0, {Fix(50), Fix(1200), Fix(1), Fix(300)}},
    {kFlatbedModel, ICAP_YRESOLUTION, TWTY_FIX32, RANGE, true, 4, 0, {Fix(50), Fix(1200), Fix(1), Fix(300)}},
};

// The ids CAP_SUPPORTEDCAPS lists: the table's ids of the model, then these.
constexpr TW_UINT16 kDuplexOnlyListed[] = {CAP_AUTOSCAN};
constexpr TW_UINT16 kAlsoListed[] = {0x80DA /* ICAP_EXT_RQMX_STATE */};

// Current state: the list index or the range value of a table row, by id,
// and the values pushed for ids outside the table.
std::map<TW_UINT16, TW_UINT32> g_current;
std::map<TW_UINT16, TW_ONEVALUE> g_pushed;

uint8_t ModelBit() { return g_scannerId == 28 ? kFlatbedModel : kDuplexModel; }

const CapRow* FindRow(TW_UINT16 cap) {
    for (const CapRow& row : kCaps)
        if (row.cap == cap && (row.models & ModelBit())) return &row;
    return nullptr;
}

TW_UINT32 DefaultOf(const CapRow& row) { return row.form == RANGE ? row.values[3] : row.defIndex; }

TW_UINT32 CurrentOf(const CapRow& row) {
    const auto it = g_current.find(row.cap);
    return it == g_current.end() ? DefaultOf(row) : it->second;
}

TW_UINT32 ItemOf(const CapRow& row, bool wantDefault) {
    const TW_UINT32 state = wantDefault ? DefaultOf(row) : CurrentOf(row);
    return row.form == RANGE ? state : row.values[state];
}

bool FailRequested(const char* what) {
    const char* env = std::getenv("KORVANE_SCANCTL_DOUBLE_FAIL");
    return env && std::strcmp(env, what) == 0;
}

TW_UINT16 Fail(TW_UINT16 cc) {
    g_lastCondition = cc;
    return TWRC_FAILURE;
}

TW_UINT32 ItemBytes(TW_UINT16 type) { return type == TWTY_UINT16 || type == TWTY_BOOL ? 2 : 4; }

// A container allocated with the source's memory functions; null on failure.
uint8_t* NewContainer(TW_CAPABILITY* cap, TW_UINT16 conType, TW_UINT32 size) {
    if (!g_entry.DSM_MemAllocate || !g_entry.DSM_MemLock) return nullptr;
    TW_HANDLE h = g_entry.DSM_MemAllocate(size);
    if (!h) return nullptr;
    auto* p = static_cast<uint8_t*>(g_entry.DSM_MemLock(h));
    if (!p) {
        if (g_entry.DSM_MemFree) g_entry.DSM_MemFree(h);
        return nullptr;
    }
    std::memset(p, 0, size);
    cap->ConType = conType;
    cap->hContainer = h;
    return p;
}

void Done(TW_CAPABILITY* cap) {
    if (g_entry.DSM_MemUnlock) g_entry.DSM_MemUnlock(cap->hContainer);
}

void PutItem(uint8_t* p, TW_UINT16 type, TW_UINT32 v) { std::memcpy(p, &v, ItemBytes(type)); }

TW_UINT16 AnswerOneValue(TW_CAPABILITY* cap, TW_UINT16 type, TW_UINT32 value) {
    uint8_t* p = NewContainer(cap, TWON_ONEVALUE, sizeof(TW_ONEVALUE));
    if (!p) return Fail(TWCC_LOWMEMORY);
    std::memcpy(p, &type, 2);
    PutItem(p + 2, type, value);
    Done(cap);
    return TWRC_SUCCESS;
}

// The ids of KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS, at most 32.
int ExtraIds(TW_UINT16* ids) {
    int n = 0;
    const char* extra = std::getenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS");
    for (char* end = nullptr; extra && *extra && n < 32; extra = *end ? end + 1 : end) {
        const unsigned long id = std::strtoul(extra, &end, 16);
        if (end == extra) break;
        ids[n++] = static_cast<TW_UINT16>(id);
    }
    return n;
}

bool ExtraListed(TW_UINT16 cap) {
    TW_UINT16 ids[32];
    const int n = ExtraIds(ids);
    for (int i = 0; i < n; ++i)
        if (ids[i] == cap) return true;
    return false;
}

TW_UINT16 AnswerSupportedCaps(TW_CAPABILITY* cap) {
    TW_UINT16 ids[64];
    TW_UINT32 n = 0;
    ids[n++] = CAP_SUPPORTEDCAPS;
    for (const CapRow& row : kCaps)
        if ((row.models & ModelBit()) && row.cap != ICAP_XRESOLUTION && row.cap != ICAP_YRESOLUTION) ids[n++] = row.cap;
    if (ModelBit() == kDuplexModel)
        for (TW_UINT16 id : kDuplexOnlyListed) ids[n++] = id;
    for (TW_UINT16 id : kAlsoListed) ids[n++] = id;
    TW_UINT16 extra[32];
    const int extraCount = ExtraIds(extra);
    for (int i = 0; i < extraCount && n < 64; ++i) ids[n++] = extra[i];
    uint8_t* p = NewContainer(cap, TWON_ARRAY, 6 + 2 * n);
    if (!p) return Fail(TWCC_LOWMEMORY);
    const TW_UINT16 type = TWTY_UINT16;
    std::memcpy(p, &type, 2);
    std::memcpy(p + 2, &n, 4);
    std::memcpy(p + 6, ids, 2 * n);
    Done(cap);
    return TWRC_SUCCESS;
}

TW_UINT16 AnswerGet(const CapRow& row, TW_CAPABILITY* cap) {
    if (row.form == RANGE) {
        uint8_t* p = NewContainer(cap, TWON_RANGE, 22);
        if (!p) return Fail(TWCC_LOWMEMORY);
        const TW_UINT32 fields[5] = {row.values[0], row.values[1], row.values[2], row.values[3], CurrentOf(row)};
        std::memcpy(p, &row.itemType, 2);
        std::memcpy(p + 2, fields, sizeof fields);
        Done(cap);
        return TWRC_SUCCESS;
    }
    if (row.form == ONE) return AnswerOneValue(cap, row.itemType, ItemOf(row, false));
    const TW_UINT32 width = ItemBytes(row.itemType);
    uint8_t* p = NewContainer(cap, TWON_ENUMERATION, 14 + width * row.count);
    if (!p) return Fail(TWCC_LOWMEMORY);
    const TW_UINT32 head[3] = {row.count, CurrentOf(row), DefaultOf(row)};
    std::memcpy(p, &row.itemType, 2);
    std::memcpy(p + 2, head, sizeof head);
    for (TW_UINT32 i = 0; i < row.count; ++i) PutItem(p + 14 + i * width, row.itemType, row.values[i]);
    Done(cap);
    return TWRC_SUCCESS;
}

// The one value of a MSG_SET record; false when it is not a readable TW_ONEVALUE.
bool ReadSet(const TW_CAPABILITY* cap, TW_ONEVALUE& out) {
    if (cap->ConType != TWON_ONEVALUE || !cap->hContainer || !g_entry.DSM_MemLock) return false;
    const auto* p = static_cast<const uint8_t*>(g_entry.DSM_MemLock(cap->hContainer));
    if (!p) return false;
    std::memcpy(&out.ItemType, p, 2);
    TW_UINT32 item = 0;
    std::memcpy(&item, p + 2, ItemBytes(out.ItemType));
    out.Item = item;
    if (g_entry.DSM_MemUnlock) g_entry.DSM_MemUnlock(cap->hContainer);
    return true;
}

std::atomic<uint32_t> g_capabilityGets{0};  // MSG_GET and MSG_GETCURRENT requests answered

TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY* cap) {
    if (!cap) return Fail(TWCC_BADVALUE);
    if (msg == MSG_GET || msg == MSG_GETCURRENT) ++g_capabilityGets;
    const CapRow* row = FindRow(cap->Cap);
    switch (msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT:
        if (cap->Cap == CAP_SUPPORTEDCAPS) return AnswerSupportedCaps(cap);
        if (row) {
            if (msg == MSG_GET) return AnswerGet(*row, cap);
            return AnswerOneValue(cap, row->itemType, ItemOf(*row, msg == MSG_GETDEFAULT));
        }
        if (const auto it = g_pushed.find(cap->Cap); it != g_pushed.end())
            return AnswerOneValue(cap, it->second.ItemType, it->second.Item);
        if (ExtraListed(cap->Cap)) return AnswerOneValue(cap, TWTY_UINT16, 0);
        return Fail(TWCC_CAPUNSUPPORTED);
    case MSG_SET: {
        TW_ONEVALUE value{};
        if (!ReadSet(cap, value)) return Fail(TWCC_BADVALUE);
        if (!row) {
            g_pushed[cap->Cap] = value;
            return TWRC_SUCCESS;
        }
        if (!row->settable) return Fail(TWCC_CAPBADOPERATION);
        const TW_UINT32 v = row->itemType == TWTY_FIX32 ? value.Item : (value.Item & 0xFFFF);
        if (row->form == RANGE) {
            const auto s = static_cast<int32_t>(v);
            if (s < static_cast<int32_t>(row->values[0]) || s > static_cast<int32_t>(row->values[1]))
                return Fail(TWCC_BADVALUE);
            g_current[row->cap] = v;
            return TWRC_SUCCESS;
        }
        for (TW_UINT32 i = 0; i < row->count; ++i) {
            if (row->values[i] == v) {
                g_current[row->cap] = i;
                return TWRC_SUCCESS;
            }
        }
        return Fail(TWCC_BADVALUE);
    }
    case MSG_RESET:
        if (row) {
            g_current.erase(row->cap);
            return TWRC_SUCCESS;
        }
        if (g_pushed.erase(cap->Cap)) return TWRC_SUCCESS;
        return Fail(TWCC_CAPUNSUPPORTED);
    default: return Fail(TWCC_CAPBADOPERATION);
    }
}

// ---- memory transfers ----

constexpr TW_UINT32 kPageWidth = 64, kPageHeight = 48;

struct Batch {
    int pages = 0;      // pages of the batch
    int next = 0;       // the page being transferred
    TW_UINT32 sent = 0;  // bytes of it sent
    int sides = 2;
    int multifeedSheet = 0;
    int stripDelayMs = 0;
} g_batch;
std::atomic<bool> g_readCancel{false};
std::atomic<int> g_disableCount{0};

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

bool Grey() {
    const auto it = g_pushed.find(ICAP_PIXELTYPE);
    return it != g_pushed.end() && (it->second.Item & 0xFFFF) == TWPT_GRAY;
}
TW_UINT32 BytesPerRow() { return kPageWidth * (Grey() ? 1 : 3); }
TW_UINT32 PageBytes() { return BytesPerRow() * kPageHeight; }
int PagesLeft() { return std::max(0, g_batch.pages - g_batch.next); }

TW_UINT16 EnableDs() {
    if (FailRequested("ENABLEDS")) return Fail(TWCC_OPERATIONERROR);
    g_batch = Batch{};
    g_batch.sides = EnvInt("KORVANE_SCANCTL_DOUBLE_SIDES", 2) == 1 ? 1 : 2;
    g_batch.pages = EnvInt("KORVANE_SCANCTL_DOUBLE_SHEETS", 0) * g_batch.sides;
    g_batch.multifeedSheet = EnvInt("KORVANE_SCANCTL_DOUBLE_MULTIFEED", 0);
    g_batch.stripDelayMs = EnvInt("KORVANE_SCANCTL_DOUBLE_STRIP_DELAY_MS", 0);
    g_readCancel = false;
    if (PagesLeft() > 0 && g_entry.DSM_Entry) {
        TW_IDENTITY self{};
        g_entry.DSM_Entry(&self, nullptr, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr);
    }
    return TWRC_SUCCESS;
}

TW_UINT16 MemXfer(TW_IMAGEMEMXFER* x) {
    if (!x || !x->Memory.TheMem) return Fail(TWCC_BADVALUE);
    if (g_batch.stripDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(g_batch.stripDelayMs));
    if (g_readCancel.exchange(false)) {
        g_lastCondition = TWCC_OPERATIONERROR;
        return TWRC_CANCEL;
    }
    if (PagesLeft() == 0) return Fail(TWCC_SEQERROR);
    const TW_UINT32 row = BytesPerRow();
    const TW_UINT32 rowsLeft = (PageBytes() - g_batch.sent) / row;
    const TW_UINT32 rows = std::min(rowsLeft, std::max<TW_UINT32>(1, x->Memory.Length / row));
    auto* out = static_cast<uint8_t*>(x->Memory.TheMem);
    const TW_UINT32 firstRow = g_batch.sent / row;
    for (TW_UINT32 r = 0; r < rows; ++r)
        std::memset(out + r * row, (g_batch.next * 16 + static_cast<int>(firstRow + r)) & 0xFF, row);
    x->Compression = TWCP_NONE;
    x->BytesPerRow = row;
    x->Columns = kPageWidth;
    x->Rows = rows;
    x->XOffset = 0;
    x->YOffset = firstRow;
    x->BytesWritten = rows * row;
    g_batch.sent += rows * row;
    return g_batch.sent >= PageBytes() ? TWRC_XFERDONE : TWRC_SUCCESS;
}

TW_UINT16 ImageInfo(TW_IMAGEINFO* info) {
    if (!info) return Fail(TWCC_BADVALUE);
    *info = TW_IMAGEINFO{};
    info->XResolution.Whole = info->YResolution.Whole = 300;
    info->ImageWidth = kPageWidth;
    info->ImageLength = kPageHeight;
    const bool grey = Grey();
    info->SamplesPerPixel = grey ? 1 : 3;
    info->BitsPerSample[0] = 8;
    if (!grey) info->BitsPerSample[1] = info->BitsPerSample[2] = 8;
    info->BitsPerPixel = grey ? 8 : 24;
    info->PixelType = grey ? TWPT_GRAY : TWPT_RGB;
    info->Compression = TWCP_NONE;
    return TWRC_SUCCESS;
}

TW_HANDLE NewHandle(const void* bytes, TW_UINT32 size) {
    if (!g_entry.DSM_MemAllocate || !g_entry.DSM_MemLock) return nullptr;
    TW_HANDLE h = g_entry.DSM_MemAllocate(size);
    if (!h) return nullptr;
    if (auto* p = static_cast<uint8_t*>(g_entry.DSM_MemLock(h))) {
        std::memset(p, 0, size);
        if (bytes) std::memcpy(p, bytes, std::strlen(static_cast<const char*>(bytes)));
        if (g_entry.DSM_MemUnlock) g_entry.DSM_MemUnlock(h);
    }
    return h;
}

TW_UINT16 ExtImageInfo(TW_EXTIMAGEINFO* ext) {
    if (!ext) return Fail(TWCC_BADVALUE);
    const int n = g_batch.next;
    for (TW_UINT32 i = 0; i < ext->NumInfos; ++i) {
        TW_INFO& info = ext->Info[i];
        info.NumItems = 1;
        info.ReturnCode = TWRC_SUCCESS;
        switch (info.InfoID) {
        case TWEI_PAGESIDE: info.ItemType = TWTY_UINT16, info.Item = g_batch.sides == 2 && n % 2 ? 2 : 1; break;
        case TWEI_DOCUMENTNUMBER: info.ItemType = TWTY_UINT32, info.Item = 1; break;
        case TWEI_PAGENUMBER:
        case TWEI_FRAMENUMBER: info.ItemType = TWTY_UINT32, info.Item = static_cast<TW_UINTPTR>(n + 1); break;
        case TWEI_CAMERA:
            info.ItemType = TWTY_STR255;
            info.Item = reinterpret_cast<TW_UINTPTR>(NewHandle("/Camera_Gray", 256));
            break;
        case 0x8000: info.ItemType = TWTY_UINT16, info.Item = 0; break;
        case TWEI_FRAME:
            info.ItemType = TWTY_FRAME;
            info.Item = reinterpret_cast<TW_UINTPTR>(NewHandle("", 16));
            break;
        default:
            info.NumItems = 0;
            info.ReturnCode = TWRC_INFONOTSUPPORTED;
            info.Item = 0;
            break;
        }
    }
    return TWRC_SUCCESS;
}

TW_UINT16 Pending(TW_UINT16 msg, TW_PENDINGXFERS* p) {
    if (!p) return Fail(TWCC_BADVALUE);
    if (msg == MSG_ENDXFER) {
        if (PagesLeft() > 0) ++g_batch.next;
        g_batch.sent = 0;
    } else if (msg == MSG_RESET) {
        g_batch.next = g_batch.pages;
    } else {
        return Fail(TWCC_BADPROTOCOL);
    }
    p->Count = static_cast<TW_UINT16>(PagesLeft());
    p->EOJ = 0;
    return TWRC_SUCCESS;
}


}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT,
                                                                     TW_UINT16 MSG, void* data) {
    if (!origin || (DG != DG_CONTROL && DG != DG_IMAGE)) return Fail(TWCC_BADPROTOCOL);
    if (DAT == 0x8013 && MSG == MSG_SET) {  // read cancel: passes whatever else runs
        g_readCancel = true;
        return TWRC_SUCCESS;
    }
    if (DG == DG_IMAGE) {
        g_lastCondition = TWCC_SUCCESS;
        if (DAT == DAT_IMAGEMEMXFER && MSG == MSG_GET) return MemXfer(static_cast<TW_IMAGEMEMXFER*>(data));
        if (DAT == DAT_IMAGEINFO && MSG == MSG_GET) return ImageInfo(static_cast<TW_IMAGEINFO*>(data));
        if (DAT == DAT_EXTIMAGEINFO && MSG == MSG_GET) return ExtImageInfo(static_cast<TW_EXTIMAGEINFO*>(data));
        return Fail(TWCC_BADPROTOCOL);
    }
    if (DAT == DAT_STATUS && MSG == MSG_GET) {
        if (!data) return TWRC_FAILURE;
        static_cast<TW_STATUS*>(data)->ConditionCode = g_lastCondition;
        return TWRC_SUCCESS;
    }
    g_lastCondition = TWCC_SUCCESS;
    if (DAT == 0x8004 && MSG == MSG_SET) {
        if (FailRequested("SCANNERINFO")) return Fail(TWCC_OPERATIONERROR);
        if (data) std::memcpy(&g_scannerId, data, 2);
        return TWRC_SUCCESS;
    }
    if (DAT == DAT_ENTRYPOINT && MSG == MSG_SET) {
        if (FailRequested("ENTRYPOINT") || !data) return Fail(TWCC_OPERATIONERROR);
        std::memcpy(&g_entry, data, sizeof g_entry);
        return TWRC_SUCCESS;
    }
    if (DAT == DAT_IDENTITY && MSG == MSG_OPENDS) {
        if (FailRequested("OPENDS")) return Fail(TWCC_OPERATIONERROR);
        g_current.clear();
        g_pushed.clear();
        return TWRC_SUCCESS;
    }
    if (DAT == DAT_IDENTITY && MSG == MSG_CLOSEDS) return TWRC_SUCCESS;
    if (DAT == 0x8009 && MSG == MSG_GET) {  // DAT_EXT_INQUIRY2
        if (!data) return Fail(TWCC_BADVALUE);
        std::memset(data, 0, 100);
        return TWRC_SUCCESS;
    }
    if (DAT == 0x8015 && MSG == MSG_GET) {  // DAT_EXT_HWSTATUS_VONDRA
        if (!data) return Fail(TWCC_BADVALUE);
        if (FailRequested("HWSTATUS")) return Fail(TWCC_OPERATIONERROR);
        auto* record = static_cast<uint8_t*>(data);
        std::memset(record, 0, 32);
        if (const char* env = std::getenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS")) {
            char* rest = nullptr;
            record[3] = static_cast<uint8_t>(std::strtoul(env, &rest, 10));
            if (rest && *rest == ',') record[4] = static_cast<uint8_t>(std::strtoul(rest + 1, nullptr, 10));
        }
        // A double-fed sheet of the batch: hardware error 'U', hardware status bit 0.
        const int sheet = g_batch.next / g_batch.sides + 1;
        if (g_batch.multifeedSheet == sheet) {
            record[7] = 'U';
            record[6] = 1;
        }
        std::lock_guard<std::mutex> g(g_panelLock);
        if (g_panel) record[4] = g_panel;
        if (g_panelAnswers && --g_panelAnswers == 0) g_panel = 0;
        ++g_hwStatusCalls;
        return TWRC_SUCCESS;
    }
    if (DAT == DAT_CAPABILITY) return Capability(MSG, static_cast<TW_CAPABILITY*>(data));
    // Device state.
    if (DAT == 0x8012 && MSG == MSG_GET) {  // DAT_EXT_EEPROMDATA: {u32 size, buffer}
        if (!data) return Fail(TWCC_BADVALUE);
        TW_UINT32 size = 0;
        void* buffer = nullptr;
        std::memcpy(&size, data, 4);
        std::memcpy(&buffer, static_cast<uint8_t*>(data) + sizeof(void*), sizeof buffer);
        if (!buffer) return Fail(TWCC_BADVALUE);
        const char* env = std::getenv("KORVANE_SCANCTL_DOUBLE_EEPROM");
        std::memset(buffer, env ? static_cast<int>(std::strtoul(env, nullptr, 10)) : 0, size);
        return TWRC_SUCCESS;
    }
    if (DAT == 0x8003 && (MSG == MSG_GET || MSG == MSG_SET)) {  // DAT_EXT_ENDORSER
        if (!data) return Fail(TWCC_BADVALUE);
        std::lock_guard<std::mutex> g(g_panelLock);
        if (MSG == MSG_GET) std::memcpy(data, g_endorser, sizeof g_endorser);
        else std::memcpy(g_endorser, data, sizeof g_endorser);
        return TWRC_SUCCESS;
    }
    if (DAT == DAT_SETUPMEMXFER && MSG == MSG_GET) {
        if (!data) return Fail(TWCC_BADVALUE);
        *static_cast<TW_SETUPMEMXFER*>(data) = TW_SETUPMEMXFER{256, 65536, 1024};
        return TWRC_SUCCESS;
    }
    if (DAT == DAT_USERINTERFACE && MSG == MSG_ENABLEDS) return EnableDs();
    if (DAT == DAT_USERINTERFACE && MSG == MSG_DISABLEDS) {
        ++g_disableCount;
        return TWRC_SUCCESS;
    }
    if (DAT == DAT_PENDINGXFERS) return Pending(MSG, static_cast<TW_PENDINGXFERS*>(data));
    if ((DAT == 0x8002 || DAT == 0x800D || DAT == 0x800C) && MSG == MSG_GET) {  // status records
        if (!data) return Fail(TWCC_BADVALUE);
        std::memset(data, 0, DAT == 0x800C ? 12 : DAT == 0x800D ? 6 : 4);
        return TWRC_SUCCESS;
    }
    return Fail(TWCC_BADPROTOCOL);
}

// The imprinter record as the source last set it (104 bytes into out).
extern "C" __attribute__((visibility("default"))) void ScanctlDoubleEndorserRecord(uint8_t* out) {
    std::lock_guard<std::mutex> g(g_panelLock);
    std::memcpy(out, g_endorser, sizeof g_endorser);
}

// The number of MSG_DISABLEDS received since the library was loaded.
extern "C" __attribute__((visibility("default"))) int ScanctlDoubleDisableCount() { return g_disableCount.load(); }

extern "C" __attribute__((visibility("default"))) uint32_t ScanctlDoubleSetPanel(uint8_t value, uint32_t answers) {
    std::lock_guard<std::mutex> g(g_panelLock);
    g_panel = value;
    g_panelAnswers = value ? answers : 0;
    return g_hwStatusCalls;
}
extern "C" __attribute__((visibility("default"))) uint32_t ScanctlDoubleCapabilityGets() {
    return g_capabilityGets.load();
}
extern "C" __attribute__((visibility("default"))) uint32_t ScanctlDoubleHwStatusCalls() {
    std::lock_guard<std::mutex> g(g_panelLock);
    return g_hwStatusCalls;
}
