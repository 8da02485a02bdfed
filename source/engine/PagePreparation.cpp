// Page preparation: the page record, the raw image record and the page
// parameters with which a raw page enters the main pipeline, and the
// digital endorser's block and text.
#include "source/engine/ScanEngine.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/Refdat.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/DataSourceServices.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/PipelineBinding.h"

#include "companions/twqtwrap/EndorserString.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using engine_caps::ReadNumber;

// Turns a raw page into the page record and image record that the pipeline takes. Two entry points
// reduce their record types to a common view and share one method, which fills the page record
// from device items, the engine's snapshot and capabilities, then passes the settled resolution to
// the geometry step. That step sends paper and frame parameters, picks width and height by scan
// mode and clamps them to the bytes present. The order matters, as the geometry reads the deskew
// code stored earlier. A result of 1 means failure.
constexpr TW_UINT16 kOutputFramesA06D = 0xA06D;
constexpr TW_UINT16 kCropModeA05B = 0xA05B;

// The endorser block handed to the pipeline by pointer.
struct EndorserBlock {
    // A four-byte size, two four-byte offsets and two single bytes put the text at offset 14, and
    // 14 + 1066 makes 1080 bytes without padding. A change of field order or type shifts what the
    // pipeline reads, so the asserts below must keep holding.
    uint32_t size;
    int32_t yOffset;
    int32_t xOffset;
    uint8_t kind;
    uint8_t zero;
    char text[1066];
};
static_assert(sizeof(EndorserBlock) == kOnxipEndorserInfoSize);
static_assert(offsetof(EndorserBlock, text) == kOnxipEndorserTextOffset);

// Goes from 1/1200 inch to thousandths of a centimetre. The added 0.0005 cm is half a unit, so the
// truncating cast rounds a non-negative length to the nearest: 100 is 0.21167 cm and gives 212,
// where Length1000Truncated gives 211.
int32_t Length1000(float length1200) {
    return static_cast<int32_t>((ConvertUnits(length1200, UNITS_1200DPI, TWUN_CENTIMETERS, 1200.0f) + 0.0005f) *
                                1000.0f);
}

// An item counts when the device both lists it and marks it TWRC_SUCCESS. Otherwise value keeps
// its old content, and since PreparePage reuses one variable for several items, it may be read
// only after a true result.
bool DeviceItem(const TW_EXTIMAGEINFO* ext, TW_UINT16 id, TW_UINTPTR& value) {
    const int at = FindExtImageInfo(id, ext);
    if (at < 0 || ext->Info[at].ReturnCode != TWRC_SUCCESS) return false;
    value = ext->Info[at].Item;
    return true;
}

bool SensesMediumModel(TW_UINT16 id) {
    static constexpr TW_UINT16 kIds[] = {3, 5, 7, 9, 12, 13, 16, 23, 37, 39, 47};
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

}  // namespace

int CScanEngine::PreparePageRecord(uint32_t page, const RawPageRecord& raw, OnxipPageInfo* info,
                                   OnxipImageInfo* image, EngineError* err) {
    const RawPageView view{raw.head.sequence, raw.dataKind,  raw.dataLength,  raw.imageBuffer,
                           raw.imageInfo,     raw.extInfo,   raw.bytesPerLine};
    return PreparePage(page, view, false, info, image, err);
}

int CScanEngine::PrepareAssistPageRecord(uint32_t page, const AssistRawPageRecord& raw, OnxipPageInfo* info,
                                         OnxipImageInfo* image, EngineError* err) {
    const RawPageView view{raw.head.sequence, raw.dataKind,  raw.dataLength,  raw.imageBuffer,
                           raw.imageInfo,     raw.extInfo,   raw.bytesPerLine};
    return PreparePage(page, view, true, info, image, err);
}

