// The exception every barimage operation raises on failure: a plain record
// thrown by value and caught by reference. Growable arrays and the in-memory
// file throw a bare signed 32-bit status (LONG) instead; callers catch both.
#pragma once

#include "platform/base/Types.h"
#include "recognition/barimage/ImpStatus.h"

struct BARIMAGE_API CImpException {
    DWORD errcd;     // status (ImpStatus.h)
    LONG line;       // line of the raising statement in its source unit
    char text[128];  // source unit ("src/imp_image.cpp") or a message; always NUL-terminated
};
static_assert(sizeof(CImpException) == 136);

// Raises a CImpException with the status, the line and the unit's relative
// path ("src/<unit>.cpp").
[[noreturn]] BARIMAGE_API void ImpRaise(DWORD errcd, LONG line, const char* unit);
// Raises a CImpException whose text is the message itself (cut at 127 characters).
[[noreturn]] BARIMAGE_API void ImpRaiseText(DWORD errcd, LONG line, const char* message);
