/*
 * Draws a ruler as graphics items in its own scene and keeps it in step with the canvas. The
 * setters that change the ticks store their value and call Rebuild, which throws the old ticks and
 * labels away and makes new ones, while SetUp only stores. Geometry is held in unscaled image
 * pixels, and the scale of the item group turns it into scene coordinates. The marker line stays
 * outside that group, so it survives a rebuild. SetOrientation has to run before
 * SetRulerVisible(true), because it creates the marker and resets the shown flag that Rebuild
 * checks.
 */
#include "gui/preview/RulerView.h"

#include "gui/twsourcegui/widgets/ColorTheme.h"

#include <QGraphicsItemGroup>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Theme 0: a plain grey ruler whose scroll bars show no handles or arrows.
const char kRulerStyleSheet[] =
    "QGraphicsView{background-color: rgb(220,220,220);}"
    "QScrollBar{background-color: rgb(220,220,220);border: none;}"
    "QScrollBar::handle{background: transparent;border: none;}"
    "QScrollBar::add-line, QScrollBar::sub-line{background: none;border: none;}"
    "QScrollBar::up-arrow, QScrollBar::down-arrow, QScrollBar::left-arrow, QScrollBar::right-arrow{image: none;}"
    "QScrollBar::add-page, QScrollBar::sub-page{background: none;}";

// A cosmetic pen keeps its width on screen whatever the group's scale, so ticks do not thicken as
// the canvas zooms in.
QPen Cosmetic(const QColor& colour) {
    QPen pen(colour);
    pen.setCosmetic(true);
    return pen;
}

}  // namespace

RulerView::RulerView(QWidget* parent) : QGraphicsView(parent), m_Scene(new QGraphicsScene(this)) {
    setMouseTracking(true);
    setScene(m_Scene);
    m_Group = new QGraphicsItemGroup;
    m_Scene->addItem(m_Group);
    m_ScrollPosition = verticalScrollBar()->value();
    // The theme is read once here, so a later change of ColorThemeIndex does not restyle an
    // existing ruler.
    if (ColorThemeIndex == 0) setStyleSheet(kRulerStyleSheet);
}

RulerView::~RulerView() {
    // The scene is a child of this view and still alive here, so the items can leave it as they
    // are deleted and it will not delete them again.
    ClearItems();
    delete m_Marker;
}

void RulerView::SetOrientation(int orientation) {
    m_Orientation = orientation;
    delete m_Marker;
    if (orientation == 0) {
        m_Marker = new QGraphicsLineItem(0, 0, 0, height());
        // The bar across the ruler's axis stays as a spacer but cannot be dragged.
        verticalScrollBar()->setEnabled(false);
    } else {
        m_Marker = new QGraphicsLineItem(0, 0, width(), 0);
        horizontalScrollBar()->setEnabled(false);
    }
    m_Marker->setPen(Cosmetic(m_MarkerColor));
    m_Scene->addItem(m_Marker);
    m_Shown = false;
}

void RulerView::SetUp(const QSize& imageSize, int rotation, double res, int rulerUnit) {
    resolution = res;
    m_Rotation = rotation;
    unit = rulerUnit;
    UpdatePixelsPerUnit();
    m_ImageRect = QRectF(0, 0, imageSize.width(), imageSize.height());
    m_VisibleRect = m_ImageRect;
}

void RulerView::SetSceneRect(const QRectF& sceneRect, double scale) {
    if (scale < 0.01) return;
    m_Scale = scale;
    // Dividing by the scale gives image pixels: a scene rectangle 1000 wide at scale 0.5 is stored
    // as 2000. Rebuild multiplies it back.
    m_VisibleRect = QRectF(sceneRect.topLeft() / scale, sceneRect.bottomRight() / scale);
    Rebuild();
}

void RulerView::SetScrollPosition(double x, double y) {
    if (m_Orientation == 0) {
        // Kept in image pixels so that Rebuild can restore the position at a new scale; 200 at
        // scale 0.5 puts the bar at 100.
        m_ScrollPosition = x;
        horizontalScrollBar()->setValue(static_cast<int>(x * m_Scale));
    } else {
        m_ScrollPosition = y;
        verticalScrollBar()->setValue(static_cast<int>(y * m_Scale));
    }
}

void RulerView::SetMarkerPosition(const QPointF& p) {
    if (!m_Marker) return;
    if (m_Orientation == 0) {
        m_MarkerPosition = p.x();
        m_Marker->setPos(p.x(), 0);
    } else {
        m_MarkerPosition = p.y();
        m_Marker->setPos(0, p.y());
    }
    m_Marker->show();
    // The group keeps the default Z value of 0, so the marker is drawn over ticks and labels even
    // after a rebuild adds a new group.
    m_Marker->setZValue(1);
}

void RulerView::SetUnit(int rulerUnit) {
    unit = rulerUnit;
    UpdatePixelsPerUnit();
    Rebuild();
}

void RulerView::SetRulerColor(const QColor& colour) {
    m_RulerColor = colour;
    Rebuild();
}

