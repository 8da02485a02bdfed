// A data source for unit tests of the GUI's capability code: it keeps one
// container per capability (as its bytes after ItemType), hands them out for
// MSG_GET, records every MSG_SET in order and applies it (an enumeration
// moves its current index to the value; a one value takes it), refuses the
// capabilities and values it is told to, and answers the other queries from
// fields. Installed with Install(); every container handed out is freed by
// the reader that took it.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "platform/twain/TwainCapabilities.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainTypes.h"
#include "platform/twain/TwainValues.h"

#include <cstdlib>
#include <functional>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fakecaps {

// Keeps the whole fake source in one State behind S() and serves it through the table Functions()
// builds. A read turns a Container into bytes with Bytes() and copies them into a block from
// Alloc(); a set comes back through datCapability, where Apply() logs it and changes the
// Container, so a later read sees the new value. A test calls Install() first, since that clears
// the state, and then fills caps through Enum, One, Range or Array. Those helpers initialise
// Container by position, so the order of its fields matters to them.
struct Container {
    uint16_t conType = TWON_ONEVALUE;
    uint16_t itemType = TWTY_UINT16;
    std::vector<uint32_t> items;  // a range: min, max, step, default, current
    uint32_t currentIndex = 0;
    std::vector<uint8_t> raw;     // set instead of items for frames and strings (content after ItemType)
};

struct Set {
    uint16_t cap;
    uint32_t value;
    bool operator==(const Set& o) const { return cap == o.cap && value == o.value; }
};

struct State {
    std::map<uint16_t, Container> caps;
    std::vector<Set> sets;
    std::set<uint16_t> refused;                       // every set refused
    std::vector<uint16_t> reads;                      // every container read, in order
    std::set<std::pair<uint16_t, uint32_t>> unsettable;  // isSettableCapValue answers false
    std::set<float> unsettableResolutions;
    int32_t settingMode = 0, dsType = 0;
    uint16_t scannerId = 0;
    uint32_t paper[4] = {1200, 1200, 10200, 16800};
    bool paperOk = true;
    std::set<uint16_t> unfitPapers;  // checkPaperSize answers false
    uint32_t printerMax = 0, endorserX = 0, endorserY = 0;
    bool maximaOk = false;
    float settableWidth = 10200, settableHeight = 16800;
    int outstanding = 0;  // containers handed out and not yet freed
    // Called after each set the source took (per-stream or per-side state).
    std::function<void(uint16_t cap, uint32_t value)> onSet;
};

// A local static of an inline function is one object for the whole program, so test files that
// include this header share the same state.
inline State& S() {
    static State s;
    return s;
}

inline Container Enum(uint16_t type, std::vector<uint32_t> items, uint32_t currentIndex) {
    return Container{TWON_ENUMERATION, type, std::move(items), currentIndex, {}};
}
inline Container One(uint16_t type, uint32_t value) {
    return Container{TWON_ONEVALUE, type, {value}, 0, {}};
}
// The default word takes the current value: low 1, high 9, step 1 and current 4 give {1, 9, 1, 4,
// 4}. Later sets move the last word alone.
inline Container Range(uint16_t type, uint32_t low, uint32_t high, uint32_t step, uint32_t current) {
    return Container{TWON_RANGE, type, {low, high, step, current, current}, 0, {}};
}
inline Container Array(uint16_t type, std::vector<uint32_t> items) {
    return Container{TWON_ARRAY, type, std::move(items), 0, {}};
}
// Rounds to the nearest 1/65536 and splits the result so that Whole is the floor. -2.5 gives n =
// -163840, so Whole is -3 and Frac 0x8000, which Float() adds up to -2.5 again. The word returned
// is the memory image of TW_FIX32, not n itself.
inline uint32_t Fix(float v) {
    const auto n = static_cast<int32_t>(v * 65536.0f + (v < 0 ? -0.5f : 0.5f));
    TW_FIX32 f{static_cast<TW_INT16>(n >> 16), static_cast<TW_UINT16>(n & 0xFFFF)};
    uint32_t w = 0;
    std::memcpy(&w, &f, 4);
    return w;
}
inline float Float(uint32_t w) {
    TW_FIX32 f;
    std::memcpy(&f, &w, 4);
    return f.Whole + f.Frac / 65536.0f;
}

// The handle points at a size word that Lock() steps over, so code that uses a handle without
// locking it reads the size instead of the container.
inline void* Alloc(uint32_t size) {
    auto* block = static_cast<uint8_t*>(std::calloc(1, size + sizeof(size_t)));
    *reinterpret_cast<size_t*>(block) = size;
    ++S().outstanding;
    return block;
}
inline void* Lock(void* h) { return static_cast<uint8_t*>(h) + sizeof(size_t); }

