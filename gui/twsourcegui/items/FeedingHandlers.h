// The handlers of the feeding, batch, code-recognition and printing pages:
// blank-page skipping, multifeed detection, over-skew detection, pre-pick,
// paper protection, scan mode and continued scanning, job control, patch
// codes and barcodes, the imprinter and the digital endorser.
#pragma once

#include "gui/twsourcegui/items/QtUiCommonIdChoice.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "platform/twain/TwainCapabilities.h"
#include "source/core/CustomVocabulary.h"

#include <cstdint>

// The forward declaration is enough because this header only stores a pointer; code that calls
// into the list needs the full widget header.
class CheckBoxList;

// Blank pages: -2 keep, -1 skip (signed values).
class TWSOURCEGUI_API QtUiCommonIdBlankPage : public QtUiCommonIdFixedChoice<GuiBlankPage, ICAP_AUTODISCARDBLANKPAGES> {
public:
    using QtUiCommonIdFixedChoice::QtUiCommonIdFixedChoice;
};

// Bound to its capability through the template argument, so the constructor inherited from the
// base does not have to be told which one it is.
class TWSOURCEGUI_API QtUiCommonIdBlankPageOutput
    : public QtUiCommonIdFixedChoice<GuiBlankPageOutput, ICAP_EXT_AUTODISCARDBLANKPAGESMODE> {
public:
    using QtUiCommonIdFixedChoice::QtUiCommonIdFixedChoice;
};

// Multifeed detection: pressing the button already current writes nothing.
class TWSOURCEGUI_API QtUiCommonIdMultifeedEnabled : public QtUiCommonIdDirectChoice<GuiMultifeedEnabled> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
    // Writes CAP_EXT_DOUBLEFEEDCONTROL whatever capability the value record names.
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
};

// Works on CAP_EXT_DOUBLEFEEDCONTROL, the same capability that QtUiCommonIdMultifeedEnabled
// writes. A condition chosen here therefore replaces the value written by the on/off buttons, and
// the other way round, so a change to one handler has to be checked against the other.
class TWSOURCEGUI_API QtUiCommonIdMultifeedCondition
    : public QtUiCommonIdFixedChoice<GuiMultifeedCondition, CAP_EXT_DOUBLEFEEDCONTROL> {
public:
    using QtUiCommonIdFixedChoice::QtUiCommonIdFixedChoice;
};

// Has a capability of its own, apart from the one that the enabled and condition choices share.
class TWSOURCEGUI_API QtUiCommonIdMultifeedAction
    : public QtUiCommonIdFixedChoice<GuiMultifeedAction, CAP_EXT_DOUBLEFEEDACTION> {
public:
    using QtUiCommonIdFixedChoice::QtUiCommonIdFixedChoice;
};

// A checkable group box standing for an on/off capability.
class TWSOURCEGUI_API QtUiCommonIdCustomGroupBox : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    // Passes the record on to ApplyDirect unchanged and ignores a null record.
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    // Needs an item with a group box and does nothing without one.
    void Refresh(QtUiCommonIdItem* item) override;
};

// Declares no Apply or Refresh, so both come from the direct choice. The valid list type is all
// that sets this handler apart, as with the pre-pick, paper protection and scan mode handlers
// below.
class TWSOURCEGUI_API QtUiCommonIdOverSkewDetection : public QtUiCommonIdDirectChoice<GuiOverSkewDetection> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdPrePick : public QtUiCommonIdDirectChoice<GuiPrePick> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdPaperProtection : public QtUiCommonIdDirectChoice<GuiPaperProtection> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdScanMode : public QtUiCommonIdDirectChoice<GuiScanMode> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

// A plain on/off capability, so it builds on QtUiCommonIdEnumBool and names no valid list type.
class TWSOURCEGUI_API QtUiCommonIdContinueScanning : public QtUiCommonIdEnumBool {
public:
    // Written out instead of inherited so that the capability can have a default; a caller may
    // still pass another one.
    explicit QtUiCommonIdContinueScanning(GuiBase* owner, uint16_t cap = CAP_EXT_CONTINUEREADENABLED)
        : QtUiCommonIdEnumBool(owner, cap) {}
};

// Job control on keeps the operation chosen: pressing On while it is on
// writes nothing.
class TWSOURCEGUI_API QtUiCommonIdJobControlEnabled : public QtUiCommonIdDirectChoice<GuiJobControlEnabled> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
    // Tests with AlreadyOn, where the multifeed handler uses SameAsCurrent: On has to count as
    // current whichever operation is chosen, or pressing it again would overwrite that operation.
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
};