int CScanEngine::PreparePage(uint32_t page, const RawPageView& raw, bool assisted, OnxipPageInfo* info,
                             OnxipImageInfo* image, EngineError* err) {
    EngineError local{};
    EngineError& e = err ? *err : local;
    const OnxipEntryTable& api = OnxipEntries();
    const TW_EXTIMAGEINFO* ext = raw.extInfo;
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    // 1. (the device's adjustment values: main pipeline only)
    *info = OnxipPageInfo{};
    info->size = kOnxipPageInfoSize;
    info->hostPageKey = raw.sequence;
    TW_UINTPTR v = 0;
    if (!assisted && DeviceItem(ext, 0x8803, v)) {
        std::memcpy(info->bytes104 + 4, &v, 4);   // page bytes 108
        std::memcpy(info->bytes104 + 12, &v, 4);  // page bytes 116
    }
    if (!assisted && DeviceItem(ext, 0x8804, v)) {
        std::memcpy(info->bytes104 + 8, &v, 4);   // page bytes 112
        std::memcpy(info->bytes104 + 16, &v, 4);  // page bytes 120
    }
    // 2.
    bool senseMedium = false;
    // senseMedium is filled here and tested again in step 3, so this read can't move below it.
    // Models outside the list leave it false.
    if (SensesMediumModel(id) && engine_caps::ReadBool(owner, CAP_AUTOMATICSENSEMEDIUM, senseMedium) && senseMedium)
        info->bytes61[0] = flatbedSensed ? 2 : 1;
    // 3.
    if (DeviceItem(ext, TWEI_PAGESIDE, v)) {
        if (v == 1) {
            info->side = SensesMediumModel(id) && senseMedium && flatbedSensed && owner->getSettingMode() == 1 &&
                                 owner->getIndividualMode() == 2
                             ? 1
                             : 0;
        } else {
            info->side = 1;
            int32_t flip = 0;
            bool autoRotate = false;
            float rotation = 0;
            if (!ReadNumber(owner, ICAP_FLIPROTATION, flip) ||
                !engine_caps::ReadBool(owner, ICAP_AUTOMATICROTATE, autoRotate) ||
                !engine_caps::ReadFix32Any(owner, ICAP_ROTATION, rotation))
                return 1;
            if (flip == TWFR_FANFOLD && !autoRotate) {
                // This side is turned by a further half turn. A rotation of -90 becomes 270, plus
                // 180 is 450, reduced to 90, code 2; 0 gives 180, code 3; 180 gives exactly 360,
                // which is not reduced and shares code 1 with 0. Angles off the quarter turns give
                // 0.
                if (rotation < 0) rotation += 360;
                int a = static_cast<int>(rotation) + 180;
                if (a > 360) a %= 360;
                const uint8_t code = a == 0 || a == 360 ? 1 : a == 90 ? 2 : a == 180 ? 3 : a == 270 ? 4 : 0;
                info->bytes64[3] = code;  // page byte 67
            }
        }
    }
    // 4. page byte 62 is the cropping code, 64 the deskew code.
    uint8_t& cropping = info->bytes61[1];
    // Both names are references into the page record, so the assignments below write it directly.
    // BuildRawImageGeometry later tests this deskew code for 2 before it takes the device's size.
    uint8_t& deskew = info->bytes64[0];
    switch (snapshot.internalScanMode) {
    case 0:
    case 4:
    case 99:
        // In these modes the device's own report decides. Without the item both codes keep their
        // reset value. A failed deskew also changes the engine's snapshot, so that overscan value
        // outlives this page's record.
        if (DeviceItem(ext, TWEI_DESKEWSTATUS, v)) {
            if (v == TWDSK_SUCCESS) {
                deskew = 2;
                cropping = 1;
            } else if (v == TWDSK_FAIL) {
                snapshot.overscan = 4;
                deskew = 1;
                cropping = 1;
            } else {
                deskew = 1;
                cropping = (id == 19 || id == 21 || id == 22 || id == 23) ? 2 : 1;
            }
        }
        break;
    case 1: cropping = 0; break;
    case 2:
    case 7: cropping = 2; break;
    case 3:
    case 8: cropping = 1; break;
    case 5:
    case 9: cropping = 2, deskew = 1; break;
    case 6:
    case 10: deskew = 1, cropping = 1; break;
    default: break;
    }
    // A carrier sheet overrides what the scan mode chose. Since deskew can then no longer be 2,
    // deviceSize(true) in the geometry step leaves the size alone.
    if (snapshot.carrierSheetType != 0) {
        cropping = 2;
        deskew = cameraFlag ? 1 : 0;
        if (DeviceItem(ext, 0x8000, v)) info->flags |= v == 1 ? 2u : v == 2 ? 4u : 0u;
    }
    // 5.
    bool endorser = false;
    if (!engine_caps::ReadBool(owner, ICAP_EXT_DIGITALENDORSERENABLED, endorser)) return 1;
    if (endorser && PrepareEndorser(page, ext, &e) != 0) return 1;
    // The page record gets a pointer to the engine's member, not a copy. The member must keep its
    // content until the pipeline has read it, and the next PrepareEndorser call overwrites it.
    if (endorser) info->endorser = reinterpret_cast<OnxipEndorserInfo*>(endorserInfo);
    // 6.
    float resolution = 0;
    if (fileMode)
        resolution = static_cast<float>(previewResolution);
    else
        owner->getMaxResolution(&resolution);
    // The resolution has to be settled before steps 7 and 9, which use it to convert between
    // pixels and lengths. The lower limit of 75 applies to id 28 alone.
    resolution = std::min(resolution, 600.0f);
    if (id == 28 && resolution < 75) resolution = 75;
    // 7. (main pipeline only)
    if (!assisted && id >= 36 && id <= 39) {
        // The scope encloses the multi-image query, so that it is asked for the side stored in
        // step 3 and not for whichever side was current.
        IndividualModeScope scope(owner, info->side == 1, true);
        if (owner->getMultiImageMode() == 7 && DeviceItem(ext, 0x8003, v) && v != 0 && api.SetPageParamInt32) {
            const float cm = ConvertUnits(static_cast<float>(v), TWUN_PIXELS, TWUN_CENTIMETERS, resolution);
            api.SetPageParamInt32(page, 2179, static_cast<int32_t>(cm * 1000.0f));
        }
    }
    // 8.
    *image = OnxipImageInfo{};
    int32_t a05b = 0;
    if (id != 28 && !ReadNumber(owner, kCropModeA05B, a05b)) {
        e = {8, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), assisted ? 410373u : 409471u};
        return 1;
    }
    bool streak = false;
    if (id != 64 && id != 65) {
        int32_t s = 0;
        streak = ReadNumber(owner, ICAP_EXT_VERTICALLINEREDUCTION, s) && s != 0;
    }
    // 9.
    GeometryInput in{};
    in.dataSize = raw.dataLength;
    in.pixels = raw.imageBuffer;
    in.bytesPerLine = raw.bytesPerLine;  // 0 (packed rows): the core computes it
    in.imageInfo = raw.imageInfo;
    in.extInfo = ext;
    in.dataKind = raw.dataKind;
    in.resolution = resolution;
    in.a05b = a05b;
    in.streak = streak;
    return BuildRawImageGeometry(page, in, info, image, &e);
}

