// The preview canvas and its rulers, offscreen: frame and display
// coordinates by rotation, scale limits and pen widths, fitting, zooming,
// resolution changes, the grid and the ruler ticks and labels.
#include "gui/preview/CustomGraphicsScene.h"
#include "gui/preview/CustomGraphicsView.h"
#include "gui/preview/RulerView.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include <string>
#include <vector>

namespace canvas_tests {

namespace {

// A white page of the size as a BMP file in a fresh folder.
QString PageFile(int width, int height, const std::string& name = "page.bmp") {
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    const QString file = QString::fromStdString(plat::test::MakeTempDir() + "/" + name);
    page.save(file, "BMP");
    return file;
}

// W and H are the extents of the page as displayed, after the rotation. With them rotation 1 maps
// a frame point to (W - y, x), rotation 2 to (W - x, H - y) and rotation 3 to (y, H - x). For
// rotation 1 the frame's y range 20 to 220 becomes x from 1000 - 220 = 780 to 1000 - 20 = 980,
// while its x range 10 to 110 becomes y.
TEST(DisplayRect, RotationsAreInverseToEachOther) {
    const double W = 1000, H = 800;
    const QRectF frame(QPointF(10, 20), QPointF(110, 220));
    struct Case {
        int rotation;
        QRectF display;
    };
    const Case cases[] = {
        {0, frame},
        {1, QRectF(QPointF(780, 10), QPointF(980, 110))},
        {2, QRectF(QPointF(890, 580), QPointF(990, 780))},
        {3, QRectF(QPointF(20, 690), QPointF(220, 790))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        EXPECT_EQ(ToDisplayRect(c.rotation, frame, W, H), c.display);
        EXPECT_EQ(FromDisplayRect(c.rotation, c.display, W, H), frame);
    }
    // Rotations outside 0 to 3 have no mapping, and both directions answer with a null rectangle.
    EXPECT_TRUE(ToDisplayRect(4, frame, W, H).isNull());
    EXPECT_TRUE(FromDisplayRect(-1, frame, W, H).isNull());
}

// Gives each test its own shown view of 600 x 400 without an image, so a test loads a page before
// it checks scales or scrolling.
class Canvas : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is constructed.
        guitest::App();
        view = std::make_unique<CustomGraphicsView>();
        // With both scroll bars always present, the space left for the page does not change with
        // the scale, and the fit results can be computed from fixed sizes.
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->resize(600, 400);
        view->show();
    }
    // Sends one wheel notch (120 units in Qt) with Ctrl held. It goes to the viewport because a
    // scroll area receives its wheel events there.
    void Wheel(bool up) {
        QWheelEvent e(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, up ? 120 : -120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &e);
    }

