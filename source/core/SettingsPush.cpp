// The device settings the source pushes to scanctl before every scan: the
// device status poll and reconnection, the manual-feed and double-feed modes
// read from the device's setting record, the cache, message, indicator,
// ejection, job-control and vertical-line settings, the values the scan
// engine keeps for the run, and the small queries of the capabilities that
// the engine and the transfer workers ask during a scan. The size-detection
// decision, the transfer count and the carrier-sheet settings are in
// SettingsPushSize.cpp.
#include "source/core/SettingsPushSupport.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/Refdat.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/EngineRecords.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace settings_push {

bool Read(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t& value) { return engine_caps::ReadNumber(ds, capId, value); }

// A failed read leaves a condition code behind. It is cleared here because the fallback makes the
// failure harmless and the application should not see it. Code that must know why a read failed
// has to use Read instead.
int32_t ReadOr(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t fallback) {
    int32_t v = 0;
    if (Read(ds, capId, v)) return v;
    CTWAINDS_Vondra::setConditionCode(TWCC_SUCCESS);
    return fallback;
}

// False means there is no bridge or scanctl refused the value. Many callers ignore the result on
// purpose of going on with the remaining settings, so a refused push does not stop them.
bool Push(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, uint32_t value) {
    CScanctlBridge* b = ds->getBridge();
    return b && b->SetOneValueCap(capId, itemType, value);
}

// Both ends of a range are included, so a single model is written as {19, 19}. An empty list
// matches nothing.
bool InRange(TW_UINT16 id, std::initializer_list<std::pair<int, int>> ranges) {
    for (const auto& r : ranges)
        if (id >= r.first && id <= r.second) return true;
    return false;
}

}  // namespace settings_push

using namespace settings_push;

namespace {

// The device's setting record read through DAT_EXT_EEPROMDATA into a locked,
// zero-filled global block of length bytes; the byte at offset. TWRC_SUCCESS,
// or TWRC_FAILURE with TWCC_LOWMEMORY (no memory) or scanctl's code (the
// read failed; rc then holds scanctl's return code).
TW_UINT16 ReadDeviceRecordByte(CTWAINDS_Vondra* ds, uint32_t length, uint32_t offset, uint8_t& byte) {
    // The offset must be smaller than length; it is not tested here, and the callers pass fixed
    // pairs such as 345 and 344. On failure byte keeps the value it had.
    plat::HGLOBAL block = plat::GlobalAlloc(plat::GPTR, length);
    void* data = block ? plat::GlobalLock(block) : nullptr;
    if (!data) {
        if (block) plat::GlobalFree(block);
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
        return TWRC_FAILURE;
    }
    // The request carries only the block's size and address, so the block has to stay locked until
    // CallDSEntry has returned.
    struct {
        uint32_t size;
        void* address;
    } request{length, data};
    CScanctlBridge* b = ds->getBridge();
    const TW_UINT16 rc = b ? b->CallDSEntry(DG_CONTROL, DAT_EXT_EEPROMDATA, MSG_GET, &request) : TW_UINT16{TWRC_FAILURE};
    if (rc == TWRC_SUCCESS) {
        byte = static_cast<const uint8_t*>(data)[offset];
    } else {
        // Without a bridge there is no scanctl code to fetch, so TWCC_BUMMER stands in for it.
        CTWAINDS_Vondra::setConditionCode(static_cast<short>(b ? b->GetLastConditionCode(nullptr) : TWCC_BUMMER));
    }
    plat::GlobalUnlock(block);
    plat::GlobalFree(block);
    return rc;
}

// The device status record of DAT_EXT_HWSTATUS_VONDRA; false when scanctl
// refused it (the record then stays zero).
bool ReadHwStatus(CTWAINDS_Vondra* ds, uint8_t (&status)[kHwStatusVondraBytes]) {
    // Cleared before the call because callers such as getFeederLoaded ignore the result and look
    // at the bytes anyway.
    std::memset(status, 0, sizeof status);
    CScanctlBridge* b = ds->getBridge();
    return b && b->CallDSEntry(DG_CONTROL, DAT_EXT_HWSTATUS_VONDRA, MSG_GET, status) == TWRC_SUCCESS;
}

// Byte positions within the status record: this one is tested for the feeder, the next for the
// manual-feed button.
constexpr size_t kSensor2 = 3;
constexpr size_t kOperationPanel1 = 4;

}  // namespace

