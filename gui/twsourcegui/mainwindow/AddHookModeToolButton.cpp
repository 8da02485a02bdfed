#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"

#include "gui/twsourcegui/widgets/StyleSheets.h"

void AddHookModeToolButton::ApplyStyleSheet() { setStyleSheet(StyleSheet(StyleSheetId::FlatToolButtonStyleSheet)); }

void EndorserInputAssistanceToolButton::ApplyStyleSheet() {
    setStyleSheet(StyleSheet(StyleSheetId::MenuToolButtonStyleSheet));
}
