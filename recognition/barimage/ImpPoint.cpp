// The integer point cPOINT.
#include "recognition/barimage/ImpPoint.h"

#include <cmath>
#include <cstdint>

namespace {

// Products and sums of 32-bit coordinates, wrapping as 32-bit integers do.
LONG Wrap(int64_t v) { return static_cast<LONG>(static_cast<uint32_t>(v)); }

}  // namespace

cPOINT::cPOINT() : POINT{0, 0} {}
cPOINT::cPOINT(const POINT& p) : POINT(p) {}
cPOINT::cPOINT(LONG px, LONG py) : POINT{px, py} {}

cPOINT& cPOINT::Set(const POINT& p) {
    x = p.x;
    y = p.y;
    return *this;
}
cPOINT& cPOINT::Set(LONG px, LONG py) {
    x = px;
    y = py;
    return *this;
}
cPOINT& cPOINT::operator=(const POINT& p) { return Set(p); }
cPOINT& cPOINT::operator=(const cPOINT& p) { return Set(p); }

cPOINT& cPOINT::add(const POINT& p) { return add(p.x, p.y); }
cPOINT& cPOINT::operator+=(const POINT& p) { return add(p.x, p.y); }
cPOINT& cPOINT::add(LONG dx, LONG dy) {
    x += dx;
    y += dy;
    return *this;
}
cPOINT& cPOINT::sub(const POINT& p) { return sub(p.x, p.y); }
cPOINT& cPOINT::operator-=(const POINT& p) { return sub(p.x, p.y); }
cPOINT& cPOINT::sub(LONG dx, LONG dy) {
    x -= dx;
    y -= dy;
    return *this;
}
// Unlike the member overloads, this leaves both arguments alone and returns a plain POINT.
POINT cPOINT::sub(const POINT& a, const POINT& b) { return {a.x - b.x, a.y - b.y}; }
cPOINT cPOINT::operator+(const POINT& p) const { return cPOINT(x + p.x, y + p.y); }
cPOINT cPOINT::operator-(const POINT& p) const { return cPOINT(x - p.x, y - p.y); }

// Adding 0.5 before truncation rounds positive products to the nearest integer: 3 * 0.5 gives 2,
// while -3 * 0.5 gives -1.
cPOINT cPOINT::operator*(double f) const {
    return cPOINT(static_cast<LONG>(x * f + 0.5), static_cast<LONG>(y * f + 0.5));
}
cPOINT& cPOINT::operator*=(LONG n) {
    x *= n;
    y *= n;
    return *this;
}
cPOINT& cPOINT::operator*=(double f) { return Set(*this * f); }
cPOINT& cPOINT::operator/=(LONG n) {
    x /= n;
    y /= n;
    return *this;
}
cPOINT& cPOINT::operator/=(double f) {
    x = static_cast<LONG>(x / f + 0.5);
    y = static_cast<LONG>(y / f + 0.5);
    return *this;
}

// Each difference is wrapped before squaring, and the sum is wrapped again. The result equals the
// true squared distance only while that stays below 2^31: 46340 along one axis gives 2147395600,
// which still fits.
LONG cPOINT::length2(const POINT& a, const POINT& b) {
    const int64_t dx = Wrap(int64_t{a.x} - b.x), dy = Wrap(int64_t{a.y} - b.y);
    return Wrap(dx * dx + dy * dy);
}
LONG cPOINT::length2(const POINT& p) const { return length2(*this, p); }
LONG cPOINT::length2() const { return length2(*this, POINT{0, 0}); }
// Takes the root of the 32-bit result of length2, so the same range limit applies. (0, 0) to (3,
// 4) gives 25, then 5.
double cPOINT::length(const POINT& a, const POINT& b) { return std::sqrt(static_cast<double>(length2(a, b))); }
double cPOINT::length(const POINT& p) const { return length(*this, p); }
double cPOINT::length() const { return length(*this, POINT{0, 0}); }

// Zero for parallel vectors. Swapping the arguments flips the sign: (1, 0) with (0, 1) gives 1,
// the reverse -1.
LONG cPOINT::gaiseki(const POINT& a, const POINT& b) { return Wrap(int64_t{a.x} * b.y - int64_t{a.y} * b.x); }
LONG cPOINT::gaiseki(const POINT& p) const { return gaiseki(*this, p); }
// Zero for perpendicular vectors, positive when the angle between them is below 90 degrees.
LONG cPOINT::naiseki(const POINT& a, const POINT& b) { return Wrap(int64_t{a.x} * b.x + int64_t{a.y} * b.y); }
LONG cPOINT::naiseki(const POINT& p) const { return naiseki(*this, p); }

cPOINT& cPOINT::rot(LONG degrees) {
    // The remainder keeps the sign of degrees, so -450 becomes -90. That is why each quarter turn
    // is tested in both its positive and negative form.
    const LONG a = degrees % 360;
    const LONG ox = x, oy = y;
    if (a == 0) return *this;
    if (a == 90 || a == -270) return Set(-oy, ox);
    if (a == 180 || a == -180) return Set(-ox, -oy);
    if (a == 270 || a == -90) return Set(oy, -ox);
    const double t = a / 180.0 * 3.141592653589793;
    const double c = std::cos(t), s = std::sin(t);
    // Truncation loses length on every call: (10, 0) turned by 45 gives (7, 7), and by 45 again
    // (0, 9). Turn the original point by the total angle rather than in steps.
    return Set(static_cast<LONG>(ox * c - oy * s), static_cast<LONG>(ox * s + oy * c));
}
