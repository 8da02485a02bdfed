// Minimal forms of the workers and capability services that the dispatcher
// and openDS call but that are built by their own modules: the transfer and
// layout triplets, the vendor DATs and custom DS data, DAT_CAPABILITY and
// the capability table, and the installation switches. Each function here is
// replaced (and removed from this file) when its module arrives.
//
// Every worker keeps its module's common pattern for what it can know now:
// a call in a state the worker does not accept fails with TWCC_SEQERROR, a
// null record with TWCC_BADVALUE; a call that would need the missing work
// fails with TWCC_BUMMER. Nothing here reports success for work not done.
#include "source/core/CTWAINDS_Vondra.h"

#include "source/caps/CapabilityContainer.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "gui/twsourcegui/TwsourceGui.h"

namespace {

constexpr unsigned StateBit(int s) { return 1u << s; }
constexpr unsigned S4 = StateBit(4), S5 = StateBit(5), S6 = StateBit(6), S7 = StateBit(7);

}  // namespace

// The shared checks of a minimal worker: state, record, then "not available".
static short MinimalWorker(const CTWAINDS_Vondra* self, unsigned states, const void* record) {
    if (!(states & StateBit(self->getState()))) {
        twsource::setConditionCode(TWCC_SEQERROR);
        return TWRC_FAILURE;
    }
    if (!record) {
        twsource::setConditionCode(TWCC_BADVALUE);
        return TWRC_FAILURE;
    }
    twsource::setConditionCode(TWCC_BUMMER);
    return TWRC_FAILURE;
}

short CTWAINDS_Vondra::processEvent(TW_EVENT* event) {
    if (m_State < DS_STATE_ENABLED) return refuse(TWCC_SEQERROR);
    if (!event) return refuse(TWCC_BADPROTOCOL);
    const bool ours = m_UI && m_UI->processEvent(event);
    event->TWMessage = MSG_NULL;
    return ours ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
}

short CTWAINDS_Vondra::getXfer(TW_PENDINGXFERS* p) { return MinimalWorker(this, S4 | S5 | S6 | S7, p); }

short CTWAINDS_Vondra::resetXfer(TW_PENDINGXFERS* p) {
    if (m_State == DS_STATE_ENABLED && p) {
        p->Count = 0;  // nothing pending in state 5; the state is kept
        return TWRC_SUCCESS;
    }
    return MinimalWorker(this, S5 | S6 | S7, p);
}

short CTWAINDS_Vondra::endXfer(TW_PENDINGXFERS* p, int) { return MinimalWorker(this, S6 | S7, p); }
short CTWAINDS_Vondra::stopFeeder(TW_PENDINGXFERS* p) { return MinimalWorker(this, S6, p); }
short CTWAINDS_Vondra::getMemoryXfer(TW_SETUPMEMXFER* p) { return MinimalWorker(this, S4 | S5 | S6, p); }
short CTWAINDS_Vondra::getFileXfer(TW_SETUPFILEXFER* p) { return MinimalWorker(this, S4 | S5 | S6, p); }
short CTWAINDS_Vondra::getDefaultFileXfer(TW_SETUPFILEXFER* p) { return MinimalWorker(this, S4 | S5 | S6, p); }
short CTWAINDS_Vondra::setFileXfer(TW_SETUPFILEXFER* p) { return MinimalWorker(this, S4 | S5 | S6, p); }
short CTWAINDS_Vondra::resetFileXfer(TW_SETUPFILEXFER* p) { return MinimalWorker(this, S4, p); }
short CTWAINDS_Vondra::disableDS(TW_USERINTERFACE* ui) { return MinimalWorker(this, S5 | S6 | S7, ui); }
short CTWAINDS_Vondra::enableDS(TW_USERINTERFACE* ui) { return MinimalWorker(this, S4, ui); }
short CTWAINDS_Vondra::enableDSOnly(TW_USERINTERFACE* ui) { return MinimalWorker(this, S4, ui); }
short CTWAINDS_Vondra::getXferGroup(TW_UINT32* group) { return MinimalWorker(this, S4 | S5 | S6, group); }
short CTWAINDS_Vondra::GetCustomDSData(TW_CUSTOMDSDATA* d) { return MinimalWorker(this, S4, d); }
short CTWAINDS_Vondra::SetCustomDSData(TW_CUSTOMDSDATA* d) { return MinimalWorker(this, S4, d); }
short CTWAINDS_Vondra::changeDirectory(TW_FILESYSTEM* fs, int) { return MinimalWorker(this, S4, fs); }

