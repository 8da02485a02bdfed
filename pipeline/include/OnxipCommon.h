// The services of OnxipCommon that the pipeline core, the runner and every
// plug-in link: library life, the cross-module memory manager, image buffers,
// the forwarders into the core's service table, unit conversions, tone
// curves, the per-thread item table and the device parameter table.
// Results are pipeline result codes (OnxipRecords.h) unless said otherwise.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#define ONXIP_COMMON_API extern "C" __attribute__((visibility("default")))

// ---- Library life.

// Counts a use up (setting up the memory registry on the first) and keeps a
// copy of the core's service table when one is given. Returns 0.
ONXIP_COMMON_API int32_t OnxipCommonInit(const OnxipCoreFuncs* coreFuncs);
// Counts a use down; the last use, or a non-zero low byte of force, ends the
// memory registry. Returns 0.
ONXIP_COMMON_API int32_t OnxipCommonTerm(uint32_t force);

// ---- Memory. Blocks from here may be freed by any module.

// Flags of the Ex forms: wait and retry when memory is short.
inline constexpr uint32_t ONXIP_ALLOC_RETRY = 0x1;

// Allocates and registers a block (with retry). 0, 34 no memory, 35 null out.
ONXIP_COMMON_API int32_t OnxipCommonAllocMem(void** address, uint32_t size);
ONXIP_COMMON_API int32_t OnxipCommonAllocMemEx(void** address, uint32_t size, uint32_t flags);
// A block of `size` bytes that is to grow (a page read in strips): the block
// holds `reserve` bytes of address space, so that OnxipCommonGrowMem up to
// that size is free. Otherwise as OnxipCommonAllocMem.
ONXIP_COMMON_API int32_t OnxipCommonAllocMemReserved(void** address, uint32_t size, uint32_t reserve);
// Grows a block of page size to `size` bytes without copying it: within its
// reserve, or by moving its pages to a larger range (*address may change;
// the content stays). 0, or 34 with the block unchanged when that cannot be
// done (the caller then allocates, copies and frees); 35 for a null address.
ONXIP_COMMON_API int32_t OnxipCommonGrowMem(void** address, uint32_t size);
// Registers a block allocated elsewhere (C heap, or a global-memory handle)
// so that OnxipCommonFreeMem frees it. 0, or 35 for a null address.
ONXIP_COMMON_API int32_t OnxipCommonRegistMem(void* address, uint32_t size, void* globalHandle);
// Takes a block of another module into the registry (a page image that the
// module handed over instead of copying it): OnxipCommonFreeMem gives it
// back by release(context, address), once, and it never grows in place.
// 0, or 35 for a null address or release, or 34 when it cannot be entered
// (the caller still owns it).
ONXIP_COMMON_API int32_t OnxipCommonAdoptMem(void* address, uint32_t size, OnxipReleaseMemProc release,
                                             void* context);
// Frees a registered block; null and unregistered addresses are logged and
// ignored. Always 0.
ONXIP_COMMON_API int32_t OnxipCommonFreeMem(void* address);
// Bounds of the process's pool of freed page-size blocks that later
// allocations reuse (the modules outside the pipeline share it): at most
// maxBlocks blocks, and at most maxMB MB when maxMB is not 0. 0 blocks turns
// the pool off. Blocks beyond the new bounds are freed. 0.
ONXIP_COMMON_API int32_t OnxipCommonSetPoolLimits(uint32_t maxBlocks, uint32_t maxMB);
// Frees every block of the pool (the bounds stay). 0.
ONXIP_COMMON_API int32_t OnxipCommonFreePool();
// Current and peak block counts and bytes in use; null outs are skipped. 0.
ONXIP_COMMON_API int32_t OnxipCommonGetMemStat(int32_t* count, uint32_t* peakCount, uint64_t* bytesInUse,
                                                uint64_t* peakBytes);
// Sets the peak count and the peak bytes (32-bit value); null skips one. 0.
ONXIP_COMMON_API int32_t OnxipCommonSetMemStat(const uint32_t* peakCount, const uint32_t* peakBytes);
// The process's memory figures divided by divisor (0 counts as 1). 0, or
// 1793 when they cannot be read.
ONXIP_COMMON_API int32_t OnxipCommonGetMemoryInfo(OnxipProcMemoryInfo* info, uint32_t divisor);

// Allocates an image buffer of (height + 2 margin) lines of (width + 2 margin)
// pixels, each line rounded up to the alignment; gives the plain image's
// bytes per line, the buffer size and its address. 0, 34, or 35 for a null
// address pointer or sizes that do not fit.
ONXIP_COMMON_API int32_t OnxipCommonAllocMemImage(int32_t height, int32_t width, int32_t bitsPerPixel,
                                                  int32_t alignment, int32_t margin, uint32_t* bytesPerLine,
                                                  uint32_t* size, void** address);
ONXIP_COMMON_API int32_t OnxipCommonAllocMemImageEx(int32_t height, int32_t width, int32_t bitsPerPixel,
                                                    int32_t alignment, int32_t margin, uint32_t* bytesPerLine,
                                                    uint32_t* size, void** address, uint32_t flags);
// Allocates the pixel buffer an image record describes and fills its bytes
// per line, size and address. 0, 34, or 35 for a null record or a zero
// width, height, depth or alignment.
ONXIP_COMMON_API int32_t OnxipCommonAllocImage(OnxipImageInfo* image);
ONXIP_COMMON_API int32_t OnxipCommonAllocImageEx(OnxipImageInfo* image, uint32_t flags);

// ---- Forwarders into the core's service table: the slot's result, or 40
// when no core table is held.

