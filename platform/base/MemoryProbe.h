// Whether memory that a caller hands over can be read, for the exports that
// check their pointer arguments before they use them (IsBadReadPtr and
// IsBadStringPtrA). The probe copies the bytes through the kernel, so an
// unmapped or unreadable page is reported instead of faulting.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

namespace plat {

// TRUE when any of the bytes bytes at p cannot be read (a null p with bytes
// above 0 included); FALSE for bytes 0.
PLAT_API BOOL IsBadReadPtr(const void* p, UINT_PTR bytes);

// TRUE when s is null or a byte of the string cannot be read before its
// terminating zero or before max bytes were read; FALSE otherwise (max 0:
// FALSE, as nothing is read).
PLAT_API BOOL IsBadStringPtrA(const char* s, UINT_PTR max);

}  // namespace plat