// Returns 0 when scanctl answers and 1 when it does not. A failed status poll is followed by one
// attempt to reopen the connection, and the extended status is fetched before that attempt.
int CTWAINDS_Vondra::scanctlOnlineCheck() {
    uint8_t status[kHwStatusVondraBytes];
    if (ReadHwStatus(this, status)) return 0;
    if (!m_ScanEngine) return 1;
    m_ScanEngine->FetchExtendedStatus();
    return m_ScanEngine->ReopenScanctl() == 0 ? 0 : 1;
}

// Depending on the model, the mode comes from the last byte of the device's setting record or from
// a bit of the live status. m_ManualFeed is left unchanged when the record cannot be read.
short CTWAINDS_Vondra::getManualFeedMode() {
    const TW_UINT16 id = m_ScannerID;
    uint32_t length = 0;
    if (InRange(id, {{2, 9}, {19, 19}, {21, 23}})) length = 345;
    else if (InRange(id, {{36, 39}})) length = 296;
    if (length != 0) {
        uint8_t byte = 0;
        // The wanted byte is the last one of the record, so a length of 345 reads offset 344.
        if (ReadDeviceRecordByte(this, length, length - 1, byte) != TWRC_SUCCESS) return TWRC_FAILURE;
        m_ManualFeed = byte != 0;
        return TWRC_SUCCESS;
    }
    // For the other models a failed poll leaves the record at zero, so manual feed then reads as
    // off and the call still succeeds.
    uint8_t status[kHwStatusVondraBytes];
    ReadHwStatus(this, status);
    m_ManualFeed = (status[kOperationPanel1] & 0x02) != 0;
    return TWRC_SUCCESS;
}

short CTWAINDS_Vondra::getDoublefeedmodeFromEeprom(int& mode) {
    const TW_UINT16 id = m_ScannerID;
    uint32_t length = 0, offset = 0;
    // The byte is the last of the record for two of the groups, but the second to last for the
    // 210-byte record, so the offset cannot be derived from the length.
    if (InRange(id, {{2, 9}, {19, 19}, {21, 23}, {46, 47}})) length = 30, offset = 29;
    else if (InRange(id, {{12, 17}, {20, 20}})) length = 210, offset = 208;
    else if (InRange(id, {{36, 39}})) length = 272, offset = 271;
    // Models without such a record have no device double-feed mode.
    mode = 0;
    if (length == 0) return TWRC_SUCCESS;
    uint8_t byte = 0;
    if (const TW_UINT16 rc = ReadDeviceRecordByte(this, length, offset, byte); rc != TWRC_SUCCESS)
        return static_cast<short>(rc);
    const bool b3 = (byte & 0x08) != 0, b4 = (byte & 0x10) != 0;
    // Bit 0x08 alone gives 2, bit 0x10 alone gives 3, both give 4 and neither gives 0. A byte of
    // 0x18 therefore yields 4, and one of 0x09 yields 2, as other bits are ignored.
    mode = b3 && b4 ? 4 : b3 ? 2 : b4 ? 3 : 0;
    return TWRC_SUCCESS;
}

bool CTWAINDS_Vondra::setFeedType(bool feeder, bool applyRules) {
    // Six bytes hold a packed one-value container: the 2-byte item type followed by the 4-byte
    // value.
    TW_CAPABILITY cap{CAP_FEEDERENABLED, TWON_ONEVALUE, _DSM_Alloc(6)};
    if (!cap.hContainer) {
        setConditionCode(TWCC_LOWMEMORY);
        return false;
    }
    auto* bytes = static_cast<uint8_t*>(_DSM_LockMemory(cap.hContainer));
    if (!bytes) {
        _DSM_Free(cap.hContainer);
        setConditionCode(TWCC_LOWMEMORY);
        return false;
    }
    const TW_UINT16 type = TWTY_BOOL;
    const TW_UINT32 value = feeder ? 1 : 0;
    std::memcpy(bytes, &type, 2);
    std::memcpy(bytes + 2, &value, 4);
    _DSM_UnlockMemory(cap.hContainer);
    short cc = 0;
    const TW_INT16 rc = KvrtwainSetCap(&cap, cc);
    // The container is freed here whether or not the value was accepted.
    _DSM_Free(cap.hContainer);
    if (rc == TWRC_SUCCESS) {
        // The dependent capabilities are updated only after the new feeder setting is in force,
        // and only if the caller asked for it.
        if (applyRules) updatePostDependencies(MSG_SET, CAP_FEEDERENABLED, nullptr, CALLMODE_APPLICATION);
    } else {
        setConditionCode(cc);
    }
    return rc == TWRC_SUCCESS;
}

