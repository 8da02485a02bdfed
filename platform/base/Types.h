// The fixed-width types of the Win32 vocabulary, as the driver's records and
// interfaces use them. They live in namespace plat and are brought into the
// global namespace, where the driver's code names them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

using BYTE = uint8_t;
using UCHAR = uint8_t;
using CHAR = char;
using WORD = uint16_t;
using USHORT = uint16_t;
using SHORT = int16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using ULONG = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using BOOL = int32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORD64 = uint64_t;
using HRESULT = int32_t;
using WCHAR = char16_t;  // UTF-16 code unit, as in records that hold wide text
using UINT_PTR = uintptr_t;
using INT_PTR = intptr_t;
using DWORD_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using SIZE_T = size_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

inline constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr BYTE LOBYTE(WORD v) { return static_cast<BYTE>(v & 0xFF); }
inline constexpr BYTE HIBYTE(WORD v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
inline constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
inline constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (hi << 8)); }

inline constexpr DWORD MAX_PATH = 260;

}  // namespace plat

using plat::BOOL;
using plat::BYTE;
using plat::CHAR;
using plat::DWORD;
using plat::DWORD64;
using plat::DWORD_PTR;
using plat::HRESULT;
using plat::INT;
using plat::INT_PTR;
using plat::LONG;
using plat::LONG_PTR;
using plat::LONGLONG;
using plat::LPARAM;
using plat::LRESULT;
using plat::SHORT;
using plat::SIZE_T;
using plat::UCHAR;
using plat::UINT;
using plat::UINT_PTR;
using plat::ULONG;
using plat::ULONG_PTR;
using plat::ULONGLONG;
using plat::USHORT;
using plat::WCHAR;
using plat::WORD;
using plat::WPARAM;

static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(BOOL) == 4 && sizeof(WORD) == 2);
static_assert(sizeof(WCHAR) == 2);
