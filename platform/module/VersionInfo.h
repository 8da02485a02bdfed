// Version resources of module files, in place of the Win32 version calls.
//
// A module declares its version resource once, in one of its sources:
//   KORVANE_MODULE_VERSION("1.4.0.2511");
// That gives the resource one translation (US English, Unicode: "040904B0")
// whose FileVersion and ProductVersion are the text. A module that needs
// other entries writes its block itself:
//   KORVANE_MODULE_VERSION_BLOCK("\\VarFileInfo\\Translation=041104B0\n"
//                                "\\StringFileInfo\\041104B0\\FileVersion=2.0.0.1\n");
// one "<sub-block>=<value>" per line: "\VarFileInfo\Translation" lists
// language and code-page pairs as eight hex digits each (separated by
// spaces), every other sub-block is a text. The block travels in an ELF note
// (name "Korvane") of the module file, so it is read from the file without
// loading it, and a stripped module keeps it.
//
// GetFileVersionInfoW copies the resource into the caller's buffer as a
// block of this layer (its layout is private to it); VerQueryValueW finds
// a sub-block in that block, names compared without case as Windows does.
// The root sub-block "\" is the fixed part (VS_FIXEDFILEINFO), made from
// the FileVersion and ProductVersion texts of the first translation when
// they are one to four numbers of 0-65535 separated by "." (or ", ").
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace plat {

// The file has no version resource.
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
// The sub-block of VerQueryValueW is not in the block.
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// A module file is named as for LoadLibrary: a Windows module name
// ("twsource.dll") stands for its Linux file ("twsource.so").
//
// The size of the version block of a module file (0 on failure, with the
// last error ERROR_FILE_NOT_FOUND for a missing file, ERROR_BAD_FORMAT for a
// file that is no 64-bit ELF module, ERROR_RESOURCE_TYPE_NOT_FOUND for a
// module without version). *handle, when given, is set to 0.
PLAT_API DWORD GetFileVersionInfoSizeW(const WCHAR* fileName, DWORD* handle);

// Copies the version block of a module file into data (size bytes; a block
// larger than size is cut). FALSE on the failures of the size call, or with
// ERROR_INVALID_PARAMETER for a null buffer or a size of 0.
PLAT_API BOOL GetFileVersionInfoW(const WCHAR* fileName, DWORD handle, DWORD size, void* data);

// Finds a sub-block ("\VarFileInfo\Translation" or, for instance,
// "\StringFileInfo\040904B0\FileVersion") in a block that
// GetFileVersionInfoW filled: *buffer points into the block; *length is in
// bytes for the translation list (four per pair: language, then code page,
// as 16-bit values) and in characters with the NUL for a text. FALSE when the block is not one of this layer or holds
// no such sub-block (*length 0).
PLAT_API BOOL VerQueryValueW(const void* block, const WCHAR* subBlock, void** buffer, UINT* length);

// The fixed part of a version block, as VerQueryValueW gives it for "\".
struct VS_FIXEDFILEINFO {
    DWORD dwSignature;      // VS_FFI_SIGNATURE
    DWORD dwStrucVersion;   // 0x00010000
    DWORD dwFileVersionMS;  // the first two numbers of the file version
    DWORD dwFileVersionLS;  // the last two
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);
inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

namespace version_detail {

inline constexpr char kNoteName[8] = "Korvane";
inline constexpr std::uint32_t kNoteType = 0x5653;  // "SV"

// An ELF note as the linker places it: the sizes, the type, the padded name
// and the block text, padded to four bytes.
template <std::size_t N>
struct Note {
    std::uint32_t nameSize;
    std::uint32_t descSize;
    std::uint32_t type;
    char name[8];
    char desc[(N + 3) / 4 * 4];
};

template <std::size_t N>
constexpr Note<N> MakeNote(const char (&block)[N]) {
    Note<N> note{8, static_cast<std::uint32_t>(N), kNoteType, {}, {}};
    for (std::size_t i = 0; i < 8; ++i) note.name[i] = kNoteName[i];
    for (std::size_t i = 0; i < N; ++i) note.desc[i] = block[i];
    return note;
}

// The block of KORVANE_MODULE_VERSION: one translation with the version as
// its FileVersion and ProductVersion.
inline constexpr char kStandardHead[] =
    "\\VarFileInfo\\Translation=040904B0\n\\StringFileInfo\\040904B0\\FileVersion=";
inline constexpr char kStandardMiddle[] = "\n\\StringFileInfo\\040904B0\\ProductVersion=";

template <std::size_t N>
struct StandardBlock {
    char text[sizeof(kStandardHead) + sizeof(kStandardMiddle) + 2 * N - 2];
};

template <std::size_t N>
constexpr StandardBlock<N> MakeStandardBlock(const char (&version)[N]) {
    StandardBlock<N> b{};
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < sizeof(kStandardHead); ++i) b.text[at++] = kStandardHead[i];
    for (std::size_t i = 0; i + 1 < N; ++i) b.text[at++] = version[i];
    for (std::size_t i = 0; i + 1 < sizeof(kStandardMiddle); ++i) b.text[at++] = kStandardMiddle[i];
    for (std::size_t i = 0; i + 1 < N; ++i) b.text[at++] = version[i];
    b.text[at++] = '\n';
    b.text[at] = '\0';
    return b;
}

}  // namespace version_detail
}  // namespace plat

#define KORVANE_MODULE_VERSION_BLOCK(text)                                                      \
    [[gnu::section(".note.korvane.version"), gnu::used, gnu::aligned(4)]] static constexpr auto \
        korvaneModuleVersionNote = ::plat::version_detail::MakeNote(text)

#define KORVANE_MODULE_VERSION(version)                                                          \
    static constexpr auto korvaneModuleVersionBlock = ::plat::version_detail::MakeStandardBlock(version); \
    KORVANE_MODULE_VERSION_BLOCK(korvaneModuleVersionBlock.text)
