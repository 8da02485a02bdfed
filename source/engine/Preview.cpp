// The preview functions: the handle and its raw files in the temporary
// folder; the scan phase, which reads the sheet once in colour with neutral
// settings at the scanner's maximum resolution and keeps the application's
// capabilities aside meanwhile; the processing phase, which runs the
// pipeline over a raw image with the current settings and writes the result
// as a BMP file through the source's own file transfer; and the image
// information of the processed preview.
#include "source/engine/Preview.h"

#include "gui/preview/PreviewFunctions.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/classes/ClassSupport.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ScanEngine.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kInvalidParameter = 87;
constexpr uint32_t kInvalidLevel = 124;
constexpr uint32_t kNotEnoughMemory = 8;
constexpr uint32_t kInternalError = 1359;

constexpr TW_UINT16 kCapFullFrame = ICAP_EXT_FRAMES_INDUNIT;  // 0xA020
constexpr TW_UINT16 kCapScanBothSides = ICAP_EXT_A059;
constexpr TW_UINT16 kCapAutoColorByLength = ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED;  // 0xA05F
constexpr TW_UINT16 kPreviewBlankMark = 0x8801;

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// ---- the capability values of a preview scan ----

// The values the preview sets; integers are 32-bit fields (a bool
// container reads the low byte), FIX32 capabilities floats, the frame four
// TW_FIX32 values.
struct PreviewCapValues {
    uint32_t pixelType = TWPT_RGB;
    uint32_t autoColor = 0;
    uint32_t bitDepth = 24;
    float brightness = 0, contrast = 0, shadow = 0, highlight = 255, gamma = 1;
    uint32_t colorEmphasis = 0, backgroundSmoothing = 0;
    float rotation = 0;
    uint32_t autoRotate = 0, trimSize = 0, holePunch = 0;
    uint32_t discardBlank = static_cast<uint32_t>(-2);  // TWBP_DISABLE
    uint32_t printer = 0, xferCount = 1, xferMech = TWSX_FILE, fileFormat = TWFF_JFIF, indicators = 0;
    uint32_t jobControl = 0, preset = 5, autoBright = 0;
    float xResolution = 600, yResolution = 600;
    uint32_t srgb = 0, imageInverse = 0, whiteLevel = 0, edgeCorrection = 0, endorser = 0, splitImage = 0;
    TW_FIX32 frame[4] = {};
    uint32_t pageEdgeFiller = 0, doubleFeedControl = 0;
};

struct CapRow {
    TW_UINT16 capId;
    uint32_t valueOffset;
};

#define PV(field) static_cast<uint32_t>(offsetof(PreviewCapValues, field))
// The save list, in its order; every other list is made from it.
constexpr CapRow kSaveList[] = {
    {ICAP_PIXELTYPE, PV(pixelType)},
    {ICAP_AUTOMATICCOLORENABLED, PV(autoColor)},
    {ICAP_BITDEPTH, PV(bitDepth)},
    {ICAP_BRIGHTNESS, PV(brightness)},
    {ICAP_CONTRAST, PV(contrast)},
    {ICAP_SHADOW, PV(shadow)},
    {ICAP_HIGHLIGHT, PV(highlight)},
    {ICAP_GAMMA, PV(gamma)},
    {ICAP_EXT_COLOREMPHASIS, PV(colorEmphasis)},
    {ICAP_EXT_BACKGROUNDSMOOTHING, PV(backgroundSmoothing)},
    {ICAP_ROTATION, PV(rotation)},
    {ICAP_AUTOMATICROTATE, PV(autoRotate)},
    {ICAP_EXT_TRIMSIZE, PV(trimSize)},
    {ICAP_EXT_HOLEPUNCHREMOVAL, PV(holePunch)},
    {ICAP_AUTODISCARDBLANKPAGES, PV(discardBlank)},
    {CAP_PRINTERENABLED, PV(printer)},
    {CAP_XFERCOUNT, PV(xferCount)},
    {ICAP_XFERMECH, PV(xferMech)},
    {ICAP_IMAGEFILEFORMAT, PV(fileFormat)},
    {CAP_INDICATORS, PV(indicators)},
    {CAP_JOBCONTROL, PV(jobControl)},
    {ICAP_EXT_PRESET, PV(preset)},
    {ICAP_AUTOBRIGHT, PV(autoBright)},
    {ICAP_XRESOLUTION, PV(xResolution)},
    {ICAP_YRESOLUTION, PV(yResolution)},
    {ICAP_EXT_SRGB, PV(srgb)},
    {ICAP_EXT_IMAGEINVERSE, PV(imageInverse)},
    {ICAP_EXT_WHITELEVELFOLLOW, PV(whiteLevel)},
    {ICAP_EXT_EDGECORRECTIONENABLED, PV(edgeCorrection)},
    {ICAP_EXT_DIGITALENDORSERENABLED, PV(endorser)},
    {ICAP_EXT_SPLITIMAGE, PV(splitImage)},
    {kCapFullFrame, PV(frame)},
    {ICAP_EXT_PAGEEDGEFILLERENABLED, PV(pageEdgeFiller)},
    {CAP_EXT_DOUBLEFEEDCONTROL, PV(doubleFeedControl)},
};
#undef PV
constexpr size_t kSaveCount = sizeof kSaveList / sizeof kSaveList[0];
static_assert(kSaveCount == 34);

