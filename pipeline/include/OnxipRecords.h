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

// ---- Pipeline core records: pipeline parameters, plug-in descriptors.

// Per output stream settings of a pipeline (16 bytes).
struct OnxipStreamParam {
    uint32_t frontKindMask;  // output kinds for front pages
    uint32_t backKindMask;   // output kinds for back pages
    uint8_t outputSideMask;  // bit 0 front, bit 1 back; 0: stream off
    uint8_t paramSideMask;   // bit 1: back pages use their own kinds and parameter blocks
    uint8_t reserved[2];
    uint32_t flags;          // copied into the page's stream entry
};
static_assert(sizeof(OnxipStreamParam) == 16);

// The pipeline parameter record the host sets (84 bytes). The host context
// is a 32-bit value of the host's own (an id, never a pointer).
struct OnxipPipelineParam {
    uint32_t size;             // 84
    uint16_t flags;            // low half of the pipeline flags word
    uint8_t reserved1[2];
    uint32_t hostContext;
    uint32_t pageDefaults[4];  // copied into a page whose four fields are all 0
    uint8_t side;              // default page side, 0xFF none
    uint8_t feed;
    int8_t bgColor;
    int8_t orientation;
    uint8_t threadNum;         // 0: from the settings or the processor count
    int8_t threadPriority;     // -2..2, 0xFF means -1
    uint8_t reserved2[2];
    OnxipStreamParam streams[3];
};
static_assert(sizeof(OnxipPipelineParam) == 84);
static_assert(offsetof(OnxipPipelineParam, streams) == 36);

struct OnxipIpunitEntry;

extern "C" {
// A unit's process function: (pipeline id, page id, the pipeline's copy of
// the unit entry, ext-info of the stream and side); low 12 bits count.
typedef int32_t (*OnxipIpunitProc)(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit,
                                   const OnxipIpunitExtInfo* extInfo);
struct OnxipIpunitInfo;
// A plug-in's shutdown function, called with the core's copy of its descriptor.
typedef int32_t (*OnxipIpunitShutdown)(OnxipIpunitInfo* info);
// The entry point every plug-in exports by name.
typedef int32_t (*OnxipIpunitInitProc)(OnxipIpunitInfo* info);
// The host callback of a pipeline: (reason, pipeline id, a, b, c).
typedef int32_t (*OnxipHostCallback)(uint32_t reason, uint32_t pl, uint32_t a, uint32_t b, uint32_t c);
// Gives back a block of another module that the memory registry adopted.
typedef void (*OnxipReleaseMemProc)(void* context, void* address);
}

// One processing unit of a plug-in.
struct OnxipIpunitEntry {
    uint32_t ipCode;        // 12 bits used
    uint32_t order;         // smallest first; 0xFFFFFFFF: not run
    const char* name;
    OnxipIpunitProc process;
    uint32_t reserved1;
    uint32_t reserved2;
    uint32_t kindMask;      // 0x04 colour, 0x08 grey, 0x10 mono
    uint8_t flags;          // bit 0: run whatever the page's kind mask
    uint8_t logSwitch;      // 1 colour, 2 grey, 3 highest kind dump after the unit
    uint8_t reserved3[2];
};
inline constexpr uint32_t kOnxipIpunitEntrySize = sizeof(OnxipIpunitEntry);

inline constexpr size_t kOnxipIpunitNameLength = 40;

// A plug-in's descriptor, filled by its OnxipIpunitInit.
struct OnxipIpunitInfo {
    uint32_t size;              // kOnxipIpunitInfoSize
    uint32_t version;
    uint32_t build;
    uint32_t interfaceVersion;  // 1
    char name[kOnxipIpunitNameLength];  // written by the core: the requested name
    uint16_t unitCount;
    uint16_t paramCount;
    OnxipIpunitEntry* units;
    OnxipParamEntry* params;
    OnxipIpunitShutdown shutdown;
};
inline constexpr uint32_t kOnxipIpunitInfoSize = sizeof(OnxipIpunitInfo);
static_assert(offsetof(OnxipIpunitInfo, unitCount) == 56);

