// The extended image information of every output image: the device's own
// entries for the raw page, the pipeline's results for the page, the
// source's counters, camera names, blank-page, patch-code, barcode,
// adjustment and endorser items.
#include "source/engine/ScanEngine.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapabilityLookupLock.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/DataSourceServices.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/PipelineBinding.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// TWEI_DESKEWSTATUS of a page by its crop state (page byte 64): cropped
// straight is TWDSK_SUCCESS; a page on which the pipeline found no document
// to straighten and cut (state 3) went on uncropped, which the application
// is told by TWDSK_FAIL; otherwise the device's word stands.
void DeskewStatusOfCrop(TW_INFO& e, const OnxipPageInfo& info) {
    if (info.bytes64[0] == 2) e.Item = TWDSK_SUCCESS;
    if (info.bytes64[0] == 3) e.Item = TWDSK_FAIL;
}

using engine_caps::ReadNumber;

// Brightness values of the levels 1-100; contrast uses them negated.
constexpr int16_t kLevelValues[100] = {
    127,  123,  120,  118,  115,  112,  110,  107,  105,  102,  100,  97,   94,   92,   89,   86,   84,
    81,   79,   76,   74,   71,   69,   66,   63,   61,   58,   56,   53,   51,   48,   46,   44,   41,
    38,   35,   33,   30,   28,   25,   23,   20,   18,   15,   13,   10,   8,    5,    2,    0,    -2,
    -5,   -8,   -10,  -13,  -15,  -18,  -20,  -23,  -25,  -28,  -30,  -33,  -35,  -38,  -41,  -44,  -46,
    -48,  -51,  -53,  -56,  -58,  -61,  -63,  -66,  -69,  -71,  -74,  -76,  -79,  -81,  -84,  -86,  -89,
    -92,  -94,  -97,  -100, -102, -105, -107, -110, -112, -115, -118, -120, -123, -125, -127,
};

// The counter specifiers the endorser text may hold, with their formats.
constexpr struct {
    // The d after the conversion belongs to the placeholder and is replaced with it; format
    // therefore lacks it.
    const char* spec;
    const char* format;
    int digits;
} kCounterSpecs[] = {{"%03ud", "%03u", 3}, {"%04ud", "%04u", 4}, {"%05ud", "%05u", 5},
                     {"%06ud", "%06u", 6}, {"%07ud", "%07u", 7}, {"%08ud", "%08u", 8}};

// The text with its first counter specifier replaced by counter (brought
// into 0 .. 10^N - 1 when wrap is set).
std::string ExpandCounter(const std::string& text, int64_t counter, bool wrap) {
    // The kinds are tried in table order, not text order: in "%05ud-%03ud" the three-digit one is
    // replaced, and the other stays as text.
    for (const auto& s : kCounterSpecs) {
        const size_t at = text.find(s.spec);
        if (at == std::string::npos) continue;
        int64_t limit = 1;
        for (int i = 0; i < s.digits; ++i) limit *= 10;
        // The limit is added or subtracted once: with three digits it is 1000, so 1002 becomes 2
        // and -1 becomes 999.
        if (wrap) {
            if (counter >= limit) counter -= limit;
            if (counter < 0) counter += limit;
        }
        char digits[16];
        FormatCounterText(digits, s.format, static_cast<uint32_t>(counter));
        return text.substr(0, at) + digits + text.substr(at + std::strlen(s.spec));
    }
    return text;
}

// A new zeroed global block holding bytes; null with the last error set.
plat::HGLOBAL NewBlock(size_t size, const void* bytes = nullptr, size_t count = 0) {
    // GPTR memory is fixed and zeroed: the handle can be used as a pointer, and a text shorter
    // than the block ends in a zero.
    plat::HGLOBAL block = plat::GlobalAlloc(plat::GPTR, size);
    if (block && bytes && count) std::memcpy(block, bytes, std::min(size, count));
    return block;
}

// Fills the record's entries in order, with the error triple of the build.
class EntryWriter {
public:
    EntryWriter(TW_EXTIMAGEINFO* record, const TW_EXTIMAGEINFO* device, EngineError* err)
        : record_(record), device_(device), err_(err) {}
    // The device's entry of id, copied into the next place; null when the
    // device did not report it.
    TW_INFO* CopyDevice(TW_UINT16 id) {
        const int at = FindExtImageInfo(id, device_);
        // An entry that is absent, that the device marked as failed or that finds the record full
        // takes no place, so later entries close up.
        if (at < 0 || device_->Info[at].ReturnCode != TWRC_SUCCESS || next_ >= record_->NumInfos) return nullptr;
        TW_INFO& info = record_->Info[next_++];
        info = device_->Info[at];
        if (IsExtImageInfoByHandle(info)) info.Item = 0;  // a handle of our own is put in by the caller
        return &info;
    }
    // Looks at the device's entry without using a place in the record, for callers that work out a
    // value of their own from it.
    const TW_INFO* Device(TW_UINT16 id) const {
        const int at = FindExtImageInfo(id, device_);
        return at >= 0 && device_->Info[at].ReturnCode == TWRC_SUCCESS ? &device_->Info[at] : nullptr;
    }
    // Gives null and drops the entry when the record is full. The type, count and return code are
    // the caller's responsibility; nothing is checked here.
    TW_INFO* Own(TW_UINT16 id, TW_UINT16 type, TW_UINT16 count, TW_UINTPTR item, TW_UINT16 rc = TWRC_SUCCESS) {
        if (next_ >= record_->NumInfos) return nullptr;
        TW_INFO& info = record_->Info[next_++];
        info.InfoID = id;
        info.ItemType = type;
        info.NumItems = count;
        info.ReturnCode = rc;
        info.Item = item;
        return &info;
    }
    // The result is false throughout, so a caller can fill in the error and leave in one
    // statement.
    bool Fail(uint32_t cls, uint32_t code, uint32_t location) {
        if (err_) *err_ = {cls, code, location};
        return false;
    }
    // Must directly follow the failed allocation, before another call can change the last error.
    bool NoMemory(uint32_t location) { return Fail(3, plat::GetLastError(), location); }
    // Next and SetNext hand the position to helpers that write to the record by index, and take it
    // back from them.
    uint32_t Next() const { return next_; }
    void SetNext(uint32_t next) { next_ = next; }

private:
    TW_EXTIMAGEINFO* record_;
    const TW_EXTIMAGEINFO* device_;
    EngineError* err_;
    // Index of the next free entry, which is also the number filled so far.
    uint32_t next_ = 0;
};

