// The grey or black-and-white test of a page without colour: a page is
// grey when it holds a large dark area that is not plain black (a
// photograph, a tinted or screened box); text, lines and solid black shapes
// stay black-and-white. Steps are declared for their tests.
#pragma once

#include "imaging/include/Tz4ImageInfo.h"

#include <cstdint>

namespace judge {

class OwnedImage;

// Writes 8 (grey content) or 1 (black-and-white) to *answer. 0, -1002 when
// memory runs out, -1003 when the image is not 8 bits per pixel. The five
// option words are not read.
int32_t JudgeGrayContent(const int32_t* options, const Tz4ImageInfo* grey, int32_t* answer);

// The grey image reduced for the test by its x resolution (below 150 dpi
// kept, 150 dpi to two thirds, then halves, thirds, quarters and sixths).
int32_t ReduceGrayImage(const Tz4ImageInfo& grey, OwnedImage* reduced);

// Otsu's threshold over all pixels (single precision), 0..255.
int32_t GreyOtsuThreshold(const Tz4ImageInfo& image);

// Marks the pixels below threshold that lie in dark runs of at least 8
// pixels both across (not touching the left or right edge) and down.
int32_t BinarizeThickDark(const Tz4ImageInfo& grey, OwnedImage* mask, int32_t threshold);

// Labels the mask inside its 4 mm margins; answer 8 when a component's box
// spans more than longMm one way and shortMm the other (stopping there when
// asked), else 1. Boxes of components too small are cleared from the mask.
int32_t DecideByComponentSize(Tz4ImageInfo* mask, int32_t* answer, bool stopAtFirst, int32_t longMm,
                              int32_t shortMm);

// halfMask(x, y) marked when all four mask pixels of its 2 x 2 block are.
void AndReduceBitmap(Tz4ImageInfo* halfMask, const Tz4ImageInfo& mask);

// Fills halfGrey (255 outside the regions) with the block means of grey
// under halfMask, taking out border pixels brighter than their inner
// neighbour by more than edgeStep.
void HalveDarkRegions(const Tz4ImageInfo& halfMask, Tz4ImageInfo* halfGrey, const Tz4ImageInfo& grey,
                      int32_t edgeStep);

// Keeps the region pixels whose neighbourhood varies by more than variation
// or that are lighter than 90; clears the flat dark ones.
void MarkTexturedPixels(const Tz4ImageInfo& halfGrey, Tz4ImageInfo* halfMask, int32_t variation);

// Clears runs shorter than minimumRun and closes one-pixel gaps after
// longer runs, across and then down.
int32_t CleanThinRuns(Tz4ImageInfo* mask, int32_t minimumRun);

}  // namespace judge
