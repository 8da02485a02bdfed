// The inclusive rectangle cRECT.
#include "recognition/barimage/ImpRect.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "recognition/barimage/ImpImage.h"

namespace {

// Empty by the platform's rule (right and bottom exclusive).
bool PlatformEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

// By the inclusive rule this is the single pixel (0, 0) with width 1, yet Intersect and Union
// treat it as empty.
cRECT::cRECT() : RECT{0, 0, 0, 0} {}
cRECT::cRECT(const RECT& r) : RECT(r) {}
cRECT::cRECT(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}

cRECT& cRECT::Set(const RECT& r) {
    static_cast<RECT&>(*this) = r;
    return *this;
}
cRECT& cRECT::operator=(const RECT& r) { return Set(r); }
cRECT& cRECT::operator=(const cRECT& r) { return Set(r); }
cRECT& cRECT::Set(LONG l, LONG t, LONG r, LONG b) {
    Set(this, l, t, r, b);
    return *this;
}
void cRECT::Set(RECT* r, LONG l, LONG t, LONG rr, LONG b) { *r = RECT{l, t, rr, b}; }

// The sign of w and h picks the direction from p. With p.x = 10, w = 3 covers columns 10 to 12, w
// = -3 covers 8 to 10, and w = 0, 1 or -1 covers column 10 alone.
cRECT& cRECT::Set(const POINT& p, LONG w, LONG h) {
    left = right = p.x;
    top = bottom = p.y;
    if (w > 1) right = p.x + w - 1;
    if (w < -1) left = p.x + w + 1;
    if (h > 1) bottom = p.y + h - 1;
    if (h < -1) top = p.y + h + 1;
    return *this;
}

// Exchanges the four edges through the RECT base and returns this object, which then holds the
// former edges of other.
cRECT& cRECT::swap(cRECT& other) {
    std::swap(static_cast<RECT&>(*this), static_cast<RECT&>(other));
    return *this;
}

LONG cRECT::width() const { return width(*this); }
LONG cRECT::height() const { return height(*this); }
LONG cRECT::area() const { return area(*this); }
// The + 1 counts the right column as inside: left 2 and right 5 give 4. A width of 0 therefore
// means right == left - 1, not right == left.
LONG cRECT::width(const RECT* r) { return r->right - r->left + 1; }
LONG cRECT::width(const RECT& r) { return r.right - r.left + 1; }
LONG cRECT::height(const RECT* r) { return r->bottom - r->top + 1; }
LONG cRECT::height(const RECT& r) { return r.bottom - r.top + 1; }
LONG cRECT::area(const RECT* r) { return width(r) * height(r); }
LONG cRECT::area(const RECT& r) { return width(r) * height(r); }

POINT cRECT::LeftTop() const { return LeftTop(*this); }
POINT cRECT::LeftBottom() const { return LeftBottom(*this); }
POINT cRECT::RightTop() const { return RightTop(*this); }
POINT cRECT::RightBottom() const { return RightBottom(*this); }
POINT cRECT::Center() const { return Center(*this); }
POINT cRECT::LeftTop(const RECT& r) { return {r.left, r.top}; }
POINT cRECT::LeftBottom(const RECT& r) { return {r.left, r.bottom}; }
POINT cRECT::RightTop(const RECT& r) { return {r.right, r.top}; }
POINT cRECT::RightBottom(const RECT& r) { return {r.right, r.bottom}; }
// With an even number of columns the middle falls between two, and the division truncates toward
// zero: 0 to 3 gives 1.
POINT cRECT::Center(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

int cRECT::isIn(const POINT& p) const { return isIn(*this, p); }
int cRECT::isIn(const RECT& r, const POINT& p) {
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom ? 1 : 0;
}

int cRECT::IsBoundOutside(const RECT& inner) const { return IsBoundOutside(*this, inner); }
// All four comparisons are strict, so an inner rectangle that shares even one edge line with the
// outer one, or equals it, gives 1.
int cRECT::IsBoundOutside(const RECT& o, const RECT& i) {
    return o.left < i.left && o.top < i.top && i.right < o.right && i.bottom < o.bottom ? 0 : 1;
}

void cRECT::Inflate(RECT* r, LONG dl, LONG dt, LONG dr, LONG db, const IMP_IMAGE* image) {
    r->left -= dl;
    r->top -= dt;
    r->right += dr;
    r->bottom += db;
    // Without an image the edges are neither clipped nor put in order, so negative amounts can
    // leave the rectangle inverted.
    if (!image) return;
    for (LONG* edge : {&r->left, &r->top, &r->right, &r->bottom})
        if (*edge < 0) *edge = 0;
    // Left and top need the upper limit too. On an image 100 wide, a rectangle from 120 to 130
    // collapses to the last column, 99 to 99.
    if (r->left >= image->xsize) r->left = image->xsize - 1;
    if (r->right >= image->xsize) r->right = image->xsize - 1;
    if (r->top >= image->ysize) r->top = image->ysize - 1;
    if (r->bottom >= image->ysize) r->bottom = image->ysize - 1;
    // Negative amounts can push the edges past each other: 10 to 12 shrunk by 3 on each side gives
    // 13 and 9, which become 9 to 13.
    if (r->right < r->left) std::swap(r->left, r->right);
    if (r->bottom < r->top) std::swap(r->top, r->bottom);
}
void cRECT::Inflate(RECT* r, LONG dx, LONG dy, const IMP_IMAGE* image) { Inflate(r, dx, dy, dx, dy, image); }
cRECT& cRECT::Inflate(LONG dl, LONG dt, LONG dr, LONG db, const IMP_IMAGE* image) {
    Inflate(this, dl, dt, dr, db, image);
    return *this;
}
cRECT& cRECT::Inflate(LONG dx, LONG dy, const IMP_IMAGE* image) {
    Inflate(this, dx, dy, dx, dy, image);
    return *this;
}

cRECT& cRECT::Moveto(LONG x, LONG y) {
    // Right and bottom must move first, because the shift is measured from the old left and top.
    right += x - left;
    bottom += y - top;
    left = x;
    top = y;
    return *this;
}
cRECT& cRECT::Moveto(POINT& p) { return Moveto(p.x, p.y); }

void cRECT::Add(RECT* r, LONG dx, LONG dy) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}
void cRECT::Add(RECT* r, const POINT& p) { Add(r, p.x, p.y); }
cRECT& cRECT::Add(LONG dx, LONG dy) {
    Add(this, dx, dy);
    return *this;
}
cRECT& cRECT::Add(POINT& p) { return Add(p.x, p.y); }

// Scales the edge coordinates, not the size. Columns 2 to 3 doubled become 4 to 6, so the
// inclusive width goes from 2 to 3.
cRECT& cRECT::Magnify(double fx, double fy) {
    left = static_cast<LONG>(left * fx);
    right = static_cast<LONG>(right * fx);
    top = static_cast<LONG>(top * fy);
    bottom = static_cast<LONG>(bottom * fy);
    return *this;
}

cRECT& cRECT::Divide(double fx, double fy) {
    if (fx <= 0 && fy <= 0) return *this;
    left = static_cast<LONG>(left / fx);
    right = static_cast<LONG>(right / fx);
    top = static_cast<LONG>(top / fy);
    bottom = static_cast<LONG>(bottom / fy);
    return *this;
}

int cRECT::Intersect(RECT& out, const RECT& r) const {
    const RECT i{left > r.left ? left : r.left, top > r.top ? top : r.top, right < r.right ? right : r.right,
                 bottom < r.bottom ? bottom : r.bottom};
    // Rectangles that share a single column count as disjoint here: 0 to 5 and 5 to 9 meet in left
    // = right = 5, which is empty, so out is zeroed and 0 returned.
    if (PlatformEmpty(i)) {
        out = RECT{0, 0, 0, 0};
        return 0;
    }
    out = i;
    return 1;
}

int cRECT::Union(RECT& out, const RECT& r) const {
    // An empty operand must not stretch the result, so the other one is taken unchanged. A
    // rectangle one column wide by the inclusive rule (left == right) is empty in this test and
    // adds nothing.
    const bool meEmpty = PlatformEmpty(*this), otherEmpty = PlatformEmpty(r);
    if (meEmpty && otherEmpty) {
        out = RECT{0, 0, 0, 0};
        return 0;
    }
    if (meEmpty)
        out = r;
    else if (otherEmpty)
        out = *this;
    else
        out = RECT{left < r.left ? left : r.left, top < r.top ? top : r.top, right > r.right ? right : r.right,
                   bottom > r.bottom ? bottom : r.bottom};
    return PlatformEmpty(out) ? 0 : 1;
}

// Collects the result in a local first. When both rectangles are empty, this one becomes 0, 0, 0,
// 0.
cRECT& cRECT::Union(const RECT& r) {
    RECT out;
    Union(out, r);
    return Set(out);
}

void cRECT::randompoint(POINT& out) const {
    // Reduced to 0 .. 32767 whatever RAND_MAX is, so that the scaled offset stays below the width.
    // For width 10, 32767 gives 327670 / 32768 = 9, which is the right column itself. The values
    // come from the shared std::rand sequence, so std::srand decides whether they repeat.
    const LONG r1 = std::rand() % 32768;
    const LONG r2 = std::rand() % 32768;
    // 64-bit products: sides above 65536 would overflow 32 bits.
    out.x = left + static_cast<LONG>(int64_t{width()} * r1 / 32768);
    out.y = top + static_cast<LONG>(int64_t{height()} * r2 / 32768);
}
