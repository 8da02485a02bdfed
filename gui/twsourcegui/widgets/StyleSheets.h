// The static style sheets of the settings windows, one text per colour
// theme: theme 0 gives the styled look, theme 1 the empty text (the
// platform's look). Two entries are single texts used in every theme.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

class QString;

enum class StyleSheetId {
    GreyFrameStyleSheet,
    SimpleWindowStyleSheet,
    BottomButtonStyleSheet,
    Lv1ButtonStyleSheet,
    Lv1ButtonRtlStyleSheet,  // single
    FlatButtonStyleSheet,
    FlatToolButtonStyleSheet,
    Lv2ButtonStyleSheet,
    Lv3ButtonStyleSheet,
    TabBarStyleSheet,
    MenuToolButtonStyleSheet,
    SplitToolButtonStyleSheet,
    PreviewBackgroundStyleSheet,
    ScrollBarStyleSheet,
    PreviewPanelStyleSheet,
    ToggleButtonStyleSheet,
    BoxedLabelStyleSheet,
    MainWindowStyleSheet,
    SpinBoxStyleSheet,
    SliderStyleSheet,
    SliderRtlStyleSheet,
    StatusBarStyleSheet,  // single
};

// The entry's text for the current ColorThemeIndex.
TWSOURCEGUI_API const QString& StyleSheet(StyleSheetId id);
// The entry's text for a theme (0 or 1).
TWSOURCEGUI_API const QString& StyleSheetOfTheme(StyleSheetId id, int theme);
