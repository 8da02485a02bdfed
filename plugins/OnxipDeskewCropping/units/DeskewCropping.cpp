/*
 * Crops page images through two engines and keeps the page records in step with the stored images.
 * When the backing, the source or the engine setting calls for it, a single page goes through
 * GorbCrop under a lock and then to the advanced engine, which finds the crop done and adds only a
 * window cut or edge filling; other pages go to the advanced engine alone. The crop state in the
 * record carries this from one step to the next. The duplex path instead crops two pages in one
 * engine call and releases the parked front by storing its record.
 */
#include "plugins/OnxipDeskewCropping/units/DeskewCropping.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/base/Text.h"
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/PluginState.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/advanced/DeskewAndCropping.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/CropEntry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/CroppingLibrary.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/DuplexCropEntry.h"
#include "plugins/OnxipDeskewCropping/units/ClampImageSize.h"
#include "plugins/OnxipDeskewCropping/units/CropResults.h"
#include "plugins/OnxipDeskewCropping/units/OutputCallbacks.h"
#include "plugins/OnxipDeskewCropping/units/UnitImages.h"

#include <algorithm>
#include <cstring>

namespace DeskewCropping {

namespace {

using namespace onxdc;
using gorbcrop::GorbImageInfo;

// The error code of a page whose side the duplex crop was not asked for:
// ip code 2, unit error 56.
constexpr uint32_t kSideNotSelected = 0x23038;

int32_t ReadMainImage(uint32_t page, uint32_t stream, OnxipImageInfo* image) {
    return ReadPageImage(page, stream, ONXIP_KIND_SOURCE, image);
}

void SetCropOverUnder(const char* fn, uint32_t page, int32_t value) {
    OnxipCommonSetPageParamInt32(page, ONXIP_PAGE_PARAM_CROP_OVER_UNDER, value);
    OnxLog(ONXLOG_TRACE, "%s page=0x%04X ONXIP_PAGE_PARAM_CROP_OVER_UNDER=%d", fn, page, value);
}


// A margin of the GorbCrop settings: -(length / 10) in 0.1 mm, saturated so
// that a length beyond the 16-bit range still fails the settings check.
uint16_t MarginTenths(int32_t overUnder) {
    // The division comes first, so lengths from -9 to 9 give no margin and the negation cannot
    // overflow. A length of 57 gives 5, then -5, returned as 0xFFFB; a length of -400000 gives
    // 40000 and is cut to 32767.
    const int32_t tenths = std::clamp(-(overUnder / 10), -32768, 32767);
    return static_cast<uint16_t>(static_cast<int16_t>(tenths));
}

void FillCropHead(gorbcrop::GorbCropHead* h, int32_t size, int32_t cropMode, const OnxipPageInfo& record,
                  const char* model) {
    h->size = size;
    h->options = cropMode == 2 ? gorbcrop::kOptionTabCheck : 0;
    h->word8 = 0;
    h->fillColor = gorbcrop::kFillWhite;
    h->feeder = PageSource(record) != kSourceFlatbed ? 1 : 0;
    h->searchWidth = 0xFFFF;
    h->ignoreLength = 0xFFFF;
    h->word24 = 64;
    plat::CopyPadded(h->model, sizeof h->model, EngineModelText(model));
    h->notify = &NotifyOutImgInfo;
    h->lutKind = 3;
}

// The page's size limits, logged with the page-size limits they start from.
SizeLimits LimitsFor(const char* fn, uint32_t page, const OnxipImageInfo& image, bool useImageSize,
                     int32_t sensorOffset) {
    SizeLimits pageLimits{};
    const SizeLimits limits = ComputeSizeLimits(page, image, useImageSize, sensorOffset, &pageLimits);
    OnxLog(ONXLOG_TRACE, "%s width-max=%d height-max=%d", fn, static_cast<int>(pageLimits.width),
           static_cast<int>(pageLimits.height));
    return limits;
}

// The fixed-window cut of the advanced engine after a GorbCrop crop on a
// white backing: the page size at the area origin. 0 with the cut image in
// *image (the GorbCrop block freed), else the engine's error with both
// blocks freed.
int32_t CutFixedWindow(uint32_t page, const OnxipPageInfo& record, OnxipImageInfo* image) {
    SizeLimits pageSize{};
    advanced::AdvancedCropParam param = PaperWindowParam(page, record, image->dpi, &pageSize);
    param.flags = advanced::kCropKindFixedWindow;
    OnxipImageInfo out{};
    out.size = kOnxipImageInfoSize;
    const int32_t rc = advanced::DeskewAndCropping(image, &param, &out);
    // The engine wrote its result to a separate block, so the GorbCrop block goes before the error
    // check, on both paths. After an error CropPage calls FreeBlock on this pointer again, so
    // FreeBlock must leave it fit for a second call.
    FreeBlock(&image->data);
    if (rc != ONXIP_OK) {
        FreeBlock(&out.data);
        return rc;
    }
    *image = out;
    return ONXIP_OK;
}

// Replaces the page's main image by a cropped one (a colour image also
// drops the stream's grey image, made from the uncropped page).
int32_t StoreCroppedImage(uint32_t page, uint32_t stream, OnxipImageInfo* image) {
    // A successful store hands the block over to the page; after a failed one it is freed here.
    // Callers must not free it in either case.
    const int32_t rc = StoreMainImage(page, stream, image);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "DeskewCropping::StoreCroppedImage page=0x%08X SetPageData ec=0x%08X", page,
               static_cast<uint32_t>(rc));
        FreeBlock(&image->data);
        return rc;
    }
    if (image->bitsPerPixel == 24) OnxipCommonSetPageData(page, nullptr, stream, ONXIP_KIND_GRAY, ONXIP_IMAGE_FREE);
    return ONXIP_OK;
}

