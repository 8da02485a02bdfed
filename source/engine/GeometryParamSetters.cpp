// The setters of the geometry, detection, recognition and endorsing units
// are not built yet. Until they are, each one fails with error class 7 (the
// setting cannot be used), code 3, so a parameter pass that reaches one ends
// the scan with a reported error instead of running a pipeline that lacks
// those parameters.
#include "source/engine/ScanEngine.h"

namespace {

bool NotBuilt(uint32_t* errClass, uint32_t* errCode, uint32_t* location, uint32_t where) {
    if (errClass) *errClass = 7;
    if (errCode) *errCode = 3;
    if (location) *location = 0x70F00 + where;
    return false;
}

}  // namespace

#define NOT_BUILT(name, where)                                                                        \
    bool CScanEngine::name(uint32_t, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {     \
        return NotBuilt(errClass, errCode, location, where);                                          \
    }
NOT_BUILT(SetAssistScanBinaryParams, 1)
NOT_BUILT(SetAssistScanToneParams, 2)
NOT_BUILT(SetOutputAreaParams, 3)
NOT_BUILT(SetCarrierSheetModeParams, 4)
NOT_BUILT(SetSwitchStreamParams, 5)
NOT_BUILT(SetCropDeskewParams, 6)
NOT_BUILT(SetEdgeFillerParams, 7)
NOT_BUILT(SetRotateEnableParam, 8)
NOT_BUILT(SetTrimParams, 9)
NOT_BUILT(SetPunchHoleParam, 10)
NOT_BUILT(SetBlankPageParams, 11)
NOT_BUILT(SetBlankPageSensitivityParam, 12)
NOT_BUILT(SetQualityCheckParams, 13)
NOT_BUILT(SetBarcodeParams, 14)
NOT_BUILT(SetPatchCodeParams, 15)
NOT_BUILT(SetSplitParams, 16)
NOT_BUILT(SetDigitalEndorserParams, 17)
NOT_BUILT(SetStreakRemovalParam, 18)
#undef NOT_BUILT

bool CScanEngine::SetAutoColorParams(uint32_t, const OnxipPipelineParam*, uint32_t* errClass, uint32_t* errCode,
                                     uint32_t* location) {
    return NotBuilt(errClass, errCode, location, 19);
}
