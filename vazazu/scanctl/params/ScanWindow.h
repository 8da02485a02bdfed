// The scan window and the read parameters of an image slot: the window the
// device reads in 1/1200 inch, the largest window the model allows, the
// overscan that enlarges it, the image geometry the support library
// computes for it, the rotation record of a side and the pages the
// read-ahead cache holds.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;

#pragma pack(push, 1)
// The window handed to the support library, 1/1200 inch.
struct ScWindow {
    DWORD Left;
    DWORD Top;
    DWORD Width;
    DWORD Length;
};

// The third record handed to the support library with a window: paper from
// the feeder (1) or not (0), then 0, then 1.
struct ComputeInfoFlags {
    int32_t FromAdf;
    int32_t Reserved;
    int32_t One;
};

// The read parameters of a slot. The support library writes its head and
// keeps a copy of its first 90 bytes; bytes 36-69 and from 90 on belong to
// the library and other code and are left as the caller set them.
struct ReadParamRecord {
    DWORD Left;           // 1/1200 inch
    DWORD Top;
    DWORD Width;          // as the library clipped it
    DWORD Length;
    DWORD BytesPerLine;
    DWORD PixelsPerLine;
    DWORD Lines;
    DWORD PixelKind;      // the library's code for the read bit depth
    WORD XResolution;     // dpi
    WORD YResolution;
    BYTE LibraryArea[34];
    DWORD ReadBytesPerLine;   // as the device delivers them
    DWORD ReadPixelsPerLine;
    DWORD ReadLines;
    DWORD OverscanWidth;      // added by overscan, 1/1200 inch
    DWORD OverscanLength;
    BYTE Tail[38];
};

// The rotation of a side: angle in degrees, the slot's Binding, and 1 when
// the working record's size-detection method is 3.
struct RotationRecord {
    double Angle;
    WORD Binding;
    DWORD SizeDetection3;
    BYTE Reserved[24];
};
#pragma pack(pop)
static_assert(sizeof(ScWindow) == 16);
static_assert(sizeof(ComputeInfoFlags) == 12);
static_assert(offsetof(ReadParamRecord, XResolution) == 32);
static_assert(offsetof(ReadParamRecord, ReadBytesPerLine) == 70);
static_assert(offsetof(ReadParamRecord, OverscanLength) == 86);
static_assert(sizeof(ReadParamRecord) == 128);
static_assert(sizeof(RotationRecord) == 38);

// Kinds of read parameters.
inline constexpr int kReadParamsImage = 0;         // the image as transferred
inline constexpr int kReadParamsDeviceWindow = 1;  // the window the device reads
inline constexpr int kReadParamsRotated = 7;       // the transferred image after rotation
inline constexpr int kReadParamsCarrierSide = 8;   // one side of a carrier sheet

// Overscan code bits (the support library reads the same code).
inline constexpr WORD kOverscanMaxLength = 0x01;
inline constexpr WORD kOverscanMaxWidth = 0x02;
inline constexpr WORD kOverscanDiagonal = 0x08;  // the low four bits equal to 8

// Fills *params for the slot (null: the working record and its extension)
// by `kind`; with takeDetected, kind 0 takes the page size the reading
// detected. The window and maxima are computed here, the geometry by the
// support library (whose answer is not checked: the record holds what it
// wrote). The slot's region and paper code are as they were afterwards.
void ComputeSlotReadParams(ImageSlotParamEx* ext, ImageSlotParam* slot, ReadParamRecord* params, int kind,
                           int takeDetected);
// The same on the working record (kinds 0, 1 and 8), which in addition hands
// the overscan code to the support library.
void ComputeScanWindow(ReadParamRecord* params, int kind);

// The overscan code of the working record in the low 16 bits (0: none);
// force 1 leaves out a model-specific case.
DWORD GetOverscanCode(int force);

// Fill a rotation record: for a slot (flipped by 180 degrees for a
// back side bound at the top), for the side the next image comes from, and
// for a given slot with its own switches.
void FillRotationRecord(const ImageSlotParam& slot, RotationRecord* record, int flip);
void FillBackRotationRecord(RotationRecord* record);
void FillSlotRotation(RotationRecord* record, const ImageSlotParam& slot);

// Page images of the current page size that fit the read-ahead cache: at
// least 1, never more than the front-side record's CachePage.
DWORD ComputeLinesPerBuffer();
// The same rule for given values: cache size in megabytes, bits per pixel,
// width and length in pixels, the page limit. Without a page size (no
// bytes) the answer is 1, cut to the limit.
DWORD LinesPerBufferFor(DWORD cacheMegabytes, LONG bitsPerPixel, LONG width, LONG length, DWORD cachePage);