// Runs one of the two GorbCrop entries, chosen by the page's backing, and returns its raw code.
// The caller has to take over out->data, even after a failure, and map the code or replace it.
int32_t GorbCrop(const char* fn, uint32_t page, const OnxipPageInfo& record, const char* model, int32_t cropMode,
                 int32_t overUnder, int32_t sensorOffset, int32_t secondOffset, const OnxipImageInfo& input,
                 const SizeLimits& limits, GorbImageInfo* out) {
    GorbImageInfo in = ToGorbImage(input);
    int32_t rc;
    const char* entry;
    if (PageBackground(record) == kBackgroundWhite) {
        // Without the cropping library the page cannot be cropped.
        if (gorbcrop::LoadTz4Crppr() != ONXIP_OK) return gorbcrop::kGorbNotCropped;
        gorbcrop::GorbCropWBParam wb{};
        FillCropHead(&wb.head, gorbcrop::kGorbCropWBParamSize, cropMode, record, model);
        wb.side = PageSide(record) == 0 ? 1 : 2;
        wb.sensorOffset = static_cast<int16_t>(sensorOffset / 10);
        wb.secondOffset = static_cast<int16_t>(secondOffset / 10);
        entry = "GorbCrpWB_CropAll";
        rc = gorbcrop::GorbCrpWB_CropAll(out, &in, &wb);
    } else {
        gorbcrop::GorbCropParam param{};
        FillCropHead(&param.head, gorbcrop::kGorbCropParamSize, cropMode, record, model);
        param.lutSet = DefaultLutSet;
        const uint16_t margin = MarginTenths(overUnder);
        // One word carries the margin twice, in its high and low halves: 0xFFFB gives 0xFFFBFFFB.
        // The cast to 32 bits has to come before the shift, because a 16-bit value would be
        // promoted to signed int and overflow.
        param.marginWords[0] = static_cast<uint32_t>(margin) << 16 | margin;
        param.marginWords[1] = param.marginWords[0];
        gorbcrop::GorbCropInfo info{};
        entry = "GorbCrp_CropAll2";
        rc = gorbcrop::GorbCrp_CropAll2(&param, &info, &in, out, &limits);
    }
    const bool failed = rc != 0 && rc != gorbcrop::kGorbNotCropped;
    OnxLog(failed ? ONXLOG_ERROR : ONXLOG_TRACE,
           "%s %s rc=%d Width:%d->%d Height:%d->%d Address:0x%08X->0x%08X Size:%d->%d", fn, entry, rc, in.width,
           out->width, in.height, out->height, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in.data)),
           static_cast<uint32_t>(reinterpret_cast<uintptr_t>(out->data)), static_cast<int>(in.dataSize),
           static_cast<int>(out->dataSize));
    if (rc == 0 && PageBackground(record) != kBackgroundWhite) SetCropOverUnder(fn, page, overUnder);
    return rc;
}

}  // namespace