// Pipeline-level parameters (ip code 0xFFF).
inline constexpr uint32_t ONXIP_PIPELINE_IP_CODE = 0xFFF;
// Path record of path parameters (structure kind -8).
inline constexpr int32_t ONXIP_PARAM_KIND_PATH = -8;
inline constexpr uint32_t ONXIP_PATH_MAX_CHARS = 1024;
struct OnxipPathParam {
    uint32_t size;    // 1036
    uint16_t length;  // characters of text
    char text[ONXIP_PATH_MAX_CHARS + 6];
};
static_assert(sizeof(OnxipPathParam) == 1036);

// ---- Pages.

// Page phases (OnxipPageInfo::phase).
inline constexpr int8_t ONXIP_PHASE_NONE = 0;
inline constexpr int8_t ONXIP_PHASE_WAIT_NEXT = 1;
inline constexpr int8_t ONXIP_PHASE_WAIT_SPLIT = 2;
inline constexpr int8_t ONXIP_PHASE_WAIT = 3;
inline constexpr int8_t ONXIP_PHASE_PROC = 4;
inline constexpr int8_t ONXIP_PHASE_DONE = 5;
inline constexpr int8_t ONXIP_PHASE_GONE = 6;
inline constexpr int8_t ONXIP_PHASE_ERR = 7;

// Image kinds of the page-data calls (bit k of a kind mask is kind k).
inline constexpr int32_t ONXIP_KIND_NONE = 0;    // the page record only
inline constexpr int32_t ONXIP_KIND_SOURCE = 1;  // read: the colour image, else the grey one
inline constexpr int32_t ONXIP_KIND_COLOR = 2;   // 24-bit red, green, blue, or a JPEG stream
inline constexpr int32_t ONXIP_KIND_GRAY = 3;    // 8 bits
inline constexpr int32_t ONXIP_KIND_MONO = 4;    // 1 bit

// The image-record argument of SetPageData that drops the image and frees
// its pixels (a null record drops it and leaves the pixels to the caller).
inline OnxipImageInfo* const ONXIP_IMAGE_FREE = reinterpret_cast<OnxipImageInfo*>(static_cast<intptr_t>(-1));

// Page parameter ids: page parameters (index 1..20) and stream parameters
// (index 1..4) end in 0x83, stream structure parameters (index 1..3) in 0x7F.
inline constexpr uint32_t OnxipPageParamId(uint32_t index) { return index << 8 | 0x83; }
inline constexpr uint32_t OnxipStreamParamId(uint32_t index) { return index << 16 | 0x83; }
inline constexpr uint32_t OnxipStreamStructId(uint32_t index) { return index << 8 | 0x7F; }

// The endorser block that a page copies: the core relies only on its size
// word (offset 0) and the NUL-terminated endorser text at offset 14.
struct OnxipEndorserInfo;
inline constexpr uint32_t kOnxipEndorserInfoSize = 1080;
inline constexpr uint32_t kOnxipEndorserTextOffset = 14;

// Output-kind mask and flags of one image stream of a page.
struct OnxipPageStream {
    uint32_t outputKindMask;  // kind-mask bits: 0x04 colour, 0x08 grey, 0x10 mono
    uint32_t flags;
};
static_assert(sizeof(OnxipPageStream) == 8);