short CTWAINDS_Vondra::kvrtwChangeCacheMode(int scanMode) {
    const TW_UINT16 id = m_ScannerID;
    // These two models get no cache setting at all; getAutoScanMode leaves them out as well.
    if (id == 64 || id == 65) return TWRC_SUCCESS;
    uint32_t value = 0;
    if (scanMode != 0) {
        value = 0;
    } else if (m_CacheModeExplicit) {
        // Indexed by the current cache mode: 0, 1 and 3 stay as they are, 2 becomes 0 and 4
        // becomes 3. The range test below protects the lookup, and a mode outside 0 to 4 pushes
        // nothing.
        static constexpr int kMapped[5] = {0, 1, 0, 3, 3};
        const int32_t current = ReadOr(this, ICAP_EXT_CACHEMODE, 0);
        if (current < 0 || current > 4) return TWRC_SUCCESS;
        value = static_cast<uint32_t>(kMapped[current]);
    } else {
        float resolution = 0.0f;
        if (getMaxResolution(&resolution) != TWRC_SUCCESS) return refuse(TWCC_BUMMER);
        // The resolution is cut to a whole number first, so 399.9 still counts as below 400. From
        // 400 on the stored mode is not used: the value is 0 for the old-driver defaults and for
        // models 18 and 19, otherwise 3.
        if (static_cast<int>(resolution) < 400)
            value = static_cast<uint32_t>(ReadOr(this, ICAP_EXT_CACHEMODE, 0));
        else
            value = isUseCapDefaultValueOfOldDriver() || id == 18 || id == 19 ? 0 : 3;
    }
    Push(this, ICAP_EXT_CACHEMODE, TWTY_UINT16, value);
    return TWRC_SUCCESS;
}

short CTWAINDS_Vondra::setMsgMode() {
    // 1. The error-message mode: the application's, else the settings GUI's file.
    int mode = m_ErrorMsgMode;
    // The file is read again on each call, so a changed setting takes effect with the next scan.
    // An explicit mode from the application bypasses it.
    if (!m_ErrorMsgModeExplicit) {
        const bool isis = getDsType() == DS_TYPE_ISIS;
        const std::string ini = plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData),
                                               isis ? "Korvane/VondraISIS/twsourceGui.ini"
                                                    : "Korvane/Vondra/twsourceGui.ini");
        const char* key = isis ? "ShowErrorMsgISIS" : m_ShowUI ? "ShowErrorMsgUI" : "ShowErrorMsgNoUI";
        // A missing file or key counts as 1.
        mode = static_cast<int>(plat::GetPrivateProfileInt("Config", key, 1, ini.c_str()));
    }
    Push(this, CAP_EXT_OUTERRORMSG, TWTY_UINT16, static_cast<uint32_t>(mode));
    // 2. Double-feed handling (the linear preview does not come here).
    if (ReadOr(this, CAP_EXT_DOUBLEFEEDCONTROL, 0) != 0) {
        int32_t action = 0;
        if (!Read(this, CAP_EXT_DOUBLEFEEDACTION, action)) {
            setConditionCode(TWCC_SUCCESS);
        } else {
            const bool isis = getDsType() == DS_TYPE_ISIS;
            const bool carrier = ReadOr(this, ICAP_EXT_CARRIERSHEET, 0) != 0;
            // On these models the feed alert is also switched off explicitly for actions 0 and 2;
            // on others it is left alone there.
            const bool alertModels = m_ScannerID == 17 || InRange(m_ScannerID, {{36, 39}});
            switch (action) {
            case 0:
                if (isis) Push(this, ICAP_EXT_RQMX_CHECK, TWTY_UINT32, 0);
                if (alertModels) Push(this, CAP_EXT_FEEDALERT, TWTY_BOOL, 0);
                break;
            case 1:
                if (isis) Push(this, ICAP_EXT_RQMX_CHECK, TWTY_UINT32, 0);
                // Action 1 raises the feed alert, except with a carrier sheet, where it is pushed
                // as 0.
                Push(this, CAP_EXT_FEEDALERT, TWTY_BOOL, carrier ? 0 : 1);
                break;
            case 2: {
                const int32_t check = ReadOr(this, ICAP_EXT_RQMX_CHECK, 0);
                // Bit 0x2 is added to the stored value and the other bits survive, so 5 is pushed
                // as 7.
                Push(this, ICAP_EXT_RQMX_CHECK, TWTY_UINT32, static_cast<uint32_t>(check) | 0x2);
                if (mode == 1) Push(this, CAP_EXT_OUTERRORMSG2, TWTY_UINT16, 0x800);
                if (alertModels) Push(this, CAP_EXT_FEEDALERT, TWTY_BOOL, 0);
                break;
            }
            default: break;
            }
        }
    }
    // 3. The operation-panel button during an error box.
    const int32_t panel = ReadOr(this, CAP_EXT_OPERATIONPANELENABLED, 0);
    // Only bit 0 of the panel setting counts here. setRecoverySendTo writes the same capability
    // from bit 1, so whichever runs later decides: with a panel value of 3 this pushes 1 and the
    // other pushes 2.
    Push(this, ICAP_EXT_POLLINGSCANBTN_ERR, TWTY_UINT16, static_cast<uint32_t>(panel) & 1);
    return 0;
}

