// The registry helper against the registry store, and the spin edit and
// tree list on offscreen widgets: stepping and limits, key repeat with its
// acceleration, change notices, and groups that open and close.
#include "panel/shellext/CustomControls.h"
#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "platform/config/Registry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace shellext;

using shellext_test::EnsureApp;

TEST(RegKeyHelperTest, WritesAndReadsValuesUnderTheModuleKeys) {
    RegKeyHelper h;
    h.Init(nullptr);
    char text[32];
    std::strcpy(text, "keep");
    EXPECT_EQ(h.QueryString(2089, "CplLanguage", text, sizeof text), 0);
    EXPECT_STREQ(text, "keep");  // a failed read leaves the buffer alone
    EXPECT_EQ(h.SetDwordValue(2517, "SIMSCAN DX100", 7, 0), 0);  // no key and no create
    ASSERT_EQ(h.SetDwordValue(2517, "SIMSCAN DX100", 7, 1), 1);
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Maintenance\\Pick",
                                 "SIMSCAN DX100", 0),
              7u);
    ASSERT_EQ(h.SetStringValue(2089, "CplLanguage", "lang.dll", 9, 1), 1);
    ASSERT_EQ(h.QueryString(2089, "CplLanguage", text, sizeof text), 1);
    EXPECT_STREQ(text, "lang.dll");
    const BYTE timer[3] = {1, 2, 3};
    ASSERT_EQ(h.SetBinaryValue(2090, "SIMSCAN DX100", timer, 3, 1), 1);
    BYTE back[3] = {};
    ASSERT_EQ(h.QueryValue(2090, "SIMSCAN DX100", back, 3), 1);
    EXPECT_EQ(std::memcmp(back, timer, 3), 0);
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApp();
        dialog = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(dialog.get());
        edit = new QLineEdit(dialog.get());
        edit->setObjectName("1010");
        spin = new QWidget(dialog.get());
        spin->setObjectName("1011");
        spin->setFixedSize(16, 20);
        list = new QTreeWidget(dialog.get());
        list->setObjectName("1004");
        list->setFixedHeight(120);
        layout->addWidget(edit);
        layout->addWidget(spin);
        layout->addWidget(list);
        dialog->show();
    }
    void Key(QEvent::Type type, int key, bool repeat = false) {
        QKeyEvent e(type, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(edit, &e);
    }
    std::unique_ptr<QWidget> dialog;
    QLineEdit* edit = nullptr;
    QWidget* spin = nullptr;
    QTreeWidget* list = nullptr;
};

TEST_F(Controls, SpinEditStepsInMultiplesAndKeepsItsLimits) {
    CSpinEdit s;
    s.Attach(dialog.get(), 1010, 10, 100, 0, 5, 1011);
    struct Case {
        int requested, shown;
    } cases[] = {{12, 15}, {17, 20}, {8, 5}, {3, 0}, {10, 10}, {500, 100}, {-7, 0}};
    for (const Case& c : cases) {
        s.SetRange(10, 100, 0, 5);
        s.SetValue(c.requested);
        EXPECT_EQ(s.GetValue(), c.shown) << c.requested;
        EXPECT_EQ(edit->text().toInt(), c.shown) << c.requested;
    }
    s.SetRange(10, 255, 1, 1);
    EXPECT_EQ(edit->maxLength(), 3);
    s.SetRange(0, 50, -50, 1);
    EXPECT_EQ(edit->maxLength(), 3);
}

