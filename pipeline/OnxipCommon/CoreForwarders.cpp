// Forwarders through which plug-ins reach the core: each passes its
// arguments unchanged to a slot of the copied service table and returns the
// slot's result. Without a table (no core started) they answer 40, as the
// core's own slots do while it is not started.
#include "pipeline/OnxipCommon/Internal.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include <utility>

using namespace onxip::common;

namespace {

template <auto Slot, class... Args>
int32_t Forward(const char* name, Args... args) {
    EnsureInUse();
    const OnxipCoreFuncs* funcs = CoreFuncs();
    if (!funcs || !(funcs->*Slot)) {
        OnxLog(ONXLOG_ERROR, "%s core-funcs=NULL", name);
        return ONXIP_ERR_NOT_STARTED;
    }
    return (funcs->*Slot)(args...);
}

}  // namespace

int32_t OnxipCommonGetCoreInfo(OnxipCoreInfo* info) {
    return Forward<&OnxipCoreFuncs::GetCoreInfo>("OnxipCommonGetCoreInfo", info);
}

int32_t OnxipCommonCreatePage(uint32_t* page) {
    return Forward<&OnxipCoreFuncs::CreatePage>("OnxipCommonCreatePage", page);
}

int32_t OnxipCommonDeletePage(uint32_t page) {
    return Forward<&OnxipCoreFuncs::DeletePage>("OnxipCommonDeletePage", page);
}

int32_t OnxipCommonAddPageToPipeline(uint32_t pl, uint32_t page) {
    return Forward<&OnxipCoreFuncs::AddPageToPipeline>("OnxipCommonAddPageToPipeline", pl, page);
}

int32_t OnxipCommonInsertPageToPipeline(uint32_t pl, uint32_t page, uint32_t insertedPage) {
    return Forward<&OnxipCoreFuncs::InsertPageToPipeline>("OnxipCommonInsertPageToPipeline", pl, page, insertedPage);
}

int32_t OnxipCommonSetPageParamInt32(uint32_t page, uint32_t id, int32_t value) {
    return Forward<&OnxipCoreFuncs::SetPageParamInt32>("OnxipCommonSetPageParamInt32", page, id, value);
}

int32_t OnxipCommonGetPageParamInt32(uint32_t page, uint32_t id, int32_t* value) {
    return Forward<&OnxipCoreFuncs::GetPageParamInt32>("OnxipCommonGetPageParamInt32", page, id, value);
}

int32_t OnxipCommonSetPageParamInt32Ex(uint32_t page, uint32_t stream, uint32_t id, int32_t value) {
    return Forward<&OnxipCoreFuncs::SetPageParamInt32Ex>("OnxipCommonSetPageParamInt32Ex", page, stream, id, value);
}

int32_t OnxipCommonGetPageParamInt32Ex(uint32_t page, uint32_t stream, uint32_t id, int32_t* value) {
    return Forward<&OnxipCoreFuncs::GetPageParamInt32Ex>("OnxipCommonGetPageParamInt32Ex", page, stream, id, value);
}

int32_t OnxipCommonSetPageParamStructEx(uint32_t page, uint32_t stream, uint32_t id, const void* block) {
    return Forward<&OnxipCoreFuncs::SetPageParamStructEx>("OnxipCommonSetPageParamStructEx", page, stream, id, block);
}

int32_t OnxipCommonGetPageParamStructEx(uint32_t page, uint32_t stream, uint32_t id, void** block) {
    return Forward<&OnxipCoreFuncs::GetPageParamStructEx>("OnxipCommonGetPageParamStructEx", page, stream, id, block);
}

int32_t OnxipCommonSetPageData(uint32_t page, const OnxipPageInfo* pageInfo, uint32_t stream, int32_t kind,
                               OnxipImageInfo* image) {
    return Forward<&OnxipCoreFuncs::SetPageData>("OnxipCommonSetPageData", page, pageInfo, stream, kind, image);
}

int32_t OnxipCommonGetPageData(uint32_t page, OnxipPageInfo* pageInfo, uint32_t stream, int32_t kind,
                               OnxipImageInfo* image) {
    return Forward<&OnxipCoreFuncs::GetPageData>("OnxipCommonGetPageData", page, pageInfo, stream, kind, image);
}

int32_t OnxipCommonGetPageDataEx(uint32_t page, OnxipPageInfo* pageInfo, uint32_t stream, int32_t kind,
                                 OnxipImageInfo* image, uint32_t grayFlags) {
    return Forward<&OnxipCoreFuncs::GetPageDataEx>("OnxipCommonGetPageDataEx", page, pageInfo, stream, kind, image,
                                                   grayFlags);
}

int32_t OnxipCommonSetIpunitParam(uint32_t pl, uint32_t ipCode, uint32_t paramId, const OnxipParamEntry* value,
                                  const OnxipIpunitExtInfo* extInfo) {
    return Forward<&OnxipCoreFuncs::SetIpunitParam>("OnxipCommonSetIpunitParam", pl, ipCode, paramId, value, extInfo);
}

int32_t OnxipCommonGetIpunitParam(uint32_t pl, uint32_t ipCode, uint32_t paramId, OnxipParamEntry* value,
                                  const OnxipIpunitExtInfo* extInfo) {
    return Forward<&OnxipCoreFuncs::GetIpunitParam>("OnxipCommonGetIpunitParam", pl, ipCode, paramId, value, extInfo);
}

int32_t OnxipCommonWriteToIpProc(uint32_t pl, void* packet, uint32_t length) {
    return Forward<&OnxipCoreFuncs::WriteToIpProc>("OnxipCommonWriteToIpProc", pl, packet, length);
}

int32_t OnxipCommonReadFromIpProc(uint32_t pl, void* buffer, uint32_t length) {
    return Forward<&OnxipCoreFuncs::ReadFromIpProc>("OnxipCommonReadFromIpProc", pl, buffer, length);
}

int32_t OnxipCommonCountupPages(uint32_t pl, uint32_t ignored, uint32_t page, uint32_t order, uint32_t* count) {
    return Forward<&OnxipCoreFuncs::CountupPages>("OnxipCommonCountupPages", pl, ignored, page, order, count);
}

int32_t OnxipCommonSetPipelineParam(uint32_t pl, const OnxipPipelineParam* param) {
    return Forward<&OnxipCoreFuncs::SetPipelineParam>("OnxipCommonSetPipelineParam", pl, param);
}

int32_t OnxipCommonGetPipelineParam(uint32_t pl, OnxipPipelineParam* param) {
    return Forward<&OnxipCoreFuncs::GetPipelineParam>("OnxipCommonGetPipelineParam", pl, param);
}