// kind must be exactly one of these bits; 0 or a combination gives an empty name, and
// CopyCameraEntry then delivers an empty 256-byte block.
const char* CameraName(uint32_t kind, bool back) {
    switch (kind) {
    case 4: return back ? "/Camera_Color_Rear" : "/Camera_Color_Front";
    case 8: return back ? "/Camera_Grayscale_Rear" : "/Camera_Grayscale_Front";
    case 16: return back ? "/Camera_Bitonal_Rear" : "/Camera_Bitonal_Front";
    default: return "";
    }
}

// The camera entry (the device's, with a 256-byte name block of the
// image's kind and side) and the frame entry (the device's, with a copy of
// its 16-byte frame). False when a block could not be had (the error at
// its location).
bool CopyCameraEntry(EntryWriter& w, uint32_t kind, bool back, uint32_t location) {
    if (TW_INFO* e = w.CopyDevice(TWEI_CAMERA)) {
        const char* name = CameraName(kind, back);
        plat::HGLOBAL block = NewBlock(256, name, std::strlen(name));
        if (!block) return w.NoMemory(location);
        e->Item = reinterpret_cast<TW_UINTPTR>(block);
    }
    return true;
}

// The device's frame is the area scanned; the page delivered may be smaller
// (cut to its document by the pipeline) or turned. The frame keeps its left
// and top edges and takes the delivered image's width and length, in the
// current unit (the Y resolution's share of the image's resolution for the
// length). A unit it cannot convert, or an image without a size, leaves the
// device's frame.
void FitFrameToImage(CTWAINDS_Vondra* owner, const OnxipImageInfo& image, TW_FRAME& frame) {
    // An unreadable unit becomes -1, which the range check below turns away.
    const int32_t units = engine_caps::ReadNumberOr(owner, ICAP_UNITS, -1);
    if (units < TWUN_INCHES || units > TWUN_PIXELS || image.width == 0 || image.height == 0 || image.dpi == 0) return;
    const float xDpi = image.dpi;
    // image.dpi is the horizontal resolution. With 300 dpi and capabilities of X 300 and Y 600,
    // yDpi is 600, so 6600 rows are 11 inches long. If the capabilities can't be read, both
    // directions use image.dpi.
    float x = 0, y = 0, yDpi = xDpi;
    if (engine_caps::ReadFix32(owner, ICAP_XRESOLUTION, x) && engine_caps::ReadFix32(owner, ICAP_YRESOLUTION, y) &&
        x > 0 && y > 0)
        yDpi = xDpi * y / x;
    const float width = ConvertUnits(static_cast<float>(image.width), TWUN_PIXELS, units, xDpi);
    const float length = ConvertUnits(static_cast<float>(image.height), TWUN_PIXELS, units, yDpi);
    // A left edge at 0.5 inch and a width of 2550 pixels at 300 dpi put the right edge at 0.5 +
    // 8.5 = 9 inches.
    frame.Right = FloatToFIX32(FIX32ToFloat(frame.Left) + width);
    frame.Bottom = FloatToFIX32(FIX32ToFloat(frame.Top) + length);
}

bool CopyFrameEntry(EntryWriter& w, CTWAINDS_Vondra* owner, const OnxipImageInfo& image, uint32_t location) {
    if (const TW_INFO* device = w.Device(TWEI_FRAME)) {
        TW_INFO* e = w.CopyDevice(TWEI_FRAME);
        TW_FRAME frame{};
        // Without a device frame to read, the entry still gets a block, holding an all-zero frame.
        if (device->Item) {
            std::memcpy(&frame, reinterpret_cast<const void*>(device->Item), sizeof frame);
            FitFrameToImage(owner, image, frame);
        }
        plat::HGLOBAL block = NewBlock(16, &frame, sizeof frame);
        if (!block) return w.NoMemory(location);
        e->Item = reinterpret_cast<TW_UINTPTR>(block);
    }
    return true;
}

// TWEI_DESKEWSTATUS: the device's entry, or, when the device did not report
// one (the pipeline straightens the page, as with ICAP_AUTOMATICDESKEW or
// barcode detection), the pipeline's own result once it cropped the page
// straight (byte 64 is 2) or found no document to do it by (3).
void DeskewStatusEntry(EntryWriter& w, const OnxipPageInfo& info) {
    if (TW_INFO* e = w.CopyDevice(TWEI_DESKEWSTATUS)) {
        DeskewStatusOfCrop(*e, info);
    } else if (info.bytes64[0] == 2 || info.bytes64[0] == 3) {
        w.Own(TWEI_DESKEWSTATUS, TWTY_UINT32, 1, info.bytes64[0] == 2 ? TWDSK_SUCCESS : TWDSK_FAIL);
    }
}

}  // namespace

