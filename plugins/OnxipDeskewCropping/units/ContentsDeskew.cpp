// The contents-deskew unit straightens a page by the skew of its printed
// content, once per page, into a window of the paper size.
#include "plugins/OnxipDeskewCropping/units/ContentsDeskew.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/PluginState.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/advanced/ContentDeskew.h"
#include "plugins/OnxipDeskewCropping/units/OutputCallbacks.h"
#include "plugins/OnxipDeskewCropping/units/UnitImages.h"

namespace ContentsDeskew {

namespace {

using namespace onxdc;


}  // namespace

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "ContentsDeskew::Process";
    if (ReadUnitParam(pl, ONXIP_PARAM_CONTENTS_DESKEW, ext) == 0) return 1;
    if (ReadPageParam(page, ONXIP_PAGE_PARAM_CONTENTS_DESKEW_DONE) != 0) return 1;
    OnxipCommonSetPageParamInt32(page, ONXIP_PAGE_PARAM_CONTENTS_DESKEW_DONE, 1);
    const uint32_t stream = StreamOf(ext);
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    if (int32_t rc = OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr)) return rc;
    OnxipImageInfo image{};
    if (int32_t rc = ReadPageImage(page, stream, ONXIP_KIND_SOURCE, &image)) return rc;

    SizeLimits pageSize{};
    const advanced::AdvancedCropParam param = PaperWindowParam(page, record, image.dpi, &pageSize);
    OnxipImageInfo out{};
    out.size = kOnxipImageInfoSize;
    int32_t rc;
    {
        ScopedUnitLock lock(&ContentsDeskewLock);
        rc = advanced::ContentDeskew(image, &out, param);
    }
    OnxLog(rc != 0 ? ONXLOG_ERROR : ONXLOG_TRACE, "%s ContentsDeskew ec=0x%08X", kFn, static_cast<uint32_t>(rc));
    if (rc != 0) return rc;
    if (int32_t stored = StoreMainImage(page, stream, &out)) {
        FreeBlock(&out.data);
        return stored;
    }
    return 0;
}

}  // namespace ContentsDeskew