    std::unique_ptr<CustomGraphicsView> view;
};

TEST_F(Canvas, ScalesAreClampedAndThePenFollowsThem) {
    ASSERT_TRUE(view->LoadImage(PageFile(1000, 800), 0, 300, 2));
    QSignalSpy scales(view.get(), &CustomGraphicsView::ScaleChanged);
    struct Case {
        double asked, scale;
        int pen;
    };
    // Scales are held between 0.01 and 10. The expected pen widths are 4 divided by the scale,
    // held between 1 and 40: 4 / 0.5 = 8, 4 / 0.05 = 80 becomes 40, and 4 / 8 = 0.5 becomes 1.
    const Case cases[] = {{0.05, 0.05, 40}, {0.5, 0.5, 8}, {4, 4, 1}, {8, 8, 1}, {0.001, 0.01, 40}, {25, 10, 1}, {1, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        view->SetMagnification(c.asked);
        EXPECT_DOUBLE_EQ(view->GetScale(), c.scale);
        EXPECT_EQ(view->GetPenWidth(), c.pen);
        // A magnification chosen directly leaves no fit mode in force.
        EXPECT_EQ(view->GetFitMode(), 0);
        EXPECT_EQ(scales.takeLast().at(0).toDouble(), c.scale);
    }
    // Below scale 1 the pixmap is scaled down once; above, the item scales.
    view->SetMagnification(0.5);
    EXPECT_EQ(view->GetPixmapItem()->pixmap().width(), 500);
    EXPECT_EQ(view->GetPixmapItem()->scale(), 1.0);
    view->SetMagnification(2);
    EXPECT_EQ(view->GetPixmapItem()->pixmap().width(), 1000);
    EXPECT_EQ(view->GetPixmapItem()->scale(), 2.0);
    // Ctrl+wheel steps by 1.25.
    view->SetMagnification(1.0);
    Wheel(true);
    EXPECT_DOUBLE_EQ(view->GetScale(), 1.25);
    Wheel(true);
    EXPECT_DOUBLE_EQ(view->GetScale(), 1.5625);
    // Starting again from 1 keeps the step down independent of the steps up: one notch down
    // divides by 1.25, which gives 0.8.
    view->SetMagnification(1.0);
    Wheel(false);
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.8);
}

// FitScale takes the available area first and the rectangle to fit second. Mode 2 uses the width
// ratio alone, so 200 / 100 = 2 whether the height is 50 or 900. Mode 3 uses the height ratio, 50
// / 100 = 0.5, and mode 1 the smaller of the two, so that the whole rectangle fits.
TEST_F(Canvas, FitModesChooseTheirRatio) {
    ASSERT_TRUE(view->LoadImage(PageFile(100, 100), 0, 300, 2));
    view->SetFitMode(2);
    EXPECT_DOUBLE_EQ(view->FitScale(QRectF(0, 0, 200, 50), QRectF(0, 0, 100, 100)), 2.0);
    EXPECT_DOUBLE_EQ(view->FitScale(QRectF(0, 0, 200, 900), QRectF(0, 0, 100, 100)), 2.0);
    view->SetFitMode(3);
    EXPECT_DOUBLE_EQ(view->FitScale(QRectF(0, 0, 200, 50), QRectF(0, 0, 100, 100)), 0.5);
    view->SetFitMode(1);
    EXPECT_DOUBLE_EQ(view->FitScale(QRectF(0, 0, 200, 50), QRectF(0, 0, 100, 100)), 0.5);
    // The ratio here would be 50000, but fitting obeys the same upper limit of 10 as a
    // magnification set directly.
    EXPECT_DOUBLE_EQ(view->FitScale(QRectF(0, 0, 200000, 50000), QRectF(0, 0, 1, 1)), 10.0);
    // The whole page fitted into the view less its scroll bars and margins.
    const QRectF available = view->AvailableRect();
    EXPECT_EQ(available.width(), 600 - view->verticalScrollBar()->width() - 10);
    // SetFitMode returns the scale it arrived at. The page is 100 pixels on both sides, so the
    // shorter side of the available area decides.
    EXPECT_DOUBLE_EQ(view->SetFitMode(1), std::min(available.width(), available.height()) / 100.0);
}

TEST_F(Canvas, AnUnreadableFileShowsNothing) {
    // A good page is loaded first, so that the failed load has an image to remove.
    ASSERT_TRUE(view->LoadImage(PageFile(100, 100), 0, 300, 2));
    const std::string bad = plat::test::MakeTempDir() + "/bad.bmp";
    ASSERT_TRUE(plat::test::WriteFile(bad, "not an image"));
    EXPECT_FALSE(view->LoadImage(QString::fromStdString(bad), 1, 150, 0));
    EXPECT_FALSE(view->HasImage());
    // The pixmap item outlives the failed load but belongs to no scene. Rotation and resolution
    // already hold the values passed with the file that could not be read.
    EXPECT_EQ(view->GetPixmapItem()->scene(), nullptr);
    EXPECT_EQ(view->GetRotation(), 1);
    EXPECT_EQ(view->GetResolution(), 150);
    EXPECT_FALSE(view->LoadImage(QString::fromStdString(plat::test::MakeTempDir() + "/missing.bmp"), 0, 300, 2));
}

// A page at half the resolution keeps the same part of it on screen at the
// same size: the scale doubles, the scroll position halves.
TEST_F(Canvas, AResolutionChangeKeepsThePageInPlace) {
    // Both pages measure 10 inches: 3000 pixels at 300 dpi and 1500 at 150 dpi. On screen each is
    // 1500 pixels wide, 3000 x 0.5 and 1500 x 1.0, which is wider than the view and leaves room to
    // scroll.
    ASSERT_TRUE(view->LoadImage(PageFile(3000, 3000), 0, 300, 2));
    view->SetMagnification(0.5);
    view->ScrollTo(400, 600);
    EXPECT_EQ(view->GetScroll(), QPointF(400, 600));
    ASSERT_TRUE(view->LoadImage(PageFile(1500, 1500), 0, 150, 2));
    EXPECT_DOUBLE_EQ(view->GetScale(), 1.0);
    // GetScroll counts unscaled image pixels. 400 at scale 0.5 and 200 at scale 1.0 are the same
    // 200 pixels on screen, the value the scroll bar shows below.
    EXPECT_EQ(view->GetScroll(), QPointF(200, 300));
    view->Relayout();
    EXPECT_EQ(view->horizontalScrollBar()->value(), 200);
    EXPECT_EQ(view->GetScroll(), QPointF(200, 300));
}

TEST_F(Canvas, RectanglesTravelBetweenFrameAndDisplay) {
    // The file holds the page as displayed, 1000 x 800. With rotation 1 the frame is therefore 800
    // wide and 1000 high, which is why the area limits below have their sides swapped.
    ASSERT_TRUE(view->LoadImage(PageFile(1000, 800), 1, 300, 2));
    view->SetFitMode(1);
    view->SetAreaLimits(QRectF(0, 0, 300, 300), QRectF(0, 0, 800, 1000), ScanningArea);
    view->SetRect(QRectF(QPointF(10, 20), QPointF(110, 220)), ScanningArea);
    CustomGraphicsRectItem* area = view->GetRectItem(ScanningArea);
    EXPECT_EQ(area->rect(), QRectF(QPointF(780, 10), QPointF(980, 110)));
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(area->boundsRect, QRectF(0, 0, 1000, 800));
    std::vector<QRectF> reported;
    QObject::connect(view.get(), &CustomGraphicsView::RectChanged, [&](QRectF r, RectType t) {
        if (t == ScanningArea) reported.push_back(r);
    });
    // Only edit mode passes a change of the rectangle on, in frame coordinates.
    view->SetOperationMode(HandMode);
    view->ChangeRect(QRectF(QPointF(780, 10), QPointF(980, 110)), ScanningArea);
    EXPECT_TRUE(reported.empty());
    view->SetOperationMode(EditRectMode);
    view->ChangeRect(QRectF(QPointF(780, 10), QPointF(980, 110)), ScanningArea);
    EXPECT_EQ(reported, std::vector<QRectF>{QRectF(QPointF(10, 20), QPointF(110, 220))});
    // A band drawn in create mode is a new scanning area.
    view->SetOperationMode(CreateRectMode);
    // Back in the frame, y is 1000 - x and x is the display's y: the band's x from 500 to 1000
    // gives y from 0 to 500, and its y from 0 to 400 gives x.
    view->ChangeRubberBand(QRectF(QPointF(500, 0), QPointF(1000, 400)));
    EXPECT_EQ(reported.back(), QRectF(QPointF(0, 0), QPointF(400, 500)));
    // The barcode region shows only while enabled and placed.
    CustomGraphicsRectItem* barcode = view->GetRectItem(BarcodeRegion);
    // Two conditions must hold together: SetRect places the region and SetBarcodeRegionVisible
    // enables it. HideRect takes the placement away, so enabling it again does not bring it back.
    view->SetRect(QRectF(0, 0, 50, 50), BarcodeRegion);
    EXPECT_FALSE(barcode->isVisible());
    view->SetBarcodeRegionVisible(true);
    EXPECT_TRUE(barcode->isVisible());
    view->HideRect(BarcodeRegion);
    view->SetBarcodeRegionVisible(true);
    EXPECT_FALSE(barcode->isVisible());
    EXPECT_EQ(view->GetRectItem(static_cast<RectType>(5)), nullptr);
}

TEST_F(Canvas, ModesSetDraggingEditingAndTheMarqueeZooms) {
    ASSERT_TRUE(view->LoadImage(PageFile(1000, 800), 0, 300, 2));
    view->SetFitMode(1);
    QSignalSpy modes(view.get(), &CustomGraphicsView::OperationModeChanged);
    CustomGraphicsRectItem* area = view->GetRectItem(ScanningArea);
    struct Case {
        PreviewOperationMode mode;
        QGraphicsView::DragMode drag;
        bool editable, active;
    };
    // The order matters: marquee mode comes last and is still set when the band is drawn below, so
    // that band zooms instead of creating an area.
    const Case cases[] = {{HandMode, QGraphicsView::ScrollHandDrag, false, false},
                          {EditRectMode, QGraphicsView::NoDrag, true, true},
                          {CreateRectMode, QGraphicsView::NoDrag, false, true},
                          {MarqueeZoomMode, QGraphicsView::NoDrag, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        view->SetOperationMode(c.mode);
        EXPECT_EQ(view->dragMode(), c.drag);
        EXPECT_EQ(area->IsEditable(), c.editable);
        EXPECT_EQ(view->GetScene()->IsActive(), c.active);
    }
    ASSERT_EQ(modes.count(), 1);  // edit mode only
    // The marquee fits its rectangle and scrolls to its corner.
    QSignalSpy scales(view.get(), &CustomGraphicsView::ScaleChanged);
    view->ChangeRubberBand(QRectF(200, 100, 100, 100));
    const QRectF available = view->AvailableRect();
    const double expected = std::min(available.width(), available.height()) / 100.0;
    EXPECT_DOUBLE_EQ(view->GetScale(), expected);
    EXPECT_EQ(view->GetFitMode(), 0);
    ASSERT_EQ(scales.count(), 1);
    // Scroll bars hold whole screen pixels, so the position may be off by up to one of them, which
    // is 1 / scale in image pixels.
    EXPECT_NEAR(view->GetScroll().x(), 200, 1.0 / expected);
    EXPECT_NEAR(view->GetScroll().y(), 100, 1.0 / expected);
}

TEST_F(Canvas, TheGridStartsWhereTheUnrotatedImageBegins) {
    for (const int rotation : {0, 1, 2, 3}) {
        SCOPED_TRACE(rotation);
        ASSERT_TRUE(view->LoadImage(PageFile(1000, 800), rotation, 300, 2));
        view->SetMagnification(1.0);  // pixels: one line per 100 pixels
        view->SetGridVisible(true);
        std::vector<double> xs, ys;
        for (QGraphicsItem* child : view->GetGridItem()->childItems()) {
            // The cast relies on the grid item having line items as its only children. Equal x at
            // both ends marks a vertical line.
            const QLineF l = static_cast<QGraphicsLineItem*>(child)->line();
            if (l.x1() == l.x2()) xs.push_back(l.x1());
            else ys.push_back(l.y1());
        }
        // Lines from 0 to 1000 in steps of 100 are 11, and from 0 to 800 they are 9; the grid has
        // one more on each axis.
        ASSERT_EQ(xs.size(), 12u);
        ASSERT_EQ(ys.size(), 10u);
        // The frame's origin lies at the top right for rotation 1, at the bottom right for 2 and
        // at the bottom left for 3, matching ToDisplayRect.
        const bool fromRight = rotation == 1 || rotation == 2, fromBottom = rotation == 2 || rotation == 3;
        EXPECT_EQ(xs.front(), fromRight ? 1000 : 0);
        EXPECT_EQ(xs[1], fromRight ? 900 : 100);
        EXPECT_EQ(ys.front(), fromBottom ? 800 : 0);
        EXPECT_EQ(view->GetGridItem()->zValue(), 2);
        EXPECT_TRUE(view->GetGridItem()->isVisible());
    }
    view->SetGridVisible(false);
    EXPECT_FALSE(view->GetGridItem()->isVisible());
}

// A horizontal ruler for a 600 x 900 image, unrotated, at 300 dpi and in inches (unit 1). It
// starts hidden, so a test must show it before it can expect ticks.
class Ruler : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        ruler = std::make_unique<RulerView>();
        ruler->resize(400, 30);
        ruler->SetOrientation(0);
        ruler->SetRulerColor(Qt::black);
        ruler->SetUp(QSize(600, 900), 0, 300, 1);
    }
    QStringList Labels() const {
        QStringList texts;
        for (const auto* label : ruler->GetLabels()) texts << label->text();
        return texts;
    }