// The choice that QtUiCommonIdJobControlEnabled protects when On is pressed again.
class TWSOURCEGUI_API QtUiCommonIdJobControlOperation : public QtUiCommonIdDirectChoice<GuiJobControlOperation> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdJobControlMode : public QtUiCommonIdDirectChoice<GuiJobControlMode> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdPatchCodeEnabled : public QtUiCommonIdDirectChoice<GuiPatchCodeEnabled> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdPatchCodeDirection : public QtUiCommonIdDirectChoice<GuiPatchCodeDirection> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdBarcodeEnabled : public QtUiCommonIdDirectChoice<GuiBarcodeEnabled> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

// Unlike the barcode on/off choice above, this one and the region mode fix their capability in the
// type.
class TWSOURCEGUI_API QtUiCommonIdBarcodeDirection
    : public QtUiCommonIdFixedChoice<GuiBarcodeDirection, ICAP_BARCODESEARCHMODE> {
public:
    using QtUiCommonIdFixedChoice::QtUiCommonIdFixedChoice;
};

class TWSOURCEGUI_API QtUiCommonIdBarcodeRegionMode
    : public QtUiCommonIdFixedChoice<GuiBarcodeRegionMode, ICAP_EXT_BARCODEAREAMODE> {
public:
    using QtUiCommonIdFixedChoice::QtUiCommonIdFixedChoice;
};

// The patch-type or barcode-type check boxes: the checked values written
// as an array of 16-bit items.
class TWSOURCEGUI_API QtUiCommonIdCheckBoxList : public QtUiCommonIdInterface {
public:
    // The list may be null, in which case both Apply and Refresh return without doing anything. It
    // is not deleted here, so it has to outlive the handler.
    QtUiCommonIdCheckBoxList(GuiBase* owner, CheckBoxList* boxes) : QtUiCommonIdInterface(owner), m_CheckBoxList(boxes) {}
    // Writes the whole set of checked values at once, not just the box that was clicked.
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    // Replaces the checked set with the items read from the capability.
    void Refresh(QtUiCommonIdItem* item) override;

private:
    // Borrowed pointer, set once by the constructor.
    CheckBoxList* m_CheckBoxList;
};

// Writes through GuiBase::SetImprinter and brings its own Refresh, because its valid list needs a
// second constructor argument besides the data source.
class TWSOURCEGUI_API QtUiCommonIdImprinterEnabled
    : public QtUiCommonIdSetter<&GuiBase::SetImprinter> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
    // The list takes the window's model group.
    void Refresh(QtUiCommonIdItem*) override {
        // Built anew on each refresh, so the buttons follow the current capability state and
        // scanner family.
        GuiImprinter list(m_Owner->GetDS(), m_Owner->GetScannerFamily());
        list.BuildValidList();
        // Has to come after BuildValidList, since the buttons are shown from the finished list.
        ShowButtons(list);
    }
};

class TWSOURCEGUI_API QtUiCommonIdImprinterDirection
    : public QtUiCommonIdFixedChoice<GuiImprinterDirection, ICAP_EXT_ENDORSEDIRECT> {
public:
    using QtUiCommonIdFixedChoice::QtUiCommonIdFixedChoice;
};

// The font goes through GuiBase::SetEndorserFont, not straight to a capability named here, so a
// change in how fonts are written belongs in that setter.
class TWSOURCEGUI_API QtUiCommonIdImprinterFont
    : public QtUiCommonIdSetterChoice<GuiImprinterFont, &GuiBase::SetEndorserFont> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
};

class TWSOURCEGUI_API QtUiCommonIdImprinterSynchronize
    : public QtUiCommonIdDirectChoice<GuiEndorserSynchronization> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

// The imprinter and endorser template texts.
class TWSOURCEGUI_API QtUiCommonIdLineEdit : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    // Writes only when the record carries a text reference; a null reference leaves the capability
    // as it is.
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    // Runs only while the owner's text refresh flag is set, and decodes the stored text as local
    // 8-bit.
    void Refresh(QtUiCommonIdItem* item) override;
};

class TWSOURCEGUI_API QtUiCommonIdEndorserEnabled
    : public QtUiCommonIdFixedChoice<GuiEndorserEnabled, ICAP_EXT_DIGITALENDORSERENABLED> {
public:
    using QtUiCommonIdFixedChoice::QtUiCommonIdFixedChoice;
};
