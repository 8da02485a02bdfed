// Scanner selection, the start-button dialog and the tree list, offscreen,
// with the frame's scanner table from the simulated scanners.
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/SelectDialogs.h"
#include "panel/panelapp/TreeList.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/testsupport/WindowShot.h"

#include <QRadioButton>
#include <QTreeWidget>

#include <memory>
#include <string>

namespace {

// Works the scanner selection, the start-button dialog and the tree list through their members,
// without a modal loop. For the selection, devices are listed and a frame opens the first one; the
// dialog's current tree item then sets the m_strSel fields, and accept makes that scanner the
// frame's current one. The tree list needs no scanner: entries are gathered by group, Rebuild
// turns them into rows, and clicks go by shown row, so row numbers shift as groups open and close.
class SelectDialogTest : public PanelTest {};

TEST_F(SelectDialogTest, TreeOfAdaptersAndTargetsChoosesTheCurrentScanner) {
    Devices({model::Dulva, model::Trivo});
    CMainFrame frame(false, false);
    ASSERT_EQ(frame.SelectFirstOpenable(), 1);
    // The dialog is not handed the frame, yet it changes the frame's current scanner, so the frame
    // has to be set up before it.
    CSelectDlg dlg;
    dlg.OnInitDialog();
    QTreeWidget* tree = dlg.Tree();
    ASSERT_GE(tree->topLevelItemCount(), 1);
    int children = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        EXPECT_TRUE(tree->topLevelItem(i)->text(0).startsWith("ADAPTER "));
        EXPECT_TRUE(tree->topLevelItem(i)->isExpanded());
        children += tree->topLevelItem(i)->childCount();
    }
    // Only the total is fixed; how the two scanners spread over the adapters does not matter.
    EXPECT_EQ(children, 2);
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(dlg.m_strSelName, dlg.m_strCurName);
    EXPECT_EQ(std::stoi(dlg.m_strSelScsi), std::stoi(dlg.m_strCurScsi));  // " 0": the text after "ID"

    // An adapter item is no choice: OK is refused with a message.
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_TRUE(dlg.m_strSelName.empty());
    plat::ClearShownMessageBoxes();
    dlg.accept();
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::ShownMessageBoxes()[0].text, "Scanner is not selected. \nPlease select a scanner.");
    // Rejected is also a QDialog's initial result, so this shows that accept returned without
    // accepting.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    // The other scanner's item makes it current.
    QTreeWidgetItem* other = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            if (tree->topLevelItem(i)->child(j)->text(0).endsWith(model::Trivo)) other = tree->topLevelItem(i)->child(j);
    ASSERT_NE(other, nullptr);
    tree->setCurrentItem(other);
    EXPECT_EQ(dlg.m_strSelName, model::Trivo);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_STREQ(frame.CurrentInfo()->GetProductName(), model::Trivo);
}

TEST_F(SelectDialogTest, StartButtonDialogOffersTheThreeKeys) {
    CStartButtonDlg dlg;
    // -1 cannot be mistaken for one of the keys 0 to 2; accept replaces it with the index of the
    // checked button.
    EXPECT_EQ(dlg.m_nKey, -1);
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.Key(0)->isChecked());
    dlg.Key(2)->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.m_nKey, 2);
    EXPECT_EQ(dlg.Key(2)->objectName().toStdString(), "1039");
}

TEST_F(SelectDialogTest, TreeListOpensOneGroupAtATime) {
    QTreeWidget view;
    CTreeList list;
    list.Attach(&view);
    // Each new column goes in front, so they are added from right to left: "Item" ends up as
    // column 0 and "Value" as column 1.
    list.AddColumn("Value", 120);
    list.AddColumn("Item", 150);
    EXPECT_EQ(view.headerItem()->text(0).toStdString(), "Item");
    // A group's first entry is its head row and the others are its children, so after Rebuild the
    // three closed groups show three rows.
    for (const char* r : {"Serial Number", "a", "b"}) list.AddEntry(0, r, "1");
    list.AddEntry(1, "Single", "x");
    for (const char* r : {"G2", "c"}) list.AddEntry(2, r, "2");
    list.Rebuild();
    ASSERT_EQ(list.ShownRows(), 3);
    // Image 1 marks a closed group with children, 0 a row without any. Once open, the head has 7,
    // a child with another below it 11 and the last child 9.
    EXPECT_EQ(list.ImageOf(0), 1);
    EXPECT_EQ(list.ImageOf(1), 0);

    list.OnRowClicked(0);  // expand group 0
    ASSERT_EQ(list.ShownRows(), 5);
    EXPECT_EQ(list.ImageOf(0), 7);
    EXPECT_EQ(list.ImageOf(1), 11);
    EXPECT_EQ(list.ImageOf(2), 9);
    EXPECT_EQ(view.topLevelItem(1)->text(1).toStdString(), "1");

    list.Rebuild();  // an open group stays open over a rebuild
    EXPECT_EQ(list.ShownRows(), 5);
    // With group 0 open, rows 0 to 2 are its head and children, row 3 is "Single" and row 4 is
    // "G2".
    list.OnRowClicked(3);  // the single row: group 0 closes, the row stays as it is
    EXPECT_EQ(list.ShownRows(), 3);
    EXPECT_EQ(list.ImageOf(1), 0);
    list.OnRowClicked(0);
    list.OnRowClicked(4);  // group 2 opens, group 0 closes
    // Three heads and the one child of group 2 make four rows; "G2" has moved up from row 4 to row
    // 2.
    EXPECT_EQ(list.ShownRows(), 4);
    EXPECT_EQ(list.ImageOf(0), 1);
    EXPECT_EQ(list.ImageOf(2), 7);
    EXPECT_EQ(list.ImageOf(3), 9);
    list.OnRowClicked(2);  // and closes again
    EXPECT_EQ(list.ShownRows(), 3);
    EXPECT_EQ(list.ImageOf(2), 1);

    EXPECT_EQ(list.GroupsInUse(), 3);
    // The group count drops at once; the rows are checked only after the next Rebuild.
    list.ClearGroup(0);
    EXPECT_EQ(list.GroupsInUse(), 2);
    list.Rebuild();
    EXPECT_EQ(list.ShownRows(), 2);
    EXPECT_EQ(list.IsSerialNumberRowAtCursor(), 0);
}

TEST_F(SelectDialogTest, ScreenshotsOfTheSelectionAndStartButtonDialogs) {
    Devices({model::Dulva, model::Trivo});
    // Declared before the dialogs, the frame is destroyed after them.
    CMainFrame frame(false, false);
    ASSERT_EQ(frame.SelectFirstOpenable(), 1);
    CSelectDlg select;
    select.OnInitDialog();
    select.show();
    plat::test::TakeWindowShot(&select, "panelapp_select_scanner");
    CStartButtonDlg start;
    start.OnInitDialog();
    start.show();
    plat::test::TakeWindowShot(&start, "panelapp_start_button");
}

}  // namespace
