#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"

#include "gui/twsourcegui/widgets/StyleSheets.h"

#include <QCoreApplication>

void AddHookModeToolButton::ApplyStyleSheet() { setStyleSheet(StyleSheet(StyleSheetId::FlatToolButtonStyleSheet)); }

void EndorserInputAssistanceToolButton::ApplyStyleSheet() {
    setStyleSheet(StyleSheet(StyleSheetId::MenuToolButtonStyleSheet));
}

void AddHookModeToolButton::SetupOptionMenu(bool sideGroup, bool frameGroup) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("QObject", text); };
    if (sideGroup) {
        BeginActionGroup();
        AddAction(1, tr("Use Same setting for Front and Back side"), true);
        AddAction(2, tr("Use Individual setting for Front and Back side"), true);
        EndActionGroup();
        AddSeparator();
    }
    if (frameGroup) {
        BeginActionGroup();
        AddAction(12, tr("Same Frame Setting"), true);
        AddAction(13, tr("Individual Frame Setting"), true);
        EndActionGroup();
        AddSeparator();
    }
    UpdateVisibility();
}
