// The item registry of the detailed settings window: registration binds an
// id to its widgets and writes the id into them, a taken or out-of-range id
// is refused without a trace, tab items add their tab, and tool tips land on
// the part of the control the kind names.
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "gui/twsourcegui/widgets/CheckBoxList.h"
#include "gui/twsourcegui/widgets/CustomGroupBox.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>

#include <gtest/gtest.h>

namespace item_registry_tests {

namespace {

using guitest::App;

// Fills in the capability and the value alone. The other members, capability2 among them, keep
// what the default constructor gives them, so a test that needs a second capability sets it on the
// result.
QtUiCommonIdValue Value(uint16_t cap, int32_t value) {
    QtUiCommonIdValue v;
    v.capability = cap;
    v.value = value;
    return v;
}

// Registers a choice button under its setting button.
bool Choice(QtUiCommonIdManager& m, QtUiUniqueID id, Lv3CustomButton* b, Lv2CustomButton* s, const QString& tip,
            int32_t value) {
    // The button is passed twice: first as the item's main widget, then in the position that
    // GetWidget1 reads back. The setting button between them may be null, as the refusal test
    // shows.
    return m.Register(5, id, b, s, b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Value(0x1101, value), 0,
                      tip);
}

TEST(ItemRegistry, RegisteredItemsBindTheirWidgetsAndIds) {
    App();
    QWidget form;
    Lv2CustomButton setting(&form);
    Lv3CustomButton grey(&form), colour(&form);
    CustomSlider slider(&form);
    CheckBoxList codes(4);
    CustomGroupBox group(&form);
    QtUiCommonIdManager registry(524);

    EXPECT_TRUE(Choice(registry, 7, &grey, &setting, "Grey", 1));
    EXPECT_TRUE(Choice(registry, 8, &colour, &setting, "Colour", 2));
    // A slider goes into the position after the button's, so GetWidget2 would return it, while
    // GetWidget1 stays null. It shares the setting button with the two choices above and, being
    // registered last, leaves its id there.
    registry.Register(6, 240, &slider, &setting, nullptr, &slider, nullptr, nullptr, nullptr, nullptr, nullptr,
                      Value(0x1192, 0), 1, "");
    // The check box list has a parameter of its own and the main widget is null. The list still
    // receives id 300, but the tip has no widget to land on and the widget list gets a null entry.
    registry.Register(17, 300, nullptr, nullptr, nullptr, nullptr, nullptr, &codes, nullptr, nullptr, nullptr,
                      QtUiCommonIdValue(), 2, "ignored without a widget");
    registry.Register(18, 301, &group, nullptr, nullptr, nullptr, nullptr, nullptr, &group, nullptr, nullptr,
                      QtUiCommonIdValue(), 2, "Group");
    // Id 0 is a valid id even with no widget at all: it gets an item and takes up a place in the
    // widget list.
    registry.Register(22, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      QtUiCommonIdValue(), 2, "");

    EXPECT_EQ(grey.id, 7);
    EXPECT_EQ(colour.id, 8);
    EXPECT_EQ(slider.id, 240);
    EXPECT_EQ(codes.id, 300);
    EXPECT_EQ(group.id, 301);
    // The setting button keeps the id of the last item registered under it,
    // and that item leads back to the button.
    EXPECT_EQ(setting.id, 240);
    // Stops the test here if the lookup fails, because the next line dereferences the result.
    ASSERT_NE(registry.GetItem(setting.id), nullptr);
    EXPECT_EQ(registry.GetItem(setting.id)->GetLv2Button(), &setting);

    const QtUiCommonIdItem* item = registry.GetItem(8);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetId(), 8);
    EXPECT_EQ(item->GetKind(), 5);
    EXPECT_EQ(item->GetWidget1(), &colour);
    EXPECT_EQ(item->GetWidget2(), nullptr);
    EXPECT_EQ(item->GetHandler(), nullptr);
    // GetItem hands out a non-const pointer, so the cast merely undoes the const that the local
    // variable added.
    EXPECT_EQ(const_cast<QtUiCommonIdItem*>(item)->GetValue()->value, 2);
    EXPECT_EQ(const_cast<QtUiCommonIdItem*>(item)->GetValue()->capability, 0x1101);
    EXPECT_EQ(registry.GetItem(240)->GetPreviewClass(), 1);
    EXPECT_EQ(registry.GetItem(300)->GetCheckBoxList(), &codes);
    EXPECT_EQ(registry.GetItem(301)->GetGroupBox(), &group);
    EXPECT_EQ(registry.GetItem(0)->GetKind(), 22);

