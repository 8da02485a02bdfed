// The setters of the geometry, detection, recognition and endorsing units:
// cropping and deskew, carrier-sheet mode, automatic colour and stream
// switching, blank pages, the quality check, barcodes and patch codes,
// splitting, rotation, trimming, punch holes, streaks, page-edge filling,
// the output area, the digital endorser and the assisted-scan unit. Their
// contract is that of the tone setters: (pipeline id, error triple) -> bool,
// class 8 for a missing capability, class 1 for a refused pipeline call.
#include "source/engine/ScanEngine.h"

#include "source/caps/CapabilityContainer.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/DataSourceServices.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/SetterSupport.h"

#include "companions/twqtwrap/EndorserString.h"
#include "pipeline/include/OnxipParamIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace engine_caps;
using namespace setter_support;

// Capabilities of these setters that the vocabulary has no name for.
constexpr TW_UINT16 kCropModeA059 = 0xA059;
constexpr TW_UINT16 kCropModeA05A = 0xA05A;
constexpr TW_UINT16 kCropModeA05B = 0xA05B;
constexpr int32_t kCropKindDocument = 3;  // ONXIP_PARAM_CROP_FLAGS bits 0-1: find the document
// The three switch-stream ids are read by SetSwitchStreamParams alone, and there only for scanner
// ids 36 to 39.
constexpr TW_UINT16 kSwitchStreamOn = 0xA05F;
constexpr TW_UINT16 kSwitchStreamLength = 0xA061;
constexpr TW_UINT16 kSwitchStreamUnit = 0xA062;
constexpr TW_UINT16 kOutputFrameMode = 0xA069;
constexpr TW_UINT16 kOutputSizeA06A = 0xA06A;
// Callers read this with fallback 1, so a missing capability counts as "use the frame"; an
// explicit 0 turns the frame off and opens the over/under crop branch of SetCropDeskewParams.
constexpr TW_UINT16 kOutputFramesA06D = 0xA06D;
constexpr TW_UINT16 kOverUnderCropSize = 0x80D8;
constexpr TW_UINT16 kCarrierClipWidth = 0xA04C;
constexpr TW_UINT16 kCarrierClipLength = 0xA04D;

// A number of a capability, or fallback when the capability is missing.
int32_t NumberOr(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t fallback) {
    int32_t v = fallback;
    // The fallback is returned by name and not through v, so a read that fails after touching v
    // still yields the fallback.
    return ReadNumber(ds, capId, v) ? v : fallback;
}

bool FlagOr(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool fallback) {
    // Any non-zero number counts as set, -1 included; the fallback applies only when the read
    // fails.
    int32_t v = 0;
    return ReadNumber(ds, capId, v) ? v != 0 : fallback;
}

// A Fix32 length (1/1200 inch) in thousandths of a centimetre.
bool ReadLength(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t& out) {
    // One inch is 1200 units or 2.54 cm, so it comes out as about 2540. On failure out keeps its
    // old value, and the callers here turn the false into a class 8 error.
    float v = 0;
    if (!ReadFix32Any(ds, capId, v)) return false;
    out = LengthToPipeline(v);
    return true;
}

bool ReadFrame(CTWAINDS_Vondra* ds, TW_UINT16 capId, FrameValue& frame) {
    // The kind is tested before the static_cast because the cast itself checks nothing. A missing
    // capability and one of another container kind give the same false.
    CTWAINContainer* c = Find(ds, capId);
    return c && c->GetContainerKind() == CONTAINER_KIND_FRAME &&
           static_cast<CTWAINContainerFrame*>(c)->GetCurrent(frame);
}

// The split value: the preview's own when one is kept, else ICAP_EXT_SPLITIMAGE.
int32_t SplitValue(const CScanEngine& engine, int32_t missing) {
    // -1 marks that no preview value is kept; 0 is therefore a real value and wins over the
    // capability. The missing argument matters only when neither source has a number.
    if (engine.previewCapture != -1) return engine.previewCapture;
    return NumberOr(engine.owner, ICAP_EXT_SPLITIMAGE, missing);
}

// The 40-byte list block of the recognition units: count and up to 32 codes.
struct CodeBlock {
    // The size word travels at the head of the block and is filled in by default, so callers add
    // codes and nothing else.
    uint32_t size = sizeof(CodeBlock);
    uint32_t count = 0;
    uint8_t codes[32] = {};
    void Add(uint8_t code) {
        // Codes past the 32nd are dropped silently, which keeps count within the array however
        // long the application's list is.
        if (count < 32) codes[count++] = code;
    }
};
// 4 + 4 + 32 = 40. A new field or a longer array stops the build here instead of shifting what the
// pipeline reads.
static_assert(sizeof(CodeBlock) == 40);

// Turns a TWAIN search mode into an ordered list of direction codes: one pair for a single
// direction, two for a combined mode. TWBD_HORZVERT gives 1, 3, 2, 4 for barcodes and 2, 4, 1, 3
// for patch codes. An unknown mode gives an empty list with count 0, not an error.
CodeBlock Directions(int32_t mode, bool patch) {
    // Barcode directions; the patch-code unit takes the pairs exchanged.
    static constexpr uint8_t kHorz[2] = {1, 3}, kVert[2] = {2, 4};
    const uint8_t* first = nullptr;
    const uint8_t* second = nullptr;
    switch (mode) {
    case TWBD_HORZ: first = kHorz; break;
    case TWBD_VERT: first = kVert; break;
    case TWBD_HORZVERT: first = kHorz, second = kVert; break;
    case TWBD_VERTHORZ: first = kVert, second = kHorz; break;
    default: break;
    }
    if (patch) {
        // The exchange compares addresses, not contents, which works because both pairs are static
        // arrays and first and second point at one of them or nowhere. A null pointer passes
        // through unchanged.
        auto swap = [&](const uint8_t* p) { return p == kHorz ? kVert : p == kVert ? kHorz : p; };
        first = swap(first);
        second = swap(second);
    }
    CodeBlock block;
    // The order of this loop is the order of the list, so the first direction of a combined mode
    // stays in front.
    for (const uint8_t* pair : {first, second})
        if (pair) block.Add(pair[0]), block.Add(pair[1]);
    return block;
}

