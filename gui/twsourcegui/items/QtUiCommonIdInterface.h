// The handler of a GUI item: the only code that knows which capabilities an
// item stands for. Apply turns a control's new value into capability writes;
// Refresh reads the capabilities back and puts the item's controls into the
// matching state. Handlers hold no setting values of their own; both may
// throw CapException, which the window reports before refreshing the item.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <cstdint>

class CheckBoxList;
class GuiBase;
class GuiValidListBase;
class PushButtonList;
class QtUiCommonIdItem;
class QtUiCommonIdValue;

class TWSOURCEGUI_API QtUiCommonIdInterface {
public:
    explicit QtUiCommonIdInterface(GuiBase* owner);
    virtual ~QtUiCommonIdInterface();
    QtUiCommonIdInterface(const QtUiCommonIdInterface&) = delete;
    QtUiCommonIdInterface& operator=(const QtUiCommonIdInterface&) = delete;

    // Applies a new control value (item null for choice buttons, menu
    // entries, check-box lists and text changes); the base does nothing.
    virtual void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item);
    // Re-reads the capabilities into the item's controls; the base does nothing.
    virtual void Refresh(QtUiCommonIdItem* item);

    // The exclusive choice buttons that show this setting (not owned).
    void SetButtonList(PushButtonList* buttons) { m_ButtonList = buttons; }
    PushButtonList* GetButtonList() const { return m_ButtonList; }
    GuiBase* GetOwner() const { return m_Owner; }

    // GuiBase's refresh flags, in their order.
    enum RefreshFlag : int32_t {
        kImageModeFlag,
        kScanTypeFlag,
        kIndividualFlag,
        kNavigationFlag,
        kMultiImageFlag,
        kStreamFlag,
        kTextFlag,
    };

protected:
    // Direct write: the record's capability set to its integer.
    void ApplyDirect(const QtUiCommonIdValue& value);
    // Button-list refresh: the list's selectable entries enabled, its
    // offered entries shown and its current entry selected.
    void ShowButtons(const GuiValidListBase& list);
    // Stream-state write: marks one of GuiBase's refresh flags and updates
    // the unused-stream state.
    void MarkStreamState(int32_t flag);
    // Guarded writes: whether a requested index would change nothing.
    static bool SameAsCurrent(const GuiValidListBase& list, int32_t requested);
    static bool AlreadyOn(const GuiValidListBase& list, int32_t requested);

    GuiBase* m_Owner;
    PushButtonList* m_ButtonList;
};

// On/off of one capability shown on two buttons.
class TWSOURCEGUI_API QtUiCommonIdEnumBool : public QtUiCommonIdInterface {
public:
    QtUiCommonIdEnumBool(GuiBase* owner, uint16_t cap);
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;
    uint16_t GetCapability() const { return m_Cap; }

protected:
    uint16_t m_Cap;
};

// As QtUiCommonIdEnumBool; Off and On are selectable only when the source
// would take that value now.
class TWSOURCEGUI_API QtUiCommonIdEnumBoolAndSettable : public QtUiCommonIdEnumBool {
public:
    using QtUiCommonIdEnumBool::QtUiCommonIdEnumBool;
    void Refresh(QtUiCommonIdItem* item) override;
};

// An emphasis capability whose levels are shown grouped on four buttons.
class TWSOURCEGUI_API QtUiCommonIdEmphasis : public QtUiCommonIdInterface {
public:
    QtUiCommonIdEmphasis(GuiBase* owner, uint16_t cap);
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
    void Refresh(QtUiCommonIdItem* item) override;

protected:
    uint16_t m_Cap;
};

// The shared display of one frame edge for the frame handlers.
class TWSOURCEGUI_API QtUiCommonIdFrame : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;

protected:
    // Shows the field the item's component selects (0/4 left, 1/5 top, 2
    // bottom, 3 right, 6 width, 7 length) of the frame, given in the
    // capability's unit, in the item's spin box in the unit shown.
    void ShowFrameEdge(QtUiCommonIdItem* item, double top, double bottom, double left, double right, int32_t unit);
};
