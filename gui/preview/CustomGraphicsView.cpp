/*
 * Shows the preview image with its area rectangle and grid, and translates between three
 * coordinate systems: the frame as callers give it, the display image after rotation, and the
 * scene, which is the display image times m_Scale. Changes of fit mode, magnification, limits or
 * widget size end in Relayout, which renews pixmap, transforms, scene rectangle, scroll position
 * and grid together. m_ScrollX and m_ScrollY hold the scroll position unscaled so that it survives
 * a change of scale. An image has to be loaded before limits or rectangles are set, because their
 * conversion uses its size and rotation.
 */
#include "gui/preview/CustomGraphicsView.h"

#include "gui/preview/CustomGraphicsScene.h"

#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QPen>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr double kMinScale = 0.01;
constexpr double kMaxScale = 10.0;

// Keeps the scale above zero, which the divisions by m_Scale rely on.
double Clamp(double s) { return s > kMaxScale ? kMaxScale : (s < kMinScale ? kMinScale : s); }

// QRectF's own four-number constructor takes a width and height, not a second corner.
QRectF Corners(double x1, double y1, double x2, double y2) { return QRectF(QPointF(x1, y1), QPointF(x2, y2)); }

}  // namespace

// W and H are the size of the displayed image, after rotation; rotation counts clockwise quarter
// turns. With rotation 1, W = 100 and H = 200, (10,20)-(50,60) becomes (40,10)-(80,50). A value
// outside 0 to 3 gives a null rectangle.
QRectF ToDisplayRect(int rotation, const QRectF& r, double W, double H) {
    const double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    switch (rotation) {
    case 0: return r;
    case 1: return Corners(W - b, l, W - t, rt);
    case 2: return Corners(W - rt, H - b, W - l, H - t);
    case 3: return Corners(t, H - rt, b, H - l);
    default: return QRectF();
    }
}

// Undoes ToDisplayRect when given the same W and H: with rotation 1 and W = 100, (40,10)-(80,50)
// comes back as (10, 100 - 80)-(50, 100 - 40), that is (10,20)-(50,60).
QRectF FromDisplayRect(int rotation, const QRectF& r, double W, double H) {
    const double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    switch (rotation) {
    case 0: return r;
    case 1: return Corners(t, W - rt, b, W - l);
    case 2: return Corners(W - rt, H - b, W - l, H - t);
    case 3: return Corners(H - b, l, H - t, rt);
    default: return QRectF();
    }
}

CustomGridItem::CustomGridItem() { SetLineColor(QColor(120, 120, 120, 128)); }

// Only adds lines, as children that go when the item is deleted, so it needs a fresh item;
// UpdateGrid makes one each time.
void CustomGridItem::Setup(const QRectF& area, double scale, int rotation, double res, int gridUnit) {
    m_Area = area;
    m_Scale = scale;
    m_Rotation = rotation;
    resolution = res;
    unit = gridUnit;
    UpdatePixelsPerUnit();
    const int W = static_cast<int>(area.width());
    const int H = static_cast<int>(area.height());
    const double s = 10.0 * TickStep(scale) * GetPixelsPerUnit();
    // A resolution of 0 gives no spacing and no grid.
    if (!(s > 0.0)) return;
    QPen pen(GetLineColor());
    pen.setCosmetic(true);
    const auto add = [this, &pen](double x1, double y1, double x2, double y2) {
        auto* line = new QGraphicsLineItem(x1, y1, x2, y2, this);
        line->setPen(pen);
    };
    // Lines are counted from the corner where the unrotated origin lands. With W = 250 and s = 100
    // they stand at 0, 100 and 200, or from the right at 250, 150 and 50; the extra line after the
    // loop closes the far side.
    const bool fromRight = rotation == 1 || rotation == 2;
    const bool fromBottom = rotation == 2 || rotation == 3;
    for (int k = 0; k * s <= W; ++k) {
        const double x = fromRight ? W - k * s : k * s;
        add(x, 0, x, H);
    }
    add(fromRight ? 0 : W, 0, fromRight ? 0 : W, H);
    for (int k = 0; k * s <= H; ++k) {
        const double y = fromBottom ? H - k * s : k * s;
        add(0, y, W, y);
    }
    add(0, fromBottom ? 0 : H, W, fromBottom ? 0 : H);
}