// Translates the pipeline's barcode kind into the value reported in TWEI_BARCODETYPE. For an
// unlisted kind -1 is returned, which makes AddBarcodeExtImageInfo withhold the types of the whole
// image.
int BarcodeKindToTwain(int kind) {
    switch (kind) {
    case 1: return 9;
    case 2: return 10;
    case 3: return 7;
    case 4: return 6;
    case 5: return 1;
    case 6: return 0;
    case 7: return 4;
    case 17: return 20;
    case 18: return 12;
    case 19: return 0x8002;
    default: return -1;
    }
}

// Returns -128 as the error mark, which can't collide with a result because the table stays within
// -127 to 127, negated or not. Level 1 gives 127 and level 100 gives -127; brightness mode 1 swaps
// the signs.
int16_t CScanEngine::BrightnessLevelToValue(int level, EngineError* err) {
    if (level < 1 || level > 100) {
        if (err) *err = {2, 2051, 401136};
        return -128;
    }
    int32_t mode = 0;
    if (!ReadNumber(owner, ICAP_EXT_BRIGHTNESSMODE, mode)) {
        if (err) *err = {8, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), 401145};
        return -128;
    }
    const int16_t v = kLevelValues[level - 1];
    return mode == 1 ? static_cast<int16_t>(-v) : v;
}

// Uses the brightness table with the sign turned round, whatever the brightness mode: level 1
// gives -127 and level 100 gives 127. As there, -128 marks a level outside 1 to 100.
int16_t CScanEngine::ContrastLevelToValue(int level, EngineError* err) {
    if (level < 1 || level > 100) {
        if (err) *err = {2, 2051, 401190};
        return -128;
    }
    return static_cast<int16_t>(-kLevelValues[level - 1]);
}

