// The main dialog's value edits: the brightness, contrast and threshold
// edits beside their sliders, the four scanning-area edits, the resolution
// edit with its spin arrows and the image-size estimate. Each handler reads
// and checks its edit, writes the working front record (and the records the
// scan mode asks for) and ends in the dialog's change hub. Also the small
// list container of the dialogs.
#pragma once

#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/base/Types.h"

#include <cstdint>
#include <string>

class CSourceDlg;

// The dialog's values that the edit handlers read besides the controls.
struct SourceDlgEditState {
    WORD freeResolution = 0;      // 1: resolutions above 600 dpi may be typed
    WORD modeIndex = 0;           // the dialog's mode index
    bool multiImageEditing = false;  // the dialog edits the multi-image settings
    WORD imageSelection = 0;      // the current image selection 0-3
    WORD rememberedResolution = 0;
    bool upArrowEnabled = true;   // the resolution spin's arrows
    bool downArrowEnabled = true;
};
SourceDlgEditState& DialogEditState();

// Control ids of the edits (the main dialog's own ids are in SourceDlg.h).
enum SourceDlgEditControl : int {
    kCtlBrightnessEdit = 183,
    kCtlContrastEdit = 187,
    kCtlThresholdEdit = 201,
    kCtlImageSizeEstimate = 267,
};

// Reads scanning-area edit `editId` (left, top, width or length) of the
// dialog: 0 with the value in 1/12000 inch in *value, or the message id of
// the refusal (4001 not a number, 4002 out of range, 4025-4027 beyond the
// 10.24-inch width of the model's grayscale rule).
int ReadScanAreaEdit(DWORD* value, CSourceDlg& dialog, int editId);
// The same on given texts (the edit and the offset edit of its axis).
int ReadScanAreaText(DWORD* value, int editId, const std::string& text, const std::string& offsetText);

// Writes the image data size of the current slot into control 267.
void ShowImageSizeEstimate(CSourceDlg& dialog);
// The estimate's text of a size in bytes: "%.0fByte" below 1024,
// "%.1fKB" of size / 1000 below 1024000, else "%.1fMB" of size / 1000000.
std::string ImageSizeEstimateText(uint32_t bytes);

// A list of up to 160 signed 32-bit values read with a cursor.
class IdValueList {
public:
    // Count and cursor 0, values cleared.
    void Reset();
    // Stores the value at the end; the new count (the count unchanged when
    // the list is full).
    int32_t Append(int32_t value);
    // The first value (cursor 0), or -1 when the list is empty.
    int32_t First();
    // The value after the cursor, or -1 past the end.
    int32_t Next();
    int32_t Count() const { return list_.count; }

private:
    IniErrorList list_;
};

struct ImageSlotParam;

// The tone edits and sliders of the main dialog from the working record:
// each edit shows its value as the user sees it (reversed scales turned
// back); a slider moves only to a stored value of 1-255.
void ShowToneValues(CSourceDlg& dialog);
// The values of the tone edits into a record (a text that is no number
// keeps the record's value).
void ApplyToneValues(CSourceDlg& dialog, ImageSlotParam& record);
// The resolution spin: one step up (+1) or down (-1) from the resolution
// edit's value, then the resolution handler.
int StepResolution(CSourceDlg& dialog, int delta);
