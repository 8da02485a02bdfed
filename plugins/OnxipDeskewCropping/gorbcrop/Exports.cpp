// The engine's three exports, under their C++ (decorated) names.
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"

#define GORBCROP_EXPORT __attribute__((visibility("default")))

// 1 when the sine/cosine table exists or could be built, 0 when its memory
// could not be had.
GORBCROP_EXPORT int Initialize() { return gorbcrop::BuildTrigTable() ? 1 : 0; }

// Frees the sine/cosine table when it exists.
GORBCROP_EXPORT void Uninitialize() { gorbcrop::FreeTrigTable(); }

// Copies the timings of the last crop; a null record is ignored.
GORBCROP_EXPORT void GorbCrp_GetPrfmData(_PRFMDATA* data) {
    if (data) *data = gorbcrop::Engine().perf;
}
