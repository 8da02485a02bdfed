// Transfer mechanism, compression, file format, JPEG quality, the CCITT
// parameters, undefined image size, job control and the list of extended
// image information items.
#include <iterator>

#include "modelsupport/tamorcap/caps/BuildData.h"
#include "modelsupport/tamorcap/caps/CapGroups.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/CapStores.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

// The id lies in the range TWAIN leaves to custom capabilities, which starts at 0x8000.
constexpr TW_UINT16 kTransferCapsLengthDetection = 0x8108;

// Value is filled with the fallback before the call, so it is returned when no object is found.
// The buffer is a single WORD: do not use this for a capability whose GetSettingData writes more,
// such as ICAP_GAMMA, which writes a double.
WORD TransferCapsCurrentOf(TW_UINT16 capId, WORD fallback) {
    WORD value = fallback;
    if (CCapability* object = FindCapabilityObject(capId)) object->GetSettingData(&value);
    return value;
}

// ICAP_COMPRESSION: while the compression follows the image type, the list
// is the one that suits the current pixel type and bit depth.
class CIcapCompression : public CListCapability {
public:
    CIcapCompression() : CListCapability(ICAP_COMPRESSION, {kListCompression, 8, true, false, false}, {}) {}

    // The order matters: the model list is loaded first, the image type may then replace the
    // active list, and the answer is built last so that it follows the final choice.
    void Reset(TW_CAPABILITY* cap) override {
        LoadModelList();
        if (g_compressionFollowsImageType != 0) {
            // These lists have static storage, so the pointers handed to SetActiveList stay valid
            // after Reset returns.
            static const WORD kBilevel[] = {TWCP_NONE, TWCP_GROUP31D, TWCP_GROUP31DEOL, TWCP_GROUP32D, TWCP_GROUP4};
            static const WORD kJpeg[] = {TWCP_NONE, TWCP_JPEG};
            static const WORD kNone[] = {TWCP_NONE};
            // If the bit depth object is missing, depth is 1. Gray and RGB then get the list that
            // holds TWCP_NONE alone.
            const WORD depth = TransferCapsCurrentOf(ICAP_BITDEPTH, 1);
            switch (TransferCapsCurrentOf(ICAP_PIXELTYPE, TWPT_BW)) {
                case TWPT_BW: SetActiveList(kBilevel, std::size(kBilevel), 0, 0); break;
                case TWPT_GRAY:
                    depth == 8 ? SetActiveList(kJpeg, 2, 0, 0) : SetActiveList(kNone, 1, 0, 0);
                    break;
                // Depth 8 is enough for JPEG here, while depth 24 also needs compliance bit 0x02.
                // Without that bit, a depth of 24 offers TWCP_NONE alone.
                case TWPT_RGB:
                    (depth == 8 || (depth == 24 && ComplianceBit(0x02))) ? SetActiveList(kJpeg, 2, 0, 0)
                                                                          : SetActiveList(kNone, 1, 0, 0);
                    break;
                case TWPT_PALETTE: SetActiveList(kNone, 1, 0, 0); break;
                // For other pixel types the list from LoadModelList stays active.
                default: break;
            }
        }
        BuildResetAnswer(cap);
    }
};

// ICAP_JPEGQUALITY: the TWJQ_ names stand for fixed qualities; compliance
// bit 0x10 swaps low and high.
class CIcapJpegQuality : public CIntRangeCapability {
public:
    static constexpr int32_t kModel[5] = {0, 100, 1, 65, 65};
    CIcapJpegQuality() : CIntRangeCapability(ICAP_JPEGQUALITY, TWTY_INT16, kModel) {}

protected:
    // The TWJQ_ constants are negative numbers, so they cannot collide with real qualities from 0
    // to 100. With bit 0x10 set, TWJQ_HIGH becomes 50 and TWJQ_LOW becomes 90. Ordinary numbers
    // pass through unchanged with true; their range is not checked here. TWJQ_UNKNOWN gives false
    // and leaves the value alone.
    bool MapValue(int32_t* value) const override {
        const bool swapped = ComplianceBit(0x10);
        switch (*value) {
            case TWJQ_LOW: *value = swapped ? 90 : 50; return true;
            case TWJQ_MEDIUM: *value = 75; return true;
            case TWJQ_HIGH: *value = swapped ? 50 : 90; return true;
            case TWJQ_UNKNOWN: return false;
            default: return true;
        }
    }
};

// Either bit of the mask, 0x800 or 0x002, is enough.
bool UndefinedSizeAllowed() { return (CurrentModel()->AutoDetectMask & 0x802) != 0; }

