// Per-capability classes that answer from the device, the scan engine or
// the profile store: paper in the feeder, page commands, pause, manual-feed
// mode, operation-panel buttons, whether an assisted scan may start, the
// standard double-feed capabilities mapped onto the driver's own, the
// abnormal-skew check, and the stored scan profiles.
#include "source/caps/classes/CapabilityClasses.h"
#include "source/caps/CapsHelpers.h"
#include "source/caps/classes/ClassSupport.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/Refdat.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/ScanSetting.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/ui/Power.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>

using namespace twsource::classes;

namespace {

using twsource::caps_helpers::IdIn;

using twsource::caps_helpers::ScannerType;

// The reason for the last refused bridge call, for use as the condition code of the reply.
// TWCC_BUMMER stands in when there is no bridge to ask.
TW_UINT16 BridgeCode(CTWAINDS_Vondra* ds) {
    TW_UINT16 code = TWCC_BUMMER;
    if (ds->getBridge()) ds->getBridge()->GetLastConditionCode(&code);
    return code;
}

// One CScanSetting for the current CAP_LANGUAGE; empty when the language
// cannot be read.
std::unique_ptr<CScanSetting> ScanSettingHolder(CTWAINDS_Vondra* ds) {
    TW_UINT32 language = 0;
    if (!CurrentInt(ds, CAP_LANGUAGE, language)) return nullptr;
    return std::make_unique<CScanSetting>(ds, static_cast<uint16_t>(language), 0);
}

}  // namespace

// ---- CAP_FEEDERLOADED ----

CTWAIN_CAP_FEEDERLOADED::CTWAIN_CAP_FEEDERLOADED(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool enumerated,
                                                 TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                 TW_UINT32 twqcMask)
    : CTWAINContainerBool(capId, enumerated, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Current and complete replies ask the device each time, because paper can be put in or taken out
// between two calls. Only the default comes from the stored container. With the feeder off the
// capability counts as unsupported.
TW_HANDLE CTWAIN_CAP_FEEDERLOADED::GetContainer(TW_UINT16 msg, int callMode) {
    if (!getFeedType(m_pDS)) return NoContainer(TWCC_CAPUNSUPPORTED);
    if (msg == MSG_GETDEFAULT) return CTWAINContainerBool::GetContainer(msg, callMode);
    if (msg != MSG_GET && msg != MSG_GETCURRENT) return nullptr;
    const bool loaded = getFeederLoaded(m_pDS);
    if (!loaded) {
        // The application then reads the empty feeder through DAT_EXT_STATUS.
        if (CScanEngine* engine = m_pDS->getScanEngine()) {
            engine->extStatus = {3, 0x0380};
            engine->extStatus2.ErrorCode = 3;
            engine->extStatus2.AddInfo = 0x0380;
        }
    }
    // The live state itself is used as the current index, 0 or 1, which fits a list kept as FALSE,
    // TRUE. Items are normalised to 0 or 1 for TWTY_BOOL. The default index is raised to 0 first,
    // since a negative one would become a huge number in the cast.
    if (msg == MSG_GET && m_Enumerated) {
        std::vector<TW_UINT32> items;
        for (TW_UINT32 v : m_CurrentList) items.push_back(v != 0 ? 1 : 0);
        return ReplyList(TWON_ENUMERATION, TWTY_BOOL, items, loaded ? 1 : 0,
                         static_cast<TW_UINT32>(std::max(m_DefaultIndex, 0)));
    }
    return ReplyOneValue(TWTY_BOOL, loaded ? 1 : 0);
}

// ---- CAP_CLEARPAGE / CAP_FEEDPAGE ----

CTWAIN_CAP_PAGECOMMAND::CTWAIN_CAP_PAGECOMMAND(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool enumerated,
                                               TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                               TW_UINT32 twqcMask)
    : CTWAINContainerBool(capId, enumerated, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Treats the set as a command to the device and does not store the value in this container. How it
// is sent depends on whether the engine is reading from the device at that moment.
TW_UINT16 CTWAIN_CAP_PAGECOMMAND::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    // In auto-scan mode the device feeds by itself (the engine keeps no
    // continuous-start value that would ask for the command).
    if (getAutoScanMode(m_pDS)) return TWRC_SUCCESS;
    const TW_UINT16 conType = capability->ConType;
    if (conType != TWON_ONEVALUE && conType != TWON_ENUMERATION) return Refuse(cc, TWCC_CAPBADOPERATION);
    bool command = false;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_BUMMER);
        if (conType == TWON_ONEVALUE) {
            if (app.size < 6) return Refuse(cc, TWCC_BADVALUE);
            // A TW_BOOL is 16 bits wide, so only the low half of the 32-bit item is read. Anything
            // in the upper half is ignored.
            command = Get16(app.data + 2) != 0;
        } else {
            TW_UINT16 itemType = 0;
            std::vector<TW_UINT32> items;
            // CurrentIndex lies at offset 6, behind the 16-bit item type and the 32-bit item
            // count. The comparison with the item count also refuses an empty enumeration, for
            // which no index is valid.
            if (!ReadItems(app, TWON_ENUMERATION, itemType, items) || Get32(app.data + 6) >= items.size())
                return Refuse(cc, TWCC_BADVALUE);
            // Items are compared as truth values, so a 5 matches a stored 1. One item whose truth
            // value the capability does not offer makes the whole set fail, even if it is not the
            // selected one.
            for (TW_UINT32 v : items)
                if (std::find_if(m_FullList.begin(), m_FullList.end(),
                                 [v](TW_UINT32 f) { return (f != 0) == (v != 0); }) == m_FullList.end())
                    return Refuse(cc, TWCC_BADVALUE);
            command = items[Get32(app.data + 6)] != 0;
        }
    }
    CScanctlBridge* bridge = m_pDS->getBridge();
    if (!bridge) return Refuse(cc, TWCC_BUMMER);
    CScanEngine* engine = m_pDS->getScanEngine();
    // While the device is being read its source is already enabled, so the command goes straight
    // through. Enabling and disabling around it, as below, would get in the way of the running
    // job.
    if (engine && engine->deviceReadActive) {
        if (!bridge->SetOneValueCap(m_CapId, TWTY_BOOL, command ? 1 : 0)) return Refuse(cc, BridgeCode(m_pDS));
        return TWRC_SUCCESS;
    }
    // No scan runs: the device-control source is enabled around the command.
    TW_USERINTERFACE ui{};
    TW_UINT16 rc = bridge->CallDSEntry(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    if (rc != TWRC_SUCCESS) {
        if (cc) *cc = BridgeCode(m_pDS);
        return rc;
    }
    bridge->SetOneValueCap(m_CapId, TWTY_BOOL, command ? 1 : 0);
    // Sent whatever became of the command, so the device-control source does not stay enabled
    // after this call. A failure here is reported with the return code of the disable itself.
    rc = bridge->CallDSEntry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    if (rc != TWRC_SUCCESS) {
        if (cc) *cc = BridgeCode(m_pDS);
        return rc;
    }
    return TWRC_SUCCESS;
}

