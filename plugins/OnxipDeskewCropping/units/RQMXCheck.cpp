// The RQMX unit asks the GorbCrop engine whether the page's document was
// found with four clean sides and no folded corner; the answer goes to the
// page's RQMX state, and with RQMXAction a failed check marks the page (1)
// or fails it (2).
#include "plugins/OnxipDeskewCropping/units/RQMXCheck.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/base/Text.h"
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/PluginState.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/PageCheckEntries.h"
#include "plugins/OnxipDeskewCropping/units/UnitImages.h"

#include <cstring>

namespace RQMXCheck {

namespace {

using namespace onxdc;

// The states stored in the page record. 0 is not among them: Process takes it to mean that the
// page has not been checked yet.
constexpr uint8_t kRqmxPassed = 1, kRqmxFailed = 2, kRqmxNotRun = 3;
constexpr int32_t kPageFailed = 115;

// Each way out of RunRQMXCheck goes through here, so the record is stored with a non-zero state
// even when the image could not be read or the engine failed.
int32_t Finish(uint32_t page, uint32_t stream, OnxipPageInfo* record, uint8_t state, int32_t result) {
    PageRqmxState(*record) = state;
    OnxipCommonSetPageData(page, record, stream, ONXIP_KIND_NONE, nullptr);
    return result;
}

}  // namespace

int32_t RunRQMXCheck(const OnxipIpunitExtInfo* ext, OnxipPageInfo* record, uint32_t pl, uint32_t page) {
    const uint32_t stream = StreamOf(ext);
    OnxipImageInfo image{};
    if (int32_t rc = ReadPageImage(page, stream, ONXIP_KIND_SOURCE, &image))
        return Finish(page, stream, record, kRqmxNotRun, rc);
    char model[kModelTextSize];
    ReadModelText(pl, ext, model);
    const gorbcrop::GorbImageInfo input = ToGorbImage(image);
    gorbcrop::GorbRQMXParam param{};
    param.size = sizeof param;
    // The engine is told whether the page has already been cropped, since that decides if the
    // image edges are the document's edges.
    param.notCropped = PageCropState(*record) == kCropDone ? 0 : 1;
    param.feeder = PageSource(*record) == kSourceFlatbed ? 0 : 1;
    param.searchWidth = 0xFFFF;
    param.ignoreLength = 0xFFFF;
    param.word16 = 64;
    plat::CopyPadded(param.model, sizeof param.model, EngineModelText(model));
    param.lutKind = 3;
    param.lutSet = DefaultLutSet;
    const int32_t rc = gorbcrop::GorbCrp_RQMX(&input, &param);
    // A failed check is an answer about the page and not an engine error, so it is logged as a
    // trace.
    OnxLog(rc == 0 || rc == gorbcrop::kGorbRqmxFailed ? ONXLOG_TRACE : ONXLOG_ERROR, "GorbCrp_RQMX rc=%d", rc);
    if (rc == 0) return Finish(page, stream, record, kRqmxPassed, 0);
    if (rc == gorbcrop::kGorbRqmxFailed) return Finish(page, stream, record, kRqmxFailed, 0);
    if (rc == gorbcrop::kGorbNoMemory) return Finish(page, stream, record, kRqmxNotRun, ONXIP_ERR_NO_MEMORY);
    // Folds other engine codes into 0x800 to 0xFFF, clear of the small result codes: -5 gives
    // 0x7FB | 0x800 = 0xFFB.
    return Finish(page, stream, record, kRqmxNotRun, (rc & 0x7FF) | 0x800);
}

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    if (ReadUnitParam(pl, ONXIP_PARAM_RQMX_CHECK, ext) == 0) return 1;
    const int32_t action = ReadUnitParam(pl, ONXIP_PARAM_RQMX_ACTION, ext);
    const uint32_t stream = StreamOf(ext);
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    if (int32_t rc = OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr)) return rc;
    // A page is checked once. The "not run" state counts as well, so a check that ended in an
    // error is not repeated.
    if (PageRqmxState(record) != 0) return 1;
    int32_t result;
    {
        // The lock covers the engine call and the storing of the state, and is released before the
        // action is carried out.
        ScopedUnitLock lock(&GorbCropLock);
        result = RunRQMXCheck(ext, &record, pl, page);
    }
    // A failed check comes back as result 0, so it is told from a passed one by the state in the
    // record; results above 16 are errors and go straight back.
    if (result > 16 || PageRqmxState(record) != kRqmxFailed || action == 0) return result;
    // The unit's code goes above the low 16 bits: ip code 0x003 gives 0x00033072.
    record.resultCode = (unit->ipCode & 0xFFFu) << 16 | 0x3072;
    // The record was stored once with the state; it is stored again to add the result code.
    OnxipCommonSetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    return action == 2 ? kPageFailed : 1;
}

}  // namespace RQMXCheck
