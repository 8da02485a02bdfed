// The settings pushes that shape the scan's pages: the size-detection
// decision (border detection, deskew, undefined size, overscan and length
// detection), the crop presets, the transfer count scanctl receives and the
// carrier-sheet and double-feed settings.
#include "source/core/SettingsPushSupport.h"

#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanEngine.h"

using namespace settings_push;

namespace {

// Turns the source's current capability values into single-value sets for scanctl, and keeps two
// results on this side: the overscan figure in the engine's snapshot and the detection flag in
// m_SizeDetection. A SizePush carries the source and the engine through one step. Pushes are often
// chained with commas, so a refusal changes nothing unless the caller tests the result. The
// transfer count and the carrier-sheet step take the sheet type from the same snapshot. The engine
// pointer may be null: snapshot writes are then dropped and reads use defaults.
constexpr TW_UINT16 DESKEW = ICAP_AUTOMATICDESKEW;
constexpr TW_UINT16 UNDEFINED = ICAP_UNDEFINEDIMAGESIZE;
constexpr TW_UINT16 BORDER = ICAP_AUTOMATICBORDERDETECTION;
constexpr TW_UINT16 OVERSCAN = ICAP_OVERSCAN;
constexpr TW_UINT16 LENGTH = ICAP_EXT_LENGTHDETECTION;
constexpr TW_UINT16 BACKGROUND = ICAP_EXT_BACKGROUNDCOLOR;

// The pushes of one size-detection step, with the engine's overscan value.
struct SizePush {
    CTWAINDS_Vondra* ds;
    CScanEngine* engine;

    bool Bool(TW_UINT16 capId, bool on) { return Push(ds, capId, TWTY_BOOL, on ? 1 : 0); }
    bool U16(TW_UINT16 capId, uint32_t value) { return Push(ds, capId, TWTY_UINT16, value); }
    // Records a figure for the engine only and sends nothing to scanctl, so it can differ from the
    // pushed OVERSCAN: the length-detection paths record 4 without pushing OVERSCAN at all.
    void Overscan(int32_t value) {
        if (engine) engine->snapshot.overscan = value;
    }
    void Detect(bool on) { ds->m_SizeDetection = on; }
};

// These models are given length detection 11 in places where the others get 7.
bool LengthElevenModel(TW_UINT16 id) { return id == 19 || (id >= 21 && id <= 23) || id == 28; }
bool OverUnderModel(TW_UINT16 id) { return id == 17 || (id >= 36 && id <= 39); }
// True for a nonzero value with neither bit 0x10 nor bit 0x40 set: 32 passes, while 0, 16, 48 and
// 64 do not.
bool NoPlainBackground(int32_t background) { return (background & 0x10) == 0 && (background & 0x40) == 0 && background != 0; }

}  // namespace

// Applies one fixed combination. Only kind 1 uses value, pushing it as the overscan while the
// snapshot records 4. An unknown kind pushes nothing, refusals are ignored, and m_SizeDetection is
// left to the caller.
void CTWAINDS_Vondra::setCropParam(int kind, int value) {
    SizePush p{this, m_ScanEngine};
    switch (kind) {
    case 0: p.Bool(DESKEW, false), p.U16(OVERSCAN, 0), p.Bool(BORDER, false), p.Bool(UNDEFINED, true), p.Overscan(0); break;
    case 1:
        p.Bool(DESKEW, false), p.Bool(BORDER, false), p.Bool(UNDEFINED, false);
        p.U16(OVERSCAN, static_cast<uint32_t>(value)), p.Overscan(4);
        break;
    case 2: p.U16(LENGTH, 7), p.Overscan(4); break;
    case 3: p.U16(LENGTH, 11), p.Overscan(4); break;
    case 4: p.Bool(DESKEW, false), p.U16(OVERSCAN, 0), p.Bool(UNDEFINED, true), p.Bool(BORDER, true), p.Overscan(0); break;
    case 5: p.U16(OVERSCAN, 0), p.Bool(UNDEFINED, false), p.Bool(BORDER, false), p.Bool(DESKEW, true), p.Overscan(0); break;
    case 6: p.Bool(DESKEW, false), p.Bool(UNDEFINED, false), p.Bool(BORDER, false), p.U16(OVERSCAN, 0), p.Overscan(0); break;
    default: break;
    }
}

