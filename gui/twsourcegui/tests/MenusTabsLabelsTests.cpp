// Option menus, item tab bars, notices and the patched message boxes
// (offscreen): what each reports, and what the program's own changes leave
// unreported.
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"
#include "gui/preview/PreviewToolButton.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "gui/twsourcegui/widgets/ColorTheme.h"
#include "gui/twsourcegui/widgets/CustomMessageBox.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/StyleSheets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/testsupport/WindowShot.h"

#include <utility>
#include <vector>

namespace menus_tabs_labels_tests {

namespace {

using guitest::App;

using Reports = std::vector<std::pair<ToolButtonID, bool>>;

// The lambda is connected without a receiver object, so the connection lasts as long as the
// button, and the vector behind the pointer must still exist whenever the button emits. Each
// report is stored as a pair of id and checked state, in the order it arrives.
void Record(CustomToolButton& button, Reports* reports) {
    QObject::connect(&button, &CustomToolButton::ToolButtonTriggered,
                     [reports](ToolButtonID id, bool checked) { reports->emplace_back(id, checked); });
}

TEST(CustomToolButton, ExclusiveGroupBehavesAsRadioEntries) {
    App();
    QWidget owner;
    AddHookModeToolButton button(&owner);
    Reports reports;
    Record(button, &reports);
    button.AddAction(10, "Plain", false);
    button.BeginActionGroup();
    QAction* first = button.AddAction(1, "One", true);
    QAction* second = button.AddAction(2, "Two", true);
    button.AddAction(3, "Three", true);
    button.EndActionGroup();
    // Entry 1 is checked first so that choosing entry 2 has something to clear.
    button.SetActionChecked(1, true);
    EXPECT_TRUE(reports.empty());  // the program's own change is not reported
    // trigger() takes the path of a user's choice. The group then unchecks entry 1, but only the
    // chosen entry is reported: one pair {2, true} and no {1, false}.
    second->trigger();
    EXPECT_EQ(reports, (Reports{{2, true}}));
    EXPECT_FALSE(first->isChecked());
    // This is an ASSERT because the next line indexes element 0, which must not be reached with an
    // empty list.
    ASSERT_EQ(button.GetCheckedActionTexts().size(), 1);
    EXPECT_EQ(button.GetCheckedActionTexts()[0].text, QStringLiteral("Two"));
    button.SetActionChecked(99, true);  // no such id: nothing
    // Entry 3 is not the checked one, so disabling it must leave the list of checked texts as it
    // was, with "Two" still in it.
    button.SetActionEnabled(3, false);
    EXPECT_FALSE(button.GetCheckedActionTexts().isEmpty());
}

TEST(CustomToolButton, SubMenusSeparatorsVisibilityAndColourIcons) {
    App();
    QWidget owner;
    AddHookModeToolButton button(&owner);
    // From here until EndSubMenu() new actions go into the submenu, while a separator still goes
    // to the top level. The top-level menu therefore ends up with three items in this order: the
    // submenu, the separator and "Top".
    button.AddSubMenu("Colours");
    QAction* red = button.AddAction(5, "Red", false);
    button.AddSeparator();  // still on the top-level menu
    button.EndSubMenu();
    QAction* top = button.AddAction(6, "Top", false);
    const QList<QAction*> items = button.menu()->actions();
    ASSERT_EQ(items.size(), 3);
    ASSERT_NE(items[0]->menu(), nullptr);
    // Comparing the whole list also shows that the separator did not land in the submenu.
    EXPECT_EQ(items[0]->menu()->actions(), QList<QAction*>{red});
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2], top);

    button.SetActionColorIcon(5, Qt::red);
    // The icon is rendered and its middle pixel sampled, so an outline around the colour patch
    // would not disturb the comparison.
    const QImage icon = red->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(QColor(icon.pixel(8, 8)), QColor(Qt::red));

    // isVisible() is true only when every ancestor is shown too, so without this the last
    // expectation could not hold.
    owner.show();
    // No entry that can be chosen is left. The submenu's own item and the separator are not hidden
    // here, yet they must not keep the button visible. One visible entry, "Top" below, is enough
    // to bring it back.
    red->setVisible(false);
    top->setVisible(false);
    button.UpdateVisibility();
    EXPECT_FALSE(button.isVisible());
    top->setVisible(true);
    button.UpdateVisibility();
    EXPECT_TRUE(button.isVisible());
}