// ---- CAP_EXT_PAUSESCANNING ----

CTWAIN_CAP_EXT_PAUSESCANNING::CTWAIN_CAP_EXT_PAUSESCANNING(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool enumerated,
                                                           TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                           TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerBool(capId, enumerated, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Asks a running scan to pause. The state is checked before the container, so a call at the wrong
// time gets TWCC_SEQERROR even when its container is unusable too.
TW_UINT16 CTWAIN_CAP_EXT_PAUSESCANNING::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    if (cc) *cc = TWCC_SUCCESS;
    CScanEngine* engine = m_pDS->getScanEngine();
    if (m_pDS->getState() != DS_STATE_XFER_READY || !engine || !engine->HasScanThread())
        return Refuse(cc, TWCC_SEQERROR);
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
    const AppContainer app(*capability);
    if (!app.data) return Refuse(cc, TWCC_BUMMER);
    TW_UINT16 itemType = 0;
    TW_UINT32 value = 0;
    // Only a nonzero value is meaningful: this capability can request a pause but not withdraw
    // one, so 0 is refused as a bad value.
    if (!ReadSelected(TWON_ONEVALUE, app, itemType, value) || value == 0) return Refuse(cc, TWCC_BADVALUE);
    // Only a device that can pause takes the request: scanctl refuses the
    // capability on the others, and the application is told so.
    CScanctlBridge* bridge = m_pDS->getBridge();
    TW_INT32 support = 0;
    if (!bridge || !bridge->QuerySupport(CAP_EXT_PAUSESCANNING, &support))
        return Refuse(cc, BridgeCode(m_pDS));
    // Only raises a flag on the engine. Nothing is sent to the device here, and success means that
    // the request was noted, not that the scan has already stopped.
    engine->pauseRequested = true;
    return TWRC_SUCCESS;
}

// ---- CAP_EXT_MANUALFEEDERENABLED ----

CTWAIN_CAP_EXT_MANUALFEEDERENABLED::CTWAIN_CAP_EXT_MANUALFEEDERENABLED(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                       bool enumerated, TARGET_STREAM stream,
                                                                       TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                                       TW_UINT32 twqcMask)
    : CTWAINContainerBool(capId, enumerated, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Reads the mode from the device's memory on each call and does not use the value held by the
// container. It is refused from DS_STATE_XFER_READY on, before the device is addressed.
TW_HANDLE CTWAIN_CAP_EXT_MANUALFEEDERENABLED::GetContainer(TW_UINT16 msg, int) {
    if (m_pDS->getState() >= DS_STATE_XFER_READY) return NoContainer(TWCC_SEQERROR);
    if (msg != MSG_GET) return nullptr;
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    // The flag is the last byte of the record, and the record length depends on the model: byte
    // 295 of 296 for ids 36 to 39, byte 344 of 345 for the others. A wrong length would read a
    // different byte, so length and index have to change together.
    const bool shortRecord = id >= 36 && id <= 39;
    const size_t length = shortRecord ? 296 : 345;
    std::vector<uint8_t> buffer(length, 0);
    // The request carries only the size and a pointer, so the buffer has to outlive the bridge
    // call that fills it.
    struct {
        TW_UINT32 size;
        void* data;
    } request{static_cast<TW_UINT32>(length), buffer.data()};
    CScanctlBridge* bridge = m_pDS->getBridge();
    if (!bridge || bridge->CallDSEntry(DG_CONTROL, DAT_EXT_EEPROMDATA, MSG_GET, &request) != TWRC_SUCCESS)
        return NoContainer(BridgeCode(m_pDS));
    return ReplyOneValue(TWTY_BOOL, buffer[length - 1] != 0 ? 1 : 0);
}

// ---- CAP_EXT_OPERATIONPANELSTATUS ----

CTWAIN_CAP_EXT_OPERATIONPANELSTATUS::CTWAIN_CAP_EXT_OPERATIONPANELSTATUS(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                         TW_UINT16 itemType, TW_UINT16 conType,
                                                                         TARGET_STREAM stream,
                                                                         TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                                         TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Guards the status query with the engine's mutex and leaves the work to Answer. Without an engine
// or a mutex the query runs unguarded.
TW_HANDLE CTWAIN_CAP_EXT_OPERATIONPANELSTATUS::GetContainer(TW_UINT16 msg, int callMode) {
    // The engine holds its mutex while it reads pages: wait 10 ms at most.
    CScanEngine* engine = m_pDS->getScanEngine();
    void* lock = engine ? engine->readLock : nullptr;
    if (lock) {
        const plat::DWORD waited = plat::WaitForSingleObject(lock, 10);
        // WAIT_ABANDONED also means that this thread now owns the mutex, because its former owner
        // ended without releasing it. It therefore counts as success and leads to the release
        // below. On a timeout the GUI gets no condition code, only the empty reply.
        if (waited != plat::WAIT_OBJECT_0 && waited != plat::WAIT_ABANDONED) {
            if (callMode != CALLMODE_GUI) twsource::setConditionCode(TWCC_SEQERROR);
            return nullptr;
        }
    }
    // Answer has many exits. Keeping them in a function of their own leaves a single place for the
    // release, so none of them can leave the mutex locked.
    TW_HANDLE h = Answer(msg, callMode);
    if (lock) plat::ReleaseMutex(lock);
    return h;
}

// Combines the enabled-button mask with the device's status record into a bit mask, then reports
// only the change from idle. m_LastStatus carries the state between calls, so each call affects
// what the next one returns.
TW_HANDLE CTWAIN_CAP_EXT_OPERATIONPANELSTATUS::Answer(TW_UINT16 msg, int) {
    if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT) return NoContainer(TWCC_BUMMER);
    TW_UINT32 enabled = 0, feeder = 0, sense = 0;
    if (!CurrentInt(m_pDS, CAP_EXT_OPERATIONPANELENABLED, enabled)) return NoContainer(TWCC_LOWMEMORY);
    CurrentInt(m_pDS, CAP_FEEDERENABLED, feeder);
    // Only these ids have their medium-sensing switch looked up. For the rest sense stays 0, and
    // bit 4 then depends on the feeder switch instead of the sensor.
    if (IdIn(CTWAINDS_Vondra::m_ScannerID, {3, 5, 7, 9, 12, 13, 16, 23, 28, 47}))
        CurrentInt(m_pDS, CAP_AUTOMATICSENSEMEDIUM, sense);
    // SetThreadExecutionState is called without ES_CONTINUOUS, so each call only restarts the idle
    // timers. The effect lasts only as long as the application keeps polling.
    const bool scanning = m_pDS->getState() == DS_STATE_XFER_READY || m_pDS->getState() == DS_STATE_TRANSFERRING;
    // An application that polls the panel while it scans keeps the session awake.
    if (scanning) plat::SetThreadExecutionState(plat::ES_DISPLAY_REQUIRED | plat::ES_SYSTEM_REQUIRED);
    // For MSG_GETDEFAULT the device is not read and status stays 0. That value is also stored at
    // the end, so asking for the default makes the next pressed button count as new.
    TW_UINT32 status = 0;
    if (msg != MSG_GETDEFAULT) {
        uint8_t record[10];
        if (!readHwStatus(m_pDS, record)) {
            // A status read that fails after the device reported an error in
            // this job answers 1 once, then 0 until a read succeeds again.
            if (!GetDeviceErrorFlag() || !scanning) return NoContainer(TWCC_BUMMER);
            const TW_UINT32 answer = m_LastStatus == 0 ? 1 : 0;
            m_LastStatus = 1;
            return ReplyOneValue(TWTY_UINT32, answer);
        }
        // A button counts only if its bit is set in the enabled mask as well. With enabled 2 and
        // panel byte 0x05 both button bits are set, but only status 2 results. With enabled 3 it
        // would be 3.
        const uint8_t panel = record[4], sensor = record[3];
        if ((enabled & 1) && (panel & 0x01)) status |= 1;
        if ((enabled & 2) && (panel & 0x04)) status |= 2;
        // With medium sensing the sensor bit 0x80 decides. Without it a disabled feeder is enough,
        // so status 4 is not reported while the feeder is selected by hand.
        const bool noPaper = sense ? (sensor & 0x80) != 0 : feeder == 0;
        if ((enabled & 4) && (sensor & 0x02) && noPaper) status |= 4;
    }
    // A button held down is reported once, until the status was 0 again.
    const TW_UINT32 answer = m_LastStatus == 0 ? status : 0;
    // Stores the raw status, not the answer. Successive states 1, 1, 2, 0, 2 are answered with 1,
    // 0, 0, 0, 2: the change from 1 to 2 stays silent because there was no 0 between them.
    m_LastStatus = status;
    return ReplyOneValue(TWTY_UINT32, answer);
}

// ---- CAP_EXT_CHECKASSISTSCAN ----

CTWAIN_CAP_EXT_CHECKASSISTSCAN::CTWAIN_CAP_EXT_CHECKASSISTSCAN(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                               TW_UINT16 itemType, TW_UINT16 conType,
                                                               TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                               TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// The answer is computed on each MSG_GET and the stored value is not used. A null reply comes
// either from another message or from a capability that Compute needs and cannot find.
TW_HANDLE CTWAIN_CAP_EXT_CHECKASSISTSCAN::GetContainer(TW_UINT16 msg, int) {
    if (msg != MSG_GET) return nullptr;
    TW_UINT32 value = 0;
    if (!Compute(value)) return nullptr;
    return ReplyOneValue(TWTY_UINT16, value);
}

// Sets value to 1 only when no setting stands in the way of an assisted scan. The return value is
// a separate matter: false means the question could not be answered, while true with value 0 means
// no. Multi-image mode on either side is such a no.
bool CTWAIN_CAP_EXT_CHECKASSISTSCAN::Compute(TW_UINT32& value) {
    CTWAINDS_Vondra* ds = m_pDS;
    value = 0;
    if (ds->m_MultiImageMode[0] != 0 || ds->m_MultiImageMode[1] != 0) return true;
    auto missing = []() {
        twsource::setConditionCode(TWCC_BUMMER);
        return false;
    };
    // A found capability whose value cannot be read counts as 0.
    auto readOr0 = [ds](TW_UINT16 id, TW_UINT32& out) {
        CTWAINContainer* c = Find(ds, id);
        out = 0;
        if (!c) return false;
        CurrentOf(c, out);
        return true;
    };
    // Lists the sides whose colour settings count. A setting for one side looks at that side only,
    // the general setting looks at both if the sides are set individually, and otherwise one pass
    // with mode 0 is enough.
    std::vector<int> modes;
    const int32_t individual = ds->m_IndividualMode;
    switch (ds->m_SettingMode) {
    case SETTING_FRONT: modes = {INDIVIDUAL_FRONT}; break;
    case SETTING_BACK: modes = {INDIVIDUAL_BACK}; break;
    default: modes = individual != 0 ? std::vector<int>{INDIVIDUAL_FRONT, INDIVIDUAL_BACK} : std::vector<int>{0}; break;
    }
    bool srgbOff = true;
    for (int mode : modes) {
        // Capability reads depend on this member of the data source, so it is switched to the side
        // being asked about. It must be put back before any return, which is why the results are
        // kept in flags and tested only after it is restored.
        ds->m_IndividualMode = mode;
        TW_UINT32 pixel = 0, srgb = 0;
        const bool pixelRead = CurrentInt(ds, ICAP_PIXELTYPE, pixel);
        // The sRGB switch is looked up for colour pixels only. For other pixel types it counts as
        // found, so a model without it does not fail for a black-and-white side.
        const bool srgbFound = !pixelRead || pixel != TWPT_RGB || readOr0(ICAP_EXT_SRGB, srgb);
        ds->m_IndividualMode = individual;
        if (!pixelRead || !srgbFound) return missing();
        if (pixel == TWPT_RGB && srgb != 0) srgbOff = false;
    }
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    TW_UINT32 split = 0, carrier = 0, a059 = 0, cropping = 0;
    if (!readOr0(ICAP_EXT_SPLITIMAGE, split)) return missing();
    // The listed ids skip the lookup and keep 0. For all other models a missing capability is an
    // error, so an id has to be in the list if its model does not have the capability.
    if (!((id >= 12 && id <= 18) || IdIn(id, {20, 28, 64, 65})) && !readOr0(ICAP_EXT_CARRIERSHEET, carrier))
        return missing();
    if (!IdIn(id, {16, 19, 21, 22, 23, 28, 64, 65}) && !readOr0(ICAP_EXT_A059, a059)) return missing();
    GuiCurrentItem(ds, INTERNAL_ICAP_CROPPING, cropping);
    // Clears whatever condition code the lookups above left behind, since from here on the call
    // succeeds.
    twsource::setConditionCode(TWCC_SUCCESS);
    // A value of 1 in a059 is acceptable only together with a cropping choice other than 0 and 99,
    // the two that use border detection. So a059 1 with cropping 4 gives 1, a059 1 with cropping
    // 99 gives 0, and a059 2 gives 0 in either case.
    value = srgbOff && split == 0 && carrier == 0 && (a059 == 0 || (a059 == 1 && cropping != 0 && cropping != 99));
    return true;
}

// ---- CAP_DOUBLEFEEDDETECTION ----

CTWAIN_CAP_DOUBLEFEEDDETECTION::CTWAIN_CAP_DOUBLEFEEDDETECTION(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                               TW_UINT16 itemType, TW_UINT16 conType,
                                                               TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                               TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Translates the driver's own double-feed setting into the standard array of detection methods.
// Only current values are translated, while the other messages go to the base class. Types 6 and 7
// get an empty array, meaning no detection.
TW_HANDLE CTWAIN_CAP_DOUBLEFEEDDETECTION::GetContainer(TW_UINT16 msg, int callMode) {
    if (msg != MSG_GET && msg != MSG_GETCURRENT) return CTWAINContainerInt::GetContainer(msg, callMode);
    const int type = ScannerType(m_pDS);
    std::vector<TW_UINT32> items;
    if (type != 6 && type != 7) {
        TW_UINT32 v = 0;
        if (!CurrentInt(m_pDS, CAP_EXT_DOUBLEFEEDCONTROL, v)) return nullptr;
        // Value 1 leaves the decision to the device, so the mode in force has to be looked up.
        // Before a job that is the device memory. From DS_STATE_XFER_READY on the engine's
        // snapshot is used, so the device is not queried during the job.
        if (v == 1) {
            if (m_pDS->getState() < DS_STATE_XFER_READY) {
                int mode = 0;
                if (getDoublefeedmodeFromEeprom(m_pDS, mode) != TWRC_SUCCESS) return nullptr;
                v = static_cast<TW_UINT32>(mode);
            } else if (CScanEngine* engine = m_pDS->getScanEngine()) {
                v = static_cast<TW_UINT32>(engine->snapshot.doubleFeedControl);
            }
        }
        // 2 is ultrasonic, 3 is by length and 4 is both. Any other value, such as 0, leaves the
        // array empty.
        if (v == 2) items = {TWDF_ULTRASONIC};
        else if (v == 3) items = {TWDF_BYLENGTH};
        else if (v == 4) items = {TWDF_ULTRASONIC, TWDF_BYLENGTH};
    }
    return ReplyList(TWON_ARRAY, m_ItemType, items);
}

namespace {

// Makes value the current value of an offered driver setting.
TW_UINT16 SelectDriverValue(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32 value, TW_UINT16 rc, TW_UINT16* cc) {
    // The value must be among those the driver capability offers. A mapping that is right in
    // general is therefore still refused with TWCC_BADVALUE on a model that does not list it.
    CTWAINContainerInt* c = FindInt(ds, capId);
    if (!c || c->FindIntItem(value) < 0) return Refuse(cc, TWCC_BADVALUE);
    if (!c->SetCurrent(value)) return Refuse(cc, TWCC_BUMMER);
    // Marks a partial success: the value has been set, but items of the request were dropped.
    // TWRC_CHECKSTATUS goes along with TWCC_BADVALUE to tell the application to read the setting
    // back.
    if (rc == TWRC_CHECKSTATUS && cc) *cc = TWCC_BADVALUE;
    return rc;
}

// The 0/1 items of an application's array: which are present and whether
// other items were left out.
struct ZeroOne {
    bool zero = false, one = false, other = false;
};
// Order and duplicates do not matter, so {1, 0, 1} gives the same result as {0, 1}. An empty array
// leaves all three flags false, and callers that treat it specially have to test for it
// themselves.
ZeroOne Classify(const std::vector<TW_UINT32>& items) {
    ZeroOne z;
    for (TW_UINT32 v : items) {
        if (v == 0) z.zero = true;
        else if (v == 1) z.one = true;
        else z.other = true;
    }
    return z;
}

}  // namespace

// The reverse of GetContainer: the request becomes one value of CAP_EXT_DOUBLEFEEDCONTROL, and
// this container keeps nothing. Methods 0 and 1 alone become 2 and 3, both together become 4, and
// an empty array becomes 0.
TW_UINT16 CTWAIN_CAP_DOUBLEFEEDDETECTION::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT16 conType = capability->ConType;
    if (conType != TWON_ONEVALUE && conType != TWON_ARRAY) return Refuse(cc, TWCC_CAPBADOPERATION);
    const int type = ScannerType(m_pDS);
    const bool noDetection = type == 6 || type == 7;
    TW_UINT32 mode = 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_LOWMEMORY);
        TW_UINT16 itemType = 0;
        if (conType == TWON_ONEVALUE) {
            TW_UINT32 v = 0;
            if (noDetection || !ReadSelected(conType, app, itemType, v) || v > 1) return Refuse(cc, TWCC_BADVALUE);
            mode = v == 0 ? 2 : 3;
        } else {
            std::vector<TW_UINT32> items;
            if (!ReadItems(app, TWON_ARRAY, itemType, items)) return Refuse(cc, TWCC_BADVALUE);
            if (!items.empty()) {
                if (noDetection) return Refuse(cc, TWCC_BADVALUE);
                const ZeroOne z = Classify(items);
                // At least one known method is needed. {0, 2} sets mode 2 and returns
                // TWRC_CHECKSTATUS for the dropped 2, while {2} alone is refused and changes
                // nothing.
                if (!z.zero && !z.one) return Refuse(cc, TWCC_BADVALUE);
                if (z.other) rc = TWRC_CHECKSTATUS;
                mode = z.zero && z.one ? 4 : z.zero ? 2 : 3;
            } else if (noDetection) {
                return TWRC_SUCCESS;
            }
        }
    }
    return SelectDriverValue(m_pDS, CAP_EXT_DOUBLEFEEDCONTROL, mode, rc, cc);
}

// The setting lives in the driver's capability, so that one is reset. The result is false if it is
// missing.
bool CTWAIN_CAP_DOUBLEFEEDDETECTION::Reset() {
    CTWAINContainer* c = Find(m_pDS, CAP_EXT_DOUBLEFEEDCONTROL);
    return c && c->Reset();
}

// ---- CAP_DOUBLEFEEDDETECTIONRESPONSE ----

CTWAIN_CAP_DOUBLEFEEDDETECTIONRESPONSE::CTWAIN_CAP_DOUBLEFEEDDETECTIONRESPONSE(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                               TW_UINT16 itemType, TW_UINT16 conType,
                                                                               TARGET_STREAM stream,
                                                                               TW_UINT16 pixelTypeMask,
                                                                               TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Shows CAP_EXT_DOUBLEFEEDACTION as the standard response array. MSG_GET and MSG_GETCURRENT use
// its current value, and every other message its default. An action other than 0 or 1 has no
// standard counterpart here and gives an empty array.
TW_HANDLE CTWAIN_CAP_DOUBLEFEEDDETECTIONRESPONSE::GetContainer(TW_UINT16 msg, int) {
    CTWAINContainerInt* action = FindInt(m_pDS, CAP_EXT_DOUBLEFEEDACTION);
    TW_UINT32 v = 0;
    if (!action || !(msg == MSG_GET || msg == MSG_GETCURRENT ? action->GetCurrent(v) : action->GetDefault(v)))
        return nullptr;
    std::vector<TW_UINT32> items;
    if (v == 0) items = {TWDP_STOP};
    else if (v == 1) items = {TWDP_STOPANDWAIT};
    return ReplyList(TWON_ARRAY, m_ItemType, items);
}

// Maps the request onto the single action value of the driver. Unlike the detection methods, an
// empty array is refused here, as there is no action that stands for none.
TW_UINT16 CTWAIN_CAP_DOUBLEFEEDDETECTIONRESPONSE::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT16 conType = capability->ConType;
    if (conType != TWON_ONEVALUE && conType != TWON_ARRAY) return Refuse(cc, TWCC_CAPBADOPERATION);
    TW_UINT32 actionValue = 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_LOWMEMORY);
        TW_UINT16 itemType = 0;
        if (conType == TWON_ONEVALUE) {
            if (!ReadSelected(conType, app, itemType, actionValue) || actionValue > 1) return Refuse(cc, TWCC_BADVALUE);
        } else {
            std::vector<TW_UINT32> items;
            if (!ReadItems(app, TWON_ARRAY, itemType, items) || items.empty()) return Refuse(cc, TWCC_BADVALUE);
            const ZeroOne z = Classify(items);
            if (!z.zero && !z.one) return Refuse(cc, TWCC_BADVALUE);
            // The driver holds one action, so two known responses cannot both be kept. {0, 1} sets
            // 0 and {1, 2} sets 1, each with TWRC_CHECKSTATUS because part of the request was
            // dropped.
            if (z.other || (z.zero && z.one)) rc = TWRC_CHECKSTATUS;
            actionValue = z.zero ? 0 : 1;
        }
    }
    return SelectDriverValue(m_pDS, CAP_EXT_DOUBLEFEEDACTION, actionValue, rc, cc);
}