// The first matching case wins: border detection, undefined size with overscan, deskew, undefined
// size alone, overscan alone, then none. Reordering the tests changes the result when several are
// on; deskew with undefined size and no overscan, for example, is handled as deskew. Once the
// required reads succeed the result is success, even if scanctl refuses a push.
short CTWAINDS_Vondra::setOutPutSize(int scanMode) {
    const TW_UINT16 id = m_ScannerID;
    int32_t overscan = 0, background = 0, longPage = 0;
    // These four must exist. The check comes before the first push, so a failure here leaves
    // scanctl's settings and the snapshot as they were.
    if (!Read(this, OVERSCAN, overscan) || !Read(this, BACKGROUND, background) ||
        !findCapability(ICAP_FRAMES, true, CALLMODE_GUI) || !Read(this, ICAP_EXT_LONGPAGE, longPage))
        return TWRC_FAILURE;
    const bool feeder = ReadOr(this, CAP_FEEDERENABLED, 0) != 0;
    const bool vlr = ReadOr(this, ICAP_EXT_VERTICALLINEREDUCTION, 0) != 0;
    const bool border = ReadOr(this, BORDER, 0) != 0;
    const bool undefined = ReadOr(this, UNDEFINED, 0) != 0;
    const bool deskew = ReadOr(this, DESKEW, 0) != 0;
    const int32_t a059 = ReadOr(this, ICAP_EXT_A059, 0);
    const int32_t tabCrop = ReadOr(this, ICAP_EXT_TABCROPENABLED, 0);
    const int32_t length = ReadOr(this, LENGTH, 0);
    const bool barcode = ReadOr(this, ICAP_BARCODEDETECTIONENABLED, 0) != 0;
    const int hard = GetScanThreadParams().isHardCropSupport;
    SizePush p{this, m_ScanEngine};

    if (border) {
        p.U16(ICAP_EXT_CROPPRIORITY, tabCrop == 0 ? 1 : 2);
        // Without the feeder, border detection is dropped altogether, except on models 64 and 65,
        // which go on to the choice below.
        if (!feeder && id != 64 && id != 65) {
            p.Bool(DESKEW, false), p.Bool(UNDEFINED, false), p.Bool(BORDER, false), p.U16(OVERSCAN, 0);
            p.Overscan(0), p.Detect(false);
            return TWRC_SUCCESS;
        }
        // Support level 0 allows the device's own crop, level 1 only without long page, and any
        // other level rules it out. Barcode detection rules it out at every level, and length
        // detection is used instead.
        const bool deviceCrop = (hard == 0 || (hard == 1 && longPage == 0)) && !barcode;
        if (!deviceCrop) {
            p.U16(LENGTH, LengthElevenModel(id) ? 11 : 7), p.Overscan(4), p.Detect(true);
            return TWRC_SUCCESS;
        }
        // Even where the device could crop, some models, a settable vertical line reduction, or
        // A059 at 1 with scan mode 0 still take length detection. Only the last branch switches
        // border detection on.
        if (id == 18) {
            p.U16(LENGTH, 7), p.Overscan(4), p.Detect(true);
        } else if (LengthElevenModel(id)) {
            p.U16(LENGTH, 11), p.Overscan(4), p.Detect(true);
        } else if ((vlr && isSettableCapValue(ICAP_EXT_VERTICALLINEREDUCTION, 1, 1.1754944e-38f)) ||
                   (a059 == 1 && scanMode == 0)) {
            p.U16(LENGTH, 7), p.Overscan(4), p.Detect(true);
        } else {
            p.Bool(DESKEW, false), p.U16(OVERSCAN, 0), p.Bool(UNDEFINED, true), p.Bool(BORDER, true), p.Overscan(0);
            if (OverUnderModel(id)) {
                const int32_t saved = m_ScanEngine ? m_ScanEngine->previewCapture : -1;
                // A previewCapture of -1 means no saved value, so the current split setting
                // decides.
                const int32_t split = saved != -1 ? saved : ReadOr(this, ICAP_EXT_SPLITIMAGE, 0);
                // A missing A06D reads as 1, so the over/under crop values are then pushed as 0
                // rather than kept.
                const bool keep = split == 0 && ReadOr(this, ICAP_EXT_A06D, 1) == 0;
                p.U16(ICAP_EXT_OVER_UNDER_CROP,
                      keep ? static_cast<uint32_t>(ReadOr(this, ICAP_EXT_OVER_UNDER_CROP, 0)) : 0);
                p.U16(ICAP_EXT_OVER_UNDER_CROPSIZE,
                      keep ? static_cast<uint32_t>(ReadOr(this, ICAP_EXT_OVER_UNDER_CROPSIZE, 0)) : 0);
            }
            p.Detect(true);
        }
        return TWRC_SUCCESS;
    }
    if (undefined && overscan != 0) {
        // The conditional covers the whole "or": a length already at 11 stays 11 on any model, and
        // otherwise the model decides.
        p.U16(LENGTH, LengthElevenModel(id) || length == 11 ? 11 : 7), p.Overscan(4), p.Detect(true);
        return TWRC_SUCCESS;
    }
    if (deskew) {
        if (!feeder) {
            if (id == 64 || id == 65)
                p.Bool(DESKEW, false), p.U16(OVERSCAN, 0), p.Bool(UNDEFINED, true), p.Bool(BORDER, true);
            else
                p.Bool(DESKEW, false), p.Bool(UNDEFINED, false), p.Bool(BORDER, false), p.U16(OVERSCAN, 0);
            p.Overscan(0);
        } else {
            // Model 28 gets 7 here, so this test is not interchangeable with LengthElevenModel,
            // which includes that model.
            p.U16(LENGTH, id == 19 || (id >= 21 && id <= 23) ? 11 : 7), p.Overscan(4);
        }
        p.Detect(false);
        if (OverUnderModel(id)) p.U16(ICAP_EXT_OVER_UNDER_CROP, 0), p.U16(ICAP_EXT_OVER_UNDER_CROPSIZE, 0);
        return TWRC_SUCCESS;
    }
    if (undefined) {
        setCropParam(0, 0);
        if (NoPlainBackground(background)) {
            // Length detection 5 is tried first, and the background is set to 16 only if scanctl
            // refuses it. A background of 32 takes this path; 0 or 16 goes straight to the push of
            // 16.
            if (!p.U16(LENGTH, 5)) p.U16(BACKGROUND, 16);
        } else {
            p.U16(BACKGROUND, 16);
        }
        p.Detect(true);
        return TWRC_SUCCESS;
    }
    if (overscan != 0) {
        p.Bool(DESKEW, false), p.Bool(BORDER, false), p.Bool(UNDEFINED, false);
        p.U16(OVERSCAN, static_cast<uint32_t>(overscan)), p.Overscan(4);
        p.U16(BACKGROUND, LengthElevenModel(id) ? 16 : 32);
        // These two models still receive the overscan push, but the snapshot figure goes back from
        // 4 to 0.
        if (id == 64 || id == 65) p.Overscan(0);
    } else {
        p.Bool(DESKEW, false), p.Bool(UNDEFINED, false), p.Bool(BORDER, false), p.U16(OVERSCAN, 0), p.Overscan(0);
        p.U16(BACKGROUND, NoPlainBackground(background) ? 32 : 16);
    }
    p.Detect(false);
    return TWRC_SUCCESS;
}

