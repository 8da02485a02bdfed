// Pixel type and bit-depth capabilities.
#include "modelsupport/tamorcap/caps/PixelTypeCaps.h"

#include <algorithm>
#include <cstring>

#include "modelsupport/tamorcap/caps/CapState.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

// Keeps pixel type, JPEG pixel type, bit depth and compression in step, and holds the halftone
// names and the custom halftone bytes. The first three reach one another through shared static
// objects: an application's Set goes through the base class, and only a zero result is passed on
// to the dependent lists. One capability rebuilds another by calling its Reset with a null
// container. Order matters in these cascades, because bit depth picks its list from the pixel type
// that is current at that moment. The two halftone classes take no part in them.
bool Rgb24Offered() { return ComplianceBit(0x02); }

// The bit depth that goes with a pixel type; `current` is kept for a palette
// when it is already 4 or 8.
WORD FittingBitDepth(WORD pixelType, WORD current) {
    switch (pixelType) {
        case TWPT_BW: return 1;
        case TWPT_GRAY: return 8;
        case TWPT_RGB: return Rgb24Offered() ? 24 : 8;
        // A palette at depth 4 stays at 4, while one that comes from depth 24 gets 8.
        case TWPT_PALETTE: return (current == 4 || current == 8) ? current : 8;
        default: return current;
    }
}

// Whether a bit depth suits a JPEG pixel type: colour needs 24 bits when
// they are offered.
bool FitsJpegType(WORD pixelType, WORD depth) {
    if (pixelType == TWPT_PALETTE) return depth == 4 || depth == 8;
    // Gray must be exactly 8 here, so depth 4 fails although BitDepthFits accepts it. A type
    // outside the four named ones gets its own depth back and so passes.
    return depth == FittingBitDepth(pixelType, depth);
}

// Whether an application's bit depth suits the pixel type (8-bit colour is
// allowed beside 24).
bool BitDepthFits(WORD pixelType, WORD depth) {
    switch (pixelType) {
        case TWPT_BW: return depth == 1;
        case TWPT_GRAY:
        case TWPT_PALETTE: return depth == 4 || depth == 8;
        default: return depth == 8 || (Rgb24Offered() && depth == 24);
    }
}

// Resets ICAP_COMPRESSION without a container while its list follows the
// image type; with `keepCurrent` the compression chosen before is selected
// again when it is still allowed.
void ResetCompressionForImageType(bool keepCurrent) {
    if (g_compressionFollowsImageType == 0) return;
    CCapability* compression = FindCapabilityObject(ICAP_COMPRESSION);
    if (compression == nullptr) return;
    WORD current = 0;
    // Must be read before the reset below, which selects a compression of its own.
    if (keepCurrent) compression->GetSettingData(&current);
    compression->Reset(nullptr);
    if (keepCurrent) compression->SetUpdatingData(&current);
}

// One u16 value of an application's container: the one value, or the item
// at an enumeration's current index. False for other forms.
bool ApplicationValue(const TW_CAPABILITY* cap, WORD* value) {
    TW_UINT16 type = 0;
    DWORD count = 0;
    // The type check comes first because the reads below copy exactly one WORD.
    if (!ReadContainerShape(cap, &type, &count) || type != TWTY_UINT16) return false;
    WORD v = 0;
    if (cap->ConType == TWON_ONEVALUE) {
        GetOneValueItem(cap, &v, sizeof v);
    } else if (cap->ConType == TWON_ENUMERATION) {
        EnumHeader h{};
        // Also refuses an empty enumeration, since index 0 is not below a count of 0.
        if (!ReadEnumerationHeader(cap, &h) || h.current >= h.count) return false;
        GetEnumerationItem(h.current, &v, sizeof v, cap);
    } else {
        return false;
    }
    *value = v;
    return true;
}

}  // namespace

// ---- pixel type ----

CIcapPixeltype::CIcapPixeltype() : CEnumCapability(ICAP_PIXELTYPE, {kListPixelType, 9, true, true, true}) {}

// The own list is loaded first, because the bit-depth and JPEG resets both read this object's
// current item or list.
void CIcapPixeltype::Reset(TW_CAPABILITY* cap) {
    LoadModelList();
    BuildResetAnswer(cap);
    BitDepthCap().Reset(nullptr);
    ResetCompressionForImageType(false);
    JpegPixelTypeCap().Reset(nullptr);
}

TW_UINT16 CIcapPixeltype::Set(TW_CAPABILITY* cap) {
    const TW_UINT16 result = CEnumCapability::Set(cap);
    if (result != 0) return result;
    CIcapBitDepth& depth = BitDepthCap();
    // Worked out after the base Set, so Current() is already the new type. From black-and-white at
    // 1 to gray, for example, this gives 8.
    const WORD fitting = FittingBitDepth(Current(), depth.Current());
    depth.SetUpdatingData(&fitting);
    depth.Reset(nullptr);
    ResetCompressionForImageType(true);
    JpegPixelTypeCap().Reset(nullptr);
    return result;
}

