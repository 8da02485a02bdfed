// The shared page-reading words and the wait bounds.
#include "vazazu/scanctl/scan/ScanState.h"

#include "vazazu/scanctl/params/SystemChecks.h"

// Keeps one set of scan words and one of wait bounds for the whole process, built on first use and
// changed through the returned references.
ScanStateWords& ScanState() {
    static ScanStateWords words;
    return words;
}

ScanWaitBounds& ScanBounds() {
    static ScanWaitBounds bounds;
    return bounds;
}

bool IsScanCancelRequested() { return ScanState().CancelFlag != 0 || ScanState().ReadCancelRequest != 0; }

WORD GetSlotOption80Value(const ImageSlotParam& slot) { return GetFeedAlertMode(slot) != 0 ? 1 : 0; }
