/*
 * Turns the packed container of a TWAIN capability into a GuiCapItems with plain numbers, strings
 * and raw bytes. ReadCapItems fetches the container through a reader and hands its type and bytes
 * to ParseCapItems, which needs no source and copies what it keeps, so the result outlives the
 * reader. ReadCapFrame builds on the raw bytes of that result. The two queries at the end ask the
 * source's function table instead, where an absent entry counts as no.
 */
#include "gui/twsourcegui/validlists/GuiCapItems.h"

#include "gui/twsourcegui/GuiCapAccess.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainTypes.h"

#include <cfloat>
#include <cstring>

namespace {

template <typename T>
T At(const uint8_t* p) {
    // Items sit at packed offsets such as 2, 6 or 14, so p may be misaligned for T; memcpy can
    // read it there, a cast pointer could not.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One item of itemType at p as a number (strings and frames read as 0).
double Number(uint16_t itemType, const uint8_t* p) {
    switch (itemType) {
    case TWTY_INT8: return At<int8_t>(p);
    case TWTY_INT16: return At<int16_t>(p);
    case TWTY_INT32: return At<int32_t>(p);
    case TWTY_UINT8: return At<uint8_t>(p);
    case TWTY_UINT16:
    case TWTY_BOOL: return At<uint16_t>(p);
    case TWTY_UINT32: return At<uint32_t>(p);
    case TWTY_FIX32: {
        const auto f = At<TW_FIX32>(p);
        // Whole is signed and Frac always adds: -1.5 is stored as Whole -2 and Frac 32768, giving
        // -2 + 0.5.
        return f.Whole + f.Frac / 65536.0;
    }
    default: return 0.0;
    }
}

// A one value or range word holds its item in its low bytes.
double Word(uint16_t itemType, const uint8_t* p) {
    return Number(itemType, p);
}

bool IsString(uint16_t itemType) {
    return itemType >= TWTY_STR32 && itemType <= TWTY_STR255;
}

// A string that fills its field may lack the closing zero, so the search stops at size and the
// whole field is taken.
std::string Text(const uint8_t* p, uint32_t size) {
    const void* end = std::memchr(p, 0, size);
    return std::string(reinterpret_cast<const char*>(p),
                       end ? static_cast<const uint8_t*>(end) - p : static_cast<size_t>(size));
}

}  // namespace

// Compares exactly: 0.1 does not match a FIX32 item of 6554 / 65536. A range or a string list
// leaves items empty, so the answer is false for them.
bool GuiCapItems::Offers(double value) const {
    for (double v : items)
        if (v == value) return true;
    return false;
}

namespace {
// A container reader that lets the item parser see its content.
class ItemsReader : public GuiCapContainer {
public:
    using GuiCapContainer::GuiCapContainer;
    const uint8_t* Data() const { return m_Data; }
};
// More items than any list of the source holds: a count beyond it is not read.
constexpr uint32_t kMostItems = 4096;
}  // namespace

GuiCapItems ReadCapItems(CTWAINDS_Vondra* source, uint16_t cap) {
    const ItemsReader reader(source, cap);
    return ParseCapItems(reader.GetConType(), reader.Data());
}

TW_FRAME ReadCapFrame(CTWAINDS_Vondra* source, uint16_t cap) {
    const GuiCapItems items = ReadCapItems(source, cap);
    TW_FRAME f{};
    if (items.itemType == TWTY_FRAME && items.raw.size() >= sizeof f) std::memcpy(&f, items.raw.data(), sizeof f);
    return f;
}

GuiCapItems ParseCapItems(uint16_t conType, const uint8_t* data) {
    GuiCapItems r;
    r.conType = conType;
    if (!data) return r;
    r.itemType = At<uint16_t>(data);
    const uint32_t width = TwainItemSize(r.itemType);
    switch (conType) {
    case TWON_ONEVALUE:
        if (IsString(r.itemType)) {
            r.currentName = Text(data + 2, width);
            r.names.push_back(r.currentName);
        } else {
            r.current = Word(r.itemType, data + 2);
            r.items.push_back(r.current);
        }
        r.raw.assign(data + 2, data + 2 + width);
        break;
    case TWON_RANGE:
        r.minValue = Word(r.itemType, data + 2);
        r.maxValue = Word(r.itemType, data + 6);
        r.stepSize = Word(r.itemType, data + 10);
        // The word at offset 14, the default, is skipped. A range is not expanded, so items stays
        // empty.
        r.current = Word(r.itemType, data + 18);
        break;
    case TWON_ENUMERATION:
    case TWON_ARRAY: {
        const bool isEnum = conType == TWON_ENUMERATION;
        // The item type takes 2 bytes and the count 4; an enumeration adds a current and a default
        // index of 4 bytes each.
        const uint32_t head = isEnum ? 14 : 6;
        if (width == 0) break;
        uint32_t n = At<uint32_t>(data + 2);
        if (n > kMostItems) n = kMostItems;
        r.raw.assign(data + head, data + head + n * width);
        // An array has no current index, so its first item serves as the current one.
        const uint32_t currentIndex = isEnum ? At<uint32_t>(data + 6) : 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* p = data + head + i * width;
            if (IsString(r.itemType))
                r.names.push_back(Text(p, width));
            else
                r.items.push_back(Number(r.itemType, p));
        }
        // An empty list, or an index at or beyond the possibly reduced count, leaves the current
        // value unset.
        if (currentIndex < n) {
            if (IsString(r.itemType))
                r.currentName = r.names[currentIndex];
            else
                r.current = r.items[currentIndex];
        }
        break;
    }
    default: break;
    }
    return r;
}

bool IsCapSupported(CTWAINDS_Vondra* source, uint16_t cap) {
    const auto& f = twsourcegui::Source();
    // A negative item type is the source's answer for a capability it does not support.
    return f.capabilityItemType && f.capabilityItemType(source, cap) >= 0;
}

bool IsCapValueSettable(CTWAINDS_Vondra* source, uint16_t cap, int32_t value) {
    const auto& f = twsourcegui::Source();
    // The smallest positive normal float stands for "no resolution given".
    return f.isSettableCapValue && f.isSettableCapValue(source, cap, value, FLT_MIN);
}