CustomGraphicsView::CustomGraphicsView(QWidget* parent)
    : QGraphicsView(parent), m_PixmapItem(new QGraphicsPixmapItem) {
    m_Scene = new CustomGraphicsScene(nullptr);
    m_Scene->addItem(m_PixmapItem);
    m_PixmapItem->setZValue(0);
    RebuildGridItem();
    connect(m_Scene, &CustomGraphicsScene::RubberBandChanged, this, &CustomGraphicsView::ChangeRubberBand);
    connect(m_Scene, &CustomGraphicsScene::OperationModeChanged, this, &CustomGraphicsView::SetOperationMode);
    setMouseTracking(true);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    m_ScrollX = horizontalScrollBar()->value();
    m_ScrollY = verticalScrollBar()->value();
    m_ScanningArea = new CustomGraphicsRectItem(QRectF(0, 0, 100, 100), ScanningArea);
    m_ScanningArea->setZValue(1);
    m_Scene->addItem(m_ScanningArea);
    connect(m_ScanningArea, &CustomGraphicsRectItem::RectChanged, this, &CustomGraphicsView::ChangeRect);
    connect(m_ScanningArea, &CustomGraphicsRectItem::Scrolled, this, &CustomGraphicsView::ScrollTo);
    // The barcode region is kept but never placed in the scene: nothing of
    // the program gives it a position.
    m_BarcodeRegion = new CustomGraphicsRectItem(QRectF(0, 0, 100, 100), BarcodeRegion);
    m_BarcodeRegion->setZValue(1);
    connect(m_BarcodeRegion, &CustomGraphicsRectItem::RectChanged, this, &CustomGraphicsView::ChangeRect);
    m_BarcodeRegion->hide();
}

// The items go before the scene, because a scene deletes the items still in it and the later
// deletes would hit them twice. They are deleted one by one since the barcode item, and the pixmap
// item after ClearImage, are not in the scene.
CustomGraphicsView::~CustomGraphicsView() {
    delete m_ScanningArea;
    delete m_BarcodeRegion;
    delete m_Image;
    delete m_Grid;
    delete m_PixmapItem;
    delete m_Scene;
}

QTransform CustomGraphicsView::Matrix() const { return QTransform::fromScale(m_Scale, m_Scale); }

void CustomGraphicsView::UpdatePenWidth() {
    // Keeps the outline about 4 pixels wide on screen: at scale 0.5 it is 8 units. Above 4 the
    // division would be cut to 0, so 1 is set; below 0.1 the width stops at 40.
    if (m_Scale < 0.1) m_PenWidth = 40;
    else if (m_Scale > 4.0) m_PenWidth = 1;
    else m_PenWidth = static_cast<int>(4.0 / m_Scale);
}

void CustomGraphicsView::SetScale(double scale) {
    m_Scale = Clamp(scale);
    UpdatePenWidth();
}

void CustomGraphicsView::SetSceneBounds(const QRectF& bounds) {
    m_SceneBounds = bounds;
    UpdatePenWidth();
}

QRectF CustomGraphicsView::ScaledSceneRect() const {
    // Room of one outline width on each side keeps a rectangle at the edge of the bounds fully
    // visible.
    const double p = m_PenWidth;
    const QRectF& b = m_SceneBounds;
    return Corners((b.left() - p) * m_Scale, (b.top() - p) * m_Scale, (b.right() + p) * m_Scale,
                   (b.bottom() + p) * m_Scale);
}

// A is the space and B what is to fit, whose sides must not be zero. For 800x600 against 1600x2400
// the ratios are 0.5 and 0.25: modes 1 and 4 take 0.25 to show it whole, 2 takes the width's 0.5,
// 3 the height's 0.25, and others keep the present scale.
double CustomGraphicsView::FitScale(const QRectF& A, const QRectF& B) const {
    const double rw = A.width() / B.width();
    const double rh = A.height() / B.height();
    double s = m_Scale;
    switch (m_FitMode) {
    case 1:
    case 4: s = rw < rh ? rw : rh; break;
    case 2: s = rw; break;
    case 3: s = rh; break;
    default: break;
    }
    return Clamp(s);
}

