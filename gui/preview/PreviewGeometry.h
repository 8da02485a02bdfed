// Value types shared by the preview canvas, its grid and its rulers:
// pixels per unit, tick steps and labels of a length unit; the minimum-size
// and bounds rectangles of an area rectangle; and the line, fill and hover
// colours of a rectangle or of the grid. None owns a Qt object.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/dialogs/GuiFrameValue.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

class TWSOURCEGUI_API RulerCoefficient {
public:
    // Recomputes the pixels per unit from the resolution and the unit and
    // returns it (millimetres resolution / 25.4, inches the resolution,
    // pixels 1; another unit keeps the value).
    double UpdatePixelsPerUnit();
    double GetPixelsPerUnit() const { return pixelsPerUnit; }
    // The minor tick step in units at a display scale: a 1-2-5 value of
    // about a hundredth of what 1000 screen pixels span, at least 0.1 mm,
    // 0.01 inch or 1 pixel. A major division is ten steps.
    double TickStep(double scale) const;
    // The label of a ruler value: whole millimetres or pixels, inches with
    // one decimal; empty for another unit.
    QString FormatLabel(double value) const;

    double resolution = 100.0;  // dots per inch
    GuiLengthUnit unit = 2;
    double pixelsPerUnit = 1.0;
};

class TWSOURCEGUI_API RectItemNormalization {
public:
    // The point moved inside the bounds.
    QPointF ClampPoint(QPointF p) const;
    // The rectangle clamped into the bounds and at least the minimum size
    // (the minimum-size rectangle, or 10 x 10 with fixedMinimum); a
    // rectangle near a bounds edge is pushed against it at the minimum size.
    QRectF Normalize(QRectF r, bool fixedMinimum) const;
    // The rectangle moved by delta, stopped at the bounds; its size kept.
    QRectF MoveWithin(QRectF r, QPointF delta) const;

    QRectF minimumRect;  // only its width and height count
    QRectF boundsRect;
};

class TWSOURCEGUI_API CustomColors {
public:
    enum Role { Line = 0, Fill = 1, Hover = 2 };
    // A role outside 0-2 changes nothing and reads as an invalid colour.
    void SetColor(int role, const QColor& colour);
    QColor GetColor(int role) const;
    void SetLineColor(const QColor& c) { SetColor(Line, c); }
    QColor GetLineColor() const { return GetColor(Line); }
    void SetFillColor(const QColor& c) { SetColor(Fill, c); }
    QColor GetFillColor() const { return GetColor(Fill); }
    void SetHoverColor(const QColor& c) { SetColor(Hover, c); }
    QColor GetHoverColor() const { return GetColor(Hover); }

private:
    QColor m_Colors[3];
};