TEST_F(Controls, SpinEditRepeatsAHeldArrowKeyFasterAndNotifiesItsDialog) {
    CSpinEdit s;
    s.Attach(dialog.get(), 1010, 0, 100000, 0, 1, 1011);
    int notices = 0;
    s.SetNotify([&](int id) {
        EXPECT_EQ(id, 1010);
        ++notices;
    });
    Key(QEvent::KeyPress, Qt::Key_Up);
    EXPECT_EQ(s.GetValue(), 1);
    Key(QEvent::KeyPress, Qt::Key_Up, true);  // ignored while the key repeats
    EXPECT_EQ(s.GetValue(), 1);
    std::vector<int> steps;
    for (int tick = 1; tick <= 21; ++tick) {
        const int before = s.GetValue();
        s.Tick();
        steps.push_back(s.GetValue() - before);
    }
    EXPECT_EQ(steps[0], 1);
    EXPECT_EQ(steps[8], 1);
    EXPECT_EQ(steps[9], 5);   // the 10th tick
    EXPECT_EQ(steps[18], 5);
    EXPECT_EQ(steps[19], 10);  // the 20th
    Key(QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_EQ(s.Direction(), 0);
    EXPECT_GE(notices, 22);

    // A typed value above the limit shows the limit when the field is left.
    notices = 0;
    s.SetMax(500);
    edit->setText("900");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(edit->text(), "500");
    EXPECT_EQ(notices, 1);
}

// The setting dialogs' spin edits outlive their dialogs: a dialog that
// ends while an arrow is held ends the press with it, and a new dialog's
// controls are bound again.
TEST_F(Controls, SpinEditForgetsTheControlsOfAnEndedDialog) {
    CSpinEdit s;
    for (bool keyboard : {false, true}) {
        s.Attach(dialog.get(), 1010, 0, 10, -10, 1, 1011);
        if (keyboard) {
            Key(QEvent::KeyPress, Qt::Key_Up);
        } else {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(8, 2), QPointF(8, 2), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(spin, &press);
        }
        ASSERT_EQ(s.Direction(), 1) << keyboard;
        SetUp();  // the dialog ends, a new one with controls of the same ids opens
        EXPECT_EQ(s.Direction(), 0) << keyboard;
        EXPECT_EQ(s.Edit(), nullptr) << keyboard;
        s.Tick();  // a tick still on its way touches nothing
    }
    // The new dialog's arrow key steps at once: no press is left over.
    s.Attach(dialog.get(), 1010, 0, 10, -10, 1, 1011);
    Key(QEvent::KeyPress, Qt::Key_Up);
    EXPECT_EQ(s.GetValue(), 1);
    Key(QEvent::KeyRelease, Qt::Key_Up);
}

TEST_F(Controls, TreeListOpensOneGroupAtATime) {
    CTreeList t;
    t.Attach(nullptr, dialog.get(), 1004);
    t.AddColumn("Support", 150);
    t.AddColumn("Function", 200);
    EXPECT_EQ(list->headerItem()->text(0), "Function");
    EXPECT_EQ(list->headerItem()->text(1), "Support");
    t.AddEntry(0, "Standard Information", "");
    t.AddEntry(0, "Vendor Identification", "KORVANE");
    t.AddEntry(0, "Product Identification", "SIMSCAN DX100");
    t.AddEntry(1, "Scanning Area", "");
    t.AddEntry(1, "Basic X Resolution", "300 dpi");
    t.AddEntry(2, "On Board IPC", "No");
    t.Rebuild();
    ASSERT_EQ(t.RowCount(), 3);
    EXPECT_EQ(t.GetImageIndex(2, 0), 0);
    EXPECT_EQ(t.GetImageIndex(0, 0), 1);

    t.ClickRow(0);  // opens group 0
    ASSERT_EQ(t.RowCount(), 5);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Vendor Identification");
    EXPECT_EQ(list->topLevelItem(2)->text(1), "SIMSCAN DX100");
    EXPECT_EQ(t.GetImageIndex(0, 0), 7);
    EXPECT_EQ(t.GetImageIndex(0, 1), 11);
    EXPECT_EQ(t.GetImageIndex(0, 2), 9);
    t.ClickRow(1);  // a child: nothing
    EXPECT_EQ(t.RowCount(), 5);
    t.ClickRow(3);  // group 1's head: opens it, closes group 0
    EXPECT_EQ(t.RowCount(), 4);
    EXPECT_EQ(t.GroupState(0), 3);
    EXPECT_EQ(t.GroupState(1), 2);
    EXPECT_EQ(list->topLevelItem(2)->text(0), "Basic X Resolution");
    t.ClickRow(1);  // and again: closed
    EXPECT_EQ(t.RowCount(), 3);
    EXPECT_EQ(t.GroupState(1), 3);
}

TEST_F(Controls, TreeListScrollRangeIsTheRowsBeyondOnePage) {
    CTreeList t;
    t.Attach(nullptr, dialog.get(), 1004);
    t.AddColumn("Support", 150);
    for (int g = 0; g < 17; ++g) t.AddEntry(g, "Group " + std::to_string(g), "");
    EXPECT_EQ(t.AddEntry(17, "beyond", ""), -1);
    t.Rebuild();
    const int perPage = list->viewport()->height() / std::max(1, list->sizeHintForRow(0));
    EXPECT_EQ(t.ScrollMaximum(), std::max(0, 17 - perPage));
    EXPECT_GT(t.ScrollMaximum(), 0);
}

}  // namespace
