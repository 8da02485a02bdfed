// The TWAIN types and records, laid out as the TWAIN standard lays them out on
// Windows: 2-byte packing. Records that cross the application/source boundary
// and hold no pointer have a fixed size, checked below. The identity's Id is a
// 32-bit value on every build, so an identity is 156 bytes everywhere.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

// Fixed-width scalar types.
using TW_INT8 = int8_t;
using TW_INT16 = int16_t;
using TW_INT32 = int32_t;
using TW_UINT8 = uint8_t;
using TW_UINT16 = uint16_t;
using TW_UINT32 = uint32_t;
using TW_BOOL = uint16_t;  // 16-bit, as in the standard
using TW_UINTPTR = uintptr_t;

// Handles and memory references stay inside one process.
using TW_HANDLE = void*;
using TW_MEMREF = void*;

// Strings: a fixed char array, two bytes longer than the name says (the
// standard keeps the even length for alignment), NUL-terminated.
using TW_STR32 = char[34];
using TW_STR64 = char[66];
using TW_STR128 = char[130];
using TW_STR255 = char[256];
using TW_STR1024 = char[1026];
using TW_UNI512 = char16_t[512];

using pTW_INT8 = TW_INT8*;
using pTW_INT16 = TW_INT16*;
using pTW_INT32 = TW_INT32*;
using pTW_UINT8 = TW_UINT8*;
using pTW_UINT16 = TW_UINT16*;
using pTW_UINT32 = TW_UINT32*;
using pTW_BOOL = TW_BOOL*;
using pTW_STR32 = char*;
using pTW_STR64 = char*;
using pTW_STR128 = char*;
using pTW_STR255 = char*;

#pragma pack(push, 2)

// Fixed-point number: Whole + Frac / 65536.
struct TW_FIX32 {
  TW_INT16 Whole;
  TW_UINT16 Frac;
};

struct TW_FRAME {
  TW_FIX32 Left;
  TW_FIX32 Top;
  TW_FIX32 Right;
  TW_FIX32 Bottom;
};

struct TW_DECODEFUNCTION {
  TW_FIX32 StartIn;
  TW_FIX32 BreakIn;
  TW_FIX32 EndIn;
  TW_FIX32 StartOut;
  TW_FIX32 BreakOut;
  TW_FIX32 EndOut;
  TW_FIX32 Gamma;
  TW_FIX32 SampleCount;
};

struct TW_TRANSFORMSTAGE {
  TW_DECODEFUNCTION Decode[3];
  TW_FIX32 Mix[3][3];
};

struct TW_CIEPOINT {
  TW_FIX32 X;
  TW_FIX32 Y;
  TW_FIX32 Z;
};

struct TW_CIECOLOR {
  TW_UINT16 ColorSpace;
  TW_INT16 LowEndian;
  TW_INT16 DeviceDependent;
  TW_INT32 VersionNumber;
  TW_TRANSFORMSTAGE StageABC;
  TW_TRANSFORMSTAGE StageLMN;
  TW_CIEPOINT WhitePoint;
  TW_CIEPOINT BlackPoint;
  TW_CIEPOINT WhitePaper;
  TW_CIEPOINT BlackInk;
  TW_FIX32 Samples[1];
};

struct TW_ELEMENT8 {
  TW_UINT8 Index;
  TW_UINT8 Channel1;
  TW_UINT8 Channel2;
  TW_UINT8 Channel3;
};

struct TW_PALETTE8 {
  TW_UINT16 NumColors;
  TW_UINT16 PaletteType;
  TW_ELEMENT8 Colors[256];
};

struct TW_GRAYRESPONSE {
  TW_ELEMENT8 Response[1];
};

struct TW_RGBRESPONSE {
  TW_ELEMENT8 Response[1];
};

struct TW_VERSION {
  TW_UINT16 MajorNum;
  TW_UINT16 MinorNum;
  TW_UINT16 Language;
  TW_UINT16 Country;
  TW_STR32 Info;
};

// Who is talking: the application, the manager or a source. Id is given by
// the manager (0 until then).
struct TW_IDENTITY {
  TW_UINT32 Id;
  TW_VERSION Version;
  TW_UINT16 ProtocolMajor;
  TW_UINT16 ProtocolMinor;
  TW_UINT32 SupportedGroups;
  TW_STR32 Manufacturer;
  TW_STR32 ProductFamily;
  TW_STR32 ProductName;
};