TEST(CustomToolButton, ConcreteButtonsTakeTheirLookOfTheTheme) {
    App();
    QWidget owner;
    AddHookModeToolButton option(&owner);
    PreviewToolButton preview(&owner);
    EndorserInputAssistanceToolButton endorser(&owner);
    owner.show();
    EXPECT_EQ(option.styleSheet(), StyleSheet(StyleSheetId::FlatToolButtonStyleSheet));
    EXPECT_EQ(preview.styleSheet(), StyleSheet(StyleSheetId::FlatToolButtonStyleSheet));
    EXPECT_EQ(endorser.styleSheet(), StyleSheet(StyleSheetId::MenuToolButtonStyleSheet));
    // The comparison above would also pass if both strings were empty; this rules that out.
    EXPECT_FALSE(endorser.styleSheet().isEmpty());
}

TEST(CustomTabBar, OnlyUserChangesReportTheTabsItem) {
    App();
    QWidget window;
    CustomTabBar bar(&window);
    std::vector<QtUiUniqueID> reports;
    QObject::connect(&bar, &CustomTabBar::ValueChanged, [&](QtUiUniqueID id) { reports.push_back(id); });
    bar.AddTab(412, "Front");
    bar.AddTab(413, "Back");
    // Adding the first tab to an empty bar makes it current, which moves the index from -1 to 0.
    // That change comes from the program, so no report may follow.
    EXPECT_EQ(bar.currentIndex(), 0);
    EXPECT_TRUE(reports.empty());
    // A widget gets the application's focus only in a shown, active window; without these two
    // calls focusWidget() could not return the bar.
    window.show();
    QApplication::setActiveWindow(&window);
    // The report carries the item id given to AddTab, 413, and not the tab index 1. The change
    // also moves the focus to the bar.
    bar.setCurrentIndex(1);  // as a click changes it
    EXPECT_EQ(reports, std::vector<QtUiUniqueID>{413});
    EXPECT_EQ(QApplication::focusWidget(), &bar);
    // The focus is dropped first, so that finding it on the bar again proves that the silent
    // change sets it too.
    bar.clearFocus();
    bar.SetCurrentIndexSilently(0);
    // The count is still 1: going back to tab 0 sent no 412.
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), &bar);
    EXPECT_EQ(GetCurrentTabText(&bar), QStringLiteral("Front"));
    bar.SetCaption("Side");
    EXPECT_EQ(bar.GetCaption(), QStringLiteral("Side"));
}

TEST(CustomMessageLabel, KindsTextsAndAppendedNames) {
    App();
    CustomMessageLabel notice;
    notice.SetMessageKind(3);
    EXPECT_EQ(notice.Text(), QStringLiteral("The scanning speed will slow down when [On (Advanced)] is selected."));
    // Kind 3 has a fixed text and ignores appended names, whereas kind 1 below takes them.
    notice.AppendText("\nDuplex");
    EXPECT_EQ(notice.Text(), QStringLiteral("The scanning speed will slow down when [On (Advanced)] is selected."));
    notice.SetMessageKind(10);  // icon only: the text stays
    EXPECT_EQ(notice.Text(), QStringLiteral("The scanning speed will slow down when [On (Advanced)] is selected."));
    notice.SetMessageKind(1);
    notice.AppendText("\n[Image mode]");
    EXPECT_EQ(notice.Text(),
              QStringLiteral("Some items are disabled when the following items are selected.\n[Image mode]"));
    // Switching replaces the whole text, so the name appended under kind 1 is gone as well.
    notice.SwitchToKind2();
    EXPECT_EQ(notice.MessageKind(), 2);
    EXPECT_EQ(notice.Text(), QStringLiteral("Disabled when the following items are selected."));
    notice.SwitchToKind2();  // only a kind-1 notice switches
    EXPECT_EQ(notice.MessageKind(), 2);
    // Like kind 10, kind 11 changes the kind and keeps the text set before, here that of kind 2.
    notice.SetMessageKind(11);
    EXPECT_EQ(notice.MessageKind(), 11);
    EXPECT_EQ(notice.Text(), QStringLiteral("Disabled when the following items are selected."));
    // Its frame is drawn whatever the theme, once shown.
    ColorThemeIndex = 1;
    // The theme index is a global shared with the other tests, so it is 1 only while the notice is
    // shown and goes back to 0 straight after.
    notice.show();
    ColorThemeIndex = 0;
    EXPECT_TRUE(notice.styleSheet().contains("border-radius: 4px"));
}