// The pipeline code of a TWAIN barcode type; 0 for a type the unit lacks.
uint8_t BarcodeCode(uint32_t type) {
    // TWAIN type 0 is a real entry with code 6. No row has code 0, which leaves 0 free to mean "no
    // such type" in the result.
    static constexpr struct {
        uint32_t type;
        uint8_t code;
    } kTable[] = {{0, 6}, {1, 5}, {4, 7}, {6, 4}, {7, 3}, {9, 1}, {10, 2}, {12, 18}, {20, 17}, {0x8002, 19}};
    for (const auto& row : kTable)
        if (row.type == type) return row.code;
    return 0;
}

// Carrier-sheet mode codes by ICAP_EXT_CARRIERSHEET value.
int32_t CarrierSheetCode(int32_t value) {
    // The values are sparse, hence a search instead of an index. Value 0 and an unlisted value
    // both give code 0, which SetCarrierSheetModeParams takes as "no carrier sheet"; 0x1100 gives
    // 3.
    static constexpr struct {
        int32_t value, code;
    } kTable[] = {
        {0, 0},        {1, -12},      {2, -11},      {3, -14},      {16, -13},     {255, -1},     {0x1001, 2},
        {0x1002, 13},  {0x1003, 14},  {0x1004, 16},  {0x1005, 30},  {0x1006, 19},  {0x1007, 22},  {0x1008, 11},
        {0x1009, 31},  {0x100A, 32},  {0x1010, 24},  {0x1011, 25},  {0x1012, 26},  {0x1013, 27},  {0x1014, 28},
        {0x1015, 29},  {0x10FF, 1},   {0x1100, 3},   {0x2001, 15},  {0x2002, 17},  {0x2003, 18},  {0x2004, 23},
        {0x2005, 20},  {0x2006, 21},  {0x2007, 33},
    };
    for (const auto& row : kTable)
        if (row.value == value) return row.code;
    return 0;
}

// The double-feed block of the carrier-sheet unit (its size word is the
// record's size on this platform: it holds the callback's address).
struct CarrierSheetBlock {
    // Taken from sizeof, since the pointer changes the layout: 16 + 8 + 16 = 40 bytes with 8-byte
    // pointers, 36 with 4-byte ones.
    uint32_t size;
    uint32_t mode;
    // Both clip fields stay 0 unless the carrier-sheet value is 0x1100.
    uint32_t clipLength;
    uint32_t clipWidth;
    CarrierDoubleFeedCallback callback;
    uint8_t zero[16];
};

// The output-area structures: {size 20; top; bottom; left; right}.
struct AreaBlock {
    // The order is top, bottom, left, right, unlike FrameValue, which ends in right and bottom.
    // Fill the fields by name; copying a frame over in one piece would mix up the edges.
    uint32_t size = 20;
    int32_t top = 0, bottom = 0, left = 0, right = 0;
};
static_assert(sizeof(AreaBlock) == 20);

// The area of step 3 or 4 of SetOutputAreaParams: the current frame, or the
// full settable size from (0, 0). False with the triple filled when either
// cannot be had.
bool OutputArea(CScanEngine& engine, const Err& e, bool useFrame, FrameValue& area) {
    if (useFrame) {
        if (!ReadFrame(engine.owner, ICAP_FRAMES, area)) return e.Missing(0x4C0);
        return true;
    }
    float width = 0, height = 0;
    // Class 7 carries the TWAIN condition code in the low word with bit 16 set, so condition code
    // 10 is reported as 0x1000A. The cast to 16 bits keeps a sign from spreading into the upper
    // word.
    if (!GetCurrentSettableFrameSize(engine.owner, &width, &height))
        return e.Fail(7, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), 0x4C1);
    area = FrameValue{0, 0, width, height};
    return true;
}

}  // namespace

// Binds the three error pointers of a setter to a local named e. It works only in a function whose
// parameters are called errClass, errCode and location, and has to stand before the first use of
// e.
#define ERR const Err e{errClass, errCode, location}

bool CScanEngine::SetRotateEnableParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    // No capability is consulted: the unit is switched on for each pipeline this setter is called
    // with.
    return Num(e, pl, ONXIP_PARAM_ROTATE_ENABLE, 1, 0x400);
}

bool CScanEngine::SetPunchHoleParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    // A missing capability counts as 0 here and raises no class 8 error, so a scanner without the
    // feature still passes.
    return Num(e, pl, ONXIP_PARAM_PUNCH_HOLE_REMOVE, NumberOr(owner, ICAP_EXT_HOLEPUNCHREMOVAL, 0), 0x401);
}

bool CScanEngine::SetBlankPageSensitivityParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    return Num(e, pl, ONXIP_PARAM_BLANK_PAGE_SENS, NumberOr(owner, ICAP_EXT_BLANKPAGESENSITIVITY, 0), 0x402);
}

bool CScanEngine::SetQualityCheckParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    const int32_t check = NumberOr(owner, ICAP_EXT_RQMX_CHECK, 0);
    // Only the lowest bit of the capability reaches the switch: 3 gives 1, 2 gives 0. The action
    // is set to 0 whatever the value, but not if the pipeline refused the switch.
    return Num(e, pl, ONXIP_PARAM_RQMX_CHECK, check & 1, 0x403) && Num(e, pl, ONXIP_PARAM_RQMX_ACTION, 0, 0x404);
}

bool CScanEngine::SetSplitParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    int32_t split = 0, flip = 0;
    // Both capabilities are read before anything is written, so a missing one leaves the pipeline
    // untouched.
    if (!ReadNumber(owner, ICAP_EXT_SPLITIMAGE, split)) return e.Missing(0x405);
    if (!ReadNumber(owner, ICAP_FLIPROTATION, flip)) return e.Missing(0x406);
    return Num(e, pl, ONXIP_PARAM_SPLIT_ENABLE, split, 0x407) &&
           Num(e, pl, ONXIP_PARAM_SPLIT_BACK_SIDE_ORDER, flip == TWFR_FANFOLD ? 2 : 1, 0x408);
}

