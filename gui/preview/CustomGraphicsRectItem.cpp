/*
 * Turns mouse input on the area rectangle into resizing, moving and scrolling. Hover moves choose
 * a hit zone, and a left drag then acts on the zone last chosen: 1 to 8 pull a corner or an edge,
 * 9 shifts the whole rectangle. The base class paints rect(), while m_CurrentRect gives the
 * bounding rectangle, so a drag updates both. Changes are reported through RectChanged on release
 * or double click, not during the drag. A move past the visible part emits Scrolled, and
 * ScrollGate filters the mouse events this brings back.
 */
#include "gui/preview/CustomGraphicsRectItem.h"

#include <QBrush>
#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPen>

#include <cmath>
#include <cstdlib>

CustomGraphicsRectItem::CustomGraphicsRectItem(const QRectF& rect, RectType type, QGraphicsItem* parent)
    : QObject(nullptr), QGraphicsRectItem(rect, parent), m_Type(type) {
    setFlag(QGraphicsItem::ItemIsMovable);
    setAcceptHoverEvents(true);
}

CustomGraphicsRectItem::~CustomGraphicsRectItem() = default;

void CustomGraphicsRectItem::SetCurrent(const QRectF& rect) {
    // The scene must hear of the change while boundingRect still returns the old area, or stale
    // pixels may remain.
    prepareGeometryChange();
    m_CurrentRect = rect;
}

void CustomGraphicsRectItem::SetRect(const QRectF& rect) {
    SetCurrent(rect);
    setRect(rect);
    RefreshStyle();
}

void CustomGraphicsRectItem::ApplyPen() {
    QPen pen(GetLineColor(), m_PenWidth, Qt::DashLine);
    setPen(pen);
}

void CustomGraphicsRectItem::SetTransform(const QTransform& matrix, int penWidth) {
    m_Matrix = matrix;
    setTransform(matrix);
    prepareGeometryChange();
    m_PenWidth = penWidth;
    ApplyPen();
}

void CustomGraphicsRectItem::SetLimits(const QRectF& minimum, const QRectF& bounds, double, int penWidth) {
    minimumRect = minimum;
    boundsRect = bounds;
    prepareGeometryChange();
    m_PenWidth = penWidth;
    ApplyPen();
}

void CustomGraphicsRectItem::SetEditable(bool editable) {
    m_Editable = editable;
    unsetCursor();
}

void CustomGraphicsRectItem::RefreshStyle() {
    setBrush(QBrush(isUnderMouse() && m_Editable ? GetHoverColor() : GetFillColor(), Qt::SolidPattern));
    ApplyPen();
    update(boundingRect());
}

// Half of the outline lies outside the rectangle: with a pen of 4, (10,10)-(50,50) grows to
// (8,8)-(52,52).
QRectF CustomGraphicsRectItem::boundingRect() const {
    const double half = m_PenWidth / 2.0;
    return m_CurrentRect.adjusted(-half, -half, half, half);
}

QPointF CustomGraphicsRectItem::UnscalePoint(const QPointF& p) const {
    return QPointF(p.x() / m_Matrix.m11(), p.y() / m_Matrix.m22());
}

QRectF CustomGraphicsRectItem::UnscaleRect(const QRectF& r) const {
    return QRectF(UnscalePoint(r.topLeft()), UnscalePoint(r.bottomRight()));
}

