// The rulers above and left of the main dialog's preview picture: their
// scale follows the working record's unit and the largest paper of the
// model (enlarged by the overscan margins), so that they span that paper
// across the picture. Plain arithmetic here; DrawPreview paints it.
#pragma once

#include "vazazu/scanctl/dialogs/PreviewGeometry.h"

#include <string>
#include <vector>

class QPainter;

// The layout of the rulers, in dialog client pixels: the bands' width and
// height (control 226) and the picture's size (control 217). Kept for the
// process between drawings.
struct PreviewRulerLayout {
    LONG bandWidth = 0, bandHeight = 0;      // W0, H0
    LONG previewWidth = 0, previewHeight = 0;  // Wp, Hp
};
PreviewRulerLayout& RulerLayout();

// What the rulers measure: the paper's size in the unit's steps, the major
// step, its minor divisions and the label step.
struct RulerScale {
    DWORD width = 0, length = 0;  // tenths of an inch, tenths of a millimetre, or pixels
    DWORD step = 10;
    DWORD divisions = 5;
    DWORD labelStep = 10;
    bool pixels = false;  // labels give the value itself, else a tenth of it
};

// The overscan that enlarges the paper: the scan window and what overscan
// adds to it (1/1200 inch); no enlargement while a window size is 0.
struct RulerOverscan {
    DWORD windowWidth = 0, overscanWidth = 0;
    DWORD windowLength = 0, overscanLength = 0;
};

// The scale for a paper of `extent` (tenths of an inch) in `unit` (0 inches,
// 1 millimetres, 2 pixels at xResolution by yResolution dpi).
RulerScale ComputeRulerScale(PreviewExtent extent, const RulerOverscan& overscan, WORD unit, WORD xResolution,
                             WORD yResolution);

// One ruler's marks along its length `span` (pixels) for a paper `size`
// long: positions from the ruler's start.
struct RulerMarks {
    std::vector<LONG> major;
    std::vector<LONG> minor;
    std::vector<std::pair<LONG, std::string>> labels;
};
RulerMarks ComputeRulerMarks(const RulerScale& scale, LONG span, DWORD size);

// Draws both rulers for the working record with the current model into the
// painter (dialog client coordinates) for controls 226 and 217.
void DrawPreview(QPainter& painter, const PreviewControls& controls);
