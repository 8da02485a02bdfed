// cRECT: an inclusive rectangle (right and bottom are the last column and
// row inside) over the platform RECT, with clipping to an image.
#pragma once

#include "platform/base/Geometry.h"
#include "recognition/barimage/BarimageApi.h"

struct IMP_IMAGE;

class BARIMAGE_API cRECT : public RECT {
public:
    cRECT();
    cRECT(const RECT& r);
    cRECT(LONG left, LONG top, LONG right, LONG bottom);
    cRECT(const cRECT& r) = default;
    ~cRECT() {}

    cRECT& Set(const RECT& r);
    cRECT& operator=(const RECT& r);
    cRECT& operator=(const cRECT& r);
    cRECT& Set(LONG left, LONG top, LONG right, LONG bottom);
    static void Set(RECT* r, LONG left, LONG top, LONG right, LONG bottom);
    // Anchored at p: w > 1 reaches right to p.x + w - 1, w < -1 left to
    // p.x + w + 1, otherwise one column; h likewise for the rows.
    cRECT& Set(const POINT& p, LONG w, LONG h);
    cRECT& swap(cRECT& other);

    LONG width() const;
    LONG height() const;
    LONG area() const;
    static LONG width(const RECT* r);
    static LONG width(const RECT& r);
    static LONG height(const RECT* r);
    static LONG height(const RECT& r);
    static LONG area(const RECT* r);
    static LONG area(const RECT& r);

    POINT LeftTop() const;
    POINT LeftBottom() const;
    POINT RightTop() const;
    POINT RightBottom() const;
    POINT Center() const;
    static POINT LeftTop(const RECT& r);
    static POINT LeftBottom(const RECT& r);
    static POINT RightTop(const RECT& r);
    static POINT RightBottom(const RECT& r);
    static POINT Center(const RECT& r);

    // 1 when the point lies inside (edges included).
    int isIn(const POINT& p) const;
    static int isIn(const RECT& r, const POINT& p);
    // 0 only when inner lies strictly inside outer, else 1.
    int IsBoundOutside(const RECT& inner) const;
    static int IsBoundOutside(const RECT& outer, const RECT& inner);

    // Widens each side by its amount; with an image, clips into it so that
    // the result is inside and never inverted.
    cRECT& Inflate(LONG dl, LONG dt, LONG dr, LONG db, const IMP_IMAGE* image);
    cRECT& Inflate(LONG dx, LONG dy, const IMP_IMAGE* image);
    static void Inflate(RECT* r, LONG dl, LONG dt, LONG dr, LONG db, const IMP_IMAGE* image);
    static void Inflate(RECT* r, LONG dx, LONG dy, const IMP_IMAGE* image);

    // Moves the top-left corner to the point, keeping the size.
    cRECT& Moveto(LONG x, LONG y);
    cRECT& Moveto(POINT& p);
    cRECT& Add(LONG dx, LONG dy);
    cRECT& Add(POINT& p);
    static void Add(RECT* r, LONG dx, LONG dy);
    static void Add(RECT* r, const POINT& p);
    // Scales the edges, truncating toward zero; Divide leaves the rectangle
    // unchanged when both factors are <= 0.
    cRECT& Magnify(double fx, double fy);
    cRECT& Divide(double fx, double fy);

    // Intersection and union by the platform's rule, where right and bottom
    // are exclusive: 1 when the result is not empty.
    int Intersect(RECT& out, const RECT& r) const;
    int Union(RECT& out, const RECT& r) const;
    cRECT& Union(const RECT& r);

    // A pseudo-random point of the rectangle.
    void randompoint(POINT& out) const;
};