// Tries GorbCrop, falls back to the whole image for a fixed window, then stores either the cropped
// image or the old one clamped to the limits. Only a page already cropped returns without storing
// the record; even a failed image read reaches that store, with its error as the result.
int32_t CropPage(const OnxipIpunitExtInfo* ext, const char* model, uint32_t pl, uint32_t page,
                 OnxipPageInfo* record, int32_t cropMode, int32_t sensorOffset, int32_t secondOffset) {
    static const char* const kFn = "DeskewCropping::CropPage";
    if (PageCropState(*record) == kCropDone) return 0;
    const uint32_t stream = StreamOf(ext);
    OnxipImageInfo input{};
    int32_t result = ReadMainImage(page, stream, &input);
    if (result == ONXIP_OK) {
        const int32_t cropFlags = ReadUnitParam(pl, ONXIP_PARAM_CROP_FLAGS, ext);
        const int32_t overUnder = ReadUnitParam(pl, ONXIP_PARAM_OVER_UNDER_CROP_LENGTH, ext);
        const bool fixedWindow = (cropFlags & kCropKindMask) == kCropKindFixedWindow;
        const bool useImageSize = ReadUnitParam(pl, ONXIP_PARAM_CONTENTS_DESKEW, ext) == 1 || fixedWindow;
        const SizeLimits limits = LimitsFor(kFn, page, input, useImageSize, sensorOffset);

        GorbImageInfo out{};
        int32_t engine = GorbCrop(kFn, page, *record, model, cropMode, overUnder, sensorOffset, secondOffset, input,
                                  limits, &out);
        // From here the block the engine's call-back made belongs to cropped.
        OnxipImageInfo cropped = FromGorbOutput(input, out);
        // A fixed window does not need the document: the page goes on whole.
        if (engine != 0 && engine != gorbcrop::kGorbNoMemory && fixedWindow) {
            FreeBlock(&cropped.data);
            cropped = input;
            // The copied descriptor still points at the input's pixels. Clearing the pointer keeps
            // the two apart, so that the FreeBlock call after a failed allocation cannot release
            // the input block.
            cropped.data = nullptr;
            if (OnxipCommonAllocMem(&cropped.data, input.dataSize) != ONXIP_OK || !cropped.data) {
                engine = gorbcrop::kGorbNoMemory;
            } else {
                std::memcpy(cropped.data, input.data, input.dataSize);
                // The copy counts as a successful crop from here on, so the page is marked done
                // and, on a white backing, still gets its window cut.
                engine = 0;
            }
        }
        if (engine == 0 && PageBackground(*record) == kBackgroundWhite && fixedWindow)
            engine = CutFixedWindow(page, *record, &cropped);
        if (engine == 0) {
            PageCropState(*record) = kCropDone;
            result = StoreCroppedImage(page, stream, &cropped);
            if (result == ONXIP_OK) SetCropOverUnder(kFn, page, overUnder);
        } else {
            // Reached after an engine failure, a failed copy or a failed window cut. The page
            // keeps its uncropped image, replaced only when ClampImageSize returns 0; the mapped
            // engine code stays the result whatever that store gives.
            FreeBlock(&cropped.data);
            if (ClampImageSize(limits.width, &input, limits.height) == 0) StoreMainImage(page, stream, &input);
            result = MapGorbCropResult(engine, &PageCropState(*record));
        }
    }
    OnxipCommonSetPageData(page, record, stream, ONXIP_KIND_NONE, nullptr);
    return result;
}