// Fills a new record in a fixed order and returns 0 with *out owning it, or 1 with *out null. The
// numbering in pageCounters moves on during the call, so it is meant to run once for each output
// image, in output order.
int CScanEngine::BuildPageExtImageInfo(const RawPageRecord& raw, const DeviceXferRecord& xfer, uint32_t page,
                                       const OnxipPageInfo& info, const OnxipImageInfo& image, uint32_t index,
                                       uint32_t count, bool mode7, TW_EXTIMAGEINFO** out, EngineError* err) {
    *out = nullptr;
    const OnxipEntryTable& api = OnxipEntries();
    int32_t split = 0;
    if (!ReadNumber(owner, ICAP_EXT_SPLITIMAGE, split)) {
        if (err) *err = {8, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), 399516};
        return 1;
    }
    const uint32_t entries = CountExtImageInfoInUse(EXTINFO_USE_PAGE);
    auto* record = static_cast<TW_EXTIMAGEINFO*>(plat::GlobalAlloc(plat::GPTR, GetExtImageInfoBytes(EXTINFO_USE_PAGE)));
    if (!record) {
        if (err) *err = {3, plat::GetLastError(), 399534};
        return 1;
    }
    // The block was sized for the same use as this count, and EntryWriter relies on NumInfos as
    // its upper bound, so it must be set before the first entry.
    record->NumInfos = entries;
    EntryWriter w(record, raw.extInfo, err);
    auto failed = [&]() {
        clearExtImageInfo(&record);
        return 1;
    };
    const bool back = info.side == 1;
    // A page has three streams; a higher index gives kind 0 and with it an empty camera name.
    const uint32_t kind = index < 3 ? info.streams[index].outputKindMask : 0;
    // Several images can come from one page, so the page, paper and endorser counters wait for its
    // last one.
    const bool lastImage = mode7 || index + 1 >= count;
    // With split 1 the two halves share one page number: the first has morePagesFollow set and
    // leaves the counter alone, the second moves it on.
    const bool sheetCounts = split == 0 || (split == 1 && info.morePagesFollow == 0);
    EngineError jobErr{};
    // The error is put aside: a job kind that can't be read does not stop the record, unlike the
    // output area mode further down.
    const int jobKind = GetJobControlKind(&jobErr.cls, &jobErr.code, &jobErr.location);
    // With job kind 3, an end of job reported by the transfer makes the counters skip one number.
    const uint32_t step = jobKind == 3 && xfer.pending.EOJ == 1 ? 2 : 1;
    int32_t blankResult = 0;
    // The entry point may be absent from the pipeline's table; the result then stays 0 and the
    // page is no blank candidate.
    if (api.GetPageParamInt32Ex) api.GetPageParamInt32Ex(page, index, 0x20083, &blankResult);
    const bool blankCandidate = blankResult == 2 || blankResult == 3;

    // 1-3.
    DeskewStatusEntry(w, info);
    w.CopyDevice(TWEI_SKEWORIGINALANGLE);
    if (TW_INFO* e = w.CopyDevice(TWEI_DOCUMENTNUMBER)) e->Item = owner->m_DocumentNumber;
    // 4.
    if (TW_INFO* e = w.CopyDevice(TWEI_PAGENUMBER)) {
        // The image gets the current number; the counter moves only afterwards, for the next page.
        e->Item = pageCounters[0];
        if (sheetCounts && lastImage) pageCounters[0] += step;
    }
    // 5.
    if (TW_INFO* e = w.CopyDevice(TWEI_FRAMENUMBER)) {
        // On a split page the second half goes on counting where the first stopped. With two
        // images per half, the first half has frames 1 and 2, and the second has 0 + 2 + 1 = 3 and
        // 1 + 2 + 1 = 4.
        const bool firstHalfDone = split == 1 && info.morePagesFollow == 0;
        if (mode7)
            e->Item = firstHalfDone ? count + 1 : 1;
        else
            e->Item = firstHalfDone ? index + count + 1 : index + 1;
    }
    // 6.
    w.Own(TWEI_PAPERCOUNT, TWTY_UINT32, 1, pageCounters[1]);
    // In setting mode 2 only the back side moves the count, so front and back of a sheet report
    // the same paper number.
    if (sheetCounts && lastImage && (owner->getSettingMode() != 2 || back)) pageCounters[1] += step;
    // 7-8.
    w.CopyDevice(TWEI_PIXELFLAVOR);
    if (!CopyCameraEntry(w, kind, back, 399720)) return failed();
    // 9.
    if (!CopyFrameEntry(w, owner, image, 399763)) return failed();
    // 10.
    if (TW_INFO* e = w.CopyDevice(TWEI_PAGESIDE))
        if (info.twoTransfers == 1 || !snapshot.feederEnabled) e->Item = 1;
    // 11.
    const int32_t discard = engine_caps::ReadNumberOr(owner, ICAP_AUTODISCARDBLANKPAGES, -2);
    // 2 says that no judgement applies because automatic discarding (-1) is not set. Otherwise 1
    // marks a blank page and 0 one that is not treated as blank, which includes a candidate after
    // a cancelled transfer or one with job kind 2 and raw.values[1] at 1.
    uint32_t blank = 2;
    if (discard == -1)
        blank = blankCandidate && !transferCancelled && !(jobKind == 2 && raw.values[1] == 1) ? 1 : 0;
    w.Own(0x8801, TWTY_UINT32, 1, blank);
    // 12.
    uint32_t carrierPosition = 3;
    // Without a carrier sheet the entry stays 3. With one, split kinds 2, 3 and 4 become 1, 2 and
    // 4, and other kinds 0.
    if (snapshot.carrierSheetType != 0)
        carrierPosition = info.splitKind == 2 ? 1 : info.splitKind == 3 ? 2 : info.splitKind == 4 ? 4 : 0;
    w.Own(0x8805, TWTY_UINT32, 1, carrierPosition);
    // 13.
    uint32_t at = w.Next();
    // The helper writes to the record directly and moves at; without the SetNext that follows, the
    // next entry would overwrite the endorser texts.
    if (!AddEndorserExtImageInfo(at, record, raw, info, image, lastImage, err)) return failed();
    w.SetNext(at);
    EntryWriter& x = w;
    // 14.
    EngineError areaErr{};
    const int area = GetOutputAreaMode(&areaErr.cls, &areaErr.code, &areaErr.location);
    if (area == -1) {
        if (err) *err = areaErr;
        return failed();
    }
    int32_t sizeResult = 0;
    if (api.GetPageParamInt32Ex) api.GetPageParamInt32Ex(page, index, 0x30083, &sizeResult);
    // Results 2 to 4 become 1 to 3 and anything else 0; output area mode 2 reports 0 whatever the
    // pipeline says.
    x.Own(0x8802, TWTY_UINT16, 1, area == 2 ? 0 : (sizeResult >= 2 && sizeResult <= 4 ? sizeResult - 1 : 0));
    // 15.
    uint32_t stream = index <= 2 ? index + 1 : 1;
    // Read under the lookup lock: the application's transfer switches the
    // source's side under it while this runs on a pipeline worker.
    const int multi = [this] {
        std::lock_guard<std::recursive_mutex> hold(CapabilityLookupLock());
        return static_cast<int>(owner->getMultiImageMode());
    }();
    // With multi-image mode 1 or 2 in file mode, the index does not tell the stream, so the number
    // is taken from the source, and failing to read it fails the record.
    if (fileMode && (multi == 1 || multi == 2)) {
        int32_t v = 0;
        if (!engine_caps::ReadInternal(owner, INTERNAL_ICAP_STREAMNUMBER, v)) {
            x.Fail(3, plat::GetLastError(), 400189);
            return failed();
        }
        stream = static_cast<uint32_t>(v);
    }
    x.Own(0x8808, TWTY_UINT16, 1, stream);
    // 16.
    const bool separatorExcluded = IsPatchCodeSelected(info.patchCode, 8);
    // Blank candidates and excluded separators normally get no number. They keep one in three
    // cases: job kind 2 with raw.values[1] at 1, a blank page under discard mode 1, and a
    // separator while the counter is still 1.
    const bool counted = !(blankCandidate || separatorExcluded) || (jobKind == 2 && raw.values[1] == 1) ||
                         (blankCandidate && GetAutodiscardBlankPagesMode(owner) == 1) ||
                         (separatorExcluded && pageCounters[2] == 1);
    // An image left out reports 0 and uses up no number: page, dropped blank, page gives 1, 0, 2
    // when the counter starts at 1.
    x.Own(0x8809, TWTY_UINT32, 1, counted ? pageCounters[2] : 0);
    if (counted) ++pageCounters[2];
    // 17-18.
    const bool bitonal = kind == 16;
    int16_t w108 = 0, w112 = 0, w116 = 0, w120 = 0;
    // The variables are named after their offsets in the page information, bytes104 + 4 being byte
    // 108. Bitonal images use 108 and 112, other kinds 116 and 120.
    std::memcpy(&w108, info.bytes104 + 4, 2);
    std::memcpy(&w112, info.bytes104 + 8, 2);
    std::memcpy(&w116, info.bytes104 + 12, 2);
    std::memcpy(&w120, info.bytes104 + 16, 2);
    // The cast to 16 unsigned bits keeps a negative number from filling the upper part of Item: -5
    // is stored as 0xFFFB.
    x.Own(0x8803, TWTY_INT16, 1, static_cast<uint16_t>(bitonal ? w108 : w116));
    x.Own(0x8804, TWTY_INT16, 1, static_cast<uint16_t>(bitonal ? w112 : w120));
    // 19.
    if (snapshot.carrierSheetType != 0) {
        // With a carrier sheet the double-feed answer comes from the page information instead of
        // the device's entry. Without one the device's entry is passed on, or 0 if it reported
        // none.
        x.Own(0x8000, TWTY_UINT16, 1, PageCarriesDoubleFeed(info, false) ? 1 : 0);
    } else if (const TW_INFO* d = x.Device(0x8000)) {
        x.Own(0x8000, d->ItemType, d->NumItems, d->Item, d->ReturnCode);
    } else {
        x.Own(0x8000, TWTY_UINT16, 1, 0);
    }
    // 20.
    if (const TW_INFO* d = x.Device(0x8006)) {
        // The device's word and the pipeline's are combined: device value 1 stands; 2 becomes 1
        // when streak is at least 1; for other values the sign of streak decides, provided line
        // reduction is on and can be set. Device value 2 with streak 0 stays 2.
        int32_t streak = 0;
        if (api.GetPageParamInt32) api.GetPageParamInt32(page, 899, &streak);
        uint32_t value = 0;
        if (d->Item == 1)
            value = 1;
        else if (d->Item == 2)
            value = streak >= 1 ? 1 : 2;
        else if (engine_caps::ReadNumberOr(owner, ICAP_EXT_VERTICALLINEREDUCTION, 0) != 0 &&
                 IsSettableCapValue(owner, ICAP_EXT_VERTICALLINEREDUCTION, 1, 1.0f))
            value = streak > 0 ? 1 : streak < 0 ? 2 : 0;
        x.Own(0x8006, TWTY_UINT16, 1, value);
    }
    // 21.
    if (const TW_INFO* d = x.Device(0x8007)) x.Own(0x8007, d->ItemType, d->NumItems, d->Item, d->ReturnCode);
    // 22.
    const int twainPatch = PatchKindToTwain(info.patchCode);
    // A patch code is reported only if it was found, has a TWAIN value and is selected. Otherwise
    // the entry is still written, without items, so the application gets an explicit "not
    // available".
    if (info.patchCode > 0 && twainPatch >= 0 && IsPatchCodeSelected(info.patchCode, 1))
        x.Own(TWEI_PATCHCODE, TWTY_UINT32, 1, static_cast<uint32_t>(twainPatch));
    else
        x.Own(TWEI_PATCHCODE, TWTY_UINT32, 0, 0, TWRC_DATANOTAVAILABLE);
    // 23.
    const uint32_t after = AddBarcodeExtImageInfo(info, page, index, x.Next(), record, err);
    // Success returns the next free index, which can't be 0 after the entries written above, so 0
    // is free to mean failure.
    if (after == 0) return failed();
    if (AddAdjustmentExtImageInfo(info, after, record, err) != 0) return failed();
    *out = record;
    return 0;
}

