/*
 * Shows one loaded picture at a chosen zoom, through a single scene item that is replaced at each
 * load and zoom. LoadImage fills the pixmap, a fit method works out a factor from it, and Zoom
 * builds the item for that factor. The scroll position is remembered in unzoomed picture
 * coordinates, so it outlasts a change of zoom. Large views report their scrolling by signal, and
 * scrollContentsBy_Slot applies such a position to another view. The thumbnail subclass turns a
 * left click into a signal with its id.
 */
#include "companions/scanassist/CustomGraphicsViewAssist.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPixmapCache>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

CustomGraphicsViewAssist::CustomGraphicsViewAssist(QWidget* parent)
    : QGraphicsView(parent), scene(new QGraphicsScene(this)) {
    busyLabel = new QLabel(this);
    busyLabel->setFixedSize(32, 32);
    busyMovie = new QMovie(QStringLiteral(":/scanassist/Resources/32.gif"), QByteArray(), this);
    busyMovie->setSpeed(50);
    busyLabel->setMovie(busyMovie);
    busyLabel->hide();
}

// The item goes before the scene that may hold it. Deleting the children here is allowed, since
// each one leaves its parent's child list when it dies.
CustomGraphicsViewAssist::~CustomGraphicsViewAssist() {
    QPixmapCache::clear();
    DropItem();
    scene->clear();
    delete busyMovie;
    delete busyLabel;
    delete scene;
}

// The object name alone decides, so renaming one of these widgets changes how it zooms and
// scrolls.
bool CustomGraphicsViewAssist::IsLargeView() const {
    return objectName() == QLatin1String("CurrentGraphicsView") || objectName() == QLatin1String("OriginalGraphicsView");
}

// isHidden() looks at the label's own state, so the view counts as busy even while its window is
// not on screen.
bool CustomGraphicsViewAssist::IsBusy() const { return !busyLabel->isHidden(); }

// Must run before scene->clear(), which deletes the items still in the scene and would leave
// pixmapItem dangling.
void CustomGraphicsViewAssist::DropItem() {
    if (!pixmapItem) return;
    if (pixmapItem->scene()) pixmapItem->scene()->removeItem(pixmapItem);
    delete pixmapItem;
    pixmapItem = nullptr;
}

bool CustomGraphicsViewAssist::LoadImage(const QString& file) {
    busyLabel->hide();
    busyMovie->stop();
    // QPixmap::load may answer from the application-wide cache; emptying it makes a file rewritten
    // under the same path be read again.
    QPixmapCache::clear();
    DropItem();
    scene->clear();
    path = file;
    if (!pixmap.load(file)) {
        // After a failure the view is empty, path already names the new file, Zoom does nothing
        // and the fit factors are 1.0.
        pixmap = QPixmap();
        return false;
    }
    pixmapItem = new QGraphicsPixmapItem(pixmap);
    pixmapItem->setTransformationMode(Qt::SmoothTransformation);
    scene->addItem(pixmapItem);
    setScene(scene);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    return true;
}

// The pixmap itself is kept, so a later Zoom shows the picture again.
void CustomGraphicsViewAssist::ClearImage() {
    QPixmapCache::clear();
    DropItem();
    scene->clear();
}

void CustomGraphicsViewAssist::ShowBusy() {
    busyMovie->start();
    busyLabel->move((width() - busyLabel->width()) / 2, (height() - busyLabel->height()) / 2);
    busyLabel->show();
    busyLabel->raise();
}

