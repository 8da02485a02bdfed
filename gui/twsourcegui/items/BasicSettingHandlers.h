// The handlers of the basic settings: image mode and the multi-image
// streams, the individual front/back setting, scan type and carrier sheet,
// resolution, paper size, cropping and output size, split image, the
// length and number spin boxes, the frame spin boxes and the option menus.
#pragma once

#include "gui/twsourcegui/items/QtUiCommonIdChoice.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"

#include <cstdint>

// The image mode: pressing the mode already current writes nothing.
class TWSOURCEGUI_API QtUiCommonIdImageMode : public QtUiCommonIdDirectChoice<GuiImageMode> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
};

class TWSOURCEGUI_API QtUiCommonIdImageModeAuto : public QtUiCommonIdDirectChoice<GuiImageModeAuto> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
};

// The image mode of the multi-image stream being edited.
class TWSOURCEGUI_API QtUiCommonIdImageModeMulti : public QtUiCommonIdDirectChoice<GuiImageModeMulti> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
};

class TWSOURCEGUI_API QtUiCommonIdImageModeLength
    : public QtUiCommonIdSetterChoice<GuiImageModeLength, &GuiBase::SetStreamImageMode> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
};

// The two tabs of the by-length streams.
class TWSOURCEGUI_API QtUiCommonIdImageModeLengthMode : public QtUiCommonIdSetter<&GuiBase::SetStreamKind> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
    void Refresh(QtUiCommonIdItem* item) override;
};

// The three tabs of the multi-image streams.
class TWSOURCEGUI_API QtUiCommonIdImageModeStream
    : public QtUiCommonIdSetter<&GuiBase::SetStreamKind, QtUiCommonIdInterface::kStreamFlag> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
    void Refresh(QtUiCommonIdItem* item) override;
};

// The option menu that turns each side's own settings on and off; the
// window rebuilds its control itself.
class TWSOURCEGUI_API QtUiCommonIdIndividualEnabled : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
};

// The front and back tabs of the individual setting.
class TWSOURCEGUI_API QtUiCommonIdIndividual : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
};

// The 33 stream buttons; the window rebuilds them itself.
class TWSOURCEGUI_API QtUiCommonIdImageModeNavigation : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
};

class TWSOURCEGUI_API QtUiCommonIdScanType
    : public QtUiCommonIdSetterChoice<GuiScanType, &GuiBase::SetScanType, QtUiCommonIdInterface::kScanTypeFlag> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
};

// The feeder side used with automatic medium detection.
class TWSOURCEGUI_API QtUiCommonIdScanTypeAutomatic
    : public QtUiCommonIdSetterChoice<GuiScanType, &GuiBase::SetFeederSide, QtUiCommonIdInterface::kScanTypeFlag> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
    void Refresh(QtUiCommonIdItem* item) override;
};

class TWSOURCEGUI_API QtUiCommonIdCarrierSheet
    : public QtUiCommonIdSetterChoice<GuiCarrierSheetType, &GuiBase::SetCarrierSheetType,
                                      QtUiCommonIdInterface::kScanTypeFlag> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
};

// The resolution presets; a refresh also makes the preset shown GuiBase's
// current resolution.
class TWSOURCEGUI_API QtUiCommonIdResolution
    : public QtUiCommonIdSetterChoice<GuiResolution, &GuiBase::SetResolutionIndex> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
    void Refresh(QtUiCommonIdItem* item) override;
};

// The paper buttons; the value is a row of the window's paper-size table.
class TWSOURCEGUI_API QtUiCommonIdPaperSize : public QtUiCommonIdSetter<&GuiBase::SetPaperSizeByIndex> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
    void Refresh(QtUiCommonIdItem* item) override;
};

class TWSOURCEGUI_API QtUiCommonIdCarrierSheetSpreadPaperSize
    : public QtUiCommonIdDirectChoice<GuiCarrierSheetSpreadSize> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdCarrierSheetClippingPaperSize
    : public QtUiCommonIdDirectChoice<GuiCarrierSheetClippingSize> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdCropping : public QtUiCommonIdDirectChoice<GuiCropping> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdCroppingColor : public QtUiCommonIdDirectChoice<GuiCroppingColor> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdCroppingPriority : public QtUiCommonIdDirectChoice<GuiCroppingPriority> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdSelectOutputSize : public QtUiCommonIdDirectChoice<GuiSelectOutputSize> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdSplitImage : public QtUiCommonIdDirectChoice<GuiSplitImage> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

// Every CustomSpinBox item: Apply takes the unit combo's index; Refresh
// shows the capability the way the item's registration kind says.
class TWSOURCEGUI_API QtUiCommonIdCustomSpinBox : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
};

// The scanning-area spin boxes: one field of the first frame of
// ICAP_EXT_FRAMES_INDUNIT, moved edges kept within the settable size.
class TWSOURCEGUI_API QtUiCommonIdEnumFrame : public QtUiCommonIdFrame {
public:
    using QtUiCommonIdFrame::QtUiCommonIdFrame;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
};

// The page-edge filler spin boxes: one of the four values of
// ICAP_EXT_PAGEEDGEFILLERSIZE (top, bottom, left, right).
class TWSOURCEGUI_API QtUiCommonIdFrameRect : public QtUiCommonIdFrame {
public:
    using QtUiCommonIdFrame::QtUiCommonIdFrame;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
};

// The barcode-region spin boxes: one field of the frame ICAP_EXT_BARCODEAREA.
class TWSOURCEGUI_API QtUiCommonIdOneValueFrame : public QtUiCommonIdFrame {
public:
    using QtUiCommonIdFrame::QtUiCommonIdFrame;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
};

// Option-menu entries the window rebuilds itself.
class TWSOURCEGUI_API QtUiCommonIdFrameMode : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
};

// The operation panel's buttons, one bit each.
class TWSOURCEGUI_API QtUiCommonIdOperationPannelEnabled : public QtUiCommonIdSetter<&GuiBase::SetOperationPanelBit> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
};
