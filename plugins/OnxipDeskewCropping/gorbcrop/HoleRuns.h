// Hole runs on a scan line of the punch-hole search: a short stretch of
// backing seen through the paper (dark on a dark backing, light on a light
// one) between a strong opening and a strong closing edge, with one flat
// plateau between them.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/PunchHoleDetection.h"

namespace gorbcrop {

// The four run finders: each appends the accepted runs in index order.
void FindDarkRunsGrey(HoleRunList* runs, HoleScanParams params);
void FindDarkRunsColour(HoleRunList* runs, HoleScanParams params);
void FindLightRunsGrey(HoleRunList* runs, HoleScanParams params);
void FindLightRunsColour(HoleRunList* runs, HoleScanParams params);
// The finder for the engine's backing and the image's depth.
void FindHoleRuns(HoleRunList* runs, const HoleScanParams& params);

// 1 when the colour run between open and close has one flat plateau of the
// backing's level in all three channels.
int32_t IsColourPlateauRun(int32_t open, const HoleScanParams& params, int32_t close);

}  // namespace gorbcrop