// Makes one engine call for both pages, then settles each record in a loop. Index 0 is the front
// and 1 the back throughout. The return value answers for the page in phase PROC; the other page's
// outcome is told only by its stored record.
int32_t CropPageDuplex(OnxipPageInfo* frontRecord, const char* model, uint32_t pl, uint32_t frontPage,
                       uint32_t backPage, OnxipPageInfo* backRecord, int32_t cropMode, int32_t cropSides,
                       int32_t sensorOffset, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "DeskewCropping::CropPageDuplex";
    const uint32_t stream = StreamOf(ext);
    const uint32_t order = unit->order;
    OnxipPageInfo front = *frontRecord;
    // The front is worked on in a copy that starts as failed. When memory runs out, the loop below
    // leaves crop states alone, so the front is stored as failed while the back keeps the state it
    // came with.
    PageCropState(front) = kCropFailed;

    OnxipPageInfo* records[2] = {&front, backRecord};
    const uint32_t pages[2] = {frontPage, backPage};
    OnxipImageInfo inputs[2]{};
    GorbImageInfo engineInputs[2]{};
    for (int i = 0; i < 2; ++i) {
        if (int32_t rc = ReadMainImage(pages[i], stream, &inputs[i])) return rc;
        engineInputs[i] = ToGorbImage(inputs[i]);
    }
    const int32_t overUnder = ReadUnitParam(pl, ONXIP_PARAM_OVER_UNDER_CROP_LENGTH, ext);
    gorbcrop::GorbDupCropBlock block{};
    FillCropHead(&block.front.head, gorbcrop::kGorbCropParamSize, cropMode, front, model);
    block.front.lutSet = DefaultLutSet;
    const uint16_t margin = MarginTenths(overUnder);
    block.front.marginWords[0] = static_cast<uint32_t>(margin) << 16 | margin;
    block.front.marginWords[1] = block.front.marginWords[0];
    // The copy must come after the head and margins are complete. The back therefore runs with the
    // front's feeder setting too.
    block.back = block.front;
    // cropSides is a bit mask, 1 for the front and 2 for the back, while the engine takes an
    // index: 1 gives 0, 2 gives 1 and 3 gives 2.
    block.sides = cropSides == 1 ? 0 : cropSides == 2 ? 1 : 2;

    const SizeLimits limits = ComputeSizeLimits(frontPage, inputs[1], false, sensorOffset, nullptr);
    OnxLog(ONXLOG_TRACE, "%s width-max=%d height-max=%d", kFn, static_cast<int>(limits.width),
           static_cast<int>(limits.height));

    GorbImageInfo outputs[2]{};
    const GorbImageInfo* const in[2] = {&engineInputs[0], &engineInputs[1]};
    const int32_t engine = gorbcrop::GorbCrp_DupCropAll(&limits, in, &block, outputs);
    OnxLog(engine == 0 || engine == gorbcrop::kGorbNotCropped ? ONXLOG_TRACE : ONXLOG_ERROR,
           "%s GorbCrp_DupCropAll rc=%d", kFn, engine);

    const auto selected = [&](int i) { return (cropSides & (1 << i)) != 0; };
    int32_t result = 0;
    if (engine != 0) {
        for (GorbImageInfo& out : outputs)
            if (out.data) OnxipCommonFreeMem(out.data);
        result = engine == gorbcrop::kGorbNotCropped ? 1 : engine == gorbcrop::kGorbNoMemory ? ONXIP_ERR_NO_MEMORY
                                                                                           : engine + 2058;
        for (int i = 0; i < 2; ++i) {
            OnxipPageInfo& r = *records[i];
            if (result != 0 && result != ONXIP_ERR_NO_MEMORY) PageCropState(r) = kCropFailed;
            // A page in phase PROC is answered through the return value and keeps its phase. The
            // parked front is in WAIT_NEXT, so it has to be released by moving it to WAIT.
            const bool carried = r.phase == ONXIP_PHASE_PROC;
            if (selected(i)) {
                // Engine code 3 gives result 2061, which is 0x80D, and so a page code of 0x2380D.
                // Result 1 writes no code.
                if (result > 16) r.resultCode = (static_cast<uint32_t>(result) & 0xFFF) | 0x23000;
                if (!carried) {
                    r.phase = ONXIP_PHASE_WAIT;
                    PageOrderReached(r) = result == ONXIP_ERR_NO_MEMORY ? order : order + 1;
                }
            } else {
                // If the page comes back, DeskewCropDuplex::Process recognises it by its failed
                // crop state and the low 12 bits, 0x38 or 56, and answers 2.
                r.resultCode = kSideNotSelected;
                if (!carried) {
                    r.phase = ONXIP_PHASE_WAIT;
                    PageOrderReached(r) = order;
                } else if (result != ONXIP_ERR_NO_MEMORY) {
                    // The front was handled in the first pass, so changing result now cannot
                    // affect it. With the back handled first, a front that failed with 2061 would
                    // see 2 and store no error code.
                    result = 2;
                }
            }
            // Other threads see the new phase only through this store, so every field must be set
            // before it.
            OnxipCommonSetPageData(pages[i], &r, stream, ONXIP_KIND_NONE, nullptr);
        }
        *frontRecord = front;
        return result;
    }
    // With cropSides 1 the front is stored cropped and moves to order + 1, while the back keeps
    // its image, is marked failed with code 56 and makes the unit return 2.
    for (int i = 0; i < 2; ++i) {
        OnxipPageInfo& r = *records[i];
        const bool carried = r.phase == ONXIP_PHASE_PROC;
        if (selected(i)) {
            OnxipImageInfo cropped = FromGorbOutput(inputs[i], outputs[i]);
            if (StoreMainImage(pages[i], stream, &cropped) != ONXIP_OK) {
                FreeBlock(&cropped.data);
            } else if (cropped.bitsPerPixel == 24) {
                OnxipCommonSetPageData(pages[i], nullptr, stream, ONXIP_KIND_GRAY, ONXIP_IMAGE_FREE);
            }
            SetCropOverUnder(kFn, pages[i], overUnder);
            PageCropState(r) = kCropDone;
            if (!carried) {
                r.phase = ONXIP_PHASE_WAIT;
                PageOrderReached(r) = order + 1;
            }
        } else {
            PageCropState(r) = kCropFailed;
            r.resultCode = kSideNotSelected;
            if (carried) {
                result = 2;
            } else {
                r.phase = ONXIP_PHASE_WAIT;
                PageOrderReached(r) = order;
            }
        }
        OnxipCommonSetPageData(pages[i], &r, stream, ONXIP_KIND_NONE, nullptr);
    }
    *frontRecord = front;
    return result;
}