// The shorter counterpart of BuildPageExtImageInfo for an assist page. It leaves pageCounters
// untouched: the page number stays the device's, and there are no paper count or endorser entries.
// Ownership of *out follows the same rule.
int CScanEngine::BuildAssistExtImageInfo(const AssistRawPageRecord& raw, const DeviceXferRecord&, uint32_t page,
                                         const OnxipPageInfo& info, const OnxipImageInfo& image, uint32_t index,
                                         TW_EXTIMAGEINFO** out, EngineError* err) {
    *out = nullptr;
    const OnxipEntryTable& api = OnxipEntries();
    auto* record = static_cast<TW_EXTIMAGEINFO*>(plat::GlobalAlloc(plat::GPTR, GetExtImageInfoBytes(EXTINFO_USE_PAGE)));
    if (!record) {
        if (err) *err = {3, plat::GetLastError(), 401263};
        return 1;
    }
    record->NumInfos = CountExtImageInfoInUse(EXTINFO_USE_PAGE);
    EntryWriter w(record, raw.extInfo, err);
    auto failed = [&]() {
        clearExtImageInfo(&record);
        return 1;
    };
    const bool back = info.side == 1;
    const uint32_t kind = index < 3 ? info.streams[index].outputKindMask : 0;
    DeskewStatusEntry(w, info);
    w.CopyDevice(TWEI_SKEWORIGINALANGLE);
    if (TW_INFO* e = w.CopyDevice(TWEI_DOCUMENTNUMBER)) e->Item = owner->m_DocumentNumber;
    w.CopyDevice(TWEI_PAGENUMBER);
    // The frame number is fixed at 1, whatever the index.
    if (TW_INFO* e = w.CopyDevice(TWEI_FRAMENUMBER)) e->Item = 1;
    w.CopyDevice(TWEI_PIXELFLAVOR);
    if (!CopyCameraEntry(w, kind, back, 401348)) return failed();
    if (!CopyFrameEntry(w, owner, image, 401391)) return failed();
    if (TW_INFO* e = w.CopyDevice(TWEI_PAGESIDE))
        if (info.twoTransfers == 1 || !snapshot.feederEnabled) e->Item = 1;
    int32_t blankResult = 0, sizeResult = 0;
    if (api.GetPageParamInt32Ex) {
        api.GetPageParamInt32Ex(page, index, 0x20083, &blankResult);
        api.GetPageParamInt32Ex(page, index, 0x30083, &sizeResult);
    }
    EngineError jobErr{};
    const int jobKind = GetJobControlKind(&jobErr.cls, &jobErr.code, &jobErr.location);
    uint32_t blank = 2;
    // The same three answers as for a normal page, except that a cancelled transfer has no
    // influence here.
    if (engine_caps::ReadNumberOr(owner, ICAP_AUTODISCARDBLANKPAGES, -2) == -1)
        blank = (blankResult == 2 || blankResult == 3) && !(jobKind == 2 && raw.values[1] == 1) ? 1 : 0;
    w.Own(0x8801, TWTY_UINT32, 1, blank);
    // Here the size result counts by itself; the output area mode is not consulted.
    w.Own(0x8802, TWTY_UINT16, 1, sizeResult >= 2 && sizeResult <= 4 ? sizeResult - 1 : 0);
    w.Own(0x8808, TWTY_UINT16, 1, index <= 2 ? index + 1 : 1);
    const bool bitonal = kind == 16;
    int16_t w108 = 0, w112 = 0, w116 = 0, w120 = 0;
    std::memcpy(&w108, info.bytes104 + 4, 2);
    std::memcpy(&w112, info.bytes104 + 8, 2);
    std::memcpy(&w116, info.bytes104 + 12, 2);
    std::memcpy(&w120, info.bytes104 + 16, 2);
    w.Own(0x8803, TWTY_INT16, 1, static_cast<uint16_t>(bitonal ? w108 : w116));
    w.Own(0x8804, TWTY_INT16, 1, static_cast<uint16_t>(bitonal ? w112 : w120));
    const int twainPatch = PatchKindToTwain(info.patchCode);
    if (info.patchCode > 0 && twainPatch >= 0 && IsPatchCodeSelected(info.patchCode, 1))
        w.Own(TWEI_PATCHCODE, TWTY_UINT32, 1, static_cast<uint32_t>(twainPatch));
    else
        w.Own(TWEI_PATCHCODE, TWTY_UINT32, 0, 0, TWRC_DATANOTAVAILABLE);
    // Barcode and adjustment entries come last because these helpers continue from the index they
    // are given; the second takes the index the first returns.
    const uint32_t after = AddBarcodeExtImageInfo(info, page, index, w.Next(), record, err);
    if (after == 0) return failed();
    if (AddAdjustmentExtImageInfo(info, after, record, err) != 0) return failed();
    *out = record;
    return 0;
}

