// Capability services that several modules use: the current value of a
// capability and the profile-id setter of the profile capability class.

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