// The containers kept by the save list, one handle per row.
struct SavedCaps {
    TW_HANDLE handles[kSaveCount];
};

using CapTable = std::vector<CapabilityTableEntry>;

// A list made from the save list: rows into SavedCaps (handles) or into
// PreviewCapValues; camera lists lack ICAP_BITDEPTH and end with
// ICAP_PIXELTYPE and ICAP_AUTOMATICCOLORENABLED; carrier-sheet lists lack
// the full frame; reset lists lack the resolutions.
CapTable MakeList(bool handles, bool camera, bool carrier, bool reset) {
    CapTable table;
    std::vector<size_t> tail;
    for (size_t i = 0; i < kSaveCount; ++i) {
        const TW_UINT16 id = kSaveList[i].capId;
        if ((camera && id == ICAP_BITDEPTH) || (carrier && id == kCapFullFrame) ||
            (reset && (id == ICAP_XRESOLUTION || id == ICAP_YRESOLUTION)))
            continue;
        if (camera && (id == ICAP_PIXELTYPE || id == ICAP_AUTOMATICCOLORENABLED)) {
            tail.push_back(i);
            continue;
        }
        table.push_back({id, handles ? static_cast<TW_UINT32>(i * sizeof(TW_HANDLE)) : kSaveList[i].valueOffset});
    }
    for (size_t i : tail)
        table.push_back({kSaveList[i].capId,
                         handles ? static_cast<TW_UINT32>(i * sizeof(TW_HANDLE)) : kSaveList[i].valueOffset});
    table.push_back({CAPABILITY_TABLE_END, 0});
    return table;
}

// The processing list: the full frame and the split-image switch.
struct ProcessingCaps {
    TW_HANDLE handles[2];
};
const CapabilityTableEntry kProcessingList[] = {
    {kCapFullFrame, 0}, {ICAP_EXT_SPLITIMAGE, sizeof(TW_HANDLE)}, {CAPABILITY_TABLE_END, 0}};

// ---- reading capabilities ----

// 0 with the current value; a capability the model lacks
// (TWCC_CAPUNSUPPORTED) reads as 0; otherwise the Win32 error of the
// condition code.
uint32_t ReadPreviewCap(CTWAINDS_Vondra* ds, TW_UINT16 capId, uint32_t* value) {
    *value = 0;
    CTWAINDS_Vondra::setConditionCode(0);
    if (ds->getCurrentCapValue(capId, CALLMODE_SOURCE, value)) return 0;
    *value = 0;
    const uint32_t cc = static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode());
    return cc == TWCC_CAPUNSUPPORTED ? 0 : ConditionCodeToWin32Error(cc);
}

// A one-value set whose refusal with TWCC_CAPUNSUPPORTED is ignored: 0 or
// the Win32 error of the condition code.
uint32_t SetIgnoringUnsupported(TW_UINT16 rc) {
    if (rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) return 0;
    const uint32_t cc = static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode());
    return cc == TWCC_CAPUNSUPPORTED ? 0 : ConditionCodeToWin32Error(cc);
}

uint32_t GetMaxResolutionOrError(CTWAINDS_Vondra* ds, float* resolution) {
    if (ds->getMaxResolution(resolution) == TWRC_SUCCESS) return 0;
    return ConditionCodeToWin32Error(static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()));
}

// The frame (0, 0, width, length) of the current settable size in the
// current units; resolutions other than 0 replace the current ones.
uint32_t GetFullFrameAtMaxResolution(CTWAINDS_Vondra* ds, TW_FIX32 frame[4], float xResolution, float yResolution) {
    float width = 0, length = 0;
    if (!ds->getCurrentSettableFrameSize(&width, &length, false, true, false)) return kInternalError;
    int units = 0;
    float x = 0, y = 0;
    if (ds->getCurrentUnits(ICAP_UNITS, &units, &x, &y) != TWRC_SUCCESS) return kInternalError;
    if (units == TWUN_PIXELS) {
        uint32_t scale = 0;
        if (!ds->getCurrentCapValue(ICAP_EXT_PIXELSCALE, CALLMODE_SOURCE, &scale) || scale == 0)
            return kInternalError;
        width /= static_cast<float>(scale);
        length /= static_cast<float>(scale);
    }
    if (xResolution != 0) x = xResolution;
    if (yResolution != 0) y = yResolution;
    frame[0] = FloatToFIX32(0);
    frame[1] = FloatToFIX32(0);
    frame[2] = FloatToFIX32(ConvertUnits(width, UNITS_1200DPI, units, x));
    frame[3] = FloatToFIX32(ConvertUnits(length, UNITS_1200DPI, units, y));
    return 0;
}

