// The exported API of OnxipCore, the pipeline core: start and end of the
// core, memory, pipelines with their settings and parameters, pages and
// their data, the pipeline run and the log. The host binds these by name.
// Every function returns a pipeline result code (OnxipRecords.h), 0 for
// success; all but OnxipInitCore, OnxipShutdownCore, OnxipGetCoreInfo and the
// memory functions answer 40 while the core is not started.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#define ONXIP_CORE_API extern "C" __attribute__((visibility("default")))

// ---- Core life.
ONXIP_CORE_API int32_t OnxipInitCore();
ONXIP_CORE_API int32_t OnxipShutdownCore();
ONXIP_CORE_API int32_t OnxipGetCoreInfo(OnxipCoreInfo* info);

// ---- Memory (served also without a started core).
ONXIP_CORE_API int32_t OnxipAllocMem(void** address, uint32_t size);
ONXIP_CORE_API int32_t OnxipFreeMem(void* address);
// A block that is to grow (a page read in strips) holding `reserve` bytes of
// address space, and its growth without a copy (OnxipCommonAllocMemReserved
// and OnxipCommonGrowMem).
ONXIP_CORE_API int32_t OnxipAllocMemReserved(void** address, uint32_t size, uint32_t reserve);
ONXIP_CORE_API int32_t OnxipGrowMem(void** address, uint32_t size);
// A block of another module taken in as pipeline memory, given back by its
// own release when freed (OnxipCommonAdoptMem).
ONXIP_CORE_API int32_t OnxipAdoptMem(void* address, uint32_t size, OnxipReleaseMemProc release, void* context);
ONXIP_CORE_API int32_t OnxipAllocImage(OnxipImageInfo* image);
ONXIP_CORE_API int32_t OnxipGetMemStat(int32_t* count, uint32_t* peakCount, uint64_t* bytesInUse,
                                       uint64_t* peakBytes);
ONXIP_CORE_API int32_t OnxipCheckMemSize(uint32_t count1, uint64_t bytes1, uint32_t count2, uint64_t bytes2,
                                         uint32_t pl);

// ---- Pipelines, their settings and parameters.
ONXIP_CORE_API int32_t OnxipCreatePipeline(uint32_t* pl);
ONXIP_CORE_API int32_t OnxipDeletePipeline(uint32_t pl);
ONXIP_CORE_API int32_t OnxipLoadPipelineSetting(uint32_t pl, const char* name);
ONXIP_CORE_API int32_t OnxipSetPipelineParam(uint32_t pl, const OnxipPipelineParam* param);
ONXIP_CORE_API int32_t OnxipGetPipelineParam(uint32_t pl, OnxipPipelineParam* param);
ONXIP_CORE_API int32_t OnxipSetParamExtInfo(uint32_t pl, const OnxipExtInfo* extInfo);
ONXIP_CORE_API int32_t OnxipGetParamExtInfo(uint32_t pl, OnxipExtInfo* extInfo);
ONXIP_CORE_API int32_t OnxipSetParamNum(uint32_t pl, uint32_t ipCode, uint32_t paramId, const OnxipParamNum* param);
ONXIP_CORE_API int32_t OnxipGetParamNum(uint32_t pl, uint32_t ipCode, uint32_t paramId, OnxipParamNum* param);
ONXIP_CORE_API int32_t OnxipSetParamStruct(uint32_t pl, uint32_t ipCode, uint32_t paramId, const void* block);
ONXIP_CORE_API int32_t OnxipGetParamStruct(uint32_t pl, uint32_t ipCode, uint32_t paramId, void* block);
ONXIP_CORE_API int32_t OnxipSetCallback(uint32_t pl, OnxipHostCallback callback);

// ---- Pages and page data (built with the page objects).
ONXIP_CORE_API int32_t OnxipCreatePage(uint32_t* page);
ONXIP_CORE_API int32_t OnxipDeletePage(uint32_t page);
ONXIP_CORE_API int32_t OnxipSetPageParamInt32(uint32_t page, uint32_t id, int32_t value);
ONXIP_CORE_API int32_t OnxipGetPageParamInt32(uint32_t page, uint32_t id, int32_t* value);
ONXIP_CORE_API int32_t OnxipSetPageParamInt32Ex(uint32_t page, uint32_t stream, uint32_t id, int32_t value);
ONXIP_CORE_API int32_t OnxipGetPageParamInt32Ex(uint32_t page, uint32_t stream, uint32_t id, int32_t* value);
ONXIP_CORE_API int32_t OnxipSetPageParamStructEx(uint32_t page, uint32_t stream, uint32_t id, const void* block);
ONXIP_CORE_API int32_t OnxipGetPageParamStructEx(uint32_t page, uint32_t stream, uint32_t id, void** block);
// image may be the value (OnxipImageInfo*)-1: drop the image of that kind.
ONXIP_CORE_API int32_t OnxipSetPageData(uint32_t page, const OnxipPageInfo* pageInfo, int32_t kind,
                                        OnxipImageInfo* image);
ONXIP_CORE_API int32_t OnxipSetPageDataEx(uint32_t page, const OnxipPageInfo* pageInfo, uint32_t stream,
                                          int32_t kind, OnxipImageInfo* image);
ONXIP_CORE_API int32_t OnxipGetPageData(uint32_t page, OnxipPageInfo* pageInfo, int32_t kind,
                                        OnxipImageInfo* image);
ONXIP_CORE_API int32_t OnxipGetPageDataEx(uint32_t page, OnxipPageInfo* pageInfo, uint32_t stream, int32_t kind,
                                          OnxipImageInfo* image);

// ---- The pipeline run.
ONXIP_CORE_API int32_t OnxipAddPageToPipeline(uint32_t pl, uint32_t page);
ONXIP_CORE_API int32_t OnxipGetPageFromPipeline(uint32_t pl, uint32_t* page);
ONXIP_CORE_API int32_t OnxipStartPipeline(uint32_t pl);
ONXIP_CORE_API int32_t OnxipAcceptableImageKind(uint32_t pl, uint32_t* mask);

// ---- The log.
ONXIP_CORE_API int32_t OnxipSetLogFileSizeMB(int32_t sizeMB);
ONXIP_CORE_API int32_t OnxipSetLogMask(uint32_t mask);
ONXIP_CORE_API int32_t OnxipLog(uint32_t level, const char* text);