short CTWAINDS_Vondra::setRecoverySendTo() {
    const int32_t panel = ReadOr(this, CAP_EXT_OPERATIONPANELENABLED, 0);
    Push(this, ICAP_EXT_POLLINGSCANBTN_ERR, TWTY_UINT16, (panel & 0x2) ? 2 : 0);
    return 0;
}

short CTWAINDS_Vondra::setIndicatorsMode() {
    // Any nonzero value is pushed as 1, and an unreadable setting counts as on.
    Push(this, CAP_INDICATORS, TWTY_BOOL, ReadOr(this, CAP_INDICATORS, 1) != 0 ? 1 : 0);
    return 0;
}

short CTWAINDS_Vondra::setSynchronusEjection() {
    if (m_ScannerID != 17 && !InRange(m_ScannerID, {{36, 39}})) return 0;
    Push(this, CAP_EXT_HIGHQUALITYPRINT, TWTY_UINT16, static_cast<uint32_t>(ReadOr(this, CAP_EXT_HIGHQUALITYPRINT, 0)));
    Push(this, CAP_EXT_SYNCHRONOUSEJECTION, TWTY_UINT16,
         static_cast<uint32_t>(ReadOr(this, CAP_EXT_SYNCHRONOUSEJECTION, 0)));
    return 0;
}

short CTWAINDS_Vondra::setJobControl() {
    int32_t job = 0, jobMode = 0;
    if (!Read(this, CAP_JOBCONTROL, job) || !Read(this, CAP_EXT_JOBCONTROLMODE, jobMode)) {
        setConditionCode(TWCC_SUCCESS);
        return TWRC_SUCCESS;
    }
    // Job-control mode 2 sends 0 to the device whatever job control the source has stored.
    const uint32_t value = getJobControlMode() == 2 ? 0 : static_cast<uint32_t>(job);
    if (!InRange(m_ScannerID, {{12, 17}, {20, 20}})) return TWRC_SUCCESS;
    if (!Push(this, CAP_JOBCONTROL, TWTY_UINT16, value)) return refuse(TWCC_BUMMER);
    return TWRC_SUCCESS;
}

short CTWAINDS_Vondra::setVerticalLineReduction() {
    if (!InRange(m_ScannerID, {{36, 39}})) return TWRC_SUCCESS;
    int32_t on = 0;
    // Read is used without a fallback, so the condition code of a failed read stays for the
    // caller.
    if (!Read(this, ICAP_EXT_VERTICALLINEREDUCTION, on)) return TWRC_FAILURE;
    // The device value is 2 for on and 1 for off, not 1 and 0. It is on only if the setting is on
    // and the source also accepts the value 1 for it at present.
    const uint32_t value = on != 0 && isSettableCapValue(ICAP_EXT_VERTICALLINEREDUCTION, 1, 1.1754944e-38f) ? 2 : 1;
    if (!Push(this, CAP_EXT_VERTLINEMASK_ENABLED, TWTY_UINT16, value)) return refuse(TWCC_BUMMER);
    return TWRC_SUCCESS;
}

void CTWAINDS_Vondra::ResetOffMode() {
    const int32_t off = ReadOr(this, CAP_EXT_OFFMODE, 0);
    // Only a stored value of 1 is reset, and not while closing scanctl has been requested.
    if (!GetScanctlCloseRequest() && off == 1) Push(this, CAP_EXT_OFFMODE, TWTY_UINT16, 0);
}