// Adds up to two texts, the digital endorser's (0x8806) and the printed one, and moves at past
// them. It also keeps the printed counter going from sheet to sheet, so the printer part must see
// the images in output order.
bool CScanEngine::AddEndorserExtImageInfo(uint32_t& at, TW_EXTIMAGEINFO* record, const RawPageRecord& raw,
                                          const OnxipPageInfo& info, const OnxipImageInfo& image, bool lastImage,
                                          EngineError* err) {
    bool digital = false;
    // Only this switch is required. An unreadable printer or synchronisation setting counts as
    // off.
    if (!engine_caps::ReadBool(owner, ICAP_EXT_DIGITALENDORSERENABLED, digital)) {
        if (err) *err = {8, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), 399857};
        return false;
    }
    bool printer = false, synced = false;
    engine_caps::ReadBool(owner, CAP_PRINTERENABLED, printer);
    if (!engine_caps::ReadBool(owner, ICAP_EXT_ENDORSERSYNCHRONIZATION, synced)) synced = false;
    const int setting = owner->getSettingMode();
    const bool back = info.side == 1;
    auto put = [&](TW_UINT16 id, const std::string& text, uint32_t location) {
        // A full record is no error: the text is dropped and the build goes on.
        if (at >= record->NumInfos) return true;
        // At most 255 characters are copied, so the last byte of the zeroed block ends the string.
        plat::HGLOBAL block = NewBlock(256, text.c_str(), std::min<size_t>(text.size(), 255));
        if (!block) {
            if (err) *err = {3, plat::GetLastError(), location};
            return false;
        }
        TW_INFO& e = record->Info[at++];
        e = TW_INFO{id, TWTY_STR255, 1, {TWRC_SUCCESS}, reinterpret_cast<TW_UINTPTR>(block)};
        return true;
    };
    // Unsynchronised digital text goes on every image. Synchronised text needs the printer enabled
    // and the right side: the front in setting modes 0 and 2, the back in mode 1.
    if (digital &&
        (!synced || (printer && ((setting == 0 && !back) || (setting == 1 && back) || (setting == 2 && !back))))) {
        // When synchronised with the printer, the digital text uses the printer's wording. The
        // counter comes from the image's userWord and is not wrapped.
        const std::string text = printer && synced ? endorserText : endorserNextText;
        if (!put(0x8806, ExpandCounter(text, image.userWord, false), 399889)) return false;
    }
    if (printer) {
        int32_t stepValue = 0, start = 0;
        if (!ReadNumber(owner, ICAP_EXT_ENDORSERCOUNTERSTEP, stepValue)) {
            if (err) *err = {8, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), 399941};
            return false;
        }
        if (!engine_caps::ReadInternal(owner, INTERNAL_CAP_ENDORSER, start)) {
            if (err) *err = {8, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), 399950};
            return false;
        }
        // A count reported by the device becomes the new base and the steps restart from 0.
        // pageByte remembers this, so later pages without such an entry go on from pageWord
        // instead of the configured start.
        const int at8007 = FindExtImageInfo(0x8007, raw.extInfo);
        if (at8007 >= 0 && raw.extInfo->Info[at8007].ReturnCode == TWRC_SUCCESS) {
            pageWord = static_cast<uint32_t>(raw.extInfo->Info[at8007].Item);
            pageCounters[3] = 0;
            pageByte = 1;
        }
        // The step total is unsigned but read back as signed, so a negative step works: from base
        // 100 with step -1, the second sheet has 0xFFFFFFFF, read as -1, and prints 99.
        const int64_t counter = static_cast<int32_t>(pageCounters[3]) + (pageByte ? static_cast<int64_t>(pageWord) : start);
        if (!put(TWEI_ENDORSEDTEXT, ExpandCounter(endorserText, counter, true), 399972)) return false;
        // Moves on only after the last image of the last part of a page, and in setting mode 2
        // only on the back, so the images of one sheet carry the same number.
        if ((lastImage) && info.morePagesFollow == 0 && (setting != 2 || back))
            pageCounters[3] += static_cast<uint32_t>(stepValue);
    }
    return true;
}

