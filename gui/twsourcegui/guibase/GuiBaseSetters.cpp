// The composite setters of GuiBase: one choice of a control written as the
// capability values the source keeps it in, in a fixed order. A refused
// write throws CapException with that capability's id; the writes before it
// stay done. Each setter is the inverse of one valid-list builder.
#include "gui/twsourcegui/GuiBase.h"

#include "gui/twsourcegui/dialogs/PaperSizeIndex.h"
#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "platform/twain/TwainCapabilities.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainValues.h"
#include "source/core/CustomVocabulary.h"

using namespace twsource;

namespace {
// Stands for the fourth choice of SetStreamImageMode, which has no pixel type.
constexpr int32_t kNoneImageMode = 0x9000;
}  // namespace

// Automatic colour, multi-image and colour by length exclude one another, so every valid index
// writes all the switches the source has, on or off, instead of relying on their former state.
// Index 3, for example, writes automatic colour 1, multi-image 0 and by-length 0. Other indexes
// write nothing.
void GuiBase::SetImageModeIndex(int32_t index) {
    switch (index) {
    case 0:
    case 1:
    case 2:
        SetCapInt(ICAP_AUTOMATICCOLORENABLED, 0);
        SetCapInt(INTERNAL_ICAP_MULTIIMAGESETTING, 0);
        // Indexes 0 to 2 are the TWAIN pixel types themselves: black and white, gray, RGB. The
        // automatic modes leave the pixel type as it was.
        SetCapInt(ICAP_PIXELTYPE, index);
        // Written just where the source supports it, since a refused write would throw and end the
        // setter halfway.
        if (supportedA061) SetCapInt(ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED, 0);
        break;
    case 3:
        SetCapInt(ICAP_AUTOMATICCOLORENABLED, 1);
        SetCapInt(INTERNAL_ICAP_MULTIIMAGESETTING, 0);
        if (supportedA061) SetCapInt(ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED, 0);
        break;
    case 4:
        SetCapInt(INTERNAL_ICAP_MULTIIMAGESETTING, 1);
        SetCapInt(ICAP_AUTOMATICCOLORENABLED, 0);
        if (supportedA061) SetCapInt(ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED, 0);
        break;
    case 5:
        if (supportedA061) SetCapInt(ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED, 1);
        SetCapInt(INTERNAL_ICAP_MULTIIMAGESETTING, 0);
        SetCapInt(ICAP_AUTOMATICCOLORENABLED, 0);
        break;
    default: break;
    }
}

// Modes count from 1 and pixel types from 0: mode 3 writes 2, RGB.
void GuiBase::SetPixelType(int32_t mode) {
    if (mode >= 1 && mode <= 3) SetCapInt(ICAP_PIXELTYPE, mode - 1);
}

// Group 1 clears both switches; groups 2 and 3 turn their own on and leave the other as it is,
// unlike SetImageModeIndex.
void GuiBase::SetColorGroup(int32_t group) {
    switch (group) {
    case 1:
        SetCapInt(ICAP_AUTOMATICCOLORENABLED, 0);
        SetCapInt(INTERNAL_ICAP_MULTIIMAGESETTING, 0);
        break;
    case 2: SetCapInt(ICAP_AUTOMATICCOLORENABLED, 1); break;
    case 3: SetCapInt(INTERNAL_ICAP_MULTIIMAGESETTING, 1); break;
    default: break;
    }
}

// One choice becomes two pixel types, for pages without colour and for pages that are not bitonal.
// Mode 2 writes gray and 2, RGB; mode 4 writes black and white and 1, gray.
void GuiBase::SetAutoColorMode(int32_t mode) {
    // (non-colour pixel type, non-bitonal pixel type) of combinations 1-4.
    static constexpr int32_t kPairs[4][2] = {{TWPT_BW, 0x8000}, {TWPT_GRAY, 2}, {TWPT_BW, 2}, {TWPT_BW, 1}};
    if (mode < 1 || mode > 4) return;
    SetCapInt(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, kPairs[mode - 1][0]);
    SetCapInt(ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE, kPairs[mode - 1][1]);
}

// The stored value counts from 0, so stream 1 is written as 0; SetStreamKind below writes its 1 to
// 3 unchanged.
void GuiBase::SetAutoColorStream(int32_t stream) {
    if (stream >= 1 && stream <= 3) SetCapInt(INTERNAL_CAP_B006, stream - 1);
}

void GuiBase::SetStreamKind(int32_t kind) {
    if (kind >= 1 && kind <= 3) SetCapInt(INTERNAL_ICAP_STREAMNUMBER, kind);
}

// Modes 1 to 3 give pixel types 0 to 2, and mode 4 gives the none value.
void GuiBase::SetStreamImageMode(int32_t mode) {
    static constexpr int32_t kModes[4] = {0, 1, 2, kNoneImageMode};
    if (mode >= 1 && mode <= 4) SetCapInt(INTERNAL_ICAP_MULTIPIXELTYPE, kModes[mode - 1]);
}

void GuiBase::SetCameraSide(uint32_t side) {
    SetCapInt(CAP_CAMERASIDE, static_cast<int32_t>(side));
}

