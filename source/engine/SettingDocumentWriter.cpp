// The writer of setting documents: the common block, then one section per
// side, colour, capture-set level and feed medium that the source's settings
// use, each opened by `chgdir` elements.
#include "source/engine/SettingDocument.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ScanEngineServices.h"
#include "source/engine/XMLUtil.h"

#include "platform/base/Errors.h"
#include "platform/base/Text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace twsource::settings {

namespace {

// Stored as the last error by GetModuleFileVersion when no version text can be had; Run then
// returns it as the result of the whole write.
constexpr uint32_t kErrorResourceTypeNotFound = 1813;
constexpr TW_UINT16 kCapColourList = 0xA060;   // custom: colours of the custom colour list
constexpr TW_UINT16 kCapColourListOn = 0xA05F; // custom: the custom colour list is used

// Section-table bits.
constexpr uint32_t kColourBits[3] = {0x1, 0x2, 0x4};
// The bits of a table word do not overlap: the colour part comes from GetColourSet and the side
// part from SideLayout, so Fill can join them with a plain OR. A word of 0x10001 is bitonal on the
// first side with no flags.
constexpr uint32_t kAllColours = 0x7;
constexpr uint32_t kAutoColour = 0x1000;
// This flag and kCustomList let a section appear again at levels 1 and 2; WriteCameraSections
// skips a section without either of them there.
constexpr uint32_t kMultiAll = 0x2000;
constexpr uint32_t kCustomList = 0x4000;
constexpr uint32_t kSideBits[3] = {0x10000, 0x20000, 0x40000};
constexpr uint32_t kAllSides = 0x70000;
// Makes FillSectionTable read the colour set once per side instead of once for the whole layout.
constexpr uint32_t kIndividual = 0x10000000;
// Chooses the "Normal" and "Carrier" sheets in WriteCameraSections in place of the single "NotUse"
// sheet.
constexpr uint32_t kCarrier = 0x20000000;

// Indexed by the same s as kSideBits and kSideMode, so the three arrays must keep one order.
const char* const kSideNames[3] = {"Top", "Bottom", "Both"};
// Indexed by the same c as kColourBits and kCameraCapabilities, and c is also cast to COLOR_MODE,
// so the order cannot change here alone.
const char* const kColourNames[3] = {"Bitonal", "Gray", "Color"};

// The bytes of a reply container of type conType, bounds known
// (DsmContainerSize); the reply is freed with the object.
struct Reply {
    // Takes over the handle even when it cannot be locked. With a null handle or a failed lock
    // size stays 0, so Has refuses any read and callers need no separate null check.
    Reply(TW_HANDLE h, TW_UINT16 conType) : handle(h) {
        if (!h) return;
        data = static_cast<const uint8_t*>(_DSM_LockMemory(h));
        if (data) size = DsmContainerSize(h, conType, data);
    }
    ~Reply() {
        if (!handle) return;
        _DSM_UnlockMemory(handle);
        _DSM_Free(handle);
    }
    // A copy would unlock and free the same handle a second time.
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    // The bounds check for U16 and U32, which do none themselves: ask for the end offset of the
    // last field before reading.
    bool Has(size_t bytes) const { return data && size >= bytes; }
    // Joins single bytes, low byte first, because 32-bit container fields can start at an offset
    // such as 2 that is not aligned for them. The bytes 34 12 give 0x1234.
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); }
    uint32_t U32(size_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }
    TW_HANDLE handle;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// The texts of one `capability` element: sub-elements in order, each below
// the capability itself or below one of the frame edges.
struct ValueText {
    const char* parent;  // "" for the capability, else "top", "bottom", ...
    const char* name;
    std::string text;
    // False for an element that just holds others, such as a frame edge; AppendEntry then passes a
    // null text.
    bool hasText;
};
// The caller fills the three numbers first, since ExtractValue chooses its branch by conType and
// itemType and then appends to values in the order of writing.
struct EntryTexts {
    TW_UINT16 capId = 0, conType = 0, itemType = 0;
    std::vector<ValueText> values;
};

