/*
 * Draws the caption strip and the tab row and turns mouse input on them into events. The strip
 * paints its colour, title and close bitmap into a pixmap when its size, title or palette changes,
 * and paintEvent just copies that pixmap. A click is a left press inside a button rectangle and a
 * release inside the same one; the strip then calls its sink, and RztTitleEventReceiver posts the
 * close command. The tabs are drawn directly at each paint, from the current index and the tab
 * under the mouse.
 */
#include "tools/fixguide/TitleBar.h"

#include "tools/fixguide/GuideIcons.h"
#include "tools/fixguide/GuideWindow.h"

#include "platform/ui/SystemMetrics.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace fixguide {

namespace {

// right and bottom lie just outside the rectangle: 2, 2, 18, 18 gives 16 by 16 pixels. A QRect
// built from two corner points would include the second corner.
QRect FromEdges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QSize(right - left, bottom - top)); }

int SmallCaptionButton() {
    const int size = plat::GetSystemMetrics(plat::SM_CXSMSIZE);
    return size > 0 ? size : 16;
}

}  // namespace

// Right means the strip's right-hand button, the close button; a press of the right mouse button
// doesn't lead here.
void RztTitleEventReceiver::OnRightButton() {
    if (main_) main_->PostCommand(kCloseCommand);
}

RztCustomCtrl::RztCustomCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(kCaptionStripId));
    // Loaded before the strip is sized, because sizing redraws it with bitmap157_.
    bitmap158_ = GuideBitmap(158);
    bitmap159_ = GuideBitmap(159);
    bitmap157_ = GuideBitmap(157);
    setGeometry(0, 0, parent ? parent->width() : 0, kCaptionStripHeight);
    show();
    // A window not shown yet gets its size event late: the size is taken now.
    OnSize(width(), height());
}

RztCustomCtrl::~RztCustomCtrl() = default;

void RztCustomCtrl::SetTitle(const QString& text) {
    title_ = text;
    Redraw();
}

void RztCustomCtrl::resizeEvent(QResizeEvent*) { OnSize(width(), height()); }

void RztCustomCtrl::OnSize(int cx, int cy) {
    const int s = SmallCaptionButton();
    leftButton_ = FromEdges(2, 2, s + 2, s + 2);
    // Always 13 by 11 pixels, as s only shifts it: with cx 400 and s 16 it spans 382 to 395.
    closeButton_ = FromEdges(cx - s - 2, 4, cx - s + 11, 15);
    cx_ = cx;
    cy_ = cy;
    // A pixmap with a zero side is null and can't be painted on, so each side is at least 1.
    buffer_ = QPixmap(std::max(cx, 1), std::max(cy, 1));
    Redraw();
}

void RztCustomCtrl::Redraw() {
    if (buffer_.isNull()) return;
    QPainter g(&buffer_);
    g.fillRect(QRect(0, 0, cx_, cy_), palette().color(QPalette::Active, QPalette::Highlight));
    QFont font("Arial");
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    font.setFixedPitch(true);
    g.setFont(font);
    g.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
    g.drawText(FromEdges(10, 0, cx_ + 10, cy_), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
    g.drawPixmap(closeButton_.topLeft(), bitmap157_);
    g.end();
    update();
}

void RztCustomCtrl::changeEvent(QEvent* event) {
    // New caption colours reach the strip with its palette.
    if (event->type() == QEvent::PaletteChange) Redraw();
    QWidget::changeEvent(event);
}

void RztCustomCtrl::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.drawPixmap(0, 0, buffer_, 0, 0, cx_, cy_);
}

void RztCustomCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    if (leftButton_.contains(at)) {
        which_ = 1;
    } else if (closeButton_.contains(at)) {
        which_ = 2;
    } else {
        return QWidget::mousePressEvent(event);
    }
    // Kept as a copy, so a resize during the press doesn't change where the release has to land.
    // The grab below brings that release here even when the mouse has left the strip.
    pressed_ = which_ == 1 ? leftButton_ : closeButton_;
    captured_ = true;
    grabMouse();
}

void RztCustomCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (!captured_) QWidget::mouseMoveEvent(event);
}

void RztCustomCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (!captured_) return QWidget::mouseReleaseEvent(event);
    releaseMouse();
    captured_ = false;
    if (pressed_.contains(event->position().toPoint())) {
        if (which_ == 1) pin_ = !pin_;
        Redraw();
        // The grab is already given up when the sink is called. update() still runs afterwards, so
        // a sink must not delete the strip during the call.
        if (sink_) {
            if (which_ == 1) sink_->OnLeftButton();
            if (which_ == 2) sink_->OnRightButton();
        }
    }
    update();
}

CRztTab::CRztTab(QWidget* parent) : QTabBar(parent) {
    setObjectName("1022");
    PreSubclassWindow();
}

void CRztTab::PreSubclassWindow() {
    // Flat buttons without separators.
    setDrawBase(false);
    setExpanding(false);
    // Without tracking, moves arrive only while a button is held, and hot_ would not follow the
    // mouse.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
}

QSize CRztTab::tabSizeHint(int index) const {
    // A text 30 pixels wide gives a tab of 60, one of 80 gives 96.
    return QSize(std::max(60, fontMetrics().horizontalAdvance(tabText(index)) + 16), height());
}

void CRztTab::mouseMoveEvent(QMouseEvent* event) {
    const int at = tabAt(event->position().toPoint());
    hot_ = at;
    if (at != -1) update();
    QTabBar::mouseMoveEvent(event);
}

void CRztTab::leaveEvent(QEvent* event) {
    hot_ = -1;
    update();
    QTabBar::leaveEvent(event);
}

void CRztTab::paintEvent(QPaintEvent*) {
    // No background erase: every tab is drawn over what is there.
    QPainter g(this);
    for (int i = 0; i < count(); ++i) DrawItem(g, tabRect(i), i == currentIndex(), i);
}

void CRztTab::DrawItem(QPainter& g, const QRect& rect, bool selected, int index) {
    if (selected)
        g.fillRect(rect, QColor(230, 230, 230));
    else if (index != hot_)
        g.fillRect(rect, palette().color(QPalette::Button));
    DrawItemFrame(g, rect, selected, index);
    g.setPen(palette().color(QPalette::ButtonText));
    g.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, tabText(index).left(255));
}

void CRztTab::DrawItemFrame(QPainter& g, const QRect& rect, bool selected, int index) {
    // Selection wins over hovering. A tab that isn't hot gets its frame in the button colour,
    // which paints over a hot frame drawn earlier.
    const bool hot = index == hot_ && !selected;
    const QColor topLeft = hot ? palette().color(QPalette::Disabled, QPalette::Text) : palette().color(QPalette::Button);
    const QColor bottomRight = hot ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button);
    const QRect r = rect.adjusted(0, 0, -1, -1);
    g.setPen(topLeft);
    g.drawLine(r.topLeft(), r.topRight());
    g.drawLine(r.topLeft(), r.bottomLeft());
    g.setPen(bottomRight);
    g.drawLine(r.bottomLeft(), r.bottomRight());
    g.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace fixguide