// Capability: the container handle holds one of the container records below.
struct TW_CAPABILITY {
  TW_UINT16 Cap;
  TW_UINT16 ConType;
  TW_HANDLE hContainer;
};

struct TW_ONEVALUE {
  TW_UINT16 ItemType;
  TW_UINT32 Item;
};

struct TW_ENUMERATION {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  TW_UINT32 CurrentIndex;
  TW_UINT32 DefaultIndex;
  TW_UINT8 ItemList[1];
};

struct TW_RANGE {
  TW_UINT16 ItemType;
  TW_UINT32 MinValue;
  TW_UINT32 MaxValue;
  TW_UINT32 StepSize;
  TW_UINT32 DefaultValue;
  TW_UINT32 CurrentValue;
};

struct TW_ARRAY {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  TW_UINT8 ItemList[1];
};

struct TW_STATUS {
  TW_UINT16 ConditionCode;
  union {
    TW_UINT16 Data;
    TW_UINT16 Reserved;
  };
};

struct TW_STATUSUTF8 {
  TW_STATUS Status;
  TW_UINT32 Size;
  TW_HANDLE UTF8string;
};

struct TW_USERINTERFACE {
  TW_BOOL ShowUI;
  TW_BOOL ModalUI;
  TW_HANDLE hParent;
};

struct TW_PENDINGXFERS {
  TW_UINT16 Count;
  union {
    TW_UINT32 EOJ;
    TW_UINT32 Reserved;
  };
};

struct TW_IMAGEINFO {
  TW_FIX32 XResolution;
  TW_FIX32 YResolution;
  TW_INT32 ImageWidth;
  TW_INT32 ImageLength;
  TW_INT16 SamplesPerPixel;
  TW_INT16 BitsPerSample[8];
  TW_INT16 BitsPerPixel;
  TW_BOOL Planar;
  TW_INT16 PixelType;
  TW_UINT16 Compression;
};

struct TW_IMAGELAYOUT {
  TW_FRAME Frame;
  TW_UINT32 DocumentNumber;
  TW_UINT32 PageNumber;
  TW_UINT32 FrameNumber;
};

struct TW_MEMORY {
  TW_UINT32 Flags;
  TW_UINT32 Length;
  TW_MEMREF TheMem;
};

struct TW_IMAGEMEMXFER {
  TW_UINT16 Compression;
  TW_UINT32 BytesPerRow;
  TW_UINT32 Columns;
  TW_UINT32 Rows;
  TW_UINT32 XOffset;
  TW_UINT32 YOffset;
  TW_UINT32 BytesWritten;
  TW_MEMORY Memory;
};

struct TW_SETUPMEMXFER {
  TW_UINT32 MinBufSize;
  TW_UINT32 MaxBufSize;
  TW_UINT32 Preferred;
};

struct TW_SETUPFILEXFER {
  TW_STR255 FileName;
  TW_UINT16 Format;
  TW_INT16 VRefNum;
};

struct TW_JPEGCOMPRESSION {
  TW_UINT16 ColorSpace;
  TW_UINT32 SubSampling;
  TW_UINT16 NumComponents;
  TW_UINT16 RestartFrequency;
  TW_UINT16 QuantMap[4];
  TW_MEMORY QuantTable[4];
  TW_UINT16 HuffmanMap[4];
  TW_MEMORY HuffmanDC[2];
  TW_MEMORY HuffmanAC[2];
};

// One extended image information item. Item holds the value itself when it
// fits, else a handle the source allocated with the manager's functions.
struct TW_INFO {
  TW_UINT16 InfoID;
  TW_UINT16 ItemType;
  TW_UINT16 NumItems;
  union {
    TW_UINT16 ReturnCode;
    TW_UINT16 CondCode;
  };
  TW_UINTPTR Item;
};

struct TW_EXTIMAGEINFO {
  TW_UINT32 NumInfos;
  TW_INFO Info[1];
};

// Callback registration (DAT_CALLBACK); RefCon is the application's value.
struct TW_CALLBACK {
  TW_MEMREF CallBackProc;
  TW_UINT32 RefCon;
  TW_INT16 Message;
};

