// A test layer that lacks the support-information entry: it must not be
// taken as an ASPI layer.
#include "platform/aspi/Aspi.h"

extern "C" __attribute__((visibility("default"))) plat::DWORD SendASPI32Command(void*) { return plat::aspi::SS_COMP; }
