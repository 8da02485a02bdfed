/*
 * Keeps the preview's inputs and geometry and paints rulers, sheet, paper and selection outlines
 * in one pass. The Compute functions change only geometry_, while the picture's outlines live in
 * outlines_, which is toggled to imitate inverted drawing. Moving the outline therefore takes an
 * order: toggle the old rectangle off, change the geometry, toggle the new one on. The region
 * travels both ways between geometry_ and the shared WorkingParam, through LayoutPreviewArea and
 * UpdatePreviewLayout.
 */
#include "vazazu/scanctl/dialogs/PreviewPane.h"

#include "vazazu/scanctl/dialogs/PreviewRulers.h"

#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/SharedQueries.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The margins right and below the picture that repainting includes.
constexpr int kInvalidateRight = 21;
constexpr int kInvalidateBottom = 16;

}  // namespace

PreviewPane::PreviewPane(const PreviewControls& controls, QWidget* parent) : QWidget(parent), controls_(controls) {
    setFixedSize(controls.cornerWidth + controls.previewWidth + kInvalidateRight,
                 controls.cornerHeight + controls.previewHeight + kInvalidateBottom);
}

// Changes the stored sizes and the widget's own size, but not geometry_; the page keeps its old
// pixels until GetPreviewScale runs again.
void PreviewPane::setControls(const PreviewControls& controls) {
    controls_ = controls;
    setFixedSize(controls.cornerWidth + controls.previewWidth + kInvalidateRight,
                 controls.cornerHeight + controls.previewHeight + kInvalidateBottom);
}
void PreviewPane::setPaper(PreviewPaper paper) { paper_ = paper; }
void PreviewPane::setOverscanCode(int code) { overscanCode_ = code; }
void PreviewPane::setScanAreaShown(std::function<void()> shown) { scanAreaShown_ = std::move(shown); }

PreviewExtent PreviewPane::Extent() const { return GetPreviewExtent(model::ScannerType()); }

void PreviewPane::GetPreviewScale() { ComputePreviewScale(geometry_, controls_, Extent(), paper_); }

void PreviewPane::LayoutPreviewArea() {
    const WORD kind = GetAutoSizeSkewKind(WorkingParam);
    const bool wholePaper = overscanCode_ != 0 || kind == 4 || kind == 6;
    // Toggles off the outline standing at the first far corner. This must come before the geometry
    // changes, because ToggleOutline finds it by its exact coordinates; a rectangle not in the
    // list would be added instead.
    DrawPreviewCrosshair();
    ComputePreviewOutline(geometry_, controls_, paper_, wholePaper, WorkingParam);
    DrawPreviewCrosshair2();
}

void PreviewPane::UpdatePreviewLayout(bool resize) {
    RegionFromPreviewOutline(geometry_, controls_, Extent(), paper_, resize, WorkingParam);
    if (scanAreaShown_) scanAreaShown_();
}

void PreviewPane::GetPreviewFrameRect(PreviewRect* out) const {
    if (out != nullptr) *out = PreviewFrameRect(controls_);
}

void PreviewPane::InvalidatePreview() {
    PreviewRect r{};
    GetPreviewFrameRect(&r);
    // Starts at 0,0 rather than at the picture's corner, so the rulers above and left of it are
    // repainted too.
    update(QRect(0, 0, r.right + kInvalidateRight, r.bottom + kInvalidateBottom));
}

void PreviewPane::DrawPreviewFrame(QPainter& painter) const {
    if (IsPreviewSuppressed()) return;
    const PreviewGeometry& g = geometry_;
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    // Win32 rectangles exclude their right and bottom edges: a filled and
    // outlined rectangle covers left..right-1, top..bottom-1.
    auto rect = [](LONG l, LONG t, LONG r, LONG b) { return QRect(l, t, r - l - 1, b - t - 1); };
    // With left 10 and right 110 the QRect is 99 wide, and a one-pixel outline around it covers
    // columns 10 to 109.
    const QRect area = rect(g.AreaRect.left, g.AreaRect.top, g.AreaRect.right, g.AreaRect.bottom);
    painter.fillRect(area, Qt::white);
    painter.setBrush(QBrush(QColor(0x80, 0x80, 0x80), Qt::DiagCrossPattern));
    painter.drawRect(area);
    // A paper larger than the sheet area is cut at the area's right and bottom edges, so it does
    // not paint over the margins.
    const QRect page = rect(g.PageLeft, g.PageTop, std::min(g.PageRight, g.AreaRect.right),
                            std::min(g.PageBottom, g.AreaRect.bottom));
    painter.setBrush(Qt::white);
    painter.drawRect(page);
    painter.restore();
}

// Keeps at most one copy of a rectangle: the first call adds it, the second removes it, as two
// inversions cancel out.
void PreviewPane::ToggleOutline(const PreviewRect& outline) {
    auto same = [&](const PreviewRect& r) {
        return r.left == outline.left && r.top == outline.top && r.right == outline.right &&
               r.bottom == outline.bottom;
    };
    const auto it = std::find_if(outlines_.begin(), outlines_.end(), same);
    if (it != outlines_.end()) {
        outlines_.erase(it);
    } else {
        outlines_.push_back(outline);
    }
    update();
}

void PreviewPane::DrawPreviewCrosshair() {
    ToggleOutline({geometry_.SelLeft, geometry_.SelTop, geometry_.SelRight1, geometry_.SelBottom1});
}

void PreviewPane::DrawPreviewCrosshair2() {
    ToggleOutline({geometry_.SelLeft, geometry_.SelTop, geometry_.SelRight2, geometry_.SelBottom2});
}

void PreviewPane::RepaintPreview() {
    // Drops whatever was toggled before, so a DrawPreviewCrosshair2 right after this removes the
    // outline again.
    outlines_.assign(1, {geometry_.SelLeft, geometry_.SelTop, geometry_.SelRight2, geometry_.SelBottom2});
    InvalidatePreview();
}

void PreviewPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The outlines must come last, since the rulers and the sheet would paint over them. A
    // suppressed picture still gets its rulers.
    DrawPreview(painter, controls_);
    DrawPreviewFrame(painter);
    // The outlines invert what lies below them, so drawing one twice restores it.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    for (const PreviewRect& r : outlines_) {
        const QPoint points[5] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top},
                                  {r.left, r.top}};
        painter.drawPolyline(points, 5);
    }
}