    std::unique_ptr<RulerView> ruler;
};

TEST_F(Ruler, TicksAndLabelsByUnit) {
    ruler->SetRulerVisible(true);
    ruler->SetSceneRect(QRectF(0, 0, 300, 450), 0.5);
    // Inches at 300 dpi and scale 0.5: a tick every 0.05 inch (15 image pixels), a label every half inch.
    ASSERT_EQ(ruler->GetTicks().size(), 41 + 5);
    EXPECT_EQ(Labels(), QStringList({"0.0", "0.5", "1.0", "1.5", "2.0"}));
    EXPECT_DOUBLE_EQ(ruler->GetTicks()[1]->line().x1(), 15);
    EXPECT_DOUBLE_EQ(ruler->GetLabels()[1]->pos().x(), (0.5 + 0.025) * 300);
    // The cross size: the widget's 30 pixels are 60 unscaled; minor ticks from 0.7 of it.
    EXPECT_FLOAT_EQ(ruler->GetTicks()[1]->line().y1(), 0.7f * 60);
    // The label is enlarged by 1 / 0.5 to cancel the view's scale, so its text keeps its size on
    // screen.
    EXPECT_EQ(ruler->GetLabels()[0]->scale(), 2.0);
    // Millimetres: a tick every millimetre, labels every ten.
    ruler->SetUnit(0);
    // 600 pixels at 300 dpi are 50.8 mm, so 50 is the last label that fits.
    EXPECT_EQ(Labels(), QStringList({"0", "10", "20", "30", "40", "50"}));
    ruler->SetUnit(2);
    EXPECT_EQ(Labels().first(), "0");
    EXPECT_EQ(Labels().at(1), "200");
}

