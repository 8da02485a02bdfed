// COutline: the contours of a 1-bit image inside a rectangle, the outer
// contour of every 8-connected black component and the contour of every
// hole, each a closed sequence of boundary pixels with its bounding box and
// the nearest enclosing contour of the other kind.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

struct IMP_IMAGE;
class CImpImage;

struct Outline {
    LONG start;     // index of the first point in COutline::point
    LONG length;    // number of points (at least 2)
    RECT rect;      // least and greatest x and y of the points
    LONG hole;      // 1 for a hole's contour, 0 for an outer one
    LONG parent;    // nearest enclosing contour of the other kind, -1 for none
    LONG reserved;  // 0
};
static_assert(sizeof(Outline) == 36);

class BARIMAGE_API COutline {
public:
    Outline* outline = nullptr;
    POINT* point = nullptr;
    LONG noutline = 0;
    LONG npoint = 0;

    COutline() = default;
    ~COutline();
    COutline(const COutline&) = delete;
    COutline& operator=(const COutline&) = delete;

    // Traces the contours of a 1-bit image inside the inclusive rectangle
    // (null: the whole image); pixels outside count as white. Raises
    // IMP_E_PARAM for another bit count or a rectangle outside the image; the
    // object keeps its previous contours on every failure.
    COutline& Build(CImpImage& image, const RECT* rect);
    COutline& Build(const IMP_IMAGE* image, const RECT* rect);

private:
    void Delete();
    COutline& swap(COutline& other);
};