// Collects up to two jobs, a crop or window cut plus edge filling, into one parameter block and
// runs the engine once for them. The crop state read at the start decides which: a page left done
// by CropPage is not cropped again.
int32_t AdvancedCropPage(uint32_t pl, OnxipPageInfo* record, int32_t cropMode, int32_t sensorOffset,
                         const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "DeskewCropping::AdvancedCropPage";
    const uint32_t page = record->pageId;
    const uint32_t stream = StreamOf(ext);
    OnxipImageInfo input{};
    if (int32_t rc = ReadMainImage(page, stream, &input)) return rc;

    const int32_t cropFlags = ReadUnitParam(pl, ONXIP_PARAM_CROP_FLAGS, ext);
    int32_t fill = ReadUnitParam(pl, ONXIP_PARAM_TORN_EDGE_FILL, ext);
    if (fill != 0) {
        const int32_t mode = ReadUnitParam(pl, ONXIP_PARAM_TORN_EDGE_FILL_MODE, ext);
        // A nonzero mode replaces the switch value, so fill 1 with mode 2 gives 2; with fill 0 the
        // mode is never read.
        if (mode != 0) fill = mode;
    }
    const int32_t contentsDeskew = ReadUnitParam(pl, ONXIP_PARAM_CONTENTS_DESKEW, ext);
    const SizeLimits limits = LimitsFor(kFn, page, input, contentsDeskew == 1, sensorOffset);
    const int32_t dpi = input.dpi;
    const uint8_t cropState = PageCropState(*record);

    advanced::AdvancedCropParam param{};
    param.pageFlags = (cropState == kCropToDo ? advanced::kPageBackgroundCancel : 0) |
                      (PageSource(*record) == kSourceFlatbed ? advanced::kPageFlatbed : 0) |
                      (PageBackground(*record) == kBackgroundWhite ? 0x4u : 0);
    param.outWidth = PagePixels(page, ONXIP_PAGE_PARAM_WIDTH, dpi);
    param.outHeight = PagePixels(page, ONXIP_PAGE_PARAM_LENGTH, dpi);
    param.sizeWord = 1;
    param.offsetX = PagePixels(page, ONXIP_PAGE_PARAM_AREA_LEFT, dpi);
    param.offsetY = PagePixels(page, ONXIP_PAGE_PARAM_AREA_TOP, dpi);
    const int32_t overUnder = ReadUnitParam(pl, ONXIP_PARAM_OVER_UNDER_CROP_LENGTH, ext);
    if (cropState == kCropDone) SetCropOverUnder(kFn, page, overUnder);

    int32_t work = 0;
    bool cropRequest = false;
    if (cropState != kCropDone && cropMode != 0) {
        param.flags |= (cropMode == 2 ? advanced::kFlagTabCheck : 0) | (cropFlags & 3) |
                       ((cropFlags & 4) ? advanced::kFlagInnerRectangle : 0);
        if (overUnder != 0) {
            param.flags |= advanced::kFlagMargins;
            // This engine takes the length as it is, the same on all four edges, without the sign
            // change and division of MarginTenths.
            std::fill(param.margins, param.margins + 4, overUnder);
        }
        cropRequest = true;
        ++work;
    }
    if (cropState == kCropDone && (cropFlags & kCropKindMask) == kCropKindFixedWindow && contentsDeskew == 0) {
        param.flags |= advanced::kCropKindFixedWindow;
        ++work;
    }
    if (fill != 0 && !(PageStateFlags(*record) & kStateTornEdgesFilled)) {
        param.flags |= advanced::kFlagEdgeFill;
        param.tornEdgeMode = fill == 1 ? 1 : fill == 2 ? 2 : 3;
        ++work;
    }
    // Without this exit the engine would run with no job and its output would replace the page
    // image.
    if (work == 0) return 0;

    param.notifyOutImageInfo = &AdvancedCropping::NotifyOutImageInfo;
    // The context is the address of a local, so it is valid for the engine call below and must not
    // be kept.
    param.notifyContext = &limits;
    OnxipImageInfo out{};
    out.size = kOnxipImageInfoSize;
    int32_t rc = advanced::DeskewAndCropping(&input, &param, &out);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s DeskewAndCropping ec=0x%08X", kFn, static_cast<uint32_t>(rc));
        FreeBlock(&out.data);
        if ((param.flags & 0x2) && ClampImageSize(limits.width, &input, limits.height) == 0)
            StoreMainImage(page, stream, &input);
    } else {
        rc = StoreCroppedImage(page, stream, &out);
        if (rc == ONXIP_OK) SetCropOverUnder(kFn, page, overUnder);
    }

    const OnxipPageInfo before = *record;
    // A page that only had edges filled or a window cut keeps its crop state, even when the engine
    // failed.
    if (cropRequest) {
        if (rc == ONXIP_OK)
            PageCropState(*record) = kCropDone;
        else if (rc != ONXIP_ERR_NO_MEMORY)
            PageCropState(*record) = kCropFailed;
    }
    // Set whatever rc is, so a filling that failed is not tried again on this page.
    if (param.flags & advanced::kFlagEdgeFill) PageStateFlags(*record) |= kStateTornEdgesFilled;
    if (PageCropState(*record) != PageCropState(before) ||
        PageStateFlags(*record) != PageStateFlags(before))
        OnxipCommonSetPageData(page, record, stream, ONXIP_KIND_NONE, nullptr);
    return rc;
}