RectHitZone CustomGraphicsRectItem::HitTest(const QRectF& r, const QPointF& p, int t) {
    const int dl = static_cast<int>(std::fabs(r.left() - p.x()));
    const int dr = static_cast<int>(std::fabs(r.right() - p.x()));
    const int dt = static_cast<int>(std::fabs(r.top() - p.y()));
    const int db = static_cast<int>(std::fabs(r.bottom() - p.y()));
    const bool l = dl < t, rt = dr < t, tp = dt < t, bt = db < t;
    const bool insideX = r.left() < p.x() && p.x() < r.right();
    const bool insideY = r.top() < p.y() && p.y() < r.bottom();
    struct Row {
        bool hit;
        RectHitZone zone;
        Qt::CursorShape cursor;
    };
    // The first row that hits wins, so the corners must stand before the plain edges. With r
    // (0,0)-(100,100) and t = 4, the point (2,3) is near left and top and gives 1, (2,50) gives 6,
    // and (50,50) gives 9.
    const Row rows[] = {
        {l && tp, 1, Qt::SizeFDiagCursor},  {l && bt, 3, Qt::SizeBDiagCursor},  {l, 6, Qt::SizeHorCursor},
        {rt && tp, 2, Qt::SizeBDiagCursor}, {rt && bt, 4, Qt::SizeFDiagCursor}, {rt, 8, Qt::SizeHorCursor},
        {insideX && tp, 5, Qt::SizeVerCursor}, {insideX && bt, 7, Qt::SizeVerCursor},
        {insideX && insideY, 9, Qt::OpenHandCursor},
    };
    for (const Row& row : rows) {
        if (!row.hit) continue;
        setCursor(row.cursor);
        return row.zone;
    }
    unsetCursor();
    return 0;
}

// A band is entered through the inner rectangle but left only at the outer edge, so small
// movements at the border do not switch it on and off. With r from 0 to 100 and a margin of 10, x
// = 5 does not enter, 11 does, 5 then still counts, and 0 leaves.
int CustomGraphicsRectItem::TrackBands(const QRectF& r, const QPointF& m, const QPointF& p) {
    const QRectF inner(r.topLeft() + m, r.bottomRight() - m);
    bool inX = false, inY = false;
    if (m_HorizontalBand) {
        inX = r.left() < p.x() && p.x() < r.right();
        if (!inX) m_HorizontalBand = false;
    } else if (inner.left() < p.x() && p.x() < inner.right()) {
        inX = true;
        m_HorizontalBand = true;
    }
    if (m_VerticalBand) {
        inY = r.top() < p.y() && p.y() < r.bottom();
        if (!inY) m_VerticalBand = false;
    } else if (inner.top() < p.y() && p.y() < inner.bottom()) {
        inY = true;
        m_VerticalBand = true;
    }
    return (inX ? 1 : 0) | (inY ? 2 : 0);
}

// Starts from the present scroll position, so an axis that needs no scroll keeps its value. Past
// the right or bottom side the target puts s on that edge: with scale 2, a visible range of 0 to
// 400 and s.x = 450 it is (450 - 400) / 2 = 25, which the view multiplies by 2 again.
bool CustomGraphicsRectItem::AutoScrollTarget(const QPointF& s, QPointF* target) const {
    const QRectF& v = m_VisibleSceneRect;
    QPointF t = UnscalePoint(v.topLeft());
    bool scroll = false;
    if (s.x() - v.left() < 0) {
        t.setX(UnscalePoint(s).x());
        scroll = true;
    }
    if (s.y() - v.top() < 0) {
        t.setY(UnscalePoint(s).y());
        scroll = true;
    }
    if (s.x() - v.right() > 0) {
        t.setX((s.x() - v.width()) / m_Matrix.m11());
        scroll = true;
    }
    if (s.y() - v.bottom() > 0) {
        t.setY((s.y() - v.height()) / m_Matrix.m22());
        scroll = true;
    }
    *target = t;
    return scroll;
}

void CustomGraphicsRectItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event) {
    if (m_Editable) {
        setBrush(QBrush(GetHoverColor(), Qt::SolidPattern));
        return;
    }
    QGraphicsRectItem::hoverEnterEvent(event);
}

void CustomGraphicsRectItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
    if (m_Editable) {
        m_HitZone = HitTest(rect(), event->pos(), m_PenWidth);
        return;
    }
    QGraphicsRectItem::hoverMoveEvent(event);
}

void CustomGraphicsRectItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event) {
    setBrush(QBrush(GetFillColor(), Qt::SolidPattern));
    QGraphicsRectItem::hoverLeaveEvent(event);
}

void CustomGraphicsRectItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    QGraphicsRectItem::mousePressEvent(event);
}

