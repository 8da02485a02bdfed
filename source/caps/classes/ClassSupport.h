// Helpers shared by the per-capability classes (not part of the module's
// API): reading other capabilities, building reply containers, and the
// data-source services the classes use that other modules own.
#pragma once

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/core/CTWAINDS_Vondra.h"

#include <cstdint>
#include <string>
#include <vector>

namespace twsource::classes {

using twsource::caps::AppContainer;
using twsource::caps::Get16;
using twsource::caps::Get32;
using twsource::caps::GetFix32;
using twsource::caps::NewReply;
using twsource::caps::Put16;
using twsource::caps::Put32;
using twsource::caps::PutFix32;
using twsource::caps::Refuse;

// Another capability as the classes look it up (call mode 1, refreshed).
CTWAINContainer* Find(CTWAINDS_Vondra* ds, TW_UINT16 capId);
// The current value of an integer, boolean or integer-range container.
bool CurrentOf(CTWAINContainer* c, TW_UINT32& value);
bool CurrentInt(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32& value);
// The current value of a FIX32 or FIX32-range container.
bool CurrentFloat(CTWAINContainer* c, float& value);
// The integer container of capId, or null.
CTWAINContainerInt* FindInt(CTWAINDS_Vondra* ds, TW_UINT16 capId);

// The selected item of the settings GUI's view of an id (GetCapContainer).
bool GuiCurrentItem(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32& value);
// The container an internal id is kept under, or null.
CTWAINContainer* FindInternal(CTWAINDS_Vondra* ds, TW_UINT16 key);

// Stores code as the calling thread's condition code and returns null.
TW_HANDLE NoContainer(TW_UINT16 code);

// Reply containers in DSM memory; null (TWCC_LOWMEMORY stored) on failure.
TW_HANDLE ReplyOneValue(TW_UINT16 itemType, TW_UINT32 item);
TW_HANDLE ReplyOneFix32(TW_FIX32 value);
TW_HANDLE ReplyList(TW_UINT16 conType, TW_UINT16 itemType, const std::vector<TW_UINT32>& items,
                    TW_UINT32 currentIndex = 0, TW_UINT32 defaultIndex = 0);
TW_HANDLE ReplyFix32Range(TW_FIX32 minValue, TW_FIX32 maxValue, TW_FIX32 step, TW_FIX32 defaultValue,
                          TW_FIX32 current);
// Position of value in items; notFound when absent.
TW_UINT32 IndexIn(const std::vector<TW_UINT32>& items, TW_UINT32 value, TW_UINT32 notFound = 0);

// An application's one value (item type and 32-bit item) or the CurrentIndex
// item of its enumeration, read at the item's width. False for any other
// form or an enumeration whose index is outside it.
bool ReadSelected(TW_UINT16 conType, const AppContainer& app, TW_UINT16& itemType, TW_UINT32& value);
// Items of an application's array or enumeration, read at their width.
bool ReadItems(const AppContainer& app, TW_UINT16 conType, TW_UINT16& itemType, std::vector<TW_UINT32>& items);

// A TW_CAPABILITY whose container this object owns (freed at the end).
struct OwnedCapability {
    TW_CAPABILITY cap{};
    OwnedCapability(TW_UINT16 capId, TW_UINT16 conType, TW_HANDLE h) : cap{capId, conType, h} {}
    ~OwnedCapability();
    OwnedCapability(const OwnedCapability&) = delete;
    OwnedCapability& operator=(const OwnedCapability&) = delete;
};

// ---- data-source services owned by other modules ----

// FIX32 -> float with the pixel scaling of FloatToFIX32_Scaling undone.
float FIX32ToFloat_Scaling(CTWAINDS_Vondra* ds, const TW_FIX32& value, int units, int callMode);
// CAP_FEEDERENABLED's current value; false when missing.
bool getFeedType(CTWAINDS_Vondra* ds);
// The device's status record (10 bytes); false when scanctl refuses.
bool readHwStatus(CTWAINDS_Vondra* ds, uint8_t (&record)[10]);
// Paper in the feeder by the device's status (a failed request: loaded).
bool getFeederLoaded(CTWAINDS_Vondra* ds);
// Whether the job runs in auto-scan mode.
bool getAutoScanMode(CTWAINDS_Vondra* ds);
// The double-feed mode the device memory holds; a TWRC with the code stored.
TW_INT16 getDoublefeedmodeFromEeprom(CTWAINDS_Vondra* ds, int& mode);
// The settable ranges, camera and paper-size services of the source.
bool getMultifeedModechangeSizeRange(CTWAINDS_Vondra* ds, TW_UINT32& minimum, TW_UINT32& maximum);
bool getCurrentSettableFrameSize(CTWAINDS_Vondra* ds, float& width, float& height, bool assumeFeeder, bool adjust,
                                 bool overUnder);
bool getPrinterVerticalOffsetMax(CTWAINDS_Vondra* ds, TW_UINT32& maximum);
bool isSettableCapValue(CTWAINDS_Vondra* ds, TW_UINT16 capId, float value);
bool copyCapsFromCurrentStreamToOtherStreams(CTWAINDS_Vondra* ds);
TW_INT16 adjustCameraOrderForGUI(CTWAINDS_Vondra* ds, bool flag);
bool setValueOneCamera(CTWAINDS_Vondra* ds, int capset, int side, int pixel, bool on);
bool updateCameraForMultiimageSetting(CTWAINDS_Vondra* ds, int side, bool on);
bool updateSupportedsizes(CTWAINDS_Vondra* ds);

// Profiles as the profile store lists them (CScanSetting::EnumA).
struct ProfileEntry {
    TW_UINT32 id = 0;
    bool current = false;
    std::string name;
};
// The profiles of the store in its order, profile 0 first, through a
// CScanSetting of the current CAP_LANGUAGE; a Win32 error code (0 on
// success; ERROR_INVALID_DATA when the language cannot be read).
uint32_t EnumProfiles(CTWAINDS_Vondra* ds, std::vector<ProfileEntry>& out);

}  // namespace twsource::classes