// Unlike Set, this leaves the compression and JPEG lists alone and rebuilds at most the bit depth.
// That lets the JPEG and bit-depth setters call it without starting the whole cascade again.
int CIcapPixeltype::SetUpdatingData(const void* in) {
    CEnumCapability::SetUpdatingData(in);
    if (g_compressionFollowsImageType != 0 || Rgb24Offered()) {
        CIcapBitDepth& depth = BitDepthCap();
        // Saved because Reset selects a depth itself: gray at 4 would come back as 8. When the
        // type becomes RGB with 24 offered, a saved 8 is turned into 24 by the bit depth's own
        // SetUpdatingData.
        const WORD current = depth.Current();
        depth.Reset(nullptr);
        depth.SetUpdatingData(&current);
    }
    return 0;
}

// ---- JPEG pixel type ----

CIcapJpegPixeltype::CIcapJpegPixeltype()
    : CEnumCapability(ICAP_JPEGPIXELTYPE, {kListJpegPixelType, 9, true, true, true}) {}

void CIcapJpegPixeltype::Reset(TW_CAPABILITY* cap) {
    LoadModelList();
    const CIcapPixeltype& pixel = PixelTypeCap();
    // Taken as a value, not an index, because filtering moves the items. If a model list A, B, C
    // with default C is cut to A, C, the default index changes from 2 to 1.
    const WORD modelDefault = reset_.def < reset_.count ? items_[reset_.def] : items_[0];
    WORD kept[kMaxListItems] = {};
    DWORD n = 0;
    for (DWORD i = 0; i < active_.count; ++i) {
        if (ContainsU16(pixel.Items(), pixel.Active().count, items_[i], 0, nullptr) != 0) kept[n++] = items_[i];
    }
    auto position = [&](WORD value) -> DWORD {
        const WORD* at = std::find(kept, kept + n, value);
        // A value that was filtered out falls back to the first kept item.
        return at != kept + n ? static_cast<DWORD>(at - kept) : 0;
    };
    // In a cascade the selection follows the pixel type; a reset with a container selects the
    // first kept item.
    const DWORD current = cap == nullptr ? position(pixel.Current()) : 0;
    SetActiveList(kept, n, current, position(modelDefault));
    BuildResetAnswer(cap);
    BitDepthCap().Reset(nullptr);
    // With a null container the pixel type's Reset or Set is the caller, and it has already reset
    // the compression.
    if (cap != nullptr) ResetCompressionForImageType(false);
}

TW_UINT16 CIcapJpegPixeltype::Set(TW_CAPABILITY* cap) {
    const TW_UINT16 result = CEnumCapability::Set(cap);
    if (result != 0) return result;
    CIcapBitDepth& depth = BitDepthCap();
    const WORD jpegType = Current();
    // The pixel type moves only when the present depth does not suit the JPEG type. Gray at depth
    // 1 fails, so pixel type becomes gray and depth 8; gray at depth 8 passes and leaves the pixel
    // type as it is.
    if (!FitsJpegType(jpegType, depth.Current())) {
        // Comes before the depth change, because the bit depth's SetUpdatingData looks at the
        // current pixel type.
        PixelTypeCap().SetUpdatingData(&jpegType);
        const WORD fitting = FittingBitDepth(jpegType, depth.Current());
        depth.SetUpdatingData(&fitting);
    }
    depth.Reset(nullptr);
    ResetCompressionForImageType(true);
    return result;
}

// ---- bit depth ----

CIcapBitDepth::CIcapBitDepth() : CEnumCapability(ICAP_BITDEPTH, {kListBitDepth, 3, true, true, true}) {}

// The last two arguments of SetActiveList are the current and default index, so gray and palette
// start at 8, the second item. A pixel type without a case keeps the model's list.
void CIcapBitDepth::Reset(TW_CAPABILITY* cap) {
    LoadModelList();
    static const WORD kBw[] = {1}, kGray[] = {4, 8}, k8[] = {8}, k24[] = {24};
    switch (PixelTypeCap().Current()) {
        case TWPT_BW: SetActiveList(kBw, 1, 0, 0); break;
        case TWPT_GRAY:
        case TWPT_PALETTE: SetActiveList(kGray, 2, 1, 1); break;
        case TWPT_RGB:
            if (Rgb24Offered()) {
                SetActiveList(k24, 1, 0, 0);
                // Must match the list of 24 just installed; a flag left at 1 would make
                // SetUpdatingData turn 24 into 8.
                rgb8_ = 0;
            } else {
                SetActiveList(k8, 1, 0, 0);
            }
            break;
        default: break;
    }
    BuildResetAnswer(cap);
}