void GuiBase::SetCameraSideForFeed(uint32_t side) {
    const GuiCapItems order = ReadCapItems(GetDS(), CAP_EXT_FEEDSIDEORDER);
    // A feed side order of 2, which SetScanType writes for type 2, overrides the caller's choice:
    // the camera side becomes 2, the bottom, whatever side was asked for.
    SetCapInt(CAP_CAMERASIDE, order.current == 2 ? 2 : static_cast<int32_t>(side));
}

void GuiBase::SetCarrierSheetMedia(uint32_t media) {
    SetCapInt(ICAP_EXT_CARRIERSHEETMEDIA, static_cast<int32_t>(media));
}

// Type 0 turns the feeder off, 1 to 3 use it for one side, the other side or both, 4 selects
// virtual duplex and 5 automatic medium sensing. Capabilities the source lacks are skipped in
// types 0 to 4 by the support flags.
void GuiBase::SetScanType(int32_t type) {
    // Done before the new type is written, so that a selected carrier sheet does not stay in force
    // with these types. Type 4 keeps it.
    if ((type >= 0 && type <= 3) || type == 5) {
        if (IsCarrierSheetSelected()) SetCapInt(ICAP_EXT_CARRIERSHEETTYPE, 0);
    }
    switch (type) {
    case 0:
        if (feederSupported) {
            SetCapInt(CAP_FEEDERENABLED, 0);
            SetCapInt(CAP_DUPLEXENABLED, 0);
            SetCapInt(CAP_EXT_FEEDSIDEORDER, 0);
        }
        if (autoSenseMediumSupported) SetCapInt(CAP_AUTOMATICSENSEMEDIUM, 0);
        break;
    case 1:
    case 2:
    case 3:
        if (feederSupported) {
            // The feeder is enabled before duplex and side order, which describe how it feeds.
            // Type 2 gives duplex 0 and order 2; type 3 gives duplex 1 and order 0.
            SetCapInt(CAP_FEEDERENABLED, 1);
            SetCapInt(CAP_DUPLEXENABLED, type == 3 ? 1 : 0);
            SetCapInt(CAP_EXT_FEEDSIDEORDER, type == 2 ? 2 : 0);
        }
        if (autoSenseMediumSupported) SetCapInt(CAP_AUTOMATICSENSEMEDIUM, 0);
        if (virtualDuplexSupported) SetCapInt(CAP_EXT_VIRTUALDUPLEXSELECTED, 0);
        break;
    case 4:
        if (autoSenseMediumSupported) SetCapInt(CAP_AUTOMATICSENSEMEDIUM, 0);
        if (virtualDuplexSupported) SetCapInt(CAP_EXT_VIRTUALDUPLEXSELECTED, 1);
        break;
    case 5: SetCapInt(CAP_AUTOMATICSENSEMEDIUM, 1); break;
    default: break;
    }
    // The paper limits depend on whether the feeder is enabled, so they are fetched again after
    // the writes.
    UpdateCustomPaperRange();
    UpdateCarrierSheetRange();
}

// Counts differently from SetScanType: side 1 matches type 2 there and side 2 matches type 3. The
// carrier sheet, medium sensing and virtual duplex are not touched.
void GuiBase::SetFeederSide(int32_t side) {
    if (side >= 0 && side <= 2 && feederSupported) {
        SetCapInt(CAP_FEEDERENABLED, 1);
        SetCapInt(CAP_DUPLEXENABLED, side == 2 ? 1 : 0);
        SetCapInt(CAP_EXT_FEEDSIDEORDER, side == 1 ? 2 : 0);
    }
    UpdateCustomPaperRange();
}

void GuiBase::SetCarrierSheetType(int32_t type) {
    if (type >= 0 && type <= 3) {
        SetCapInt(ICAP_EXT_CARRIERSHEETTYPE, type);
        // For the ISIS kind, choosing a carrier sheet also resets its media to 0; type 0 leaves
        // the media alone.
        if (type >= 1 && GetDsType() == 1) SetCapInt(ICAP_EXT_CARRIERSHEETMEDIA, 0);
    }
    UpdateCustomPaperRange();
}

// One row stands for a size together with an orientation. A row that cannot be translated writes
// neither.
void GuiBase::SetPaperSizeByIndex(int32_t row) {
    uint16_t size = 0;
    bool portrait = false;
    if (!GuiIndexToPaperSize(row, &size, &portrait)) return;
    SetCapInt(ICAP_SUPPORTEDSIZES, size);
    SetCapInt(ICAP_ORIENTATION, portrait ? TWOR_PORTRAIT : TWOR_LANDSCAPE);
}

// Unit 0 is stored as centimetres although the GUI shows millimetres, hence the factor 10 in
// ToCapLength and ToDisplayLength.
void GuiBase::SetUnits(uint16_t cap, int32_t unit) {
    static constexpr int32_t kUnits[3] = {TWUN_CENTIMETERS, TWUN_INCHES, TWUN_PIXELS};
    if (unit >= 0 && unit <= 2) SetCapInt(cap, kUnits[unit]);
}

