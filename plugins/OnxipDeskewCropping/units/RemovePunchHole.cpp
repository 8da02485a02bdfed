// The punch-hole unit covers the punch holes of the page's colour, grey and
// (late in the pipeline) black-and-white images in place, with the GorbCrop
// engine; a colour image covered drops the stream's grey image, which no
// longer matches it.
#include "plugins/OnxipDeskewCropping/units/RemovePunchHole.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/base/Text.h"
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/PluginState.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/PageCheckEntries.h"
#include "plugins/OnxipDeskewCropping/units/UnitImages.h"

#include <cstring>

namespace RemovePunchHole {

namespace {

using namespace onxdc;

// From this order on the black-and-white image exists and is covered too.
constexpr uint32_t kBinaryKindOrder = 0x40000;

}  // namespace

// Goes through the image kinds with colour first, because a covered colour image decides what
// happens to the grey one. The engine record is built afresh for each kind, and the first engine
// code other than 0 ends the loop.
int32_t RunPunchHoleRemove(const OnxipIpunitExtInfo* ext, uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit,
                           const OnxipPageInfo& record, int32_t mode) {
    const uint32_t stream = StreamOf(ext);
    char model[kModelTextSize];
    ReadModelText(pl, ext, model);
    const bool outputKindsOnly = ReadUnitParam(pl, ONXIP_PARAM_PUNCH_HOLE_OUTPUT_KINDS_ONLY, ext) == 1;
    const uint32_t mask = record.streams[stream].outputKindMask;
    bool colourDone = false;
    for (int32_t kind : {ONXIP_KIND_COLOR, ONXIP_KIND_GRAY, ONXIP_KIND_MONO}) {
        // The black-and-white kind is last in the list, so leaving the loop here skips nothing
        // else.
        if (kind == ONXIP_KIND_MONO && unit->order < kBinaryKindOrder) break;
        // Bit number kind of the stream's output mask tells whether that kind is to be put out;
        // the others are left uncovered when the parameter asks for it.
        if (outputKindsOnly && !(mask & (1u << kind))) continue;
        // The grey image was dropped along with the covered colour image, so there is none to work
        // on.
        if (kind == ONXIP_KIND_GRAY && colourDone) continue;
        OnxipImageInfo image{};
        const int32_t read = ReadPageImage(page, stream, kind, &image);
        // A kind the page does not have is passed over, while another read error, or an image
        // without pixels, ends the unit.
        if (read == ONXIP_ERR_NO_IMAGE) continue;
        if (read != ONXIP_OK) return read;
        // The engine record points at the page image's own pixels, which is why no image is stored
        // after the call.
        gorbcrop::GorbImageInfo input = ToGorbImage(image);
        gorbcrop::GorbPunchParam param{};
        param.size = sizeof param;
        // The document has to be looked for in the image just when the page is still waiting to be
        // cropped.
        param.findDocument = PageCropState(record) == kCropToDo ? 1 : 0;
        param.fillColor = mode == 1 ? gorbcrop::kFillWhite : gorbcrop::kFillAroundHole;
        param.feeder = PageSource(record) == kSourceFlatbed ? 0 : 1;
        param.searchWidth = 0xFFFF;
        param.ignoreLength = 0xFFFF;
        param.word24 = 64;
        plat::CopyPadded(param.model, sizeof param.model, EngineModelText(model));
        param.lutKind = 3;
        param.lutSet = DefaultLutSet;
        const int32_t rc = gorbcrop::GorbCrp_PunchHoleRemove(&input, &param);
        OnxLog(rc != 0 ? ONXLOG_ERROR : ONXLOG_TRACE, "GorbCrp_PunchHoleRemove rc=%d", rc);
        // This code and the next end the whole loop and not just this kind: 0 for no outline, 1
        // for a page that is not cropped.
        if (rc == gorbcrop::kGorbNoOutline) return 0;
        if (rc == gorbcrop::kGorbNotCropped) return 1;
        if (rc == gorbcrop::kGorbNoMemory) return ONXIP_ERR_NO_MEMORY;
        if (rc != 0) return (rc & 0x7FF) | 0x800;
        // Decided by the depth of the image and not by its kind, so an 8-bit image leaves the
        // stream's grey image in place.
        if (image.bitsPerPixel == 24) {
            OnxipCommonSetPageData(page, nullptr, stream, ONXIP_KIND_GRAY, ONXIP_IMAGE_FREE);
            colourDone = true;
        }
    }
    return 0;
}

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    const int32_t mode = ReadUnitParam(pl, ONXIP_PARAM_PUNCH_HOLE_REMOVE, ext);
    if (mode == 0) return 1;
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    if (int32_t rc = OnxipCommonGetPageData(page, &record, StreamOf(ext), ONXIP_KIND_NONE, nullptr)) return rc;
    // Held until the return, so one lock spans the engine calls for all kinds.
    ScopedUnitLock lock(&GorbCropLock);
    return RunPunchHoleRemove(ext, pl, page, unit, record, mode);
}

}  // namespace RemovePunchHole