bool IsIntType(TW_UINT16 t) {
    return t == TWTY_INT8 || t == TWTY_INT16 || t == TWTY_INT32 || t == TWTY_UINT8 || t == TWTY_UINT16 ||
           t == TWTY_UINT32;
}
bool IsStrType(TW_UINT16 t) { return t == TWTY_STR32 || t == TWTY_STR64 || t == TWTY_STR128 || t == TWTY_STR255; }

// The 64-bit parameter lets signed values and unsigned 32-bit counts both print without a change
// of sign.
std::string Dec(long long v) { return std::to_string(v); }

// A TW_FIX32 is kept as its two raw halves, so no rounding occurs: the value is whole + frac /
// 65536, and -1.5 becomes whole -2 and frac 32768.
void AddFix(EntryTexts& e, const char* parent, int16_t whole, uint16_t frac) {
    e.values.push_back({parent, "whole", Dec(whole), true});
    e.values.push_back({parent, "frac", Dec(frac), true});
}

// The value texts of a capability by its container type and item type;
// false for a pair that a document cannot hold.
bool ExtractValue(CTWAINDS_Vondra* ds, CTWAINContainer* c, EntryTexts& e) {
    // The kind tells which container class the object has. It is tested before each static_cast
    // below, because the TWAIN item type alone does not settle the class.
    const uint32_t kind = c->GetContainerKind();
    if (e.conType == TWON_ONEVALUE) {
        if (IsIntType(e.itemType)) {
            if (kind == CONTAINER_KIND_INT) {
                TW_UINT32 v = 0;
                if (!static_cast<CTWAINContainerInt*>(c)->GetCurrent(v)) return false;
                // The container hands the value out unsigned; the cast brings negative settings
                // back, so 0xFFFFFFFF is written as -1.
                e.values.push_back({"", "value", Dec(static_cast<int32_t>(v)), true});
                return true;
            }
            if (kind == CONTAINER_KIND_INTRANGE) {
                TW_INT32 v = 0;
                if (!static_cast<CTWAINContainerIntRange*>(c)->GetCurrent(v)) return false;
                e.values.push_back({"", "value", Dec(v), true});
                return true;
            }
            return false;
        }
        if (e.itemType == TWTY_BOOL) {
            bool v = false;
            if (kind != CONTAINER_KIND_BOOL || !static_cast<CTWAINContainerBool*>(c)->GetCurrent(v)) return false;
            e.values.push_back({"", "value", v ? "1" : "0", true});
            return true;
        }
        if (e.itemType == TWTY_FIX32) {
            TW_CAPABILITY cap{e.capId, TWON_DONTCARE16, nullptr};
            // The query below may change the source's condition code, so the code is kept and put
            // back whatever the result.
            const short saved = twsource::getConditionCode();
            const short rc = ds->dat_capability(MSG_GET, &cap, CALLMODE_GUI);
            twsource::setConditionCode(saved);
            if (rc != TWRC_SUCCESS) {
                if (cap.hContainer) _DSM_Free(cap.hContainer);
                return false;
            }
            // From here the Reply owns the container and frees it on each return. The type used is
            // the one the source answered with, which may differ from e.conType.
            Reply r(cap.hContainer, cap.ConType);
            // Offsets follow the packed TWAIN structures. A one-value has a 2-byte item type and
            // then the item, at 2. A range has the item type and then minimum, maximum, step,
            // default and current of 4 bytes each, which puts current at 2 + 4 * 4 = 18 and its
            // end at 22.
            size_t at = 0;
            if (cap.ConType == TWON_ONEVALUE && r.Has(6)) at = 2;
            else if (cap.ConType == TWON_RANGE && r.Has(22)) at = 18;
            else return false;
            AddFix(e, "", static_cast<int16_t>(r.U16(at)), r.U16(at + 2));
            return true;
        }
        if (e.itemType == TWTY_FRAME) {
            if (kind != CONTAINER_KIND_FRAME) return false;
            // The type is asked for MSG_GET because the next line fetches that container;
            // e.conType describes the MSG_GETCURRENT one and could give the wrong offsets.
            const TW_UINT16 conType = c->GetConType(MSG_GET);
            Reply r(c->GetContainer(MSG_GET, CALLMODE_GUI), conType);
            // A frame takes 16 bytes. In a one-value it starts at 2 and ends at 18; in an
            // enumeration it follows the item type, the item count and two indexes, so it starts
            // at 14 and ends at 30.
            size_t at = 0;
            if (conType == TWON_ONEVALUE && r.Has(18)) at = 2;
            else if (conType == TWON_ENUMERATION && r.Has(30) && r.U32(2) > 0) at = 14;
            else return false;
            // TW_FRAME holds left, top, right, bottom; the document top, bottom, left, right.
            const size_t edge[4] = {at + 4, at + 12, at, at + 8};
            const char* names[4] = {"top", "bottom", "left", "right"};
            // The four edge elements go in first, since the whole and frac entries of the next
            // loop name them as parents.
            for (int i = 0; i < 4; ++i) e.values.push_back({"", names[i], {}, false});
            for (int i = 0; i < 4; ++i) AddFix(e, names[i], static_cast<int16_t>(r.U16(edge[i])), r.U16(edge[i] + 2));
            return true;
        }
        if (IsStrType(e.itemType)) {
            std::string text;
            if (kind != CONTAINER_KIND_STRING || !static_cast<CTWAINContainerString*>(c)->GetCurrent(text))
                return false;
            // Cuts at the length of the longest TWAIN string type, whichever of the four string
            // types the item has.
            if (text.size() > 255) text.resize(255);
            e.values.push_back({"", "value", text, true});
            return true;
        }
        return false;
    }
    if (e.conType == TWON_ARRAY) {
        // Arrays of 32-bit integers, booleans and strings are refused here, and WriteList then
        // reports the list as incomplete.
        const bool small = e.itemType == TWTY_INT8 || e.itemType == TWTY_INT16 || e.itemType == TWTY_UINT8 ||
                           e.itemType == TWTY_UINT16;
        if (!small && e.itemType != TWTY_FIX32) return false;
        Reply r(c->GetContainer(MSG_GET, CALLMODE_GUI), c->GetConType(MSG_GET));
        // An array starts with a 2-byte item type and a 4-byte count. The check also keeps the
        // subtraction of 6 below from wrapping.
        if (!r.Has(6)) return false;
        const uint32_t n = r.U32(2);
        const size_t width = CTWAINContainer::GetItemSize(e.itemType);
        // Dividing the room by the width avoids an overflow of n * width. A reply of 14 bytes with
        // 2-byte items has room for (14 - 6) / 2 = 4 items, so a count of 5 is refused.
        if (width == 0 || n > (r.size - 6) / width) return false;
        // A comma follows each number, the last one too: 1, 2, 3 becomes "1,2,3,". A fixed-point
        // item gives two numbers, so 1.5 becomes "1,32768," and seven such items, 56 characters,
        // fit the limit of 63 while eight do not.
        std::string items;
        for (uint32_t i = 0; i < n; ++i) {
            const size_t at = 6 + i * width;
            if (e.itemType == TWTY_FIX32)
                items += Dec(static_cast<int16_t>(r.U16(at))) + "," + Dec(r.U16(at + 2)) + ",";
            else
                items += Dec(width == 1 ? r.data[at] : r.U16(at)) + ",";
        }
        // The reader's buffers bound what a document can carry.
        if (items.size() > (e.itemType == TWTY_FIX32 ? 63u : 4096u)) return false;
        // An empty array is still written, with numItem 0 and an empty item text.
        e.values.push_back({"", "numItem", Dec(n), true});
        e.values.push_back({"", "item", items, true});
        return true;
    }
    return false;
}

