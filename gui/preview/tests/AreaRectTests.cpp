// The area rectangle and the scene of the preview canvas driven by mouse
// events: hit zones, resizing, moving against the bounds and the visible
// part, and the rubber band of the create and marquee modes.
#include "gui/preview/CustomGraphicsRectItem.h"
#include "gui/preview/CustomGraphicsScene.h"
#include "gui/preview/tests/MouseDriver.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QRubberBand>

#include <vector>

namespace area_rect_tests {

namespace {

using previewtest::SceneMouse;

// The widget application exists before the scenes of a fixture.
struct WithApp {
    WithApp() { guitest::App(); }
};

class AreaRect : public ::testing::Test, WithApp {
protected:
    void SetUp() override {
        guitest::App();
        item = new CustomGraphicsRectItem(QRectF(0, 0, 100, 100), ScanningArea);
        scene.addItem(item);
        item->SetLimits(QRectF(0, 0, 50, 50), QRectF(0, 0, 1000, 800), 300, 4);
        item->SetTransform(QTransform(), 4);
        item->SetRect(QRectF(100, 100, 200, 150));
        item->SetEditable(true);
        QObject::connect(item, &CustomGraphicsRectItem::RectChanged,
                         [this](QRectF r, RectType t) { changes.push_back({r, t}); });
        QObject::connect(item, &CustomGraphicsRectItem::Scrolled,
                         [this](int x, int y) { scrolls.push_back(QPoint(x, y)); });
    }

    QGraphicsScene scene;
    CustomGraphicsRectItem* item = nullptr;
    SceneMouse mouse{&scene, {}, {}, {}, Qt::NoButton};
    std::vector<std::pair<QRectF, RectType>> changes;
    std::vector<QPoint> scrolls;
};

TEST_F(AreaRect, HitZonesAndTheirCursors) {
    struct Case {
        QPointF p;
        RectHitZone zone;
        Qt::CursorShape cursor;
    };
    // The rectangle runs from (100, 100) to (300, 250); tolerance 4 (the pen width).
    const Case cases[] = {
        {{99, 102}, 1, Qt::SizeFDiagCursor}, {{103, 249}, 3, Qt::SizeBDiagCursor}, {{101, 180}, 6, Qt::SizeHorCursor},
        {{302, 97}, 2, Qt::SizeBDiagCursor}, {{297, 253}, 4, Qt::SizeFDiagCursor}, {{300, 180}, 8, Qt::SizeHorCursor},
        {{200, 103}, 5, Qt::SizeVerCursor},  {{200, 251}, 7, Qt::SizeVerCursor},   {{104, 104}, 9, Qt::OpenHandCursor},
        {{96, 180}, 0, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        mouse.Hover(item, c.p);
        EXPECT_EQ(item->GetHitZone(), c.zone);
        EXPECT_EQ(item->hasCursor(), c.zone != 0);
        if (c.zone != 0) {
            EXPECT_EQ(item->cursor().shape(), c.cursor);
        }
    }
    // Without editing, hovering leaves the zone as it was.
    item->SetEditable(false);
    mouse.Hover(item, {200, 180});
    EXPECT_EQ(item->GetHitZone(), 0);
}

// Dragging the left edge across the right one flips the rectangle; the
// minimum size is enforced only when the drag is released.
TEST_F(AreaRect, AResizeFlipsAndGrowsToTheMinimumOnRelease) {
    mouse.Hover(item, {101, 180});
    ASSERT_EQ(item->GetHitZone(), 6);
    mouse.Press({101, 180});
    mouse.Move({200, 180});
    EXPECT_EQ(item->rect(), QRectF(200, 100, 100, 150));
    mouse.Move({320, 180});
    EXPECT_EQ(item->rect(), QRectF(300, 100, 20, 150));
    EXPECT_TRUE(changes.empty());
    mouse.Release({320, 180});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, QRectF(300, 100, 50, 150));
    EXPECT_EQ(changes[0].second, ScanningArea);
    // A corner dragged outside the bounds stops at them.
    changes.clear();
    item->SetRect(QRectF(100, 100, 200, 150));
    mouse.Hover(item, {299, 249});
    ASSERT_EQ(item->GetHitZone(), 4);
    mouse.Press({299, 249});
    mouse.Move({1200, 900});
    EXPECT_EQ(item->rect(), QRectF(100, 100, 900, 700));
    mouse.Release({1200, 900});
    EXPECT_EQ(changes.at(0).first, QRectF(100, 100, 900, 700));
}

// A move stops at the bounds; a pointer that left the rectangle takes it
// along again only a quarter of the minimum size inside its extent.
TEST_F(AreaRect, AMoveStopsAtTheBoundsAndWaitsForThePointerToComeBack) {
    item->SetVisibleSceneRect(QRectF(0, 0, 2000, 2000));
    mouse.Hover(item, {150, 150});
    ASSERT_EQ(item->GetHitZone(), 9);
    mouse.Press({150, 150});
    struct Step {
        double x;
        double left;
    };
    const Step steps[] = {{110, 60}, {70, 20}, {30, 0}, {-10, 0}, {5, 0}, {20, 15}, {40, 35}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        mouse.Move({s.x, 150});
        EXPECT_EQ(item->GetCurrentRect().left(), s.left);
        EXPECT_EQ(item->GetCurrentRect().size(), QSizeF(200, 150));
    }
    EXPECT_EQ(item->cursor().shape(), Qt::ClosedHandCursor);
    EXPECT_TRUE(scrolls.empty());
    mouse.Release({40, 150});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, QRectF(35, 100, 200, 150));
}

TEST_F(AreaRect, AMovePastTheVisiblePartAsksTheCanvasToScroll) {
    item->SetVisibleSceneRect(QRectF(0, 0, 400, 400));
    mouse.Hover(item, {150, 150});
    mouse.Press({150, 150});
    mouse.Move({290, 160});
    EXPECT_TRUE(scrolls.empty());
    mouse.Move({421.7, 160});
    EXPECT_EQ(item->GetCurrentRect().left(), 371.7);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0], QPoint(21, 0));  // pointer x less the visible width, truncated
    // A click without a drag reports nothing.
    mouse.Release({421.7, 160});
    changes.clear();
    mouse.Press({450, 160});
    mouse.Release({450, 160});
    EXPECT_TRUE(changes.empty());
    // A double click reports the whole allowed area.
    mouse.DoubleClick({450, 160});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, QRectF(0, 0, 1000, 800));
}