short CTWAINDS_Vondra::getVendorData(TW_UINT16 DAT, TW_UINT16 MSG, void* pData) {
    const bool endorserSet = MSG == MSG_SET && (DAT == DAT_EXT_ENDORSER || DAT == DAT_EXT_ENDORSER32);
    return MinimalWorker(this, endorserSet ? S4 : (S4 | S5 | S6 | S7), pData);
}

short CTWAINDS_Vondra::getImageInfo(TW_IMAGEINFO* info) { return MinimalWorker(this, S6 | S7, info); }
short CTWAINDS_Vondra::getImageLayout(TW_IMAGELAYOUT* l) { return MinimalWorker(this, S4 | S5 | S6 | S7, l); }
short CTWAINDS_Vondra::getDefaultImageLayout(TW_IMAGELAYOUT* l) { return MinimalWorker(this, S4 | S5 | S6, l); }
short CTWAINDS_Vondra::setImageLayout(TW_IMAGELAYOUT* l) { return MinimalWorker(this, S4, l); }
short CTWAINDS_Vondra::resetImageLayout(TW_IMAGELAYOUT* l) { return MinimalWorker(this, S4, l); }
TW_UINT16 CTWAINDS_Vondra::getImageMemoryData(TW_IMAGEMEMXFER* x) {
    return static_cast<TW_UINT16>(MinimalWorker(this, S6 | S7, x));
}
TW_UINT16 CTWAINDS_Vondra::getImageNativeData(TW_HANDLE* h) {
    return static_cast<TW_UINT16>(MinimalWorker(this, S6, h));
}
TW_UINT16 CTWAINDS_Vondra::saveImageFile(int byApp) {
    return static_cast<TW_UINT16>(MinimalWorker(this, S6, byApp ? this : nullptr));
}
short CTWAINDS_Vondra::getExtimageInfo(TW_EXTIMAGEINFO* info) { return MinimalWorker(this, S7, info); }

// DAT_CAPABILITY: no capability table exists yet, so no capability is supported.
short CTWAINDS_Vondra::dat_capability(TW_UINT16, void* pData, int) {
    return refuse(pData ? TWCC_CAPUNSUPPORTED : TWCC_BADVALUE);
}

TW_INT16 CTWAINDS_Vondra::updatePreDependencies(TW_CAPABILITY*, int) { return TWRC_SUCCESS; }
TW_INT16 CTWAINDS_Vondra::updatePostDependencies(TW_CAPABILITY*, int) { return TWRC_SUCCESS; }

// Minimal form of the capability table: built empty. The full table (and
// with it CAP_EXT_SETTINGFILES, CAP_LANGUAGE and the rest) replaces this.
short CTWAINDS_Vondra::InitializeCap() { return TWRC_SUCCESS; }

CTWAINContainer* CTWAINDS_Vondra::findCapability(TW_UINT16, int) { return nullptr; }
bool CTWAINDS_Vondra::getCurrentCapValue(TW_UINT16, int, uint32_t*) { return false; }

// With the minimal (empty) table there is no CAP_EXT_SETTINGFILES to hold
// the id; the open goes on as if the table had accepted it.
bool CTWAINDS_Vondra::setProfileIdCapability(uint32_t) { return m_CapMap.empty(); }

// Minimal form of the current-value setter of the multi-stream module: it
// sets the current value of a device-wide boolean or integer container, which
// is all such a container needs. A per-side or per-stream container would need
// the spread over the sides and streams that share it, which is not built yet:
// it fails with TWCC_BUMMER and changes nothing.
bool CTWAINDS_Vondra::MultiStreamIntCapSetCurrent(CTWAINContainer* container, unsigned long value, int) {
    if (!container || container->GetStream() != 0) {
        twsource::setConditionCode(TWCC_BUMMER);
        return false;
    }
    switch (container->GetContainerKind()) {
    case CONTAINER_KIND_BOOL: return static_cast<CTWAINContainerBool*>(container)->SetCurrent(value != 0);
    case CONTAINER_KIND_INT:
        return static_cast<CTWAINContainerInt*>(container)->SetCurrent(static_cast<TW_UINT32>(value));
    default: return false;
    }
}

// Minimal form of the largest scan resolution of the camera module: not
// known yet, so it fails with TWCC_BUMMER and leaves out alone.
short CTWAINDS_Vondra::getMaxResolution(float*) { return refuse(TWCC_BUMMER); }

void CTWAINDS_Vondra::setConfigSetting() {}
void CTWAINDS_Vondra::backupUnitValue(int, bool) {}
void CTWAINDS_Vondra::ResetOffMode() {}

// Installation switches: their defaults until the settings module reads them.
bool IsResetFrameAtFeederChanged() { return false; }
int32_t getImagelayoutMode() { return 0; }
bool IsChangeZoneCropMode() { return false; }
