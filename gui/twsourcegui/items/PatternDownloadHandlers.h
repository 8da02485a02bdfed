// The handlers that ask the user for more than a button press: the tone
// choice asks for a gamma pattern file, the halftone and SEE choices for a
// dither pattern file, and the dropout colour for the custom colours in the
// dialog of luttool. The file name or the colours are written first; the
// choice itself only when that succeeded.
#pragma once

#include "gui/twsourcegui/items/QtUiCommonIdChoice.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"

#include <QString>

#include <cstdint>
#include <string>

// Where the pattern-file dialog starts for the current file name (local
// 8-bit text): the name itself when its folder exists, otherwise the user's
// documents folder, or "." when that is unknown.
TWSOURCEGUI_API QString PatternFileStartLocation(const std::string& current);

// The tone choice: automatic brightness or a preset; preset 4 downloads a
// gamma pattern file first.
class TWSOURCEGUI_API QtUiCommonIdToneAdjustment : public QtUiCommonIdDirectChoice<GuiToneAdjustment> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;
};

// The dither patterns, custom halftone (4, a dither pattern file chosen
// first) and diffusion.
class TWSOURCEGUI_API QtUiCommonIdHalftone : public QtUiCommonIdDirectChoice<GuiHalftone> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;

protected:
    // The choice written after the file step.
    virtual void WriteChoice(int32_t choice);
};

// The same choices with the maker's bit-depth reductions.
class TWSOURCEGUI_API QtUiCommonIdSEE : public QtUiCommonIdHalftone {
public:
    using QtUiCommonIdHalftone::QtUiCommonIdHalftone;
    void Refresh(QtUiCommonIdItem* item) override;

protected:
    void WriteChoice(int32_t choice) override;
};

// The dropout colours; the four custom colours (a colour capability in the
// value record) are edited in luttool's dialog first.
class TWSOURCEGUI_API QtUiCommonIdDropoutColorMode : public QtUiCommonIdDirectChoice<GuiDropoutColor> {
public:
    using QtUiCommonIdDirectChoice::QtUiCommonIdDirectChoice;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) override;

private:
    // Edits the colours of the capability's byte array in the dialog and
    // writes them back; false when any step fails or the user cancels.
    bool EditCustomColours(uint16_t cap);
};
