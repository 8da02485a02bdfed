// Completion of missing document sides: when line voting finds fewer than
// four sides, seed lines are placed across the document where the missing
// sides should be; the tab check then pushes them out to the document's
// real edges. Also the two primitives of every such search: a profile
// sampled along any line, and whether it shows document content.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// Samples the 3 x 3 means along the line at the positions between start and
// end (either order; the position is the row for vertical and steep lines,
// the column otherwise), stored at the index of their position. On return
// start and end are the first and last positions sampled, or both -1.
void SampleLineProfile(const DocLine& line, const OnxipImageInfo& image, int32_t* end, int32_t* start,
                       int32_t* profile);

// True when positions first..last of a profile and its gradient show only
// background: no edge that is not a streak, and no run of 15 positions
// brighter than grey 32 on average.
bool IsBackgroundProfile(const int32_t* gradient, const int32_t* profile, int32_t first, int32_t last);

// One line found: places line 1 parallel to it, 50 to 10 mm away, on the
// first candidate that meets the document. False when none does.
bool FindOppositeSide(const OnxipImageInfo& image, DocLine lines[4], int32_t* profile, int32_t* gradient, int32_t t);

// Two or three lines found: seeds for the missing ones (lines count..3).
// False when a missing side has no seed.
bool CompleteSides(const OnxipImageInfo& image, DocLine lines[4], int32_t count, int32_t* profile,
                   int32_t* gradient, int32_t t);

}  // namespace advanced