// Builds one document in memory and saves it at the end of Run. The steps return 0 or a Win32
// error code, with ERROR_NOT_SUPPORTED meaning that values were left out while writing may go on.
// They read capabilities through the source's current side, colour, level and feed medium, so the
// setters must run before the lists are written.
class Writer {
public:
    Writer(CTWAINDS_Vondra* ds, int* warning) : ds_(ds), warning_(warning) {}

    uint32_t Run(const char* path);

private:
    // Meant to be called directly after a failed call on xml_; a conversion failure is reported as
    // lack of memory and the rest as a bad parameter.
    uint32_t XmlError() {
        int code = 0;
        xml_.GetErrorCode(&code);
        return code == XMLUTIL_CONVERSION ? plat::ERROR_NOT_ENOUGH_MEMORY : plat::ERROR_INVALID_PARAMETER;
    }
    uint32_t AppendEntry(const EntryTexts& e);
    uint32_t WriteList(const CapabilityList& list);
    // The entries appended after this element belong to the directory it names, so it has to come
    // before them.
    uint32_t WriteDirectory(const std::string& dir) {
        return xml_.AddElement("\\\\", "chgdir", dir.c_str()) ? 0 : XmlError();
    }
    uint32_t WriteShadowReset();
    uint32_t WriteSheet(const char* sheet, const CapabilityList& list, bool& incomplete);
    uint32_t SideLayout(uint32_t* layout);
    uint32_t FillSectionTable(uint32_t layout, uint32_t table[9]);
    uint32_t LevelCount(int* levels);
    uint32_t WriteCameraSections(const uint32_t table[9], int levels);
    // Raises the caller's flag and does not clear it; a null pointer means the caller does not
    // want to know.
    void Warn() {
        if (warning_) *warning_ = 1;
    }