uint32_t FixBits(const TW_FIX32& f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// ---- the preview camera ----

// What the scan phase keeps to put the source back afterwards.
struct PreviewState {
    INDIVIDUAL_MODE individual = INDIVIDUAL_BOTH;
    SETTING_MODE setting = SETTING_FRONT;
    int32_t multiImage[2] = {};
    int32_t colorMode[2] = {};
    int32_t capsetMode[2] = {};
    FEEDMEDIA_TYPE feedMedia = FEEDMEDIA_NORMAL;
    uint32_t autoColor[2] = {};
    uint32_t duplex = 0, autoSense = 0;
    int mode = 0;
    bool cameraWanted = false;   // the camera flag of the scan phase
    bool cameraSelected = false;
    char cameraName[32] = {};
    uint32_t pixelType = 0, cameraSide = 0;
    bool pixelTypeSaved = false, cameraSideSaved = false;
};

bool MultiImageCamera(CTWAINDS_Vondra* ds) {
    const int m = ds->getMultiImageMode();
    return m == 1 || m == 2;
}

// The camera flag: the automatic colour value of the side addressed.
bool CameraWanted(const PreviewState& s) {
    switch (s.individual) {
    case INDIVIDUAL_BOTH:
    case INDIVIDUAL_FRONT: return s.autoColor[0] != 0;
    case INDIVIDUAL_BACK: return s.autoColor[1] != 0;
    default: return s.autoSense != 0 && s.autoColor[0] != 0;
    }
}

uint32_t ChangeCamera(const char* path, CTWAINDS_Vondra* ds) {
    uint32_t carrier = 0;
    if (const uint32_t rc = ReadPreviewCap(ds, ICAP_EXT_CARRIERSHEETTYPE, &carrier)) return rc;
    ds->ChangeStatusToOpen();
    TW_FILESYSTEM fs{};
    std::snprintf(fs.InputName, sizeof fs.InputName, "%s", path);
    const short rc = ds->dat_filesystem(MSG_CHANGEDIRECTORY, &fs, CALLMODE_SOURCE);
    ds->ChangeStatusToEnabled();
    if (rc != TWRC_SUCCESS)
        return ConditionCodeToWin32Error(static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()));
    return SetIgnoringUnsupported(SetOneValueCapability(ds, ICAP_EXT_CARRIERSHEETTYPE, carrier));
}

}  // namespace

// The camera path of a preview: 1 with its name, 0 when the feed-side
// order names no camera.
int GetPreviewCameraName(const PreviewCameraState& state, const char** name) {
    *name = nullptr;
    if (!state.feederEnabled) {
        *name = "/Camera_Color_Top";
    } else if (state.duplex) {
        *name = InRange(state.mode, 15, 22)   ? "/Camera_Color_Top"
                : InRange(state.mode, 26, 33) ? "/Camera_Color_Bottom"
                                              : "/Camera_Color_Both";
    } else if (state.feedSideOrder == 0 || state.feedSideOrder == 3) {
        *name = "/Camera_Color_Top";
    } else if (state.feedSideOrder == 1 || state.feedSideOrder == 2) {
        *name = "/Camera_Color_Bottom";
    }
    return *name ? 1 : 0;
}

