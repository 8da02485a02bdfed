// The duplex unit pairs the two pages of a sheet across worker threads: a
// front page is parked at the unit (Wait(Next)) until its back page
// arrives; the back page's thread crops both and releases the front. A
// front whose back never came is released by the next front page and left
// to the single-page unit.
#include "plugins/OnxipDeskewCropping/units/DeskewCropDuplex.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/base/Time.h"
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/PluginState.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/units/DeskewCropping.h"

namespace DeskewCropDuplex {

namespace {

using namespace onxdc;

constexpr const char* kDeskewCropDuplexFn = "DeskewCropDuplex::Process";
constexpr uint32_t kDeskewCropDuplexPollMs = 10;
constexpr uint32_t kSideNotSelectedCode = 56;

int32_t DeskewCropDuplexReadRecord(uint32_t page, uint32_t stream, OnxipPageInfo* record) {
    *record = OnxipPageInfo{};
    record->size = kOnxipPageInfoSize;
    return OnxipCommonGetPageData(page, record, stream, ONXIP_KIND_NONE, nullptr);
}

// A partner that can no longer come to this unit: finished, gone, failed or
// already past it.
bool PartnerLeft(const OnxipPageInfo& partner, uint32_t order) {
    return partner.phase >= ONXIP_PHASE_DONE || PageOrderReached(partner) > order;
}

int32_t PairWithFront(uint32_t pl, uint32_t page, OnxipPageInfo* record, const OnxipIpunitEntry* unit,
                      const OnxipIpunitExtInfo* ext, const char* model, int32_t cropMode, int32_t cropSides) {
    const uint32_t stream = StreamOf(ext);
    const uint32_t order = unit->order;
    const uint32_t partnerPage = PagePartner(*record);
    OnxipPageInfo partner{};
    for (;;) {
        if (int32_t rc = DeskewCropDuplexReadRecord(partnerPage, stream, &partner)) {
            OnxLog(ONXLOG_TRACE, "%s page=0x%08X pre-page=0x%08X ec=0x%08X", kDeskewCropDuplexFn, page, partnerPage,
                   static_cast<uint32_t>(rc));
            return 1;
        }
        if (PageSide(partner) != 0) {
            OnxLog(ONXLOG_WARNING, "%s page=0x%08X pre-page=0x%08X side=%d", kDeskewCropDuplexFn, page, partnerPage,
                   PageSide(partner));
            return 1;
        }
        if (PageOrderReached(partner) == order && partner.phase == ONXIP_PHASE_WAIT_NEXT) break;
        if (PartnerLeft(partner, order)) return 1;
        plat::Sleep(kDeskewCropDuplexPollMs);
    }
    OnxLog(kLogDetail, "%s ImageReady page=0x%08X Side=%d pre-page=0x%08X pre-page_Side=%d", kDeskewCropDuplexFn, page,
           PageSide(*record), partnerPage, PageSide(partner));
    PageOrderReached(partner) = order + 1;
    PageOrderReached(*record) = order + 1;
    const int32_t sensorOffset = ReadDevParam(model, 2);
    ScopedUnitLock lock(&GorbCropLock);
    return DeskewCropping::CropPageDuplex(&partner, model, pl, partnerPage, page, record, cropMode, cropSides,
                                          sensorOffset, unit, ext);
}

// The previous front page never got its back page: it is released to pass
// this unit and be cropped alone. Gives the previous page's side (0 when it
// has none or it cannot be read).
int32_t ReleaseLonelyFront(uint32_t page, const OnxipPageInfo& record, uint32_t stream, uint32_t order) {
    const uint32_t partnerPage = PagePartner(record);
    OnxipPageInfo partner{};
    if (!partnerPage || DeskewCropDuplexReadRecord(partnerPage, stream, &partner) != ONXIP_OK) return 0;
    if (PageSide(partner) != 0) return PageSide(partner);
    const char* message;
    if (partner.phase == ONXIP_PHASE_WAIT_NEXT && PageOrderReached(partner) == order) {
        message = "%s ErrorRecover Detect Prepage don't have Next         [page_info] Side=%d Pid=0x%08X "
                  "PrePid=0x%08X StateFlags=%X preStateFlag=%X";
    } else if (PageOrderReached(partner) > order) {
        return 0;
    } else {
        OnxLog(kLogDetail,
               "%s ErrorRecover Detect Prepage don't have Next => Wait [page_info] Side=%d Pid=0x%08X "
               "PrePid=0x%08X StateFlags=%X preStateFlag=%X",
               kDeskewCropDuplexFn, PageSide(record), page, partnerPage, PageStateFlags(record), PageStateFlags(partner));
        // Until it is parked here, or has left the run.
        while (partner.phase != ONXIP_PHASE_WAIT_NEXT) {
            if (partner.phase >= ONXIP_PHASE_DONE || PageOrderReached(partner) > order) return 0;
            plat::Sleep(kDeskewCropDuplexPollMs);
            if (DeskewCropDuplexReadRecord(partnerPage, stream, &partner) != ONXIP_OK) break;
        }
        message = "%s ErrorRecover Detect Prepage don't have Next =>      [page_info] Side=%d Pid=0x%08X "
                  "PrePid=0x%08X StateFlags=%X preStateFlag=%X";
    }
    PageStateFlags(partner) |= kStatePartnerMissing;
    partner.phase = ONXIP_PHASE_WAIT;
    OnxipCommonSetPageData(partnerPage, &partner, stream, ONXIP_KIND_NONE, nullptr);
    OnxLog(kLogDetail, message, kDeskewCropDuplexFn, PageSide(record), page, partnerPage, PageStateFlags(record),
           PageStateFlags(partner));
    return 0;
}

}  // namespace

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    const int32_t cropMode = ReadUnitParam(pl, ONXIP_PARAM_CROP_MODE, ext);
    const int32_t cropSides = ReadUnitParam(pl, ONXIP_PARAM_DUPLEX_CROP_SIDES, ext);
    if (cropMode == 0 || cropSides == 0) return 1;
    const uint32_t stream = StreamOf(ext);
    OnxipPageInfo record{};
    if (int32_t rc = DeskewCropDuplexReadRecord(page, stream, &record)) return rc;
    if (PageCropState(record) == kCropFailed && (record.resultCode & 0xFFF) == kSideNotSelectedCode) return 2;
    if (PageCropState(record) != kCropToDo || PageBackground(record) == kBackgroundWhite) return 1;

    char model[kModelTextSize];
    ReadModelText(pl, ext, model);
    const uint32_t order = unit->order;
    if (PageSide(record) == 1) {
        if (!PagePartner(record)) return 1;
        return PairWithFront(pl, page, &record, unit, ext, model, cropMode, cropSides);
    }
    if (PageSide(record) != 0 || (PageStateFlags(record) & kStatePartnerMissing)) return 1;
    // Back here uncropped after being parked: the run ended without a back
    // page, and the core released it. It goes on alone.
    if (PageStateFlags(record) & kStateWaitedForBack) {
        PageStateFlags(record) |= kStatePartnerMissing;
        OnxipCommonSetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
        return 1;
    }
    const int32_t partnerSide = ReleaseLonelyFront(page, record, stream, order);
    OnxLog(kLogDetail, "%s WaitNEXT page=0x%08X Side=%d pre-page=0x%08X pre-page_Side=%d", kDeskewCropDuplexFn, page,
           PageSide(record), PagePartner(record), partnerSide);
    record.phase = ONXIP_PHASE_WAIT_NEXT;
    PageOrderReached(record) = order;
    PageStateFlags(record) |= kStateWaitedForBack;
    OnxipCommonSetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    return 4;
}

}  // namespace DeskewCropDuplex
