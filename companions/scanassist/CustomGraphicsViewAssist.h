// The graphics views of the assisted-scan window: CustomGraphicsViewAssist
// shows one image file at a chosen scale, keeps its scroll position in image
// pixels across zooms, scrolls in step with a partner view and shows a busy
// animation while an image is awaited ("OriginalGraphicsView" and
// "CurrentGraphicsView"); CustomGraphicsViewSumbnail is a candidate
// thumbnail that knows its grid position and reports left clicks
// ("GraphicsView0" to "GraphicsView8").
#pragma once

#include <QGraphicsView>
#include <QPixmap>
#include <QString>

#include <cstdint>

class QGraphicsPixmapItem;
class QGraphicsScene;
class QLabel;
class QMovie;

class CustomGraphicsViewAssist : public QGraphicsView {
    Q_OBJECT
public:
    explicit CustomGraphicsViewAssist(QWidget* parent = nullptr);
    ~CustomGraphicsViewAssist() override;

    // Loads the image file and shows it whole; false (and an empty view)
    // when it cannot be read.
    bool LoadImage(const QString& file);
    // Empties the scene while a new image is awaited.
    void ClearImage();
    // Runs the busy animation in the middle of the view until the next image.
    void ShowBusy();
    QString Path() const { return path; }

    // Fit factors for the view's size less its scroll bars; 1.0 without an
    // image. They take the image out of the scene; the following Zoom puts
    // it back.
    double FitPageFactor();
    double FitWidthFactor();
    double FitHeightFactor();

    void SetThumbnailFactor(double factor) { thumbnailFactor = factor; }
    double ThumbnailFactor() const { return thumbnailFactor; }
    double Scale() const { return scale; }
    bool HasImage() const { return !pixmap.isNull(); }
    // One of the two large views (by object name).
    bool IsLargeView() const;
    bool IsBusy() const;

signals:
    void Clicked(int index);
    void scrollContentsBy_Signal(int x, int y);

public slots:
    void Zoom(double factor);
    void scrollContentsBy_Slot(int x, int y);

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    void DropItem();
    bool FitSizes(double* width, double* height);

    QPixmap pixmap;
    QString path;
    QGraphicsPixmapItem* pixmapItem = nullptr;
    QGraphicsScene* scene;
    bool syncing = false;
    double thumbnailFactor = 1.0;
    double scale = 1.0;
    double scrollX = 0.0;
    double scrollY = 0.0;
    bool zooming = false;
    QLabel* busyLabel;
    QMovie* busyMovie;
};

class CustomGraphicsViewSumbnail : public CustomGraphicsViewAssist {
    Q_OBJECT
public:
    explicit CustomGraphicsViewSumbnail(QWidget* parent = nullptr);

    void SetId(int position) { id = position; }
    int Id() const { return id; }
    void SetLimits(int horizontal, int vertical) {
        horizontalLimit = horizontal;
        verticalLimit = vertical;
    }
    int HorizontalLimit() const { return horizontalLimit; }
    int VerticalLimit() const { return verticalLimit; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int32_t id = 10;  // not placed yet
    int32_t horizontalLimit = 1;
    int32_t verticalLimit = 1;
};