namespace {

uint32_t ReadPreviewCameraState(CTWAINDS_Vondra* ds, PreviewCameraState* out) {
    uint32_t pixel = 0, duplex = 0, feeder = 0, order = 0;
    if (uint32_t rc = ReadPreviewCap(ds, ICAP_PIXELTYPE, &pixel)) return rc;
    if (uint32_t rc = ReadPreviewCap(ds, CAP_DUPLEXENABLED, &duplex)) return rc;
    if (uint32_t rc = ReadPreviewCap(ds, CAP_FEEDERENABLED, &feeder)) return rc;
    if (uint32_t rc = ReadPreviewCap(ds, CAP_EXT_FEEDSIDEORDER, &order)) return rc;
    out->duplex = duplex != 0;
    out->feederEnabled = feeder != 0;
    out->feedSideOrder = static_cast<int32_t>(order);
    return 0;
}

uint32_t SelectPreviewCamera(CTWAINDS_Vondra* ds, PreviewState& s) {
    s.pixelTypeSaved = ds->getCurrentCapValue(ICAP_PIXELTYPE, CALLMODE_SOURCE, &s.pixelType);
    s.cameraSideSaved = ds->getCurrentCapValue(CAP_CAMERASIDE, CALLMODE_SOURCE, &s.cameraSide);
    // Both sides' colour and capability-set modes, put back whole later.
    for (int side = 0; side < 2; ++side) {
        s.colorMode[side] = ds->m_ColorMode[side];
        s.capsetMode[side] = ds->m_CapsetMode[side];
    }
    PreviewCameraState camera{};
    camera.mode = s.mode;
    if (const uint32_t rc = ReadPreviewCameraState(ds, &camera)) return rc;
    const char* name = nullptr;
    if (!GetPreviewCameraName(camera, &name)) return kInternalError;
    std::snprintf(s.cameraName, sizeof s.cameraName, "%s", name);
    if (const uint32_t rc = ChangeCamera(s.cameraName, ds)) return rc;
    s.cameraSelected = true;
    return 0;
}

void RestoreModes(CTWAINDS_Vondra* ds, const PreviewState& s) {
    ds->setIndividualMode(s.individual);
    ds->m_MultiImageMode[0] = s.multiImage[0];
    ds->m_MultiImageMode[1] = s.multiImage[1];
    ds->setFeedmediaType(s.feedMedia);
}

// Puts back what the scan phase changed. 0, or the first error met (the
// remaining steps are still taken).
uint32_t RestorePreviewSettings(CTWAINDS_Vondra* ds, const PreviewState& s, SavedCaps* saved, bool capsSaved,
                                bool framesSaved) {
    uint32_t result = 0;
    auto keep = [&result](uint32_t rc) {
        if (result == 0) result = rc;
    };
    const bool camera = s.cameraWanted || s.multiImage[0] == 1 || s.multiImage[0] == 2 ||
                        s.multiImage[1] == 1 || s.multiImage[1] == 2;
    if (!camera || !s.cameraSelected) {
        if (capsSaved) keep(SetCapabilitiesFromTable(ds, MakeList(true, false, false, false).data(), saved));
        RestoreModes(ds, s);
    } else {
        keep(ChangeCamera(s.cameraName, ds));
        if (capsSaved) keep(SetCapabilitiesFromTable(ds, MakeList(true, true, false, false).data(), saved));
        for (int side = 0; side < 2; ++side) {
            ds->m_ColorMode[side] = s.colorMode[side];
            ds->m_CapsetMode[side] = s.capsetMode[side];
        }
        ds->setIndividualMode(s.individual);
        if (s.pixelTypeSaved) keep(SetIgnoringUnsupported(SetOneValueCapability(ds, ICAP_PIXELTYPE, s.pixelType)));
        if (s.cameraSideSaved)
            keep(SetIgnoringUnsupported(SetOneValueCapability(ds, CAP_CAMERASIDE, s.cameraSide)));
        RestoreModes(ds, s);
    }
    if (framesSaved && !ds->restoreFramesForPreview()) keep(kInternalError);
    if (capsSaved) FreeCapabilityHandles(MakeList(true, false, false, false).data(), saved);
    return result;
}

void RemoveRawFiles(PreviewHandle* h) {
    for (auto& name : h->rawFile)
        if (name[0]) std::remove(name);
}

// Whether the data source shows its own error boxes.
bool ShowsOwnErrors(CTWAINDS_Vondra* ds) {
    uint32_t off = 0;
    if (!ds->getCurrentCapValue(CAP_EXT_OUTERRORMSG2, CALLMODE_SOURCE, &off)) off = 0;
    return ds->getErrorMsgMode() == 1 && (off & 1u) == 0;
}

// The scan phase: the sheet read once into the handle's raw files.
uint32_t ScanPreview(int32_t* readFailed, PreviewHandle* h, int32_t mode, int32_t* showError) {
    CTWAINDS_Vondra* ds = h->ds;
    CScanEngine* engine = ds->getScanEngine();
    if (!engine) return kInternalError;
    PreviewState s{};
    s.mode = mode;
    s.individual = ds->getIndividualMode();
    s.setting = ds->getSettingMode();
    s.multiImage[0] = ds->m_MultiImageMode[0];
    s.multiImage[1] = ds->m_MultiImageMode[1];
    s.feedMedia = ds->getFeedmediaType();
    SavedCaps saved{};
    bool capsSaved = false, framesSaved = false;
    PreviewCapValues values{};
    uint32_t result = 0;
    bool scanned = false;  // the sheet was read: the settings are put back already
    [&] {
        // 1.-2. The carrier sheet, the sides and the feeder.
        uint32_t carrier = 0, feeder = 0, a059 = 0, internalMode = 0;
        if ((result = ReadPreviewCap(ds, ICAP_EXT_CARRIERSHEETTYPE, &carrier))) return;
        ds->setFeedmediaType(carrier ? FEEDMEDIA_CARRIERSHEET : FEEDMEDIA_NORMAL);
        if ((result = ReadPreviewCap(ds, CAP_DUPLEXENABLED, &s.duplex))) return;
        if ((result = ReadPreviewCap(ds, CAP_FEEDERENABLED, &feeder))) return;
        if ((result = ReadPreviewCap(ds, CAP_AUTOMATICSENSEMEDIUM, &s.autoSense))) return;
        const bool loaded = twsource::classes::getFeederLoaded(ds);
        const auto it = ds->m_InternalCapMap.find(INTERNAL_ICAP_CROPPING);
        if (it != ds->m_InternalCapMap.end() && it->second)
            twsource::classes::CurrentOf(it->second, internalMode);
        const bool isis = ds->getDsType() == DS_TYPE_ISIS;
        const bool singleSide = isis ? internalMode == 99 : internalMode == 0;
        if ((result = ReadPreviewCap(ds, kCapScanBothSides, &a059))) return;
        // 3. The pages of the preview scan.

        values.xferCount = 1;
        if (carrier == 1 || carrier == 3) {
            values.xferCount = 2;
        } else if (carrier == 0 && feeder && !(s.autoSense == 1 && !loaded)) {
            if (s.duplex || (singleSide && a059 == 1)) values.xferCount = 2;
        }
        // 4. Automatic colour of the front and the back.

        auto readAutoColor = [&](uint32_t* v) {
            if ((result = ReadPreviewCap(ds, ICAP_AUTOMATICCOLORENABLED, v))) return false;
            if (*v == 0 && (result = ReadPreviewCap(ds, kCapAutoColorByLength, v))) return false;
            return true;
        };
        if (s.duplex && s.individual != INDIVIDUAL_BOTH && carrier == 0) {
            for (int side = 0; side < 2; ++side) {
                ds->setIndividualMode(side == 0 ? INDIVIDUAL_FRONT : INDIVIDUAL_BACK);
                const bool ok = readAutoColor(&s.autoColor[side]);
                ds->setIndividualMode(s.individual);
                if (!ok) return;
            }
        } else if (!readAutoColor(&s.autoColor[0])) {
            return;
        }
        s.cameraWanted = CameraWanted(s);
        // 5.
        if (s.cameraWanted || MultiImageCamera(ds)) {
            if ((result = SelectPreviewCamera(ds, s))) return;
        }
        // 6. The application's values aside.

        if ((result = GetCapabilitiesToTable(ds, MakeList(true, false, false, false).data(), &saved))) return;
        capsSaved = true;
        if (!ds->backupFramesForPreview()) {
            result = kInternalError;
            return;
        }
        framesSaved = true;
        // 7.
        float resolution = 0;
        if ((result = GetMaxResolutionOrError(ds, &resolution))) return;
        values.xResolution = values.yResolution = resolution;
        if ((result = GetFullFrameAtMaxResolution(ds, values.frame, resolution, resolution))) return;
        // 8. The preview's own values.

        const bool camera = s.cameraSelected || MultiImageCamera(ds);
        const bool withCarrier = carrier != 0;
        if ((result = ResetCapabilitiesInTable(ds, MakeList(false, camera, withCarrier, true).data()))) return;
        if (camera && (result = ChangeCamera(s.cameraName, ds))) return;
        if ((result = SetCapabilitiesFromValues(ds, MakeList(false, camera, withCarrier, false).data(), &values)))
            return;
        // 9. The linear scan.

        ds->ChangeStatusToXferReady();
        for (auto& ext : h->rawExt) clearExtImageInfo(&ext);
        TW_IMAGEINFO infos[2]{};
        TW_EXTIMAGEINFO* exts[2]{};
        uint32_t rows[2]{};
        bool failedRead = false;
        const bool ok = ds->ScanLinearImageForPreview(h->rawFile, infos, exts, rows, &failedRead, resolution);
        *readFailed = failedRead ? 1 : 0;
        if (!ok) {
            // 11.
            result = ConditionCodeToWin32Error(static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()));
            if (result == 0) result = kInternalError;
            ds->ChangeStatusToEnabled();
            return;
        }
        // 10.
        ds->ChangeStatusToEnabled();
        result = RestorePreviewSettings(ds, s, &saved, capsSaved, framesSaved);
        capsSaved = framesSaved = false;
        for (int i = 0; i < 2; ++i) {
            h->rawInfo[i] = infos[i];
            h->rawBytesPerRow[i] = rows[i];
            if (result == 0 && exts[i] && CopyExtImageInfo(exts[i], &h->rawExt[i]) != 1) result = kNotEnoughMemory;
            clearExtImageInfo(&exts[i]);
        }
        if (result != 0) {
            for (auto& ext : h->rawExt) clearExtImageInfo(&ext);
            RemoveRawFiles(h);
        }
        scanned = true;
    }();
    if (scanned) return result;
    // 12. Every other end.
    RestorePreviewSettings(ds, s, &saved, capsSaved, framesSaved);
    clearExtImageInfo(&h->processedExt);
    engine->ReopenScanctl();
    if (!ShowsOwnErrors(ds)) *showError = 1;
    return result;
}

