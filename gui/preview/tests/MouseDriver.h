// Mouse and hover events sent straight to a graphics scene, as a view
// would deliver them, with the last and the press positions kept.
#pragma once

#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QApplication>

namespace previewtest {

struct SceneMouse {
    QGraphicsScene* scene;
    QPointF last, downScene;
    QPoint downScreen;
    Qt::MouseButtons held;

    // Screen positions are scene positions moved by (1000, 500).
    static QPoint Screen(QPointF p) { return p.toPoint() + QPoint(1000, 500); }

    bool Send(QEvent::Type type, QPointF p, Qt::MouseButton button) {
        QGraphicsSceneMouseEvent e(type);
        e.setScenePos(p);
        e.setScreenPos(Screen(p));
        e.setLastScenePos(last);
        e.setLastScreenPos(Screen(last));
        e.setButton(button);
        e.setButtons(held);
        e.setButtonDownScenePos(Qt::LeftButton, downScene);
        e.setButtonDownScreenPos(Qt::LeftButton, downScreen);
        e.setAccepted(false);
        QApplication::sendEvent(scene, &e);
        last = p;
        return e.isAccepted();
    }
    void Press(QPointF p, Qt::MouseButton b = Qt::LeftButton) {
        held |= b;
        downScene = p;
        downScreen = Screen(p);
        last = p;
        Send(QEvent::GraphicsSceneMousePress, p, b);
    }
    void Move(QPointF p) { Send(QEvent::GraphicsSceneMouseMove, p, Qt::NoButton); }
    void Release(QPointF p, Qt::MouseButton b = Qt::LeftButton) {
        held &= ~b;
        Send(QEvent::GraphicsSceneMouseRelease, p, b);
    }
    void DoubleClick(QPointF p) {
        held |= Qt::LeftButton;
        Send(QEvent::GraphicsSceneMouseDoubleClick, p, Qt::LeftButton);
        held &= ~Qt::LeftButton;
    }
    // A hover move over an item (item and scene coordinates alike).
    void Hover(QGraphicsItem* item, QPointF p) {
        QGraphicsSceneHoverEvent e(QEvent::GraphicsSceneHoverMove);
        e.setPos(item->mapFromScene(p));
        e.setScenePos(p);
        scene->sendEvent(item, &e);
    }
};

}  // namespace previewtest
