// cPOINT: an integer point over the platform POINT with vector arithmetic
// (gaiseki: cross product, naiseki: dot product, rot: rotation).
#pragma once

#include "platform/base/Geometry.h"
#include "recognition/barimage/BarimageApi.h"

class BARIMAGE_API cPOINT : public POINT {
public:
    cPOINT();
    cPOINT(const POINT& p);
    cPOINT(LONG x, LONG y);
    cPOINT(const cPOINT& p) = default;
    ~cPOINT() {}

    cPOINT& Set(const POINT& p);
    cPOINT& Set(LONG x, LONG y);
    cPOINT& operator=(const POINT& p);
    cPOINT& operator=(const cPOINT& p);

    cPOINT& add(const POINT& p);
    cPOINT& operator+=(const POINT& p);
    cPOINT& add(LONG dx, LONG dy);
    cPOINT& sub(const POINT& p);
    cPOINT& operator-=(const POINT& p);
    cPOINT& sub(LONG dx, LONG dy);
    static POINT sub(const POINT& a, const POINT& b);
    cPOINT operator+(const POINT& p) const;
    cPOINT operator-(const POINT& p) const;
    // Each coordinate times f, plus 0.5, truncated toward zero.
    cPOINT operator*(double f) const;
    cPOINT& operator*=(LONG n);
    cPOINT& operator*=(double f);
    // Integer division truncating toward zero / each coordinate divided by
    // f, plus 0.5, truncated toward zero.
    cPOINT& operator/=(LONG n);
    cPOINT& operator/=(double f);

    // Squared distances in 32-bit integers, and their square roots.
    LONG length2(const POINT& p) const;
    LONG length2() const;
    static LONG length2(const POINT& a, const POINT& b);
    double length(const POINT& p) const;
    double length() const;
    static double length(const POINT& a, const POINT& b);

    LONG gaiseki(const POINT& p) const;
    static LONG gaiseki(const POINT& a, const POINT& b);
    LONG naiseki(const POINT& p) const;
    static LONG naiseki(const POINT& a, const POINT& b);

    // Rotates about the origin by degrees (exact for quarter turns,
    // truncated toward zero otherwise).
    cPOINT& rot(LONG degrees);
};
