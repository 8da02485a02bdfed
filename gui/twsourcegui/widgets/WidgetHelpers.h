// What the custom controls share besides identity and style sheets: the
// GUI font, the keyboard focus target of a composite control, and tool tips
// as rich text.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <initializer_list>

class QFont;
class QLabel;
class QString;
class QWidget;

// A font of the family "Meiryo" with default size and weight, not italic.
TWSOURCEGUI_API QFont GuiFont();
// The font of the generated forms: the family as the forms name it (in
// Japanese script, which the GUI maps to "Meiryo"), at points when above 0.
TWSOURCEGUI_API QFont FormFont(int points = -1);
// A new widget of a form, with its object name.
template <class W>
W* NewNamed(QWidget* parent, const char* objectName) {
    W* widget = new W(parent);
    widget->setObjectName(objectName);
    return widget;
}
// The tab order of a form: each widget after the one before it.
TWSOURCEGUI_API void SetTabChain(std::initializer_list<QWidget*> widgets);

// The widget that gets the keyboard focus when Tab (forward) or Backtab
// leaves the composite control start: the next visible, enabled, focusable
// widget of the focus chain that is a checked navigation button or an input
// control (tab bar, push button, check box, group box when stopAtGroupBox,
// slider, spin box, tool button); start itself when there is none.
TWSOURCEGUI_API QWidget* FindFocusTarget(QWidget* start, bool forward, bool stopAtGroupBox);

// Moves the window to x, y, kept inside the full-screen work area (its
// left and top edges at 0 or more, its right and bottom edges within the
// area where the window fits).
TWSOURCEGUI_API void MoveInsideFullScreen(QWidget* window, int x, int y);

// The label shows text; its tool tip is the text as rich text ("<qt/>" first).
TWSOURCEGUI_API void SetLabelTextAndToolTip(QLabel* label, const QString& text);
TWSOURCEGUI_API void SetWidgetToolTip(QWidget* widget, const QString& text);
