// Validation of every value set by an application, the settings window, the
// source itself or a settings document, before it reaches a container: the
// dispatcher by capability id, the plain value checks, lists, pattern files
// and pixel types, and the question the settings window asks before it
// offers a value. Sizes, resolutions and cameras are in SizeValidation.cpp.
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapsHelpers.h"
#include "source/caps/Refdat.h"
#include "source/caps/ValidationSupport.h"
#include "source/caps/classes/ClassSupport.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <vector>

using namespace twsource::caps::validation;
using twsource::classes::CurrentInt;
using twsource::classes::CurrentOf;
using twsource::classes::Find;
using twsource::classes::FindInt;

namespace {

using twsource::caps_helpers::ScannerType;

// A one-value or enumeration value that pred accepts; BADVALUE otherwise.
template <class Pred>
TW_INT16 Check(TW_UINT16 conType, void* data, bool allowEnum, bool raw, Pred accepted) {
    TW_UINT32 v = 0;
    if (const TW_INT16 rc = ReadValue(conType, data, allowEnum, raw, v)) return rc;
    return accepted(v) ? TWRC_SUCCESS : BadValue();
}

bool InList(CTWAINContainer* c, TW_UINT32 value) {
    if (!c || c->GetContainerKind() != CONTAINER_KIND_INT) return false;
    auto* ic = static_cast<CTWAINContainerInt*>(c);
    return ic->FindIntItem(value) >= 0;
}

// The value among every value the capability supports. A one-value
// container's current list is only the value set last.
bool InFullList(CTWAINContainer* c, TW_UINT32 value) {
    if (!c || c->GetContainerKind() != CONTAINER_KIND_INT) return false;
    return static_cast<CTWAINContainerInt*>(c)->FindInFullList(value) >= 0;
}

// Repeated values removed in place, first occurrences kept in order.
void Deduplicate(void* data, const std::vector<TW_UINT32>& items) {
    auto* b = static_cast<uint8_t*>(data);
    const TW_UINT16 type = twsource::caps::Get16(b);
    const TW_UINT32 width = CTWAINContainer::GetItemSize(type);
    std::vector<TW_UINT32> kept;
    for (TW_UINT32 v : items)
        if (std::find(kept.begin(), kept.end(), v) == kept.end()) kept.push_back(v);
    for (size_t i = 0; i < kept.size(); ++i) std::memcpy(b + 6 + i * width, &kept[i], width);
    twsource::caps::Put32(b + 2, static_cast<TW_UINT32>(kept.size()));
}

}  // namespace