// Writes the barcode entries from index k on and returns the index after them, or 0 on failure. An
// image without barcodes still gets its entries, mostly marked as not available.
uint32_t CScanEngine::AddBarcodeExtImageInfo(const OnxipPageInfo& info, uint32_t page, uint32_t index, uint32_t k,
                                             TW_EXTIMAGEINFO* record, EngineError* err) {
    const OnxipEntryTable& api = OnxipEntries();
    const uint8_t* results = nullptr;
    uint32_t n = 0;
    // The core hands out a copy of the result list; it is freed on every way out.
    struct CopyOwner {
        const OnxipEntryTable& api;
        void* block = nullptr;
        ~CopyOwner() {
            if (block && api.FreeMem) api.FreeMem(block);
        }
    } copy{api};
    // Byte 70 is signed: 1..127 codes found, -1 searched without a code,
    // -3 a resolution the search refused; only a count has results to read.
    if (static_cast<int8_t>(info.byte70) > 0) {
        void* block = nullptr;
        // The page information promised results, so failing to get them is an error, not an empty
        // list.
        if (!api.GetPageParamStructEx || api.GetPageParamStructEx(page, index, 383, &block) != ONXIP_OK || !block) {
            if (err) *err = {2, 2051, 400488};
            return 0;
        }
        copy.block = block;
        results = static_cast<const uint8_t*>(block);
        std::memcpy(&n, results + 4, 4);
    }
    constexpr size_t kResult = 4120;
    // The list has an 8-byte header with the count at 4, then results of 4120 bytes: length at 0,
    // rotation at 2, kind at 3, y at 4, x at 12 and text from 20. The second result starts at 8 +
    // 4120 = 4128.
    auto item = [&](uint32_t i) { return results + 8 + kResult * i; };
    std::vector<plat::HGLOBAL> made;
    auto fail = [&](uint32_t location) {
        if (err) *err = {3, plat::GetLastError(), location};
        for (plat::HGLOBAL h : made) plat::GlobalFree(h);
        for (uint32_t i = k; i < record->NumInfos; ++i) record->Info[i] = TW_INFO{};
        return 0u;
    };
    auto put = [&](TW_UINT16 id, TW_UINT16 type, TW_UINT16 count, TW_UINTPTR value, TW_UINT16 rc) {
        // Entries that no longer fit are dropped without an error, and k stays at the end of the
        // record.
        if (k < record->NumInfos) record->Info[k++] = TW_INFO{id, type, count, {rc}, value};
    };
    // Values of n 32-bit items: inline when they fit, else a handle.
    auto values = [&](TW_UINT16 id, const std::vector<uint32_t>& v, uint32_t location) {
        // An empty list still takes its place as "not available". One value is stored in Item
        // itself; from two on, Item holds the handle of a block.
        if (v.empty()) return put(id, TWTY_UINT32, 0, 0, TWRC_DATANOTAVAILABLE), true;
        if (v.size() == 1) return put(id, TWTY_UINT32, 1, v[0], TWRC_SUCCESS), true;
        plat::HGLOBAL block = NewBlock(v.size() * 4, v.data(), v.size() * 4);
        if (!block) return false;
        made.push_back(block);
        put(id, TWTY_UINT32, static_cast<TW_UINT16>(v.size()), reinterpret_cast<TW_UINTPTR>(block), TWRC_SUCCESS);
        (void)location;
        return true;
    };
    // 1.
    if (n == 0)
        put(TWEI_BARCODECOUNT, TWTY_UINT32, 0, 0, TWRC_DATANOTAVAILABLE);
    else
        put(TWEI_BARCODECOUNT, TWTY_UINT32, 1, n, TWRC_SUCCESS);
    // 2.
    std::vector<uint32_t> types;
    // One kind without a TWAIN value drops the whole list, since a partial one would no longer
    // match the other entries by position.
    bool allKnown = true;
    for (uint32_t i = 0; i < n; ++i) {
        const int t = BarcodeKindToTwain(item(i)[3]);
        if (t < 0) allKnown = false;
        types.push_back(static_cast<uint32_t>(t));
    }
    if (!allKnown) types.clear();
    if (!values(TWEI_BARCODETYPE, types, 400533)) return fail(400533);
    // 3.
    std::vector<uint32_t> lengths;
    for (uint32_t i = 0; i < n; ++i) {
        int16_t len = 0;
        std::memcpy(&len, item(i), 2);
        // The stored length is a signed 16-bit number; a negative one counts as 0 so that it can't
        // turn into a huge unsigned length.
        lengths.push_back(static_cast<uint32_t>(std::max<int16_t>(len, 0)));
    }
    if (n == 0)
        put(TWEI_BARCODETEXTLENGTH, TWTY_UINT32, 1, 0, TWRC_SUCCESS);
    else if (!values(TWEI_BARCODETEXTLENGTH, lengths, 400610))
        return fail(400610);
    // 4.
    if (n == 0) {
        put(TWEI_BARCODETEXT, TWTY_HANDLE, 0, 0, TWRC_DATANOTAVAILABLE);
    } else {
        // The texts are joined without separators, and the application splits them by the lengths
        // entry: "ABC" and "12" give "ABC12" with lengths 3 and 2. No more than the 4100 text
        // bytes of a result are read.
        std::string all;
        for (uint32_t i = 0; i < n; ++i)
            all.append(reinterpret_cast<const char*>(item(i) + 20), std::min<size_t>(lengths[i], kResult - 20));
        plat::HGLOBAL block = NewBlock(all.size() + 1, all.data(), all.size());
        if (!block) return fail(400670);
        made.push_back(block);
        put(TWEI_BARCODETEXT, TWTY_HANDLE, static_cast<TW_UINT16>(n), reinterpret_cast<TW_UINTPTR>(block), TWRC_SUCCESS);
    }
    // 5.
    std::vector<uint32_t> xs, ys;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t x = 0, y = 0;
        std::memcpy(&y, item(i) + 4, 4);
        std::memcpy(&x, item(i) + 12, 4);
        xs.push_back(x);
        ys.push_back(y);
    }
    if (!values(TWEI_BARCODEX, xs, 400711)) return fail(400711);
    if (!values(TWEI_BARCODEY, ys, 400769)) return fail(400769);
    // 6.
    put(TWEI_BARCODECONFIDENCE, TWTY_UINT32, 0, 0, TWRC_INFONOTSUPPORTED);
    // 7.
    std::vector<uint32_t> rotations;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t r = item(i)[2];
        // Rotations 1 to 4 become TWAIN's 0 to 3; any other value is reported as 4, orientation
        // unknown.
        rotations.push_back(r >= 1 && r <= 4 ? r - 1u : 4u);
    }
    if (!values(TWEI_BARCODEROTATION, rotations, 400838)) return fail(400838);
    return k;
}