inline std::vector<uint8_t> Bytes(const Container& c) {
    std::vector<uint8_t> b;
    auto put = [&b](const void* p, size_t n) { b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); };
    auto u16 = [&](uint16_t v) { put(&v, 2); };
    auto u32 = [&](uint32_t v) { put(&v, 4); };
    const uint32_t width = TwainItemSize(c.itemType);
    // Copies the low bytes of a 32-bit word, so it serves item types of up to four bytes; wider
    // ones have to come in raw.
    auto item = [&](uint32_t v) { put(&v, width); };
    u16(c.itemType);
    switch (c.conType) {
    case TWON_ONEVALUE:
        if (!c.raw.empty()) put(c.raw.data(), c.raw.size());
        else u32(c.items.at(0));
        break;
    case TWON_RANGE:
        for (uint32_t v : c.items) u32(v);
        break;
    case TWON_ENUMERATION:
        // raw is counted in items of the container's type: 8 bytes of a 2-byte type are 4 items.
        // Leave items empty when raw is set, or both would be written after a count of raw alone.
        u32(c.raw.empty() ? static_cast<uint32_t>(c.items.size()) : static_cast<uint32_t>(c.raw.size() / width));
        u32(c.currentIndex);
        u32(0);
        if (!c.raw.empty()) put(c.raw.data(), c.raw.size());
        for (uint32_t v : c.items) item(v);
        break;
    case TWON_ARRAY:
        u32(c.raw.empty() ? static_cast<uint32_t>(c.items.size()) : static_cast<uint32_t>(c.raw.size() / width));
        if (!c.raw.empty()) put(c.raw.data(), c.raw.size());
        for (uint32_t v : c.items) item(v);
        break;
    }
    while (b.size() < 24) b.push_back(0);
    return b;
}

// The value of a MSG_SET one value (the word after ItemType).
inline void Apply(uint16_t cap, uint16_t conType, const uint8_t* p) {
    // p is the locked container: ItemType at offset 0, then the value, or an array's item count,
    // at offset 2.
    uint32_t value = 0;
    std::memcpy(&value, p + 2, 4);
    uint16_t itemType = 0;
    std::memcpy(&itemType, p, 2);
    if (conType != TWON_ONEVALUE || itemType == TWTY_FRAME || (itemType >= TWTY_STR32 && itemType <= TWTY_STR255))
        value = 0;  // recorded as 0; tests read such sets back from the container
    // Keeps the low half for 16-bit types: 0x10005 becomes 5, and an INT16 of -1 becomes 0xFFFF,
    // which is how an enumeration has to list it to be matched.
    if (itemType == TWTY_UINT16 || itemType == TWTY_BOOL || itemType == TWTY_INT16) value &= 0xFFFF;
    // Logged before the lookup, so a set of a capability without a container is recorded too.
    S().sets.push_back({cap, value});
    auto it = S().caps.find(cap);
    if (it == S().caps.end()) return;
    Container& c = it->second;
    if (conType == TWON_ARRAY) {
        uint32_t n = 0;
        std::memcpy(&n, p + 2, 4);
        // Sized by the set's item type, while Bytes() counts by the container's, so the two must
        // agree. Three UINT16 items are the 6 bytes from offset 6. Clearing items keeps the old
        // list from being written after them.
        c.raw.assign(p + 6, p + 6 + n * TwainItemSize(itemType));
        c.items.clear();
        return;
    }
    if (itemType == TWTY_FRAME || (itemType >= TWTY_STR32 && itemType <= TWTY_STR255)) {
        const uint32_t width = TwainItemSize(itemType);
        if (c.conType == TWON_ONEVALUE) c.raw.assign(p + 2, p + 2 + width);
        else if (c.raw.size() >= width) std::memcpy(c.raw.data(), p + 2, width);
        return;
    }
    switch (c.conType) {
    case TWON_ONEVALUE: c.items[0] = value; break;
    case TWON_RANGE: c.items[4] = value; break;
    case TWON_ENUMERATION:
        // A value that is not listed leaves the index alone although the set was logged; of equal
        // items the last one wins.
        for (uint32_t i = 0; i < c.items.size(); ++i)
            if (c.items[i] == value) c.currentIndex = i;
        break;
    }
}

// Makes value current without recording a set (test set-up).
inline void Put(uint16_t cap, uint32_t value) {
    // The capability must already have a container, as at() throws otherwise. The value is
    // compared without Apply()'s cut to 16 bits.
    Container& c = S().caps.at(cap);
    if (c.conType == TWON_ONEVALUE) c.items[0] = value;
    if (c.conType == TWON_RANGE) c.items[4] = value;
    if (c.conType == TWON_ENUMERATION) {
        for (uint32_t i = 0; i < c.items.size(); ++i)
            if (c.items[i] == value) c.currentIndex = i;
    }
}