    // Registration puts "<qt/>" before the text. The leading tag makes Qt treat the tip as rich
    // text, which it wraps instead of showing as one long line.
    EXPECT_EQ(grey.toolTip(), "<qt/>Grey");
    EXPECT_EQ(group.toolTip(), "<qt/>Group");
    // One widget entry a registration, in order, null entries included.
    const std::vector<QWidget*> expected{&grey, &colour, &slider, nullptr, &group, nullptr};
    EXPECT_EQ(registry.GetWidgetList(), expected);
    // Unregistered and out-of-range ids have no item.
    EXPECT_EQ(registry.GetItem(9), nullptr);
    // Valid ids run from 0 to capacity - 1, here 0 to 523, so both neighbours of that range must
    // give null rather than reach outside the table.
    EXPECT_EQ(registry.GetItem(-1), nullptr);
    EXPECT_EQ(registry.GetItem(524), nullptr);
}

TEST(ItemRegistry, RefusedRegistrationsChangeNothing) {
    App();
    QWidget form;
    Lv3CustomButton first(&form), second(&form), last(&form), beyond(&form);
    first.setToolTip("mine");
    QtUiCommonIdManager registry(10);
    ASSERT_TRUE(Choice(registry, 3, &first, nullptr, "", 1));
    EXPECT_EQ(first.toolTip(), "mine");  // an empty text leaves the tip alone

    struct Case {
        QtUiUniqueID id;
        Lv3CustomButton* button;
    } refused[] = {{3, &second}, {10, &beyond}, {-1, &beyond}};
    // The three cases are a taken id, the first id past a capacity of 10, and a negative id.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.id);
        try {
            // A refusal is reported by an exception, not by a false result, so reaching the line
            // after the call is itself the failure. The exception carries the refused id and
            // value, which the handler compares with what was passed in.
            Choice(registry, c.id, c.button, nullptr, "other", 9);
            ADD_FAILURE() << "no exception";
        } catch (const QtUiCommonIdException& e) {
            EXPECT_EQ(e.id, c.id);
            EXPECT_EQ(e.value.value, 9);
        }
        // The id and the tip must still be untouched, so the registry has to check the id before
        // it writes anything into the widgets.
        EXPECT_EQ(c.button->id, 0);
        EXPECT_TRUE(c.button->toolTip().isEmpty());
    }
    // Id 3 still belongs to the first button with value 1, not the refused 9, and the widget list
    // has not grown by any of the three attempts.
    EXPECT_EQ(registry.GetItem(3)->GetWidget1(), &first);
    EXPECT_EQ(registry.GetItem(3)->GetValue()->value, 1);
    EXPECT_EQ(first.id, 3);
    EXPECT_EQ(registry.GetWidgetList().size(), 1u);
    EXPECT_TRUE(Choice(registry, 9, &last, nullptr, "", 1));  // capacity - 1
    EXPECT_EQ(registry.GetWidgetList().size(), 2u);
}

TEST(ItemRegistry, SpinBoxesCarryAValueIdAndAUnitId) {
    App();
    QWidget form;
    CustomSpinBox width(&form);
    QtUiCommonIdManager registry(524);
    QtUiCommonIdValue value = Value(0xA020, 0);
    value.capability2 = 0xA01E;
    // Both registrations name the same box. Kind 8 stores its id as the value id and puts its tip
    // on the inner number field; kind 9 does the same for the unit id and the unit combo box.
    // Neither may overwrite the other's id, nor put a tip on the outer widget.
    registry.Register(8, 100, &width, nullptr, nullptr, nullptr, &width, nullptr, nullptr, nullptr, nullptr, value, 0,
                      "Width");
    registry.Register(9, 101, &width, nullptr, nullptr, nullptr, &width, nullptr, nullptr, nullptr, nullptr, value, 2,
                      "Unit");
    EXPECT_EQ(width.ValueId(), 100);
    EXPECT_EQ(width.UnitId(), 101);
    EXPECT_EQ(width.findChild<QDoubleSpinBox*>()->toolTip(), "<qt/>Width");
    EXPECT_EQ(width.findChild<QComboBox*>()->toolTip(), "<qt/>Unit");
    EXPECT_TRUE(width.toolTip().isEmpty());
    EXPECT_EQ(registry.GetItem(101)->GetPrimaryWidget(), &width);
    EXPECT_EQ(registry.GetItem(101)->GetValue()->capability2, 0xA01E);
}

TEST(ItemRegistry, TabItemsAddTheirTabAndTipWhereThePositionExists) {
    App();
    CustomTabBar bar;
    QtUiCommonIdManager registry(524);
    // The position counts from 1 and is tested against the tabs present once the new one is added.
    // Id 62 is the third tab and names position 3, so index 2 gets the tip. Position 0 would be
    // index -1 and position 9 index 8, so 61 and 63 add their tabs without a tip.
    const struct {
        QtUiUniqueID id;
        int32_t position;
        bool tipped;
    } tabs[] = {{60, 1, true}, {61, 0, false}, {62, 3, true}, {63, 9, false}};
    for (const auto& t : tabs)
        registry.Register(19, t.id, &bar, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &bar, nullptr,
                          QtUiCommonIdValue(QString("Tab %1").arg(t.id), t.position), 2, "Tip");
    ASSERT_EQ(bar.count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar.tabText(i), QString("Tab %1").arg(tabs[i].id));
        // The tab's data holds the item id, which is how a tab index leads back to its item.
        EXPECT_EQ(bar.tabData(i).toInt(), tabs[i].id);
    }
    EXPECT_EQ(bar.tabToolTip(0), "<qt/>Tip");
    EXPECT_EQ(bar.tabToolTip(2), "<qt/>Tip");
    EXPECT_TRUE(bar.tabToolTip(1).isEmpty());
    EXPECT_TRUE(bar.tabToolTip(3).isEmpty());
    EXPECT_TRUE(bar.toolTip().isEmpty());
    EXPECT_EQ(registry.GetItem(62)->GetTabBar(), &bar);
    EXPECT_EQ(registry.GetItem(62)->GetValue()->GetText(), "Tab 62");
}

}  // namespace

}  // namespace item_registry_tests
