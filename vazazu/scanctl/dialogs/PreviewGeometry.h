// The geometry of the main dialog's preview picture: how the paper size and
// the scan region (1/12000 inch) become dialog pixels and back. Plain
// arithmetic over the client sizes of the dialog's corner control (226) and
// picture frame (217); the picture widget (PreviewPane) draws it.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;

// A rectangle in dialog client pixels.
struct PreviewRect {
    LONG left, top, right, bottom;
};

// What the picture's full width and height stand for, in tenths of an
// inch, by the model's ScannerType (31 rows; other types take row 0).
struct PreviewExtent {
    WORD width;
    WORD length;
};
PreviewExtent GetPreviewExtent(WORD scannerType);

// The client sizes of the two controls, read afresh by every operation.
struct PreviewControls {
    LONG cornerWidth, cornerHeight;    // control 226: the picture's offset
    LONG previewWidth, previewHeight;  // control 217: the picture's size
};

// The geometry kept with the main dialog (dialog client pixels).
struct PreviewGeometry {
    LONG PageLeft = 0, PageTop = 0, PageRight = 0, PageBottom = 0;
    PreviewRect AreaRect{};
    LONG SelLeft = 0, SelTop = 0;
    LONG SelRight1 = 0, SelBottom1 = 0;  // far corner as drawn by DrawPreviewCrosshair
    LONG SelRight2 = 0, SelBottom2 = 0;  // far corner as drawn by DrawPreviewCrosshair2
    LONG DragOffsetX = 0, DragOffsetY = 0;
    LONG SelectionState = 0;  // 0 whole paper, 2 a part (1 and 3 are the dialog's)
};

// The paper the picture shows (the current paper entry, 1/12000 inch).
struct PreviewPaper {
    DWORD width;
    DWORD length;
};

// Lays the page out anew and selects the whole page. Nothing changes when
// a size, the extent or the paper is 0.
void ComputePreviewScale(PreviewGeometry& g, const PreviewControls& c, PreviewExtent e, PreviewPaper paper);
// Places the outline for the source rectangle (1/12000 inch): the whole
// paper when `wholePaper`, else the working record's region; sets
// SelectionState. Nothing changes when the paper or the page is empty.
void ComputePreviewOutline(PreviewGeometry& g, const PreviewControls& c, PreviewPaper paper, bool wholePaper,
                           const ImageSlotParam& working);
// Writes the working record's region from the outline; with `resize` also
// its width and length. Nothing changes when a size or the extent is 0.
void RegionFromPreviewOutline(const PreviewGeometry& g, const PreviewControls& c, PreviewExtent e,
                              PreviewPaper paper, bool resize, ImageSlotParam& working);
// The picture's rectangle: the frame's client rectangle offset by the corner.
PreviewRect PreviewFrameRect(const PreviewControls& c);
// Whether the picture is left blank: the label model, a long page, carrier-
// sheet mode 1 or 2, or the mode-3 state.
bool IsPreviewSuppressed();
