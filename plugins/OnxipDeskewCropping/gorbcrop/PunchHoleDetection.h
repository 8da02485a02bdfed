// Punch-hole detection along the document's edges: scan lines parallel to
// each edge, 0.5 mm apart from 20 mm inside outward, hole runs on them,
// measured holes, followed to the edge and merged over the four sides.
// Positions are work-image pixels with y = -row.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

#include <vector>

namespace gorbcrop {

// A candidate on a scan line: the opening and the closing edge's index.
struct HoleRun {
    int32_t open;
    int32_t close;
};
using HoleRunList = std::vector<HoleRun>;

// What the run finders, the measurement and the tracking of one scan line
// share.
struct HoleScanParams {
    int32_t colour;             // 1 for a 24-bit work image
    uint32_t* profile;          // samples along the line (3 per index in colour)
    int32_t* gradient;          // its gradient (3 planes of length in colour)
    int32_t length;             // N, the entries of a plane
    int32_t first;              // first and last index inside the sampling window, -1 none
    int32_t last;
    int32_t minLength;          // MinHoleLen, pixels
    int32_t maxLength;          // MaxHoleLen, pixels
    double scale;               // length along the line per sample step
    uint32_t* smoothed;         // work buffer: 5-point smoothed profile
    int32_t* smoothedGradient;  // work buffer: its gradient
    LineRecord line;            // the scan line
};

// Clears out and fills it with the confirmed holes along the four document
// lines (any order) of the work image; with patternCheck 1 two holes must
// be seen on a scan line and a side's holes must form a punch pattern
// (unless ForcedHoleRemove is set). 0 when done (holes found or not), -1
// when a work buffer cannot be had (out untouched then).
int32_t DetectPHs(const LineRecord lines[4], uint32_t* profile, const WorkImage& image, int32_t* gradient, int32_t n,
                  int32_t patternCheck, HoleList* out);

// True unless a hole of the list has its centre within 24 pixels (rounded)
// of the record's.
bool IsNewHoleCentre(const HoleList& list, const HoleRecord& record);

// The document side (0 left, 1 bottom, 2 right, 3 top) moved inward by m
// pixels; theta is the side's |angle| (radians), used for sloped sides.
LineRecord ScanLineInside(const LineRecord& side, int32_t role, int32_t m, double theta);

// The scan line's sampling range from its crossings with the neighbouring
// sides (sides in role order): rows for left and right, columns for bottom
// and top. The crossings go to ends when given.
void ScanLineRange(const LineRecord sides[4], int32_t role, const LineRecord& scanLine, int32_t* first,
                   int32_t* last, Point ends[2] = nullptr);

}  // namespace gorbcrop