// Converts the requested number of images into the count scanctl needs, allowing for streams,
// split images, duplex and carrier sheets. A first call stores the request in m_XferCount; a
// continuation starts from that stored value, not from an already converted one.
short CTWAINDS_Vondra::adjustXferCount(int continuation) {
    auto failBox = [this](int location) {
        displayErrMsg(8, 0x10000 | static_cast<uint16_t>(getConditionCode()), location, 0xC0001770);
        return static_cast<short>(TWRC_FAILURE);
    };
    // 1.
    const int32_t blank = ReadOr(this, ICAP_AUTODISCARDBLANKPAGES, -2);
    int32_t job = 0, jobMode = 0;
    if (!Read(this, CAP_JOBCONTROL, job)) return failBox(0x8261F);
    if (!Read(this, CAP_EXT_JOBCONTROLMODE, jobMode)) return failBox(0x8262A);
    // 2.
    int32_t n = 0;
    if (continuation) {
        // The low 16 bits are taken as signed, so 0xFFFF becomes -1, the "no limit" count that is
        // passed on unconverted.
        n = static_cast<int16_t>(m_XferCount & 0xFFFF);
    } else {
        if (!Read(this, CAP_XFERCOUNT, n)) return failBox(0x82637);
        n = static_cast<int16_t>(n & 0xFFFF);
        m_XferCount = n;
    }
    // 3.
    int32_t split = 0;
    if (!Read(this, ICAP_EXT_SPLITIMAGE, split)) return failBox(0x82646);
    const bool duplex = ReadOr(this, CAP_DUPLEXENABLED, 0) != 0;
    const int32_t a059 = ReadOr(this, ICAP_EXT_A059, 0);
    auto push = [this](int32_t value) -> short {
        return Push(this, CAP_XFERCOUNT, TWTY_INT16, static_cast<uint16_t>(static_cast<int16_t>(value)))
                   ? TWRC_SUCCESS
                   : TWRC_FAILURE;
    };
    // 4.
    if (n == -1) return push(-1);
    // 5.
    TW_UINT16 front = 0, back = 0, streams[9] = {};
    getScanStreams(0, &front, streams);
    getScanStreams(1, &back, streams);
    const ScanCapSnapshot s = m_ScanEngine ? m_ScanEngine->snapshot : ScanCapSnapshot{};
    const int mode = m_ScanEngine ? m_ScanEngine->scanKind.load() : 0;
    // Needs carrier sheet type 0, so it never combines with the type 1 adjustments below.
    const bool pair = mode == 0 && (s.internalScanMode == 0 || s.internalScanMode == 99) && s.feederEnabled &&
                      s.carrierSheetType == 0 && a059 == 1;
    bool toStep9 = false;
    if ((front >= 2 || back >= 2) && m_MultiImageMode[0] != 7 && m_MultiImageMode[1] != 7) {
        // 6.
        int32_t perSheet = front + back;
        if (split == 1) perSheet *= 2;
        if (s.carrierSheetType == 1) perSheet = static_cast<int16_t>(perSheet / 2);
        if (perSheet < 1) perSheet = 1;
        // A request smaller than one sheet's images still needs a whole sheet: one side, or two
        // with duplex.
        if (n < perSheet) {
            if (duplex) n = 2, toStep9 = true;
            else n = 1;
        } else {
            // Rounds up to whole sheets, then counts sides. With two streams on each side perSheet
            // is 4, so 10 images give (10 + 3) / 4 = 3 sheets, pushed as 6 with duplex.
            n = (n + perSheet - 1) / perSheet;
            if (duplex || pair) n *= 2, toStep9 = true;
        }
    } else if (split == 1) {
        // 7.
        if (duplex && n > 1) {
            // Halves the count and adds one unless it divides by 4: 4 gives 2, 5 gives 3, 6 gives
            // 4 and 8 gives 4. Counts of 2 and 3 both give 2.
            n = n < 4 ? 2 : n / 2 + (n % 4 != 0 ? 1 : 0);
            if (pair && n % 2 != 0) ++n;
        } else {
            if (n >= 2) n = (n + 1) / 2;
            if (pair) n *= 2;
        }
        toStep9 = true;
    } else {
        // 8.
        if (s.carrierSheetType == 1) {
            n *= 2, toStep9 = true;
        } else if (!duplex) {
            if (pair) n *= 2, toStep9 = true;
        } else {
            if (pair && n >= 1 && n % 2 != 0) ++n;
            toStep9 = true;
        }
    }
    // 9.
    if (toStep9 && duplex && (blank == -1 || ((job == 3 || job == 4) && jobMode == 2)) && n >= 1 && n % 2 != 0) ++n;
    // 10.
    return push(n);
}