bool CScanEngine::SetStreakRemovalParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    const bool on = FlagOr(owner, ICAP_EXT_VERTICALLINEREDUCTION, false);
    // Being switched on is not enough: the value 1 must also pass the settable test under the
    // present settings. If it does not, the unit gets 0 and the setter still succeeds.
    const bool settable = on && IsSettableCapValue(owner, ICAP_EXT_VERTICALLINEREDUCTION, 1, 1.1754944e-38f);
    return Num(e, pl, ONXIP_PARAM_RMVSTK_IP_ENABLE, settable ? 1 : 0, 0x409);
}

// The orientation unit runs where the settings ask for automatic rotation;
// otherwise the pipeline's fixed rotation code stands. A pipeline without
// the orientation plug-in has no such parameter and needs none.
bool CScanEngine::SetDetectOrientationParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    const OnxipEntryTable& api = OnxipEntries();
    OnxipParamNum present{};
    present.size = sizeof present;
    constexpr uint32_t id = DETECT_ORIENTATION_ENABLE;
    // The read serves as a probe and its value is ignored. A failure here is reported as success,
    // so the check must stay ahead of the Num call, which would turn the absent parameter into a
    // class 1 error.
    if (!api.GetParamNum || api.GetParamNum(pl, OnxipParamIpCode(id), id, &present) != ONXIP_OK) return true;
    bool on = false;
    // A failed read means "off", not a missing capability; the assignment also discards anything
    // the read may have left in on.
    if (!ReadBool(owner, ICAP_AUTOMATICROTATE, on)) on = false;
    return Num(e, pl, DETECT_ORIENTATION_ENABLE, on ? 1 : 0, 0x4FA);
}

bool CScanEngine::SetTrimParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    int32_t size = 0;
    // The size is read first, so a missing capability is reported before the unit is switched on.
    if (!ReadLength(owner, ICAP_EXT_TRIMSIZE, size)) return e.Missing(0x40A);
    if (!Num(e, pl, ONXIP_PARAM_TRIM_ENABLE, 2, 0x40B)) return false;
    // One capability value serves the four edges. The loop stops at the first refusal, and since
    // the edges share location 0x40C the triple does not tell which one it was.
    for (uint32_t id : {ONXIP_PARAM_TRIM_TOP, ONXIP_PARAM_TRIM_BOTTOM, ONXIP_PARAM_TRIM_LEFT, ONXIP_PARAM_TRIM_RIGHT})
        if (!Num(e, pl, id, size, 0x40C)) return false;
    return true;
}

bool CScanEngine::SetBlankPageParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    // In TWAIN -1 is automatic, -2 is off and 0 or more is a size limit. The fallback -2 makes a
    // missing capability read as off, and a size limit does not start detection either.
    const int32_t discard = NumberOr(owner, ICAP_AUTODISCARDBLANKPAGES, -2);
    // Automatic detection also needs the feeder; with the feeder off the switch is written as 0.
    const bool detect = discard == -1 && snapshot.feederEnabled;
    const bool bleedThrough =
        owner->getSettingMode() == 2 && scanKind == 0 && GetScanThreadParams().isNoBleedThrough == 0;
    // The three numbers are written even when detection is off, so the switch is set explicitly
    // each time and does not keep an earlier value.
    return Num(e, pl, ONXIP_PARAM_BLANK_PAGE_ENABLE, detect ? 1 : 0, 0x40D) &&
           Num(e, pl, ONXIP_PARAM_BLANK_PAGE_PRCSTP, 0, 0x40E) &&
           Num(e, pl, ONXIP_PARAM_BLANK_PAGE_BLEEDI, bleedThrough ? 1 : 0, 0x40F);
}

bool CScanEngine::SetAutoColorParams(uint32_t pl, const OnxipPipelineParam* record, uint32_t* errClass,
                                     uint32_t* errCode, uint32_t* location) {
    ERR;
    bool on = false;
    if (!ReadBool(owner, ICAP_AUTOMATICCOLORENABLED, on)) return e.Missing(0x410);
    if (!Num(e, pl, ONXIP_PARAM_DETECT_COLOR_ENABLE, on ? 1 : 0, 0x411)) return false;
    // With the switch off, neither the allowed kinds nor the sensitivity is needed, so a missing
    // sensitivity capability is no error then.
    if (!on) return true;
    // The mask comes from the first stream of the pipeline's record: the back one when the
    // individual mode is above 1, otherwise the front one. A null record is accepted and gives an
    // empty mask.
    const uint32_t mask = record ? (owner->getIndividualMode() > 1 ? record->streams[0].backKindMask
                                                                   : record->streams[0].frontKindMask)
                                 : 0;
    int32_t sensitivity = 0;
    if (!ReadIntRange(owner, ICAP_EXT_AUTOMATICCOLORSENSITIVITY, sensitivity)) return e.Missing(0x412);
    return Num(e, pl, ONXIP_PARAM_DETECT_COLOR_ALLOWED_KINDS, static_cast<int32_t>(mask), 0x413) &&
           Num(e, pl, ONXIP_PARAM_DETECT_COLOR_SENSITIVITY, sensitivity, 0x414);
}

bool CScanEngine::SetSwitchStreamParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    // Scanners outside ids 36 to 39 return success before any of the capabilities below is asked
    // for; without this test they could fail with class 8.
    if (id < 36 || id > 39) return true;
    bool on = false;
    int32_t length = 0, unit = 0;
    if (!ReadBool(owner, kSwitchStreamOn, on)) return e.Missing(0x420);
    if (!ReadLength(owner, kSwitchStreamLength, length)) return e.Missing(0x421);
    if (!ReadNumber(owner, kSwitchStreamUnit, unit)) return e.Missing(0x422);
    if (!Num(e, pl, ONXIP_PARAM_SWITCH_STREAM_ENABLE, on ? 1 : 0, 0x423)) return false;
    // The length is sent only with the switch on; switched off, the setter ends in success after
    // the one write.
    return !on || Num(e, pl, ONXIP_PARAM_SWITCH_STREAM_LENGTH, length, 0x424);
}