void GuiBase::SetBinarization(int32_t method) {
    // Indexed by the control's choice, so the order has to match its entries: method 2 writes
    // 0x8002.
    static constexpr int32_t kReductions[6] = {4, 0, 0x8002, 0x8001, 1, 0x8101};
    if (method >= 0 && method <= 5) SetCapInt(ICAP_BITDEPTHREDUCTION, kReductions[method]);
}

void GuiBase::SetDropoutColor(int32_t colour) {
    // The position is the colour choice: 1 writes red, 5 no filter. The order has to stay in step
    // with the control.
    static constexpr int32_t kFilters[11] = {0x8801, TWFT_RED, TWFT_GREEN, TWFT_BLUE, TWFT_WHITE, TWFT_NONE,
                                             0x8802, 0x8001,   0x8002,     0x8003,    0x8004};
    if (colour >= 0 && colour <= 10) SetCapInt(ICAP_FILTER, kFilters[colour]);
}

// Level 0 turns the filter off and any other level turns on lone-pixel removal; the level itself
// is written as the sensitivity in both cases.
void GuiBase::SetNoiseFilterLevel(int32_t level) {
    SetCapInt(ICAP_NOISEFILTER, level != 0 ? TWNF_LONEPIXEL : TWNF_NONE);
    SetCapInt(ICAP_EXT_NOISEFILTERSENSITIVITY, level);
}

void GuiBase::SetRotation(int32_t angle) {
    // 999 is not an angle but the choice of automatic rotation; the stored angle is left alone.
    if (angle == 999) {
        SetCapInt(ICAP_AUTOMATICROTATE, 1);
        return;
    }
    // Automatic rotation is switched off before the fixed angle is written.
    SetCapInt(ICAP_AUTOMATICROTATE, 0);
    SetCapInt(ICAP_ROTATION, angle);
}

namespace {
// Halftone choices 0-3 (a named pattern), 4 and 5 as bit-depth reductions.
void SetHalftoneWith(GuiBase& base, int32_t choice, int32_t patterns, int32_t custom, int32_t diffusion) {
    if (choice >= 0 && choice <= 3) {
        // The reduction method is written before the pattern name, because a pattern has a meaning
        // just with a method that uses patterns.
        base.SetCapInt(ICAP_BITDEPTHREDUCTION, patterns);
        base.SetCapString32(ICAP_HALFTONES, GuiDitherPatternName(choice));
    } else if (choice == 4) {
        base.SetCapInt(ICAP_BITDEPTHREDUCTION, custom);
    } else if (choice == 5) {
        base.SetCapInt(ICAP_BITDEPTHREDUCTION, diffusion);
    }
}
}  // namespace

// Shares its choices with SetSeeHalftone; the two differ in the three reduction values they pass.
// Choice 4 here writes TWBR_CUSTHALFTONE and there 0x8102.
void GuiBase::SetHalftone(int32_t choice) {
    SetHalftoneWith(*this, choice, TWBR_HALFTONE, TWBR_CUSTHALFTONE, TWBR_DIFFUSION);
}

void GuiBase::SetSeeHalftone(int32_t choice) {
    SetHalftoneWith(*this, choice, 0x8101, 0x8102, 0x8103);
}

// The printer is enabled before its position is chosen. Choice 0 disables it and leaves the
// position stored; 1, 3 and 5 all mean the bottom imprinter after the scan.
void GuiBase::SetImprinter(int32_t choice) {
    switch (choice) {
    case 0: SetCapInt(CAP_PRINTERENABLED, 0); break;
    case 2:
        SetCapInt(CAP_PRINTERENABLED, 1);
        SetCapInt(CAP_PRINTER, TWPR_IMPRINTERTOPBEFORE);
        break;
    case 4:
        SetCapInt(CAP_PRINTERENABLED, 1);
        SetCapInt(CAP_PRINTER, TWPR_IMPRINTERTOPAFTER);
        break;
    case 1:
    case 3:
    case 5:
        SetCapInt(CAP_PRINTERENABLED, 1);
        SetCapInt(CAP_PRINTER, TWPR_IMPRINTERBOTTOMAFTER);
        break;
    default: break;
    }
}

// The font choice is split over two capabilities. Choices 0 to 2 set font 0 with the choice itself
// as the bold value; 3 and 4 set font 1 with bold 0 or 1. Both are written every time, so nothing
// of the former choice remains.
void GuiBase::SetEndorserFont(int32_t choice) {
    switch (choice) {
    case 0:
    case 1:
    case 2:
        SetCapInt(ICAP_EXT_ENDORSEFONT, 0);
        SetCapInt(ICAP_EXT_ENDORSEBOLDFONT, choice);
        break;
    case 3:
        SetCapInt(ICAP_EXT_ENDORSEBOLDFONT, 0);
        SetCapInt(ICAP_EXT_ENDORSEFONT, 1);
        break;
    case 4:
        SetCapInt(ICAP_EXT_ENDORSEBOLDFONT, 1);
        SetCapInt(ICAP_EXT_ENDORSEFONT, 1);
        break;
    default: break;
    }
}