// Resets the driver's action capability, which holds the real setting. A missing one makes the
// reset fail.
bool CTWAIN_CAP_DOUBLEFEEDDETECTIONRESPONSE::Reset() {
    CTWAINContainer* c = Find(m_pDS, CAP_EXT_DOUBLEFEEDACTION);
    return c && c->Reset();
}

// ---- CAP_DOUBLEFEEDDETECTIONLENGTH ----

CTWAIN_CAP_DOUBLEFEEDDETECTIONLENGTH::CTWAIN_CAP_DOUBLEFEEDDETECTIONLENGTH(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                           float minValue, float maxValue,
                                                                           float step, float defaultValue,
                                                                           TARGET_STREAM stream,
                                                                           TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                                           TW_UINT32 twqcMask)
    : CTWAINContainerFix32Range(capId, minValue, maxValue, step, defaultValue, stream, pixelTypeMask, flags, twqcMask),
      m_pDS(ds) {}

// The length lives in two driver capabilities: a switch and a size in 1/1200 inch. This container
// itself adds only the limits m_CurMin and m_CurMax, held in the same unit. A length of 0 in the
// reply means that the switch is off.
TW_HANDLE CTWAIN_CAP_DOUBLEFEEDDETECTIONLENGTH::GetContainer(TW_UINT16 msg, int callMode) {
    TW_UINT32 low = 0, high = 0;
    if (!getMultifeedModechangeSizeRange(m_pDS, low, high)) return nullptr;
    const auto hi = static_cast<float>(high);
    float length = 0, maximum = hi, minimum = 0;
    if (msg == MSG_GET || msg == MSG_GETCURRENT) {
        TW_UINT32 on = 0;
        if (!CurrentInt(m_pDS, ICAP_EXT_MULTIFEED_MODECHANGE, on)) return nullptr;
        // The size is read only while the switch is on. With the switch off length stays 0, and a
        // stored size from earlier does not show up in the reply.
        if (on != 0 && !CurrentFloat(Find(m_pDS, ICAP_EXT_MULTIFEED_MODECHANGE_SIZE), length)) return nullptr;
        // A negative m_CurMax stands for no limit, and a limit above the current settable maximum
        // is not used either. In both cases the settable maximum applies. The minimum is reported
        // only with a nonzero length, because 0 has to stay inside the reported range.
        if (!(m_CurMax < 0 || m_CurMax > hi)) maximum = m_CurMax;
        if (length != 0 && m_CurMin <= hi) minimum = m_CurMin;
    }
    int units = 0;
    float x = 0, y = 0;
    if (m_pDS->getCurrentUnits(ICAP_UNITS, &units, &x, &y) != TWRC_SUCCESS) return nullptr;
    float values[3] = {minimum, maximum, length};
    // All three values go from 1/1200 inch to the application's current unit: 2400 becomes 2.0 in
    // inches. A false answer from isPixelOverflow for any of them ends the request without a
    // reply.
    for (float& v : values) {
        v = ConvertUnits(v, UNITS_1200DPI, units, x);
        if (!m_pDS->isPixelOverflow(v, units, callMode)) return nullptr;
    }
    if (msg == MSG_GET)
        return ReplyFix32Range(m_pDS->FloatToFIX32_Scaling(values[0], units, callMode),
                               m_pDS->FloatToFIX32_Scaling(values[1], units, callMode), FloatToFIX32(0),
                               FloatToFIX32(0), m_pDS->FloatToFIX32_Scaling(values[2], units, callMode));
    return ReplyOneFix32(FloatToFIX32(values[2]));
}

