// The dependency rules after a set, constraint or reset: the dispatcher by
// capability id and the short rules that live in it (cache mode, flags and
// pushes to scanctl, value mirrors, tone, filters and pattern downloads, the
// job-control list, resolution extras, orientation and rotation). The longer
// rules are in SizeRules.cpp, FeederCameraRules.cpp, ColorRules.cpp,
// CarrierSheetRules.cpp, EdgeRules.cpp and EndorserRules.cpp.
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/caps/RuleSupport.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ScanctlBridge.h"

#include <cstring>
#include <string>
#include <vector>

using namespace twsource::rules;

namespace {

TW_UINT32 MapJpegToQtable(TW_UINT32 v) { return v == 0 ? 2 : v == 2 ? 1 : v == 4 ? 3 : v; }
TW_UINT32 MapQtableToJpeg(TW_UINT32 v) { return v == 0 || v == 1 ? 2 : v == 2 ? 0 : v == 3 ? 4 : v; }

}  // namespace

TW_INT16 CTWAINDS_Vondra::updatePostDependencies(TW_UINT16 msg, TW_UINT16 capId, TW_CAPABILITY* cap, int callMode) {
    const bool gui = callMode == CALLMODE_GUI;
    auto find = [this](TW_UINT16 id) { return Find(this, id); };
    auto defaultCache = [this]() -> TW_UINT32 { return m_Refdat ? m_Refdat->getDefaultCachemode() : 0; };
    auto setCache = [&](TW_UINT32 v) -> TW_INT16 {
        CTWAINContainer* c = find(ICAP_EXT_CACHEMODE);
        return SetDirect(c, v) ? TWRC_SUCCESS : Fail();
    };
    auto push = [this](TW_UINT16 id, TW_UINT16 type, TW_UINT32 v) { return m_Bridge && m_Bridge->SetOneValueCap(id, type, v); };
    TW_UINT32 v = 0;

    switch (capId) {
    // ---- rules of the module's other capabilities ----
    case ICAP_PIXELTYPE: return updatePostPixeltype(cap, callMode);
    case ICAP_UNITS:
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
    case ICAP_XSCALING:
    case ICAP_YSCALING:
    case INTERNAL_ICAP_CUSTOMRESOLUTION:
    case INTERNAL_ICAP_C500: return updatePostResolutionScalingUnit(msg, capId, cap, callMode);
    case CAP_FEEDERENABLED:
    case CAP_DUPLEXENABLED:
    case CAP_EXT_DUALSIDE:
    case CAP_EXT_FEEDSIDEORDER: return updatePostFeederDuplex(capId, callMode);
    case CAP_CAMERASIDE: return updatePostCameraside(callMode);
    case CAP_CAMERAENABLED: return updatePostCameraenabled(callMode);
    case CAP_AUTOMATICSENSEMEDIUM: return updatePostAutomaticsensemedium(callMode);
    case ICAP_SUPPORTEDSIZES: return updatePostSupportedsizes(callMode);
    case ICAP_AUTOMATICCOLORENABLED: return updatePostAutomaticcolorenabled(callMode);
    case ICAP_EXT_PAPERWIDTH:
    case ICAP_EXT_PAPERLENGTH:
    case ICAP_EXT_PAPERWIDTH_INDUNIT:
    case ICAP_EXT_PAPERLENGTH_INDUNIT:
        if (gui) adjustFdRsPsCaps();
        return updatePostPaperwidthlength(capId, callMode, true);
    case CAP_EXT_OUTERRORMSG: return updatePostOuterrormsg(true);
    case CAP_ENDORSER:
    case CAP_PRINTERENABLED:
    case CAP_PRINTERSTRING:
    case ICAP_EXT_ENDORSERCOUNTERSTEP:
    case ICAP_EXT_DIGITALENDORSER:
    case ICAP_EXT_ENDORSERSYNCHRONIZATION:
    case INTERNAL_CAP_ENDORSER:
    case INTERNAL_CAP_DIGITALENDORSER: return updatePostPrinter(capId);
    case CAP_LANGUAGE: return updatePostLanguage();
    case ICAP_EXT_CARRIERSHEET: return updatePostCarriersheet();
    case ICAP_EXT_CARRIERSHEETTYPE: return updatePostCarriersheetType(callMode);
    case ICAP_EXT_CARRIERSHEETMEDIA: return updatePostCarriersheetMedia();
    case ICAP_EXT_CARRIERSHEETSPREADLIST:
    case ICAP_EXT_CARRIERSHEETCLIPPINGLIST: return updatePostCarriersheetList(capId, callMode);
    case ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH:
    case ICAP_EXT_CARRIERSHEETCLIPPINGLENGTH: return updatePostCarriersheetClippingSize(callMode);
    case ICAP_EXT_SRGB:
    case ICAP_EXT_SPLITIMAGE:
    case ICAP_EXT_EDGECORRECTIONENABLED: return updatePostCarriersheetExclusion(capId);
    case ICAP_EXT_A032: return updatePostScanmode();
    case ICAP_EXT_A059: return updatePostCroppingPriority();
    case ICAP_EXT_CROPPRIORITY: return updatePostCroppriority();
    case ICAP_UNDEFINEDIMAGESIZE:
    case ICAP_OVERSCAN:
    case ICAP_AUTOMATICBORDERDETECTION:
    case ICAP_AUTOMATICDESKEW:
    case ICAP_EXT_BACKGROUNDCOLOR:
    case ICAP_EXT_HOLEPUNCHREMOVAL: return updatePostEdgeFunctions(capId, callMode);
    case ICAP_EXT_LENGTHDETECTION: return updatePostLengthdetection();
    case ICAP_EXT_OVERSCAN: return updatePostExtOverscan();
    case ICAP_EXT_OVER_UNDER_CROP:
    case ICAP_EXT_OVER_UNDER_CROPSIZE:
    case ICAP_EXT_OVUDCROP: return updatePostOverUnderCrop(capId);
    case ICAP_EXT_LONGPAGE:
    case ICAP_EXT_LONGPAGEWIDTH:
    case ICAP_EXT_LONGPAGELENGTH: return updatePostLongpagewidthlength(capId, callMode);
    case ICAP_EXT_MULTIIMAGESETTING: return updatePostMultiimagesetting(callMode);
    case ICAP_EXT_INDIVIDUALSETTING: return updatePostIndividualsetting(callMode);
    case ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED: return updatePostAutomaticcolorbylengthEnabled(callMode);
    case ICAP_EXT_FRAMEMODE: return updatePostFramemode();
    case CAP_PRINTERVERTICALOFFSET: return gui ? adjustPrinterverticaloffset() : TWRC_SUCCESS;
    case ICAP_FRAMES:
    case ICAP_EXT_FRAMES_INDUNIT: return gui ? adjustFrames() : TWRC_SUCCESS;
    case ICAP_EXT_PAGEEDGEFILLERSIZE: return gui ? adjustPageedgefillersize() : TWRC_SUCCESS;
    case ICAP_EXT_DIGITALENDORSERXOFFSET:
    case ICAP_EXT_DIGITALENDORSERYOFFSET: return gui ? adjustDigitalendorseroffset() : TWRC_SUCCESS;
    case ICAP_EXT_BARCODEAREA: return gui ? adjustBarcodearea() : TWRC_SUCCESS;
    case ICAP_EXT_MULTIFEED_MODECHANGE_SIZE:
        if (!gui) return TWRC_SUCCESS;
        return updateMultifeedModechangeSize() ? TWRC_SUCCESS : Fail();
    case ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZE:
        if (!gui) return TWRC_SUCCESS;
        return updateAutomaticcolorbylengthSize() ? TWRC_SUCCESS : Fail();
    case ICAP_EXT_CROPROTATIONORDER: return adjustFrames();
    case INTERNAL_ICAP_MULTIIMAGESETTING: return updateSupportedsizes() ? TWRC_SUCCESS : Fail(TWCC_LOWMEMORY);

    // ---- cache mode ----
    case CAP_AUTOSCAN:
        if (!Read(this, capId, v)) return Fail();
        if (m_ScannerID == 64 || m_ScannerID == 65) return TWRC_SUCCESS;
        return setCache(v ? defaultCache() : 0);
    case CAP_JOBCONTROL: {
        if (m_ScannerID == 64 || m_ScannerID == 65) return TWRC_SUCCESS;
        TW_UINT32 jc = 0, jcm = 0;
        if (!Read(this, CAP_JOBCONTROL, jc) || !Read(this, CAP_EXT_JOBCONTROLMODE, jcm)) return Fail();
        if (jcm == 2 && (jc == 2 || jc == 4)) return setCache(0);
        if (jc == 0) return TWRC_SUCCESS;
        return setCache(defaultCache());
    }
    case ICAP_AUTODISCARDBLANKPAGES:
        if (!Read(this, capId, v)) return Fail();
        return static_cast<TW_INT32>(v) == -1 ? setCache(defaultCache()) : TWRC_SUCCESS;
    case CAP_EXT_READAHEAD:
        m_CacheModeExplicit = true;
        if (!Read(this, capId, v)) return Fail();
        return setCache(v ? 1 : 0);
    case ICAP_EXT_CACHEMODE: m_CacheModeExplicit = true; return TWRC_SUCCESS;
    case CAP_EXT_SYNCHRONOUSEJECTION:
        if (!Read(this, capId, v)) return Fail();
        return v == 2 ? setCache(0) : TWRC_SUCCESS;

    // ---- flags and pushes to scanctl ----
    case ICAP_EXT_MULTIFEEDERRORMODE: m_MultifeedErrorModeExplicit = true; return TWRC_SUCCESS;
    case CAP_EXT_OFFMODE: {
        m_OffModeExplicit = true;
        if (!Read(this, capId, v)) return Fail();
        if (push(capId, TWTY_UINT16, v)) return TWRC_SUCCESS;
        TW_UINT16 cc = TWCC_BUMMER;
        if (m_Bridge) m_Bridge->GetLastConditionCode(&cc);
        return Fail(cc);
    }
    case CAP_DOUBLEFEEDDETECTION:
    case CAP_EXT_DOUBLEFEEDCONTROL: {
        CTWAINContainer* c = findCapability(CAP_EXT_DOUBLEFEEDCONTROL, false, CALLMODE_APPLICATION);
        if (!CurrentOf(c, v)) return Fail();
        const int type = ScannerType(this);
        if (type == 6 || type == 7) return TWRC_SUCCESS;
        return push(CAP_EXT_DOUBLEFEEDCONTROL, TWTY_UINT16, v) ? TWRC_SUCCESS : Fail();
    }
    case ICAP_EXT_RQMX_CHECK: {
        CTWAINContainer* c = find(capId);
        if (!c) {
            twsource::setConditionCode(TWCC_SUCCESS);
            return TWRC_SUCCESS;
        }
        if (!CurrentOf(c, v)) return Fail();
        return push(capId, TWTY_UINT32, (v & 2u) ? 2 : 0) ? TWRC_SUCCESS : Fail();
    }
    case CAP_EXT_VIRTUALDUPLEX:
    case CAP_EXT_VIRTUALDUPLEXSELECTED: {
        TW_UINT32 vd = 0, sel = 0;
        if (!Read(this, CAP_EXT_VIRTUALDUPLEX, vd) || !Read(this, CAP_EXT_VIRTUALDUPLEXSELECTED, sel)) return Fail();
        if (vd == 0 || sel == 0) return TWRC_SUCCESS;
        push(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        updatePostDependencies(MSG_SET, CAP_FEEDERENABLED, nullptr, CALLMODE_APPLICATION);
        push(CAP_EXT_FEEDSIDEORDER, TWTY_UINT16, 0);
        updatePostDependencies(MSG_SET, CAP_EXT_FEEDSIDEORDER, nullptr, CALLMODE_APPLICATION);
        if (!SetDirect(find(CAP_EXT_CONTINUEREADENABLED), 0)) return Fail();
        return TWRC_SUCCESS;
    }

    // ---- value mirrors ----
    case ICAP_FILTER:
    case ICAP_LIGHTSOURCE: {
        if (!Read(this, capId, v)) return Fail();
        CTWAINContainer* other = find(capId == ICAP_FILTER ? ICAP_LIGHTSOURCE : ICAP_FILTER);
        if (!other) return Fail();
        MultiStreamIntCapSetCurrent(other, v, CALLMODE_APPLICATION);
        return TWRC_SUCCESS;
    }
    case ICAP_JPEGSUBSAMPLING:
    case ICAP_EXT_QTABLE: {
        if (!Read(this, capId, v)) return Fail();
        const bool jpeg = capId == ICAP_JPEGSUBSAMPLING;
        CTWAINContainer* other = find(jpeg ? ICAP_EXT_QTABLE : ICAP_JPEGSUBSAMPLING);
        if (!other) return Fail();
        return SetAll(this, other, jpeg ? MapJpegToQtable(v) : MapQtableToJpeg(v)) ? TWRC_SUCCESS : Fail();
    }
    case ICAP_BITDEPTHREDUCTION: {
        if (!Read(this, capId, v)) return Fail();
        CTWAINContainer* bin = find(ICAP_EXT_BINMODE);
        if (!bin) return Fail();
        if (v == 0 || v == 0x8001 || v == 0x8002)
            MultiStreamIntCapSetCurrent(bin, v == 0 ? 0 : v == 0x8001 ? 1 : 2, CALLMODE_APPLICATION);
        if (gui && v != 0 && v != 4 && v != 0x8002) {
            CTWAINContainer* emphasis = find(ICAP_EXT_BINEMPHASIS);
            TW_UINT32 e = 0;
            if (!CurrentOf(emphasis, e)) return Fail();
            if (e == 4) {
                const bool ok = Offers(emphasis, 0) ? SetAll(this, emphasis, 0)
                                                    : MultiStreamCapReset(emphasis, nullptr, CALLMODE_APPLICATION);
                if (!ok) return Fail();
            }
        }
        return TWRC_SUCCESS;
    }
    case ICAP_EXT_BINMODE: {
        if (!Read(this, capId, v)) return Fail();
        CTWAINContainer* reduction = find(ICAP_BITDEPTHREDUCTION);
        if (!reduction) return Fail();
        if (v <= 2) MultiStreamIntCapSetCurrent(reduction, v == 0 ? 0 : v == 1 ? 0x8001 : 0x8002, CALLMODE_APPLICATION);
        return TWRC_SUCCESS;
    }
    case ICAP_EXT_BACKSIDEROTAION: {
        if (!Read(this, capId, v)) return Fail();
        CTWAINContainer* flip = find(ICAP_FLIPROTATION);
        if (!flip) return Fail();
        MultiStreamIntCapSetCurrent(flip, v == 2 ? 0 : 1, CALLMODE_APPLICATION);
        return TWRC_SUCCESS;
    }
    case CAP_EXT_FEEDALERT:
        if (!Read(this, capId, v)) return Fail();
        return SetDirect(find(CAP_EXT_DOUBLEFEEDACTION), v ? 1 : 0) ? TWRC_SUCCESS : Fail();
    case CAP_DOUBLEFEEDDETECTIONRESPONSE:
    case CAP_EXT_DOUBLEFEEDACTION: {
        if (!Read(this, CAP_EXT_DOUBLEFEEDACTION, v)) return Fail();
        const TW_UINT16 id = m_ScannerID;
        if (!(id == 17 || id == 36 || id == 37 || id == 38) || v > 2) return TWRC_SUCCESS;
        return SetDirect(find(CAP_EXT_FEEDALERT), v == 1 ? 1 : 0) ? TWRC_SUCCESS : Fail();
    }
    case ICAP_JPEGPIXELTYPE: {
        if (!Read(this, capId, v)) return Fail();
        CTWAINContainer* pixel = find(ICAP_PIXELTYPE);
        if (!pixel) return Fail();
        if (!Offers(pixel, v)) return TWRC_SUCCESS;
        if (!SetAll(this, pixel, v)) return Fail();
        return updatePostDependencies(MSG_SET, ICAP_PIXELTYPE, nullptr, callMode);
    }
    case ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE:
        if (!Read(this, capId, v)) return Fail();
        if (v == TWPT_GRAY && !SetAll(this, find(ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE), TWPT_RGB)) return Fail();
        updateAutomaticColorMode(false, callMode);
        return TWRC_SUCCESS;
    case ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE:
        if (!Read(this, capId, v)) return Fail();
        if (v != TWPT_RGB && !SetAll(this, find(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE), TWPT_BW)) return Fail();
        updateAutomaticColorMode(false, callMode);
        return TWRC_SUCCESS;

    // ---- tone, filters and patterns ----
    case ICAP_BRIGHTNESS:
    case ICAP_CONTRAST:
    case ICAP_GAMMA:
    case ICAP_HIGHLIGHT:
    case ICAP_SHADOW:
    case ICAP_EXT_BRIGHTNESS:
    case ICAP_EXT_CONTRAST: {
        CTWAINContainer* preset = find(ICAP_EXT_PRESET);
        if (!CurrentOf(preset, v)) return Fail();
        if (v != 5) MultiStreamIntCapSetCurrent(preset, 5, CALLMODE_APPLICATION);
        [[fallthrough]];
    }
    case ICAP_EXT_PRESET: {
        CTWAINContainer* autoBright = find(ICAP_AUTOBRIGHT);
        if (!autoBright) return Fail();
        MultiStreamIntCapSetCurrent(autoBright, 0, CALLMODE_APPLICATION);
        return TWRC_SUCCESS;
    }
    case ICAP_NOISEFILTER:
    case ICAP_EXT_NOISEFILTERSENSITIVITY: {
        TW_UINT32 filter = 0, sensitivity = 0;
        CTWAINContainer* s = find(ICAP_EXT_NOISEFILTERSENSITIVITY);
        if (!Read(this, ICAP_NOISEFILTER, filter) || !CurrentOf(s, sensitivity)) return Fail();
        if (filter == 0) return SetAll(this, s, 0) ? TWRC_SUCCESS : Fail();
        if (sensitivity == 0 && !MultiStreamCapReset(s, nullptr, CALLMODE_APPLICATION)) return Fail();
        return TWRC_SUCCESS;
    }
    case ICAP_IMAGEFILEFORMAT: return Read(this, capId, v) ? TWRC_SUCCESS : Fail();
    case ICAP_EXT_CUSTGAMMAFILE:
    case ICAP_EXT_CUSTHALFTONEFILE: {
        if (msg == MSG_RESET) return TWRC_SUCCESS;
        CTWAINContainer* file = find(capId);
        std::string name;
        if (!file || file->GetContainerKind() != CONTAINER_KIND_STRING ||
            !static_cast<CTWAINContainerString*>(file)->GetCurrent(name))
            return Fail();
        const bool gamma = capId == ICAP_EXT_CUSTGAMMAFILE;
        std::vector<uint8_t> buffer(gamma ? 256 : 1024, 0);
        TW_UINT16 w = 0, h = 0;
        const auto size = static_cast<TW_UINT16>(buffer.size());
        if (!loadPatternFile(name.c_str(), &w, &h, buffer.data(), size) &&
            !loadPatternFileForISIS(name.c_str(), &w, &h, buffer.data(), size))
            return w == 0 && h == 0 ? TWRC_SUCCESS : Fail(TWCC_BADVALUE);
        // An array capability set in every stream that shares it.
        auto setArray = [&](TW_UINT16 id, TW_UINT16 itemType, const void* items, TW_UINT32 count) -> TW_INT16 {
            CTWAINContainer* target = find(id);
            const TW_UINT32 width = CTWAINContainer::GetItemSize(itemType);
            TW_HANDLE hc = _DSM_Alloc(6 + count * width + 1);
            if (!target || !hc) {
                if (hc) _DSM_Free(hc);
                return Fail();
            }
            auto* p = static_cast<uint8_t*>(_DSM_LockMemory(hc));
            if (!p) {
                _DSM_Free(hc);
                return Fail(TWCC_LOWMEMORY);
            }
            twsource::caps::Put16(p, itemType);
            twsource::caps::Put32(p + 2, count);
            std::memcpy(p + 6, items, count * width);
            _DSM_UnlockMemory(hc);
            TW_CAPABILITY record{id, TWON_ARRAY, hc};
            short cc = TWCC_SUCCESS;
            const TW_UINT16 rc = MultiStreamCapSet(target, &record, cc, callMode);
            _DSM_Free(hc);
            if (rc != TWRC_SUCCESS) twsource::setConditionCode(cc);
            return static_cast<TW_INT16>(rc);
        };
        if (gamma) return setArray(ICAP_EXT_CUSTGAMMA, TWTY_UINT8, buffer.data(), std::min<TW_UINT32>(w, 256));
        setArray(ICAP_CUSTHALFTONE, TWTY_UINT8, buffer.data(), std::min<TW_UINT32>(TW_UINT32{w} * h, 1024));
        const TW_UINT16 dims[2] = {w, h};
        return setArray(ICAP_EXT_CUSTHALFTONESIZE, TWTY_UINT16, dims, 2);
    }

    // ---- job-control list ----
    case CAP_EXT_JOBCONTROLMODE: {
        if (m_ScannerID == 64 || m_ScannerID == 65) return TWRC_SUCCESS;
        TW_UINT32 mode = 1;
        if (!Read(this, capId, mode)) mode = 1;
        CTWAINContainer* jc = find(CAP_JOBCONTROL);
        twsource::setConditionCode(TWCC_SUCCESS);
        if (!jc || jc->GetContainerKind() != CONTAINER_KIND_INT) return TWRC_SUCCESS;
        auto* list = static_cast<CTWAINContainerInt*>(jc);
        TW_UINT32 current = 0;
        list->GetCurrent(current);
        list->Clear();
        const std::vector<TW_UINT32> items = mode == 2 ? std::vector<TW_UINT32>{0, 1, 3}
                                                       : std::vector<TW_UINT32>{0, 1, 2, 3, 4};
        for (TW_UINT32 item : items) list->AddItem(item, false);
        TW_UINT32 next = current;
        if (mode == 2) next = current == 2 ? 1 : current == 4 ? 3 : (current == 1 || current == 3) ? current : 0;
        if (list->FindIntItem(next) < 0) next = 0;
        list->SetCurrent(next);
        return TWRC_SUCCESS;
    }

    // ---- resolution extras ----
    case ICAP_EXT_EXPANDRESOLUTION:
        if (!Read(this, capId, v)) return Fail();
        m_ExpandResolution = v == 1;
        return updateExpandresolution(v == 1) ? TWRC_SUCCESS : Fail();
    case ICAP_EXT_PIXELSCALEMODE:
        if (!Read(this, capId, v)) return Fail();
        m_PixelScale = v == 1;
        return TWRC_SUCCESS;

    // ---- orientation and rotation ----
    case ICAP_ORIENTATION:
    case ICAP_FLIPROTATION: {
        const TW_UINT16 mirrorId = capId == ICAP_ORIENTATION ? INTERNAL_CAP_B001 : INTERNAL_CAP_B003;
        const auto it = m_InternalCapMap.find(mirrorId);
        if (it == m_InternalCapMap.end() || !it->second || !cap) return Fail();
        TW_INT16 r = TWRC_SUCCESS;
        if (msg == MSG_RESET) {
            r = it->second->Reset() ? TWRC_SUCCESS : Fail();
        } else {
            const TW_UINT16 saved = cap->Cap;
            cap->Cap = mirrorId;
            r = handleCapabilityMessage(msg, it->second, cap, CALLMODE_GUI);
            cap->Cap = saved;
        }
        if (capId == ICAP_FLIPROTATION) return r;
        if (!updateFrames()) r = Fail();
        if (gui) {
            if (!updateBarcodearea()) r = Fail();
            if (ScannerType(this) == 8) {
                if (!updateMultifeedModechangeSize()) r = Fail();
                if (!updateAutomaticcolorbylengthSize()) r = Fail();
            }
        }
        return r;
    }
    case ICAP_ROTATION: {
        if (CTWAINContainer* c = find(ICAP_AUTOMATICROTATE)) MultiStreamIntCapSetCurrent(c, 0, CALLMODE_APPLICATION);
        return adjustFrames();
    }
    case ICAP_AUTOMATICROTATE:
        if (gui) {
            if (!Read(this, capId, v)) return Fail();
            return v ? adjustFrames() : TWRC_SUCCESS;
        }
        return adjustFrames();

    default: return TWRC_SUCCESS;
    }
}