    CTWAINDS_Vondra* ds_;
    int* warning_;
    XMLUtil xml_;
};

// A failure can leave a partial entry in xml_. That does no harm to the file, because the error
// makes Run return before it saves.
uint32_t Writer::AppendEntry(const EntryTexts& e) {
    if (!xml_.AddElementAndEnter("\\\\", "capability", nullptr) ||
        !xml_.AddElement("", "name", Dec(e.capId).c_str()) ||
        !xml_.AddElement("", "containerType", Dec(e.conType).c_str()) ||
        !xml_.AddElement("", "valueType", Dec(e.itemType).c_str()))
        return XmlError();
    for (const ValueText& v : e.values)
        if (!xml_.AddElement(v.parent, v.name, v.hasText ? v.text.c_str() : nullptr)) return XmlError();
    return 0;
}

// Writes each capability of the list the source has; ERROR_NOT_SUPPORTED
// after the whole list when one could not be written.
uint32_t Writer::WriteList(const CapabilityList& list) {
    uint32_t paperSize = 0;
    bool supported = true;
    // A source without ICAP_SUPPORTEDSIZES passes this test with paperSize 0, which keeps the two
    // custom paper capabilities in the list.
    if (!ReadCapInt(ds_, ICAP_SUPPORTEDSIZES, &paperSize, &supported))
        return ConditionCodeToWin32Error(static_cast<uint16_t>(twsource::getConditionCode()));
    bool incomplete = false;
    for (size_t i = 0; i < list.count; ++i) {
        const TW_UINT16 id = list.ids[i];
        // Width and length are written just for paper size 0, TWSS_NONE.
        if (paperSize != 0 && (id == ICAP_EXT_PAPERWIDTH_INDUNIT || id == ICAP_EXT_PAPERLENGTH_INDUNIT)) continue;
        CTWAINContainer* c = ds_->findCapability(id, false, CALLMODE_GUI);
        // A capability that the source does not have is passed over silently and does not count as
        // incomplete.
        if (!c) continue;
        EntryTexts e;
        e.capId = c->GetCapId();
        e.conType = c->GetConType(MSG_GETCURRENT);
        e.itemType = c->GetItemType();
        // A value that cannot be held is noted and the list goes on, whereas an XML failure below
        // ends it at once.
        if ((e.conType != TWON_ONEVALUE && e.conType != TWON_ARRAY) || !ExtractValue(ds_, c, e)) {
            incomplete = true;
            continue;
        }
        if (const uint32_t err = AppendEntry(e)) return err;
    }
    return incomplete ? plat::ERROR_NOT_SUPPORTED : 0;
}

