// The canvas of the preview window: the preview image zoomed and scrolled,
// the scanning-area rectangle, an optional grid and the rubber band of the
// create and marquee tools. It converts between frame coordinates (pixels of
// the unrotated preview image) and display coordinates (pixels of the
// displayed, possibly rotated image) and reports its scale, scene rectangle,
// scroll position, pointer and rectangle changes by signal.
#pragma once

#include "gui/preview/CustomGraphicsRectItem.h"
#include "gui/preview/PreviewGeometry.h"
#include "gui/preview/PreviewTypes.h"

#include <QGraphicsItemGroup>
#include <QGraphicsView>

class CustomGraphicsScene;
class QGraphicsPixmapItem;
class QPixmap;

// Frame rectangle to display rectangle and back, for an image rotation; W
// and H are the displayed image's width and height. A null rectangle for a
// rotation outside 0-3.
TWSOURCEGUI_API QRectF ToDisplayRect(int rotation, const QRectF& rect, double W, double H);
TWSOURCEGUI_API QRectF FromDisplayRect(int rotation, const QRectF& rect, double W, double H);

// The grid overlay: one line per major ruler division, counted from the
// corner where the unrotated image's top-left lies.
class TWSOURCEGUI_API CustomGridItem : public QGraphicsItemGroup,
                                       public RulerCoefficient,
                                       public CustomColors,
                                       public QtDebugString {
public:
    CustomGridItem();
    // Draws the grid over area (display coordinates) for the scale.
    void Setup(const QRectF& area, double scale, int rotation, double resolution, int unit);

private:
    QRectF m_Area;
    double m_Scale = 1.0;
    int m_Rotation = 0;
};

class TWSOURCEGUI_API CustomGraphicsView : public QGraphicsView, public QtDebugString {
    Q_OBJECT
public:
    explicit CustomGraphicsView(QWidget* parent = nullptr);
    ~CustomGraphicsView() override;

    // Loads an image file (format from the file); false when it cannot be
    // read, the canvas then stays empty. Callers lay out afterwards.
    bool LoadImage(const QString& file, int rotation, double resolution, int gridUnit);
    void ClearImage();
    // Lays out for the viewport and the scale; nothing without an image.
    void Relayout();
    // Stores the fit mode and lays out; returns the scale.
    double SetFitMode(int mode);
    void SetMagnification(double scale);
    double GetScale() const { return m_Scale; }
    // Frame-coordinate limits of an area rectangle: the smallest and largest area.
    void SetAreaLimits(const QRectF& minimum, const QRectF& maximum, RectType type);
    // Places a rectangle given in frame coordinates and shows it.
    void SetRect(const QRectF& frameRect, RectType type);
    void HideRect(RectType type);
    void ShowRect(RectType type);
    void SetBarcodeRegionVisible(bool enabled);
    CustomGraphicsRectItem* GetRectItem(RectType type) const;
    void SetGridVisible(bool shown);
    void SetGridColor(const QColor& colour);
    QColor GetGridColor() const { return m_GridColor; }
    void SetGridUnit(int unit);
    // Fits the display rectangle r into the available area and scrolls to it.
    void ZoomToRect(const QRectF& r);

    // The scale that fits bounds B into the available rectangle A in the
    // current fit mode (0.01 to 10).
    double FitScale(const QRectF& A, const QRectF& B) const;
    // The part of the viewport the image is fitted into.
    QRectF AvailableRect() const;

    bool HasImage() const { return m_Image != nullptr; }
    int GetFitMode() const { return m_FitMode; }
    int GetPenWidth() const { return m_PenWidth; }
    int GetOperationMode() const { return m_Mode; }
    int GetRotation() const { return m_Rotation; }
    double GetResolution() const { return m_Resolution; }
    QPointF GetScroll() const { return QPointF(m_ScrollX, m_ScrollY); }
    QRectF GetImageRect() const { return m_ImageRect; }
    QRectF GetSceneBounds() const { return m_SceneBounds; }
    CustomGraphicsScene* GetScene() const { return m_Scene; }
    CustomGridItem* GetGridItem() const { return m_Grid; }
    QGraphicsPixmapItem* GetPixmapItem() const { return m_PixmapItem; }

signals:
    void RectChanged(QRectF rect, RectType type);
    void ScaleChanged(double scale);
    void ScaleChangedByResizeEvent(double scale);
    void SceneRectChanged(QRectF rect, double scale);
    void ScrollBarChanged(double x, double y);
    void MouseMoved(QPointF position);
    void OperationModeChanged(PreviewOperationMode mode);

public slots:
    void SetOperationMode(PreviewOperationMode mode);
    void ChangeRubberBand(QRectF rect);
    void ChangeRect(QRectF rect, RectType type);
    void ScrollTo(int x, int y);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void SetScale(double scale);
    void SetSceneBounds(const QRectF& bounds);
    void UpdatePenWidth();
    QRectF ScaledSceneRect() const;
    QTransform Matrix() const;
    void ApplyResolutionChange();
    void UpdateGrid();
    void RebuildGridItem();
    void UpdateVisibleSceneRect();
    void SetScrollBars(double x, double y);

    CustomGraphicsRectItem* m_ScanningArea;
    CustomGraphicsRectItem* m_BarcodeRegion;
    QPixmap* m_Image = nullptr;
    CustomGraphicsScene* m_Scene;
    double m_Scale = 1.0;
    int m_FitMode = 1;
    int m_PenWidth = 4;
    int m_Margin = 5;
    QGraphicsPixmapItem* m_PixmapItem;
    CustomGridItem* m_Grid = nullptr;
    QRectF m_ImageRect{0, 0, 100, 100};
    QRectF m_SceneBounds{0, 0, 100, 100};
    int m_Rotation = 0;
    double m_Resolution = 300.0;
    int m_GridUnit = 2;
    double m_ScrollX = 0.0;
    double m_ScrollY = 0.0;
    bool m_SuppressTracking = false;
    bool m_GridShown = false;
    bool m_BarcodeEnabled = false;
    bool m_BarcodePlaced = false;
    QColor m_GridColor{120, 120, 120, 128};
    double m_PreviousResolution = 300.0;
    int m_Mode = NoOperationMode;
};
