// Drawn pages with extras, their truth known: the document of TestPages
// with punch holes, ink marks, tabs and a shadow along its edge, at a given
// paper size and resolution.
#pragma once

#include "plugins/OnxipDeskewCropping/tests/TestPages.h"

#include <vector>

namespace onxdc_test {

// A disc in document coordinates (pixels from the unskewed document's
// top-left corner).
struct Disc {
    double u, v, diameter;
};

// A rectangle of paper in document coordinates; it may reach beyond the
// document (a tab).
struct PaperRect {
    double u0, v0, u1, v1;
};

struct Extras {
    std::vector<Disc> holes;     // show the backing
    std::vector<Disc> marks;     // ink
    std::vector<PaperRect> tabs;
    double shadowWidth = 0;      // a band of shadowLevel outside the edges, pixels
    uint8_t shadowLevel = 0;
};

// Draws the page like DrawPage with the extras.
OnxipImageInfo DrawExtrasPage(const PageSpec& spec, const Extras& extras, DocTruth* truth = nullptr);

// A document point (u, v) on the page (column, row) for the spec.
void DocumentToPage(const PageSpec& spec, double u, double v, double* x, double* y);

// Millimetres in pixels at the spec's resolution.
inline double Mm(const PageSpec& spec, double mm) { return mm * spec.dpi / 25.4; }

// A document of the size (mm) at the resolution, its top-left corner 10 mm
// into a scan 20 mm larger each way; A4 and A5.
PageSpec PaperAt(int32_t dpi, uint8_t bits, double angleDegrees, double widthMm, double heightMm);
inline PageSpec A4At(int32_t dpi, uint8_t bits, double angleDegrees) {
    return PaperAt(dpi, bits, angleDegrees, 210, 297);
}
inline PageSpec A5At(int32_t dpi, uint8_t bits, double angleDegrees) {
    return PaperAt(dpi, bits, angleDegrees, 148, 210);
}

// Document sides by their place on the unskewed page.
enum class Edge { Left, Bottom, Right, Top };
// Discs of diameter d mm centred c mm inside an edge, at the given
// distances (mm) from the edge's middle along it.
std::vector<Disc> EdgeDiscs(const PageSpec& spec, Edge edge, double d, double c, const std::vector<double>& along);

}  // namespace onxdc_test
