// Punch holes matched between the two sides of a sheet: a hole goes through
// the paper, so it shows on both sides at mirrored places. A single hole is
// kept only when the other side shows one of about its size there; a hole
// of a punch pattern is dropped when the other side shows paper there.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// Which learned gap mirrors the other side's holes: front to back, or back
// to front.
enum class GapSet { AB, BA };

// Confirms or refuses the holes of both sides (work images of the pair);
// afterwards each side's single list holds the holes to cover.
void MatchDuplexHoles(const WorkImage& backImage, HoleList* frontSingle, const WorkImage& frontImage,
                      HoleList* frontPattern, HoleList* backSingle, HoleList* backPattern);

// Removes from own every hole without a counterpart (centre within 3 mm,
// sizes within 1.5) among the holes of l1 and l2 mirrored into the image.
void KeepHolesSeenOnOtherSide(GapSet set, const WorkImage& image, const HoleList& l1, const HoleList& l2,
                              HoleList* own);

// 1 when at least 80 % of the image pixels inside the quadrilateral (x,
// y = -row corners) look like paper, else 0.
int32_t IsPaperBehindHole(const WorkImage& image, const int32_t corners[4][2]);

}  // namespace gorbcrop
