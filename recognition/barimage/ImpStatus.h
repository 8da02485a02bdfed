// Status codes of barimage and the CWinErr functions that read a 32-bit
// status: bits 31-30 severity, bit 29 customer flag, bits 27-16 facility,
// bits 15-0 code. The library raises its statuses with facility 0.
#pragma once

#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

// Bad argument: invalid geometry or bit count, a rectangle outside the image
// or inverted, missing pixels, an unrecognised file name.
inline constexpr DWORD IMP_E_PARAM = 0xE0002401;
// Bad internal selector: an index outside an array, a bit count or code the
// called routine has no case for, no free temporary name.
inline constexpr DWORD IMP_E_SELECTOR = 0xE0002402;
// A file cannot be read, or its format is not supported for reading.
inline constexpr DWORD IMP_E_READ = 0xE0002410;
// A file cannot be written, or its format is not supported for writing.
inline constexpr DWORD IMP_E_WRITE = 0xE0002411;
// Memory cannot be allocated.
inline constexpr DWORD IMP_E_NOMEMORY = 0xC0000008;

namespace CWinErr {

// 1 when a and b are equal once the facility field of both is cleared.
BARIMAGE_API int Equal(DWORD a, DWORD b);
// 1 when the severity bits are 11 / 10 / 01 / 00.
BARIMAGE_API int IsSevere(DWORD a);
BARIMAGE_API int IsWarning(DWORD a);
BARIMAGE_API int IsInfo(DWORD a);
BARIMAGE_API int IsNormal(DWORD a);
// Nonzero (the bit itself) when the customer flag is set.
BARIMAGE_API DWORD IsCustom(DWORD a);
// a with its facility field replaced by f (12 bits), cleared, or read.
BARIMAGE_API DWORD SetFacility(DWORD a, DWORD f);
BARIMAGE_API DWORD ClrFacility(DWORD a);
BARIMAGE_API DWORD GetFacility(DWORD a);

}  // namespace CWinErr
