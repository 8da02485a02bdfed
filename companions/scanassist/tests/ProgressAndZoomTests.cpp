// The magnification box and the scanning progress window on their own,
// offscreen.
#include "companions/scanassist/CancelDialog.h"
#include "companions/scanassist/MagnificationComboBox.h"
#include "companions/scanassist/tests/WidgetTestSupport.h"

#include "gui/twsourcegui/widgets/ColorTheme.h"
#include "gui/twsourcegui/widgets/StyleSheets.h"
#include "platform/testsupport/WindowShot.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ZoomBoxTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
    static QString Checked(const MagnificationComboBox& box) {
        for (QAction* a : box.Actions())
            if (a && a->isChecked()) return a->text();
        return {};
    }
    static void Type(MagnificationComboBox& box, double percent) {
        box.SpinBox()->setValue(percent);
        emit box.SpinBox()->editingFinished();
    }
};

TEST_F(ZoomBoxTest, FormAndMenu) {
    MagnificationComboBox box;
    EXPECT_EQ(QSize(100, 26), box.ToolButton()->size());
    EXPECT_EQ(QPoint(16, 1), box.ToolButton()->pos());
    ASSERT_EQ(12, box.Actions().size());
    EXPECT_EQ(nullptr, box.Actions().back());
    EXPECT_EQ("10%", box.Actions().front()->text().toStdString());
    EXPECT_DOUBLE_EQ(10.0, box.Actions()[10]->data().toDouble());
    box.SpinBox()->setValue(0);
    EXPECT_DOUBLE_EQ(1.0, box.Value());  // the range starts at 1
}

// The split button takes the style sheet of the current colour theme: the
// styled look in theme 0, the platform's own (no sheet) in theme 1.
TEST_F(ZoomBoxTest, ToolButtonTakesTheColourThemesLook) {
    MagnificationComboBox styled;
    const QString sheet = styled.ToolButton()->styleSheet();
    EXPECT_EQ(StyleSheet(StyleSheetId::SplitToolButtonStyleSheet), sheet);
    EXPECT_TRUE(sheet.contains("QToolButton::menu-button{width:16px;height:26px;}")) << sheet.toStdString();
    ColorThemeIndex = 1;
    MagnificationComboBox plain;
    ColorThemeIndex = 0;
    EXPECT_TRUE(plain.ToolButton()->styleSheet().isEmpty());
}

TEST_F(ZoomBoxTest, TypingReportsANewValueOnce) {
    MagnificationComboBox box;
    box.SetFactor(1.0);
    QSignalSpy values(&box, &MagnificationComboBox::setValue);
    Type(box, 150);
    ASSERT_EQ(1, values.count());
    EXPECT_DOUBLE_EQ(1.5, values[0][0].toDouble());
    EXPECT_EQ("150%", Checked(box).toStdString());
    Type(box, 150);
    EXPECT_EQ(1, values.count());
    Type(box, 133);
    EXPECT_EQ(2, values.count());
    EXPECT_TRUE(Checked(box).isEmpty());
}

TEST_F(ZoomBoxTest, StepsFollowTheFixedMagnifications) {
    const struct {
        double percent;
        bool down;
        double expected;  // 0: no change, no signal
    } cases[] = {{10, true, 0}, {1000, false, 0}, {120, true, 1.0}, {120, false, 1.5}, {5, false, 0.1}};
    for (const auto& c : cases) {
        MagnificationComboBox box;
        box.SetFactor(c.percent / 100);
        QSignalSpy values(&box, &MagnificationComboBox::setValue);
        c.down ? box.StepDown() : box.StepUp();
        if (c.expected == 0) {
            EXPECT_EQ(0, values.count()) << c.percent;
            EXPECT_DOUBLE_EQ(c.percent, box.Value());
        } else {
            ASSERT_EQ(1, values.count()) << c.percent;
            EXPECT_DOUBLE_EQ(c.expected, values[0][0].toDouble());
            EXPECT_DOUBLE_EQ(c.expected * 100, box.Value());
        }
    }
}

TEST_F(ZoomBoxTest, MenuEntriesAndNotifiedFactors) {
    MagnificationComboBox box;
    QSignalSpy values(&box, &MagnificationComboBox::setValue);
    box.Actions()[2]->trigger();
    ASSERT_EQ(1, values.count());
    EXPECT_DOUBLE_EQ(0.5, values[0][0].toDouble());
    EXPECT_DOUBLE_EQ(50, box.Value());
    box.SetFactorAndNotify(4);
    EXPECT_DOUBLE_EQ(4, values[1][0].toDouble());
    EXPECT_EQ("400%", Checked(box).toStdString());
    box.SetFactorAndNotify(0.2667);
    EXPECT_NEAR(0.2667, values[2][0].toDouble(), 1e-9);
    EXPECT_TRUE(Checked(box).isEmpty());
    EXPECT_EQ(3, values.count());
}

TEST_F(ZoomBoxTest, EnglishInterfaceReadsADecimalPoint) {
    MagnificationComboBox box(nullptr, true);
    box.SetFactor(0.255);
    EXPECT_EQ("25.50%", box.SpinBox()->text().toStdString());
}

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

TEST_F(ProgressTest, ShowsNowScanningAndStaysOnEscape) {
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    CancelDialog dialog(&owner);
    EXPECT_EQ("Drevin IP", dialog.windowTitle().toStdString());
    EXPECT_EQ("Now Scanning", dialog.findChild<QLabel*>("label_Message")->text().toStdString());
    EXPECT_TRUE(dialog.windowFlags() & Qt::Tool);
    dialog.ShowProgress();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.findChild<QWidget*>("CancelButtonFrame")->isHidden());
    EXPECT_TRUE(dialog.findChild<QWidget*>("label_PageNo")->isHidden());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_TRUE(dialog.isVisible());
    plat::test::TakeWindowShot(&dialog, "scanassist_progress");
    dialog.HideProgress();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProgressTest, CentresOverItsOwnerWithinTheWorkArea) {
    QWidget owner;
    owner.show();
    const struct {
        int ownerLeft, ownerWidth;
        int areaLeft, areaRight;
        int expectedLeft;  // -1: centred
    } cases[] = {{100, 800, 0, 1920, -1}, {1700, 800, 0, 1920, 1920 - 250}, {-500, 300, 0, 1920, 0}};
    for (const auto& c : cases) {
        owner.setGeometry(c.ownerLeft, 100, c.ownerWidth, 400);
        CancelDialog::SetWorkAreaForTests(c.areaLeft, c.areaRight);
        CancelDialog dialog(&owner);
        dialog.ShowProgress();
        const QRect f = owner.frameGeometry();
        const int centred = f.left() + f.width() / 2 - dialog.width() / 2;
        EXPECT_EQ(c.expectedLeft < 0 ? centred : c.expectedLeft, dialog.x()) << c.ownerLeft;
        dialog.HideProgress();
    }
}

}  // namespace
