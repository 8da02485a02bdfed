// DG_CONTROL/DAT_USERINTERFACE: enabling the source with its dialog or for a
// transfer without one, the dialog for settings only, disabling; and the
// deferred steps that a MSG_ENABLEDS without a user interface leaves to the
// first image or capability triplet.
#pragma once

#include "platform/base/Types.h"

struct TripletRecord;

WORD DatUserInterface(TripletRecord& triplet);
WORD DisableDataSource();

// The deferred steps (each does nothing while its flag is clear, the dialog
// is shown, or the state is below 5).
enum class DeferredScanForm { ImageInfo, Transfer };
void RunDeferredSettingsStep();
void RunDeferredScanStart(DeferredScanForm form);
void RunDeferredMultiImageStep();
bool IsDeferredCancelPending();
void FinishDeferredCancel();
// Clears the settings, scan-start and multi-image flags.
void ClearDeferredFlags();

// The UI-shown flag and the ShowUI of the last enable.
bool IsSourceUiShown();
bool LastEnableShowedUi();
// The stop flag of the transfers.
extern int TransferStopRequested;

// Routes a window message to the source's dialog; true when the dialog took it.
bool RouteDialogEvent(void* window, void* event);