// ICAP_UNDEFINEDIMAGESIZE: only on models that allow it; an accepted value
// or a reset returns the custom length detection to its default.
class CIcapUndefinedImageSize : public CBoolCapability {
public:
    CIcapUndefinedImageSize()
        : CBoolCapability(ICAP_UNDEFINEDIMAGESIZE, {.initial = 0, .getDefault = DefaultAnswer::kFalse}) {}

    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        if (!UndefinedSizeAllowed()) {
            // On a model without this feature a one-value set still forces the current value to 0
            // before it is refused. Other containers are refused without a change.
            if (cap->ConType == TWON_ONEVALUE) SetCurrent(0);
            return 1;
        }
        WORD value = 0;
        const int result = ReadValue(cap, &value);
        // A failed read returns its code before anything is stored or reset, so a rejected value
        // leaves both this setting and the length detection as they were.
        if (result != 0) return static_cast<TW_UINT16>(result);
        ResetCapability(kTransferCapsLengthDetection);
        SetUpdatingData(&value);
        return 0;
    }

    // The answer in cap belongs to this capability and comes from the base class. The length
    // detection is reset afterwards without being given the container.
    void Reset(TW_CAPABILITY* cap) override {
        CBoolCapability::Reset(cap);
        ResetCapability(kTransferCapsLengthDetection);
    }
};

// ICAP_SUPPORTEDEXTIMAGEINFO: the extended image information this build
// delivers (read-only).
class CIcapSupportedExtImageInfo : public CCapability {
public:
    CIcapSupportedExtImageInfo() : CCapability(ICAP_SUPPORTEDEXTIMAGEINFO, TWTY_UINT16, true) {}
    // The list is constant, so a reset has nothing to restore and leaves the container untouched.
    void Reset(TW_CAPABILITY*) override {}
    TW_UINT16 Set(TW_CAPABILITY*) override { return 1; }

protected:
    // The first element of kIds is the count and the ids start at the second, so CreateArray
    // receives 9 and a pointer to 0x122B.
    void AnswerGet(TW_UINT16, TW_CAPABILITY* cap) override { CreateArray(cap, TWTY_UINT16, kIds[0], kIds + 1); }
    // A count of 0 would turn the whole capability into an unsupported one; with the present list
    // the gate returns 0.
    TW_UINT16 Gate(TW_UINT16) const override { return kIds[0] == 0 ? TWCC_CAPUNSUPPORTED : 0; }

private:
    // When an id is added or removed, the leading count must change with it. Too high a count
    // would make the reader run past the end of the array.
    static constexpr WORD kIds[] = {9, 0x122B, 0x122C, 0x123A, 0x123B, 0x123C, 0x123D, 0x123E, 0x123F, 0x1245};
};

CListCapability g_xferMech(ICAP_XFERMECH, {kListXferMech, 3, true, false, false}, {.appSetFlag = true});
CIcapCompression g_compression;
CListCapability g_imageFileFormat(ICAP_IMAGEFILEFORMAT, {kListImageFileFormat, 5, true, false, true}, {});
// Only builds with a job-control list of their own carry its data.
CListCapability g_jobControl(CAP_JOBCONTROL, {kListJobControl, 5, false, false, false},
                             {.setEnumeration = false, .defaultFromReset = true,
                              .hasData = BuildHasOwnList(kListJobControl)});
CIcapJpegQuality g_jpegQuality;
COneValueCapability g_ccittKFactor(ICAP_CCITTKFACTOR, {.initial = 4,
                                                       .getDefault = DefaultAnswer::kInitial,
                                                       .initSetsDefault = false,
                                                       .resetToInitial = true});
COneValueCapability g_timeFill(ICAP_TIMEFILL, {.initial = 1,
                                               .getDefault = DefaultAnswer::kCurrent,
                                               .initSetsDefault = false,
                                               .resetToInitial = true});
CIcapUndefinedImageSize g_undefinedImageSize;
CIcapSupportedExtImageInfo g_supportedExtImageInfo;

}  // namespace

// Hands out objects with static lifetime that the caller must not delete, or null for an id
// outside this group.
CCapability* TransferCapability(TW_UINT16 capId) {
    switch (capId) {
        case ICAP_XFERMECH: return &g_xferMech;
        case ICAP_COMPRESSION: return &g_compression;
        case ICAP_IMAGEFILEFORMAT: return &g_imageFileFormat;
        case CAP_JOBCONTROL: return &g_jobControl;
        case ICAP_JPEGQUALITY: return &g_jpegQuality;
        case ICAP_CCITTKFACTOR: return &g_ccittKFactor;
        case ICAP_TIMEFILL: return &g_timeFill;
        case ICAP_UNDEFINEDIMAGESIZE: return &g_undefinedImageSize;
        case ICAP_SUPPORTEDEXTIMAGEINFO: return &g_supportedExtImageInfo;
        default: return nullptr;
    }
}

}  // namespace tamorcap
