// The construction data of the detailed settings window's item handlers and
// lists (see AddHookMode::CreateItemHandlers).
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/items/QtUiItemTable.h"

#include <cstdint>

class CheckBoxList;
class GuiBase;
class QtUiCommonIdInterface;

// One handler object: its class, the capability it is made with (0 none),
// and the push-button list made just before it: its setting button or the
// label whose text becomes its caption, and its buttons (count 0: no list).
struct AddHookModeHandlerRow {
    const char* className;
    uint16_t capability;
    const char* settingButton;
    const char* captionLabel;
    int32_t firstButton;
    int32_t buttonCount;
};

struct AddHookModeCheckBox {
    const char* objectName;
    uint16_t value;  // the TWAIN type the box stands for
};

// Row 1 to kQtUiHandlerSlots.
TWSOURCEGUI_API const AddHookModeHandlerRow& AddHookModeHandler(int32_t row);
// The object name of the list button at index (firstButton + i).
TWSOURCEGUI_API const char* AddHookModeListButton(int32_t index);
// The check boxes of the patch-code (true) or barcode list, in list order.
TWSOURCEGUI_API const AddHookModeCheckBox* AddHookModeCheckBoxes(bool patchCodes, int32_t* count);
// A new handler object of row's class over base; null when this build has
// no such class.
TWSOURCEGUI_API QtUiCommonIdInterface* MakeItemHandler(int32_t row, GuiBase* base, CheckBoxList* patchCodes, CheckBoxList* barcodes);