QRectF CustomGraphicsView::AvailableRect() const {
    const QRect v = rect();
    const int bar = verticalScrollBar()->isVisibleTo(this) ? verticalScrollBar()->width() : 0;
    const int barHeight = horizontalScrollBar()->isVisibleTo(this) ? horizontalScrollBar()->height() : 0;
    return QRectF(v.left() + m_Margin, v.top() + m_Margin, v.width() - bar - 2 * m_Margin,
                  v.height() - barHeight - 2 * m_Margin);
}

void CustomGraphicsView::SetScrollBars(double x, double y) {
    horizontalScrollBar()->setValue(static_cast<int>(x * m_Scale));
    verticalScrollBar()->setValue(static_cast<int>(y * m_Scale));
}

// The area rectangle tests the pointer against this during a move, so it has to be renewed after a
// scroll or layout.
void CustomGraphicsView::UpdateVisibleSceneRect() {
    const QRect v = viewport()->rect();
    m_ScanningArea->SetVisibleSceneRect(QRectF(mapToScene(v.topLeft()), mapToScene(v.bottomRight())));
}

void CustomGraphicsView::Relayout() {
    if (!m_Image) return;
    SetScale(FitScale(AvailableRect(), m_SceneBounds));
    const QTransform M = Matrix();
    if (m_Scale < 1.0 && m_Image->width() < 32768 && m_Image->height() < 32768) {
        // Scaled down once here with smooth filtering, not on every paint.
        m_PixmapItem->setPixmap(m_Image->transformed(M, Qt::SmoothTransformation));
        m_PixmapItem->setScale(1.0);
        m_PixmapItem->setTransformationMode(Qt::SmoothTransformation);
    } else {
        m_PixmapItem->setPixmap(*m_Image);
        m_PixmapItem->setTransformationMode(Qt::FastTransformation);
        m_PixmapItem->setScale(m_Scale);
    }
    m_Scene->SetMatrix(M);
    m_ScanningArea->SetTransform(M, m_PenWidth);
    m_BarcodeRegion->SetTransform(M, m_PenWidth);
    // New scene rectangles can move the scroll bars, and scrollContentsBy would then overwrite the
    // position that SetScrollBars is about to restore.
    m_SuppressTracking = true;
    const QRectF scaled = ScaledSceneRect();
    m_Scene->setSceneRect(QRectF(scaled.toRect()));
    setSceneRect(scaled);
    emit SceneRectChanged(scaled, m_Scale);
    SetScrollBars(m_ScrollX, m_ScrollY);
    m_SuppressTracking = false;
    // Read back, because the bars cut the value to whole steps and to their range.
    m_ScrollX = horizontalScrollBar()->value() / m_Scale;
    m_ScrollY = verticalScrollBar()->value() / m_Scale;
    emit ScrollBarChanged(m_ScrollX, m_ScrollY);
    UpdateGrid();
    m_Grid->setTransform(M);
    UpdateVisibleSceneRect();
}

double CustomGraphicsView::SetFitMode(int mode) {
    m_FitMode = mode;
    Relayout();
    return m_Scale;
}

void CustomGraphicsView::SetMagnification(double scale) {
    // With a fit mode left on, Relayout would compute the scale anew and discard this one.
    m_FitMode = 0;
    SetScale(scale);
    Relayout();
    emit ScaleChanged(m_Scale);
}

void CustomGraphicsView::ClearImage() {
    if (!m_Image) return;
    // Removing the item hands its ownership back to the view, which keeps it for the next
    // LoadImage.
    m_Scene->removeItem(m_PixmapItem);
    m_PixmapItem->setPixmap(QPixmap());
    delete m_Image;
    m_Image = nullptr;
}

// The old image and settings are given up before loading, so a false return leaves no image but
// the new rotation and resolution. On success there is no Relayout here: the scaled pixmap and the
// item transforms follow with the next layout, for example from SetAreaLimits or SetFitMode.
bool CustomGraphicsView::LoadImage(const QString& file, int rotation, double resolution, int gridUnit) {
    ClearImage();
    m_PreviousResolution = m_Resolution;
    m_GridUnit = gridUnit;
    m_Resolution = resolution;
    m_Rotation = rotation;
    auto* image = new QPixmap;
    if (!image->load(file)) {
        delete image;
        return false;
    }
    m_Image = image;
    m_SuppressTracking = true;
    m_ImageRect = QRectF(m_Image->rect());
    SetSceneBounds(m_ImageRect);
    m_PixmapItem->setPixmap(*m_Image);
    if (m_PixmapItem->scene() != m_Scene) m_Scene->addItem(m_PixmapItem);
    if (scene() != m_Scene) setScene(m_Scene);
    m_Scene->setSceneRect(m_SceneBounds);
    m_Scene->SetImageSize(m_Image->size());
    UpdateGrid();
    m_SuppressTracking = false;
    ApplyResolutionChange();
    return true;
}

