// The fixed table of the detailed settings window's 524 GUI items (ids 0 to
// 523) and the English source texts of their tool tips, as the registry
// fills itself from them (QtUiCommonIdManager::RegisterAll).
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/widgets/WidgetIdentity.h"

#include <cstdint>

constexpr int kQtUiItemCount = 524;
// The window's handler objects, numbered 1 to 100 in creation order.
constexpr int kQtUiHandlerSlots = 100;

// One registration of the table. Texts are never null: an item without an
// object name, setting button or caption has an empty text.
struct QtUiItemRow {
    int16_t id;
    uint8_t kind;
    uint8_t handlerSlot;   // 0 no handler, else the handler's number (1 to 100)
    int8_t previewClass;
    int8_t component;      // frame spin boxes: the frame field the item edits
    uint16_t capability;   // 0: none, or the handler knows it
    uint16_t capability2;  // spin boxes: the capability of the unit selector
    int32_t value;         // choice value, tab position, navigation index, menu value
    const char* objectName;     // the form's widget that the item binds
    const char* settingButton;  // the Lv2 button of the item's setting
    const char* caption;        // a tab item's caption, translated as "AddHookMode"
};

// The row of id, for 0 <= id < kQtUiItemCount.
TWSOURCEGUI_API const QtUiItemRow& QtUiItemTableRow(QtUiUniqueID id);
// The untranslated tool-tip text of id (translation context "ToolTipText");
// empty for items without a tool tip and for ids outside the table.
TWSOURCEGUI_API const char* QtUiToolTipSourceText(QtUiUniqueID id);