void CustomGraphicsViewAssist::Zoom(double x) {
    if (pixmap.isNull() || x <= 0) return;
    if (pixmapItem && pixmapItem->scene()) scene->removeItem(pixmapItem);
    // Callers pass the same factor to both kinds of view; the reduction for thumbnails is made
    // here.
    if (!IsLargeView()) x *= thumbnailFactor;
    // Keeps scrollContentsBy from emitting or overwriting the remembered position while the scene
    // changes.
    zooming = true;
    delete pixmapItem;
    const double w = pixmap.width() * x, h = pixmap.height() * x;
    // Shrinking resamples the pixmap once: 2000 x 3000 at 0.25 becomes a 500 x 750 item. Enlarging
    // scales the item instead, which avoids holding a huge pixmap.
    if (x <= 1) {
        pixmapItem = new QGraphicsPixmapItem(
            pixmap.scaled(QSize(static_cast<int>(w), static_cast<int>(h)), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmapItem->setTransformationMode(Qt::SmoothTransformation);
    } else {
        pixmapItem = new QGraphicsPixmapItem(pixmap);
        pixmapItem->setTransformationMode(Qt::FastTransformation);
        pixmapItem->setScale(x);
    }
    scale = x;
    scene->setSceneRect(0, 0, w, h);
    scene->addItem(pixmapItem);
    setScene(scene);
    setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Needs the new scene rectangle, which sets the bars' ranges. A remembered 100 becomes 50 at
    // factor 0.5 and 200 at 2. If a bar clamps the value, the remembered one survives for the next
    // zoom.
    horizontalScrollBar()->setValue(static_cast<int>(scrollX * x));
    verticalScrollBar()->setValue(static_cast<int>(scrollY * x));
    zooming = false;
    show();
}

void CustomGraphicsViewAssist::scrollContentsBy(int dx, int dy) {
    if (IsLargeView()) {
        QGraphicsView::scrollContentsBy(dx, dy);
        // Only scrolling that did not come from the slot or from Zoom is reported; otherwise two
        // connected views would keep answering each other.
        if (!syncing && !zooming) emit scrollContentsBy_Signal(horizontalScrollBar()->value(), verticalScrollBar()->value());
    } else {
        QGraphicsView::scrollContentsBy(static_cast<int>(dx * thumbnailFactor), static_cast<int>(dy * thumbnailFactor));
    }
    viewport()->update();
    if (!zooming && scale > 0) {
        // Dividing by the scale gives picture coordinates: a bar at 50 with scale 0.5 stores 100.
        // Synchronised scrolling is stored too.
        scrollX = horizontalScrollBar()->value() / scale;
        scrollY = verticalScrollBar()->value() / scale;
    }
}

void CustomGraphicsViewAssist::scrollContentsBy_Slot(int x, int y) {
    syncing = true;
    if (IsLargeView()) {
        horizontalScrollBar()->setValue(x);
        verticalScrollBar()->setValue(y);
    } else {
        horizontalScrollBar()->setValue(static_cast<int>(x * thumbnailFactor));
        verticalScrollBar()->setValue(static_cast<int>(y * thumbnailFactor));
    }
    syncing = false;
}

// Takes the item out of the scene, so the picture stays away until Zoom or LoadImage adds one
// again. Without a pixmap it returns false and leaves w and h unset.
bool CustomGraphicsViewAssist::FitSizes(double* w, double* h) {
    if (pixmap.isNull()) return false;
    if (pixmapItem && pixmapItem->scene()) scene->removeItem(pixmapItem);
    *w = width() - verticalScrollBar()->width();
    *h = height() - horizontalScrollBar()->height();
    return true;
}

double CustomGraphicsViewAssist::FitPageFactor() {
    double w, h;
    if (!FitSizes(&w, &h)) return 1.0;
    // The smaller ratio lets the whole picture fit: 800 x 600 of room for 1600 x 2400 gives 0.5
    // and 0.25, so 0.25.
    return std::min(w / pixmap.width(), h / pixmap.height());
}

double CustomGraphicsViewAssist::FitWidthFactor() {
    double w, h;
    return FitSizes(&w, &h) ? w / pixmap.width() : 1.0;
}

double CustomGraphicsViewAssist::FitHeightFactor() {
    double w, h;
    return FitSizes(&w, &h) ? h / pixmap.height() : 1.0;
}

CustomGraphicsViewSumbnail::CustomGraphicsViewSumbnail(QWidget* parent) : CustomGraphicsViewAssist(parent) {}

void CustomGraphicsViewSumbnail::mousePressEvent(QMouseEvent* event) {
    // An id outside 0 to 8 stays silent. The base handler is not called, so a press starts no drag
    // in the view.
    if (event->button() == Qt::LeftButton && id >= 0 && id <= 8) emit Clicked(id);
}

// Ignoring the event passes it on to the parent widget, and the thumbnail does not scroll by
// itself.
void CustomGraphicsViewSumbnail::wheelEvent(QWheelEvent* event) { event->ignore(); }