bool CustomGraphicsRectItem::ScrollGate(const QPointF& previousScenePos) {
    // The canvas scrolls inside the Scrolled emission and replays a move
    // event: that one only sets where the next move is measured from.
    if (m_Scrolling) {
        // Only the first replayed move sets the anchor. m_SkipAnchor then also keeps the next real
        // move from overwriting it, so that move is measured from the point before the scroll and
        // takes in the scrolled distance.
        if (!m_SkipAnchor) {
            m_DragAnchor = previousScenePos;
            m_SkipAnchor = true;
        }
        return false;
    }
    if (!m_SkipAnchor) m_DragAnchor = previousScenePos;
    m_SkipAnchor = false;
    return true;
}

void CustomGraphicsRectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!ScrollGate(event->lastScenePos())) return;
    if (!(event->buttons() & Qt::LeftButton)) {
        QGraphicsRectItem::mouseMoveEvent(event);
        return;
    }
    const QPointF p = event->pos();
    QRectF r = rect();
    if (m_HitZone >= 1 && m_HitZone <= 8) {
        const QPointF c = ClampPoint(p);
        switch (m_HitZone) {
        case 1: r.setTopLeft(c); break;
        case 2: r.setTopRight(c); break;
        case 3: r.setBottomLeft(c); break;
        case 4: r.setBottomRight(c); break;
        case 5: r.setTop(c.y()); break;
        case 6: r.setLeft(c.x()); break;
        case 7: r.setBottom(c.y()); break;
        case 8: r.setRight(c.x()); break;
        default: break;
        }
        // Pulling an edge past the opposite one gives a negative size, which normalized() turns
        // round: a left edge dragged to 60 with the right at 50 becomes 50 to 60.
        SetCurrent(r.normalized());
        setRect(m_CurrentRect);
        return;
    }
    if (m_HitZone != 9) {
        QGraphicsRectItem::mouseMoveEvent(event);
        return;
    }
    // Scene positions carry the canvas scale: at scale 2 a drag of 20 scene units moves the
    // rectangle by 10.
    const QPointF d = UnscalePoint(event->scenePos() - m_DragAnchor);
    if (m_CurrentRect.contains(UnscalePoint(event->scenePos())) && !m_Outside) {
        SetCurrent(MoveWithin(m_CurrentRect, d));
        setRect(m_CurrentRect);
        setCursor(Qt::ClosedHandCursor);
        QPointF target;
        if (AutoScrollTarget(event->scenePos(), &target)) {
            // The view scrolls inside this emission, so the flag must be up around it for
            // ScrollGate to catch the moves that come back.
            m_Scrolling = true;
            emit Scrolled(static_cast<int>(target.x()), static_cast<int>(target.y()));
            m_Scrolling = false;
        }
        return;
    }
    // Once the pointer has left the rectangle, the rectangle follows only on the axes whose band
    // the pointer is in. m_Outside stays set until both bands hold it again or the button is
    // released.
    m_Outside = true;
    const QPointF margin(minimumRect.width() / 4.0, minimumRect.height() / 4.0);
    QPointF follow;
    switch (TrackBands(r, margin, p)) {
    case 1: follow = QPointF(d.x(), 0); break;
    case 2: follow = QPointF(0, d.y()); break;
    case 3:
        m_Outside = false;
        follow = d;
        break;
    default: return;
    }
    setCursor(Qt::ClosedHandCursor);
    SetCurrent(MoveWithin(m_CurrentRect, follow));
    setRect(m_CurrentRect);
}

void CustomGraphicsRectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPointF down = event->buttonDownScreenPos(Qt::LeftButton);
        const QPointF up = event->screenPos();
        // A press and release at the same screen point is a click and commits nothing. Screen
        // positions are compared because scene positions also change when the canvas scrolls.
        if (down.x() != up.x() || down.y() != up.y()) {
            SetCurrent(Normalize(rect(), false));
            emit RectChanged(m_CurrentRect, m_Type);
        }
    } else {
        QGraphicsRectItem::mouseReleaseEvent(event);
    }
    m_Outside = false;
}

void CustomGraphicsRectItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*) {
    SetCurrent(boundsRect);
    emit RectChanged(boundsRect, m_Type);
}