// Works down a list of cases: nothing to do, deskew, then plain cropping with its extras. The
// deskew case returns early, so the carrier-sheet, duplex and over/under settings below do not
// apply to it.
bool CScanEngine::SetCropDeskewParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    const bool border = FlagOr(owner, ICAP_AUTOMATICBORDERDETECTION, false);
    const bool deskew = FlagOr(owner, ICAP_AUTOMATICDESKEW, false);
    const int32_t overscan = NumberOr(owner, ICAP_EXT_OVERSCAN, 0);
    const int32_t a05a = NumberOr(owner, kCropModeA05A, 0);
    const int32_t a05b = NumberOr(owner, kCropModeA05B, 0);
    const int32_t a059 = NumberOr(owner, kCropModeA059, 0);
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    // Without ICAP_FRAMES, or on scanner 23 with the feeder off, the crop parameters are left as
    // they stand and the setter reports success.
    if (!Find(owner, ICAP_FRAMES)) return true;
    if (id == 23 && !snapshot.feederEnabled) return true;
    // Deskew on (the capability rules turn border detection off with it):
    // the unit finds the document, straightens it and cuts it out (crop kind
    // 3), or, with the contents deskew mode, straightens by the contents.
    // Crop kind 1 would only cut the fixed window, neither straightening nor
    // cropping what the application asked to have straightened.
    if (deskew) {
        if (!Num(e, pl, ONXIP_PARAM_CROP_MODE, 1, 0x430)) return false;
        // The two writes exclude each other: with kCropModeA05B at 0 or missing the crop flags are
        // set, with any other value contents deskew is.
        return a05b == 0 ? Num(e, pl, ONXIP_PARAM_CROP_FLAGS, kCropKindDocument, 0x431)
                         : Num(e, pl, ONXIP_PARAM_CONTENTS_DESKEW, 1, 0x432);
    }
    // A carrier sheet forces mode 1 whatever the border setting. Without one, border detection
    // gives 2 when kCropModeA05A is 1 and 1 otherwise; with neither the mode is 0.
    const int32_t mode = snapshot.carrierSheetType != 0 ? 1 : border ? (a05a == 1 ? 2 : 1) : 0;
    if (!Num(e, pl, ONXIP_PARAM_CROP_MODE, mode, 0x433)) return false;
    if (scanKind == 0 && border && snapshot.carrierSheetType == 0 && snapshot.feederEnabled && a059 == 1) {
        const int settingMode = owner->getSettingMode();
        // Setting modes 0, 1 and 2 become sides 1, 2 and 3. Any other mode becomes 0, for which
        // the write is skipped and the parameter keeps its value.
        const int32_t sides = settingMode == 0 ? 1 : settingMode == 1 ? 2 : settingMode == 2 ? 3 : 0;
        if (sides != 0 && !Num(e, pl, ONXIP_PARAM_DUPLEX_CROP_SIDES, sides, 0x434)) return false;
    }
    // The over/under length applies only with cropping on, on scanner 17 or 36 to 39, with no
    // split and with kOutputFramesA06D present and 0. The fallback 1 makes a missing capability
    // close this branch.
    if (mode != 0 && (id == 17 || (id >= 36 && id <= 39)) && SplitValue(*this, 0) == 0 &&
        NumberOr(owner, kOutputFramesA06D, 1) == 0) {
        const int32_t over = NumberOr(owner, ICAP_EXT_OVER_UNDER_CROP, 0);
        const int32_t size = NumberOr(owner, kOverUnderCropSize, 0);
        // The capability chooses the sign and the size the amount: a size of 5 is sent as 500 for
        // value 1 and as -500 for any other non-zero value. Sending it ends the setter, so the
        // overscan length below cannot overwrite it; if either number is 0, the overscan test
        // still runs.
        if (over != 0 && size != 0)
            return Num(e, pl, ONXIP_PARAM_OVER_UNDER_CROP_LENGTH, over == 1 ? size * 100 : size * -100, 0x435);
    }
    // Reached in mode 0 as well, so overscan sets its length even without border detection.
    if (overscan == 1 || overscan == 4) return Num(e, pl, ONXIP_PARAM_OVER_UNDER_CROP_LENGTH, 500, 0x436);
    return true;
}

bool CScanEngine::SetEdgeFillerParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    // Torn-edge filling is independent of the page-edge filler and is handled first, because the
    // setter returns below when the filler is off. A missing capability counts as off here,
    // whereas the filler's own switch is required.
    if (FlagOr(owner, ICAP_EXT_EDGECORRECTIONENABLED, false) && !Num(e, pl, ONXIP_PARAM_TORN_EDGE_FILL, 3, 0x440))
        return false;
    bool on = false;
    if (!ReadBool(owner, ICAP_EXT_PAGEEDGEFILLERENABLED, on)) return e.Missing(0x441);
    if (!on) return true;
    if (!Num(e, pl, ONXIP_PARAM_ERASE_EDGE_ENABLE, 1, 0x442)) return false;
    int32_t colour = 0;
    if (!ReadNumber(owner, ICAP_EXT_PAGEEDGEFILLERCOLOR, colour)) return e.Missing(0x443);
    // Colour 1 is sent as 0 and 2 as 0xFFFFFF; any other value, 0 included, is sent as 1.
    if (!Num(e, pl, ONXIP_PARAM_ERASE_EDGE_COLOR, colour == 1 ? 0 : colour == 2 ? 0xFFFFFF : 1, 0x444)) return false;
    CTWAINContainer* c = Find(owner, ICAP_EXT_PAGEEDGEFILLERSIZE);
    // The whole list is needed, not just a current value, so the container is fetched directly and
    // its kind checked before the cast.
    if (!c || c->GetContainerKind() != CONTAINER_KIND_FIX32) return e.Missing(0x445);
    const std::vector<float>& widths = static_cast<CTWAINContainerFix32*>(c)->GetValueList();
    int32_t unit = 0;
    float dpi = 0;
    if (!ReadNumber(owner, ICAP_EXT_PAGEEDGEFILLERSIZEUNIT, unit)) return e.Missing(0x446);
    // The resolution goes into ConvertUnits along with the unit, since a width given in pixels has
    // no length without it.
    if (!ReadFix32Any(owner, ICAP_XRESOLUTION, dpi)) return e.Missing(0x447);
    // The widths in the capability's order (left, top, right, bottom), each
    // to the edge unit's width of the same edge. The unit's ids run top,
    // bottom, left, right: handed over in id order, a left width would fill
    // the top edge.
    static constexpr uint32_t kWidthIds[4] = {ONXIP_PARAM_ERASE_EDGE_LEFT, ONXIP_PARAM_ERASE_EDGE_TOP,
                                              ONXIP_PARAM_ERASE_EDGE_RIGHT, ONXIP_PARAM_ERASE_EDGE_BOTTOM};
    for (uint32_t i = 0; i < 4; ++i) {
        // A list shorter than four leaves the remaining edges at 0 instead of reading past its
        // end; extra entries are ignored.
        const float w = i < widths.size() ? widths[i] : 0.0f;
        // Converts to thousandths of a centimetre. The cast truncates, so half a step is added
        // first: 0.1236 cm becomes 124.1 and then 124, where plain truncation would give 123.
        const auto value =
            static_cast<int32_t>((ConvertUnits(w, unit, TWUN_CENTIMETERS, dpi) + 0.0005f) * 1000.0f);
        if (!Num(e, pl, kWidthIds[i], value, 0x448)) return false;
    }
    return true;
}

