// Drawn pages with damaged edges, their truth known: parts of the document
// cut away (a torn edge drawn as a jagged polyline, a cut corner) or folded
// over (a dog-ear), given as polygons in document coordinates.
#pragma once

#include "plugins/OnxipDeskewCropping/tests/PageExtras.h"

#include <vector>

namespace onxdc_test {

struct DocPoint {
    double u, v;
};

// A polygon in document coordinates (pixels from the unskewed document's
// top-left corner) and its colour; no colour shows the backing.
struct Patch {
    std::vector<DocPoint> outline;
    const uint8_t* colour = nullptr;
};

// Paints the patches over a page drawn for the spec.
void PaintPatches(const PageSpec& spec, OnxipImageInfo* image, const std::vector<Patch>& patches);

// True when (u, v) lies inside the polygon.
bool InPolygon(const std::vector<DocPoint>& polygon, double u, double v);

// The colour of the folded-over back of a dog-ear.
inline constexpr uint8_t kFlap[3] = {214, 212, 206};

// A card with damage on three sides: the top-right corner cut off (s
// pixels along each side), a jagged tear out of the bottom edge between
// 30% and 70% of its width (up to depth pixels deep) and a dog-ear at the
// bottom-left corner (the corner folded over along its diagonal, f pixels
// along each side). cuts receives the parts that show the backing.
std::vector<Patch> DamagedEdges(const PageSpec& spec, double s, double depth, double f,
                                std::vector<std::vector<DocPoint>>* cuts);

}  // namespace onxdc_test