// Puts a shadow entry of 0 at the head of a sheet, ahead of what WriteList adds, so a reader
// applying entries in order meets the zero first. The current value is extracted just for its
// shape: a fixed-point shadow gets whole 0 and frac 0. A missing or unusable shadow capability is
// no error and raises no warning.
uint32_t Writer::WriteShadowReset() {
    CTWAINContainer* c = ds_->findCapability(ICAP_SHADOW, false, CALLMODE_GUI);
    if (!c) return 0;
    EntryTexts e;
    e.capId = c->GetCapId();
    e.conType = c->GetConType(MSG_GETCURRENT);
    e.itemType = c->GetItemType();
    if (e.conType != TWON_ONEVALUE || !ExtractValue(ds_, c, e)) return 0;
    for (ValueText& v : e.values)
        if (v.hasText) v.text = "0";
    return AppendEntry(e);
}

// The feed medium must already be set. Values left out set incomplete and the result becomes 0;
// the flag is not cleared here, so the caller starts it at false.
uint32_t Writer::WriteSheet(const char* sheet, const CapabilityList& list, bool& incomplete) {
    if (const uint32_t err = WriteDirectory(std::string("/CameraSheet_") + sheet)) return err;
    if (const uint32_t err = WriteShadowReset()) return err;
    const uint32_t err = WriteList(list);
    if (err == plat::ERROR_NOT_SUPPORTED) {
        incomplete = true;
        return 0;
    }
    return err;
}

// Duplex counts only together with the feeder. Feeder, duplex and individual settings give
// 0x10030000, two separate sides; without individual settings 0x40000, both sides as one. A feeder
// without duplex and with side order 2 gives 0x20000, and the remaining cases 0x10000.
// Capabilities the source lacks read as 0.
uint32_t Writer::SideLayout(uint32_t* layout) {
    uint32_t duplex = 0, feeder = 0, order = 0, individual = 0, carrier = 0;
    if (!ReadCapInt(ds_, CAP_DUPLEXENABLED, &duplex) || !ReadCapInt(ds_, CAP_FEEDERENABLED, &feeder) ||
        !ReadCapInt(ds_, CAP_EXT_FEEDSIDEORDER, &order) || !ReadCapInt(ds_, ICAP_EXT_INDIVIDUALSETTING, &individual) ||
        !ReadCapInt(ds_, ICAP_EXT_CARRIERSHEETTYPE, &carrier))
        return ConditionCodeToWin32Error(static_cast<uint16_t>(twsource::getConditionCode()));
    uint32_t l = kSideBits[0];
    if (feeder && duplex) l = individual ? (kSideBits[0] | kSideBits[1] | kIndividual) : kSideBits[2];
    else if (feeder && order == 2) l = kSideBits[1];
    if (carrier) l |= kCarrier;
    *layout = l;
    return 0;
}

// Writes one word per used colour and side at c * 3 + s, keeping that colour, that side and the
// flags. Colour set 0x1005 with layout 0x40000 gives 0x41001 at index 2 and 0x41004 at index 8.
// Unused cells are left untouched, so two calls can fill one table.
void Fill(uint32_t colourSet, uint32_t layout, uint32_t table[9]) {
    for (int c = 0; c < 3; ++c) {
        if (!(colourSet & kColourBits[c])) continue;
        for (int s = 0; s < 3; ++s) {
            if (!(layout & kSideBits[s])) continue;
            table[c * 3 + s] = (colourSet & ~(kAllColours & ~kColourBits[c])) | (layout & ~(kAllSides & ~kSideBits[s]));
        }
    }
}

uint32_t Writer::FillSectionTable(uint32_t layout, uint32_t table[9]) {
    // Fill skips unused cells, and a zero is how WriteCameraSections knows that there is no
    // section.
    for (int i = 0; i < 9; ++i) table[i] = 0;
    if (layout & kIndividual) {
        const INDIVIDUAL_MODE kept = ds_->getIndividualMode();
        // GetColourSet reads the side addressed at that moment, so the mode is switched before
        // each read. Removing the other side's bit from the layout keeps the front colours out of
        // the back cells and the reverse.
        ds_->setIndividualMode(INDIVIDUAL_FRONT);
        Fill(GetColourSet(ds_), layout & ~kSideBits[1], table);
        ds_->setIndividualMode(INDIVIDUAL_BACK);
        Fill(GetColourSet(ds_), layout & ~kSideBits[0], table);
        ds_->setIndividualMode(kept);
    } else {
        Fill(GetColourSet(ds_), layout, table);
    }
    return 0;
}

