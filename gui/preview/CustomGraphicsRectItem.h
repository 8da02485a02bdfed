// The area rectangle the user drags on the preview canvas: a dashed outline
// with a fill, eight resize handles and a move zone while the canvas edits,
// kept inside the allowed area and at least its minimum size, scrolling the
// canvas when a move leaves the visible part. Coordinates are display
// coordinates (pixels of the displayed image, before the canvas scale).
#pragma once

#include "gui/preview/PreviewGeometry.h"
#include "gui/preview/PreviewTypes.h"

#include <QGraphicsRectItem>
#include <QObject>
#include <QTransform>

class TWSOURCEGUI_API CustomGraphicsRectItem : public QObject,
                                               public QGraphicsRectItem,
                                               public RectItemNormalization,
                                               public CustomColors,
                                               public QtDebugString {
    Q_OBJECT
public:
    CustomGraphicsRectItem(const QRectF& rect, RectType type, QGraphicsItem* parent = nullptr);
    ~CustomGraphicsRectItem() override;

    // The rectangle shown and committed; the style is refreshed.
    void SetRect(const QRectF& rect);
    // The canvas's scale (applied to the item) and the outline width in
    // unscaled units; the pen is set again.
    void SetTransform(const QTransform& matrix, int penWidth);
    // The minimum-size and bounds rectangles and the outline width.
    void SetLimits(const QRectF& minimum, const QRectF& bounds, double resolution, int penWidth);
    // The part of the scene the canvas shows (scaled scene coordinates).
    void SetVisibleSceneRect(const QRectF& rect) { m_VisibleSceneRect = rect; }
    void SetEditable(bool editable);
    bool IsEditable() const { return m_Editable; }
    // Brush (hover colour while the pointer is over an editable item, else
    // the fill colour) and dashed pen of the line colour.
    void RefreshStyle();

    RectType GetType() const { return m_Type; }
    QRectF GetCurrentRect() const { return m_CurrentRect; }
    RectHitZone GetHitZone() const { return m_HitZone; }
    int GetPenWidth() const { return m_PenWidth; }

    // The zone of p against r (tolerance t: a distance below it is near);
    // sets the item's cursor to the zone's cursor (unset for zone 0).
    RectHitZone HitTest(const QRectF& r, const QPointF& p, int t);
    // Which bands of r the pointer p lies in, with the hysteresis of the
    // band flags: 0 neither, 1 horizontal extent only, 2 vertical only, 3 both.
    int TrackBands(const QRectF& r, const QPointF& margin, const QPointF& p);
    // The scroll position (unscaled) that brings the scene position s into
    // the visible scene rectangle; false when no scroll is needed.
    bool AutoScrollTarget(const QPointF& s, QPointF* target) const;

    QRectF boundingRect() const override;

signals:
    void RectChanged(QRectF rect, RectType type);
    void Scrolled(int x, int y);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QPointF UnscalePoint(const QPointF& p) const;
    QRectF UnscaleRect(const QRectF& r) const;
    // False when the event came from the canvas's own scroll and ends there.
    bool ScrollGate(const QPointF& previousScenePos);
    void SetCurrent(const QRectF& rect);
    void ApplyPen();

    RectType m_Type;
    RectHitZone m_HitZone = 0;
    QRectF m_CurrentRect;
    int m_PenWidth = 4;
    QTransform m_Matrix;
    bool m_Outside = false;
    bool m_HorizontalBand = false;
    bool m_VerticalBand = false;
    QRectF m_VisibleSceneRect;
    bool m_Scrolling = false;
    bool m_SkipAnchor = false;
    QPointF m_DragAnchor;
    bool m_Editable = false;
};
