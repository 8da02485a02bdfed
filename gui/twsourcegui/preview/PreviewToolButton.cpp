/*
 * Fetches the flat tool-button sheet anew on each ApplyStyleSheet call.
 */
#include "gui/twsourcegui/preview/PreviewToolButton.h"

#include "gui/twsourcegui/widgets/StyleSheets.h"

void PreviewToolButton::ApplyStyleSheet() { setStyleSheet(StyleSheet(StyleSheetId::FlatToolButtonStyleSheet)); }
