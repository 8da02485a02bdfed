// The scene of the preview canvas. By the operation mode it lets the area
// rectangles take the mouse (edit), draws a rubber band whose rectangle
// becomes a new scanning area (create) or the region to zoom to (marquee),
// or swallows the mouse (hand, or no mode yet). Rectangles it reports are in
// display coordinates, unscaled.
#pragma once

#include "gui/preview/PreviewGeometry.h"
#include "gui/preview/PreviewTypes.h"

#include <QGraphicsScene>
#include <QPoint>
#include <QSize>
#include <QTransform>

class QRubberBand;

class TWSOURCEGUI_API CustomGraphicsScene : public QGraphicsScene, public RectItemNormalization, public QtDebugString {
    Q_OBJECT
public:
    explicit CustomGraphicsScene(QObject* parent = nullptr);
    ~CustomGraphicsScene() override;

    void SetOperationMode(int mode);
    // Stores the image size; (0, 0, width, height) becomes the bounds.
    void SetImageSize(const QSize& size);
    void SetLimits(const QRectF& minimum, const QRectF& bounds);
    void SetMatrix(const QTransform& matrix) { m_Matrix = matrix; }

    bool IsActive() const { return m_Active; }
    bool IsBanding() const { return m_Banding; }
    QRubberBand* GetRubberBand() const { return m_RubberBand; }
    QSize GetImageSize() const { return m_ImageSize; }

signals:
    void RubberBandChanged(QRectF rect);
    void OperationModeChanged(PreviewOperationMode mode);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QRectF UnscaleRect(const QRectF& r) const;
    bool Banded() const { return m_Mode == CreateRectMode || m_Mode == MarqueeZoomMode; }

    QSize m_ImageSize;
    QRubberBand* m_RubberBand;
    QPoint m_PressScreen;
    QPointF m_PressScene;
    bool m_Active = false;
    bool m_Banding = false;
    int m_Mode = NoOperationMode;
    QTransform m_Matrix;
};
