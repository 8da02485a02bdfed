// The handlers of the image-processing pages: black-and-white method,
// pattern and noise removal, emphasis and de-screen, the number sliders
// (sensitivities, thresholds, gamma, brightness, contrast, shadow and
// highlight), background smoothing, white-level following, streak
// reduction, inversion, sRGB, edge repair, page-edge filler, hole-punch
// removal and rotation. The same handlers serve the black-and-white, grey
// and colour pages.
#pragma once

#include "gui/twsourcegui/items/QtUiCommonIdChoice.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "platform/twain/TwainCapabilities.h"
#include "source/core/CustomVocabulary.h"

#include <cstdint>

class TWSOURCEGUI_API QtUiCommonIdBinarizationMode
    : public QtUiCommonIdSetterChoice<GuiBinarization, &GuiBase::SetBinarization> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
};

class TWSOURCEGUI_API QtUiCommonIdPatternRemoval : public QtUiCommonIdDirectChoice<GuiPatternRemoval> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdBinEmphasis : public QtUiCommonIdEmphasis {
public:
    explicit QtUiCommonIdBinEmphasis(GuiBase* owner, uint16_t cap = ICAP_EXT_BINEMPHASIS)
        : QtUiCommonIdEmphasis(owner, cap) {}
};

class TWSOURCEGUI_API QtUiCommonIdColorEmphasis : public QtUiCommonIdEmphasis {
public:
    explicit QtUiCommonIdColorEmphasis(GuiBase* owner, uint16_t cap = ICAP_EXT_COLOREMPHASIS)
        : QtUiCommonIdEmphasis(owner, cap) {}
};

class TWSOURCEGUI_API QtUiCommonIdBackgroundSmoothing : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
};

class TWSOURCEGUI_API QtUiCommonIdWhiteLevelFollow : public QtUiCommonIdDirectChoice<GuiWhiteLevelFollow> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdVerticalLineReduction : public QtUiCommonIdEnumBool {
public:
    explicit QtUiCommonIdVerticalLineReduction(GuiBase* owner,
                                               uint16_t cap = ICAP_EXT_VERTICALLINEREDUCTION)
        : QtUiCommonIdEnumBool(owner, cap) {}
};

class TWSOURCEGUI_API QtUiCommonIdImageInverse : public QtUiCommonIdDirectChoice<GuiImageInverse> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

// sRGB output on and off, each selectable only when the source would take it.
class TWSOURCEGUI_API QtUiCommonIdSRGB : public QtUiCommonIdEnumBoolAndSettable {
public:
    explicit QtUiCommonIdSRGB(GuiBase* owner, uint16_t cap = ICAP_EXT_SRGB)
        : QtUiCommonIdEnumBoolAndSettable(owner, cap) {}
};

class TWSOURCEGUI_API QtUiCommonIdEdgeRepairEnabled : public QtUiCommonIdEnumBoolAndSettable {
public:
    explicit QtUiCommonIdEdgeRepairEnabled(GuiBase* owner,
                                           uint16_t cap = ICAP_EXT_EDGECORRECTIONENABLED)
        : QtUiCommonIdEnumBoolAndSettable(owner, cap) {}
};

class TWSOURCEGUI_API QtUiCommonIdPageEdgeFillerEnabled : public QtUiCommonIdEnumBool {
public:
    explicit QtUiCommonIdPageEdgeFillerEnabled(GuiBase* owner,
                                               uint16_t cap = ICAP_EXT_PAGEEDGEFILLERENABLED)
        : QtUiCommonIdEnumBool(owner, cap) {}
};

class TWSOURCEGUI_API QtUiCommonIdPageEdgeFillerColor : public QtUiCommonIdDirectChoice<GuiPageEdgeFillerColor> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

// Hole-punch removal on keeps the fill colour chosen: pressing On while it
// is on (with either fill) writes nothing.
class TWSOURCEGUI_API QtUiCommonIdHolePunchRemovalEnabled : public QtUiCommonIdDirectChoice<GuiHolePunchRemoval> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
};

