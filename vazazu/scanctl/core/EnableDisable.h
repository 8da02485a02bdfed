// DG_CONTROL/DAT_USERINTERFACE: enabling the source with its dialog or for a
// transfer without one, the dialog for settings only, disabling; and the
// deferred steps that a MSG_ENABLEDS without a user interface leaves to the
// first image or capability triplet.
#pragma once

#include "platform/base/Types.h"

#include <atomic>

struct TripletRecord;

WORD DatUserInterface(TripletRecord& triplet);
WORD DisableDataSource();

// The deferred steps (each does nothing while its flag is clear, the dialog
// is shown, or the state is below 5).
enum class DeferredScanForm { ImageInfo, Transfer };
void RunDeferredSettingsStep();
// The maintenance and consumable check; the image-information form runs
// only for a multi-image output, the package, a waiting page or a read that
// is not the feeder's. The check's result (0: the user stopped the job), or
// 1 when it did not run.
int RunDeferredScanStart(DeferredScanForm form);
void RunDeferredMultiImageStep();
// Prepares the multi-image read of the output mode: the scan flag of the
// multi-image modes and the output-mode settings in the working records; 1.
int PrepareMultiImageRead();
bool IsDeferredCancelPending();
void FinishDeferredCancel();
// Clears the settings, scan-start and multi-image flags.
void ClearDeferredFlags();

// The sheet state of a new batch: the three per-sheet counters and the
// library's per-sheet counts (escape 1), the images per sheet, and the
// first-page flags (no page of the batch started or ended yet).
void ResetBatchSheetState();
// On the flatbed a batch gives one image per scan (two in the multi-image
// output modes 3-18), twice that with split images (splitFlag as
// IsSplitImageAvailable takes it); a smaller limit of the application stands.
void LimitFlatbedTransfers(int splitFlag);

// Creates the scan progress window before a page is read, when the
// indicators are on and none exists: parented to the main dialog, or (for
// an enable without the dialog and bit 0 of ControlCode) to the caller's
// window. 1 when it exists or is not wanted, 0 when it cannot be made.
int CreateScanProgressWindow();

// The owner window of scanctl's boxes: the parent the application handed
// over with MSG_ENABLEDS or MSG_ENABLEDSUIONLY (null before any).
void* OwnerWindow();

// The UI-shown flag and the ShowUI of the last enable.
bool IsSourceUiShown();
bool LastEnableShowedUi();
// The stop flag of the transfers. Atomic: the application's read cancel
// sets it, without the DS lock, while the device is read.
extern std::atomic<int> TransferStopRequested;

// Hides and destroys the full and the simplified dialog, each saving its
// position when it was shown; no main window is left.
void DestroyMainDialogs();

// Routes a window message to the source's dialog; true when the dialog took it.
bool RouteDialogEvent(void* window, void* event);