TW_INT16 CTWAINDS_Vondra::validateCapabilitySet(TW_UINT16 capId, TW_UINT16 conType, void* data, int callMode) {
    switch (capId) {
    case CAP_XFERCOUNT:
        if (conType != TWON_ONEVALUE) return TWRC_SUCCESS;
        if (!data) return BadValue();
        return Check(conType, data, false, false, [](TW_UINT32 v) {
            const auto s = static_cast<TW_INT32>(static_cast<TW_INT16>(v & 0xFFFF));
            return s == -1 || s > 0;
        });
    case ICAP_PIXELTYPE:
        if (callMode == CALLMODE_PROFILE && (m_State >= DS_STATE_ENABLED || m_UiOpening))
            return validatePixeltype(conType, data);
        return TWRC_SUCCESS;
    case CAP_FEEDERENABLED:
    case ICAP_EXT_PAPERWIDTH:
    case ICAP_EXT_PAPERLENGTH:
    case ICAP_EXT_PAPERWIDTH_INDUNIT:
    case ICAP_EXT_PAPERLENGTH_INDUNIT: return validateFdRsPsCaps(capId, conType, data, callMode);
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        if (const TW_INT16 rc = validateFdRsPsCaps(capId, conType, data, callMode)) return rc;
        if (const TW_INT16 rc = validateResolution(conType, data)) return rc;
        return PreSetResolution(conType, data);
    }
    case CAP_CLEARBUFFERS: return validateClearBuffers(conType, data);
    case CAP_FEEDERORDER: return validateFeederOrder(conType, data);
    case CAP_CAMERASIDE: return validateCameraSide(conType, data);
    case CAP_CAMERAENABLED: return validateCameraEnabled(conType, data, callMode);
    case CAP_PRINTERVERTICALOFFSET: return validatePrinterVerticalOffset(conType, data, true, callMode);
    case ICAP_CUSTHALFTONE: return validateCustHalftone(conType, data);
    case ICAP_FILTER: return validateFilter(conType, data);
    case ICAP_ORIENTATION: return validateOrientation(conType, data);
    case ICAP_FRAMES:
    case ICAP_EXT_FRAMES_INDUNIT: return validateFrames(capId, conType, data, callMode);
    case ICAP_SUPPORTEDSIZES: return validateSupportedSizes(conType, data, callMode);
    case ICAP_JPEGPIXELTYPE: return validateJpegPixeltype(conType, data);
    case ICAP_FLIPROTATION:
    case CAP_EXT_PREPICK:
    case ICAP_EXT_CARRIERSHEETMEDIA:
        if (conType != TWON_ONEVALUE) return TWRC_SUCCESS;
        return Check(conType, data, false, false, [](TW_UINT32 v) { return v <= 1; });
    case CAP_EXT_PAPERPROTECTION:
        if (conType != TWON_ONEVALUE) return TWRC_SUCCESS;
        return Check(conType, data, false, false,
                     [](TW_UINT32 v) { return v <= (m_ScannerID >= 36 && m_ScannerID <= 39 ? 2u : 1u); });
    case ICAP_BARCODESEARCHPRIORITIES: return validateBarCodeSearchPriorities(conType, data, callMode);
    case ICAP_PATCHCODESEARCHPRIORITIES:
    case CAP_EXT_PATCHCODESEARCHPRIORITIESFORJOBCONTROL: return validatePatchCodeSearchPriorities(conType, data);
    case ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE:
    case ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE: return validateAutomaticcolorPixeltype(capId, conType, data);
    case ICAP_EXT_BACKGROUNDCOLOR: return validateBackgroundcolor(conType, data);
    case CAP_EXT_FEEDSIDEORDER: return validateFeedsideOrder(conType, data);
    case CAP_EXT_VIRTUALDUPLEX:
    case CAP_EXT_VIRTUALDUPLEXSELECTED: return validateVirtualduplexselected(capId, conType, data, callMode);
    case ICAP_EXT_LONGPAGE: return validateLongpage(conType, data);
    case ICAP_EXT_LONGPAGEWIDTH:
    case ICAP_EXT_LONGPAGELENGTH: return validateLongPageSizes(capId, conType, data, callMode);
    case ICAP_EXT_OVER_UNDER_CROP:
    case ICAP_EXT_OVER_UNDER_CROPSIZE: return validateOverUnderCrop(capId, conType, data);
    case ICAP_EXT_RQMX_CHECK:
    case ICAP_EXT_CROPPRIORITY: return validateRqmx(conType, data);
    case ICAP_EXT_CACHEMODE: return validateCacheMode(conType, data);
    case ICAP_EXT_CARRIERSHEET:
    case ICAP_EXT_CARRIERSHEETSPREADLIST:
    case ICAP_EXT_CARRIERSHEETCLIPPINGLIST:
    case ICAP_EXT_CARRIERSHEETTYPE: return validateCarrierSheet(capId, conType, data);
    case ICAP_EXT_SPLITIMAGE:
    case ICAP_EXT_MULTIFEEDERRORMODE:
    case ICAP_EXT_FRAMEMODE:
    case ICAP_EXT_CROPROTATIONORDER: return validateCutrotationorder(conType, data);
    case CAP_EXT_HWCOMPRESSION:
    case CAP_EXT_OFFMODE: return validateHwCompression(conType, data);
    case ICAP_EXT_BINMODE: return validateBinMode(conType, data);
    case ICAP_EXT_STVQVARIANCE: return validateStvqVariance(conType, data);
    case ICAP_EXT_LENGTHDETECTION: return validateLengthDetection(conType, data);
    case CAP_EXT_HIGHQUALITYPRINT: return validateHighQualityPrint(conType, data);
    case ICAP_EXT_NOISEFILTERSENSITIVITY: return validateNoisefilterSensitivity(conType, data);
    case ICAP_EXT_TRIMSIZE: return validateTrimSize(conType, data, callMode);
    case ICAP_EXT_DROPOUTCOLOR1:
    case ICAP_EXT_DROPOUTCOLOR2:
    case ICAP_EXT_DROPOUTCOLOR3:
    case ICAP_EXT_DROPOUTCOLOR4: return validateCustomDropoutColor(conType, data);
    case ICAP_EXT_BINEMPHASIS: return callMode == CALLMODE_GUI ? validateBinEmphasis(conType, data) : TWRC_SUCCESS;
    case ICAP_EXT_PAGEEDGEFILLERSIZE: return validatePageEdgeFiller(conType, data, callMode);
    case ICAP_EXT_DIGITALENDORSERXOFFSET:
    case ICAP_EXT_DIGITALENDORSERYOFFSET: return validateDigitalEndorserOffset(capId, conType, data, callMode);
    case ICAP_EXT_CUSTGAMMA: return validateCustGamma(conType, data);
    case ICAP_EXT_CUSTHALFTONESIZE: return validateCustHalftoneSize(conType, data);
    case CAP_EXT_OPERATIONPANELENABLED: return validateOperationPanelEnabled(conType, data);
    case ICAP_EXT_CUSTHALFTONEFILE: return validateCustHalftoneFile(conType, data);
    case ICAP_EXT_CUSTGAMMAFILE: return validateCustGammaFile(conType, data);
    case ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH:
    case ICAP_EXT_CARRIERSHEETCLIPPINGLENGTH: return validateCarriersheetClippingSize(capId, conType, data, callMode);
    case ICAP_EXT_DEFAULTSUPPORTEDSIZE: return validateDefaultSupportedSize(conType, data);
    case ICAP_EXT_EXPANDRESOLUTION:
    case ICAP_EXT_PIXELSCALEMODE: return validateExpandresolution(conType, data);
    case ICAP_EXT_MULTIFEED_MODECHANGE_SIZE: return validateMultifeedModechangeSize(conType, data, callMode);
    case ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZE: return validateAutomaticcolorbylengthSize(conType, data, callMode);
    default: return TWRC_SUCCESS;
    }
}

