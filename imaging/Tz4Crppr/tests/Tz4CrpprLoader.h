// The cropping library loaded as the deskew-and-cropping plug-in loads it:
// by path through the module layer, its six entries bound by name.
#pragma once

#include "imaging/Tz4Crppr/Tz4Crppr.h"

namespace tz4_test {

struct Tz4Library {
    PFN_Tz4GetCroppedImg getCroppedImg = nullptr;
    PFN_Tz4GetDocPos getDocPos = nullptr;
    PFN_Tz4Cropping cropping = nullptr;
    PFN_Tz4FreeCroppedImg freeCroppedImg = nullptr;
    PFN_Tz4GetProcTime getProcTime = nullptr;
    PFN_Tz4GetDocPosTest getDocPosTest = nullptr;
};

// The library of the build, loaded once per process; entries null when it
// could not be loaded.
const Tz4Library& Library();

}  // namespace tz4_test