TEST_F(Ruler, RotationMovesTheOrigin) {
    ruler->SetUp(QSize(600, 900), 1, 300, 1);
    ruler->SetRulerVisible(true);
    ruler->SetSceneRect(QRectF(0, 0, 300, 450), 0.5);
    EXPECT_DOUBLE_EQ(ruler->GetTicks()[0]->line().x1(), 600);  // 0 at the right edge
    // The label offset of 0.025 inch, 7.5 pixels, stays to the right of the tick even when the
    // axis counts from the right edge.
    EXPECT_DOUBLE_EQ(ruler->GetLabels()[0]->pos().x(), 600 + 0.025 * 300);
    RulerView vertical;
    vertical.resize(40, 400);
    vertical.SetOrientation(1);
    vertical.SetUp(QSize(600, 900), 1, 300, 1);
    vertical.SetRulerVisible(true);
    vertical.SetSceneRect(QRectF(0, 0, 300, 450), 0.5);
    EXPECT_DOUBLE_EQ(vertical.GetTicks()[0]->line().y1(), 0);  // 0 at the top
    EXPECT_DOUBLE_EQ(vertical.GetLabels()[1]->pos().y(), (0.5 + 0.025) * 300);
}

TEST_F(Ruler, HiddenRulersDrawNothingUntilShown) {
    ruler->SetSceneRect(QRectF(0, 0, 300, 450), 0.5);
    ruler->SetUnit(0);
    ruler->SetRulerColor(Qt::blue);
    EXPECT_TRUE(ruler->GetTicks().isEmpty());
    // Showing the ruler draws it from the scene rectangle, unit and colour it was given while
    // hidden.
    ruler->SetRulerVisible(true);
    EXPECT_FALSE(ruler->GetTicks().isEmpty());
    EXPECT_EQ(ruler->GetTicks()[0]->pen().color(), QColor(Qt::blue));
    // A scale below 0.01 is ignored.
    ruler->SetSceneRect(QRectF(0, 0, 3, 4), 0.005);
    // The refused call changes neither value: the visible rectangle is still 300 x 450 divided by
    // 0.5.
    EXPECT_EQ(ruler->GetScale(), 0.5);
    EXPECT_EQ(ruler->GetVisibleRect(), QRectF(0, 0, 600, 900));
    // An image narrower than a pixel leaves the ruler empty.
    ruler->ClearItems();
    ruler->SetUp(QSize(0, 900), 0, 300, 1);
    ruler->Refresh();
    EXPECT_TRUE(ruler->GetTicks().isEmpty());
    // The wheel is left to the parent.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Marked as accepted beforehand, so that the false checked afterwards cannot be just the
    // starting value.
    wheel.setAccepted(true);
    QApplication::sendEvent(ruler->viewport(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    // The marker follows the pointer along the axis.
    ruler->SetMarkerPosition(QPointF(123, 45));
    EXPECT_EQ(ruler->GetMarker()->pos(), QPointF(123, 0));
}

}  // namespace

}  // namespace canvas_tests