bool CScanEngine::SetCarrierSheetModeParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    const int32_t value = NumberOr(owner, ICAP_EXT_CARRIERSHEET, 0);
    const int32_t code = CarrierSheetCode(value);
    if (!Num(e, pl, ONXIP_PARAM_CROP_CS_MODE, code, 0x450)) return false;
    // Code 0 has just been written, which switches the mode off; no job block is needed. A missing
    // capability and an unlisted value also end here, with success.
    if (code == 0) return true;
    CarrierSheetBlock block{};
    block.size = sizeof block;
    // The mode word depends on whether the data source runs as an ISIS driver, not on the carrier
    // sheet chosen.
    block.mode = owner->getDsType() == DS_TYPE_ISIS ? 0x202 : 0x102;
    // Only this value, code 3 in the table, takes its clip size from the application. For the
    // others the two capabilities are not read, so they may be missing.
    if (value == 0x1100) {
        int32_t length = 0, width = 0;
        if (!ReadLength(owner, kCarrierClipLength, length)) return e.Missing(0x451);
        if (!ReadLength(owner, kCarrierClipWidth, width)) return e.Missing(0x452);
        block.clipLength = static_cast<uint32_t>(length);
        block.clipWidth = static_cast<uint32_t>(width);
    }
    block.callback = &CScanEngine::OnDoubleFeed;
    return Struct(e, pl, ONXIP_PARAM_CROP_CS_JOB, &block, 0x453);
}

bool CScanEngine::SetBarcodeParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    bool on = false;
    if (!ReadBool(owner, ICAP_BARCODEDETECTIONENABLED, on)) return e.Missing(0x460);
    // The list starts empty and is sent even with detection off, so the pipeline receives count 0
    // instead of keeping the types of an earlier setup.
    CodeBlock types;
    if (on) {
        std::vector<uint32_t> priorities;
        if (!ReadArray(owner, ICAP_BARCODESEARCHPRIORITIES, priorities)) return e.Missing(0x461);
        // The application's priority order is kept and types without a code are skipped: 4, 2, 1
        // gives the codes 7, 5 with count 2.
        for (uint32_t type : priorities)
            if (const uint8_t code = BarcodeCode(type)) types.Add(code);
    }
    if (!Struct(e, pl, ONXIP_PARAM_BARCODE_SYMBOLOGIES, &types, 0x462)) return false;
    int32_t most = 0;
    // The limit is required only with detection on. The search mode and the area mode further down
    // are required in either case.
    if (on && !ReadIntRange(owner, ICAP_BARCODEMAXSEARCHPRIORITIES, most)) return e.Missing(0x463);
    if (!Num(e, pl, ONXIP_PARAM_BARCODE_MAX_COUNT, on ? most : 0, 0x464)) return false;
    int32_t mode = 0;
    if (!ReadNumber(owner, ICAP_BARCODESEARCHMODE, mode)) return e.Missing(0x465);
    const CodeBlock directions = Directions(mode, false);
    if (!Struct(e, pl, ONXIP_PARAM_BARCODE_DIRECTIONS, &directions, 0x466)) return false;
    int32_t areaMode = 0;
    if (!ReadNumber(owner, ICAP_EXT_BARCODEAREAMODE, areaMode)) return e.Missing(0x467);
    FrameValue area{};
    // The frame is needed only when an area mode is set; otherwise the area stays zeroed and a
    // missing capability is no error.
    if (areaMode != 0 && !ReadFrame(owner, ICAP_EXT_BARCODEAREA, area)) return e.Missing(0x468);
    // Pairs each parameter id with its edge by name, so the loop does not depend on the field
    // order of FrameValue.
    const struct {
        uint32_t id;
        float edge;
    } edges[4] = {{ONXIP_PARAM_BARCODE_AREA_TOP, area.top},
                  {ONXIP_PARAM_BARCODE_AREA_BOTTOM, area.bottom},
                  {ONXIP_PARAM_BARCODE_AREA_LEFT, area.left},
                  {ONXIP_PARAM_BARCODE_AREA_RIGHT, area.right}};
    // Without an area mode the four edges are written as 0, which replaces an area set earlier.
    for (const auto& edge : edges)
        if (!Num(e, pl, edge.id, areaMode != 0 ? LengthToPipeline(edge.edge) : 0, 0x469)) return false;
    return true;
}

