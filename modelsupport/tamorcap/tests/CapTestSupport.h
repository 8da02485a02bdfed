// Helpers of the capability tests: TWAIN containers built and read in global
// memory, one dispatch through CAP_DispatchCapability as scanctl makes it,
// and a fixture that selects a model and resets every capability.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "modelsupport/tamorcap/caps/CapExports.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/ModelLists.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"

namespace captest {

// A TW_CAPABILITY whose container is freed with it.
struct Cap {
    TW_CAPABILITY cap{};
    explicit Cap(TW_UINT16 id) { cap.Cap = id; }
    ~Cap() { Clear(); }
    Cap(const Cap&) = delete;
    Cap& operator=(const Cap&) = delete;
    void Clear() {
        if (cap.hContainer != nullptr) plat::GlobalFree(cap.hContainer);
        cap.hContainer = nullptr;
        cap.ConType = 0;
    }
    // Puts a container block of `bytes` into the capability.
    unsigned char* Block(TW_UINT16 conType, size_t bytes) {
        Clear();
        cap.hContainer = plat::GlobalAlloc(plat::GHND, bytes);
        cap.ConType = conType;
        return static_cast<unsigned char*>(plat::GlobalLock(cap.hContainer));
    }
    void Done() { plat::GlobalUnlock(cap.hContainer); }
    TW_CAPABILITY* operator->() { return &cap; }
    TW_CAPABILITY* get() { return &cap; }
};

template <typename T>
inline void Put(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}
template <typename T>
inline T Get(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline TW_UINT32 Fix(double v) {
    const int32_t x = static_cast<int32_t>(v * 65536.0 + (v >= 0 ? 0.5 : -0.5));
    return static_cast<TW_UINT32>(static_cast<uint16_t>(x >> 16)) |
           (static_cast<TW_UINT32>(static_cast<uint16_t>(x & 0xFFFF)) << 16);
}
inline double Unfix(TW_UINT32 packed) {
    return static_cast<int16_t>(packed & 0xFFFF) + (packed >> 16) / 65536.0;
}

inline void OneValue(Cap& c, TW_UINT16 itemType, TW_UINT32 value) {
    unsigned char* p = c.Block(TWON_ONEVALUE, 6);
    Put(p, itemType);
    Put(p + 2, value);
    c.Done();
}

inline void Enumeration(Cap& c, TW_UINT16 itemType, const std::vector<TW_UINT32>& items, TW_UINT32 cur,
                        TW_UINT32 def) {
    const size_t width = TwainItemSize(itemType);
    unsigned char* p = c.Block(TWON_ENUMERATION, 14 + items.size() * width);
    Put(p, itemType);
    Put(p + 2, static_cast<TW_UINT32>(items.size()));
    Put(p + 6, cur);
    Put(p + 10, def);
    for (size_t i = 0; i < items.size(); ++i) std::memcpy(p + 14 + i * width, &items[i], width);
    c.Done();
}

inline void StringEnumeration(Cap& c, const std::vector<const char*>& names, TW_UINT32 cur, TW_UINT32 def) {
    unsigned char* p = c.Block(TWON_ENUMERATION, 14 + names.size() * 34);
    Put(p, TWTY_STR32);
    Put(p + 2, static_cast<TW_UINT32>(names.size()));
    Put(p + 6, cur);
    Put(p + 10, def);
    for (size_t i = 0; i < names.size(); ++i) std::strncpy(reinterpret_cast<char*>(p + 14 + i * 34), names[i], 33);
    c.Done();
}

// min, max, step, default, current (already packed as the item type wants).
inline void Range(Cap& c, TW_UINT16 itemType, TW_UINT32 min, TW_UINT32 max, TW_UINT32 step, TW_UINT32 def,
                  TW_UINT32 cur) {
    unsigned char* p = c.Block(TWON_RANGE, 22);
    Put(p, itemType);
    const TW_UINT32 v[5] = {min, max, step, def, cur};
    for (int i = 0; i < 5; ++i) Put(p + 2 + 4 * i, v[i]);
    c.Done();
}

// What an answer container holds: the item type, the items (u32 each, the
// low bytes of narrower items; FIX32 packed) and the indexes.
struct Answer {
    TW_UINT16 conType = 0;
    TW_UINT16 itemType = 0;
    std::vector<TW_UINT32> items;
    TW_UINT32 current = 0;
    TW_UINT32 def = 0;
    std::vector<std::string> strings;
};

inline Answer Read(Cap& c) {
    Answer a;
    a.conType = c->ConType;
    if (c->hContainer == nullptr) return a;
    const auto* p = static_cast<const unsigned char*>(plat::GlobalLock(c->hContainer));
    a.itemType = Get<TW_UINT16>(p);
    const size_t width = TwainItemSize(a.itemType);
    auto item = [&](const unsigned char* at) {
        TW_UINT32 v = 0;
        std::memcpy(&v, at, std::min<size_t>(width, 4));
        return v;
    };
    switch (a.conType) {
        case TWON_ONEVALUE:
            if (a.itemType >= TWTY_STR32 && a.itemType <= TWTY_STR255) {
                a.strings.emplace_back(reinterpret_cast<const char*>(p + 2));
            } else {
                a.items.push_back(item(p + 2));
            }
            break;
        case TWON_RANGE:
            for (int i = 0; i < 5; ++i) a.items.push_back(Get<TW_UINT32>(p + 2 + 4 * i));
            break;
        case TWON_ENUMERATION:
        case TWON_ARRAY: {
            const bool en = a.conType == TWON_ENUMERATION;
            const TW_UINT32 n = Get<TW_UINT32>(p + 2);
            const unsigned char* items = p + (en ? 14 : 6);
            if (en) {
                a.current = Get<TW_UINT32>(p + 6);
                a.def = Get<TW_UINT32>(p + 10);
            }
            for (TW_UINT32 i = 0; i < n; ++i) {
                if (a.itemType == TWTY_STR32) {
                    a.strings.emplace_back(reinterpret_cast<const char*>(items + i * 34));
                } else {
                    a.items.push_back(item(items + i * width));
                }
            }
            break;
        }
        default: break;
    }
    plat::GlobalUnlock(c->hContainer);
    return a;
}

struct Status {
    TW_UINT16 rc;
    TW_UINT16 cc;
};

// One DG_CONTROL / DAT_CAPABILITY / msg triplet through the library's entry,
// from an application of the given protocol major version.
inline Status Dispatch(TW_UINT16 msg, Cap& c, TW_UINT16 protocolMajor = 2) {
    TW_IDENTITY origin{};
    origin.ProtocolMajor = protocolMajor;
    CapTripletRecord record{&origin, DG_CONTROL, DAT_CAPABILITY, msg, c.get()};
    TW_UINT16 cc = 0xFFFF;
    const TW_UINT16 rc = CAP_DispatchCapability(&record, &cc);
    return {rc, cc};
}

// MSG_GET / GETCURRENT / GETDEFAULT / RESET and the answer.
inline Answer Ask(TW_UINT16 capId, TW_UINT16 msg, Status* status = nullptr) {
    Cap c(capId);
    const Status s = Dispatch(msg, c);
    if (status != nullptr) *status = s;
    return Read(c);
}

inline TW_UINT16 CurrentU16(TW_UINT16 capId) {
    TW_UINT16 v = 0xEEEE;
    CAP_GetSettingData(capId, &v);
    return v;
}

inline TW_UINT32 CurrentU32(TW_UINT16 capId) {
    TW_UINT32 v = 0xEEEEEEEE;
    CAP_GetSettingData(capId, &v);
    return v;
}

// MSG_SET of a TW_ONEVALUE.
inline Status SetOne(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT32 value, TW_UINT16 protocolMajor = 2) {
    Cap c(capId);
    OneValue(c, itemType, value);
    return Dispatch(MSG_SET, c, protocolMajor);
}

// The TWQC mask of MSG_QUERYSUPPORT, or the failure.
inline Status Query(TW_UINT16 capId, TW_UINT32* mask) {
    Cap c(capId);
    const Status s = Dispatch(MSG_QUERYSUPPORT, c);
    const Answer a = Read(c);
    *mask = a.items.empty() ? 0xFFFFFFFF : a.items[0];
    return s;
}

// The one item of a TW_ONEVALUE answer (0xEEEEEEEE for any other answer).
inline TW_UINT32 One(const Answer& a) {
    return a.conType == TWON_ONEVALUE && a.items.size() == 1 ? a.items[0] : 0xEEEEEEEE;
}

inline double CurrentDouble(TW_UINT16 capId) {
    double v = -1;
    CAP_GetSettingData(capId, &v);
    return v;
}

// Selects a model, publishes the compliance level (the compliance flags),
// the feeder as in use, the model's default resolutions, and resets every
// capability, as scanctl does when it loads its settings.
class CapsTest : public ::testing::Test {
protected:
    void UseModel(TW_UINT16 modelId, TW_UINT32 compliance = 0) {
        CAP_InitCapability(0x8100, &compliance);
        CAP_GetScannerTablePtr(modelId, nullptr);
        const TW_UINT32 feeder = 1;
        CAP_InitCapability(CAP_FEEDERENABLED, &feeder);
        const TW_UINT16 inches = TWUN_INCHES;
        CAP_InitCapability(ICAP_UNITS, &inches);
        CAP_InitCapability(ICAP_XRESOLUTION, nullptr);
        CAP_InitCapability(ICAP_YRESOLUTION, nullptr);
        CAP_ResetAll();
    }
    // The generic row as a model that offers its resolutions as a list (no
    // continuous-resolution flag): list mode.
    void UseListModel(TW_UINT32 compliance = 0) {
        UseModel(0xFFFF, compliance);
        PatchModel([](ScannerTableEntry& m) {
            m.OptionBoard = 0;
            m.SeeCapable = 0;
            m.DefaultResolution = 300;
        });
        CAP_InitCapability(ICAP_XRESOLUTION, nullptr);
        CAP_InitCapability(ICAP_YRESOLUTION, nullptr);
        CAP_ResetAll();
    }
    void SetUp() override {
        savedModel_ = *tamorcap::CurrentModel();
        UseModel(0x24);
        // The values scanctl publishes become the library's defaults for the
        // process: the ones a test may publish are kept and given back.
        for (TW_UINT16 id : {ICAP_PIXELTYPE, ICAP_BITDEPTHREDUCTION})
            savedDefaults_.push_back({id, static_cast<TW_UINT16>(One(Ask(id, MSG_GETDEFAULT)))});
        savedGamma_ = Unfix(One(Ask(ICAP_GAMMA, MSG_GETDEFAULT)));
        CAP_GetSettingData(ICAP_FILTER, &savedFilters_);
        // Right after the reset the values in force are the defaults; the
        // frames are published as the current frame and the reset frame.
        for (Published& p : savedPublished_) CAP_GetSettingData(p.id, &p.value);
        CAP_GetSettingData(ICAP_FRAMES, savedFrames_);
        std::memcpy(savedFrames_ + 4, savedFrames_, 4 * sizeof savedFrames_[0]);
        CAP_GetSettingData(CAP_PRINTER, &savedPrinter_);
        CAP_GetSettingData(CAP_PRINTERINDEX, &savedPrinterIndex_);
    }
    // Changes fields of the current-model record, as another model row would.
    template <typename F>
    void PatchModel(F change) {
        ScannerTableEntry m = *tamorcap::CurrentModel();
        change(m);
        tamorcap::SetCurrentModel(&m);
    }
    void TearDown() override {
        const TW_UINT32 none = 0;
        CAP_InitCapability(0x8100, &none);
        // The library's model selection is the process's: the next test
        // finds the one this test found, with the defaults it found.
        tamorcap::SetCurrentModel(&savedModel_);
        for (const auto& [id, value] : savedDefaults_) CAP_InitCapability(id, &value);
        CAP_InitCapability(ICAP_GAMMA, &savedGamma_);
        CAP_InitCapability(ICAP_FILTER, &savedFilters_);
        for (const Published& p : savedPublished_) CAP_InitCapability(p.id, &p.value);
        CAP_InitCapability(ICAP_FRAMES, savedFrames_);
        // The counter start is published per printer: the one in force then.
        CAP_SetUpdatingData(CAP_PRINTER, &savedPrinter_);
        CAP_InitCapability(CAP_PRINTERINDEX, &savedPrinterIndex_);
    }

private:
    ScannerTableEntry savedModel_{};
    std::vector<std::pair<TW_UINT16, TW_UINT16>> savedDefaults_;
    double savedGamma_ = 0;
    struct Published {
        TW_UINT16 id;
        DWORD value;
    } savedPublished_[3] = {{ICAP_XNATIVERESOLUTION, 0}, {ICAP_YNATIVERESOLUTION, 0}, {ICAP_UNDEFINEDIMAGESIZE, 0}};
    DWORD savedFrames_[8] = {};
    TW_UINT16 savedPrinter_ = 0;
    DWORD savedPrinterIndex_ = 0;
    struct {
        TW_UINT32 count;
        TW_UINT16 filters[16];
    } savedFilters_{};
};

}  // namespace captest