// Takes the processed preview through the source's file transfer (caller
// kind 2): the BMP file, its image information and its extended image
// information (owned by the caller). 0 or a Win32 error code.
uint32_t FetchProcessedPreview(TW_IMAGEINFO* info, CTWAINDS_Vondra* ds, const char* outputFile, TW_UINT16 format,
                               bool deleteOnFailure, TW_EXTIMAGEINFO** ext, int32_t* readFailed) {
    *ext = nullptr;
    TW_SETUPFILEXFER setup{};
    std::snprintf(setup.FileName, sizeof setup.FileName, "%s", outputFile);
    setup.Format = format;
    setup.VRefNum = -1;
    const auto condition = [] { return static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()); };
    TW_UINT16 rc = static_cast<TW_UINT16>(ds->dat_setupfilexfer(MSG_SET, &setup));
    if (rc != TWRC_SUCCESS) return ReturnCodeToWin32Error(rc, condition());
    TW_PENDINGXFERS pending{};
    auto fail = [&](uint32_t error) {
        clearExtImageInfo(ext);
        if (deleteOnFailure) std::remove(outputFile);
        ds->dat_pendingxfers(MSG_ENDXFER, &pending, 2);
        return error;
    };
    rc = ds->dat_imagefilexfer(MSG_GET, 2);
    if (rc != TWRC_XFERDONE) {
        *readFailed = 1;
        return fail(TransferReturnCodeToWin32Error(rc, condition()));
    }
    rc = static_cast<TW_UINT16>(ds->dat_imageinfo(MSG_GET, info));
    if (rc != TWRC_SUCCESS) return fail(ReturnCodeToWin32Error(rc, condition()));
    const uint32_t bytes = GetExtImageInfoBytes(1);
    *ext = static_cast<TW_EXTIMAGEINFO*>(plat::GlobalAlloc(plat::GPTR, bytes));
    if (!*ext) return fail(kNotEnoughMemory);
    TW_UINT32 n = 0;
    for (uint32_t i = 0; i < GetExtImageInfoTableSize(); ++i) {
        const TW_UINT16 id = GetExtImageInfoTableId(i);
        if (!IsExtImageInfoInUse(id, 1)) continue;
        (*ext)->Info[n].InfoID = id;
        ++n;
    }
    (*ext)->NumInfos = n;
    rc = static_cast<TW_UINT16>(ds->dat_extimageinfo(MSG_GET, *ext));
    if (rc != TWRC_SUCCESS) return fail(ReturnCodeToWin32Error(rc, condition()));
    rc = static_cast<TW_UINT16>(ds->dat_pendingxfers(MSG_ENDXFER, &pending, 2));
    if (rc != TWRC_SUCCESS) {
        const uint32_t error = ReturnCodeToWin32Error(rc, condition());
        clearExtImageInfo(ext);
        if (deleteOnFailure) std::remove(outputFile);
        return error;
    }
    return 0;
}

