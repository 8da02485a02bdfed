// The change handlers of the main dialog's resolution, predefined
// resolution, paper-size, scan-type, halftone and image-mode choices, and
// the functions that turn a paper size into a scanning area. Each handler
// checks the new choice against the open model and the other settings and
// either refuses it (shows its message and puts the previous choice back)
// or writes it into the slot records and the support library's values.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParamEx;

// The dialog's values the handlers read and write.
struct SourceDlgChoices {
    WORD resolution = 300;        // item data of the resolution combo; 0 = custom
    WORD customResolution = 300;  // the custom resolution edit
    WORD predefinedKind = 0;      // 0 super fine, 1 fine, 2 normal
    WORD imageMode = 0;           // ImageComposition codes
    WORD scanType = 0;            // 0-10, see OnScanTypeChange
    WORD halftone = 0;
    WORD paperCode = 3;
    DWORD paperWidth = 0;         // 1/12000 inch
    DWORD paperLength = 0;
    bool individualSetting = false;
    bool multiImage = false;
    WORD sideSelection = 0;       // 1 = the back side is shown
    // Custom-resolution controls.
    int customEditLimit = 3;
    bool customControlsEnabled = false;
    bool upArrowEnabled = true;
    bool downArrowEnabled = true;
};

// The values the dialog shows.
SourceDlgChoices& DialogChoices();

// Each handler takes the values the dialog had before the change (what a
// refusal puts back) and returns 0 when the choice was applied, else the
// message id of the refusal.
int OnResolutionChange(const SourceDlgChoices& before);
int OnComboChange165(const SourceDlgChoices& before);
int OnPaperSizeChange(const SourceDlgChoices& before);
int OnScanTypeChange(const SourceDlgChoices& before);
int OnHalftoneChange(const SourceDlgChoices& before);
// Refreshes the controls; checks and writes nothing.
int OnImageModeChange();

// Sets the paper size in the slots and sets (keepArea 0) or clips
// (keepArea 1) the scanning area.
void ApplyPaperSizeToScanArea(int keepArea);

// The other side's current download pattern name (its DitherIndex entry)
// found in this side's pattern list, names compared without case over at
// most 256 bytes. True with *index set; false (index kept) when the other
// index is 8 or more, its name is empty or this list lacks it.
bool FindDitherPatternIndex(const ImageSlotParamEx& own, const ImageSlotParamEx& other, WORD* index);
