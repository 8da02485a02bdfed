// What the magnification ("Detail", 154) and offset ("Offset", 205) dialogs
// of every build share: their controls, the offset dialog's values and run,
// and the setting-byte forms both read and write.
#pragma once

#include "panel/shellext/CustomControls.h"
#include "platform/base/Types.h"

#include <QString>

#include <string>

class QComboBox;
class QDialog;
class QGridLayout;

namespace plat {
using HWND = struct HWND__*;
}

namespace shellext {
namespace geometry_parts {

// A number in a printf format ("%2.1f mm").
QString FormatValue(const char* format, double v);
// A magnification in percent as tenths, truncated toward zero (the values
// are whole tenths).
int TenthsOf(double percent);
// Whether the device description (its first seven characters) names a
// model with a flatbed, and the Resma model.
bool FlatbedModelName(const std::string& description);
bool ResmaModelName(const std::string& description);

// The magnification dialog's controls: OK calls onOk, Cancel ends the
// dialog with cancelCode.
void BuildMagnificationDialog(QDialog* d, QGridLayout* grid, void (*onOk)(), int cancelCode);
// The sliders' values shown in their edits as they move.
void ConnectMagnificationSliders(QDialog* d);
// The 96-byte block of device type 8 in the magnification dialog: the ADF's
// magnification and read start, the flatbed's magnification and its dark
// area switches; and the dialog's values back into the block.
void ShowBlockAdfValues(QDialog* d, const BYTE* block);
void ShowBlockFlatbedValues(QDialog* d, const BYTE* block);
void CollectBlockValues(QDialog* d, BYTE* block, bool flatbed);

// The offset dialog's controls: the values' edits typed into with
// editableValues, the bottom row with bottomRow; OK calls onOk, Cancel ends
// the dialog with cancelCode.
void BuildOffsetDialog(QDialog* d, QGridLayout* grid, bool editableValues, bool bottomRow, void (*onOk)(),
                       int cancelCode);

// The offset dialog's values: the offsets (0.5 mm steps) of each unit and
// which of them the spin edits show, the magnifications (percent) and which
// of them the slider shows.
struct OffsetDialogValues {
    int32_t offsetUnit = 0;  // 0 none yet, 1 flatbed, 2 ADF (front), 4 ADF (back)
    int32_t flatbedMain = 0, flatbedSub = 0;
    int32_t frontMain = 0, frontSub = 0, frontBottom = 0;
    int32_t backMain = 0, backSub = 0, backBottom = 0;
    CSpinEdit main, sub, bottom;
    int32_t* shownMain = nullptr;
    int32_t* shownSub = nullptr;
    int32_t* shownBottom = nullptr;
    int32_t magnificationUnit = 0;  // 1 flatbed, 2 ADF
    double flatbedMagnification = 0, adfMagnification = 0, editedMagnification = 0;
    double* shownMagnification = nullptr;
    QDialog* dialog = nullptr;
};

// Every offset 0 and no unit shown.
void ClearOffsets(OffsetDialogValues& s);
// The spins show the unit's offsets (2 the front, 4 the back, any other the
// flatbed); an ADF unit's bottom offset only with `bottom`.
void ShowOffsetsOfUnit(OffsetDialogValues& s, int unit, bool bottom);
// The offsets of the flatbed, front and back as nibble pairs at these bytes.
void ReadOffsetPairs(OffsetDialogValues& s, const BYTE* image, int flatbedAt, int frontAt, int backAt);
// The front, back and third pair at 53-55 (the bottoms with `bottoms`, else
// the flatbed's); and the high block: the magnifications at 218 and 219
// (the flatbed's with `flatbedMagnification`), the pairs at 220-222.
void WriteLowBlockOffsets(BYTE* area, const OffsetDialogValues& s, bool bottoms);
void WriteHighBlockOffsets(BYTE* area, const OffsetDialogValues& s, bool flatbedMagnification);
// The unit lists, the first entry selected: flatbed (1), the ADF as one
// unit (2) or as front (2) and back (4).
void FillOffsetUnits(QComboBox* units, bool flatbed, bool oneAdf, bool twoAdf);
void FillMagnificationUnits(QComboBox* units, bool flatbed, bool adf);
// The slider's range and labels: -6.3% to 6.3% when wide, else -3.1% to 3.1%.
void ShowMagnificationRange(QDialog* d, bool wide);

// The offset dialog's whole run: `prepare` builds and fills it; a changed
// offset or offset unit calls offsetsChanged, a changed magnification unit
// or slider (its value taken as the edited magnification first)
// magnificationChanged. The dialog's end code.
int RunOffsetDialog(plat::HWND parent, UINT templateId, OffsetDialogValues& s,
                    void (*prepare)(QDialog* d, QGridLayout* grid), void (*offsetsChanged)(),
                    void (*magnificationChanged)());

}  // namespace geometry_parts
}  // namespace shellext