// The larger need of the two sides decides: a front with multi-image setting 2 and a back with a
// colour list gives 3 levels.
uint32_t Writer::LevelCount(int* levels) {
    const INDIVIDUAL_MODE kept = ds_->getIndividualMode();
    bool three = false, two = false;
    uint32_t failure = 0;
    for (INDIVIDUAL_MODE side : {INDIVIDUAL_FRONT, INDIVIDUAL_BACK}) {
        ds_->setIndividualMode(side);
        uint32_t multi = 0, listOn = 0;
        if (!ReadCapInt(ds_, ICAP_EXT_MULTIIMAGESETTING, &multi) || !ReadCapInt(ds_, kCapColourListOn, &listOn)) {
            failure = ConditionCodeToWin32Error(static_cast<uint16_t>(twsource::getConditionCode()));
            break;
        }
        if (multi == 1 || multi == 2 || multi == 256) three = true;
        if (listOn) two = true;
    }
    // Runs before the failure is returned, so a failed read does not leave the source on another
    // side.
    ds_->setIndividualMode(kept);
    if (failure) return failure;
    *levels = three ? 3 : two ? 2 : 1;
    return 0;
}

// Goes by level, then side, then colour. It leaves the source's addressing changed, on success and
// on error alike; Run puts it back.
uint32_t Writer::WriteCameraSections(const uint32_t table[9], int levels) {
    static const INDIVIDUAL_MODE kSideMode[3] = {INDIVIDUAL_FRONT, INDIVIDUAL_BACK, INDIVIDUAL_BOTH};
    for (int level = 0; level < levels; ++level) {
        for (int s = 0; s < 3; ++s) {
            bool headerWritten = false;
            for (int c = 0; c < 3; ++c) {
                const uint32_t w = table[c * 3 + s];
                if (w == 0 || (level > 0 && !(w & (kMultiAll | kCustomList)))) continue;
                // The side's own directory and list are written when its first section turns up,
                // so a side without sections leaves no empty header. The flag starts again for
                // each level.
                if (!headerWritten) {
                    headerWritten = true;
                    if (const uint32_t err = WriteDirectory(std::string("/CameraSide_") + kSideNames[s])) return err;
                    ds_->setIndividualMode(kSideMode[s]);
                    const uint32_t err = WriteList(kSideCapabilities);
                    if (err == plat::ERROR_NOT_SUPPORTED) Warn();
                    else if (err) return err;
                }
                // Colour 1, side 0 at level 1 gives "/Camera_Gray_Top_Ext1"; level 0 has no
                // suffix.
                std::string dir = std::string("/Camera_") + kColourNames[c] + "_" + kSideNames[s];
                if (level > 0) dir += level == 1 ? "_Ext1" : "_Ext2";
                if (const uint32_t err = WriteDirectory(dir)) return err;
                // Both setters run before WriteSheet, whose lookups depend on them. The loop
                // numbers are used directly as the enum values.
                ds_->setCapsetMode(static_cast<CAPSET_MODE>(level));
                ds_->setColorMode(static_cast<COLOR_MODE>(c));
                bool incomplete = false;
                if (w & kCarrier) {
                    ds_->setFeedmediaType(FEEDMEDIA_NORMAL);
                    if (const uint32_t err = WriteSheet("Normal", kCameraCapabilities[c], incomplete)) return err;
                    // The carrier sheet is left out for the bottom side, and also when the normal
                    // sheet could not be written in full.
                    if (!incomplete && s != 1) {
                        ds_->setFeedmediaType(FEEDMEDIA_CARRIERSHEET);
                        if (const uint32_t err = WriteSheet("Carrier", kCarrierCapabilities, incomplete)) return err;
                    }
                } else {
                    ds_->setFeedmediaType(FEEDMEDIA_CURRENT);
                    if (const uint32_t err = WriteSheet("NotUse", kCameraCapabilities[c], incomplete)) return err;
                }
                if (incomplete) Warn();
            }
        }
    }
    return 0;
}