ONXIP_COMMON_API int32_t OnxipCommonGetCoreInfo(OnxipCoreInfo* info);
ONXIP_COMMON_API int32_t OnxipCommonCreatePage(uint32_t* page);
ONXIP_COMMON_API int32_t OnxipCommonDeletePage(uint32_t page);
ONXIP_COMMON_API int32_t OnxipCommonAddPageToPipeline(uint32_t pl, uint32_t page);
ONXIP_COMMON_API int32_t OnxipCommonInsertPageToPipeline(uint32_t pl, uint32_t page, uint32_t insertedPage);
ONXIP_COMMON_API int32_t OnxipCommonSetPageParamInt32(uint32_t page, uint32_t id, int32_t value);
ONXIP_COMMON_API int32_t OnxipCommonGetPageParamInt32(uint32_t page, uint32_t id, int32_t* value);
ONXIP_COMMON_API int32_t OnxipCommonSetPageParamInt32Ex(uint32_t page, uint32_t stream, uint32_t id, int32_t value);
ONXIP_COMMON_API int32_t OnxipCommonGetPageParamInt32Ex(uint32_t page, uint32_t stream, uint32_t id, int32_t* value);
ONXIP_COMMON_API int32_t OnxipCommonSetPageParamStructEx(uint32_t page, uint32_t stream, uint32_t id,
                                                         const void* block);
ONXIP_COMMON_API int32_t OnxipCommonGetPageParamStructEx(uint32_t page, uint32_t stream, uint32_t id, void** block);
ONXIP_COMMON_API int32_t OnxipCommonSetPageData(uint32_t page, const OnxipPageInfo* pageInfo, uint32_t stream,
                                                int32_t kind, OnxipImageInfo* image);
ONXIP_COMMON_API int32_t OnxipCommonGetPageData(uint32_t page, OnxipPageInfo* pageInfo, uint32_t stream,
                                                int32_t kind, OnxipImageInfo* image);
ONXIP_COMMON_API int32_t OnxipCommonGetPageDataEx(uint32_t page, OnxipPageInfo* pageInfo, uint32_t stream,
                                                  int32_t kind, OnxipImageInfo* image, uint32_t grayFlags);
ONXIP_COMMON_API int32_t OnxipCommonSetIpunitParam(uint32_t pl, uint32_t ipCode, uint32_t paramId,
                                                   const OnxipParamEntry* value, const OnxipIpunitExtInfo* extInfo);
ONXIP_COMMON_API int32_t OnxipCommonGetIpunitParam(uint32_t pl, uint32_t ipCode, uint32_t paramId,
                                                   OnxipParamEntry* value, const OnxipIpunitExtInfo* extInfo);
ONXIP_COMMON_API int32_t OnxipCommonWriteToIpProc(uint32_t pl, void* packet, uint32_t length);
ONXIP_COMMON_API int32_t OnxipCommonReadFromIpProc(uint32_t pl, void* buffer, uint32_t length);
ONXIP_COMMON_API int32_t OnxipCommonCountupPages(uint32_t pl, uint32_t ignored, uint32_t page, uint32_t order,
                                                 uint32_t* count);
ONXIP_COMMON_API int32_t OnxipCommonSetPipelineParam(uint32_t pl, const OnxipPipelineParam* param);
ONXIP_COMMON_API int32_t OnxipCommonGetPipelineParam(uint32_t pl, OnxipPipelineParam* param);

// ---- Conversions and tone curves.

// Hundredths of a millimetre to pixels: (value * dpi / 254 + 5) / 10.
ONXIP_COMMON_API int32_t OnxipCommonConvertToPixel(int32_t value, int32_t dpi);
// Pixels to hundredths of a millimetre: pixels * 2540 / dpi (0 for dpi 0).
ONXIP_COMMON_API int32_t OnxipCommonConvertFromPixel(int32_t pixels, int32_t dpi);
// Fills a 256-entry tone curve from black and white input points, shadow and
// highlight, brightness and contrast (50 neutral) and gamma (1000 neutral).
// 0, or 35 for a null table.
ONXIP_COMMON_API int32_t OnxipCommonCreateLUT(uint8_t* table, int32_t clip, int32_t whiteInput, int32_t blackInput,
                                              uint8_t brightness, uint8_t contrast, uint8_t shadow,
                                              uint8_t highlight, uint16_t gamma);
// Applies brightness and contrast to a tone curve. 0, or 35 for a null table.
ONXIP_COMMON_API int32_t OnxipCommonConvertLUT_BriCont(const uint8_t* tableIn, uint8_t* tableOut, uint8_t brightness,
                                                       uint8_t contrast);
// Decides from unit parameters whether the white level follows the page:
// 0, 1, 2, or the value of ONXIP_PARAM_WHITE_LEVEL_FOLLOW when it is none of 1 and 2.
ONXIP_COMMON_API int32_t OnxipCommonCheckWhiteLevelFollwer(uint32_t pl, const OnxipIpunitExtInfo* extInfo);

// ---- Per-thread items and device parameters.

ONXIP_COMMON_API int32_t OnxipCommonThrLoadLibrary();
ONXIP_COMMON_API int32_t OnxipCommonThrUnloadLibrary();
// Clears the thread item table. 0, or 35 when id is not 1.
ONXIP_COMMON_API int32_t OnxipCommonInitThrTable(int32_t id);
// The address of the calling thread's item index (0..7) of table id 1. 0, or
// 35 for a null out, another id, a bad index or a full table (16 threads).
ONXIP_COMMON_API int32_t OnxipCommonGetThrItem(int32_t id, int32_t index, uint32_t** item);
// Device parameter index (1..6) of the model family whose prefix the model
// name matches (the default row when none does). 0, or 35 for a null name or
// out, or an index outside 1..6 (the out value is 0 then).
ONXIP_COMMON_API int32_t OnxipCommonGetDevParam(const char* modelName, int32_t index, int32_t* value);