// ---- plain value checks ----

TW_INT16 CTWAINDS_Vondra::validateClearBuffers(TW_UINT16 t, void* d) {
    return Check(t, d, false, true, [](TW_UINT32 v) { return v <= 2; });
}
TW_INT16 CTWAINDS_Vondra::validateFeederOrder(TW_UINT16 t, void* d) {
    return Check(t, d, false, true, [](TW_UINT32 v) { return v == 0; });
}
TW_INT16 CTWAINDS_Vondra::validateCutrotationorder(TW_UINT16 t, void* d) {
    return Check(t, d, false, true, [](TW_UINT32 v) { return v <= 1; });
}
TW_INT16 CTWAINDS_Vondra::validateDistinguishbleedthrough(TW_UINT16 t, void* d) { return validateCutrotationorder(t, d); }
TW_INT16 CTWAINDS_Vondra::validateFramemode(TW_UINT16 t, void* d) { return validateCutrotationorder(t, d); }
TW_INT16 CTWAINDS_Vondra::validateMultiFeedErrMode(TW_UINT16 t, void* d) { return validateCutrotationorder(t, d); }
TW_INT16 CTWAINDS_Vondra::validateSplitImage(TW_UINT16 t, void* d) { return validateCutrotationorder(t, d); }
TW_INT16 CTWAINDS_Vondra::validateHwCompression(TW_UINT16 t, void* d) {
    return Check(t, d, false, true, [](TW_UINT32 v) { return v <= 1; });
}
TW_INT16 CTWAINDS_Vondra::validateOffMode(TW_UINT16 t, void* d) { return validateHwCompression(t, d); }
TW_INT16 CTWAINDS_Vondra::validateRqmx(TW_UINT16 t, void* d) {
    return Check(t, d, false, true, [](TW_UINT32 v) { return v <= 3; });
}
TW_INT16 CTWAINDS_Vondra::validateCropPriority(TW_UINT16 t, void* d) { return validateRqmx(t, d); }
TW_INT16 CTWAINDS_Vondra::validateHighQualityPrint(TW_UINT16 t, void* d) {
    return Check(t, d, false, true, [](TW_UINT32 v) { return v <= 7; });
}
TW_INT16 CTWAINDS_Vondra::validateCacheMode(TW_UINT16 t, void* d) {
    const TW_UINT32 top = m_ScannerID == 18 || m_ScannerID == 19 ? 2 : 4;
    return Check(t, d, false, true, [top](TW_UINT32 v) { return v <= top; });
}
TW_INT16 CTWAINDS_Vondra::validateOperationPanelEnabled(TW_UINT16 t, void* d) {
    const TW_UINT16 id = m_ScannerID;
    TW_UINT32 top = 3;
    if (id == 12 || id == 13 || id == 16) top = 7;
    else if ((id >= 21 && id <= 23) || id == 65) top = 1;
    else if (id == 64) top = 0;
    return Check(t, d, false, true, [top](TW_UINT32 v) { return v <= top; });
}
TW_INT16 CTWAINDS_Vondra::validateBinMode(TW_UINT16 t, void* d) {
    return Check(t, d, false, false, [](TW_UINT32 v) { return v <= 2; });
}
TW_INT16 CTWAINDS_Vondra::validateStvqVariance(TW_UINT16 t, void* d) {
    return Check(t, d, false, false, [](TW_UINT32 v) { return v >= 1 && v <= 3; });
}
TW_INT16 CTWAINDS_Vondra::validateExpandresolution(TW_UINT16 t, void* d) {
    return Check(t, d, false, false, [](TW_UINT32 v) { return v <= 1; });
}
TW_INT16 CTWAINDS_Vondra::validatePixelscalemode(TW_UINT16 t, void* d) { return validateExpandresolution(t, d); }
TW_INT16 CTWAINDS_Vondra::validateOverUnderCrop(TW_UINT16 capId, TW_UINT16 t, void* d) {
    const TW_UINT32 top = capId == ICAP_EXT_OVER_UNDER_CROP ? 2 : 5;
    return Check(t, d, false, false, [top](TW_UINT32 v) { return v <= top; });
}