uint32_t Writer::Run(const char* path) {
    // The returns from here to the saved state need no restore, because nothing in the source has
    // been changed yet.
    if (xml_.Open(path) != 0) return plat::ERROR_CANT_ACCESS_FILE;
    char version[32] = {};
    if (!GetModuleFileVersion(version, sizeof version)) return plat::GetLastError();
    // The copy gets one byte less than the buffer, so the last byte stays zero from the
    // initialiser and ends the text.
    char scanner[34] = {};
    plat::CopyPadded(scanner, sizeof scanner - 1, ds_->getIdentity()->ProductName);
    if (!xml_.AddElement("\\\\", "version", version) || !xml_.AddElement("\\\\", "scanner", scanner))
        return plat::GetLastError() ? plat::GetLastError() : XmlError();

    // The addressing state, put back on every way out.
    const FEEDMEDIA_TYPE feed = ds_->getFeedmediaType();
    const INDIVIDUAL_MODE individual = ds_->getIndividualMode();
    const int32_t capset[2] = {ds_->m_CapsetMode[0], ds_->m_CapsetMode[1]};
    const int32_t colour[2] = {ds_->m_ColorMode[0], ds_->m_ColorMode[1]};
    // The level and colour modes are put back straight into the arrays for both sides, without
    // going through the addressed side.
    auto restore = [&] {
        ds_->setFeedmediaType(feed);
        for (int side = 0; side < 2; ++side) {
            ds_->m_CapsetMode[side] = capset[side];
            ds_->m_ColorMode[side] = colour[side];
        }
        ds_->setIndividualMode(individual);
    };

    // The common block is written before the first chgdir element, with the addressing that the
    // caller left.
    uint32_t err = WriteList(kCommonCapabilities);
    if (err == plat::ERROR_NOT_SUPPORTED) {
        Warn();
        err = 0;
    }
    uint32_t layout = 0, table[9] = {};
    int levels = 1;
    // After an error the remaining steps are skipped instead of returning, so that restore runs on
    // success and failure alike.
    if (!err) err = SideLayout(&layout);
    if (!err) err = FillSectionTable(layout, table);
    if (!err) err = LevelCount(&levels);
    if (!err) err = WriteCameraSections(table, levels);
    restore();
    if (err) return err;
    // Reached just when the steps above succeeded, so a half-built document is not saved.
    return xml_.Save(path) ? 0 : plat::ERROR_CANT_ACCESS_FILE;
}

}  // namespace

// Gives integer, range and boolean capabilities as one unsigned number. A capability that is
// unsupported counts as a successful read of 0, with supported set to false; callers that must
// tell it from a real 0 pass that pointer. On false the condition code holds the reason, which the
// callers turn into a Win32 error.
bool ReadCapInt(CTWAINDS_Vondra* ds, TW_UINT16 capId, uint32_t* value, bool* supported) {
    *value = 0;
    if (supported) *supported = true;
    CTWAINContainer* c = ds->findCapability(capId, false, CALLMODE_GUI);
    if (!c) {
        if (twsource::getConditionCode() != TWCC_CAPUNSUPPORTED) return false;
        if (supported) *supported = false;
        return true;
    }
    switch (c->GetContainerKind()) {
    case CONTAINER_KIND_INT: {
        TW_UINT32 v = 0;
        if (!static_cast<CTWAINContainerInt*>(c)->GetCurrent(v)) break;
        *value = v;
        return true;
    }
    case CONTAINER_KIND_INTRANGE: {
        TW_INT32 v = 0;
        if (!static_cast<CTWAINContainerIntRange*>(c)->GetCurrent(v)) break;
        *value = static_cast<uint32_t>(v);
        // A negative range value arrives in two's complement, so -1 is 0xFFFFFFFF for the caller.
        return true;
    }
    case CONTAINER_KIND_BOOL: {
        bool v = false;
        if (!static_cast<CTWAINContainerBool*>(c)->GetCurrent(v)) break;
        *value = v ? 1 : 0;
        return true;
    }
    default: break;
    }
    // Covers kinds without a number and containers that have no current value; findCapability
    // succeeded, so the code has to be set here.
    twsource::setConditionCode(TWCC_BUMMER);
    return false;
}