int CScanEngine::PrepareEndorser(uint32_t page, const TW_EXTIMAGEINFO* ext, EngineError* err) {
    const OnxipEntryTable& api = OnxipEntries();
    bool printer = false, synced = false;
    engine_caps::ReadBool(owner, CAP_PRINTERENABLED, printer);
    if (!engine_caps::ReadBool(owner, ICAP_EXT_ENDORSERSYNCHRONIZATION, synced)) synced = false;
    TW_UINTPTR counter = 0;
    if (DeviceItem(ext, 0x8007, counter) && printer && synced && api.SetPageParamInt32) {
        api.SetPageParamInt32(page, 2947, 1);
        api.SetPageParamInt32(page, 3203, static_cast<int32_t>(counter));
    }
    EndorserBlock block{};
    block.size = sizeof block;
    float x = 0, y = 0;
    std::string templ;
    engine_caps::ReadFix32Any(owner, ICAP_EXT_DIGITALENDORSERXOFFSET, x);
    engine_caps::ReadFix32Any(owner, ICAP_EXT_DIGITALENDORSERYOFFSET, y);
    // The template is required even when the printer's text is used below: without it the page
    // fails, whereas the results of the two offset reads are not tested.
    if (!engine_caps::ReadString(owner, ICAP_EXT_DIGITALENDORSERSTRING, templ)) {
        if (err) *err = {8, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), 409356};
        return 1;
    }
    block.xOffset = Length1000(x);
    block.yOffset = Length1000(y);
    block.kind = 2;
    // The text has three sources, in order of precedence: the engine's own text when synchronized
    // with the printer, a text waiting in endorserNextText, and one generated from the template.
    // The generated text is also stored in endorserNextText and reused by later calls while that
    // is not empty; an empty result is generated anew.
    if (printer && synced) {
        std::strncpy(block.text, endorserText, sizeof block.text - 1);
    } else if (endorserNextText[0]) {
        std::strncpy(block.text, endorserNextText, sizeof block.text - 1);
    } else {
        char text[1024] = {};
        if (owner->getDsType() == DS_TYPE_ISIS) {
            IsisEndorserStringWrapper wrapper;
            wrapper.Parse(templ.c_str());
            wrapper.GetDigitalEndorserString(0, text, sizeof text);
        } else {
            EndorserStringWrapper wrapper;
            wrapper.Parse(templ.c_str());
            wrapper.GetDigitalEndorserString(0, text, sizeof text);
        }
        plat::CopyPadded(block.text, sizeof block.text - 1, text);
        plat::CopyPadded(endorserNextText, sizeof endorserNextText - 1, text);
    }
    std::memcpy(endorserInfo, &block, sizeof block);
    return 0;
}