bool CScanEngine::SetPatchCodeParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    bool on = false;
    if (!ReadBool(owner, ICAP_PATCHCODEDETECTIONENABLED, on)) return e.Missing(0x470);
    bool found[6] = {};  // by TWAIN patch code 0..5
    // Marks the codes of one list in found. Two lists can be collected one after the other, and a
    // code in both is still sent once. Codes of 6 and above are skipped, which also keeps the
    // index inside the array.
    auto collect = [&](TW_UINT16 capId) {
        std::vector<uint32_t> items;
        if (!ReadArray(owner, capId, items)) return false;
        for (uint32_t t : items)
            if (t < 6) found[t] = true;
        return true;
    };
    if (on && !collect(ICAP_PATCHCODESEARCHPRIORITIES)) return e.Missing(0x471);
    // Job control brings in its own list even when patch-code detection is off, so codes can reach
    // the pipeline with on false. Both conditions are needed: job control active and its mode
    // equal to 2.
    if (NumberOr(owner, CAP_JOBCONTROL, 0) != 0 && NumberOr(owner, CAP_EXT_JOBCONTROLMODE, 0) == 2 &&
        !collect(CAP_EXT_PATCHCODESEARCHPRIORITIESFORJOBCONTROL))
        return e.Missing(0x472);
    // Fixed order: PATCH1..PATCH4 (0..3), PATCH6 (4), PATCHT (5).
    static constexpr struct {
        uint32_t twain;
        uint8_t code;
    } kOrder[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {5, 5}};
    CodeBlock codes;
    // The order of the lists is lost on purpose of the table: a search list 2, 0 and a job list 2,
    // 5 give the codes 1, 3, 5.
    for (const auto& row : kOrder)
        if (found[row.twain]) codes.Add(row.code);
    if (!Struct(e, pl, ONXIP_PARAM_PATCHCODE_CODES, &codes, 0x473)) return false;
    int32_t mode = 0;
    if (!ReadNumber(owner, ICAP_PATCHCODESEARCHMODE, mode)) return e.Missing(0x474);
    // The true asks for the exchanged pairs: TWBD_HORZ is sent as 2, 4 here and as 1, 3 to the
    // barcode unit.
    const CodeBlock directions = Directions(mode, true);
    if (!Struct(e, pl, ONXIP_PARAM_PATCHCODE_DIRECTIONS, &directions, 0x475)) return false;
    int32_t offset = 0;
    if (!ReadLength(owner, ICAP_EXT_PATCHCODEOFFSET, offset)) return e.Missing(0x476);
    return Num(e, pl, ONXIP_PARAM_PATCHCODE_OFFSET, offset, 0x477);
}

// Returns the kind that SetOutputAreaParams writes and branches on: 0 leads to the output-area
// parameter, 1 and 2 to the zone-crop area. -1 means the cropping setting could not be read. The
// result 1 can also come with the triple filled, when the frame or the settable size is missing.
int CScanEngine::GetOutputAreaMode(uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    const Err e{errClass, errCode, location};
    const int32_t frameMode = NumberOr(owner, kOutputFrameMode, 0);
    int32_t internal = 0;
    if (!ReadInternal(owner, INTERNAL_ICAP_CROPPING, internal)) {
        e.Missing(0x480);
        return -1;
    }
    // A local verdict, not the result: 0 for no restriction, 1 for the internal modes 5, 6, 9 and
    // 10, 2 for a frame smaller than or offset from the full size.
    int area = 0;
    if (internal == 0 || internal == 99) {
        // With split value 1 or with frames turned off the frame is not looked at, and area stays
        // 0.
        if (SplitValue(*this, 0) != 1 && NumberOr(owner, kOutputFramesA06D, 1) != 0) {
            FrameValue frame{};
            float width = 0, height = 0;
            if (!ReadFrame(owner, ICAP_FRAMES, frame)) {
                e.Missing(0x481);
                return 1;
            }
            if (!GetCurrentSettableFrameSize(owner, &width, &height)) {
                e.Fail(7, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), 0x482);
                return 1;
            }
            // Left and top must be exactly 0, while right and bottom may differ by half a unit, so
            // rounding does not make a full page look cropped: 10200 against 10200.4 is still
            // full.
            const bool full = frame.left == 0 && frame.top == 0 && std::abs(frame.right - width) <= 0.5f &&
                              std::abs(frame.bottom - height) <= 0.5f;
            area = full ? 0 : 2;
        }
    } else if (internal == 5 || internal == 6 || internal == 9 || internal == 10) {
        area = 1;
    }
    const int32_t a06a = NumberOr(owner, kOutputSizeA06A, 0);
    const bool longPage = FlagOr(owner, ICAP_EXT_LONGPAGE, false);
    const bool barcode = FlagOr(owner, ICAP_BARCODEDETECTIONENABLED, false);
    const int hardCrop = GetScanThreadParams().isHardCropSupport;
    // With hardCrop 0 this holds unless barcode detection is on, with 1 unless long page is on;
    // any other value gives false.
    const bool hardwareCropping = (!barcode && hardCrop == 0) || (hardCrop == 1 && !longPage);
    // The order of these tests is the precedence. An internal crop mode or a carrier sheet gives 0
    // even when kOutputSizeA06A asks for 2, and that in turn wins over the reasons for 1.
    if (area == 1 || snapshot.carrierSheetType != 0) return 0;
    if (a06a == 1) return 2;
    if (frameMode == 1 || !hardwareCropping || area == 2) return 1;
    return 0;
}