// The page's own values as the host and the plug-ins set and read them.
// Most fields have no meaning to the core, which hands them between the host
// and the plug-ins; field names carry their offset in the packed 32-bit
// layout. Holds two pointers, so its size here is sizeof (kOnxipPageInfoSize).
struct OnxipPageInfo {
    uint32_t size;              // kOnxipPageInfoSize
    uint32_t flags;             // bits 0-15 the host's (bit 0 status page, bits 1-2 double feed), 16-31 the pipeline's
    uint32_t word8;
    uint32_t hostPageKey;       // the host's raw-page sequence number
    uint32_t words16[11];
    uint8_t side;               // 0 front, 1 back, 255 unset
    uint8_t bytes61[2];
    uint8_t splitKind;          // split or carrier kind 0-4, set by the pipeline
    uint8_t bytes64[5];
    uint8_t patchCode;
    uint8_t byte70;
    uint8_t morePagesFollow;    // the split count: 1 on a page split in two, whose second half follows
    uint8_t twoTransfers;       // 1 when the page used two device transfers
    int8_t phase;               // ONXIP_PHASE_*
    uint8_t reserved74[2];
    OnxipEndorserInfo* endorser;  // set: copied in; get: the caller's block receives the page's copy
    void* attachedData;         // begins with its u32 size; the page takes it over
    uint32_t resultCode;        // the pipeline's page result
    uint32_t word88;
    uint32_t pageId;            // read only
    uint32_t pipelineWord96;    // read only
    uint32_t pipelineWord100;   // read only
    uint8_t bytes104[20];
    uint16_t pendingOutputPages;  // further output pages the pipeline still makes from this transfer
    uint8_t bytes126[10];
    uint32_t word136;
    OnxipPageStream streams[3];
    uint8_t reserved164[4];
    uint64_t createdMs;         // read only: creation time, the core's clock
    uint64_t pipelineTimes[7];  // read only: the pipeline's time stamps, 0 until set
};
inline constexpr uint32_t kOnxipPageInfoSize = sizeof(OnxipPageInfo);
static_assert(offsetof(OnxipPageInfo, phase) == 73 && offsetof(OnxipPageInfo, reserved74) == 74);
static_assert(sizeof(OnxipPageInfo::bytes104) + sizeof(uint16_t) + sizeof(OnxipPageInfo::bytes126) == 32);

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

// ---- Runner packets: the pipe between the core and the runner program
// ZorqIpProcOnxa. Every packet in both directions begins with the header
// (little-endian). These records cross a process boundary, so they hold no
// pointer: where a packet of the plug-in carries an image's pixel address,
// it holds a 32-bit word that the receiver never uses as an address.

struct OnxipPacketHeader {
    uint32_t size;     // bytes, header included
    uint16_t seqNo;    // set by the sender's write function, counted from 1
    uint16_t kind;     // ONXIP_PKT_KIND_*
    uint32_t ipCode;   // ip code of the unit the packet serves
    uint32_t logMask;  // the core's log mask; the runner takes it over
};
static_assert(sizeof(OnxipPacketHeader) == 16);

inline constexpr uint16_t ONXIP_PKT_KIND_READY_REQ = 1;
inline constexpr uint16_t ONXIP_PKT_KIND_READY_ANS = 2;
inline constexpr uint16_t ONXIP_PKT_KIND_BARCODE_REQ = 100;
inline constexpr uint16_t ONXIP_PKT_KIND_BARCODE_ANS = 101;
inline constexpr uint16_t ONXIP_PKT_KIND_PATCHCODE_REQ = 102;
inline constexpr uint16_t ONXIP_PKT_KIND_PATCHCODE_ANS = 103;

inline constexpr uint32_t ONXIP_PKT_BARCODE_IP_CODE = 0x1D;
inline constexpr uint32_t ONXIP_PKT_PATCHCODE_IP_CODE = 0x15;

// Result codes of the runner and its pipe.
inline constexpr int32_t ONXIP_ERR_IPPROC_PIPE = 145;      // the pipe cannot be created
inline constexpr int32_t ONXIP_ERR_IPPROC_START = 146;     // the runner cannot be started or does not connect
inline constexpr int32_t ONXIP_ERR_IPPROC_MISSING = 147;   // no runner started / barcode plug-in or entry missing
inline constexpr int32_t ONXIP_ERR_IPPROC_IO = 148;        // pipe read or write failed
inline constexpr int32_t ONXIP_ERR_IPPROC_READY = 150;     // the handshake answer was not kind 2
inline constexpr int32_t ONXIP_ERR_IPPROC_SIZE = 153;      // a packet or answer of the wrong size
inline constexpr int32_t ONXIP_ERR_IPPROC_KIND = 154;      // unknown packet kind

// The runner's request and answer buffers (header and body).
inline constexpr uint32_t kOnxipIpProcBufferSize = 82944;
// The most codes one barcode request may ask for.
inline constexpr int32_t kOnxipBarcodeMaxCount = 20;
inline constexpr size_t kOnxipPacketMapNameLength = 64;

