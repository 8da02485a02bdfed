// The valid list of every choice setting of the settings windows: each
// builder reads the source's containers of its setting and fills the entries
// its control shows, which of them can be chosen now and which one is
// current. A CapException from a reader passes to the caller, which discards
// the partly filled list.
#pragma once

#include "gui/twsourcegui/validlists/GuiValidListBase.h"

#include <string>

// Image mode: 0 black and white, 1 grey, 2 colour, 3 automatic colour
// detection, 4 multi image output, 5 by paper length.
class TWSOURCEGUI_API GuiImageMode : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// Automatic colour detection's combination: 0 black and white or grey, 1
// black and white or colour, 2 grey or colour, 3 all three.
class TWSOURCEGUI_API GuiImageModeAuto : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// The image mode of the multi-image stream edited: black and white, grey,
// colour, none.
class TWSOURCEGUI_API GuiImageModeMulti : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// The image mode of the by-length stream edited: black and white, grey, colour.
class TWSOURCEGUI_API GuiImageModeLength : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// Scan type: 0 flatbed, 1 feeder front, 2 feeder back, 3 feeder duplex, 4
// virtual duplex, 5 automatic medium detection. BuildAutomaticValidList, run
// after BuildValidList on the same record, lists the feeder side used with
// automatic medium detection: 0 front, 1 back, 2 duplex.
class TWSOURCEGUI_API GuiScanType : public GuiValidListBase {
public:
    explicit GuiScanType(CTWAINDS_Vondra* source);
    void BuildValidList();
    void BuildAutomaticValidList();

    bool feederTrue, feederFalse, feederOn;
    bool noDuplex, duplexTrue, duplexFalse, duplexOn;
    bool frontOrder, autoSupported, autoTrue, autoOn, virtualOn;
};

// The feeder side used with automatic medium detection (0 front, 1 back, 2
// duplex), with the scan type's state read first.
class TWSOURCEGUI_API GuiScanTypeAutomatic : public GuiScanType {
public:
    explicit GuiScanTypeAutomatic(CTWAINDS_Vondra* source);
    void BuildValidList();
};

// The simple window's scan type: entries 0-4 of the scan type, then the
// three feeder sides of automatic medium detection.
class TWSOURCEGUI_API GuiEasyScanType : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// The carrier-sheet type (0 off, 1 double-page spread, 2 clipping front, 3
// clipping duplex), with the scan type's state read first.
class TWSOURCEGUI_API GuiCarrierSheetType : public GuiScanType {
public:
    explicit GuiCarrierSheetType(CTWAINDS_Vondra* source) : GuiScanType(source) {}
    void BuildValidList();
};

// Resolution presets 150, 200, 240, 300, 400, 500, 600, 1200 and custom.
class TWSOURCEGUI_API GuiResolution : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// The 50 rows of the window's paper-size table for the feeder state given.
class TWSOURCEGUI_API GuiPaperSize : public GuiValidListBase {
public:
    GuiPaperSize(CTWAINDS_Vondra* source, bool feeder);
    void BuildValidList();
    bool feeder;
};

class TWSOURCEGUI_API GuiCarrierSheetSpreadSize : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiCarrierSheetClippingSize : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiCropping : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiCroppingColor : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiSelectOutputSize : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiCroppingPriority : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// Black-and-white method: dynamic threshold, static threshold, the maker's
// two methods, halftone, "SEE".
class TWSOURCEGUI_API GuiBinarization : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiDropoutColor : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiPatternRemoval : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// Emphasis levels grouped into four entries (0, 1-3, 4, 5-8) of the
// capability given.
class TWSOURCEGUI_API GuiGroupedList : public GuiValidListBase {
public:
    GuiGroupedList(CTWAINDS_Vondra* source, uint16_t cap);
    void BuildValidList();
};

// The background-smoothing list, owned by the main window.
class TWSOURCEGUI_API GuiBackgroundSmoothing {
public:
    explicit GuiBackgroundSmoothing(CTWAINDS_Vondra* source);
    virtual ~GuiBackgroundSmoothing() = default;
    void BuildValidList();
    GuiValidListBase list;
    bool smoothingOn;
};