TEST(CustomMessageBox, TheOperationPanelAnswersYesWithScanOrCover) {
    App();
    // Each pair holds the event bits and whether they close the box. Values 1 and 4 close it with
    // Yes, and so does 5, which is both together; 2 leaves it open.
    for (const auto& [events, closes] : {std::pair{2u, false}, {1u, true}, {4u, true}, {5u, true}}) {
        CustomMessageBox box("Drevin IP", QIcon(), "Continue scanning?", nullptr);
        // The zero timer fires only once exec() runs its event loop, when the box is already on
        // screen. The event value is copied into the lambda under its own name because a
        // structured binding cannot be captured directly before C++20.
        QTimer::singleShot(0, [&box, events = events] {
            box.OperationPannelEvent(events);
            // A box that ignored the event is closed with No; otherwise exec() would not return
            // for the value 2.
            if (box.isVisible()) box.button(QMessageBox::No)->click();
        });
        const int answer = box.exec();
        EXPECT_EQ(answer, closes ? QMessageBox::Yes : QMessageBox::No) << events;
    }
}

TEST(QMessageBoxPatch, CentredOverTheReferenceWindowInsideTheScreen) {
    App();
    QWidget host;
    host.setGeometry(100, 100, 600, 400);
    host.show();
    QMessageBoxPatch box(&host);
    box.setText("Placed");
    box.setWindowModality(Qt::NonModal);
    box.show();
    const QRect frame = box.frameGeometry();
    // One pixel of difference is allowed because QRect::center() rounds to whole pixels. A host
    // spanning 100 to 699 has its centre at 399, while a box 201 wide may lie at 299 to 499
    // (centre 399) or at 300 to 500 (centre 400).
    EXPECT_LE(std::abs(frame.center().x() - host.frameGeometry().center().x()), 1);
    // A reference at the screen's right edge: the box stays inside.
    const QRect work = box.screen()->availableGeometry();
    // The host is 600 wide, so its centre now lies about 250 pixels beyond the right edge, and a
    // box merely centred on it would leave the screen.
    host.move(work.right() - 50, 100);
    // Showing the box again makes it take its place anew for the moved host.
    box.hide();
    box.show();
    EXPECT_LE(box.frameGeometry().right(), work.right());
}

TEST(MainForm, MakesTheNamedTopBarControlsAndTabBars) {
    App();
    QMainWindow window;
    Ui_AddHookModeClass form;
    form.setupUi(&window);
    // Comparing pointers ties the object name to the form's member; finding some combo box of that
    // name would not be enough.
    EXPECT_EQ(window.findChild<QComboBox*>("ProfileCombo"), form.ProfileCombo);
    EXPECT_EQ(window.findChild<AddHookModeToolButton*>("OptionToolButton"), form.OptionToolButton);
    for (const char* name : {"IndividualTabBar", "MultiStreamTabBar", "PaperLengthDetectionTabBar"})
        EXPECT_NE(window.findChild<CustomTabBar*>(name), nullptr) << name;
}

// The question and the controls as a person sees them (pictures under Xvfb).
TEST(Screenshot, ContinueScanningQuestionNoticesTabsAndMenu) {
    App();
    ColorThemeIndex = 0;
    CustomMessageBox box("Drevin IP", QIcon(":/AddHookMode/Resources/qel.png"), "Continue scanning?", nullptr);
    // The box is shown without exec(), so the test goes on to inspect and picture it while it is
    // open.
    box.setWindowModality(Qt::NonModal);
    box.show();
    EXPECT_NE(box.button(QMessageBox::Yes), nullptr);
    EXPECT_NE(box.button(QMessageBox::No), nullptr);
    EXPECT_EQ(box.icon(), QMessageBox::Question);
    EXPECT_FALSE(box.windowIcon().isNull());
    plat::test::TakeWindowShot(&box, "twsourcegui_continue_scanning");

    QWidget page;
    // The widgets below are created on the heap with the page as parent, so they are deleted with
    // it at the end of the test.
    auto* layout = new QVBoxLayout(&page);
    auto* tabs = new CustomTabBar(&page);
    tabs->AddTab(412, "Front");
    tabs->AddTab(413, "Back");
    layout->addWidget(tabs);
    auto* option = new AddHookModeToolButton(&page);
    option->setText("Option");
    option->AddAction(1, "Show preview", true);
    layout->addWidget(option);
    for (int kind : {1, 3, 6}) {
        auto* notice = new CustomMessageLabel(&page);
        notice->SetMessageKind(kind);
        if (kind == 1) notice->AppendText("\n[Image mode]");
        layout->addWidget(notice);
    }
    page.resize(400, 300);
    page.show();
    EXPECT_EQ(option->styleSheet(), StyleSheet(StyleSheetId::FlatToolButtonStyleSheet));
    EXPECT_EQ(tabs->styleSheet(), StyleSheet(StyleSheetId::TabBarStyleSheet));
    plat::test::TakeWindowShot(&page, "twsourcegui_notices_tabs_menu");
}

}  // namespace

}  // namespace menus_tabs_labels_tests
