// Records, result codes and log levels shared by the pipeline modules: the
// core, its service library, the runner and every plug-in.
//
// Records without pointers keep their fixed layout and size. Records that
// hold pointers keep their fields and order; their size here is what sizeof
// gives, named once beside the record (kOnxip...Size).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Result codes of every pipeline function (0 is success).

inline constexpr int32_t ONXIP_OK = 0;
inline constexpr int32_t ONXIP_ERR_RECORD_SIZE = 33;     // a record's size word is not this version's
inline constexpr int32_t ONXIP_ERR_NO_MEMORY = 34;       // no memory, or a memory limit would be passed
inline constexpr int32_t ONXIP_ERR_INVALID_ARG = 35;     // null pointer, bad stream, kind, type or name length
inline constexpr int32_t ONXIP_ERR_NO_PARAM = 36;        // no such parameter, or not of the asked form
inline constexpr int32_t ONXIP_ERR_BAD_ID = 37;          // the pipeline or page id names nothing
inline constexpr int32_t ONXIP_ERR_ALREADY_STARTED = 39; // the core is already started
inline constexpr int32_t ONXIP_ERR_NOT_STARTED = 40;     // the core is not started
inline constexpr int32_t ONXIP_ERR_TOO_MANY = 42;        // too many pipelines or pages
inline constexpr int32_t ONXIP_ERR_SETTINGS = 43;        // a settings file has errors or was not read to its end
inline constexpr int32_t ONXIP_ERR_SETTINGS_FILE = 44;   // a settings file was not found or cannot be opened
inline constexpr int32_t ONXIP_ERR_PLUGIN = 45;          // a plug-in file or its entry point was not found
inline constexpr int32_t ONXIP_ERR_PAGE_IN_USE = 47;     // the page is being processed
inline constexpr int32_t ONXIP_ERR_IMAGE_FORMAT = 52;    // unsupported image format
inline constexpr int32_t ONXIP_ERR_LOAD_LIBRARY = 55;    // a library cannot be loaded
inline constexpr int32_t ONXIP_ERR_JPEG = 57;            // a JPEG stream cannot be decoded
inline constexpr int32_t ONXIP_ERR_NO_IMAGE = 61;        // the page has no image of the asked kind
inline constexpr int32_t ONXIP_ERR_THREAD = 62;          // a thread cannot be started
inline constexpr int32_t ONXIP_ERR_RUNNING = 63;         // the pipeline's worker threads are running
inline constexpr int32_t ONXIP_ERR_WAIT = 1793;          // waiting on an event failed

// ---- Version of the pipeline interface.

inline constexpr uint32_t ONXIP_VERSION_WORD = 0x00070001;
inline constexpr uint32_t ONXIP_BUILD_WORD = 0x000E0000;

// ---- Log levels: each a bit; a log call names one level.

inline constexpr uint32_t ONXLOG_ERROR = 0x1;
inline constexpr uint32_t ONXLOG_WARNING = 0x2;
inline constexpr uint32_t ONXLOG_TRACE = 0x4;
inline constexpr uint32_t ONXLOG_UNEXPECTED = 0x8;  // always written
inline constexpr uint32_t ONXLOG_PARAM = 0x10;
inline constexpr uint32_t ONXLOG_MEMORY = 0x20;
inline constexpr uint32_t ONXLOG_MEMORY_USAGE = 0x8000;
inline constexpr uint32_t ONXLOG_DUMP = 0x10000;
inline constexpr uint32_t ONXLOG_DEFAULT_MASK = 0x3;

// ---- Image kinds as bits of output-kind masks.

inline constexpr uint32_t ONXIP_KIND_MASK_COLOR = 0x04;
inline constexpr uint32_t ONXIP_KIND_MASK_GRAY = 0x08;
inline constexpr uint32_t ONXIP_KIND_MASK_MONO = 0x10;

// ---- Records.

// Core information, filled by GetCoreInfo.
struct OnxipCoreInfo {
    uint32_t size;       // 16
    uint32_t version;    // ONXIP_VERSION_WORD
    uint32_t build;      // ONXIP_BUILD_WORD
    uint32_t coreCount;  // 1 while the core is started
};
static_assert(sizeof(OnxipCoreInfo) == 16);

