// Minimal forms of the workers and capability services that the dispatcher
// and openDS call but that are built by their own modules: the transfer and
// layout triplets, the endorser record services, the camera order, the
// feed-type switch and the error-message rule. Each function here is
// replaced (and removed from this file) when its module arrives.
//
// Every worker keeps its module's common pattern for what it can know now:
// a call in a state the worker does not accept fails with TWCC_SEQERROR, a
// null record with TWCC_BADVALUE; a call that would need the missing work
// fails with TWCC_BUMMER. Nothing here reports success for work not done.
#include "source/core/CTWAINDS_Vondra.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanctlBridge.h"
#include "gui/twsourcegui/TwsourceGui.h"
#include "source/caps/classes/ClassSupport.h"

#include <algorithm>
#include <vector>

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

static bool NotBuiltFalse() {
    twsource::setConditionCode(TWCC_BUMMER);
    return false;
}


// Least form of the feed-type switch of the device settings: not built.
bool CTWAINDS_Vondra::setFeedType(bool, bool) { return NotBuiltFalse(); }

// The current value of the container that serves capId now (integer,
// range or boolean). False when there is none (the lookup's condition code
// stays) or it holds another kind of value (TWCC_BUMMER).
bool CTWAINDS_Vondra::getCurrentCapValue(TW_UINT16 capId, int callMode, uint32_t* value) {
    if (!value) return false;
    CTWAINContainer* c = findCapability(capId, false, callMode);
    if (!c) return false;
    TW_UINT32 v = 0;
    if (!twsource::classes::CurrentOf(c, v)) {
        refuse(TWCC_BUMMER);
        return false;
    }
    *value = v;
    return true;
}

// Minimal form of the profile-id setter of the profile capability class:
// the id becomes the current CAP_EXT_SETTINGFILES value when the list holds
// it; otherwise false with TWCC_BADVALUE (TWCC_CAPUNSUPPORTED without the
// capability).
bool CTWAINDS_Vondra::setProfileIdCapability(uint32_t profileId) {
    CTWAINContainer* c = findCapfromMultimap(CAP_EXT_SETTINGFILES, TARGET_DEVICE, FEEDMEDIA_NORMAL);
    if (!c) return false;
    if (c->GetContainerKind() != CONTAINER_KIND_INT || !static_cast<CTWAINContainerInt*>(c)->SetCurrent(profileId)) {
        twsource::setConditionCode(TWCC_BADVALUE);
        return false;
    }
    return true;
}

void CTWAINDS_Vondra::ResetOffMode() {}