bool CScanEngine::SetOutputAreaParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    const int32_t split = NumberOr(owner, ICAP_EXT_SPLITIMAGE, 0);
    const int32_t internal = snapshot.internalScanMode;
    // An internal mode other than 0 and 99 uses the frame without asking the capability; for 0 and
    // 99 the capability decides, and a missing one counts as 1.
    const int32_t frameUse = internal != 0 && internal != 99 ? 1 : NumberOr(owner, kOutputFramesA06D, 1);
    const int kind = GetOutputAreaMode(errClass, errCode, location);
    // Only -1 stops the setter. A kind of 1 that came with a filled triple carries on, and the
    // mode is still written.
    if (kind == -1) return false;
    if (!Num(e, pl, ONXIP_PARAM_ZONE_CROP_MODE, kind, 0x490)) return false;
    const bool useFrame = split != 1 && frameUse != 0;
    FrameValue area{};
    if (kind != 0) {
        // A missing frame or settable size leaves the triple filled and the pass going.
        if (!OutputArea(*this, e, useFrame, area)) return true;
        // Rounds to a tenth of a millimetre and returns thousandths of a centimetre, so results
        // are multiples of 10. 100 units are 0.2117 cm: (0.2117 + 0.005) * 100 is 21.67, cut to
        // 21, sent as 210.
        auto tenths = [](float v) {
            const float cm = ConvertUnits(v, UNITS_1200DPI, TWUN_CENTIMETERS, 1200.0f);
            return static_cast<int32_t>((cm + 0.005f) * 100.0f) * 10;
        };
        AreaBlock block;
        block.top = tenths(area.top);
        block.bottom = tenths(area.bottom);
        block.left = tenths(area.left);
        block.right = tenths(area.right);
        // The raw return code is needed here because 66 is accepted as well as ONXIP_OK; other
        // codes become a class 1 error.
        const int32_t rc = StructRc(pl, ONXIP_PARAM_ZONE_CROP_AREA, &block);
        return rc == ONXIP_OK || rc == 66 || e.Fail(1, static_cast<uint32_t>(rc), 0x491);
    }
    // These internal modes take the full settable size even if a frame is set. They are the same
    // four that GetOutputAreaMode maps to area 1.
    const bool full = internal == 5 || internal == 6 || internal == 9 || internal == 10;
    if (!OutputArea(*this, e, !full && useFrame, area)) return true;
    AreaBlock block;
    // This path converts each edge with LengthToPipeline, without the rounding to multiples of 10
    // used for the zone crop.
    block.top = LengthToPipeline(area.top);
    block.bottom = LengthToPipeline(area.bottom);
    block.left = LengthToPipeline(area.left);
    block.right = LengthToPipeline(area.right);
    return Struct(e, pl, ONXIP_PARAM_OUTPUT_AREA, &block, 0x492);
}

bool CScanEngine::SetDigitalEndorserParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    bool on = false;
    if (!ReadBool(owner, ICAP_EXT_DIGITALENDORSERENABLED, on)) return e.Missing(0x4A0);
    if (!Num(e, pl, ONXIP_PARAM_ENDORSER_ENABLE, on ? 1 : 0, 0x4A1)) return false;
    // With the endorser off the switch is the single write, and the capabilities below may be
    // missing.
    if (!on) return true;
    const bool printer = FlagOr(owner, CAP_PRINTERENABLED, false);
    const bool synced = FlagOr(owner, ICAP_EXT_ENDORSERSYNCHRONIZATION, false);
    const bool kind13 = scanKind == 1 || scanKind == 3;
    // The narrower masks apply only when the printer is on and synchronised with the digital
    // endorser. In each pair scan kinds 1 and 3 lack bit 0x200; in the narrow ones the setting
    // mode changes the last digit between E and D.
    int32_t mask = 0;
    if (printer && synced) {
        if (owner->getSettingMode() == 1)
            mask = kind13 ? 0x10E : 0x30E;
        else
            mask = kind13 ? 0x10D : 0x30D;
    } else {
        mask = kind13 ? 0xD0F : 0xF0F;
    }
    if (!Num(e, pl, ONXIP_PARAM_ENDORSER_SIDE_MASK, mask, 0x4A2)) return false;
    int32_t start = 0;
    if (!ReadInternal(owner, INTERNAL_CAP_DIGITALENDORSER, start)) return e.Missing(0x4A3);
    if (!Num(e, pl, ONXIP_PARAM_ENDORSER_COUNTER, start, 0x4A4)) return false;
    int32_t step = 0;
    if (!ReadNumber(owner, ICAP_EXT_DIGITALENDORSERCOUNTERSTEP, step)) return e.Missing(0x4A5);
    // For ISIS the endorser string can carry its own increment, which then replaces the step read
    // above. The step has to be written after this block, or the string's value would be lost.
    if (owner->getDsType() == DS_TYPE_ISIS) {
        std::string text;
        if (!ReadString(owner, ICAP_EXT_DIGITALENDORSERSTRING, text)) return e.Missing(0x4A6);
        IsisEndorserString isis;
        isis.Parse(text.c_str());
        if (isis.IsChangeIncrementValue()) step = isis.GetIncrementValue();
    }
    return Num(e, pl, ONXIP_PARAM_ENDORSER_COUNTER_STEP, step, 0x4A7);
}

// Hands the main pipeline's present counter to another pipeline, so that one continues from the
// same number. The main pipeline must already hold its counter, which SetDigitalEndorserParams
// writes.
bool CScanEngine::CopyEndorserCounterParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    bool on = false;
    if (!ReadBool(owner, ICAP_EXT_DIGITALENDORSERENABLED, on)) return e.Missing(0x4B0);
    if (!on) return true;
    OnxipParamNum p{};
    p.size = sizeof p;
    const OnxipEntryTable& api = OnxipEntries();
    constexpr uint32_t id = ONXIP_PARAM_ENDORSER_COUNTER;
    // Without the entry point the call is treated as refused and ends as class 1, unlike the
    // orientation setter, where the same absence is a success.
    const int32_t rc =
        api.GetParamNum ? api.GetParamNum(mainPipeline, OnxipParamIpCode(id), id, &p) : ONXIP_ERR_NOT_STARTED;
    if (rc != ONXIP_OK) return e.Fail(1, static_cast<uint32_t>(rc), 0x4B1);
    return Num(e, pl, ONXIP_PARAM_ENDORSER_COUNTER, p.value, 0x4B2);
}

