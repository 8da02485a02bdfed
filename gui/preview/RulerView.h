// One ruler beside the preview canvas, horizontal above it or vertical at
// its side: ticks and labels in millimetres, inches or pixels of the preview
// image, counted from the corner where the unrotated image's top-left lies,
// following the canvas's scale, scene rectangle and scroll position, with a
// marker line at the pointer.
#pragma once

#include "gui/preview/PreviewGeometry.h"
#include "gui/preview/PreviewTypes.h"

#include <QGraphicsView>
#include <QList>

class QGraphicsItemGroup;
class QGraphicsLineItem;
class QGraphicsScene;
class QGraphicsSimpleTextItem;

class TWSOURCEGUI_API RulerView : public QGraphicsView, public RulerCoefficient, public QtDebugString {
    Q_OBJECT
public:
    explicit RulerView(QWidget* parent = nullptr);
    ~RulerView() override;

    // 0 horizontal, 1 vertical; makes the marker line. The ruler counts as
    // not shown until SetRulerVisible(true).
    void SetOrientation(int orientation);
    // A new preview image: its size, rotation, resolution and the unit. No redraw.
    void SetUp(const QSize& imageSize, int rotation, double resolution, int unit);
    // The canvas's scene rectangle and scale; a scale below 0.01 is ignored.
    void SetSceneRect(const QRectF& sceneRect, double scale);
    void SetScrollPosition(double x, double y);
    void SetMarkerPosition(const QPointF& p);
    void SetUnit(int unit);
    void SetRulerColor(const QColor& colour);
    QColor GetRulerColor() const { return m_RulerColor; }
    void SetMarkerColor(const QColor& colour);
    QColor GetMarkerColor() const { return m_MarkerColor; }
    void SetRulerVisible(bool shown);
    void Refresh() { Rebuild(); }
    // Deletes every tick and label and the group that holds them.
    void ClearItems();

    int GetOrientation() const { return m_Orientation; }
    double GetScale() const { return m_Scale; }
    QRectF GetVisibleRect() const { return m_VisibleRect; }
    const QList<QGraphicsLineItem*>& GetTicks() const { return m_Ticks; }
    const QList<QGraphicsSimpleTextItem*>& GetLabels() const { return m_Labels; }
    QGraphicsLineItem* GetMarker() const { return m_Marker; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Rebuild();

    int m_Orientation = 0;
    QGraphicsScene* m_Scene;
    double m_Scale = 1.0;
    QRectF m_ImageRect;
    QRectF m_VisibleRect;
    int m_Rotation = 0;
    QGraphicsItemGroup* m_Group = nullptr;
    QColor m_RulerColor;
    double m_ScrollPosition = 0.0;
    QGraphicsLineItem* m_Marker = nullptr;
    QList<QGraphicsLineItem*> m_Ticks;
    QList<QGraphicsSimpleTextItem*> m_Labels;
    double m_MarkerPosition = 0.0;
    QColor m_MarkerColor;
    bool m_Shown = false;
};