TW_INT16 CTWAINDS_Vondra::validateLengthDetection(TW_UINT16 t, void* d) {
    TW_UINT32 v = 0;
    if (const TW_INT16 rc = ReadValue(t, d, false, true, v)) return rc;
    if (v == 11) {
        const int type = ScannerType(this);
        return type == 2 || type == 5 ? Refusal(TWCC_BADVALUE, TWRC_CHECKSTATUS) : TWRC_SUCCESS;
    }
    return v == 0 || v == 5 || v == 7 ? TWRC_SUCCESS : BadValue();
}

TW_INT16 CTWAINDS_Vondra::validateLongpage(TW_UINT16 t, void* d) {
    const int type = ScannerType(this);
    return Check(t, d, false, false, [type](TW_UINT32 v) { return (type != 6 && type != 7) || v == 0; });
}

TW_INT16 CTWAINDS_Vondra::validateBackgroundcolor(TW_UINT16 t, void* d) {
    TW_UINT32 v = 0;
    if (const TW_INT16 rc = ReadValue(t, d, false, false, v)) return rc;
    const int type = ScannerType(this);
    const TW_UINT32 refused = type == 4 ? 0xA0 : type == 9 ? 0xA2 : 0;
    return (v & refused) ? Refusal(TWCC_BADVALUE, TWRC_CHECKSTATUS) : TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::validateFeedsideOrder(TW_UINT16 t, void* d) {
    const bool narrow = m_ScannerID == 16 || m_ScannerID == 64 || m_ScannerID == 65;
    return Check(t, d, true, false, [narrow](TW_UINT32 v) { return !(narrow && v == 2); });
}

TW_INT16 CTWAINDS_Vondra::validateCustGamma(TW_UINT16 t, void* d) {
    std::vector<TW_UINT32> items;
    if (const TW_INT16 rc = ReadArray(t, d, items)) return rc;
    return items.empty() || items.size() == 256 ? TWRC_SUCCESS : BadValue();
}

TW_INT16 CTWAINDS_Vondra::validateCustHalftone(TW_UINT16 t, void* d) {
    std::vector<TW_UINT32> items;
    if (const TW_INT16 rc = ReadArray(t, d, items)) return rc;
    return items.size() <= 1024 ? TWRC_SUCCESS : BadValue();
}

TW_INT16 CTWAINDS_Vondra::validateCustHalftoneSize(TW_UINT16 t, void* d) {
    std::vector<TW_UINT32> items;
    TW_UINT16 type = 0;
    if (const TW_INT16 rc = ReadArray(t, d, items, &type)) return rc;
    if (items.size() != 2 || CTWAINContainer::GetItemSize(type) != 2) return BadValue();
    const TW_UINT32 w = items[0] & 0xFFFF, h = items[1] & 0xFFFF;
    const bool ok = (w == 0 && h == 0) || (w >= 1 && w <= 32 && h >= 1 && h <= 32);
    return ok ? TWRC_SUCCESS : BadValue();
}

TW_INT16 CTWAINDS_Vondra::validateCarrierSheet(TW_UINT16 capId, TW_UINT16 t, void* d) {
    TW_UINT32 v = 0;
    if (const TW_INT16 rc = ReadValue(t, d, false, capId == ICAP_EXT_CARRIERSHEET, v)) return rc;
    if (capId != ICAP_EXT_CARRIERSHEET) return TWRC_SUCCESS;
    CTWAINContainer* c = findCapability(capId, true, CALLMODE_GUI);
    if (!c) return Bummer();
    return InFullList(c, v) ? TWRC_SUCCESS : BadValue();
}

TW_INT16 CTWAINDS_Vondra::validateJpegPixeltype(TW_UINT16 t, void* d) {
    TW_UINT32 v = 0;
    if (const TW_INT16 rc = ReadValue(t, d, true, false, v)) return rc;
    CTWAINContainer* c = Find(this, ICAP_PIXELTYPE);
    if (!c) return Bummer();
    return InList(c, v) ? TWRC_SUCCESS : BadValue();
}

TW_INT16 CTWAINDS_Vondra::validateDefaultSupportedSize(TW_UINT16 t, void* d) {
    TW_UINT32 v = 0;
    if (const TW_INT16 rc = ReadValue(t, d, false, false, v)) return rc;
    CTWAINContainer* c = Find(this, ICAP_SUPPORTEDSIZES);
    if (!c) return Bummer();
    return InList(c, v) ? TWRC_SUCCESS : BadValue();
}

TW_INT16 CTWAINDS_Vondra::validateCameraSide(TW_UINT16 t, void* d) {
    if (t == TWON_ONEVALUE) return d ? TWRC_SUCCESS : BadValue();
    if (t != TWON_ENUMERATION) return BadOperation();
    if (!d) return BadValue();
    const auto* b = static_cast<const uint8_t*>(d);
    const TW_UINT16 type = twsource::caps::Get16(b);
    const TW_UINT32 n = twsource::caps::Get32(b + 2), at = twsource::caps::Get32(b + 6);
    if (n < 3 || at >= n) return BadValue();
    bool seen[3] = {};
    for (TW_UINT32 i = 0; i < n; ++i) {
        const TW_UINT32 v = ArrayItemToInt(type, b + 14, i);
        if (v <= 2) seen[v] = true;
    }
    return seen[0] && seen[1] && seen[2] ? TWRC_SUCCESS : BadValue();
}

TW_INT16 CTWAINDS_Vondra::validateVirtualduplexselected(TW_UINT16 capId, TW_UINT16 t, void* d, int callMode) {
    TW_UINT32 v = 0;
    if (const TW_INT16 rc = ReadValue(t, d, false, false, v)) return rc;
    if (ScannerType(this) == 1 && !(m_ScannerID == 16 ? v <= 1 : v == 0)) return BadValue();
    if (capId == CAP_EXT_VIRTUALDUPLEXSELECTED && callMode == CALLMODE_APPLICATION) {
        TW_UINT32 virtualDuplex = 0;
        if (!CurrentInt(this, CAP_EXT_VIRTUALDUPLEX, virtualDuplex)) return Bummer();
        if (virtualDuplex == 0) return Refusal(TWCC_CAPSEQERROR);
    }
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::validateNoisefilterSensitivity(TW_UINT16 t, void* d) {
    TW_UINT32 v = 0;
    if (t == TWON_RANGE) {
        if (!d) return BadValue();
        v = twsource::caps::Get32(static_cast<const uint8_t*>(d) + 18) & 0xFFFF;
    } else if (const TW_INT16 rc = ReadValue(t, d, false, false, v)) {
        return rc;
    }
    TW_UINT32 filter = 0;
    if (!CurrentInt(this, ICAP_NOISEFILTER, filter)) return Bummer();
    if (filter == TWNF_NONE && v != 0) return BadValue();
    if (filter == TWNF_LONEPIXEL && v == 0) return BadValue();
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::validateAutomaticcolorPixeltype(TW_UINT16 capId, TW_UINT16 t, void* d) {
    TW_UINT32 v = 0;
    if (const TW_INT16 rc = ReadValue(t, d, true, false, v)) return rc;
    if (capId == ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE) {
        if (v != TWPT_GRAY) return TWRC_SUCCESS;
        CTWAINContainer* other = Find(this, ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE);
        if (!other) return Bummer();
        return InList(other, TWPT_RGB) ? TWRC_SUCCESS : BadValue();
    }
    if (v == TWPT_RGB) return TWRC_SUCCESS;
    CTWAINContainer* other = Find(this, ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE);
    if (!other) return Bummer();
    return InList(other, TWPT_BW) ? TWRC_SUCCESS : BadValue();
}

TW_INT16 CTWAINDS_Vondra::validateBinEmphasis(TW_UINT16 t, void* d) {
    TW_UINT32 v = 0;
    if (const TW_INT16 rc = ReadValue(t, d, true, false, v)) return rc;
    if (v != 4) return TWRC_SUCCESS;
    TW_UINT32 reduction = 0;
    if (!CurrentInt(this, ICAP_BITDEPTHREDUCTION, reduction)) return Bummer();
    return reduction == 0 || reduction == 4 || reduction == 0x8002 ? TWRC_SUCCESS : BadValue();
}

TW_INT16 CTWAINDS_Vondra::validateOrientation(TW_UINT16 t, void* d) {
    TW_UINT32 v = 0;
    if (const TW_INT16 rc = ReadValue(t, d, true, false, v)) return rc;
    if (v != TWOR_LANDSCAPE) return TWRC_SUCCESS;
    TW_UINT32 size = 0, feeder = 0;
    if (!CurrentInt(this, ICAP_SUPPORTEDSIZES, size)) return Bummer();
    if (m_DeviceSupportedSizes && InList(m_DeviceSupportedSizes, size)) return TWRC_SUCCESS;
    if (!CurrentInt(this, CAP_FEEDERENABLED, feeder) || !m_Refdat) return Bummer();
    return m_Refdat->checkPaperSize(size, feeder != 0, false) ? TWRC_SUCCESS : BadOperation();
}

TW_INT16 CTWAINDS_Vondra::validatePixeltype(TW_UINT16 t, void* d) {
    TW_UINT32 v = 0;
    if (const TW_INT16 rc = ReadValue(t, d, false, false, v)) return rc;
    const int side = getCurrentSide();
    for (int i = 0; i < m_ScanPixelTypeCount[side] && i < 3; ++i)
        if (m_ScanPixelTypes[side][i] == v) return TWRC_SUCCESS;
    return BadValue();
}

// ---- lists ----

TW_INT16 CTWAINDS_Vondra::validateCustomDropoutColor(TW_UINT16 t, void* d) {
    if (t != TWON_ARRAY) return BadOperation();
    if (!d) return BadValue();
    const auto* b = static_cast<const uint8_t*>(d);
    if (twsource::caps::Get32(b + 2) != 19) return BadValue();
    const uint8_t* items = b + 6;
    if (items[0] != 3) return BadValue();
    for (int e = 0; e < 3; ++e) {
        const uint8_t* entry = items + 1 + 6 * e;
        const uint8_t enable = entry[0], mode = entry[4], level = entry[5];
        if (e == 0 ? enable != 1 : enable > 1) return BadValue();
        if (mode > 1 || level < 15 || level > 180) return BadValue();
    }
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::validatePatchCodeSearchPriorities(TW_UINT16 t, void* d) {
    std::vector<TW_UINT32> items;
    if (const TW_INT16 rc = ReadArray(t, d, items)) return rc;
    for (TW_UINT32& v : items) {
        v &= 0xFFFF;
        if (v > 5) return BadValue();
    }
    Deduplicate(d, items);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::validatePatchCodeSearchPrioritiesForJobcontrol(TW_UINT16 t, void* d) {
    return validatePatchCodeSearchPriorities(t, d);
}

TW_INT16 CTWAINDS_Vondra::validateBarCodeSearchPriorities(TW_UINT16 t, void* d, int callMode) {
    std::vector<TW_UINT32> items;
    if (const TW_INT16 rc = ReadArray(t, d, items)) return rc;
    CTWAINContainer* c = Find(this, ICAP_BARCODESEARCHPRIORITIES);
    if (!c) return TWRC_FAILURE;
    // The full value list of the capability.
    if (c->GetContainerKind() != CONTAINER_KIND_INT) return TWRC_FAILURE;
    const std::vector<TW_UINT32>& offered = static_cast<CTWAINContainerInt*>(c)->GetFullList();
    std::vector<TW_UINT32> kept;
    for (TW_UINT32 v : items) {
        const bool known = std::find(offered.begin(), offered.end(), v) != offered.end();
        if (known) kept.push_back(v);
        else if (callMode != CALLMODE_PROFILE) return BadValue();
    }
    Deduplicate(d, kept);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::validateFilter(TW_UINT16 t, void* d) {
    TW_UINT32 v = 0;
    size_t count = 1;
    if (t == TWON_ARRAY) {
        std::vector<TW_UINT32> items;
        if (const TW_INT16 rc = ReadArray(t, d, items)) return rc;
        if (items.empty()) return BadValue();
        v = items[0];
        count = items.size();
    } else if (const TW_INT16 rc = ReadValue(t, d, false, false, v)) {
        return rc;
    }
    const TW_UINT16 id = m_ScannerID;
    const bool narrow = id == 18 || id == 28 || id == 64 || id == 65;
    const bool ok = v <= 4 || (v >= 0x8001 && v <= 0x8004) || v == 0x8802 || (!narrow && v == 0x8801);
    if (!ok) return BadValue();
    CTWAINContainer* c = findCapability(ICAP_FILTER, true, CALLMODE_GUI);
    if (!c || !MultiStreamIntCapSetCurrent(c, v, CALLMODE_APPLICATION)) return Bummer();
    return count >= 2 ? Refusal(TWCC_SUCCESS, TWRC_CHECKSTATUS) : TWRC_SUCCESS;
}

// ---- pattern files ----

namespace {

// A pattern file named by a one-value's string item: 1 read, 0 not read,
// -1 refused (condition code stored). w and h are what the reader reported.
int LoadPattern(CTWAINDS_Vondra* ds, TW_UINT16 t, void* d, TW_UINT16 limit, TW_UINT16& w, TW_UINT16& h) {
    if (t != TWON_ONEVALUE) return BadOperation(), -1;
    if (!d) return BadValue(), -1;
    const auto* b = static_cast<const uint8_t*>(d);
    char path[256] = {};
    std::memcpy(path, b + 2, 255);
    std::vector<uint8_t> buffer(limit, 0);
    w = h = 0;
    if (ds->loadPatternFile(path, &w, &h, buffer.data(), limit)) return 1;
    if (ds->getDsType() == DS_TYPE_ISIS && ds->loadPatternFileForISIS(path, &w, &h, buffer.data(), limit)) return 1;
    return 0;
}

}  // namespace

TW_INT16 CTWAINDS_Vondra::validateCustGammaFile(TW_UINT16 t, void* d) {
    TW_UINT16 w = 0, h = 0;
    const int loaded = LoadPattern(this, t, d, 256, w, h);
    if (loaded < 0) return TWRC_FAILURE;
    if (loaded == 1) return w == 256 || h == 256 ? TWRC_SUCCESS : BadValue();
    return w == 0 && h == 0 ? TWRC_SUCCESS : BadValue();
}

TW_INT16 CTWAINDS_Vondra::validateCustHalftoneFile(TW_UINT16 t, void* d) {
    TW_UINT16 w = 0, h = 0;
    const int loaded = LoadPattern(this, t, d, 1024, w, h);
    if (loaded < 0) return TWRC_FAILURE;
    const bool ok = (w == 0 && h == 0) || (loaded == 1 && w >= 1 && w <= 32 && h >= 1 && h <= 32);
    return ok ? TWRC_SUCCESS : BadValue();
}

// ---- validators with no caller in the source ----

TW_INT16 CTWAINDS_Vondra::validateHighlightShadow(TW_UINT16 capId, TW_UINT16 t, void* d) {
    if (!d) return BadValue();
    const auto* b = static_cast<const uint8_t*>(d);
    if (twsource::caps::Get16(b) != TWTY_FIX32) return BadValue();
    TW_FIX32 f{};
    if (t == TWON_ONEVALUE) std::memcpy(&f, b + 2, 4);
    else if (t == TWON_RANGE) std::memcpy(&f, b + 18, 4);
    else return BadOperation();
    const TW_UINT16 otherId = capId == ICAP_HIGHLIGHT ? ICAP_SHADOW : ICAP_HIGHLIGHT;
    CTWAINContainer* other = Find(this, otherId);
    float o = 0.0f;
    if (!other || other->GetContainerKind() != CONTAINER_KIND_FIX32RANGE ||
        !static_cast<CTWAINContainerFix32Range*>(other)->GetCurrent(o))
        return Bummer();
    const float v = FIX32ToFloat(f);
    const bool ok = capId == ICAP_HIGHLIGHT ? o < v : v < o;
    return ok ? TWRC_SUCCESS : BadValue();
}

TW_INT16 CTWAINDS_Vondra::validateEndorseFont(TW_UINT16 capId, TW_UINT16 t, void* d) {
    TW_UINT32 v = 0;
    if (const TW_INT16 rc = ReadValue(t, d, true, false, v)) return rc;
    TW_UINT32 other = 0;
    if (!CurrentInt(this, capId == ICAP_EXT_ENDORSEFONT ? ICAP_EXT_ENDORSEBOLDFONT : ICAP_EXT_ENDORSEFONT, other))
        return Bummer();
    const TW_UINT32 font = capId == ICAP_EXT_ENDORSEFONT ? v : other;
    const TW_UINT32 bold = capId == ICAP_EXT_ENDORSEFONT ? other : v;
    return font == 1 && bold == 2 ? BadValue() : TWRC_SUCCESS;
}

// ---- what the settings window may offer ----

bool CTWAINDS_Vondra::isSettableCapValue(TW_UINT16 capId, TW_UINT32 value, float resolution) {
    auto read = [this](TW_UINT16 id, TW_UINT32& v) { return CurrentInt(this, id, v); };
    auto cropping = [this](TW_UINT32& v) { return twsource::classes::GuiCurrentItem(this, INTERNAL_ICAP_CROPPING, v); };
    TW_UINT32 v = 0;
    switch (capId) {
    case CAP_FEEDERENABLED: {
        TW_UINT32 size = 0;
        if (!read(ICAP_SUPPORTEDSIZES, size) || !m_Refdat) return false;
        float length = 0.0f;
        if (size == TWSS_NONE) {
            float width = 0.0f;
            if (!twsource::classes::CurrentFloat(Find(this, ICAP_EXT_PAPERWIDTH), width) ||
                !twsource::classes::CurrentFloat(Find(this, ICAP_EXT_PAPERLENGTH), length))
                return false;
        } else if (size == TWSS_USLEGAL || (size >= 0x8001 && size <= 0x800A) || (size >= 0x8021 && size <= 0x8023)) {
            uint32_t pw = 0, pl = 0;
            CRefdat::getPaperSize(size, &pw, &pl);
            length = pl / 10.0f;
        } else {
            return true;
        }
        float r = resolution;
        if (r == FLT_MIN && getUnitAndMaxResolution(ICAP_EXT_PAPERSIZEUNIT, nullptr, &r) != TWRC_SUCCESS) return false;
        tagCUSTOMPAPER limits{};
        m_Refdat->getCustumPaperSize(&limits, value != 0, r, false);
        return length <= static_cast<float>(limits.MaxLength);
    }
    case CAP_JOBCONTROL:
    case ICAP_AUTODISCARDBLANKPAGES:
    case CAP_EXT_DOUBLEFEEDCONTROL:
        if (value == 0) return true;
        return read(CAP_FEEDERENABLED, v) && v != 0;
    case CAP_CAMERASIDE:
        if (m_ScannerID == 16 || m_ScannerID == 28 || m_ScannerID == 64 || m_ScannerID == 65) return false;
        if (value == 0) return true;
        return !(read(ICAP_EXT_CARRIERSHEET, v) && v != 0);
    case ICAP_SUPPORTEDSIZES:
        if (getDsType() != DS_TYPE_ISIS) return InList(Find(this, ICAP_SUPPORTEDSIZES), value);
        if (value == 0x8100) return true;
        return cropping(v) && v != 0 && v != 99;
    case ICAP_AUTOMATICCOLORENABLED:
    case ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED:
    case INTERNAL_ICAP_MULTIIMAGESETTING:
        if (value == 0) return true;
        return !(read(ICAP_EXT_A032, v) && v != 0);
    case ICAP_EXT_SRGB:
    case ICAP_EXT_SPLITIMAGE:
        if (value == 0) return true;
        if (read(ICAP_EXT_CARRIERSHEET, v) && v != 0) return false;
        return !(read(ICAP_EXT_A032, v) && v != 0);
    case ICAP_EXT_HOLEPUNCHREMOVAL:
        if (value == 0) return true;
        if (read(ICAP_EXT_CARRIERSHEET, v) && v != 0) return false;
        if (!cropping(v)) return false;
        return !(v == 2 || v == 5 || v == 7 || v == 9);
    case ICAP_EXT_A032: return read(CAP_EXT_CHECKASSISTSCAN, v) && v == 1;
    case ICAP_EXT_EDGECORRECTIONENABLED:
        if (read(ICAP_EXT_CARRIERSHEET, v) && v != 0) return false;
        if (!cropping(v)) return false;
        return v == 0 || v == 99;
    case ICAP_EXT_VERTICALLINEREDUCTION:
        if (value == 0) return true;
        if (!read(CAP_FEEDERENABLED, v) || v == 0) return false;
        if (!cropping(v)) return false;
        return !(v == 1 || v == 2 || v == 3 || v == 7 || v == 8);
    case CAP_EXT_CONTINUEREADENABLED:
        if (m_ScannerID != 16) return true;
        {
            TW_UINT32 vd = 0, sel = 0;
            return !(read(CAP_EXT_VIRTUALDUPLEX, vd) && vd != 0 && read(CAP_EXT_VIRTUALDUPLEXSELECTED, sel) && sel != 0);
        }
    case ICAP_EXT_A059: return false;
    default: return true;
    }
}

bool CTWAINDS_Vondra::isSettableCapValue(TW_UINT16 capId, float resolution) {
    if (capId != ICAP_XRESOLUTION && capId != ICAP_YRESOLUTION) return true;
    TW_UINT32 feeder = 0;
    if (!CurrentInt(this, CAP_FEEDERENABLED, feeder)) return false;
    return isSettableCapValue(CAP_FEEDERENABLED, feeder, resolution);
}