void CIcapBitDepth::AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) {
    const WORD pixelType = PixelTypeCap().Current();
    // RGB without 24-bit support is put on 8 before the answer is built, so the answer reflects
    // that depth.
    if (!Rgb24Offered() && pixelType == TWPT_RGB) {
        const WORD eight = 8;
        SetUpdatingData(&eight);
    }
    CEnumCapability::AnswerGet(msg, cap);
    if (msg == MSG_GET && g_capResult == TWRC_SUCCESS) RebuildBitDepthEnumeration(pixelType, Current(), cap);
}

TW_UINT16 CIcapBitDepth::Set(TW_CAPABILITY* cap) {
    const WORD pixelType = PixelTypeCap().Current();
    WORD before[kMaxListItems];
    // List and header are copied before anything changes, so a depth refused after the base Set
    // can be undone.
    std::copy(items_, items_ + kMaxListItems, before);
    const EnumHeader beforeHeader = active_;
    if (Rgb24Offered() && pixelType == TWPT_RGB) {
        WORD value = 0;
        // The RGB list holds one depth at a time, so it is switched to the requested one before
        // the base Set runs. A request for 8 against a list of 24 makes the list 8 and sets rgb8_.
        if (ApplicationValue(cap, &value) && (value == 8 || value == 24)) {
            SetActiveList(&value, 1, 0, 0);
            rgb8_ = value == 8 ? 1 : 0;
        } else {
            rgb8_ = 0;
        }
    }
    const TW_UINT16 result = CEnumCapability::Set(cap);
    if (result != 0) return result;
    const WORD depth = Current();
    // Asking for 8 bits in black-and-white is taken as a request for gray, and the pixel type is
    // changed to match instead of refusing.
    if (pixelType == TWPT_BW && depth == 8) {
        const WORD gray = TWPT_GRAY;
        PixelTypeCap().SetUpdatingData(&gray);
    } else if (!BitDepthFits(pixelType, depth)) {
        // The previous bit depth stays, list and all.
        std::copy(before, before + kMaxListItems, items_);
        active_ = beforeHeader;
        return 1;
    }
    ResetCompressionForImageType(false);
    return 0;
}

// In RGB with 24 offered, rgb8_ decides which colour depth counts: at 1 an incoming 24 becomes 8,
// at 0 an incoming 8 becomes 24. The two tests exclude each other, so a value is never converted
// twice.
int CIcapBitDepth::SetUpdatingData(const void* in) {
    if (in == nullptr) return 0;
    WORD value = *static_cast<const WORD*>(in);
    if (Rgb24Offered() && PixelTypeCap().Current() == TWPT_RGB) {
        if (rgb8_ != 0 && value == 24) value = 8;
        if (rgb8_ == 0 && value == 8) value = 24;
    }
    return CEnumCapability::SetUpdatingData(&value);
}

void CIcapBitDepth::InitCapability(const void* in) {
    if (in == nullptr) return;
    WORD value = *static_cast<const WORD*>(in);
    if (Rgb24Offered()) {
        // Initialization drops an earlier choice of 8-bit colour, so a stored 8 for RGB becomes
        // 24.
        rgb8_ = 0;
        if (PixelTypeCap().Current() == TWPT_RGB && value == 8) value = 24;
    }
    CEnumCapability::InitCapability(&value);
}

// ---- halftones ----

CIcapHalftones::CIcapHalftones() : CCapability(ICAP_HALFTONES, TWTY_STR32) {
    // Must precede LoadModelList, which only limits the counts and indexes in reset_ and does not
    // fill them.
    reset_ = ValueTables(0).halftones->initial;
    LoadModelList();
}

void CIcapHalftones::LoadModelList() {
    const StringListData& model = *ValueTables(0).halftones;
    const DWORD n = std::min<DWORD>(model.count, kMaxHalftones);
    std::memcpy(items_, model.items, n * kStr32Bytes);
    // With 3 names available, a count of 5 becomes 3 and an index of 4 becomes 0.
    reset_.count = std::min(reset_.count, n);
    if (reset_.current >= reset_.count) reset_.current = 0;
    if (reset_.def >= reset_.count) reset_.def = 0;
    active_ = reset_;
    limited_ = 0;
}

void CIcapHalftones::Reset(TW_CAPABILITY* cap) {
    LoadModelList();
    if (cap == nullptr) return;
    if (ComplianceBit(0x20)) {
        BuildStringOneValue(cap, TWTY_STR32, items_[active_.current]);
    } else {
        CreateEnumeration(TWTY_STR32, active_, cap, items_);
    }
}

void CIcapHalftones::AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) {
    if (msg == MSG_GET) {
        CreateEnumeration(TWTY_STR32, active_, cap, items_);
    } else {
        const DWORD index = msg == MSG_GETCURRENT ? active_.current : active_.def;
        BuildStringOneValue(cap, TWTY_STR32, index < active_.count ? items_[index] : "");
    }
}

