// The assisted-scan image views offscreen: loading, zoom that keeps the spot
// in view, scroll synchronisation without echo, fit factors, thumbnails'
// clicks and the busy animation.
#include "companions/scanassist/CustomGraphicsViewAssist.h"
#include "companions/scanassist/tests/WidgetTestSupport.h"

#include "platform/testsupport/TestSupport.h"

#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class ImageViewTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
    // A PNG page of the given size with a known gradient.
    QString Page(int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
        const QString path = QString::fromStdString(plat::test::MakeTempDir("img") + "/page.png");
        image.save(path);
        return path;
    }
    static void Large(CustomGraphicsViewAssist& v, const char* name) {
        v.setObjectName(name);
        v.resize(400, 300);
        v.setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        v.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        v.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        v.show();
    }
};

TEST_F(ImageViewTest, LoadsAnImageAndReportsAnUnreadableFile) {
    CustomGraphicsViewAssist view;
    Large(view, "OriginalGraphicsView");
    ASSERT_TRUE(view.LoadImage(Page(60, 40)));
    EXPECT_TRUE(view.HasImage());
    EXPECT_EQ(1u, view.QGraphicsView::scene()->items().size());
    EXPECT_FALSE(view.LoadImage("/no/such/page.png"));
    EXPECT_FALSE(view.HasImage());
    EXPECT_TRUE(view.QGraphicsView::scene()->items().isEmpty());
    EXPECT_EQ("/no/such/page.png", view.Path().toStdString());
    view.Zoom(2);  // nothing to zoom
    EXPECT_DOUBLE_EQ(1.0, view.FitPageFactor());
}

TEST_F(ImageViewTest, ZoomKeepsTheImagePointAtTheTopLeft) {
    CustomGraphicsViewAssist view;
    Large(view, "CurrentGraphicsView");
    ASSERT_TRUE(view.LoadImage(Page(2000, 3000)));
    view.Zoom(0.5);
    view.horizontalScrollBar()->setValue(100);
    view.verticalScrollBar()->setValue(200);
    const QPointF before = view.mapToScene(0, 0) / 0.5;
    view.Zoom(2.0);
    EXPECT_EQ(400, view.horizontalScrollBar()->value());
    EXPECT_EQ(800, view.verticalScrollBar()->value());
    const QPointF after = view.mapToScene(0, 0) / 2.0;
    EXPECT_NEAR(before.x(), after.x(), 1.0);
    EXPECT_NEAR(before.y(), after.y(), 1.0);
    view.Zoom(0);  // refused
    EXPECT_DOUBLE_EQ(2.0, view.Scale());
}

TEST_F(ImageViewTest, LargeViewsScrollInStepWithoutEcho) {
    CustomGraphicsViewAssist original, current;
    Large(original, "OriginalGraphicsView");
    Large(current, "CurrentGraphicsView");
    const QString page = Page(1200, 1600);
    ASSERT_TRUE(original.LoadImage(page));
    ASSERT_TRUE(current.LoadImage(page));
    original.Zoom(1);
    current.Zoom(1);
    QObject::connect(&original, &CustomGraphicsViewAssist::scrollContentsBy_Signal, &current,
                     &CustomGraphicsViewAssist::scrollContentsBy_Slot);
    QObject::connect(&current, &CustomGraphicsViewAssist::scrollContentsBy_Signal, &original,
                     &CustomGraphicsViewAssist::scrollContentsBy_Slot);
    QSignalSpy echoes(&current, &CustomGraphicsViewAssist::scrollContentsBy_Signal);
    QSignalSpy sent(&original, &CustomGraphicsViewAssist::scrollContentsBy_Signal);
    original.horizontalScrollBar()->setValue(150);
    original.verticalScrollBar()->setValue(250);
    EXPECT_EQ(150, current.horizontalScrollBar()->value());
    EXPECT_EQ(250, current.verticalScrollBar()->value());
    EXPECT_EQ(2, sent.count());
    EXPECT_EQ(0, echoes.count());
}

TEST_F(ImageViewTest, FitFactorsLeaveRoomForTheScrollBars) {
    CustomGraphicsViewAssist view;
    Large(view, "OriginalGraphicsView");
    view.resize(1016, 816);
    view.verticalScrollBar()->setFixedWidth(16);
    view.horizontalScrollBar()->setFixedHeight(16);
    ASSERT_TRUE(view.LoadImage(Page(2000, 3000)));
    EXPECT_NEAR(0.2667, view.FitPageFactor(), 1e-4);
    EXPECT_NEAR(0.5, view.FitWidthFactor(), 1e-4);
    EXPECT_NEAR(0.2667, view.FitHeightFactor(), 1e-4);
    view.Zoom(view.FitPageFactor());
    EXPECT_EQ(1u, view.QGraphicsView::scene()->items().size());
}

TEST_F(ImageViewTest, ThumbnailsReportClicksOncePlacedAndIgnoreTheWheel) {
    CustomGraphicsViewSumbnail thumb;
    thumb.setObjectName("GraphicsView3");
    thumb.resize(120, 160);
    thumb.show();
    QSignalSpy clicks(&thumb, &CustomGraphicsViewAssist::Clicked);
    auto click = [&](Qt::MouseButton button) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), thumb.mapToGlobal(QPointF(10, 10)), button,
                          button, Qt::NoModifier);
        QApplication::sendEvent(thumb.viewport(), &press);
    };
    click(Qt::LeftButton);
    EXPECT_EQ(0, clicks.count());  // id 10: not placed yet
    thumb.SetId(3);
    click(Qt::RightButton);
    click(Qt::LeftButton);
    ASSERT_EQ(1, clicks.count());
    EXPECT_EQ(3, clicks[0][0].toInt());
    ASSERT_TRUE(thumb.LoadImage(Page(400, 600)));
    thumb.SetThumbnailFactor(0.25);
    thumb.Zoom(1);
    EXPECT_DOUBLE_EQ(0.25, thumb.Scale());
    const int before = thumb.verticalScrollBar()->value();
    QWheelEvent wheel(QPointF(10, 10), thumb.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(thumb.viewport(), &wheel);
    EXPECT_EQ(before, thumb.verticalScrollBar()->value());
    EXPECT_EQ(1, thumb.HorizontalLimit());
}

TEST_F(ImageViewTest, BusyAnimationRunsUntilTheNextImage) {
    CustomGraphicsViewAssist view;
    Large(view, "CurrentGraphicsView");
    const QString page = Page(50, 50);
    ASSERT_TRUE(view.LoadImage(page));
    view.ClearImage();
    EXPECT_TRUE(view.QGraphicsView::scene()->items().isEmpty());
    view.ShowBusy();
    EXPECT_TRUE(view.IsBusy());
    ASSERT_TRUE(view.LoadImage(page));
    EXPECT_FALSE(view.IsBusy());
}

}  // namespace