class TWSOURCEGUI_API GuiFlipSideRotation : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// Rotation: 0 automatic, 1 0°, 2 90°, 3 270°, 4 180°.
class TWSOURCEGUI_API GuiRotation : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// The length units of the capability given: 0 millimetres (TWUN_CENTIMETERS),
// 1 inches, 2 pixels.
class TWSOURCEGUI_API GuiUnitsList : public GuiValidListBase {
public:
    GuiUnitsList(CTWAINDS_Vondra* source, uint16_t cap);
    void BuildValidList();
};

class TWSOURCEGUI_API GuiHolePunchRemoval : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiHolePunchFillColor : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// Blank-page discarding: entry 0 off (-2), entry 1 automatic (-1).
class TWSOURCEGUI_API GuiBlankPage : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiBlankPageOutput : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// Double-feed detection: 0 off, 1 on (value 1 offered), 2 on (value 1 not
// offered). OffersOnlyOff: the capability offers exactly one value, 0.
class TWSOURCEGUI_API GuiMultifeedEnabled : public GuiValidListBase {
public:
    explicit GuiMultifeedEnabled(CTWAINDS_Vondra* source);
    void BuildValidList();
    bool OffersOnlyOff() const { return onlyOff; }
    bool onlyOff;
};

class TWSOURCEGUI_API GuiMultifeedCondition : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiMultifeedAction : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// Imprinter: 0 off, 2 top before, 4 top after, 3 or 5 bottom after (by
// scanner family); entry 1 is never offered.
// The model group decides the entry of "bottom after".
class TWSOURCEGUI_API GuiImprinter : public GuiValidListBase {
public:
    GuiImprinter(CTWAINDS_Vondra* source, int32_t group) : GuiValidListBase(source), modelGroup(group) {}
    void BuildValidList();
    int32_t modelGroup;
};

class TWSOURCEGUI_API GuiImprinterDirection : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// Imprinter font: entries (font, bold) (0,0), (0,1), (0,2), (1,0), (1,1).
class TWSOURCEGUI_API GuiImprinterFont : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiPageEdgeFillerColor : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// Halftone: the four dither patterns, custom halftone, diffusion.
class TWSOURCEGUI_API GuiHalftone : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();

protected:
    void Build(uint32_t patterns, uint32_t custom, uint32_t diffusion);
};

// As the halftone list with the maker's bit-depth reductions.
class TWSOURCEGUI_API GuiSee : public GuiHalftone {
public:
    using GuiHalftone::GuiHalftone;
    void BuildValidList();
};

// The dither-pattern names "Dither Pattern 0" to "Dither Pattern 3": the
// name of index 0-3 (null for others), and the index of a name (99 for a
// name not in the table).
TWSOURCEGUI_API const char* GuiDitherPatternName(int32_t index);
TWSOURCEGUI_API int32_t GuiDitherPatternIndex(const std::string& name);

class TWSOURCEGUI_API GuiImageInverse : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiPrePick : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiPaperProtection : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiWhiteLevelFollow : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiSplitImage : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiBarcodeEnabled : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiBarcodeDirection : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiBarcodeRegionMode : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiPatchCodeEnabled : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiPatchCodeDirection : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiOverSkewDetection : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// On/off of the capability given. Made with checkSelectable (the default)
// it is built at once, each entry then selectable only when it is offered
// and the source would take its value.
class TWSOURCEGUI_API GuiOnOffList : public GuiValidListBase {
public:
    GuiOnOffList(CTWAINDS_Vondra* source, uint16_t cap, bool checkSelectable = true);
    void BuildValidList();
};

class TWSOURCEGUI_API GuiJobControlEnabled : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiJobControlOperation : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiJobControlMode : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiScanMode : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiEndorserEnabled : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

class TWSOURCEGUI_API GuiEndorserSynchronization : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// Tone: entry 0 automatic brightness, entries 1-6 the presets 0-5.
class TWSOURCEGUI_API GuiToneAdjustment : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};

// The one-value item of the capability given read as bits 0-2; current is
// the whole item (a bit set, not an index).
class TWSOURCEGUI_API GuiOneValueList : public GuiValidListBase {
public:
    GuiOneValueList(CTWAINDS_Vondra* source, uint16_t cap);
    void BuildValidList();
};

class TWSOURCEGUI_API GuiConfigChoice : public GuiValidListBase {
public:
    using GuiValidListBase::GuiValidListBase;
    void BuildValidList();
};
