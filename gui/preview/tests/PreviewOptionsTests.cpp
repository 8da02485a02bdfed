// The display options of the preview: the option button's menu and, with
// the preview window, how the options are applied and stored.
#include "gui/preview/CustomColorDialog.h"
#include "gui/preview/PreviewToolButton.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalSpy>

namespace preview_options_tests {

namespace {

// An entry chosen as a click in the menu does it: the action triggers and
// the top-level menu reports it (a sub-menu passes its choice up).
void Choose(CustomToolButton& button, QAction* action) {
    action->trigger();
    if (action->menu() == nullptr && !button.menu()->actions().contains(action)) emit button.menu()->triggered(action);
}

TEST(PreviewToolButton, TheMenuOffersTheDisplayOptions) {
    guitest::App();
    QWidget owner;
    PreviewToolButton button(&owner);
    const QList<QAction*> top = button.menu()->actions();
    ASSERT_EQ(top.size(), 9);  // four sub-menus, four separators, the restore entry
    const QStringList titles = {"Ruler", "Grid", "Scanning Area", "Ruler Unit"};
    const std::vector<std::vector<QString>> entries = {{"Show Ruler", "Select Ruler Color", "Select Marker Color"},
                                                       {"Show Grid", "Select Grid Color"},
                                                       {"Select Line Color", "Select Fill Color", "Select Hover Color"},
                                                       {"mm", "inch", "pixel"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QMenu* sub = top[2 * i]->menu();
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->title(), titles[i]);
        ASSERT_EQ(sub->actions().size(), int(entries[i].size()));
        for (size_t k = 0; k < entries[i].size(); ++k) EXPECT_EQ(sub->actions()[k]->text(), entries[i][k]);
        EXPECT_TRUE(top[2 * i + 1]->isSeparator());
    }
    EXPECT_EQ(top[8]->text(), "Restore Default Settings");
    // Checkable entries and the exclusive unit group; the ids reported.
    QSignalSpy chosen(&button, &CustomToolButton::ToolButtonTriggered);
    const QList<QAction*> units = top[6]->menu()->actions();
    ASSERT_NE(units[0]->actionGroup(), nullptr);
    EXPECT_TRUE(units[0]->actionGroup()->isExclusive());
    Choose(button, units[2]);
    Choose(button, units[0]);
    EXPECT_FALSE(units[2]->isChecked());
    Choose(button, top[0]->menu()->actions()[0]);  // Show Ruler
    Choose(button, top[2]->menu()->actions()[1]);  // Select Grid Color
    Choose(button, top[8]);
    ASSERT_EQ(chosen.count(), 5);
    const std::vector<std::pair<int, bool>> ids = {{16, true}, {14, true}, {1, true}, {6, false}, {17, false}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(chosen[i][0].toInt(), ids[i].first) << i;
        EXPECT_EQ(chosen[i][1].toBool(), ids[i].second) << i;
    }
}

TEST(CustomColorDialog, ShowsAlphaAndStartsAtTheColour) {
    guitest::App();
    CustomColorDialog dialog(QColor(255, 0, 0, 180), QIcon());
    EXPECT_TRUE(dialog.testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(dialog.currentColor(), QColor(255, 0, 0, 180));
    EXPECT_EQ(dialog.locale().language(), QLocale::English);
}

}  // namespace

}  // namespace preview_options_tests