// The processing phase: one stored raw image (or both) through the
// pipeline with the current settings into the BMP file outputFile.
uint32_t ProcessPreview(const char* outputFile, int32_t* readFailed, PreviewHandle* h, int32_t mode,
                        int32_t* notCounted) {
    CTWAINDS_Vondra* ds = h->ds;
    uint32_t duplex = 0, carrier = 0, a059 = 0, autoSense = 0;
    if (uint32_t rc = ReadPreviewCap(ds, CAP_DUPLEXENABLED, &duplex)) return rc;
    if (uint32_t rc = ReadPreviewCap(ds, ICAP_EXT_CARRIERSHEETTYPE, &carrier)) return rc;
    const FEEDMEDIA_TYPE feedMedia = ds->getFeedmediaType();
    const SETTING_MODE setting = ds->getSettingMode();
    const INDIVIDUAL_MODE individual = ds->getIndividualMode();
    const int32_t colorModes[2] = {ds->m_ColorMode[0], ds->m_ColorMode[1]};
    ProcessingCaps kept{};
    bool capsKept = false;
    TW_EXTIMAGEINFO* processed = nullptr;
    TW_EXTIMAGEINFO* sideExt = nullptr;
    uint32_t result = 0;
    ds->setFeedmediaType(carrier ? FEEDMEDIA_CARRIERSHEET : FEEDMEDIA_NORMAL);
    [&] {
        if ((result = ReadPreviewCap(ds, kCapScanBothSides, &a059))) return;
        if ((result = ReadPreviewCap(ds, CAP_AUTOMATICSENSEMEDIUM, &autoSense))) return;
        const bool hasBack = h->rawExt[1] != nullptr;
        // 2. The side to process.
        int side = 0;
        bool pageSideFlag = false;
        if (carrier != 0) {
            if (carrier == 2) ds->setIndividualMode(INDIVIDUAL_FRONT);
        } else if (!InRange(mode, 23, 33)) {
            if (!(duplex && individual != INDIVIDUAL_BOTH) && setting == SETTING_FRONT)
                ds->setIndividualMode(INDIVIDUAL_FRONT);
        } else {
            side = duplex && a059 != 1 ? 1 : 0;
            if (duplex && individual != INDIVIDUAL_BOTH) {
                if (!hasBack) {
                    side = 0;
                    ds->setSettingMode(SETTING_BOTH);
                    pageSideFlag = true;
                }
            } else if (setting == SETTING_BACK) {
                ds->setIndividualMode(INDIVIDUAL_BACK);
            } else if (setting == SETTING_FRONT) {
                ds->setIndividualMode(INDIVIDUAL_FRONT);
            }
        }
        // 3. The full frame and no split for the preview.
        if ((result = GetCapabilitiesToTable(ds, kProcessingList, &kept))) return;
        capsKept = true;
        if (carrier == 0) {
            TW_FIX32 frame[4];
            if ((result = GetFullFrameAtMaxResolution(ds, frame, 0, 0))) return;
            if ((result = SetIgnoringUnsupported(SetOneValueFrameCapability(
                     ds, kCapFullFrame, FixBits(frame[0]), FixBits(frame[1]), FixBits(frame[2]), FixBits(frame[3])))))
                return;
        }
        if ((result = SetIgnoringUnsupported(SetOneValueCapability(ds, ICAP_EXT_SPLITIMAGE, 0)))) return;
        // 4. The raw image of the side.
        TW_IMAGEINFO infos[2] = {h->rawInfo[side], h->rawInfo[1]};
        uint32_t rows[2] = {h->rawBytesPerRow[side], h->rawBytesPerRow[1]};
        if (CopyExtImageInfo(h->rawExt[side], &sideExt) != 1) {
            result = kNotEnoughMemory;
            return;
        }
        if (!hasBack && (pageSideFlag || (setting == SETTING_BACK && autoSense))) {
            const int at = FindExtImageInfo(TWEI_PAGESIDE, sideExt);
            if (at >= 0) sideExt->Info[at].Item = 2;
        }
        // The engine's file run takes the side's raw file, and the back's as
        // well for a carrier sheet of type 1 or a sheet read on both sides.
        char files[2][260] = {};
        std::snprintf(files[0], sizeof files[0], "%s", h->rawFile[side]);
        TW_EXTIMAGEINFO* backExt = nullptr;
        if (carrier == 1 || (a059 == 1 && hasBack)) {
            if (CopyExtImageInfo(h->rawExt[1], &backExt) != 1) {
                result = kNotEnoughMemory;
                return;
            }
            std::snprintf(files[1], sizeof files[1], "%s", h->rawFile[1]);
        }
        TW_EXTIMAGEINFO* exts[2] = {sideExt, backExt};
        sideExt = nullptr;  // the run owns them now
        // 5.
        if (!ds->PrepareForGettingPreviewImage(files, infos, exts, rows)) {
            result = kInternalError;
            return;
        }
        // 6.
        ds->ChangeStatusToXferReady();
        TW_IMAGEINFO info{};
        result = FetchProcessedPreview(&info, ds, outputFile, TWFF_BMP, true, &processed, readFailed);
        ds->ChangeStatusToEnabled();
        if (result) return;
        // 7.
        const int at = FindExtImageInfo(kPreviewBlankMark, processed);
        *notCounted = at >= 0 && processed->Info[at].ReturnCode == TWRC_SUCCESS && processed->Info[at].Item == 1;
        h->processedInfo = info;
        clearExtImageInfo(&h->processedExt);
        h->processedExt = processed;
        processed = nullptr;
        result = SetCapabilitiesFromTable(ds, kProcessingList, &kept);
    }();
    // 8. Every exit.
    clearExtImageInfo(&sideExt);
    clearExtImageInfo(&processed);
    ds->setFeedmediaType(feedMedia);
    ds->m_ColorMode[0] = colorModes[0];
    ds->m_ColorMode[1] = colorModes[1];
    ds->setIndividualMode(individual);
    ds->setSettingMode(setting);
    if (result != 0) {
        if (capsKept) SetCapabilitiesFromTable(ds, kProcessingList, &kept);
        clearExtImageInfo(&h->processedExt);
    }
    if (capsKept) FreeCapabilityHandles(kProcessingList, &kept);
    return result;
}