// Checks and adjusts the request in 1/1200 inch, then writes the switch and the size. Values
// outside the limits are moved to the nearest permitted one and reported with TWRC_CHECKSTATUS,
// while negative lengths and reversed ranges are refused.
TW_UINT16 CTWAIN_CAP_DOUBLEFEEDDETECTIONLENGTH::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    if (cc) *cc = TWCC_SUCCESS;
    TW_UINT32 low = 0, high = 0;
    // Without the settable range nothing can be checked: the set is refused
    // rather than accepted without effect.
    if (!getMultifeedModechangeSizeRange(m_pDS, low, high)) return Refuse(cc, TWCC_BUMMER);
    const auto hi = static_cast<float>(high);
    int units = 0;
    float x = 0, y = 0;
    if (m_pDS->getCurrentUnits(ICAP_UNITS, &units, &x, &y) != TWRC_SUCCESS) return Refuse(cc, TWCC_BUMMER);
    // Values sent by the source itself are already in 1/1200 inch. Converting them by the
    // application's unit would scale them a second time.
    if (callMode == CALLMODE_SOURCE) units = UNITS_1200DPI;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT16 conType = capability->ConType;
    if (conType != TWON_ONEVALUE && conType != TWON_RANGE) return Refuse(cc, TWCC_CAPBADOPERATION);
    // Items in a container follow a 16-bit type and so may not be aligned for TW_FIX32, hence the
    // copy by memcpy. The scaling is undone first, and then the unit is converted.
    auto toInternal = [&](const uint8_t* p) {
        TW_FIX32 f;
        std::memcpy(&f, p, 4);
        return ConvertUnits(FIX32ToFloat_Scaling(m_pDS, f, units, callMode), units, UNITS_1200DPI, x);
    };
    bool adapted = false;
    float length = 0, minimum = 0, maximum = 0;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_BUMMER);
        if (app.size < 2 || !IsItemTypeAccepted(Get16(app.data))) return Refuse(cc, TWCC_BADVALUE);
        if (conType == TWON_ONEVALUE) {
            if (app.size < 6) return Refuse(cc, TWCC_BADVALUE);
            length = toInternal(app.data + 2);
            // One value is measured against limits set earlier by a range. They are cut to the
            // settable maximum for this check only, and the stored members keep their values for a
            // time when the maximum is larger.
            minimum = m_CurMin > hi ? 0 : m_CurMin;
            maximum = (m_CurMax < 0 || m_CurMax > hi) ? hi : m_CurMax;
        } else {
            // A range holds the item type and five 4-byte fields, 22 bytes in all. Minimum is at
            // offset 2, maximum at 6 and current at 18. Step and default, at 10 and 14, are not
            // used.
            if (app.size < 22) return Refuse(cc, TWCC_BADVALUE);
            length = toInternal(app.data + 18);
            minimum = toInternal(app.data + 2);
            maximum = toInternal(app.data + 6);
            if (minimum < 0) minimum = 0, adapted = true;
            if (maximum > hi) maximum = hi, adapted = true;
            // Tested after both ends were cut, so it also catches a range that lies completely
            // above the settable maximum: with a maximum of 10000, the range 12000 to 15000 ends
            // up as 12000 to 10000 and is refused.
            if (maximum < minimum) return Refuse(cc, TWCC_BADVALUE);
        }
    }
    if (length < 0) return Refuse(cc, TWCC_BADVALUE);
    // With no minimum set, the shortest length is 1200, one inch. A length of 600 is then raised
    // to 1200, whereas 0 is left alone and switches the function off. If a minimum of 2400 is set,
    // 0 becomes 2400. The upper limit is applied last and so has the final word.
    const float lower = minimum == 0 ? 1200.0f : minimum;
    if (!(minimum == 0 && length == 0)) {
        if (length < lower) length = lower, adapted = true;
        if (length > maximum) length = maximum, adapted = true;
    }
    CTWAINContainerInt* change = FindInt(m_pDS, ICAP_EXT_MULTIFEED_MODECHANGE);
    CTWAINContainer* size = Find(m_pDS, ICAP_EXT_MULTIFEED_MODECHANGE_SIZE);
    // The switch follows from the length. The size is written only when it is on, and the kind of
    // the container is tested before the cast, because Find returns only the common base type.
    if (!change || !change->SetCurrent(length != 0 ? 1 : 0)) return Refuse(cc, TWCC_CAPBADOPERATION);
    if (length != 0 &&
        (!size || size->GetContainerKind() != CONTAINER_KIND_FIX32 || !static_cast<CTWAINContainerFix32*>(size)->SetCurrent(length)))
        return Refuse(cc, TWCC_CAPBADOPERATION);
    // The limits are stored only after the driver capabilities took the values, so a refused range
    // leaves the old limits in force. A one-value set does not change them.
    if (conType == TWON_RANGE) {
        m_CurMin = minimum;
        m_CurMax = maximum;
    }
    if (!adapted) return TWRC_SUCCESS;
    if (cc) *cc = TWCC_BADVALUE;
    return TWRC_CHECKSTATUS;
}

