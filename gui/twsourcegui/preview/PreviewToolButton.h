// The tool buttons of the preview window (flat look of the current theme).
#pragma once

#include "gui/twsourcegui/widgets/CustomToolButton.h"

class TWSOURCEGUI_API PreviewToolButton : public CustomToolButton {
    Q_OBJECT
public:
    explicit PreviewToolButton(QWidget* owner) : CustomToolButton(owner) {}
    void ApplyStyleSheet() override;
};