int CScanEngine::BuildRawImageGeometry(uint32_t page, const GeometryInput& in, OnxipPageInfo* info,
                                       OnxipImageInfo* image, EngineError* err) {
    EngineError local{};
    EngineError& e = err ? *err : local;
    const OnxipEntryTable& api = OnxipEntries();
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    auto setPage = [&](uint32_t pid, int32_t value) {
        if (api.SetPageParamInt32) api.SetPageParamInt32(page, pid, value);
    };
    // 1. The frame in 1/1200 inch.
    const int32_t split = previewCapture != -1 ? previewCapture : [&] {
        int32_t s = 0;
        return ReadNumber(owner, ICAP_EXT_SPLITIMAGE, s) ? s : 0;
    }();
    // The default of 1 leads to the ICAP_FRAMES branch unless split is 1, so scan modes other than
    // 0 and 99 do not depend on this capability.
    int32_t a06d = 1;
    if (snapshot.internalScanMode == 0 || snapshot.internalScanMode == 99)
        if (!ReadNumber(owner, kOutputFramesA06D, a06d)) a06d = 1;
    FrameValue frame{};
    if (split != 1 && a06d != 0) {
        CTWAINContainer* c = engine_caps::Find(owner, ICAP_FRAMES);
        if (!c || c->GetContainerKind() != CONTAINER_KIND_FRAME ||
            !static_cast<CTWAINContainerFrame*>(c)->GetCurrent(frame)) {
            e = {8, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), 409599};
            return 1;
        }
    } else {
        float w = 0, h = 0;
        if (!GetCurrentSettableFrameSize(owner, &w, &h)) {
            e = {7, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), 409586};
            return 1;
        }
        frame = FrameValue{0, 0, w, h};
    }
    // 2.
    int32_t sizeCode = 0;
    float paperWidth = 0, paperLength = 0;
    ReadNumber(owner, ICAP_SUPPORTEDSIZES, sizeCode);
    engine_caps::ReadFix32Any(owner, ICAP_EXT_PAPERWIDTH, paperWidth);
    engine_caps::ReadFix32Any(owner, ICAP_EXT_PAPERLENGTH, paperLength);
    const float dpi = in.resolution;
    // At 300 dpi a frame 10200 units wide is 8.5 inches and gives 2550 pixels; a length of 13200
    // units gives 3300.
    const auto frameWidthPx = static_cast<uint32_t>(std::lround((frame.right - frame.left) / 1200.0f * dpi));
    const auto frameLengthPx = static_cast<uint32_t>(std::lround((frame.bottom - frame.top) / 1200.0f * dpi));
    // 3.
    const int area = GetOutputAreaMode(&e.cls, &e.code, &e.location);
    if (area == -1) return 1;
    // 4.
    image->size = kOnxipImageInfoSize;
    image->dataSize = in.dataSize;
    image->data = in.pixels;
    // Data of kind 2 gets no dimensions here, and its format 1 makes deviceSize and FitImageToData
    // leave the record untouched.
    if (in.dataKind == 2) {
        image->format = 1;
    } else {
        image->format = 0;
        image->width = static_cast<uint32_t>(in.imageInfo.ImageWidth);
        image->height = static_cast<uint32_t>(in.imageInfo.ImageLength);
        image->bitsPerPixel = static_cast<uint8_t>(in.imageInfo.BitsPerPixel);
        image->dpi = static_cast<uint16_t>(dpi);
        image->bytesPerLine = in.bytesPerLine;
        image->alignment = 1;
    }
    // 5. The paper in thousandths of a centimetre.
    auto paperParams = [&] {
        float w = paperWidth, l = paperLength;
        // Codes 0 and 54 keep the size read from the paper capabilities. Other codes take the
        // table's size, which is in tenths of 1/1200 inch: an entry of 102000 becomes 10200, or
        // 21.59 cm, and is sent as 21590. A nonzero orientation then exchanges width and length.
        if (sizeCode != 0 && sizeCode != 54) {
            uint32_t tw = 0, tl = 0;
            CRefdat::getPaperSize(static_cast<uint32_t>(sizeCode), &tw, &tl);
            w = static_cast<float>(tw) / 10.0f;
            l = static_cast<float>(tl) / 10.0f;
        }
        if (snapshot.orientation != 0) std::swap(w, l);
        setPage(1155, static_cast<int32_t>(ConvertUnits(w, UNITS_1200DPI, TWUN_CENTIMETERS, 1200.0f) * 1000.0f));
        setPage(1411, static_cast<int32_t>(ConvertUnits(l, UNITS_1200DPI, TWUN_CENTIMETERS, 1200.0f) * 1000.0f));
    };
    auto deviceSize = [&](bool needDeskew) {
        // With needDeskew the device's size counts only if PreparePage stored deskew code 2. Width
        // and length are taken independently, and a missing or zero item keeps the dimension
        // already set.
        if (needDeskew && info->bytes64[0] != 2) return;
        TW_UINTPTR w = 0, l = 0;
        if (image->format == 0 && DeviceItem(in.extInfo, 0x8001, w) && w != 0) image->width = static_cast<uint32_t>(w);
        if (image->format == 0 && DeviceItem(in.extInfo, 0x8002, l) && l != 0) image->height = static_cast<uint32_t>(l);
    };
    // Runs before the scan-mode switch because mode 4 sends 1155 and 1411 again, so that the
    // frame's size is the last value sent.
    paperParams();
    // 6.
    if (area != 0) return FitImageToData(in, image), 0;
    switch (snapshot.internalScanMode) {
    case 0:
    case 99: deviceSize(true); break;
    case 1:
    case 2:
    case 3:
        if (snapshot.carrierSheetType == 0 && image->format == 0) {
            image->width = frameWidthPx;
            image->height = frameLengthPx;
        }
        break;
    case 4:
        deviceSize(true);
        setPage(3459, Length1000Truncated(frame.left));
        setPage(3715, Length1000Truncated(frame.top));
        setPage(1155, Length1000Truncated(frame.right - frame.left));
        setPage(1411, Length1000Truncated(frame.bottom - frame.top));
        break;
    case 7:
    case 8:
    case 9:
    case 10:
        if (id != 17) deviceSize(false);
        break;
    default: break;
    }
    FitImageToData(in, image);
    return 0;
}