// Creates an empty uniquely named "KVI" file in the temporary folder.
bool MakeTempFile(char (&name)[260]) {
    const std::string folder = plat::GetTempPath();
    if (folder.empty() || folder.size() + 10 >= sizeof name) return false;
    std::string pattern = folder + "KVIXXXXXX";
    std::strcpy(name, pattern.c_str());
    const int fd = mkstemp(name);
    if (fd < 0) {
        name[0] = 0;
        return false;
    }
    close(fd);
    return true;
}

uint32_t RunPreview(PreviewHandle* h, const char* outputFile, int32_t mode, int32_t scan, int32_t* readFailed,
                    int32_t* notCounted, int32_t* showError) {
    if (!h || !h->ds || !outputFile || !*outputFile || (scan == 0 && !h->rawExt[0] && !h->rawExt[1]))
        return kInvalidParameter;
    if (!readFailed) return kInvalidParameter;
    *readFailed = 0;
    if (!notCounted) return kInvalidParameter;
    *notCounted = 0;
    if (!showError) return kInvalidParameter;
    *showError = 0;
    h->ds->saveCapVarueForPreview(true);
    if (scan) {
        if (const uint32_t rc = ScanPreview(readFailed, h, mode, showError); rc != 0) {
            h->ds->saveCapVarueForPreview(false);
            return rc;
        }
    }
    const uint32_t rc = ProcessPreview(outputFile, readFailed, h, mode, notCounted);
    h->ds->saveCapVarueForPreview(false);
    return rc;
}

