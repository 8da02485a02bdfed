/*
 * Three entry points differ just in the icon they hand to one shared routine, which builds a
 * message box on the stack, configures it and blocks in exec until the user answers. Nothing
 * outlives the call; the result is the button that closed the box.
 */
#include "gui/twsourcegui/dialogs/WarningBox.h"

#include "gui/twsourcegui/widgets/CustomMessageBox.h"

namespace {

QMessageBox::StandardButton ExecBox(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) {
    // The flags set below replace the window flags the box was built with, so each wanted
    // title-bar part has to be listed.
    QMessageBoxPatch box(parent);
    box.setIcon(icon);
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(buttons);
    // Must follow setStandardButtons: Qt looks the default button up among those already added,
    // and a button not in the set has no effect.
    box.setDefaultButton(defaultButton);
    // Without Cancel in the set, Qt chooses the escape button by its own rules.
    if (buttons & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QMessageBox::StandardButton ExecCriticalBox(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) {
    return ExecBox(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton ExecWarningBox(QWidget* parent, const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) {
    return ExecBox(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton ExecInformationBox(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton) {
    return ExecBox(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}