// The first mode that applies wins: automatic colour, then the custom list, then the other
// multi-image settings, then the plain pixel type. A result of 0 means a failed read or no usable
// colour, and the side then gets no sections.
uint32_t GetColourSet(CTWAINDS_Vondra* ds) {
    uint32_t a = 0, b = 0, m = 0, p = 0;
    if (!ReadCapInt(ds, ICAP_AUTOMATICCOLORENABLED, &a) || !ReadCapInt(ds, kCapColourListOn, &b) ||
        !ReadCapInt(ds, ICAP_EXT_MULTIIMAGESETTING, &m) || !ReadCapInt(ds, ICAP_PIXELTYPE, &p))
        return 0;
    if (a || b) p = 2;
    if (a || m == 3 || m == 4 || m == 257) {
        uint32_t nonColour = 0, nonBitonal = 0;
        if (!ReadCapInt(ds, ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, &nonColour) ||
            !ReadCapInt(ds, ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE, &nonBitonal))
            return 0;
        // The first setting picks bitonal or gray for pages without colour, the second adds gray,
        // colour or both. Values 1 and 2 give 0x1002 | 0x4 = 0x1006, gray and colour.
        uint32_t set = nonColour == 0 ? 0x1001 : nonColour == 1 ? 0x1002 : 0;
        if (nonBitonal == 1) set |= 0x2;
        else if (nonBitonal == 2) set |= 0x4;
        else if (nonBitonal == 0x8000) set |= 0x6;
        return set;
    }
    if (b || m == 258) {
        CTWAINContainer* c = ds->findCapability(kCapColourList, false, CALLMODE_GUI);
        if (!c || c->GetContainerKind() != CONTAINER_KIND_INT) return 0;
        const std::vector<TW_UINT32>& items = static_cast<CTWAINContainerInt*>(c)->GetValueList();
        uint32_t set = 0;
        for (TW_UINT32 item : items) {
            // Keeps the index inside kColourBits; one bad item voids the list. Repeated items fall
            // together, so 0, 2, 2 gives 0x4005.
            if (item > 2) return 0;
            set |= kCustomList | kColourBits[item];
        }
        return set;
    }
    if (m != 0) return kMultiAll | kAllColours;
    return p <= 2 ? kColourBits[p] : 0;
}

// Returns 1 or 0 in the Win32 manner and sets the last error on failure, which Run passes on.
int GetModuleFileVersion(char* buffer, size_t size) {
    if (!buffer || size == 0) {
        plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!GetModuleFileVersionText(buffer, size)) {
        plat::SetLastError(kErrorResourceTypeNotFound);
        return 0;
    }
    return 1;
}

// Does not clear the warning flag; the caller must do so beforehand.
uint32_t WriteSettingDocument(CTWAINDS_Vondra* source, const char* path, int* warning) {
    if (!source || !path || !*path) return plat::ERROR_INVALID_PARAMETER;
    Writer writer(source, warning);
    return writer.Run(path);
}

}  // namespace twsource::settings

// The new document is written beside the old file and renamed over it, so
// the path holds the old settings or the new ones, never a part.
extern "C" TWSOURCE_API uint32_t GetCustomDSDataFromFile(CTWAINDS_Vondra* source, const char* path, int* warning) {
    // Cleared ahead of the argument check, so the flag has a defined value after a refused call
    // too.
    if (warning) *warning = 0;
    if (!source || !path || !*path || std::strlen(path) > 259) return plat::ERROR_INVALID_PARAMETER;
    const std::string target = path;
    // The same directory keeps both names on one file system, as a rename needs.
    const std::string temporary = target + ".new";
    // Removes what an interrupted earlier call may have left; the usual failure, no such file, is
    // ignored.
    std::remove(temporary.c_str());
    const uint32_t err = twsource::settings::WriteSettingDocument(source, temporary.c_str(), warning);
    if (err) {
        std::remove(temporary.c_str());
        return err;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        // Read before the removal below, which may overwrite errno.
        const uint32_t e = plat::ErrorFromErrno(errno);
        std::remove(temporary.c_str());
        return e;
    }
    return 0;
}
