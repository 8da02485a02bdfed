/*
 * Routes mouse input by operation mode: to the items in edit mode, into a rubber band in the
 * create and marquee modes, nowhere otherwise. A band starts at a left press, with the press point
 * kept in screen coordinates for drawing and in scene coordinates for the result. On release the
 * unscaled rectangle goes out through RubberBandChanged for the view to handle.
 */
#include "gui/preview/CustomGraphicsScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QRubberBand>

// The band has no parent, so it is a top-level widget: its geometry is in screen coordinates and
// the destructor has to delete it.
CustomGraphicsScene::CustomGraphicsScene(QObject* parent)
    : QGraphicsScene(parent), m_RubberBand(new QRubberBand(QRubberBand::Rectangle)) {}

CustomGraphicsScene::~CustomGraphicsScene() { delete m_RubberBand; }

void CustomGraphicsScene::SetOperationMode(int mode) {
    m_Mode = mode;
    m_Banding = false;
    switch (mode) {
    case EditRectMode:
    case MarqueeZoomMode:
        m_Active = true;
        m_RubberBand->hide();
        break;
    case CreateRectMode: m_Active = true; break;
    default: m_Active = false; break;
    }
}

void CustomGraphicsScene::SetImageSize(const QSize& size) {
    m_ImageSize = size;
    boundsRect = QRectF(0, 0, size.width(), size.height());
}

void CustomGraphicsScene::SetLimits(const QRectF& minimum, const QRectF& bounds) {
    minimumRect = minimum;
    boundsRect = bounds;
}

QRectF CustomGraphicsScene::UnscaleRect(const QRectF& r) const {
    return QRectF(QPointF(r.left() / m_Matrix.m11(), r.top() / m_Matrix.m22()),
                  QPointF(r.right() / m_Matrix.m11(), r.bottom() / m_Matrix.m22()));
}

void CustomGraphicsScene::keyPressEvent(QKeyEvent* event) {
    // Escape can get here because the view takes the focus when create mode starts.
    if (event->key() == Qt::Key_Escape) {
        if (m_Mode == CreateRectMode) emit OperationModeChanged(EditRectMode);
        else if (m_Mode == MarqueeZoomMode) emit OperationModeChanged(MarqueeZoomMode);
    }
    event->accept();
}

void CustomGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (!m_Active) return;
    if (m_Mode == EditRectMode) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    if (!Banded() || event->button() != Qt::LeftButton) return;
    m_PressScreen = event->screenPos();
    m_PressScene = event->scenePos();
    m_RubberBand->setGeometry(QRect(m_PressScreen, QSize()));
    m_RubberBand->show();
    m_Banding = true;
}

void CustomGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!m_Active) return;
    if (Banded() && m_Banding) {
        m_RubberBand->setGeometry(QRect(m_PressScreen, event->screenPos()).normalized());
        return;
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void CustomGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    if (!m_Active) return;
    if (!Banded()) {
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    if (m_Banding) {
        const QPoint up = event->screenPos();
        const bool dx = up.x() != m_PressScreen.x(), dy = up.y() != m_PressScreen.y();
        const QRectF band = UnscaleRect(QRectF(m_PressScene, event->scenePos()).normalized());
        if (m_Mode == CreateRectMode) {
            if (dx || dy) {
                // The rectangle goes out before the mode change: the view handles it by its
                // current mode and would ignore it once in edit mode. Movement along one axis is
                // enough here.
                emit RubberBandChanged(Normalize(band, false));
                m_RubberBand->hide();
            }
            m_Banding = false;
            emit OperationModeChanged(EditRectMode);
        } else if (dx && dy) {
            // Reached only with movement on both axes, since FitScale divides by the region's
            // width and height: a drag from (10,10) to (60,10) does not zoom.
            emit RubberBandChanged(Normalize(band, true));
            m_RubberBand->hide();
        }
    }
    m_Banding = false;
}