TW_UINT16 CIcapHalftones::Set(TW_CAPABILITY* cap) {
    if (cap->ConType == TWON_ONEVALUE) {
        Str32 name = {};
        GetOneValueItem(cap, name, sizeof name);
        return static_cast<TW_UINT16>(FindStringIndex(items_, &active_, name));
    }
    if (cap->ConType != TWON_ENUMERATION) return 1;
    EnumHeader app{};
    if (!ReadEnumerationHeader(cap, &app)) return 1;
    // More names than the list holds, or an index outside the given names:
    // refused, nothing stored.
    if (app.count > active_.count || app.current >= app.count || app.def >= app.count) return 2;
    // Names are gathered in a local array and copied over in one step, which also clears the slots
    // after the last name.
    Str32 names[kMaxHalftones] = {};
    for (DWORD i = 0; i < app.count; ++i) GetEnumerationItem(i, names[i], sizeof names[i], cap);
    std::memcpy(items_, names, sizeof names);
    active_ = app;
    limited_ = 1;
    return 0;
}

void CIcapHalftones::GetSettingData(void* out) {
    if (out != nullptr) *static_cast<WORD*>(out) = static_cast<WORD>(active_.current);
}

int CIcapHalftones::SetUpdatingData(const void* in) {
    if (in == nullptr) return 0;
    const WORD index = *static_cast<const WORD*>(in);
    if (index < active_.count) active_.current = index;
    return 0;
}

void CIcapHalftones::InitCapability(const void* in) {
    if (in == nullptr) return;
    const WORD index = *static_cast<const WORD*>(in);
    if (index < active_.count) active_.current = active_.def = index;
    // Written to reset_ too, so the choice survives a later Reset, which copies reset_ into
    // active_.
    if (index < reset_.count) reset_.current = reset_.def = index;
    limited_ = 0;
}

int CIcapHalftones::CheckItemExist(const void* value, int* isCurrent) {
    if (value == nullptr) return 0;
    const StringListData& model = *ValueTables(0).halftones;
    const WORD index = *static_cast<const WORD*>(value);
    if (index >= model.count || index >= kMaxHalftones) return 0;
    // Compared by name because an application may have reordered the list: model index 2 can be
    // found at active index 0.
    return ContainsString(items_, active_.count, model.items[index], active_.current, isCurrent);
}

// ---- custom halftone ----

CIcapCustHalftone::CIcapCustHalftone() : CCapability(ICAP_CUSTHALFTONE, TWTY_UINT8) {}

// Takes at most 261 bytes, up to the first zero, and clears the rest. Null text gives an empty
// pattern.
void CIcapCustHalftone::Store(const char* text) {
    const size_t n = text != nullptr ? strnlen(text, kPatternBuffer - 1) : 0;
    std::memset(pattern_, 0, sizeof pattern_);
    if (n != 0) std::memcpy(pattern_, text, n);
    length_ = static_cast<DWORD>(n);
}

void CIcapCustHalftone::Reset(TW_CAPABILITY* cap) {
    Store(ValueTables(0).custHalftonePattern);
    if (cap != nullptr) CreateArray(cap, TWTY_UINT8, length_, pattern_);
}

void CIcapCustHalftone::AnswerGet(TW_UINT16, TW_CAPABILITY* cap) { CreateArray(cap, TWTY_UINT8, length_, pattern_); }

TW_UINT16 CIcapCustHalftone::Set(TW_CAPABILITY* cap) {
    if (cap->ConType != TWON_ARRAY) return 1;
    TW_UINT16 type = 0;
    DWORD count = 0;
    if (!ReadContainerShape(cap, &type, &count)) return 1;
    if (count > kPatternBuffer - 1) return 2;  // never beyond the pattern buffer
    BYTE bytes[kPatternBuffer] = {};
    // Set keeps zero bytes inside the pattern, because length_ comes from the container's count
    // and not from a terminator.
    for (DWORD i = 0; i < count; ++i) GetEnumerationItem(i, &bytes[i], 1, cap);
    std::memcpy(pattern_, bytes, sizeof pattern_);
    length_ = count;
    return 0;
}

void CIcapCustHalftone::GetSettingData(void* out) {
    if (out == nullptr) return;
    std::memcpy(out, pattern_, length_);
    static_cast<BYTE*>(out)[length_] = 0;
}

int CIcapCustHalftone::SetUpdatingData(const void* in) {
    if (in != nullptr) Store(static_cast<const char*>(in));
    return 0;
}

void CIcapCustHalftone::InitCapability(const void* in) {
    // No separate default is kept: a later Reset returns to the model's pattern, not to this one.
    if (in != nullptr) Store(static_cast<const char*>(in));
}

}  // namespace tamorcap