// Resets the limits through the base class and then the driver's switch. The size capability needs
// no reset here, because GetContainer ignores it while the switch is off.
bool CTWAIN_CAP_DOUBLEFEEDDETECTIONLENGTH::Reset() {
    CTWAINContainerFix32Range::Reset();
    CTWAINContainer* change = Find(m_pDS, ICAP_EXT_MULTIFEED_MODECHANGE);
    return change && change->Reset();
}

// ---- CAP_EXT_ABNORMALSKEWCHECK_ENABLED ----

CTWAIN_CAP_EXT_ABNORMALSKEWCHECK_ENABLED::CTWAIN_CAP_EXT_ABNORMALSKEWCHECK_ENABLED(
    CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType, TARGET_STREAM stream,
    TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Lets the base class check the value first and then passes it on to the device, so a value it
// refuses does not reach the bridge. A TWRC_CHECKSTATUS from the base class is handed back once
// the device has accepted.
TW_UINT16 CTWAIN_CAP_EXT_ABNORMALSKEWCHECK_ENABLED::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    const TW_UINT16 rc = CTWAINContainerInt::Set(capability, cc, callMode);
    if (rc == TWRC_FAILURE) return rc;
    TW_UINT32 value = 0;
    {
        const AppContainer app(*capability);
        TW_UINT16 itemType = 0;
        // Takes the value from the request: the single item, or the item at CurrentIndex of an
        // enumeration. Other container forms have no selected item and are refused here.
        if (!ReadSelected(capability->ConType, app, itemType, value)) return Refuse(cc, TWCC_BADVALUE);
    }
    CScanctlBridge* bridge = m_pDS->getBridge();
    if (!bridge || !bridge->SetOneValueCap(CAP_EXT_ABNORMALSKEWCHECK_ENABLED, TWTY_UINT16, value & 0xFFFF))
        return Refuse(cc, BridgeCode(m_pDS));
    return rc;
}

