// The remembered screen positions of the source's main dialogs (the settings
// keys "SrcDialogXPos"/"SrcDialogYPos" of the full dialog and
// "SmpDialogXPos"/"SmpDialogYPos" of the simplified one).
#pragma once

#include "platform/base/Types.h"

// Moves the window (a QWidget) to the remembered position when positions are
// remembered ("EnableDialogPos" not 0) and the position lies on the screen;
// otherwise the window stays where it is.
void RestoreDialogPosition(void* window, DWORD x, DWORD y);
// Stores the window's position (never negative); the caller calls it for a
// window that has been shown.
void SaveDialogPosition(void* window, DWORD& x, DWORD& y);