// Copies the settings the engine needs during the run into its snapshot. Fields are written one by
// one, so a failure part way leaves the earlier ones updated.
short CTWAINDS_Vondra::retentionCapValue() {
    if (!m_ScanEngine) return refuse(TWCC_BUMMER);
    ScanCapSnapshot& s = m_ScanEngine->snapshot;
    // 1. The feeder.
    int32_t feeder = 0;
    // Read is used because the reason matters: an unsupported capability means no feeder, while
    // any other failure stops the call. ReadOr would have cleared the code that tells them apart.
    if (Read(this, CAP_FEEDERENABLED, feeder)) {
        s.feederEnabled = feeder != 0;
    } else if (getConditionCode() == TWCC_CAPUNSUPPORTED) {
        s.feederEnabled = false;
    } else {
        return TWRC_FAILURE;
    }
    // 2-3. Orientation and the internal cropping selection.
    s.orientation = ReadOr(this, ICAP_ORIENTATION, 0);
    int32_t cropping = 0;
    if (!engine_caps::ReadInternal(this, INTERNAL_ICAP_CROPPING, cropping)) return TWRC_FAILURE;
    s.internalScanMode = cropping;
    // 4. The values read during the scan.
    s.overscan = ReadOr(this, ICAP_OVERSCAN, 0);
    s.units = ReadOr(this, ICAP_UNITS, 0);
    s.outErrorMsg2 = ReadOr(this, CAP_EXT_OUTERRORMSG2, 0);
    s.outErrorMsg = ReadOr(this, CAP_EXT_OUTERRORMSG, 1);
    std::string serial;
    // atoi takes the leading digits only, so "123A4" gives 123 and a serial number that starts
    // with a letter gives 0.
    if (engine_caps::ReadString(this, CAP_SERIALNUMBER, serial))
        s.errorGuideId = std::atoi(serial.c_str());
    else
        s.errorGuideId = 0, setConditionCode(TWCC_SUCCESS);
    s.carrierSheetType = ReadOr(this, ICAP_EXT_CARRIERSHEETTYPE, 0);
    return TWRC_SUCCESS;
}

// ---- queries ----

bool CTWAINDS_Vondra::getFeedType() { return ReadOr(this, CAP_FEEDERENABLED, 0) != 0; }

// True when the cache mode, blank-page discarding or job control calls for it, unless a carrier
// sheet is used together with double-feed control.
bool CTWAINDS_Vondra::getAutoScanMode() {
    if (m_ScannerID == 64 || m_ScannerID == 65) return false;
    int32_t cache = 0;
    if (!Read(this, ICAP_EXT_CACHEMODE, cache)) {
        TW_UINT16 fallback = 0;
        getDefaultCachemode(fallback);
        cache = fallback;
    }
    const int32_t job = ReadOr(this, CAP_JOBCONTROL, 0);
    const int32_t carrier = ReadOr(this, ICAP_EXT_CARRIERSHEET, 0);
    int32_t doubleFeed = ReadOr(this, CAP_EXT_DOUBLEFEEDCONTROL, 0);
    // With control switched on, the snapshot's value replaces the capability's, so it may turn the
    // result back to 0.
    if (doubleFeed == 1 && m_ScanEngine) doubleFeed = m_ScanEngine->snapshot.doubleFeedControl;
    // The fallback is -2 because -1 is a meaningful value below; an unreadable setting must not
    // look like it.
    const int32_t blank = ReadOr(this, ICAP_AUTODISCARDBLANKPAGES, -2);
    // This test comes first and overrides the rest: cache mode 2 with a carrier sheet and
    // double-feed control gives false.
    if (carrier != 0 && doubleFeed != 0) return false;
    return cache == 2 || cache == 4 || blank == -1 || job != 0;
}

int CTWAINDS_Vondra::getAutodiscardblankpagesmode() { return ReadOr(this, ICAP_EXT_AUTODISCARDBLANKPAGESMODE, 0); }

bool CTWAINDS_Vondra::getFeederLoaded() {
    uint8_t status[kHwStatusVondraBytes];
    ReadHwStatus(this, status);
    // The bit is set when the feeder is empty, so a clear bit means loaded. A failed poll leaves
    // the byte at zero, which reads as loaded.
    return (status[kSensor2] & 0x80) == 0;
}

// Both capabilities must be readable, otherwise the mode is 0 and the condition code is cleared.
// Values other than 1 and 2 also become 0, so callers have three cases to handle.
short CTWAINDS_Vondra::getJobControlMode() {
    int32_t job = 0, mode = 0;
    if (!Read(this, CAP_JOBCONTROL, job) || !Read(this, CAP_EXT_JOBCONTROLMODE, mode)) {
        setConditionCode(TWCC_SUCCESS);
        return 0;
    }
    return mode == 2 ? 2 : mode == 1 ? 1 : 0;
}