int32_t Process(const OnxipIpunitExtInfo* ext, uint32_t pl, uint32_t page) {
    static const char* const kFn = "DeskewCropping::Process";
    const int32_t cropMode = ReadUnitParam(pl, ONXIP_PARAM_CROP_MODE, ext);
    if (cropMode == 0) return 1;
    const uint32_t stream = StreamOf(ext);
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    if (int32_t rc = OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr)) return rc;
    // A failed state is only logged. Both crop paths then try the page again, since they skip only
    // pages marked kCropDone.
    if (PageCropState(record) == kCropFailed) OnxLog(ONXLOG_ERROR, "%s CROP_ERROR page=0x%08X", kFn, page);
    if (PageCarrierState(record) > 1) return 1;

    char model[kModelTextSize];
    ReadModelText(pl, ext, model);
    const bool back = PageSide(record) == 1;
    const int32_t sensorOffset = ReadDevParam(model, back ? 2 : 1);
    const int32_t secondOffset = ReadDevParam(model, back ? 4 : 3);
    const int32_t errorReport = ReadUnitParam(pl, ONXIP_PARAM_CROP_ERROR_REPORT, ext);
    const int32_t engine = ReadUnitParam(pl, ONXIP_PARAM_CROP_ENGINE, ext);

    int32_t rc;
    if (PageBackground(record) == kBackgroundWhite || PageSource(record) == kSourceFlatbed || engine == 1) {
        {
            // The inner block ends the lock before the advanced engine runs; only CropPage needs
            // it.
            ScopedUnitLock lock(&GorbCropLock);
            rc = CropPage(ext, model, pl, page, &record, cropMode, sensorOffset, secondOffset);
        }
        // CropPage has updated the same record, so the advanced step sees the crop done. Any other
        // result ends here; otherwise the advanced engine would try to crop a page that GorbCrop
        // had just failed on.
        if (rc == 0) rc = AdvancedCropPage(pl, &record, cropMode, sensorOffset, ext);
    } else {
        rc = AdvancedCropPage(pl, &record, cropMode, sensorOffset, ext);
    }
    return FilterCropResult(rc, errorReport);
}

}  // namespace DeskewCropping