// Scope (stream, side, kinds) of later parameter calls on a pipeline.
struct OnxipExtInfo {
    uint32_t size;            // 12
    int8_t stream;            // 0..2, -1 all streams
    int8_t side;              // 0 front, 1 back, -1 both
    uint8_t reserved[2];
    uint32_t outputKindMask;  // bits 0x04, 0x08, 0x10; none means all three
};
static_assert(sizeof(OnxipExtInfo) == 12);

// The same fields without the size word, as a unit's process function and
// the unit-parameter slots take them.
struct OnxipIpunitExtInfo {
    int8_t stream;
    int8_t side;
    uint8_t reserved[2];
    uint32_t outputKindMask;
};
static_assert(sizeof(OnxipIpunitExtInfo) == 8);

// A numeric parameter as the host reads and sets it.
struct OnxipParamNum {
    uint32_t size;  // 20
    int32_t value;
    int32_t kind;
    int32_t minimum;
    int32_t maximum;
};
static_assert(sizeof(OnxipParamNum) == 20);

// One unit parameter: an entry of a plug-in's table, and the record in which
// a parameter's value is handed over.
struct OnxipParamEntry {
    uint32_t id;       // ip code << 12 | index
    int32_t value;
    int32_t kind;      // > 0 numeric, 0 not settable, < 0 structure
    int32_t minimum;
    int32_t maximum;   // for a structure its size in bytes
    uint32_t sharing;  // bit 0 all streams, bit 1 all kinds, bit 2 both sides
    void* data;        // the structure block, else null
};
inline constexpr uint32_t kOnxipParamEntrySize = sizeof(OnxipParamEntry);

// An image as it crosses the pipeline interface.
struct OnxipImageInfo {
    uint32_t size;           // kOnxipImageInfoSize
    uint8_t format;          // 0 raw pixels, 1 JPEG stream
    uint8_t bitsPerPixel;    // 1, 8 or 24 (0 allowed for JPEG)
    uint8_t alignment;       // line alignment in bytes, 1..4
    uint8_t margin;          // 0, or 3 for grey images
    uint16_t dpi;
    uint8_t reserved[2];
    uint32_t userWord;       // kept with the image, returned unchanged
    uint32_t width;
    uint32_t height;
    uint32_t bytesPerLine;   // 0 asks the core to compute it
    uint32_t dataSize;
    void* data;              // pipeline memory (OnxipCommon)
};
inline constexpr uint32_t kOnxipImageInfoSize = sizeof(OnxipImageInfo);

// Process memory figures (bytes, divided by the caller's divisor).
struct OnxipProcMemoryInfo {
    uint64_t workingSet;
    uint64_t peakWorkingSet;
    uint64_t pagefileUsage;
    uint64_t peakPagefileUsage;
};
static_assert(sizeof(OnxipProcMemoryInfo) == 32);

// Laid out with pages and pipeline parameters.
struct OnxipPageInfo;
struct OnxipPipelineParam;

// ---- The core's service table: what plug-ins reach of the core, through
// the copy that OnxipCommonInit keeps. Plain C calls; each returns a status.

