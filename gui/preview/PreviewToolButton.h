// The option button of the preview window: its menu of display options
// (rulers, grid, scanning-area colours, ruler unit, default settings), built
// when the button is made, with the flat tool-button look of the theme.
#pragma once

#include "gui/twsourcegui/widgets/CustomToolButton.h"

class TWSOURCEGUI_API PreviewToolButton : public CustomToolButton {
    Q_OBJECT
public:
    // The ids of the menu's entries (4 and 10 to 13 have no entry).
    enum : ToolButtonID {
        ShowRuler = 1,
        RulerColor = 2,
        MarkerColor = 3,
        ShowGrid = 5,
        GridColor = 6,
        AreaLineColor = 7,
        AreaFillColor = 8,
        AreaHoverColor = 9,
        BarcodeLineColor = 11,
        BarcodeFillColor = 12,
        BarcodeHoverColor = 13,
        UnitMillimetres = 14,
        UnitInches = 15,
        UnitPixels = 16,
        RestoreDefaults = 17,
    };

    explicit PreviewToolButton(QWidget* owner);
    void BuildMenu();
    void ApplyStyleSheet() override;
};