void CustomGraphicsView::ApplyResolutionChange() {
    if (m_Resolution != m_PreviousResolution && m_Resolution > 0.0 && m_PreviousResolution > 0.0) {
        // The same part of the page stays on screen at the same size.
        SetScale(m_Scale * m_PreviousResolution / m_Resolution);
        // Going from 100 to 200 turns scale 1 into 0.5 and a scroll position of 30 into 60, which
        // is 30 on the bar both times.
        m_ScrollX *= m_Resolution / m_PreviousResolution;
        m_ScrollY *= m_Resolution / m_PreviousResolution;
    }
    m_SuppressTracking = true;
    SetScrollBars(static_cast<int>(m_ScrollX), static_cast<int>(m_ScrollY));
    m_SuppressTracking = false;
}

void CustomGraphicsView::SetAreaLimits(const QRectF& minimum, const QRectF& maximum, RectType type) {
    const double W = m_ImageRect.width(), H = m_ImageRect.height();
    const QRectF m = ToDisplayRect(m_Rotation, minimum, W, H);
    const QRectF M = ToDisplayRect(m_Rotation, maximum, W, H);
    m_Scene->SetLimits(m, M);
    SetSceneBounds(m_SceneBounds.united(M));
    if (CustomGraphicsRectItem* item = GetRectItem(type)) item->SetLimits(m, M, m_Resolution, m_PenWidth);
    Relayout();
    emit SceneRectChanged(ScaledSceneRect(), m_Scale);
}

CustomGraphicsRectItem* CustomGraphicsView::GetRectItem(RectType type) const {
    switch (type) {
    case ScanningArea: return m_ScanningArea;
    case BarcodeRegion: return m_BarcodeRegion;
    default: return nullptr;
    }
}

void CustomGraphicsView::SetRect(const QRectF& frameRect, RectType type) {
    CustomGraphicsRectItem* item = GetRectItem(type);
    if (!item) return;
    item->SetRect(ToDisplayRect(m_Rotation, frameRect, m_ImageRect.width(), m_ImageRect.height()));
    if (type == BarcodeRegion) {
        // Remembers that a position exists, so that SetBarcodeRegionVisible can show the region
        // later if it is disabled now.
        m_BarcodePlaced = true;
        item->setVisible(m_BarcodeEnabled);
    } else {
        item->show();
    }
}

void CustomGraphicsView::HideRect(RectType type) {
    CustomGraphicsRectItem* item = GetRectItem(type);
    if (!item) return;
    item->hide();
    if (type == BarcodeRegion) m_BarcodePlaced = false;
}

void CustomGraphicsView::ShowRect(RectType type) {
    if (type == ScanningArea) m_ScanningArea->show();
    else if (type == BarcodeRegion && m_BarcodeEnabled) m_BarcodeRegion->show();
}

void CustomGraphicsView::SetBarcodeRegionVisible(bool enabled) {
    m_BarcodeEnabled = enabled;
    m_BarcodeRegion->setVisible(m_BarcodePlaced && m_BarcodeEnabled);
}

void CustomGraphicsView::RebuildGridItem() {
    // A rebuild replaces the item and its lines, so visibility and colour are carried over to the
    // new one.
    const bool visible = m_Grid ? m_Grid->isVisible() : m_GridShown;
    delete m_Grid;  // leaves the scene with it
    m_Grid = new CustomGridItem;
    m_Grid->SetLineColor(m_GridColor);
    m_Grid->setVisible(visible);
    m_Scene->addItem(m_Grid);
}

void CustomGraphicsView::UpdateGrid() {
    // While the grid is hidden, changes of colour and unit are only stored. SetGridVisible sets
    // the flag first, so that this call builds the grid with them.
    if (!m_GridShown) return;
    RebuildGridItem();
    m_Grid->Setup(m_ImageRect, m_Scale, m_Rotation, m_Resolution, m_GridUnit);
    m_Grid->setTransform(Matrix());
    m_Grid->setZValue(2);
}

