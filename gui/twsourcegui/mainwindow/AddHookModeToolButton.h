// The tool buttons of the detailed settings window: the option menu of the
// top bar (flat look) and the imprinter and endorser input-assistance menus.
#pragma once

#include "gui/twsourcegui/widgets/CustomToolButton.h"

class TWSOURCEGUI_API AddHookModeToolButton : public CustomToolButton {
    Q_OBJECT
public:
    explicit AddHookModeToolButton(QWidget* owner) : CustomToolButton(owner) {}
    void ApplyStyleSheet() override;
    // The menu: the same or individual settings of the two sides (actions
    // 1 and 2) and the same or individual frame (12 and 13), each group
    // exclusive and closed by a separator; the button hides itself when
    // neither group is asked for.
    void SetupOptionMenu(bool sideGroup, bool frameGroup);
};

class TWSOURCEGUI_API EndorserInputAssistanceToolButton : public CustomToolButton {
    Q_OBJECT
public:
    explicit EndorserInputAssistanceToolButton(QWidget* owner) : CustomToolButton(owner) {}
    void ApplyStyleSheet() override;
};