extern "C" {
typedef int32_t (*OnxipFnGetCoreInfo)(OnxipCoreInfo* info);
typedef int32_t (*OnxipFnCreatePage)(uint32_t* page);
typedef int32_t (*OnxipFnDeletePage)(uint32_t page);
typedef int32_t (*OnxipFnAddPageToPipeline)(uint32_t pl, uint32_t page);
typedef int32_t (*OnxipFnInsertPageToPipeline)(uint32_t pl, uint32_t page, uint32_t insertedPage);
typedef int32_t (*OnxipFnSetPageParamInt32)(uint32_t page, uint32_t id, int32_t value);
typedef int32_t (*OnxipFnGetPageParamInt32)(uint32_t page, uint32_t id, int32_t* value);
typedef int32_t (*OnxipFnSetPageParamInt32Ex)(uint32_t page, uint32_t stream, uint32_t id, int32_t value);
typedef int32_t (*OnxipFnGetPageParamInt32Ex)(uint32_t page, uint32_t stream, uint32_t id, int32_t* value);
typedef int32_t (*OnxipFnSetPageParamStructEx)(uint32_t page, uint32_t stream, uint32_t id, const void* block);
typedef int32_t (*OnxipFnGetPageParamStructEx)(uint32_t page, uint32_t stream, uint32_t id, void** block);
// image may also be the value (OnxipImageInfo*)-1: drop the image and free its pixels.
typedef int32_t (*OnxipFnSetPageData)(uint32_t page, const OnxipPageInfo* pageInfo, uint32_t stream, int32_t kind,
                                      OnxipImageInfo* image);
typedef int32_t (*OnxipFnGetPageData)(uint32_t page, OnxipPageInfo* pageInfo, uint32_t stream, int32_t kind,
                                      OnxipImageInfo* image);
typedef int32_t (*OnxipFnGetPageDataEx)(uint32_t page, OnxipPageInfo* pageInfo, uint32_t stream, int32_t kind,
                                        OnxipImageInfo* image, uint32_t grayFlags);
typedef int32_t (*OnxipFnSetIpunitParam)(uint32_t pl, uint32_t ipCode, uint32_t paramId, const OnxipParamEntry* value,
                                         const OnxipIpunitExtInfo* extInfo);
typedef int32_t (*OnxipFnGetIpunitParam)(uint32_t pl, uint32_t ipCode, uint32_t paramId, OnxipParamEntry* value,
                                         const OnxipIpunitExtInfo* extInfo);
typedef int32_t (*OnxipFnWriteToIpProc)(uint32_t pl, void* packet, uint32_t length);
typedef int32_t (*OnxipFnReadFromIpProc)(uint32_t pl, void* buffer, uint32_t length);
typedef int32_t (*OnxipFnCountupPages)(uint32_t pl, uint32_t ignored, uint32_t page, uint32_t order, uint32_t* count);
typedef int32_t (*OnxipFnSetPipelineParam)(uint32_t pl, const OnxipPipelineParam* param);
typedef int32_t (*OnxipFnGetPipelineParam)(uint32_t pl, OnxipPipelineParam* param);
}

struct OnxipCoreFuncs {
    uint32_t version;  // ONXIP_VERSION_WORD
    uint32_t build;    // ONXIP_BUILD_WORD
    OnxipFnGetCoreInfo GetCoreInfo;
    OnxipFnCreatePage CreatePage;
    OnxipFnDeletePage DeletePage;
    OnxipFnAddPageToPipeline AddPageToPipeline;
    OnxipFnInsertPageToPipeline InsertPageToPipeline;
    OnxipFnSetPageParamInt32 SetPageParamInt32;
    OnxipFnGetPageParamInt32 GetPageParamInt32;
    OnxipFnSetPageParamInt32Ex SetPageParamInt32Ex;
    OnxipFnGetPageParamInt32Ex GetPageParamInt32Ex;
    OnxipFnSetPageParamStructEx SetPageParamStructEx;
    OnxipFnGetPageParamStructEx GetPageParamStructEx;
    OnxipFnSetPageData SetPageData;
    OnxipFnGetPageData GetPageData;
    OnxipFnGetPageDataEx GetPageDataEx;
    OnxipFnSetIpunitParam SetIpunitParam;
    OnxipFnGetIpunitParam GetIpunitParam;
    OnxipFnWriteToIpProc WriteToIpProc;
    OnxipFnReadFromIpProc ReadFromIpProc;
    OnxipFnCountupPages CountupPages;
    OnxipFnSetPipelineParam SetPipelineParam;
    OnxipFnGetPipelineParam GetPipelineParam;
};
// The bytes OnxipCommonInit copies: the whole table as laid out here.
inline constexpr size_t kOnxipCoreFuncsSize = sizeof(OnxipCoreFuncs);
static_assert(offsetof(OnxipCoreFuncs, GetCoreInfo) == 8);