struct TW_CALLBACK2 {
  TW_MEMREF CallBackProc;
  TW_UINTPTR RefCon;
  TW_INT16 Message;
};

struct TW_EVENT {
  TW_MEMREF pEvent;
  TW_UINT16 TWMessage;
};

struct TW_CUSTOMDSDATA {
  TW_UINT32 InfoLength;
  TW_HANDLE hData;
};

struct TW_DEVICEEVENT {
  TW_UINT32 Event;
  TW_STR255 DeviceName;
  TW_UINT32 BatteryMinutes;
  TW_INT16 BatteryPercentage;
  TW_INT32 PowerSupply;
  TW_FIX32 XResolution;
  TW_FIX32 YResolution;
  TW_UINT32 FlashUsed2;
  TW_UINT32 AutomaticCapture;
  TW_UINT32 TimeBeforeFirstCapture;
  TW_UINT32 TimeBetweenCaptures;
};

struct TW_FILESYSTEM {
  TW_STR255 InputName;
  TW_STR255 OutputName;
  TW_MEMREF Context;
  union {
    int Recursive;
    TW_BOOL Subdirectories;
  };
  union {
    TW_INT32 FileType;
    TW_UINT32 FileSystemType;
  };
  TW_UINT32 Size;
  TW_STR32 CreateTimeDate;
  TW_STR32 ModifiedTimeDate;
  TW_UINT32 FreeSpace;
  TW_INT32 NewImageSize;
  TW_UINT32 NumberOfFiles;
  TW_UINT32 NumberOfSnippets;
  TW_UINT32 DeviceGroupMask;
  TW_INT8 Reserved[508];
};

struct TW_PASSTHRU {
  TW_MEMREF pCommand;
  TW_UINT32 CommandBytes;
  TW_INT32 Direction;
  TW_MEMREF pData;
  TW_UINT32 DataBytes;
  TW_UINT32 DataBytesXfered;
};

struct TW_METRICS {
  TW_UINT32 SizeOf;
  TW_UINT32 ImageCount;
  TW_UINT32 SheetCount;
};

#pragma pack(pop)

// The manager's entry point, as applications and sources call it.
using DSMENTRYPROC = TW_UINT16 (*)(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 DG, TW_UINT16 DAT,
                                   TW_UINT16 MSG, void* data);
// A source's entry point (DS_Entry).
using DSENTRYPROC = TW_UINT16 (*)(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);
// The application's callback registered with DAT_CALLBACK: the manager calls
// it with the source as origin and the application as dest.
using TWAINCALLBACKPROC = TW_UINT16 (*)(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 DG, TW_UINT16 DAT,
                                        TW_UINT16 MSG, void* data);

// Memory functions the manager hands out through DAT_ENTRYPOINT.
using DSM_MEMALLOCATE = TW_HANDLE (*)(TW_UINT32 size);
using DSM_MEMFREE = void (*)(TW_HANDLE handle);
using DSM_MEMLOCK = TW_MEMREF (*)(TW_HANDLE handle);
using DSM_MEMUNLOCK = void (*)(TW_HANDLE handle);

#pragma pack(push, 2)
struct TW_ENTRYPOINT {
  TW_UINT32 Size;  // sizeof(TW_ENTRYPOINT) on this build
  DSMENTRYPROC DSM_Entry;
  DSM_MEMALLOCATE DSM_MemAllocate;
  DSM_MEMFREE DSM_MemFree;
  DSM_MEMLOCK DSM_MemLock;
  DSM_MEMUNLOCK DSM_MemUnlock;
};
#pragma pack(pop)