// ---- CAP_EXT_SETTINGFILES ----

CTWAIN_CAP_EXT_SETTINGFILES::CTWAIN_CAP_EXT_SETTINGFILES(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType,
                                                         TW_UINT16 conType, TARGET_STREAM stream,
                                                         TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Rebuilds the container's list from the profile store. The store is read before Clear, so a
// failure leaves the old list in place. Profile 0 becomes the default, and it is also the current
// one if the store marks none.
bool CTWAIN_CAP_EXT_SETTINGFILES::RefreshProfileList() {
    std::vector<ProfileEntry> profiles;
    if (EnumProfiles(m_pDS, profiles) != 0) return false;
    Clear();
    TW_UINT32 current = 0;
    for (const ProfileEntry& p : profiles) {
        AddItem(p.id, p.id == 0);
        if (p.current) current = p.id;
    }
    // Done after the loop, when the whole list is in place, so the current profile is selected
    // among the final items.
    SetCurrent(current);
    return true;
}

// Answers from the store directly and leaves the container's own list alone, so profiles added or
// removed meanwhile show up without a refresh.
TW_HANDLE CTWAIN_CAP_EXT_SETTINGFILES::GetContainer(TW_UINT16 msg, int) {
    if (msg == MSG_GET) {
        std::vector<ProfileEntry> profiles;
        if (EnumProfiles(m_pDS, profiles) != 0) return nullptr;
        std::vector<TW_UINT32> ids;
        TW_UINT32 current = 0;
        for (const ProfileEntry& p : profiles) {
            // Taken before the push, so the size of the list is the index this profile is about to
            // get. The default index 0 in the reply relies on the store listing profile 0 first.
            if (p.current) current = static_cast<TW_UINT32>(ids.size());
            ids.push_back(p.id);
        }
        return ReplyList(TWON_ENUMERATION, m_ItemType, ids, current, 0);
    }
    if (msg == MSG_GETCURRENT) {
        TW_UINT32 id = 0;
        auto store = ScanSettingHolder(m_pDS);
        // If the language or the current id cannot be read, the answer falls back to profile 0 and
        // is not an error.
        if (!store || store->GetCurrentID(&id) != 0) id = 0;
        return ReplyOneValue(m_ItemType, id);
    }
    if (msg == MSG_GETDEFAULT) return ReplyOneValue(m_ItemType, 0);
    return nullptr;
}

// Loads a profile and makes it current. The id is checked against the container's list as it
// stands, so a caller that needs the latest profiles has to refresh the list beforehand, as Set
// does.
TW_UINT16 CTWAIN_CAP_EXT_SETTINGFILES::SelectProfile(TW_UINT32 profileId, TW_UINT16* cc) {
    if (FindIntItem(profileId) < 0) return Refuse(cc, TWCC_BADVALUE);
    auto store = ScanSettingHolder(m_pDS);
    if (!store) return Refuse(cc, TWCC_BUMMER);
    const uint32_t result = store->Load(profileId);
    if (result == 0) {
        // Follows only a successful load, so after a failure the container still names the
        // previous profile.
        SetCurrent(profileId);
        return TWRC_SUCCESS;
    }
    // A missing file (2) or a broken one (87) is a bad choice of the caller.
    return Refuse(cc, result == 2 || result == 87 ? TWCC_BADVALUE : TWCC_BUMMER);
}

TW_UINT16 CTWAIN_CAP_EXT_SETTINGFILES::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    if (cc) *cc = TWCC_SUCCESS;
    // Comes first because both the comparison of an enumeration and the id check in SelectProfile
    // work on the member list.
    RefreshProfileList();
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT16 conType = capability->ConType;
    if (conType != TWON_ONEVALUE && conType != TWON_ENUMERATION) return Refuse(cc, TWCC_CAPBADOPERATION);
    TW_UINT32 id = 0;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_BUMMER);
        TW_UINT16 itemType = 0;
        if (conType == TWON_ENUMERATION) {
            std::vector<TW_UINT32> items;
            // An enumeration must repeat the list exactly, order included, so the application can
            // change only the index. With profiles {0, 3, 5}, sending the same list with index 2
            // selects 5, while a list cut down to {5} is refused.
            if (!ReadItems(app, TWON_ENUMERATION, itemType, items) || !IsItemTypeAccepted(itemType) ||
                items != m_CurrentList || Get32(app.data + 6) >= items.size())
                return Refuse(cc, TWCC_BADVALUE);
        }
        if (!ReadSelected(conType, app, itemType, id) || !IsItemTypeAccepted(itemType))
            return Refuse(cc, TWCC_BADVALUE);
    }
    return SelectProfile(id, cc);
}

