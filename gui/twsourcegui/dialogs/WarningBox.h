// The critical, warning and information boxes of the GUI's dialogs: modal message
// boxes with their icon over their parent, a title bar and a fixed size.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QMessageBox>

// Runs the box with the standard buttons and the default button given;
// returns the button pressed (Cancel for Escape when Cancel is offered).
TWSOURCEGUI_API QMessageBox::StandardButton ExecCriticalBox(QWidget* parent, const QString& title, const QString& text,
                                                            QMessageBox::StandardButtons buttons,
                                                            QMessageBox::StandardButton defaultButton);
TWSOURCEGUI_API QMessageBox::StandardButton ExecWarningBox(QWidget* parent, const QString& title, const QString& text,
                                                           QMessageBox::StandardButtons buttons,
                                                           QMessageBox::StandardButton defaultButton);
TWSOURCEGUI_API QMessageBox::StandardButton ExecInformationBox(QWidget* parent, const QString& title,
                                                               const QString& text,
                                                               QMessageBox::StandardButtons buttons,
                                                               QMessageBox::StandardButton defaultButton);
