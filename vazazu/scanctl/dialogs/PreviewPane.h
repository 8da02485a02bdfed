// The preview picture of the main dialog as a widget the dialog embeds at
// its client origin: the hatched area of the largest sheet, the white
// paper and the inverted outline of the scan region. The dialog tells it
// the client sizes of its corner and frame controls, the current paper and
// whether the outline covers the whole paper, and is told when the region
// changed (its ShowScanAreaValues).
#pragma once

#include "vazazu/scanctl/dialogs/PreviewGeometry.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

class PreviewPane : public QWidget {
public:
    explicit PreviewPane(const PreviewControls& controls, QWidget* parent = nullptr);

    // Inputs the dialog keeps current.
    void setControls(const PreviewControls& controls);
    void setPaper(PreviewPaper paper);
    // The overscan code of the scan window; non-zero shows the whole paper.
    void setOverscanCode(int code);
    // Called after UpdatePreviewLayout wrote the region (ShowScanAreaValues).
    void setScanAreaShown(std::function<void()> shown);

    PreviewGeometry& geometry() { return geometry_; }

    // Lays the page out anew and selects the whole page.
    void GetPreviewScale();
    // Places the outline from the working record's region and redraws it.
    void LayoutPreviewArea();
    // Writes the working record's region from the outline, then shows it.
    void UpdatePreviewLayout(bool resize);
    // The picture's rectangle in dialog pixels.
    void GetPreviewFrameRect(PreviewRect* out) const;
    // Marks the picture and its margins for repainting.
    void InvalidatePreview();
    // Paints the picture (nothing when IsPreviewSuppressed).
    void DrawPreviewFrame(QPainter& painter) const;
    // Inverts the outline with the first or the second far corner: drawing
    // the same outline twice removes it. The picture shows every outline
    // drawn and not removed; laying the page out draws none, so the dialog
    // draws the whole-page outline after GetPreviewScale.
    void DrawPreviewCrosshair();
    void DrawPreviewCrosshair2();
    // Repaints the picture as the window's painting does: the inverted
    // drawings are gone and the outline shows the second far corner.
    void RepaintPreview();
    // The outlines now on the picture.
    const std::vector<PreviewRect>& outlines() const { return outlines_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ToggleOutline(const PreviewRect& outline);
    PreviewExtent Extent() const;

    PreviewControls controls_;
    PreviewPaper paper_{};
    int overscanCode_ = 0;
    std::function<void()> scanAreaShown_;
    PreviewGeometry geometry_;
    std::vector<PreviewRect> outlines_;  // inverted outlines now on the picture
};