// OnxipImageInfo as it lies in a packet (36 bytes).
struct OnxipPacketImageInfo {
    uint32_t size;
    uint8_t format;
    uint8_t bitsPerPixel;
    uint8_t alignment;
    uint8_t margin;
    uint16_t dpi;
    uint8_t reserved[2];
    uint32_t userWord;
    uint32_t width;
    uint32_t height;
    uint32_t bytesPerLine;
    uint32_t dataSize;
    uint32_t dataWord;  // the requester's pixel address slot; not an address here
};
static_assert(sizeof(OnxipPacketImageInfo) == 36);

// Barcode request (kind 100, 284 bytes, ip code 0x1D).
struct OnxipBarcodeReqPacket {
    OnxipPacketHeader header;
    char mapName[kOnxipPacketMapNameLength];  // the image mapping, zero-terminated
    uint32_t mapSize;                         // bytes to map
    int32_t maxCount;                         // codes wanted, at most 20
    uint8_t position1D;
    uint8_t reserved89[3];
    OnxipPacketImageInfo image1;  // pixels at offset 0 of the mapping
    uint32_t reserved128;
    uint8_t position2D;
    uint8_t reserved133[3];
    OnxipPacketImageInfo image2;  // pixels at the data size of image 1
    uint32_t reserved172;
    uint8_t symbologies[40];
    uint8_t directions[40];
    int32_t area[4];  // top, bottom, left, right
    int32_t value1D009;
    int32_t value1D00A;
    int32_t value1D00B;
};
static_assert(sizeof(OnxipBarcodeReqPacket) == 284);
static_assert(offsetof(OnxipBarcodeReqPacket, maxCount) == 16 + 68);
static_assert(offsetof(OnxipBarcodeReqPacket, image1) + offsetof(OnxipPacketImageInfo, dataSize) == 16 + 104);
static_assert(offsetof(OnxipBarcodeReqPacket, image2) + offsetof(OnxipPacketImageInfo, dataWord) == 16 + 152);

// Patch-code request (kind 102, 128 bytes, ip code 0x15).
struct OnxipPatchCodeReqPacket {
    OnxipPacketHeader header;
    char mapName[kOnxipPacketMapNameLength];
    uint32_t mapSize;
    OnxipPacketImageInfo image;  // pixels at offset 0 of the mapping
    uint32_t reserved120;
    int32_t direction;           // search direction 1-4
};
static_assert(sizeof(OnxipPatchCodeReqPacket) == 128);
static_assert(offsetof(OnxipPatchCodeReqPacket, image) + offsetof(OnxipPacketImageInfo, dataWord) == 16 + 100);

// Patch-code answer (kind 103, 20 bytes).
struct OnxipPatchCodeAnsPacket {
    OnxipPacketHeader header;
    int32_t code;
};
static_assert(sizeof(OnxipPatchCodeAnsPacket) == 20);

// What the barcode plug-in's two exports take inside one process: the
// request packet as received, followed by the addresses of the image data
// in the caller's view of the mapping (null when that image's data size is
// 0), which the 32-bit slots of the packet cannot hold on this platform.
struct OnxipBarcodeCall {
    OnxipBarcodeReqPacket packet;
    void* image1Data;
    void* image2Data;
};
struct OnxipPatchCodeCall {
    OnxipPatchCodeReqPacket packet;
    void* imageData;
};

extern "C" {
// BarcodeNotUseIpProc(ignored word, request, in/out result block): the
// block comes from OnxipCommonAllocMem and begins with its u32 length;
// null or length 0 means no result. 0 or an error status.
typedef int32_t (*OnxipFnBarcodeNotUseIpProc)(uint32_t pl, const OnxipBarcodeCall* request, void** result);
// PatchCodeNotUseIpProc(ignored word, request, out code). 0 or an error status.
typedef int32_t (*OnxipFnPatchCodeNotUseIpProc)(uint32_t pl, const OnxipPatchCodeCall* request, int32_t* code);
}
