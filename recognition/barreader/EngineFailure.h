// The status the engine's exports answer for a failure raised while they
// searched: the image library raises a CImpException or a bare 32-bit
// status (LONG), the standard library std::bad_alloc.
#pragma once

#include <cstdint>

namespace barreader {

// Called inside a catch handler: BAR_RC_NO_MEMORY when the exception being
// handled says memory ran out, the engine-failure status for anything else.
uint32_t StatusOfCurrentFailure();

}  // namespace barreader
