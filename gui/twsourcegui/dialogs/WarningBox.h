// The warning box of the GUI's dialogs: a modal message box with the
// warning icon over its parent, a title bar and a fixed size.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QMessageBox>

// Runs the box with the standard buttons and the default button given;
// returns the button pressed (Cancel for Escape when Cancel is offered).
TWSOURCEGUI_API QMessageBox::StandardButton ExecWarningBox(QWidget* parent, const QString& title, const QString& text,
                                                           QMessageBox::StandardButtons buttons,
                                                           QMessageBox::StandardButton defaultButton);