// Returned by value, so a fixture can replace or add entries before it installs the table.
inline SourceFunctions Functions() {
    SourceFunctions f{};
    f.dsmAlloc = Alloc;
    f.dsmLock = Lock;
    f.dsmUnlock = [](void*) {};
    f.dsmFree = [](void* h) {
        --S().outstanding;
        std::free(h);
    };
    f.setConditionCode = [](int16_t) {};
    f.getCapContainer = [](CTWAINDS_Vondra*, void* data) -> int16_t {
        auto* cap = static_cast<TW_CAPABILITY*>(data);
        // Noted before the lookup, so failed reads are listed as well.
        S().reads.push_back(cap->Cap);
        auto it = S().caps.find(cap->Cap);
        if (it == S().caps.end()) return TWRC_FAILURE;
        const std::vector<uint8_t> b = Bytes(it->second);
        cap->ConType = it->second.conType;
        cap->hContainer = Alloc(static_cast<uint32_t>(b.size()));
        std::memcpy(Lock(cap->hContainer), b.data(), b.size());
        return TWRC_SUCCESS;
    };
    f.datCapability = [](CTWAINDS_Vondra*, uint16_t msg, void* data, int32_t) -> int16_t {
        auto* cap = static_cast<TW_CAPABILITY*>(data);
        if (msg != MSG_SET) return TWRC_FAILURE;
        // A refused set is neither logged nor applied, and onSet is not called.
        if (S().refused.count(cap->Cap)) return TWRC_FAILURE;
        Apply(cap->Cap, cap->ConType, static_cast<const uint8_t*>(Lock(cap->hContainer)));
        // Apply() has just pushed the entry, so back() is this set. The hook runs after the
        // container changed and can adjust other capabilities to it.
        if (S().onSet) S().onSet(cap->Cap, S().sets.back().value);
        return TWRC_SUCCESS;
    };
    f.capabilityItemType = [](CTWAINDS_Vondra*, uint16_t cap) -> int32_t {
        auto it = S().caps.find(cap);
        return it == S().caps.end() ? -1 : it->second.itemType;
    };
    f.getCapErrMsgNo = [](CTWAINDS_Vondra*) -> uint16_t { return 1; };
    f.getSettingMode = [](CTWAINDS_Vondra*) { return S().settingMode; };
    f.getDsType = [](CTWAINDS_Vondra*) { return S().dsType; };
    f.scannerId = []() { return S().scannerId; };
    f.isSettableCapValue = [](CTWAINDS_Vondra*, uint16_t cap, int32_t value, float) {
        // Looked up by its 32-bit pattern: -1 is found as 0xFFFFFFFF.
        return S().unsettable.count({cap, static_cast<uint32_t>(value)}) == 0;
    };
    f.isSettableResolution = [](CTWAINDS_Vondra*, uint16_t, float r) { return S().unsettableResolutions.count(r) == 0; };
    f.getCustumPaperSize = [](CTWAINDS_Vondra*, uint32_t paper[4], bool, float, bool) {
        // The size comes from State's array, because the parameter is a pointer and its sizeof
        // would be that of a pointer. The numbers are filled in even when paperOk is false.
        std::memcpy(paper, S().paper, sizeof S().paper);
        return S().paperOk;
    };
    f.getCarriersheetCustumPaperSize = [](uint32_t paper[4]) {
        const uint32_t sheet[4] = {1200, 1200, 10200, 14032};
        std::memcpy(paper, sheet, sizeof sheet);
    };
    f.checkPaperSize = [](CTWAINDS_Vondra*, uint32_t code, bool, bool) {
        return S().unfitPapers.count(static_cast<uint16_t>(code)) == 0;
    };
    f.getPrinterVerticalOffsetMax = [](CTWAINDS_Vondra*, uint32_t* m) {
        *m = S().printerMax;
        return S().maximaOk;
    };
    f.getDigitalEndorserOffsetMax = [](CTWAINDS_Vondra*, uint32_t* x, uint32_t* y) {
        *x = S().endorserX;
        *y = S().endorserY;
        return S().maximaOk;
    };
    f.getCurrentSettableFrameSize = [](CTWAINDS_Vondra*, float* w, float* h, bool, bool, bool) {
        *w = S().settableWidth;
        *h = S().settableHeight;
        return true;
    };
    f.fix32ToFloat = [](TW_FIX32 v) { return v.Whole + v.Frac / 65536.0f; };
    f.floatToFix32 = [](float v) {
        const uint32_t w = Fix(v);
        TW_FIX32 r;
        std::memcpy(&r, &w, 4);
        return r;
    };
    // From 1/1200 inch (0x8000) only, as the GUI converts its limits.
    f.convertUnits = [](float value, int32_t from, int32_t to, float resolution) {
        // Other source units come back unchanged. From 0x8000, 2400 is 2 inches, 5.08 centimetres
        // or, at resolution 300, 600 pixels.
        if (from != 0x8000) return value;
        const float inches = value / 1200.0f;
        switch (to) {
        case TWUN_INCHES: return inches;
        case TWUN_CENTIMETERS: return inches * 2.54f;
        case TWUN_PIXELS: return inches * resolution;
        default: return value;
        }
    };
    return f;
}

// A fresh state with the pixel scale every GuiBase reads at construction.
inline void Install() {
    // Drops the containers, logs and hook of the test before and sets outstanding to 0, so it has
    // to come before the test's own containers.
    S() = State{};
    S().caps[0xA058] = One(TWTY_UINT16, 1);  // ICAP_EXT_PIXELSCALE
    SetSourceFunctions(Functions());
}

}  // namespace fakecaps
