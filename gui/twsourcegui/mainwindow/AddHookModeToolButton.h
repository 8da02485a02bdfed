// The tool buttons of the detailed settings window: the option menu of the
// top bar (flat look) and the imprinter and endorser input-assistance menus.
#pragma once

#include "gui/twsourcegui/widgets/CustomToolButton.h"

class TWSOURCEGUI_API AddHookModeToolButton : public CustomToolButton {
    Q_OBJECT
public:
    explicit AddHookModeToolButton(QWidget* owner) : CustomToolButton(owner) {}
    void ApplyStyleSheet() override;
};

class TWSOURCEGUI_API EndorserInputAssistanceToolButton : public CustomToolButton {
    Q_OBJECT
public:
    explicit EndorserInputAssistanceToolButton(QWidget* owner) : CustomToolButton(owner) {}
    void ApplyStyleSheet() override;
};