namespace {

// Step 1 and 2 of the assisted-scan setters: the adjustment block of an
// assisted image and the unit's switch.
bool AssistBlockAndSwitch(const Err& e, uint32_t pl, int32_t kind, const uint8_t* block) {
    // The incoming block holds a byte at 0 and one at 4, the entry count at 8, a flag at 12 and
    // 8-byte entries from 16. It is repacked into 108 bytes: the size, the two bytes at 4 and 5,
    // then 4-byte entries from 6. Other scan kinds and a null block skip the list.
    if (kind == 3 && block) {
        uint8_t out[108] = {};
        const uint32_t size = sizeof out;
        // The words are copied with memcpy because both buffers are plain bytes with no promise of
        // alignment.
        std::memcpy(out, &size, 4);
        out[4] = block[0];
        out[5] = block[4];
        int32_t count = 0;
        std::memcpy(&count, block + 8, 4);
        // Bounds the count in both directions: 25 entries end at 6 + 4 * 25 = 106, inside the 108
        // bytes, and a negative count becomes an empty list. The caller's block must hold 16 + 8 *
        // count bytes for the count used here.
        count = std::clamp(count, 0, 25);
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* entry = block + 16 + 8 * i;
            uint8_t* to = out + 6 + 4 * i;
            // The count itself is not passed on; a filled entry starts with 1, while the rest of
            // the zeroed buffer stays 0. Entry 2 is read at 32 and 36 and written at 14 to 17.
            to[0] = 1;
            to[1] = entry[0];
            to[2] = entry[4];
            to[3] = 0;
        }
        if (!Struct(e, pl, ONXIP_PARAM_ASSIST_VARIANT_LIST, out, 0x4C8)) return false;
    }
    // The switch follows the list, so a refused list leaves the unit's switch unwritten. Scan
    // kinds other than 3 write 0 here.
    return Num(e, pl, ONXIP_PARAM_ASSIST_ENABLE, kind == 3 ? 1 : 0, 0x4C9);
}

bool AssistTone(const Err& e, uint32_t pl, const uint16_t* v) {
    // assistValues: brightness, contrast, gamma, highlight, shadow, ...
    return Num(e, pl, ONXIP_PARAM_ASSIST_BRIGHTNESS_STEP, v[0], 0x4CA) &&
           Num(e, pl, ONXIP_PARAM_ASSIST_CONTRAST_STEP, v[1], 0x4CB) &&
           Num(e, pl, ONXIP_PARAM_ASSIST_HIGHLIGHT_STEP, v[3], 0x4CC) &&
           Num(e, pl, ONXIP_PARAM_ASSIST_SHADOW_STEP, v[4], 0x4CD) &&
           Num(e, pl, ONXIP_PARAM_ASSIST_GAMMA_STEP, v[2], 0x4CE);
}

bool MarkedBlock(const uint8_t* block) {
    // Reads the flag word at offset 12, between the count and the entries. A null block leaves it
    // 0, and only the exact value 1 counts as marked.
    uint32_t flag = 0;
    if (block) std::memcpy(&flag, block + 12, 4);
    return flag == 1;
}

}  // namespace

bool CScanEngine::SetAssistScanBinaryParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    // Passing no block means no variant list and no limit resets, while the switch and the steps
    // are still written.
    return SetAssistScanBinaryParams(pl, nullptr, errClass, errCode, location);
}

bool CScanEngine::SetAssistScanBinaryParams(uint32_t pl, const void* assistBlock, uint32_t* errClass,
                                            uint32_t* errCode, uint32_t* location) {
    ERR;
    const auto* block = static_cast<const uint8_t*>(assistBlock);
    if (!AssistBlockAndSwitch(e, pl, scanKind, block)) return false;
    int32_t reduction = 0;
    if (!ReadNumber(owner, ICAP_BITDEPTHREDUCTION, reduction)) return e.Missing(0x4D0);
    const uint16_t* v = assistValues;
    // assistValues: 5 ATVQ threshold, 6 TVQ sensitivity, 7 character width,
    // 8 fading compensation, 9 noise filter, 10 background threshold.
    bool ok = true;
    // The bit-depth reduction selects which steps are sent: five binarisation steps for 4, the
    // ATVQ threshold alone for 0x8002, and for any other value the same tone steps as
    // SetAssistScanToneParams.
    if (reduction == 4) {
        ok = Num(e, pl, ONXIP_PARAM_ASSIST_BIN_SENSITIVITY_STEP, v[6], 0x4D1) &&
             Num(e, pl, ONXIP_PARAM_ASSIST_BACKGROUND_THRESHOLD_STEP, v[10], 0x4D2) &&
             Num(e, pl, ONXIP_PARAM_ASSIST_FADING_COMPENSATION_STEP, v[8], 0x4D3) &&
             Num(e, pl, ONXIP_PARAM_ASSIST_CHARACTER_WIDTH_STEP, v[7], 0x4D4) &&
             Num(e, pl, ONXIP_PARAM_ASSIST_NOISE_FILTER_STEP, v[9], 0x4D5);
    } else if (reduction == 0x8002) {
        ok = Num(e, pl, ONXIP_PARAM_ASSIST_ATVQ_THRESHOLD_STEP, v[5], 0x4D6);
    } else {
        ok = AssistTone(e, pl, v);
    }
    if (!ok) return false;
    // The limits are zeroed after the steps, and only for a marked block. With 0x8002 the second
    // limit is left alone.
    if (MarkedBlock(block)) {
        if (!Num(e, pl, ONXIP_PARAM_ASSIST_THRESHOLD_LIMIT_1, 0, 0x4D7)) return false;
        if (reduction != 0x8002 && !Num(e, pl, ONXIP_PARAM_ASSIST_THRESHOLD_LIMIT_2, 0, 0x4D8)) return false;
    }
    return true;
}

bool CScanEngine::SetAssistScanToneParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    return SetAssistScanToneParams(pl, nullptr, errClass, errCode, location);
}

bool CScanEngine::SetAssistScanToneParams(uint32_t pl, const void* assistBlock, uint32_t* errClass,
                                          uint32_t* errCode, uint32_t* location) {
    ERR;
    const auto* block = static_cast<const uint8_t*>(assistBlock);
    // The short circuit keeps the order of the binary setter: list, switch, then tone steps, with
    // nothing sent after a refusal.
    if (!AssistBlockAndSwitch(e, pl, scanKind, block) || !AssistTone(e, pl, assistValues)) return false;
    // A marked block zeroes both tone limits; here no bit-depth reduction is read, so neither is
    // left out.
    if (MarkedBlock(block))
        return Num(e, pl, ONXIP_PARAM_ASSIST_TONE_LIMIT_1, 0, 0x4D9) &&
               Num(e, pl, ONXIP_PARAM_ASSIST_TONE_LIMIT_2, 0, 0x4DA);
    return true;
}