short CTWAINDS_Vondra::setCarrierSheetAndMultiFeed(int scanMode) {
    SizePush p{this, m_ScanEngine};
    // 1.
    int32_t value = 0;
    if (Read(this, CAP_EXT_PAPERPROTECTION, value)) p.U16(CAP_EXT_PAPERPROTECTION, static_cast<uint32_t>(value));
    if (scanMode != 0) p.U16(CAP_EXT_PREPICK, 0);
    else if (Read(this, CAP_EXT_PREPICK, value)) p.U16(CAP_EXT_PREPICK, static_cast<uint32_t>(value));
    // Drops the condition code a missing capability or a refused push may have left, since the
    // steps above are optional.
    setConditionCode(TWCC_SUCCESS);
    // 2.
    const TW_UINT16 id = m_ScannerID;
    if (id == 28 || id == 64 || id == 65) return TWRC_SUCCESS;
    // 3.
    int32_t doubleFeed = 0;
    if (!Read(this, CAP_EXT_DOUBLEFEEDCONTROL, doubleFeed)) return refuse(TWCC_BUMMER);
    const int32_t errorMode = ReadOr(this, ICAP_EXT_MULTIFEEDERRORMODE, 0);
    // 4.
    if (doubleFeed == 1) {
        // A setting of 1 defers to the mode stored in the device, which replaces it both in the
        // pushes below and in the snapshot.
        int mode = 0;
        if (getDoublefeedmodeFromEeprom(mode) != TWRC_SUCCESS) return refuse(TWCC_LOWMEMORY);
        doubleFeed = mode;
        if (m_ScanEngine) m_ScanEngine->snapshot.doubleFeedControl = mode;
    }
    const int32_t carrier = m_ScanEngine ? m_ScanEngine->snapshot.carrierSheetType : 0;
    // 5.
    if (carrier == 0) {
        if (!p.U16(CAP_EXT_DOUBLEFEEDCONTROL, static_cast<uint32_t>(doubleFeed))) return refuse(TWCC_BUMMER);
        p.U16(ICAP_EXT_MULTIFEEDERRORMODE, m_MultifeedErrorModeExplicit ? static_cast<uint32_t>(errorMode) : 0);
        return TWRC_SUCCESS;
    }
    // 6.
    if (!p.U16(ICAP_SUPPORTEDSIZES, 4) || !p.U16(ICAP_EXT_CARRIERSHEET, 0) || !p.U16(ICAP_EXT_CACHEMODE, 0))
        return refuse(TWCC_BUMMER);
    // This push doubles as a probe. If scanctl accepts it, double-feed control stays in force with
    // length detection 11; if not, double-feed control is pushed as 0 and the size is left
    // undefined.
    if (p.U16(ICAP_EXT_MULTIFEEDERRORMODE, 1)) {
        if (!p.U16(CAP_EXT_DOUBLEFEEDCONTROL, static_cast<uint32_t>(doubleFeed)) || !p.U16(LENGTH, 11))
            return refuse(TWCC_BUMMER);
        p.Overscan(4);
    } else {
        if (!p.U16(CAP_EXT_DOUBLEFEEDCONTROL, 0)) return refuse(TWCC_BUMMER);
        // The device's deskew, overscan and border detection are switched off
        // where scanctl has them: a function the device lacks is off already
        // (no deskew on the models of some support libraries).
        auto off = [&](TW_UINT16 capId, TW_UINT16 itemType) {
            return !isScanctlSupportedCap(capId) || Push(this, capId, itemType, 0);
        };
        // The chain stops at the first refusal, leaving earlier pushes in place. Undefined size
        // and background have no exemption for an unsupported capability.
        if (!off(DESKEW, TWTY_BOOL) || !off(OVERSCAN, TWTY_UINT16) || !off(BORDER, TWTY_BOOL) ||
            !p.Bool(UNDEFINED, true) || !p.U16(BACKGROUND, 16))
            return refuse(TWCC_BUMMER);
        p.Overscan(0);
    }
    p.Detect(true);
    return TWRC_SUCCESS;
}