using pTW_FIX32 = TW_FIX32*;
using pTW_FRAME = TW_FRAME*;
using pTW_ELEMENT8 = TW_ELEMENT8*;
using pTW_PALETTE8 = TW_PALETTE8*;
using pTW_VERSION = TW_VERSION*;
using pTW_IDENTITY = TW_IDENTITY*;
using pTW_CAPABILITY = TW_CAPABILITY*;
using pTW_ONEVALUE = TW_ONEVALUE*;
using pTW_ENUMERATION = TW_ENUMERATION*;
using pTW_RANGE = TW_RANGE*;
using pTW_ARRAY = TW_ARRAY*;
using pTW_STATUS = TW_STATUS*;
using pTW_STATUSUTF8 = TW_STATUSUTF8*;
using pTW_USERINTERFACE = TW_USERINTERFACE*;
using pTW_PENDINGXFERS = TW_PENDINGXFERS*;
using pTW_IMAGEINFO = TW_IMAGEINFO*;
using pTW_IMAGELAYOUT = TW_IMAGELAYOUT*;
using pTW_MEMORY = TW_MEMORY*;
using pTW_IMAGEMEMXFER = TW_IMAGEMEMXFER*;
using pTW_SETUPMEMXFER = TW_SETUPMEMXFER*;
using pTW_SETUPFILEXFER = TW_SETUPFILEXFER*;
using pTW_JPEGCOMPRESSION = TW_JPEGCOMPRESSION*;
using pTW_INFO = TW_INFO*;
using pTW_EXTIMAGEINFO = TW_EXTIMAGEINFO*;
using pTW_CALLBACK = TW_CALLBACK*;
using pTW_CALLBACK2 = TW_CALLBACK2*;
using pTW_EVENT = TW_EVENT*;
using pTW_CUSTOMDSDATA = TW_CUSTOMDSDATA*;
using pTW_DEVICEEVENT = TW_DEVICEEVENT*;
using pTW_FILESYSTEM = TW_FILESYSTEM*;
using pTW_PASSTHRU = TW_PASSTHRU*;
using pTW_ENTRYPOINT = TW_ENTRYPOINT*;
using pTW_GRAYRESPONSE = TW_GRAYRESPONSE*;
using pTW_RGBRESPONSE = TW_RGBRESPONSE*;
using pTW_CIECOLOR = TW_CIECOLOR*;
using pTW_METRICS = TW_METRICS*;

// Sizes of the pointer-free records, as the standard gives them.
static_assert(sizeof(TW_STR32) == 34 && sizeof(TW_STR64) == 66 && sizeof(TW_STR128) == 130 &&
              sizeof(TW_STR255) == 256 && sizeof(TW_STR1024) == 1026);
static_assert(sizeof(TW_BOOL) == 2);
static_assert(sizeof(TW_FIX32) == 4);
static_assert(sizeof(TW_FRAME) == 16);
static_assert(sizeof(TW_ELEMENT8) == 4);
static_assert(sizeof(TW_PALETTE8) == 1028);
static_assert(sizeof(TW_VERSION) == 42);
static_assert(sizeof(TW_IDENTITY) == 156);
static_assert(sizeof(TW_ONEVALUE) == 6);
static_assert(sizeof(TW_ENUMERATION) == 16);  // 14 bytes of header + ItemList, padded to 2
static_assert(sizeof(TW_RANGE) == 22);
static_assert(sizeof(TW_ARRAY) == 8);  // 6 bytes of header + ItemList, padded to 2
static_assert(sizeof(TW_STATUS) == 4);
static_assert(sizeof(TW_PENDINGXFERS) == 6);
static_assert(sizeof(TW_IMAGEINFO) == 42);
static_assert(sizeof(TW_IMAGELAYOUT) == 28);
static_assert(sizeof(TW_SETUPMEMXFER) == 12);
static_assert(sizeof(TW_SETUPFILEXFER) == 260);
static_assert(sizeof(TW_DEVICEEVENT) == 294);
static_assert(sizeof(TW_METRICS) == 12);
static_assert(sizeof(TW_DECODEFUNCTION) == 32);
static_assert(sizeof(TW_TRANSFORMSTAGE) == 132);
// Where the containers' item lists start (the code that builds containers
// computes their sizes from these).
static_assert(offsetof(TW_ENUMERATION, ItemList) == 14);
static_assert(offsetof(TW_ARRAY, ItemList) == 6);
static_assert(offsetof(TW_ONEVALUE, Item) == 2);
// Pointer-holding records: fields packed to 2 bytes after the leading fields.
static_assert(offsetof(TW_CAPABILITY, hContainer) == 4);
static_assert(offsetof(TW_MEMORY, TheMem) == 8);
static_assert(offsetof(TW_INFO, Item) == 8);
static_assert(offsetof(TW_USERINTERFACE, hParent) == 4);