// Writes one entry, 0x880A, whose block lists the image adjustments as tag, changed flag and
// value. Returns 0 on success and 1 with the error set.
int CScanEngine::AddAdjustmentExtImageInfo(const OnxipPageInfo& info, uint32_t at, TW_EXTIMAGEINFO* record,
                                           EngineError* err) {
    if (at >= record->NumInfos) return 0;
    // The adjustment fields are read by their byte offsets in the page information, copied out so
    // that alignment doesn't matter.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&info);
    auto u16 = [&](size_t off) {
        uint16_t v = 0;
        std::memcpy(&v, p + off, 2);
        return v;
    };
    // Used only while collecting: the compiler pads this struct for alignment, while the delivered
    // items are packed into 10 bytes.
    struct Tagged {
        uint32_t tag;
        uint16_t changed;
        uint32_t value;
    };
    std::vector<Tagged> values;
    // Gives the 32 bits of a TW_FIX32, so fractional values fit the same field as whole numbers.
    auto fix = [](float v) {
        const TW_FIX32 f = FloatToFIX32(v);
        uint32_t out = 0;
        std::memcpy(&out, &f, 4);
        return out;
    };
    // The three groups exclude one another, and this one wins if its bits are set. Each takes its
    // changed flag from a different bit, and if none applies the list stays empty.
    if (p[32] & 3) {
        const uint16_t changed = (p[32] >> 1) & 1;
        const int16_t brightness = BrightnessLevelToValue(u16(38), err);
        // A level outside 1 to 100 fails the whole record, with the error already set by the
        // conversion.
        if (brightness == -128) return 1;
        const int16_t contrast = ContrastLevelToValue(u16(40), err);
        if (contrast == -128) return 1;
        const auto gammaTimes1000 = static_cast<int16_t>(u16(42));
        // The gamma is held in thousandths and rounded to hundredths: 2196 gives (2196 + 5) / 10 =
        // 220, so 2.20.
        values = {{0x71101, changed, fix(brightness)},
                  {0x71103, changed, fix(contrast)},
                  {0x7110A, changed, fix(static_cast<int16_t>(u16(36)))},
                  {0x71113, changed, fix(static_cast<int16_t>(u16(34)))},
                  {0x71108, changed, fix(static_cast<float>((gammaTimes1000 + 5) / 10) / 100.0f)}};
    } else if ((p[44] & 7) && u16(46) == 1) {
        const uint16_t changed = (p[44] >> 1) & 1;
        // These values are stored as plain whole numbers, not as TW_FIX32 like those of the other
        // two groups.
        values = {{0x1A001, changed, u16(48)}, {0x4A003, changed, u16(50)}, {0x1A002, changed, u16(52)},
                  {0x1A04E, changed, u16(56)}, {0x4A004, changed, u16(54)}};
    } else if (u16(46) == 2) {
        values = {{0x78105, static_cast<uint16_t>((p[44] >> 2) & 1), fix(static_cast<int16_t>(u16(58)))}};
    }
    TW_INFO& e = record->Info[at];
    // The entry is filled in before the list is checked, so an image without adjustments reports
    // success with zero items and no block.
    e = TW_INFO{0x880A, TWTY_HANDLE, static_cast<TW_UINT16>(values.size()), {TWRC_SUCCESS}, 0};
    if (values.empty()) return 0;
    plat::HGLOBAL block = NewBlock(values.size() * 10);
    if (!block) {
        // Clears the item count again, so the entry does not announce items that have no block.
        e = TW_INFO{};
        if (err) *err = {3, plat::GetLastError(), 400955};
        return 1;
    }
    auto* out = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < values.size(); ++i) {
        // Items follow one another without padding: the second has its tag at 10, its flag at 14
        // and its value at 16, and five items fill 50 bytes.
        std::memcpy(out + 10 * i, &values[i].tag, 4);
        std::memcpy(out + 10 * i + 4, &values[i].changed, 2);
        std::memcpy(out + 10 * i + 6, &values[i].value, 4);
    }
    e.Item = reinterpret_cast<TW_UINTPTR>(block);
    return 0;
}