class TWSOURCEGUI_API QtUiCommonIdHolePunchRemovalFillColor
    : public QtUiCommonIdDirectChoice<GuiHolePunchFillColor> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
};

class TWSOURCEGUI_API QtUiCommonIdRotation : public QtUiCommonIdSetterChoice<GuiRotation, &GuiBase::SetRotation> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
};

class TWSOURCEGUI_API QtUiCommonIdFlipSideRotation
    : public QtUiCommonIdFixedChoice<GuiFlipSideRotation, ICAP_FLIPROTATION> {
public:
    using QtUiCommonIdFixedChoice::QtUiCommonIdFixedChoice;
};

// ---- sliders: Apply takes the slider's position, Refresh moves the item's slider ----

class TWSOURCEGUI_API QtUiCommonIdNoiseRemoval : public QtUiCommonIdSetter<&GuiBase::SetNoiseFilterLevel> {
public:
    using QtUiCommonIdSetter::QtUiCommonIdSetter;
    void Refresh(QtUiCommonIdItem* item) override;
};

// Emphasis levels 1-3 of the item's emphasis capability.
class TWSOURCEGUI_API QtUiCommonIdEmphasisSlider : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
};

// De-screen levels 5-8 of the same capability, shown as positions 1-4.
class TWSOURCEGUI_API QtUiCommonIdDeScreenSlider : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
};

// An integer range capability.
class TWSOURCEGUI_API QtUiCommonIdIntValue : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
};

// An integer one-value capability.
class TWSOURCEGUI_API QtUiCommonIdIntOneValue : public QtUiCommonIdIntValue {
public:
    using QtUiCommonIdIntValue::QtUiCommonIdIntValue;
    void Refresh(QtUiCommonIdItem* item) override;
};

// Gamma: the slider's real number as a TW_FIX32 one value.
class TWSOURCEGUI_API QtUiCommonIdDoubleValue : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
};

// Thresholds: a TW_FIX32 range written from the position, at least 1.
class TWSOURCEGUI_API QtUiCommonIdFix32Value : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
};

// Brightness: positions 0-255 stand for -128 to 127.
class TWSOURCEGUI_API QtUiCommonIdFix32Brightness : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
};

// Contrast for a TWAIN application: as brightness.
class TWSOURCEGUI_API QtUiCommonIdFix32Contrast : public QtUiCommonIdFix32Brightness {
public:
    using QtUiCommonIdFix32Brightness::QtUiCommonIdFix32Brightness;
};

// Contrast for the ISIS connector: positions 1-100 on the scale -127 to 127.
class TWSOURCEGUI_API QtUiCommonIdFix32ContrastISIS : public QtUiCommonIdFix32Contrast {
public:
    using QtUiCommonIdFix32Contrast::QtUiCommonIdFix32Contrast;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
    // Position 0-100 to contrast, contrast -127..127 to position (values
    // outside are taken at the nearest end).
    static int32_t ContrastOfPosition(int32_t position);
    static int32_t PositionOfContrast(int32_t contrast);
};

// Shadow and highlight of all three pages: the shadow stays below the
// highlight last applied and the highlight above the shadow.
class TWSOURCEGUI_API QtUiCommonIdFix32ShadowHighlightValue : public QtUiCommonIdFix32Value {
public:
    explicit QtUiCommonIdFix32ShadowHighlightValue(GuiBase* owner) : QtUiCommonIdFix32Value(owner) {}
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void SetValues(int32_t shadow, int32_t highlight) {
        m_Shadow = shadow;
        m_Highlight = highlight;
    }
    int32_t GetShadow() const { return m_Shadow; }
    int32_t GetHighlight() const { return m_Highlight; }

private:
    int32_t m_Shadow = 0;
    int32_t m_Highlight = 255;
};
