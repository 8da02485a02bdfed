// Capability containers: the base class and the list kinds (Bool, Int,
// Fix32, String, Frame), with the reply builders and the parsing of an
// application's containers that the range kinds share.
#include "source/caps/CapabilityContainer.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/core/DsmMemory.h"

#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

// ---- layouts of the reply containers (2-byte packing) ----
static_assert(sizeof(TW_ONEVALUE) == 6 && offsetof(TW_ONEVALUE, Item) == 2);
// BuildListReply writes enumerations at these numeric offsets rather than through the struct, so a
// packing that moved a field has to stop the build here.
static_assert(offsetof(TW_ENUMERATION, NumItems) == 2 && offsetof(TW_ENUMERATION, CurrentIndex) == 6 &&
              offsetof(TW_ENUMERATION, DefaultIndex) == 10 && offsetof(TW_ENUMERATION, ItemList) == 14);
static_assert(offsetof(TW_ARRAY, NumItems) == 2 && offsetof(TW_ARRAY, ItemList) == 6);
static_assert(sizeof(TW_RANGE) == 22);
static_assert(sizeof(TW_FIX32) == 4 && sizeof(TW_FRAME) == 16);


using namespace twsource::caps;

namespace {

// Which reply a list container gives for a MSG.
enum class Shape { None, OneCurrent, OneDefault, EnumCurrent, ArrayCurrent, ArrayFull };

// The reply table of the list kinds. fixedKinds: Fix32 and Frame, whose
// array containers answer the single-value MSGs with one values.
Shape ListShape(bool fixedKinds, TW_UINT16 conType, TW_UINT16 msg) {
    const bool get = msg == MSG_GET, cur = msg == MSG_GETCURRENT, def = msg == MSG_GETDEFAULT;
    switch (conType) {
    // A one value container answers any MSG other than MSG_GETDEFAULT with its current item,
    // whereas an enumeration gives no reply for a MSG outside the three get requests.
    case TWON_ONEVALUE: return def ? Shape::OneDefault : Shape::OneCurrent;
    case TWON_ENUMERATION:
        return get ? Shape::EnumCurrent : cur ? Shape::OneCurrent : def ? Shape::OneDefault : Shape::None;
    case TWON_ARRAY:
        if (fixedKinds) return get ? Shape::ArrayCurrent : cur ? Shape::OneCurrent : def ? Shape::OneDefault : Shape::None;
        return def ? Shape::ArrayFull : Shape::ArrayCurrent;
    default: return Shape::None;
    }
}

bool ValidIndex(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// Builds the reply of one shape. listBytes is the width of an item in an
// enumeration or array, oneBytes that of the Item of a one value (at least
// 4). writeList(dst, item) and writeOne(dst, item) write one item.
// defaultInCurrent is the DefaultIndex of an enumeration. Null when the
// shape produces nothing, an item outside a list would be needed, or memory
// fails.
template <class Item, class ListWriter, class OneWriter>
TW_HANDLE BuildListReply(Shape shape, TW_UINT16 itemType, size_t listBytes, size_t oneBytes,
                         const std::vector<Item>& current, const std::vector<Item>& full, int32_t currentIndex,
                         int32_t defaultIndex, int32_t defaultInCurrent, ListWriter writeList, OneWriter writeOne) {
    NewReply reply;
    switch (shape) {
    case Shape::None: return nullptr;
    case Shape::OneCurrent:
    case Shape::OneDefault: {
        const bool def = shape == Shape::OneDefault;
        const auto& list = def ? full : current;
        // The two indices count in different lists: the default index in the full list, the
        // current index in the current one. Once the current list has been narrowed, using either
        // with the other list could pick the wrong item.
        const int32_t index = def ? defaultIndex : currentIndex;
        if (!ValidIndex(index, list.size())) return nullptr;
        uint8_t* p = reply.Open(2 + oneBytes);
        if (!p) return nullptr;
        Put16(p, itemType);
        writeOne(p + 2, list[static_cast<size_t>(index)]);
        return reply.Close();
    }
    case Shape::EnumCurrent: {
        // The list starts after a 14 byte header, so three 16 bit items need 14 + 3 * 2 = 20
        // bytes.
        uint8_t* p = reply.Open(14 + current.size() * listBytes);
        if (!p) return nullptr;
        Put16(p, itemType);
        Put32(p + 2, static_cast<TW_UINT32>(current.size()));
        // The fields are unsigned, so an index of -1 must not be written out as it is; a current
        // or default item that is not in the list is reported as position 0.
        Put32(p + 6, ValidIndex(currentIndex, current.size()) ? static_cast<TW_UINT32>(currentIndex) : 0);
        Put32(p + 10, defaultInCurrent >= 0 ? static_cast<TW_UINT32>(defaultInCurrent) : 0);
        for (size_t i = 0; i < current.size(); ++i) writeList(p + 14 + i * listBytes, current[i]);
        return reply.Close();
    }
    case Shape::ArrayCurrent:
    case Shape::ArrayFull: {
        const auto& list = shape == Shape::ArrayFull ? full : current;
        uint8_t* p = reply.Open(6 + list.size() * listBytes);
        if (!p) return nullptr;
        Put16(p, itemType);
        Put32(p + 2, static_cast<TW_UINT32>(list.size()));
        for (size_t i = 0; i < list.size(); ++i) writeList(p + 6 + i * listBytes, list[i]);
        return reply.Close();
    }
    }
    return nullptr;
}

// An item of an integer type written at its own width.
void WriteIntAtWidth(uint8_t* dst, TW_UINT16 itemType, TW_UINT32 value) {
    // Keeps the low bytes of the value, so a small negative number stays right at its own width:
    // 0xFFFFFFFE written as a 16 bit item becomes 0xFFFE, still -2. The four byte default matches
    // the width GetContainer assumes for a type of unknown size.
    switch (CTWAINContainer::GetItemSize(itemType)) {
    case 1: *dst = static_cast<uint8_t>(value); break;
    case 2: Put16(dst, static_cast<TW_UINT16>(value)); break;
    default: Put32(dst, value); break;
    }
}

// Longest text a container of a string type holds.
size_t MaxChars(TW_UINT16 itemType) {
    // Counts characters without the terminating zero. An item type outside the four gives 0, so
    // its texts are cut to nothing.
    switch (itemType) {
    case TWTY_STR32: return 32;
    case TWTY_STR64: return 64;
    case TWTY_STR128: return 128;
    case TWTY_STR255: return 255;
    default: return 0;
    }
}

// Compares edges in 1/1200 inch, the unit frames are stored in. The tolerance absorbs rounding
// from unit conversion: 2400 and 2401.5 match, 2400 and 2402 do not. All four edges have to agree.
bool SameFrame(const FrameValue& a, const FrameValue& b) {
    return std::fabs(a.left - b.left) < 2.0f && std::fabs(a.top - b.top) < 2.0f &&
           std::fabs(a.right - b.right) < 2.0f && std::fabs(a.bottom - b.bottom) < 2.0f;
}

// The application's container read as a list of items, checked against the
// handle's memory. The reader turns the bytes of one item into a value.
template <class Item, class Reader>
bool ReadItems(const AppContainer& app, size_t listOffset, TW_UINT32 count, size_t itemBytes, Reader read,
               std::vector<Item>& out) {
    // The count comes from the application, so it is checked against the memory before reserve
    // uses it. An item size of 0 is refused first, as the memory could not bound the count then.
    if (itemBytes == 0 || !app.Holds(listOffset, count, itemBytes)) return false;
    out.clear();
    out.reserve(count);
    for (TW_UINT32 i = 0; i < count; ++i) out.push_back(read(app.data + listOffset + i * itemBytes));
    return true;
}

}  // namespace

// ---- FrameValue ----

FrameValue FrameValue::FromTwFrame(const TW_FIX32& left, const TW_FIX32& top, const TW_FIX32& right,
                                   const TW_FIX32& bottom, TW_UINT32 units, float xResolution, float yResolution) {
    // Frames are kept in 1/1200 inch whatever units the application uses, so 1.5 inches is held as
    // 1800. Left and right are converted with the horizontal resolution, top and bottom with the
    // vertical one, which matters for pixel units.
    const int u = static_cast<int>(units);
    FrameValue f;
    f.left = ConvertUnits(FIX32ToFloat(left), u, UNITS_1200DPI, xResolution);
    f.top = ConvertUnits(FIX32ToFloat(top), u, UNITS_1200DPI, yResolution);
    f.right = ConvertUnits(FIX32ToFloat(right), u, UNITS_1200DPI, xResolution);
    f.bottom = ConvertUnits(FIX32ToFloat(bottom), u, UNITS_1200DPI, yResolution);
    return f;
}

TW_FRAME FrameValue::ToTwFrame(TW_UINT32 units, float xResolution, float yResolution) const {
    const int u = static_cast<int>(units);
    TW_FRAME f;
    f.Left = FloatToFIX32(ConvertUnits(left, UNITS_1200DPI, u, xResolution));
    f.Top = FloatToFIX32(ConvertUnits(top, UNITS_1200DPI, u, yResolution));
    f.Right = FloatToFIX32(ConvertUnits(right, UNITS_1200DPI, u, xResolution));
    f.Bottom = FloatToFIX32(ConvertUnits(bottom, UNITS_1200DPI, u, yResolution));
    return f;
}

// ---- CTWAINContainer ----

CTWAINContainer::CTWAINContainer(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType, TARGET_STREAM stream,
                                 TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask)
    : m_CapId(capId),
      m_ItemType(itemType),
      m_ConType(conType),
      m_Kind(CONTAINER_KIND_NONE),
      m_Stream(stream),
      m_PixelTypeMask(pixelTypeMask),
      m_Flags(flags),
      m_CurrentIndex(-1),
      m_DefaultIndex(-1),
      m_TwqcMask(twqcMask) {}

CTWAINContainer::~CTWAINContainer() = default;

TW_UINT16 CTWAINContainer::GetConType(TW_UINT16 msg) {
    // An array container announces an array for any MSG. The other types announce their own layout
    // for MSG_GET and a one value otherwise.
    if (m_ConType == TWON_ARRAY) return TWON_ARRAY;
    return msg == MSG_GET ? m_ConType : TWON_ONEVALUE;
}

TW_UINT16 CTWAINContainer::GetItemType() const { return m_ItemType; }

bool CTWAINContainer::IsMsgSupported(TW_UINT16 msg) const {
    // MSG numbers are not bit flags, so they are translated into the TWQC bits of m_TwqcMask. A
    // MSG outside these five counts as unsupported.
    TW_UINT32 bit = 0;
    switch (msg) {
    case MSG_GET: bit = TWQC_GET; break;
    case MSG_GETCURRENT: bit = TWQC_GETCURRENT; break;
    case MSG_GETDEFAULT: bit = TWQC_GETDEFAULT; break;
    case MSG_SET: bit = TWQC_SET; break;
    case MSG_RESET: bit = TWQC_RESET; break;
    default: return false;
    }
    return (m_TwqcMask & bit) != 0;
}

// The leading :: picks the free function; without it this method would call itself.
TW_UINT32 CTWAINContainer::GetItemSize(TW_UINT16 itemType) { return ::GetItemSize(itemType); }

// ---- CTWAINContainerListOf ----

template <class Item>
CTWAINContainerListOf<Item>::CTWAINContainerListOf(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                                   uint32_t kind, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                   TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainer(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask) {
    // Assigned here because m_Kind belongs to the base class, which starts it as
    // CONTAINER_KIND_NONE. SameKind relies on the value to justify its cast.
    m_Kind = kind;
}

template <class Item>
CTWAINContainerListOf<Item>::~CTWAINContainerListOf() = default;

template <class Item>
bool CTWAINContainerListOf<Item>::Reset() {
    // Set and RemoveItem work on the current list and leave the full one alone, so copying it back
    // undoes them. Both lists then agree, and the default index fits the current list too.
    m_CurrentList = m_FullList;
    m_CurrentIndex = m_DefaultIndex;
    return true;
}

template <class Item>
bool CTWAINContainerListOf<Item>::Clear() {
    m_CurrentList.clear();
    m_FullList.clear();
    // -1 means that no item is chosen, and makes the next Append take its item as the default.
    m_CurrentIndex = m_DefaultIndex = -1;
    return true;
}

// Null for another kind and also for the container itself, so callers follow it with other == this
// to tell a harmless self-copy from a mismatch.
template <class Item>
CTWAINContainerListOf<Item>* CTWAINContainerListOf<Item>::SameKind(CTWAINContainer* other) {
    // One kind is one typed class, so one Item.
    if (!other || other == this || other->GetContainerKind() != m_Kind) return nullptr;
    return static_cast<CTWAINContainerListOf*>(other);
}

template <class Item>
bool CTWAINContainerListOf<Item>::CopyTo(CTWAINContainer* other) {
    auto* o = SameKind(other);
    if (!o) return other == this;
    // Lists and indices are copied; the capability id, types, stream and flags stay with their
    // container, so values move between streams without changing what a container stands for.
    o->m_CurrentList = m_CurrentList;
    o->m_FullList = m_FullList;
    o->m_CurrentIndex = m_CurrentIndex;
    o->m_DefaultIndex = m_DefaultIndex;
    return true;
}

// Swap goes through the (virtual) CopyTo, so a kind's own CopyTo carries its
// extra state across.
template <class Item>
bool CTWAINContainerListOf<Item>::Swap(CTWAINContainer* other) {
    auto* o = SameKind(other);
    if (!o) return other == this;
    // The other container's state is saved first, because CopyTo overwrites it. The saved lists
    // are then moved into this container instead of being copied a second time.
    auto cur = o->m_CurrentList, full = o->m_FullList;
    const int32_t ci = o->m_CurrentIndex, di = o->m_DefaultIndex;
    if (!CopyTo(o)) return false;
    m_CurrentList = std::move(cur);
    m_FullList = std::move(full);
    m_CurrentIndex = ci;
    m_DefaultIndex = di;
    return true;
}

// Gives the first match, so among duplicates the lowest position wins, or -1, which Select and
// ValidIndex treat as not found.
template <class Item>
template <class Match>
int32_t CTWAINContainerListOf<Item>::FindIn(const std::vector<Item>& list, Match matches) {
    for (size_t i = 0; i < list.size(); ++i)
        if (matches(list[i])) return static_cast<int32_t>(i);
    return -1;
}

// indexOf runs after both pushes, so it can find the new item. The first item becomes current and
// default even without makeDefault: adding 200, then 300 as default, then 600 leaves both indices
// at 1. One index serves both lists, so they must still hold the same items while a container is
// being filled.
template <class Item>
template <class IndexOf>
void CTWAINContainerListOf<Item>::Append(const Item& value, bool makeDefault, IndexOf indexOf) {
    m_CurrentList.push_back(value);
    m_FullList.push_back(value);
    if (m_DefaultIndex == -1 || makeDefault) m_CurrentIndex = m_DefaultIndex = indexOf();
}

// Takes the result of a search: a negative index is refused and the old selection kept. There is
// no upper bound check, so the index must come from the current list.
template <class Item>
bool CTWAINContainerListOf<Item>::Select(int32_t index) {
    if (index < 0) return false;
    m_CurrentIndex = index;
    return true;
}

// A one value container takes the value without comparing it with the full list; the other types
// can only move the selection to an item already in the current list.
template <class Item>
template <class IndexOf>
bool CTWAINContainerListOf<Item>::SelectOrReplace(const Item& value, IndexOf indexOf) {
    if (m_ConType == TWON_ONEVALUE) {
        m_CurrentList.assign(1, value);
        m_CurrentIndex = 0;
        return true;
    }
    return Select(indexOf());
}

// value is left untouched on failure, which covers an index of -1 and an emptied list.
template <class Item>
bool CTWAINContainerListOf<Item>::ItemAt(const std::vector<Item>& list, int32_t index, Item& value) {
    if (!ValidIndex(index, list.size())) return false;
    value = list[static_cast<size_t>(index)];
    return true;
}

// Translates the default's position from the full list to the current one. With 100, 200, 300 in
// full, 200 as default and the current list narrowed to 200, 300, index 1 becomes 0. The result is
// -1 if the default was narrowed away.
template <class Item>
template <class Find>
int32_t CTWAINContainerListOf<Item>::DefaultInCurrent(Find find) const {
    if (!ValidIndex(m_DefaultIndex, m_FullList.size())) return -1;
    return find(m_FullList[static_cast<size_t>(m_DefaultIndex)]);
}

// An application's one value selects an existing item of an enumeration but replaces the content
// of a one value container. An array refuses it with TWCC_CAPBADOPERATION, where SelectOrReplace
// would search the list.
template <class Item>
template <class IndexOf>
TW_UINT16 CTWAINContainerListOf<Item>::SetOneItem(const Item& value, IndexOf indexOf, TW_UINT16* cc) {
    if (m_ConType == TWON_ENUMERATION) return Select(indexOf()) ? TWRC_SUCCESS : Refuse(cc, TWCC_BADVALUE);
    if (m_ConType == TWON_ONEVALUE) {
        m_CurrentList.assign(1, value);
        m_CurrentIndex = 0;
        return TWRC_SUCCESS;
    }
    return Refuse(cc, TWCC_CAPBADOPERATION);
}

template <class Item>
template <class ReaderOf, class BytesOf, class InFull>
TW_UINT16 CTWAINContainerListOf<Item>::SetEnumeration(const AppContainer& app, ReaderOf readerOf, BytesOf itemBytesOf,
                                                      InFull inFull, TW_UINT16* cc) {
    if (m_ConType != TWON_ENUMERATION) return Refuse(cc, TWCC_CAPBADOPERATION);
    if (!app.Holds(0, 1, 14)) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT16 itemType = Get16(app.data);
    const TW_UINT32 count = Get32(app.data + 2), index = Get32(app.data + 6);
    // Besides an index past the end this refuses an empty enumeration, since no index is below a
    // count of 0.
    if (!IsItemTypeAccepted(itemType) || index >= count) return Refuse(cc, TWCC_BADVALUE);
    std::vector<Item> items;
    if (!ReadItems(app, 14, count, itemBytesOf(itemType), readerOf(itemType), items)) return Refuse(cc, TWCC_BADVALUE);
    for (const Item& v : items)
        if (!inFull(v)) return Refuse(cc, TWCC_BADVALUE);
    // Items are collected and checked apart from the container, so a refusal above leaves the old
    // list and index in place. The full list and default stay as they are, and the application's
    // DefaultIndex is not read.
    m_CurrentList = std::move(items);
    m_CurrentIndex = static_cast<int32_t>(index);
    return TWRC_SUCCESS;
}

template <class Item>
template <class ReaderOf, class BytesOf>
TW_UINT16 CTWAINContainerListOf<Item>::SetArray(const AppContainer& app, ReaderOf readerOf, BytesOf itemBytesOf,
                                                TW_UINT16* cc) {
    if (!app.Holds(0, 1, 6)) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT16 itemType = Get16(app.data);
    if (!IsItemTypeAccepted(itemType)) return Refuse(cc, TWCC_BADVALUE);
    std::vector<Item> items;
    if (!ReadItems(app, 6, Get32(app.data + 2), itemBytesOf(itemType), readerOf(itemType), items))
        return Refuse(cc, TWCC_BADVALUE);
    // Unlike SetEnumeration, the items are not compared with the full list, and m_CurrentIndex
    // keeps its value.
    m_CurrentList = std::move(items);
    return TWRC_SUCCESS;
}

// The template bodies are in this file, so other sources link against these instantiations; a list
// of a new item type needs its own line. Member templates such as FindIn are not covered and are
// instantiated where they are used.
template class CTWAINContainerListOf<TW_UINT32>;
template class CTWAINContainerListOf<float>;
template class CTWAINContainerListOf<std::string>;
template class CTWAINContainerListOf<FrameValue>;

// ---- CTWAINContainerBool ----

CTWAINContainerBool::CTWAINContainerBool(TW_UINT16 capId, bool enumerated, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                         TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerListOf(capId, TWTY_BOOL, TWON_ENUMERATION, CONTAINER_KIND_BOOL, stream, pixelTypeMask, flags,
                            twqcMask),
      m_Enumerated(enumerated) {}

CTWAINContainerBool::~CTWAINContainerBool() = default;

// A bool container is constructed as an enumeration even when m_Enumerated is false; that flag
// decides how MSG_GET answers, not what Set accepts. GetContainer makes the same choice, and the
// two must agree.
TW_UINT16 CTWAINContainerBool::GetConType(TW_UINT16 msg) {
    return (msg == MSG_GET && m_Enumerated) ? m_ConType : TWON_ONEVALUE;
}

TW_HANDLE CTWAINContainerBool::GetContainer(TW_UINT16 msg, int) {
    Shape shape = Shape::None;
    if (msg == MSG_GET) shape = m_Enumerated ? Shape::EnumCurrent : Shape::OneCurrent;
    if (msg == MSG_GETCURRENT) shape = Shape::OneCurrent;
    if (msg == MSG_GETDEFAULT) shape = Shape::OneDefault;
    const int32_t defaultInCurrent = DefaultInCurrent([this](TW_UINT32 v) { return FindItem(v != 0); });
    // A TW_BOOL takes 2 bytes in a list but a one value has a 4 byte Item, hence two writers. Both
    // write 0 or 1, whatever nonzero value was stored.
    return BuildListReply(
        shape, TWTY_BOOL, 2, 4, m_CurrentList, m_FullList, m_CurrentIndex, m_DefaultIndex, defaultInCurrent,
        [](uint8_t* d, TW_UINT32 v) { Put16(d, v ? 1 : 0); }, [](uint8_t* d, TW_UINT32 v) { Put32(d, v ? 1 : 0); });
}

TW_UINT16 CTWAINContainerBool::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    return SetThroughApp(capability, cc, false, [&](TW_UINT16 conType, const AppContainer& app) -> TW_UINT16 {
        if (conType == TWON_ONEVALUE) {
            if (!app.Holds(0, 1, sizeof(TW_ONEVALUE))) return Refuse(cc, TWCC_BADVALUE);
            if (!IsItemTypeAccepted(Get16(app.data))) return Refuse(cc, TWCC_BADVALUE);
            // A TW_BOOL fills the low 16 bits of the 32 bit Item, and the upper half is ignored:
            // 0x00010000 reads as false. The value is refused when the current list does not offer
            // it, for example true after the list was narrowed to false.
            if (!SetCurrent((Get32(app.data + 2) & 0xFFFF) != 0)) return Refuse(cc, TWCC_BADVALUE);
            return TWRC_SUCCESS;
        }
        if (conType == TWON_ENUMERATION) {
            auto readerOf = [](TW_UINT16 itemType) {
                return [itemType](const uint8_t* p) { return ArrayItemToInt(itemType, p, 0) != 0 ? 1u : 0u; };
            };
            auto inFull = [this](TW_UINT32 v) {
                return FindIn(m_FullList, [v](TW_UINT32 f) { return (f != 0) == (v != 0); }) >= 0;
            };
            return SetEnumeration(app, readerOf, GetItemSize, inFull, cc);
        }
        return Refuse(cc, TWCC_CAPBADOPERATION);
    });
}

bool CTWAINContainerBool::IsItemTypeAccepted(TW_UINT16 itemType) { return IsItemTypeCompatible(TWTY_BOOL, itemType); }

bool CTWAINContainerBool::SetCurrent(bool value) { return Select(FindItem(value)); }

// The new item is taken by position rather than by search, so with makeDefault a repeated value
// selects the entry just added. Each index is computed from its own list.
bool CTWAINContainerBool::AddItem(bool value, bool makeDefault) {
    m_CurrentList.push_back(value ? 1 : 0);
    m_FullList.push_back(value ? 1 : 0);
    if (m_DefaultIndex == -1 || makeDefault) {
        m_CurrentIndex = static_cast<int32_t>(m_CurrentList.size()) - 1;
        m_DefaultIndex = static_cast<int32_t>(m_FullList.size()) - 1;
    }
    return true;
}

bool CTWAINContainerBool::GetCurrent(bool& value) const {
    TW_UINT32 item = 0;
    if (!ItemAt(m_CurrentList, m_CurrentIndex, item)) return false;
    value = item != 0;
    return true;
}

int32_t CTWAINContainerBool::FindItem(bool value) const {
    return FindIn(m_CurrentList, [value](TW_UINT32 v) { return (v != 0) == value; });
}

// ---- CTWAINContainerInt ----

CTWAINContainerInt::CTWAINContainerInt(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType, TARGET_STREAM stream,
                                       TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerListOf(capId, itemType, conType, CONTAINER_KIND_INT, stream, pixelTypeMask, flags, twqcMask) {}

CTWAINContainerInt::~CTWAINContainerInt() = default;

TW_HANDLE CTWAINContainerInt::GetContainer(TW_UINT16 msg, int) {
    // The default goes through NormalizeItem because FindIntItem normalises the list items alone
    // and expects the value sought to be in that form already.
    const int32_t defaultInCurrent = DefaultInCurrent([this](TW_UINT32 v) { return FindIntItem(NormalizeItem(v)); });
    const TW_UINT16 itemType = m_ItemType;
    const size_t width = GetItemSize(itemType) ? GetItemSize(itemType) : 4;
    return BuildListReply(
        ListShape(false, m_ConType, msg), itemType, width, 4, m_CurrentList, m_FullList, m_CurrentIndex,
        m_DefaultIndex, defaultInCurrent, [itemType](uint8_t* d, TW_UINT32 v) { WriteIntAtWidth(d, itemType, v); },
        [](uint8_t* d, TW_UINT32 v) { Put32(d, v); });
}

TW_UINT16 CTWAINContainerInt::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    return SetThroughApp(capability, cc, m_ConType != TWON_ARRAY, [&](TW_UINT16 conType, const AppContainer& app) {
        auto readerOf = [](TW_UINT16 itemType) {
            return [itemType](const uint8_t* p) { return ArrayItemToInt(itemType, p, 0); };
        };
        if (conType == TWON_ONEVALUE) {
            if (!app.Holds(0, 1, sizeof(TW_ONEVALUE))) return Refuse(cc, TWCC_BADVALUE);
            TW_ONEVALUE ov;
            std::memcpy(&ov, app.data, sizeof ov);
            if (!IsItemTypeAccepted(ov.ItemType)) return Refuse(cc, TWCC_BADVALUE);
            const TW_UINT32 v = OneValueItemToInt(ov);
            return SetOneItem(v, [&] { return FindIntItem(NormalizeItem(v)); }, cc);
        }
        if (conType == TWON_ENUMERATION) {
            auto inFull = [this](TW_UINT32 v) { return FindInFullList(v) >= 0; };
            return SetEnumeration(app, readerOf, GetItemSize, inFull, cc);
        }
        if (conType == TWON_ARRAY) return SetArray(app, readerOf, GetItemSize, cc);
        return Refuse(cc, TWCC_CAPBADOPERATION);
    });
}

// Integer type codes run from TWTY_INT8 at 0 to TWTY_BOOL at 6, so this admits any integer width.
// An application may therefore send a TW_UINT32 to a TW_UINT16 capability, and the value is
// converted while reading.
bool CTWAINContainerInt::IsItemTypeAccepted(TW_UINT16 itemType) { return itemType <= TWTY_BOOL; }

bool CTWAINContainerInt::AddItem(TW_UINT32 value, bool makeDefault) {
    Append(value, makeDefault, [&] { return FindIntItem(NormalizeItem(value)); });
    return true;
}

// Leaves the full list and both indices alone, so a later Reset drops the added value.
bool CTWAINContainerInt::AppendCurrent(TW_UINT32 value) {
    m_CurrentList.push_back(value);
    return true;
}

bool CTWAINContainerInt::GetCurrent(TW_UINT32& value) { return ItemAt(m_CurrentList, m_CurrentIndex, value); }

bool CTWAINContainerInt::SetCurrent(TW_UINT32 value) {
    return SelectOrReplace(value, [&] { return FindIntItem(NormalizeItem(value)); });
}

bool CTWAINContainerInt::GetDefault(TW_UINT32& value) const { return ItemAt(m_FullList, m_DefaultIndex, value); }

// value must already be normalised; a raw 0x0000FFFE would miss a stored -2 in an INT16 list.
int32_t CTWAINContainerInt::FindIntItem(TW_UINT32 value) const {
    return FindIn(m_CurrentList, [&](TW_UINT32 v) { return NormalizeItem(v) == value; });
}

int32_t CTWAINContainerInt::FindInFullList(TW_UINT32 value) const {
    return FindIn(m_FullList, [&](TW_UINT32 v) { return NormalizeItem(v) == value; });
}

// Brings equal numbers with different upper bits to one pattern. In an INT16 container 0x0000FFFE
// and 0xFFFFFFFE both become 0xFFFFFFFE, that is -2; in a UINT16 container 0x00010002 becomes 2.
TW_UINT32 CTWAINContainerInt::NormalizeItem(TW_UINT32 value) const {
    switch (m_ItemType) {
    case TWTY_INT8: return static_cast<TW_UINT32>(static_cast<int32_t>(static_cast<int8_t>(value)));
    case TWTY_INT16: return static_cast<TW_UINT32>(static_cast<int32_t>(static_cast<int16_t>(value)));
    case TWTY_UINT8: return value & 0xFF;
    case TWTY_UINT16:
    case TWTY_BOOL: return value & 0xFFFF;
    default: return value;
    }
}

bool CTWAINContainerInt::RemoveItem(TW_UINT32 value) {
    // The current list is searched by raw value and the first match removed; the full list keeps
    // it. A value that is not there counts as success.
    const int32_t pos = FindIn(m_CurrentList, [value](TW_UINT32 v) { return v == value; });
    if (pos < 0) return true;
    m_CurrentList.erase(m_CurrentList.begin() + static_cast<std::ptrdiff_t>(pos));
    if (pos == m_CurrentIndex) {
        // The erase comes first, so the default is searched among the remaining items. If it is
        // gone too, index 0 is taken; on an emptied list ItemAt refuses that index.
        const int32_t index = DefaultInCurrent([this](TW_UINT32 v) { return FindIntItem(NormalizeItem(v)); });
        m_CurrentIndex = index < 0 ? 0 : index;
    } else if (pos < m_CurrentIndex) {
        // Items behind the removed one moved down by one: with 1, 2, 3 and 3 current, removing 1
        // leaves 2, 3 and index 1.
        --m_CurrentIndex;
    }
    return true;
}

// ---- CTWAINContainerFix32 ----

CTWAINContainerFix32::CTWAINContainerFix32(TW_UINT16 capId, TW_UINT16 conType, TARGET_STREAM stream,
                                           TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerListOf(capId, TWTY_FIX32, conType, CONTAINER_KIND_FIX32, stream, pixelTypeMask, flags, twqcMask) {}

CTWAINContainerFix32::~CTWAINContainerFix32() = default;

TW_HANDLE CTWAINContainerFix32::GetContainer(TW_UINT16 msg, int) {
    const int32_t defaultInCurrent = DefaultInCurrent([this](float v) { return FindItem(v); });
    auto write = [](uint8_t* d, float v) { PutFix32(d, v); };
    return BuildListReply(ListShape(true, m_ConType, msg), TWTY_FIX32, 4, 4, m_CurrentList, m_FullList,
                          m_CurrentIndex, m_DefaultIndex, defaultInCurrent, write, write);
}

TW_UINT16 CTWAINContainerFix32::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    return SetThroughApp(capability, cc, m_ConType != TWON_ARRAY, [&](TW_UINT16 conType, const AppContainer& app) {
        // The type argument is ignored: SetEnumeration and SetArray call IsItemTypeAccepted before
        // they ask for a reader, and that admits TWTY_FIX32 alone.
        auto readerOf = [](TW_UINT16) { return GetFix32; };
        auto fix32Bytes = [](TW_UINT16) { return size_t{4}; };
        if (conType == TWON_ONEVALUE) {
            if (!app.Holds(0, 1, sizeof(TW_ONEVALUE))) return Refuse(cc, TWCC_BADVALUE);
            if (!IsItemTypeAccepted(Get16(app.data))) return Refuse(cc, TWCC_BADVALUE);
            const float v = GetFix32(app.data + 2);
            return SetOneItem(v, [&] { return FindItem(v); }, cc);
        }
        if (conType == TWON_ENUMERATION) {
            auto inFull = [this](float v) { return FindIn(m_FullList, [v](float f) { return f == v; }) >= 0; };
            return SetEnumeration(app, readerOf, fix32Bytes, inFull, cc);
        }
        if (conType == TWON_ARRAY) return SetArray(app, readerOf, fix32Bytes, cc);
        return Refuse(cc, TWCC_CAPBADOPERATION);
    });
}

bool CTWAINContainerFix32::IsItemTypeAccepted(TW_UINT16 itemType) { return itemType == TWTY_FIX32; }

bool CTWAINContainerFix32::AddItem(float value, bool makeDefault) {
    Append(value, makeDefault, [&] { return FindItem(value); });
    return true;
}

bool CTWAINContainerFix32::SetCurrent(float value) {
    return SelectOrReplace(value, [&] { return FindItem(value); });
}

bool CTWAINContainerFix32::GetCurrent(float& value) const { return ItemAt(m_CurrentList, m_CurrentIndex, value); }

bool CTWAINContainerFix32::GetDefault(float& value) const { return ItemAt(m_FullList, m_DefaultIndex, value); }

// Compares exactly, without a tolerance such as frames have: 200.5 does not select 200.
int32_t CTWAINContainerFix32::FindItem(float value) const {
    return FindIn(m_CurrentList, [value](float v) { return v == value; });
}

// ---- CTWAINContainerString ----

CTWAINContainerString::CTWAINContainerString(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                             TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                             TW_UINT32 twqcMask)
    : CTWAINContainerListOf(capId, itemType, conType, CONTAINER_KIND_STRING, stream, pixelTypeMask, flags, twqcMask),
      m_ItemSize(GetItemSize(itemType)) {}

CTWAINContainerString::~CTWAINContainerString() = default;

TW_HANDLE CTWAINContainerString::GetContainer(TW_UINT16 msg, int) {
    if (m_ItemSize == 0) return nullptr;
    const int32_t defaultInCurrent = DefaultInCurrent([this](const std::string& s) { return FindItem(s); });
    const size_t size = m_ItemSize;
    // At most the item size is copied and no terminator is written, so the zero after the text has
    // to come from the memory that Open provides.
    auto write = [size](uint8_t* d, const std::string& s) { std::memcpy(d, s.data(), std::min(size, s.size())); };
    return BuildListReply(ListShape(false, m_ConType, msg), m_ItemType, size, std::max<size_t>(size, 4),
                          m_CurrentList, m_FullList, m_CurrentIndex, m_DefaultIndex, defaultInCurrent, write, write);
}

// Reads up to the first zero or the end of the item, so a text without terminator does not run on
// into the next one. The result is then cut to the type's length: 34 bytes without a zero give 32
// characters for TWTY_STR32.
std::string CTWAINContainerString::MakeString(const char* item, size_t itemBytes) const {
    if (!item) return {};
    size_t n = 0;
    while (n < itemBytes && item[n] != '\0') ++n;
    return std::string(item, std::min(n, MaxChars(m_ItemType)));
}

TW_UINT16 CTWAINContainerString::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    return SetThroughApp(capability, cc, m_ConType != TWON_ARRAY, [&](TW_UINT16 conType, const AppContainer& app) {
        auto asText = [this](const uint8_t* p, size_t bytes) {
            return MakeString(reinterpret_cast<const char*>(p), bytes);
        };
        const size_t itemBytes = m_ItemSize;
        auto readerOf = [&asText, itemBytes](TW_UINT16) {
            return [&asText, itemBytes](const uint8_t* p) { return asText(p, itemBytes); };
        };
        // List items are measured with this container's own size. That holds because
        // IsItemTypeAccepted demands exactly m_ItemType for enumerations and arrays, whereas a one
        // value may come as another compatible string type.
        auto ownBytes = [itemBytes](TW_UINT16) { return itemBytes; };
        if (conType == TWON_ONEVALUE) {
            if (app.size <= 2) return Refuse(cc, TWCC_BADVALUE);
            const TW_UINT16 itemType = Get16(app.data);
            if (!IsItemTypeCompatible(m_ItemType, itemType)) return Refuse(cc, TWCC_BADVALUE);
            // The length is the sender's item size, limited by what the handle holds after the
            // type, so a handle cut to the actual text is accepted.
            const std::string text = asText(app.data + 2, std::min<size_t>(GetItemSize(itemType), app.size - 2));
            return SetOneItem(text, [&] { return FindItem(text); }, cc);
        }
        if (conType == TWON_ENUMERATION) {
            auto inFull = [this](const std::string& v) {
                return FindIn(m_FullList, [&v](const std::string& f) { return f == v; }) >= 0;
            };
            return SetEnumeration(app, readerOf, ownBytes, inFull, cc);
        }
        if (conType == TWON_ARRAY) return SetArray(app, readerOf, ownBytes, cc);
        return Refuse(cc, TWCC_CAPBADOPERATION);
    });
}

bool CTWAINContainerString::IsItemTypeAccepted(TW_UINT16 itemType) { return itemType == m_ItemType; }

// A text without a zero makes find return npos, so the length limit decides. The default index is
// the last position rather than a search result, so with makeDefault a repeated text selects the
// entry just added.
bool CTWAINContainerString::AddItem(const std::string& text, bool makeDefault) {
    // Stored texts always fit the item with their terminating zero.
    const std::string item = text.substr(0, std::min(text.find('\0'), MaxChars(m_ItemType)));
    Append(item, makeDefault, [this] { return static_cast<int32_t>(m_FullList.size()) - 1; });
    return true;
}

bool CTWAINContainerString::SetCurrent(const std::string& text) {
    return SelectOrReplace(text.substr(0, std::min(text.find('\0'), MaxChars(m_ItemType))),
                           [&] { return FindItem(text); });
}

// Unlike the numeric kinds, this also fails when the container does not support MSG_GETCURRENT,
// even if an item is selected.
bool CTWAINContainerString::GetCurrent(std::string& text) const {
    return (m_TwqcMask & TWQC_GETCURRENT) && ItemAt(m_CurrentList, m_CurrentIndex, text);
}

int32_t CTWAINContainerString::FindItem(const std::string& text) const {
    return FindIn(m_CurrentList, [&text](const std::string& v) { return v == text; });
}

// ---- CTWAINContainerFrame ----

CTWAINContainerFrame::CTWAINContainerFrame(TW_UINT16 capId, TW_UINT16 conType, TARGET_STREAM stream,
                                           TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerListOf(capId, TWTY_FRAME, conType, CONTAINER_KIND_FRAME, stream, pixelTypeMask, flags, twqcMask),
      m_Units(TWUN_PIXELS),
      m_XResolution(100.0f),
      m_YResolution(100.0f) {}

CTWAINContainerFrame::~CTWAINContainerFrame() = default;

TW_HANDLE CTWAINContainerFrame::GetContainer(TW_UINT16 msg, int) {
    const int32_t defaultInCurrent = DefaultInCurrent([this](const FrameValue& f) { return FindItem(f); });
    const TW_UINT32 units = m_Units;
    const float xr = m_XResolution, yr = m_YResolution;
    // The units are applied while writing, so the same stored frame answers in inches or pixels,
    // as SetUnitInfo last chose.
    auto write = [units, xr, yr](uint8_t* d, const FrameValue& f) {
        const TW_FRAME tw = f.ToTwFrame(units, xr, yr);
        std::memcpy(d, &tw, sizeof tw);
    };
    return BuildListReply(ListShape(true, m_ConType, msg), TWTY_FRAME, sizeof(TW_FRAME), sizeof(TW_FRAME),
                          m_CurrentList, m_FullList, m_CurrentIndex, m_DefaultIndex, defaultInCurrent, write, write);
}

TW_UINT16 CTWAINContainerFrame::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    return SetThroughApp(capability, cc, false, [&](TW_UINT16 conType, const AppContainer& app) -> TW_UINT16 {
        const TW_UINT32 units = m_Units;
        const float xr = m_XResolution, yr = m_YResolution;
        auto read = [units, xr, yr](const uint8_t* p) {
            TW_FRAME tw;
            std::memcpy(&tw, p, sizeof tw);
            return FrameValue::FromTwFrame(tw.Left, tw.Top, tw.Right, tw.Bottom, units, xr, yr);
        };
        if (conType == TWON_ONEVALUE) {
            // A frame is wider than the Item of TW_ONEVALUE, so 16 bytes are demanded from offset
            // 2 instead of sizeof(TW_ONEVALUE).
            if (!app.Holds(2, 1, sizeof(TW_FRAME))) return Refuse(cc, TWCC_BADVALUE);
            if (!IsItemTypeAccepted(Get16(app.data))) return Refuse(cc, TWCC_BADVALUE);
            if (m_ConType != TWON_ENUMERATION && m_ConType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
            ReplaceWithFrame(read(app.data + 2));
            return TWRC_SUCCESS;
        }
        if (conType == TWON_ENUMERATION) {
            // Read here rather than through SetEnumeration, which would refuse frames that are
            // missing from the full list.
            if (!app.Holds(0, 1, 14)) return Refuse(cc, TWCC_BADVALUE);
            if (!IsItemTypeAccepted(Get16(app.data))) return Refuse(cc, TWCC_BADVALUE);
            const TW_UINT32 count = Get32(app.data + 2), index = Get32(app.data + 6);
            std::vector<FrameValue> items;
            if (!ReadItems(app, 14, count, sizeof(TW_FRAME), read, items)) return Refuse(cc, TWCC_BADVALUE);
            m_CurrentList = std::move(items);
            m_CurrentIndex = count > 0 ? 0 : static_cast<int32_t>(index);
            return TWRC_SUCCESS;
        }
        return Refuse(cc, TWCC_CAPBADOPERATION);
    });
}

bool CTWAINContainerFrame::CopyTo(CTWAINContainer* other) {
    auto* o = static_cast<CTWAINContainerFrame*>(SameKind(other));
    if (!o) return other == this;
    // The qualified call runs the base version for lists and indices; an unqualified one would
    // call this method again without end. The units travel along because they belong to how the
    // frames are presented.
    CTWAINContainerListOf::CopyTo(o);
    o->m_Units = m_Units;
    o->m_XResolution = m_XResolution;
    o->m_YResolution = m_YResolution;
    return true;
}

bool CTWAINContainerFrame::Swap(CTWAINContainer* other) {
    auto* o = static_cast<CTWAINContainerFrame*>(SameKind(other));
    if (!o) return other == this;
    // The base Swap calls the virtual CopyTo, which is the one above and overwrites the units of
    // o. They are saved beforehand and given to this container afterwards.
    const TW_UINT32 units = o->m_Units;
    const float xr = o->m_XResolution, yr = o->m_YResolution;
    if (!CTWAINContainerListOf::Swap(o)) return false;
    m_Units = units;
    m_XResolution = xr;
    m_YResolution = yr;
    return true;
}

bool CTWAINContainerFrame::IsItemTypeAccepted(TW_UINT16 itemType) { return itemType == TWTY_FRAME; }

// FindItem has a tolerance, so a frame added as default with all edges within 2 units of an
// earlier one selects that earlier entry.
bool CTWAINContainerFrame::AddItem(const FrameValue& frame, bool makeDefault) {
    Append(frame, makeDefault, [&] { return FindItem(frame); });
    return true;
}

bool CTWAINContainerFrame::AddItem(float left, float top, float right, float bottom, bool makeDefault) {
    return AddItem(FrameValue{left, top, right, bottom}, makeDefault);
}

// Clearing first drops both lists, so the frame is the sole item, current and default, and a later
// Reset returns to it.
bool CTWAINContainerFrame::SetFrame(float left, float top, float right, float bottom) {
    Clear();
    return AddItem(FrameValue{left, top, right, bottom}, true);
}

// Changes the current list alone, so Reset brings the former frames back. A default index of -1
// means that the container holds no frames yet, and the call is refused.
bool CTWAINContainerFrame::ReplaceWithFrame(const FrameValue& frame) {
    if (m_DefaultIndex == -1) return false;
    m_CurrentList.assign(1, frame);
    m_CurrentIndex = 0;
    return true;
}

bool CTWAINContainerFrame::GetCurrent(FrameValue& frame) const {
    return (m_TwqcMask & TWQC_GETCURRENT) && ItemAt(m_CurrentList, m_CurrentIndex, frame);
}

bool CTWAINContainerFrame::GetDefault(FrameValue& frame) const {
    return (m_TwqcMask & TWQC_GETDEFAULT) && ItemAt(m_FullList, m_DefaultIndex, frame);
}

int32_t CTWAINContainerFrame::FindItem(const FrameValue& frame) const {
    return FindIn(m_CurrentList, [&frame](const FrameValue& f) { return SameFrame(f, frame); });
}

// Stored frames stay as they are, in 1/1200 inch; the settings affect later conversions in
// GetContainer and Set. They must be in place before an application's frame is read, or its
// numbers would be taken in the wrong units.
void CTWAINContainerFrame::SetUnitInfo(TW_UINT32 units, float xResolution, float yResolution) {
    m_Units = units;
    m_XResolution = xResolution;
    m_YResolution = yResolution;
}

void CTWAINContainerFrame::GetUnitInfo(TW_UINT32& units, float& xResolution, float& yResolution) const {
    units = m_Units;
    xResolution = m_XResolution;
    yResolution = m_YResolution;
}

// Lets a caller read an on/off capability whether it is held as bool or integer. Null, another
// kind or a container without a current item gives false, with value unchanged.
bool ReadFlag(CTWAINContainer* c, bool& value) {
    if (!c) return false;
    if (c->GetContainerKind() == CONTAINER_KIND_BOOL) return static_cast<CTWAINContainerBool*>(c)->GetCurrent(value);
    if (c->GetContainerKind() == CONTAINER_KIND_INT) {
        TW_UINT32 v = 0;
        if (!static_cast<CTWAINContainerInt*>(c)->GetCurrent(v)) return false;
        value = v != 0;
        return true;
    }
    return false;
}
