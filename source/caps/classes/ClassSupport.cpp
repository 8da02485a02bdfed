// Helpers of the per-capability classes, and the data-source services they
// use that belong to other modules.
#include "source/caps/classes/ClassSupport.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/Refdat.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/ScanSetting.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"

#include <algorithm>
#include <cstring>

namespace twsource::classes {

CTWAINContainer* Find(CTWAINDS_Vondra* ds, TW_UINT16 capId) { return ds->findCapability(capId, false, CALLMODE_GUI); }

bool CurrentOf(CTWAINContainer* c, TW_UINT32& value) {
    if (!c) return false;
    switch (c->GetContainerKind()) {
    case CONTAINER_KIND_INT: return static_cast<CTWAINContainerInt*>(c)->GetCurrent(value);
    case CONTAINER_KIND_BOOL: {
        bool b = false;
        if (!static_cast<CTWAINContainerBool*>(c)->GetCurrent(b)) return false;
        value = b ? 1 : 0;
        return true;
    }
    case CONTAINER_KIND_INTRANGE: {
        TW_INT32 v = 0;
        if (!static_cast<CTWAINContainerIntRange*>(c)->GetCurrent(v)) return false;
        value = static_cast<TW_UINT32>(v);
        return true;
    }
    default: return false;
    }
}

bool CurrentInt(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32& value) { return CurrentOf(Find(ds, capId), value); }

bool CurrentFloat(CTWAINContainer* c, float& value) {
    if (!c) return false;
    if (c->GetContainerKind() == CONTAINER_KIND_FIX32) return static_cast<CTWAINContainerFix32*>(c)->GetCurrent(value);
    if (c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE)
        return static_cast<CTWAINContainerFix32Range*>(c)->GetCurrent(value);
    return false;
}

CTWAINContainerInt* FindInt(CTWAINDS_Vondra* ds, TW_UINT16 capId) {
    CTWAINContainer* c = Find(ds, capId);
    return c && c->GetContainerKind() == CONTAINER_KIND_INT ? static_cast<CTWAINContainerInt*>(c) : nullptr;
}

bool GuiCurrentItem(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32& value) {
    TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
    const bool ok = ds->GetCapContainer(&cap) == TWRC_SUCCESS && cap.hContainer;
    bool read = false;
    if (ok) read = GetCapabilityCurrentValue(&cap, &value);
    if (cap.hContainer) _DSM_Free(cap.hContainer);
    return read;
}

CTWAINContainer* FindInternal(CTWAINDS_Vondra* ds, TW_UINT16 key) {
    const auto it = ds->m_InternalCapMap.find(key);
    return it == ds->m_InternalCapMap.end() ? nullptr : it->second;
}

TW_HANDLE NoContainer(TW_UINT16 code) {
    twsource::setConditionCode(static_cast<short>(code));
    return nullptr;
}

TW_HANDLE ReplyOneValue(TW_UINT16 itemType, TW_UINT32 item) {
    NewReply r;
    uint8_t* p = r.Open(6);
    if (!p) return NoContainer(TWCC_LOWMEMORY);
    Put16(p, itemType);
    Put32(p + 2, item);
    return r.Close();
}

TW_HANDLE ReplyOneFix32(TW_FIX32 value) {
    TW_UINT32 raw = 0;
    std::memcpy(&raw, &value, 4);
    return ReplyOneValue(TWTY_FIX32, raw);
}

TW_HANDLE ReplyList(TW_UINT16 conType, TW_UINT16 itemType, const std::vector<TW_UINT32>& items,
                    TW_UINT32 currentIndex, TW_UINT32 defaultIndex) {
    const TW_UINT32 width = std::max<TW_UINT32>(GetItemSize(itemType), 1);
    const size_t head = conType == TWON_ENUMERATION ? 14 : 6;
    NewReply r;
    uint8_t* p = r.Open(head + items.size() * width);
    if (!p) return NoContainer(TWCC_LOWMEMORY);
    Put16(p, itemType);
    Put32(p + 2, static_cast<TW_UINT32>(items.size()));
    if (conType == TWON_ENUMERATION) {
        Put32(p + 6, currentIndex);
        Put32(p + 10, defaultIndex);
    }
    for (size_t i = 0; i < items.size(); ++i) std::memcpy(p + head + i * width, &items[i], width);
    return r.Close();
}

TW_HANDLE ReplyFix32Range(TW_FIX32 minValue, TW_FIX32 maxValue, TW_FIX32 step, TW_FIX32 defaultValue,
                          TW_FIX32 current) {
    NewReply r;
    uint8_t* p = r.Open(22);
    if (!p) return NoContainer(TWCC_LOWMEMORY);
    Put16(p, TWTY_FIX32);
    const TW_FIX32 values[5] = {minValue, maxValue, step, defaultValue, current};
    std::memcpy(p + 2, values, sizeof values);
    return r.Close();
}

TW_UINT32 IndexIn(const std::vector<TW_UINT32>& items, TW_UINT32 value, TW_UINT32 notFound) {
    const auto it = std::find(items.begin(), items.end(), value);
    return it == items.end() ? notFound : static_cast<TW_UINT32>(it - items.begin());
}

bool ReadSelected(TW_UINT16 conType, const AppContainer& app, TW_UINT16& itemType, TW_UINT32& value) {
    if (!app.data || app.size < 2) return false;
    itemType = Get16(app.data);
    if (conType == TWON_ONEVALUE) {
        if (!app.Holds(2, 1, 4)) return false;
        value = OneValueItemToInt(TW_ONEVALUE{itemType, Get32(app.data + 2)});
        return true;
    }
    if (conType == TWON_ENUMERATION) {
        if (!app.Holds(2, 3, 4)) return false;
        const TW_UINT32 n = Get32(app.data + 2), at = Get32(app.data + 6);
        const TW_UINT32 width = GetItemSize(itemType);
        if (at >= n || width == 0 || !app.Holds(14, n, width)) return false;
        value = ArrayItemToInt(itemType, app.data + 14, at);
        return true;
    }
    return false;
}

bool ReadItems(const AppContainer& app, TW_UINT16 conType, TW_UINT16& itemType, std::vector<TW_UINT32>& items) {
    if (!app.data || !app.Holds(0, 1, 6)) return false;
    itemType = Get16(app.data);
    const TW_UINT32 n = Get32(app.data + 2);
    const size_t head = conType == TWON_ENUMERATION ? 14 : 6;
    const TW_UINT32 width = GetItemSize(itemType);
    if (width == 0 || !app.Holds(head, n, width)) return false;
    items.clear();
    for (TW_UINT32 i = 0; i < n; ++i) items.push_back(ArrayItemToInt(itemType, app.data + head, i));
    return true;
}

OwnedCapability::~OwnedCapability() {
    if (cap.hContainer) _DSM_Free(cap.hContainer);
}

// ---- data-source services ----

float FIX32ToFloat_Scaling(CTWAINDS_Vondra* ds, const TW_FIX32& value, int units, int callMode) {
    return ds->FIX32ToFloat_Scaling(value, units, callMode);
}

bool getFeedType(CTWAINDS_Vondra* ds) {
    TW_UINT32 v = 0;
    return CurrentInt(ds, CAP_FEEDERENABLED, v) && v != 0;
}

bool readHwStatus(CTWAINDS_Vondra* ds, uint8_t (&record)[10]) {
    // The request is made with the full status record, whatever part of it
    // the caller reads.
    uint8_t full[32] = {};
    CScanctlBridge* bridge = ds->getBridge();
    const bool ok = bridge && bridge->CallDSEntry(DG_CONTROL, DAT_EXT_HWSTATUS_VONDRA, MSG_GET, full) == TWRC_SUCCESS;
    std::memcpy(record, full, sizeof record);
    return ok;
}

bool getFeederLoaded(CTWAINDS_Vondra* ds) {
    uint8_t record[10];
    readHwStatus(ds, record);  // a failed request leaves the zero record: loaded
    return (record[3] & 0x80) == 0;
}

bool getAutoScanMode(CTWAINDS_Vondra* ds) {
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    if (id == 64 || id == 65) return false;
    TW_UINT32 cache = 0, jc = 0, cs = 0, df = 0, blank = static_cast<TW_UINT32>(-2);
    if (!CurrentInt(ds, ICAP_EXT_CACHEMODE, cache) && ds->m_Refdat) cache = ds->m_Refdat->getDefaultCachemode();
    CurrentInt(ds, CAP_JOBCONTROL, jc);
    CurrentInt(ds, ICAP_EXT_CARRIERSHEET, cs);
    CurrentInt(ds, CAP_EXT_DOUBLEFEEDCONTROL, df);
    if (df == 1 && ds->getScanEngine()) df = static_cast<TW_UINT32>(ds->getScanEngine()->snapshot.doubleFeedControl);
    CurrentInt(ds, ICAP_AUTODISCARDBLANKPAGES, blank);
    if (cs != 0 && df != 0) return false;
    return cache == 2 || cache == 4 || static_cast<TW_INT32>(blank) == -1 || jc != 0;
}

TW_INT16 getDoublefeedmodeFromEeprom(CTWAINDS_Vondra* ds, int& mode) {
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    size_t length = 0, at = 0;
    if ((id >= 2 && id <= 9) || id == 19 || (id >= 21 && id <= 23) || id == 46 || id == 47) length = 30, at = 29;
    else if ((id >= 12 && id <= 17) || id == 20) length = 210, at = 208;
    else if (id >= 36 && id <= 39) length = 272, at = 271;
    else {
        twsource::setConditionCode(TWCC_BUMMER);  // no device memory record for this model
        return TWRC_FAILURE;
    }
    std::vector<uint8_t> buffer(length, 0);
    struct {
        TW_UINT32 size;
        void* data;
    } request{static_cast<TW_UINT32>(length), buffer.data()};
    CScanctlBridge* bridge = ds->getBridge();
    if (!bridge) {
        twsource::setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }
    const TW_UINT16 rc = bridge->CallDSEntry(DG_CONTROL, DAT_EXT_EEPROMDATA, MSG_GET, &request);
    if (rc != TWRC_SUCCESS) {
        TW_UINT16 cc = TWCC_BUMMER;
        bridge->GetLastConditionCode(&cc);
        twsource::setConditionCode(static_cast<short>(cc));
        return static_cast<TW_INT16>(rc);
    }
    const uint8_t flags = buffer[at];
    const bool ultrasonic = flags & 0x08, length2 = flags & 0x10;
    mode = ultrasonic && length2 ? 4 : ultrasonic ? 2 : length2 ? 3 : 0;
    return TWRC_SUCCESS;
}

bool getMultifeedModechangeSizeRange(CTWAINDS_Vondra* ds, TW_UINT32& minimum, TW_UINT32& maximum) {
    uint32_t lo = 0, hi = 0;
    if (!ds->getMultifeedModechangeSizeRange(&lo, &hi)) return false;
    minimum = lo, maximum = hi;
    return true;
}
bool getCurrentSettableFrameSize(CTWAINDS_Vondra* ds, float& width, float& height, bool assumeFeeder, bool adjust,
                                 bool overUnder) {
    return ds->getCurrentSettableFrameSize(&width, &height, assumeFeeder, adjust, overUnder);
}
bool getPrinterVerticalOffsetMax(CTWAINDS_Vondra* ds, TW_UINT32& maximum) {
    uint32_t m = 0;
    if (!ds->getPrinterVerticalOffsetMax(&m)) return false;
    maximum = m;
    return true;
}
bool isSettableCapValue(CTWAINDS_Vondra* ds, TW_UINT16 capId, float value) { return ds->isSettableCapValue(capId, value); }
bool copyCapsFromCurrentStreamToOtherStreams(CTWAINDS_Vondra* ds) { return ds->copyCapsFromCurrentStreamToOtherStreams(); }
TW_INT16 adjustCameraOrderForGUI(CTWAINDS_Vondra* ds, bool flag) { return ds->adjustCameraOrderForGUI(flag); }
bool setValueOneCamera(CTWAINDS_Vondra* ds, int capset, int side, int pixel, bool on) {
    return ds->setValueOneCamera(capset, side, pixel, on);
}
bool updateCameraForMultiimageSetting(CTWAINDS_Vondra* ds, int setting, bool keepCameras) {
    return ds->updateCameraForMultiimageSetting(static_cast<TW_UINT16>(setting), keepCameras);
}
bool updateSupportedsizes(CTWAINDS_Vondra* ds) { return ds->updateSupportedsizes(); }

uint32_t EnumProfiles(CTWAINDS_Vondra* ds, std::vector<ProfileEntry>& out) {
    out.clear();
    // The store speaks the source's current language; without one it cannot
    // be asked (a ScanSettingHolder that holds nothing).
    TW_UINT32 language = 0;
    if (!CurrentInt(ds, CAP_LANGUAGE, language)) return plat::ERROR_INVALID_DATA;
    CScanSetting store(ds, static_cast<uint16_t>(language), 0);
    void* block = nullptr;
    uint32_t count = 0;
    if (const uint32_t e = store.EnumA(1, &block, &count)) return e;
    const auto* records = static_cast<const SettingEnumRecord*>(block);
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = static_cast<const char*>(records[i].name);
        out.push_back(ProfileEntry{records[i].id, (records[i].current & 1) != 0, name ? name : ""});
    }
    plat::GlobalFree(block);
    return 0;
}

}  // namespace twsource::classes