// Resetting means loading profile 0, so it acts on the settings of the source and not just on this
// container. The detailed code is dropped, as the caller gets only a yes or no.
bool CTWAIN_CAP_EXT_SETTINGFILES::Reset() {
    TW_UINT16 cc = TWCC_SUCCESS;
    return SelectProfile(0, &cc) == TWRC_SUCCESS;
}

// ---- CAP_EXT_SETTINGFILEDESCRIPTIONS ----

CTWAIN_CAP_EXT_SETTINGFILEDESCRIPTIONS::CTWAIN_CAP_EXT_SETTINGFILEDESCRIPTIONS(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                               TW_UINT16 itemType, TW_UINT16 conType,
                                                                               TARGET_STREAM stream,
                                                                               TW_UINT16 pixelTypeMask,
                                                                               TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerString(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Gives the profile names in the order in which CAP_EXT_SETTINGFILES lists the ids, since both use
// EnumProfiles. An application can therefore pair the two lists by index.
TW_HANDLE CTWAIN_CAP_EXT_SETTINGFILEDESCRIPTIONS::GetContainer(TW_UINT16 msg, int) {
    TW_UINT32 wanted = 0;
    if (msg == MSG_GET || msg == MSG_GETCURRENT) {
        if (!CurrentInt(m_pDS, CAP_EXT_SETTINGFILES, wanted)) return nullptr;
    } else if (msg != MSG_GETDEFAULT) {
        return nullptr;
    }
    std::vector<ProfileEntry> profiles;
    if (EnumProfiles(m_pDS, profiles) != 0) return nullptr;
    const size_t width = m_ItemSize;
    // Copies at most 128 bytes and leaves the last byte of the field free: a 200-byte name gives
    // 128 bytes in a 256-byte field and 33 in a 34-byte one. No terminator is written here, so the
    // reply depends on the memory from Open starting out as zeros.
    auto put = [width](uint8_t* p, const std::string& name) {
        std::memcpy(p, name.data(), std::min<size_t>({name.size(), 128, width - 1}));
    };
    NewReply r;
    // For the current or default name the reply is the item type followed by one string. If no
    // profile has the wanted id, no name is copied.
    if (msg != MSG_GET) {
        uint8_t* p = r.Open(2 + width);
        if (!p) return NoContainer(TWCC_LOWMEMORY);
        Put16(p, m_ItemType);
        for (const ProfileEntry& e : profiles)
            if (e.id == wanted) {
                put(p + 2, e.name);
                break;
            }
        return r.Close();
    }
    // The 14 bytes are the item type and three 32-bit fields: item count, current index and
    // default index. Three profiles with a width of 130 need 14 + 390 = 404 bytes.
    uint8_t* p = r.Open(14 + width * profiles.size());
    if (!p) return NoContainer(TWCC_LOWMEMORY);
    Put16(p, m_ItemType);
    Put32(p + 2, static_cast<TW_UINT32>(profiles.size()));
    for (size_t i = 0; i < profiles.size(); ++i) {
        // Ids are not positions, so both indexes are found by comparing ids during the copy. With
        // ids {0, 3, 5} and 5 wanted, the current index becomes 2 and the default index 0.
        if (profiles[i].id == wanted) Put32(p + 6, static_cast<TW_UINT32>(i));
        if (profiles[i].id == 0) Put32(p + 10, static_cast<TW_UINT32>(i));
        put(p + 14 + width * i, profiles[i].name);
    }
    return r.Close();
}