void CustomGraphicsView::SetGridVisible(bool shown) {
    m_GridShown = shown;
    UpdateGrid();
    m_Grid->setVisible(shown);
}

void CustomGraphicsView::SetGridColor(const QColor& colour) {
    m_GridColor = colour;
    UpdateGrid();
}

void CustomGraphicsView::SetGridUnit(int unit) {
    m_GridUnit = unit;
    UpdateGrid();
}

void CustomGraphicsView::ZoomToRect(const QRectF& r) {
    const QRectF available = AvailableRect();
    // Mode 4 serves to make FitScale fit both sides; mode 0 then keeps Relayout from changing the
    // result. An 800x600 space and a 200x100 region give 4 and 6, so the scale becomes 4.
    m_FitMode = 4;
    SetScale(FitScale(available, r));
    m_FitMode = 0;
    m_ScrollX = r.left();
    m_ScrollY = r.top();
    Relayout();
    emit ScaleChanged(m_Scale);
}

void CustomGraphicsView::SetOperationMode(PreviewOperationMode mode) {
    m_Mode = mode;
    m_Scene->SetOperationMode(mode);
    viewport()->unsetCursor();
    switch (mode) {
    case HandMode:
        setDragMode(QGraphicsView::ScrollHandDrag);
        m_ScanningArea->SetEditable(false);
        break;
    case EditRectMode:
        setDragMode(QGraphicsView::NoDrag);
        m_ScanningArea->SetEditable(true);
        // Edit mode is the one announced, as the scene can return to it by itself after a band or
        // Escape in create mode.
        emit OperationModeChanged(EditRectMode);
        viewport()->setCursor(Qt::ArrowCursor);
        break;
    case CreateRectMode:
        setDragMode(QGraphicsView::NoDrag);
        m_ScanningArea->SetEditable(false);
        setFocus();
        break;
    case MarqueeZoomMode:
        setDragMode(QGraphicsView::NoDrag);
        m_ScanningArea->SetEditable(false);
        break;
    default: break;
    }
}

void CustomGraphicsView::ChangeRect(QRectF rect, RectType type) {
    if (m_Mode != EditRectMode) return;
    emit RectChanged(FromDisplayRect(m_Rotation, rect, m_ImageRect.width(), m_ImageRect.height()), type);
}

void CustomGraphicsView::ChangeRubberBand(QRectF rect) {
    if (m_Mode == CreateRectMode) {
        emit RectChanged(FromDisplayRect(m_Rotation, rect, m_ImageRect.width(), m_ImageRect.height()), ScanningArea);
    } else if (m_Mode == MarqueeZoomMode) {
        ZoomToRect(rect);
    }
}

// Runs inside the item's Scrolled emission; moving the bars brings scrollContentsBy, which renews
// the visible rectangle for the next move.
void CustomGraphicsView::ScrollTo(int x, int y) { SetScrollBars(x, y); }

void CustomGraphicsView::mouseMoveEvent(QMouseEvent* event) {
    QGraphicsView::mouseMoveEvent(event);
    emit MouseMoved(mapToScene(event->position().toPoint()));
}

void CustomGraphicsView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    m_FitMode = 0;
    // One step in and one out cancel, except at the limits: 9 goes up to 10, not 11.25, and then
    // down to 8.
    SetScale(event->angleDelta().y() > 0 ? m_Scale * 1.25 : m_Scale / 1.25);
    Relayout();
    emit ScaleChanged(m_Scale);
    event->accept();
}

void CustomGraphicsView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    Relayout();
    emit ScaleChangedByResizeEvent(m_Scale);
}

void CustomGraphicsView::scrollContentsBy(int dx, int dy) {
    QGraphicsView::scrollContentsBy(dx, dy);
    // While a layout or load sets the bars itself, the stored position must stay as the target;
    // the signal below still carries that stored value.
    if (!m_SuppressTracking) {
        m_ScrollX = horizontalScrollBar()->value() / m_Scale;
        m_ScrollY = verticalScrollBar()->value() / m_Scale;
    }
    emit ScrollBarChanged(m_ScrollX, m_ScrollY);
    UpdateVisibleSceneRect();
}