void RulerView::SetMarkerColor(const QColor& colour) {
    m_MarkerColor = colour;
    if (m_Marker) m_Marker->setPen(Cosmetic(colour));
    Rebuild();
}

void RulerView::SetRulerVisible(bool shown) {
    m_Shown = shown;
    // When hiding, Rebuild returns at once and the old items stay until the next rebuild or
    // ClearItems.
    Rebuild();
    setVisible(shown);
}

void RulerView::ClearItems() {
    // Ticks and labels are children of the group and must go before it; deleting the group first
    // would destroy them and leave both lists with dangling pointers.
    qDeleteAll(m_Ticks);
    qDeleteAll(m_Labels);
    m_Ticks.clear();
    m_Labels.clear();
    if (m_Group) {
        // removeItem hands ownership back from the scene, so the group is deleted here.
        m_Scene->removeItem(m_Group);
        delete m_Group;
        m_Group = nullptr;
    }
}

void RulerView::Rebuild() {
    if (!m_Shown || m_ImageRect.width() < 1) return;
    ClearItems();
    m_Group = new QGraphicsItemGroup;
    m_Scene->addItem(m_Group);
    const bool horizontal = m_Orientation == 0;
    const int W = static_cast<int>(m_ImageRect.width());
    const int H = static_cast<int>(m_ImageRect.height());
    const double cross = horizontal ? height() : width();
    // The ruler's thickness in image pixels, cut to a whole number. A height of 30 at scale 0.5
    // gives 60, which the group's scale shrinks back to 30.
    const double T = static_cast<int>(static_cast<float>(cross / m_Scale));
    // A reversed axis counts from its far end, so value 0 lies at L.
    const bool reversed = horizontal ? (m_Rotation == 1 || m_Rotation == 2) : (m_Rotation == 2 || m_Rotation == 3);
    const double L = horizontal ? W : H;

    m_Group->setScale(m_Scale);
    const QRectF& v = m_VisibleRect;
    const QRectF rulerRect = horizontal ? QRectF(v.left() * m_Scale, 0, v.width() * m_Scale, height())
                                        : QRectF(0, v.top() * m_Scale, width(), v.height() * m_Scale);
    m_Scene->setSceneRect(rulerRect);
    setSceneRect(rulerRect);
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    // Set after the scene rectangle, since that determines the bar's range and setValue clamps to
    // it.
    bar->setValue(static_cast<int>(m_ScrollPosition * m_Scale));

    const double s = TickStep(m_Scale);
    const double c = GetPixelsPerUnit();
    // The loops below advance by s * c and would never pass L if it were 0; the negated test also
    // catches NaN.
    if (!(s * c > 0.0)) return;  // no spacing (a resolution of 0): no ticks
    // With T = 60, minor ticks run from 42 to 60, major ones from 12 to 60, and labels start at 6.
    const double minorFrom = 0.7f * T, majorFrom = 0.2f * T, labelAt = 0.1f * T;
    const QPen pen = Cosmetic(m_RulerColor);
    const auto line = [&](double along, double from) {
        auto* tick = horizontal ? new QGraphicsLineItem(along, from, along, T, m_Group)
                                : new QGraphicsLineItem(from, along, T, along, m_Group);
        tick->setPen(pen);
        m_Ticks.append(tick);
    };
    // With s * c = 10 and L = 1000 this draws 101 ticks, k = 0 to 100, both ends included.
    for (int k = 0; k * s * c <= L; ++k) line(reversed ? L - k * s * c : k * s * c, minorFrom);
    const QFont labelFont = font();
    for (int j = 0; 10 * j * s * c <= L; ++j) {
        const double value = 10 * j * s;
        line(reversed ? L - value * c : value * c, majorFrom);
        // Half a minor step is added to the position in both directions of counting, so the label
        // sits just after its major tick.
        const double along = reversed ? L - (value - s / 2) * c : (value + s / 2) * c;
        auto* label = new QGraphicsSimpleTextItem(FormatLabel(value), m_Group);
        label->setFont(labelFont);
        label->setPen(QPen(m_RulerColor));
        // Cancels the group's scale, so the text keeps its size at every zoom.
        label->setScale(1.0 / m_Scale);
        label->setPos(horizontal ? QPointF(along, labelAt) : QPointF(labelAt, along));
        m_Labels.append(label);
    }
}

void RulerView::mouseMoveEvent(QMouseEvent* event) { QGraphicsView::mouseMoveEvent(event); }

// An ignored wheel event goes on to the parent; the ruler must not scroll by itself and drift away
// from the canvas.
void RulerView::wheelEvent(QWheelEvent* event) { event->ignore(); }

void RulerView::scrollContentsBy(int dx, int dy) {
    // Movement across the ruler's axis is dropped, so its ticks cannot slide out of the narrow
    // strip.
    if (m_Orientation == 0) QGraphicsView::scrollContentsBy(dx, 0);
    else QGraphicsView::scrollContentsBy(0, dy);
}
