// The input assistance of the imprinter and digital-endorser strings: the
// menu of an input-assistance button lists the tokens of the endorser
// string format (counter, date, time, separators) under readable names, by
// the application kind (TWAIN and ISIS use different token sets) and the
// language (the Japanese era year only in Japanese); a chosen entry inserts
// its token at the cursor of the string field beside the button.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/widgets/CustomToolButton.h"

#include <cstdint>

class CustomSpinBox;
class QString;

// The entries' ids: 1-23 the TWAIN tokens, 24-39 the ISIS tokens.
inline constexpr ToolButtonID kFirstInputAssistanceId = 1;
inline constexpr ToolButtonID kLastInputAssistanceId = 39;

// The token of an entry ("%YYYY", "%05ud", "%0/Y" ...); "" outside 1-39.
TWSOURCEGUI_API const char* InputAssistanceToken(ToolButtonID id);
// The entry's menu text, translated when the first menu of the process is
// built and kept; "" outside 1-39.
TWSOURCEGUI_API QString InputAssistanceLabel(ToolButtonID id);
// Fills the button's menu: dsType 0 (TWAIN) Year, Month, Date, Hour,
// Minute, JulianDate, Separator and Counter, the Year with the era entry
// when languageId is 17; dsType 1 (ISIS) Counter and Date; any other type
// leaves the menu empty.
TWSOURCEGUI_API void SetupInputAssistanceMenu(CustomToolButton* button, int32_t dsType, uint32_t languageId);
// Inserts the entry's token at the field's cursor (replacing a selection);
// the field then reports its whole text as a change of its value.
TWSOURCEGUI_API void InsertInputAssistanceToken(CustomSpinBox* field, ToolButtonID id);