void CScanEngine::FitImageToData(const GeometryInput& in, OnxipImageInfo* image) {
    // A record without data is the core's to refuse.
    if (image->format != 0 || image->bitsPerPixel == 0 || in.dataSize == 0) return;
    const uint64_t bits = image->bitsPerPixel;
    const uint32_t dataWidth = in.imageInfo.ImageWidth > 0 ? static_cast<uint32_t>(in.imageInfo.ImageWidth) : 0;
    // The rows lie in the buffer at the strips' stride; without one they are
    // packed at the width the device reported.
    uint32_t stride = in.bytesPerLine;
    // Rounds a packed row up to whole bytes: 2550 pixels at 1 bit give (2550 + 7) / 8 = 319.
    if (stride == 0) stride = static_cast<uint32_t>(((dataWidth ? dataWidth : image->width) * bits + 7) / 8);
    if (stride == 0) return;
    uint32_t widthHeld = static_cast<uint32_t>(uint64_t(stride) * 8 / bits);
    // A 319-byte row has room for 2552 one-bit pixels, but the last two are padding, so the
    // reported width limits it to 2550.
    if (dataWidth != 0) widthHeld = std::min(widthHeld, dataWidth);
    image->width = std::min(image->width, widthHeld);
    // The integer division drops a partial row: 957000 bytes at a stride of 319 hold 3000 rows, so
    // a height of 3300 shrinks to 3000. A smaller height stays, as neither dimension is ever
    // enlarged here.
    image->height = std::min<uint32_t>(image->height, in.dataSize / stride);
    image->bytesPerLine = stride;
}

int32_t CScanEngine::Length1000Truncated(float length1200) {
    return static_cast<int32_t>(ConvertUnits(length1200, UNITS_1200DPI, TWUN_CENTIMETERS, 1200.0f) * 1000.0f);
}