class PreviewScene : public ::testing::Test, WithApp {
protected:
    void SetUp() override {
        guitest::App();
        scene.SetImageSize(QSize(1000, 800));
        scene.SetLimits(QRectF(0, 0, 50, 50), QRectF(0, 0, 1000, 800));
        QTransform half;
        half.scale(0.5, 0.5);
        scene.SetMatrix(half);
        QObject::connect(&scene, &CustomGraphicsScene::RubberBandChanged, [this](QRectF r) { bands.push_back(r); });
        QObject::connect(&scene, &CustomGraphicsScene::OperationModeChanged,
                         [this](PreviewOperationMode m) { modes.push_back(m); });
    }
    void Escape() {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&scene, &key);
    }

    CustomGraphicsScene scene;
    SceneMouse mouse{&scene, {}, {}, {}, Qt::NoButton};
    std::vector<QRectF> bands;
    std::vector<PreviewOperationMode> modes;
};

// Scene positions are scaled by 0.5: the reported rectangles are unscaled.
TEST_F(PreviewScene, CreateModeMakesAnAreaAndReturnsToEditing) {
    scene.SetOperationMode(CreateRectMode);
    mouse.Press({10, 20});
    EXPECT_TRUE(scene.IsBanding());
    EXPECT_TRUE(scene.GetRubberBand()->isVisible());
    mouse.Move({110, 60});
    EXPECT_EQ(scene.GetRubberBand()->geometry(), QRect(SceneMouse::Screen({10, 20}), SceneMouse::Screen({110, 60})));
    mouse.Release({110, 60});
    EXPECT_EQ(bands, std::vector<QRectF>{QRectF(20, 40, 200, 80)});  // at least 50 x 50
    EXPECT_EQ(modes, std::vector<PreviewOperationMode>{EditRectMode});
    EXPECT_FALSE(scene.GetRubberBand()->isVisible());
    // A click without a drag goes back to editing without an area; a drag
    // upwards to the left is normalised and grown to the minimum.
    bands.clear();
    modes.clear();
    mouse.Press({30, 30});
    mouse.Release({30, 30});
    EXPECT_TRUE(bands.empty());
    EXPECT_EQ(modes, std::vector<PreviewOperationMode>{EditRectMode});
    mouse.Press({100, 100});
    mouse.Release({95, 90});
    EXPECT_EQ(bands, std::vector<QRectF>{QRectF(190, 180, 50, 50)});
    EXPECT_FALSE(scene.IsBanding());
}

TEST_F(PreviewScene, MarqueeNeedsBothAxesAndHasATenPixelMinimum) {
    scene.SetOperationMode(MarqueeZoomMode);
    mouse.Press({10, 10});
    mouse.Release({60, 10});  // no height on screen
    EXPECT_TRUE(bands.empty());
    mouse.Press({10, 10});
    mouse.Release({11.5, 11.5});  // 3 x 3 unscaled
    EXPECT_EQ(bands, std::vector<QRectF>{QRectF(20, 20, 10, 10)});
    mouse.Press({499, 399});
    mouse.Release({501, 401});  // at the bottom-right corner: pushed inside
    EXPECT_EQ(bands.back(), QRectF(990, 790, 10, 10));
    EXPECT_TRUE(modes.empty());  // the mode stays
    Escape();
    EXPECT_EQ(modes, std::vector<PreviewOperationMode>{MarqueeZoomMode});
    scene.SetOperationMode(CreateRectMode);
    Escape();
    EXPECT_EQ(modes.back(), EditRectMode);
}

// Without a mode and in hand mode the items get no mouse; in edit mode they do.
TEST_F(PreviewScene, OnlyEditModeHandsTheMouseToTheRectangles) {
    auto* item = new CustomGraphicsRectItem(QRectF(0, 0, 100, 100), ScanningArea);
    scene.addItem(item);
    item->SetRect(QRectF(0, 0, 100, 100));
    for (const int mode : {int(NoOperationMode), int(HandMode), int(CreateRectMode), int(EditRectMode)}) {
        SCOPED_TRACE(mode);
        scene.SetOperationMode(mode);
        mouse.Press({50, 50});
        EXPECT_EQ(scene.mouseGrabberItem() == item, mode == EditRectMode);
        mouse.Release({50, 50});
    }
    EXPECT_TRUE(bands.empty());
}

}  // namespace

}  // namespace area_rect_tests
