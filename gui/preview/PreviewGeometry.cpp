/*
 * Does the arithmetic behind the rulers and the area rectangles, without touching a widget.
 * TickStep reads resolution and unit directly, whereas pixelsPerUnit is stored and has to be
 * refreshed with UpdatePixelsPerUnit after either changes. The rectangle methods return a new
 * value and leave boundsRect and minimumRect as they are.
 */
#include "gui/preview/PreviewGeometry.h"

#include <cmath>

namespace {

// 10^e by repeated multiplication, 1 / 10^|e| for a negative e.
double Pow10(int e) {
    double p = 1.0;
    for (int i = 0; i < (e < 0 ? -e : e); ++i) p *= 10.0;
    return e < 0 ? 1.0 / p : p;
}

}  // namespace

double RulerCoefficient::UpdatePixelsPerUnit() {
    switch (unit) {
    case 0: pixelsPerUnit = resolution / 25.4; break;
    case 1: pixelsPerUnit = resolution; break;
    case 2: pixelsPerUnit = 1.0; break;
    default: break;
    }
    return pixelsPerUnit;
}

// x is the length that 1000 screen pixels span, in units; its leading digit picks 1, 2 or 5 and
// the result is scaled to a hundredth. At 300 dpi, inches and scale 1, x is 3.33, so e is 0, the
// digit 3 picks 2 and the step is 0.02 inch. Resolution and scale must be above zero.
double RulerCoefficient::TickStep(double scale) const {
    double x = 0.0, lowest = 1.0;
    switch (unit) {
    case 0: x = 1.0 / resolution / scale * 1000.0 * 25.4; lowest = 0.1; break;
    case 1: x = 1.0 / resolution / scale * 1000.0; lowest = 0.01; break;
    default: x = 1.0 / scale * 1000.0; lowest = 1.0; break;
    }
    static constexpr double kSteps[10] = {1, 1, 2, 2, 2, 5, 5, 5, 5, 5};
    const int e = static_cast<int>(std::log10(x));
    int i = static_cast<int>(x / Pow10(e));
    if (i < 0) i = 0;
    if (i > 9) i = 9;
    const double step = kSteps[i] * Pow10(e - 2);
    return step < lowest ? lowest : step;
}

QString RulerCoefficient::FormatLabel(double value) const {
    switch (unit) {
    case 0:
    case 2: return QString::asprintf("%d", static_cast<int>(value));
    case 1: return QString::asprintf("%3.1f", value);
    default: return QString();
    }
}

QPointF RectItemNormalization::ClampPoint(QPointF p) const {
    const QRectF& b = boundsRect;
    if (b.left() > p.x()) p.setX(b.left());
    else if (b.right() < p.x()) p.setX(b.right());
    if (b.top() > p.y()) p.setY(b.top());
    else if (b.bottom() < p.y()) p.setY(b.bottom());
    return p;
}

// The size checks look at the original r, not at the clamped copy. With bounds 0 to 100 and a
// minimum of 10, an r from 95 to 120 becomes 90 to 100, and one from 50 to 53 grows to the right,
// to 60. The bounds must be at least as large as the minimum, or the result reaches beyond them.
QRectF RectItemNormalization::Normalize(QRectF r, bool fixedMinimum) const {
    const QRectF& b = boundsRect;
    const double mw = fixedMinimum ? 10.0 : minimumRect.width();
    const double mh = fixedMinimum ? 10.0 : minimumRect.height();
    QRectF out = r;
    if (b.left() > r.left()) out.setLeft(b.left());
    if (b.top() > r.top()) out.setTop(b.top());
    if (b.right() < r.right()) out.setRight(b.right());
    if (b.bottom() < r.bottom()) out.setBottom(b.bottom());
    if (b.left() + mw > r.right()) {
        out.setLeft(b.left());
        out.setRight(b.left() + mw);
    } else if (b.right() - mw < r.left()) {
        out.setLeft(b.right() - mw);
        out.setRight(b.right());
    } else if (mw > r.width()) {
        out.setWidth(mw);
    }
    if (b.top() + mh > r.bottom()) {
        out.setTop(b.top());
        out.setBottom(b.top() + mh);
    } else if (b.bottom() - mh < r.top()) {
        out.setTop(b.bottom() - mh);
        out.setBottom(b.bottom());
    } else if (mh > r.height()) {
        out.setHeight(mh);
    }
    return out;
}

// Works on the top-left corner and puts the size back at the end. With bounds 0 to 100, a
// rectangle 20 wide at 70 moved by 30 stops at 80.
QRectF RectItemNormalization::MoveWithin(QRectF r, QPointF delta) const {
    const QRectF& b = boundsRect;
    QPointF p = r.topLeft() + delta;
    if (b.left() > p.x()) p.setX(b.left());
    else if (b.right() < p.x() + r.width()) p.setX(b.right() - r.width());
    if (b.top() > p.y()) p.setY(b.top());
    else if (b.bottom() < p.y() + r.height()) p.setY(b.bottom() - r.height());
    return QRectF(p, r.size());
}

void CustomColors::SetColor(int role, const QColor& colour) {
    if (role >= 0 && role < 3) m_Colors[role] = colour;
}

QColor CustomColors::GetColor(int role) const { return role >= 0 && role < 3 ? m_Colors[role] : QColor(); }