struct PreviewJob {
    PreviewHandle* handle;
    const char* outputFile;
    int32_t mode, scan;
    int32_t readFailed, notCounted, showError;
    uint32_t result;
    bool outs[3];  // which out values the caller gave
};

uint32_t PreviewThreadStart(void* p) {
    auto* job = static_cast<PreviewJob*>(p);
    CTWAINDS_Vondra* ds = job->handle ? job->handle->ds : nullptr;
    if (ds) ds->LockPreview();
    job->result = RunPreview(job->handle, job->outputFile, job->mode, job->scan,
                             job->outs[0] ? &job->readFailed : nullptr, job->outs[1] ? &job->notCounted : nullptr,
                             job->outs[2] ? &job->showError : nullptr);
    if (ds) ds->UnlockPreview();
    return 0;
}

}  // namespace

extern "C" {

PreviewHandle* OpenPreview(CTWAINDS_Vondra* ds) {
    auto* h = static_cast<PreviewHandle*>(std::calloc(1, sizeof(PreviewHandle)));
    if (!h) return nullptr;
    h->ds = ds;
    if (!MakeTempFile(h->rawFile[0]) || !MakeTempFile(h->rawFile[1])) {
        RemoveRawFiles(h);
        std::free(h);
        return nullptr;
    }
    return h;
}

uint32_t GetPreview(PreviewHandle* handle, const char* outputFile, int32_t multiplexImageMode, int32_t scan,
                    int32_t* readFailed, int32_t* notCounted, int32_t* showError) {
    // Out values the preview does not reach keep what the caller had.
    PreviewJob job{handle,          outputFile, multiplexImageMode, scan, readFailed ? *readFailed : 0,
                   notCounted ? *notCounted : 0, showError ? *showError : 0, kInvalidParameter,
                   {readFailed != nullptr, notCounted != nullptr, showError != nullptr}};
    void* thread = plat::CreateThread(nullptr, 0, &PreviewThreadStart, &job, 0, nullptr);
    if (!thread) return plat::GetLastError();
    const plat::DWORD waited = plat::WaitForSingleObject(thread, plat::INFINITE);
    plat::CloseHandle(thread);
    if (waited != plat::WAIT_OBJECT_0) return plat::GetLastError();
    if (readFailed) *readFailed = job.readFailed;
    if (notCounted) *notCounted = job.notCounted;
    if (showError) *showError = job.showError;
    return job.result;
}

uint32_t GetPreviewImageInfo(PreviewHandle* handle, TW_IMAGEINFO* info) {
    if (!handle || !info) return kInvalidParameter;
    if (!handle->processedExt) return kInvalidLevel;
    *info = handle->processedInfo;
    return 0;
}

uint32_t GetPreviewExtImageInfo(PreviewHandle* handle, TW_EXTIMAGEINFO** ext) {
    if (!handle || !ext) return kInvalidParameter;
    if (!handle->processedExt) return kInvalidLevel;
    return CopyExtImageInfo(handle->processedExt, ext) == 1 ? 0 : kNotEnoughMemory;
}

uint32_t ClosePreview(PreviewHandle* handle) {
    if (!handle) return kInvalidParameter;
    RemoveRawFiles(handle);
    for (auto& ext : handle->rawExt) clearExtImageInfo(&ext);
    clearExtImageInfo(&handle->processedExt);
    std::free(handle);
    return 0;
}

}  // extern "C"

namespace {

// The settings GUI reaches the preview functions through this table.
const bool kPreviewFunctionsGiven = [] {
    SetPreviewFunctions(PreviewFunctions{&OpenPreview, &GetPreview, &GetPreviewImageInfo, &GetPreviewExtImageInfo,
                                         &ClosePreview, &clearExtImageInfo});
    return true;
}();

}  // namespace
