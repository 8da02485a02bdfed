// The detailed settings window's item table and tool-tip texts as data, and
// the registry filled from them over the window's form: every id bound to
// its widgets, values, capabilities and tool tip.
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/items/QtUiItemTable.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "gui/twsourcegui/widgets/CheckBoxList.h"
#include "gui/twsourcegui/widgets/CustomGroupBox.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QComboBox>
#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace item_table_tests {

namespace {

// The expected columns of one table row, in the order the samples below list them. Slot 0 stands
// for a row without a handler. The capabilities are unsigned, but the value is signed because some
// rows hold negative choices, such as -2 for id 395.
struct RowCase {
    int id, kind, slot, preview, component;
    unsigned cap, cap2;
    int value;
    const char* object;
    const char* setting;
};

// A sample across the table: every kind, both capabilities, components,
// negative and large values, items whose setting button is themselves.
const RowCase kRows[] = {
    {0, 22, 0, 2, 0, 0, 0, 0, "", ""},
    {1, 1, 0, 2, 0, 0, 0, 0, "ProfileCombo", ""},
    {13, 2, 0, 2, 0, 0, 0, 0, "PreviewButton", ""},
    {20, 3, 0, 2, 0, 0, 0, 0, "AboutButton", ""},
    {40, 4, 0, 2, 0, 0, 0, 0, "CsRGBButton", "CsRGBButton"},
    {74, 16, 0, 2, 0, 0, 0, 0, "BarcodeTypeDataMatrixCheckBox", ""},
    {80, 5, 1, 5, 0, 0, 0, 5, "AutoLengthDetectionButton", "ImageModeButton"},
    {82, 19, 8, 1, 0, 0, 0, 2, "IndividualTabBar", ""},
    {87, 6, 16, 1, 0, 0xA050, 0, 0, "AutomaticColorSensitivitySlider", ""},
    {101, 9, 94, 0, 0, 0xA061, 0xA062, 0, "AutoLengthDetectionSize", ""},
    {104, 5, 9, 0, 0, 0, 0, 3, "DuplexButton", "ScanTypeButton"},
    {120, 14, 94, 0, 0, 0xC400, 0, 0, "CustomResolutionSpinBox", ""},
    {146, 5, 12, 0, 0, 0, 0, 0, "LetterButton", "PaperSizeButton"},
    {168, 5, 12, 0, 0, 0, 0, 47, "ScannerMaximumButton", "PaperSizeButton"},
    {172, 10, 94, 0, 0, 0xA018, 0xA008, 0, "PaperSizeCustomHeightWidget", ""},
    {177, 5, 13, 0, 0, 0xA047, 0, 255, "CS_SpreadAutomaticButton", "PaperSizeButton"},
    {189, 5, 14, 0, 0, 0xA048, 0, 0x2006, "CS_B6LISOButton", "PaperSizeButton"},
    {201, 5, 14, 0, 0, 0xA048, 0, 0x10FF, "CS_AutomaticButton", "PaperSizeButton"},
    {202, 5, 14, 0, 0, 0xA048, 0, 0x1100, "CS_CustomButton", "PaperSizeButton"},
    {241, 6, 20, 1, 0, 0x1103, 0, 0, "BContrastSlider", "BToneAdjustmentButton"},
    {244, 7, 18, 1, 0, 0x1108, 0, 0, "BGammaSlider", "BToneAdjustmentButton"},
    {271, 5, 34, 1, 0, 0xA053, 0, 10, "BDropoutCustom4", "BDropoutButton"},
    {313, 5, 43, 1, 0, 0xA053, 0, 10, "GDropoutCustom4", "GDropoutButton"},
    {326, 6, 20, 1, 0, 0x1103, 0, 0, "CContrastSlider", "CToneAdjustmentButton"},
    {351, 5, 54, 0, 0, 0xB012, 0, 99, "CroppingAutomaticLongPage", "OutputSizeButton"},
    {366, 10, 97, 2, 4, 0xA020, 0xA01F, 0, "ScanningAreaLeft", ""},
    {370, 13, 94, 0, 0, 0xA028, 0xA029, 0, "CroppingMarginSpinBox", ""},
    {377, 5, 59, 3, 0, 0, 0, 999, "RotateAuto", "RotateButton"},
    {389, 10, 95, 1, 0, 0xA026, 0xA027, 0, "PageEdgeFillerSizeLeft", ""},
    {395, 5, 66, 1, 0, 0, 0, -2, "BlankPageDoNotDetect", "BlankPageButton"},
    {396, 5, 66, 1, 0, 0, 0, -1, "BlankPageDetect", "BlankPageButton"},
    {410, 18, 71, 2, 0, 0xA05C, 0, 0, "MultifeedModeChangeGroupBox", ""},
    {430, 17, 82, 2, 0, 0x1142, 0, 0, "", "PatchCodeButton"},
    {436, 17, 84, 1, 0, 0x113A, 0, 0, "", ""},
    {440, 11, 94, 2, 0, 0x1139, 0, 0, "BarcodeMaximumSearchSpinBox", ""},
    {447, 10, 96, 2, 7, 0xA033, 0xA034, 0, "BarcodeRegionLengthSpinBox", ""},
    {452, 5, 76, 2, 0, 0xA054, 0, 1, "ContinueScanningOnButton", "ContinueScanningButton"},
    {469, 12, 94, 2, 0, 0x80F8, 0, 0, "ImprinterCounterStep", ""},
    {480, 15, 93, 1, 0, 0xA02D, 0, 0, "EndorserStringEdit", ""},
    {484, 20, 98, 2, 0, 0, 0, 5, "", ""},
    {490, 20, 99, 1, 0, 0xA069, 0, 1, "OptionToolButton", ""},
    {491, 21, 100, 1, 0, 0, 0, 12, "FrontSingleBnWButton", ""},
    {523, 21, 100, 1, 0, 0, 0, 11, "CarrierLengthLongButton", ""},
};

TEST(ItemTable, RowsCarryTheirKindHandlerCapabilitiesAndValues) {
    for (const RowCase& c : kRows) {
        // The id serves as the index into the table. Comparing the row's own id first shows
        // whether a mismatch comes from a shifted table or from one wrong column.
        const QtUiItemRow& r = QtUiItemTableRow(c.id);
        SCOPED_TRACE(c.id);
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.handlerSlot, c.slot);
        EXPECT_EQ(r.previewClass, c.preview);
        EXPECT_EQ(r.component, c.component);
        EXPECT_EQ(r.capability, c.cap);
        EXPECT_EQ(r.capability2, c.cap2);
        EXPECT_EQ(r.value, c.value);
        // These columns are C strings, so their contents are compared; a plain equality check
        // would compare addresses.
        EXPECT_STREQ(r.objectName, c.object);
        EXPECT_STREQ(r.settingButton, c.setting);
    }
}

// Walks the whole table and checks rules that hold between columns, then the totals. A row that
// changes kind by mistake shifts two of the totals even when the row is consistent in itself.
TEST(ItemTable, EveryIdOnceWithAHandlerExactlyWhereTheKindTakesOne) {
    std::map<int, int> perKind;
    std::set<int> handlers;
    int withHandler = 0;
    for (int id = 0; id < kQtUiItemCount; ++id) {
        const QtUiItemRow& r = QtUiItemTableRow(id);
        // Ends the test at the first row out of place, since the checks after it would then report
        // on the wrong ids.
        ASSERT_EQ(r.id, id);
        ++perKind[r.kind];
        // The kinds that take no handler. The comparison below works both ways: it fails for a row
        // of these kinds with a slot, and for a row of another kind without one.
        const bool none = (r.kind >= 1 && r.kind <= 4) || r.kind == 16 || r.kind == 22;
        EXPECT_EQ(r.handlerSlot == 0, none) << id;
        EXPECT_LE(r.handlerSlot, kQtUiHandlerSlots);
        if (r.handlerSlot) {
            ++withHandler;
            // A set, because items share handlers: ids 101, 120 and 172 in the sample above all
            // use slot 94, which counts once here but three times in withHandler.
            handlers.insert(r.handlerSlot);
        }
        // Captions belong to tab items, kind 19, and to no other kind.
        EXPECT_EQ(*r.caption != 0, r.kind == 19) << id;
    }
    // The remaining 75 of the 524 rows are the kinds without a handler: 38 of kind 4, 16 of kind
    // 16, one of kind 22, and 20 of kinds 1 to 3. Adding an item means updating this total and
    // that of its kind.
    EXPECT_EQ(withHandler, 449);
    EXPECT_EQ(handlers.size(), 100u);  // every handler object serves at least one item
    EXPECT_EQ(perKind[5], 319);
    EXPECT_EQ(perKind[4], 38);
    EXPECT_EQ(perKind[21], 33);
    EXPECT_EQ(perKind[6] + perKind[7], 37);
    EXPECT_EQ(perKind[16], 16);
    EXPECT_EQ(perKind[19], 7);
    EXPECT_EQ(perKind[20], 10);
    EXPECT_EQ(perKind[22], 1);
    // Id 94 is the third tab of the multi-stream bar, as the tab order test below confirms.
    EXPECT_STREQ(QtUiItemTableRow(94).caption, "3rd");
}

TEST(ToolTipTexts, EveryItemHasItsTextExceptThePlaceholderListsAndMenuEntries) {
    // Collecting the ids and comparing whole sets catches a text that went missing as well as one
    // given to an item that should have none.
    std::set<int> empty;
    for (int id = 0; id < kQtUiItemCount; ++id)
        if (!*QtUiToolTipSourceText(id)) empty.insert(id);
    // Besides the placeholder 0, these are the margin's unit selector 369, the two check box lists
    // 430 and 436, and the ten ids from 481 to 490, whose sampled rows are of kind 20.
    EXPECT_EQ(empty, (std::set<int>{0, 369, 430, 436, 481, 482, 483, 484, 485, 486, 487, 488, 489, 490}));
    // An id on either side of the table yields an empty text, not a null pointer, so callers can
    // use the result without a check.
    EXPECT_STREQ(QtUiToolTipSourceText(-1), "");
    EXPECT_STREQ(QtUiToolTipSourceText(524), "");

    EXPECT_STREQ(QtUiToolTipSourceText(1), "Select a Profile.");
    EXPECT_STREQ(QtUiToolTipSourceText(125),
                 "Scan the document with the size of A5 Landscape  (210 x 148 mm).");  // two blanks, as listed
    EXPECT_STREQ(QtUiToolTipSourceText(410),
                 "Specify the minimum paper length to detect multifeed. The document with shorter length than the "
                 "minimum will not be detected. ");
    EXPECT_STREQ(QtUiToolTipSourceText(523),
                 "Configure settings for the output image from the [Long] documents scanned with carrier sheet.");
    // Items listed together share one text (one catalogue entry).
    for (auto group : {std::vector<int>{27, 32, 37}, std::vector<int>{262, 304, 403, 419},
                       std::vector<int>{268, 269, 270, 271, 310, 311, 312, 313}, std::vector<int>{119, 120}})
        for (int id : group) EXPECT_EQ(QtUiToolTipSourceText(id), QtUiToolTipSourceText(group[0])) << id;
    // The loop above compares pointers, so it demands one shared string. Here the contents are
    // compared, to show that the neighbouring ids 410 and 411 really differ in wording.
    EXPECT_NE(std::strcmp(QtUiToolTipSourceText(411), QtUiToolTipSourceText(410)), 0);
}

// A catalogue that knows one tool tip.
class OneTipTranslator : public QTranslator {
public:
    // A QTranslator that has loaded no catalogue reports itself empty, and installTranslator then
    // returns false and sends no language change event. The entries of this one are in code, so it
    // has to say that it is not empty.
    bool isEmpty() const override { return false; }
    // Both the context and the source text must match: tool tips are looked up under ToolTipText,
    // tab captions under AddHookMode. The context is therefore part of what the tests check.
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (std::strcmp(context, "ToolTipText") == 0 && std::strcmp(source, "Select a Profile.") == 0)
            return QStringLiteral("Profil wählen.");
        if (std::strcmp(context, "AddHookMode") == 0 && std::strcmp(source, "Back") == 0)
            return QStringLiteral("Rückseite");
        // A null string tells Qt that there is no translation, and the lookup falls back to the
        // source text. An empty but non-null string would be taken as the translation.
        return QString();
    }
};

// One form filled once for the suite: building the window's 500 widgets is
// the costly part.
struct FilledForm {
    // The order matters. The translator is installed before any text is looked up, setupUi creates
    // the widgets, and only then can RegisterAll find them under the window by the names in the
    // table.
    FilledForm() {
        QCoreApplication::installTranslator(&translator);
        form.setupUi(&window);
        bindings.form = &window;
        // The two check box lists are not among the form's widgets, so they are handed over
        // separately; ids 430 and 436 are bound to them.
        bindings.patchCodeList = &patchCodes;
        bindings.barcodeList = &barcodes;
        registry.RegisterAll(bindings);
    }
    // The destructor body runs before the members are destroyed, so the application lets go of the
    // translator while it still exists.
    ~FilledForm() { QCoreApplication::removeTranslator(&translator); }

    // Members are destroyed in reverse order of declaration. The registry, which holds pointers to
    // the widgets and lists, therefore goes before them, and the translator goes last.
    OneTipTranslator translator;
    QMainWindow window;
    Ui_AddHookModeClass form;
    CheckBoxList patchCodes{6};
    CheckBoxList barcodes{10};
    QtUiItemBindings bindings;
    QtUiCommonIdManager registry{524};
};

class FilledRegistry : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt needs the application object before the first widget is constructed, and FilledForm
        // contains a main window.
        guitest::App();
        filled = new FilledForm;
    }
    static void TearDownTestSuite() {
        // Deleted here rather than at program exit, so the widgets go while the application object
        // is still there.
        delete filled;
        filled = nullptr;
    }
    template <class T>
    T* Widget(const char* name) {
        // Searches the window's descendants by object name and class together. Null means that the
        // name is missing or that the widget is of another class, so a non-null result also proves
        // the type.
        return filled->window.findChild<T*>(name);
    }

    static FilledForm* filled;
    // A new fixture object is made for each test, after SetUpTestSuite has run, so filled is set
    // when these references bind. They all lead to the one shared form: a test that changed a
    // widget or the registry would affect the tests after it.
    Ui_AddHookModeClass& form = filled->form;
    QtUiCommonIdManager& registry = filled->registry;
    CheckBoxList& patchCodes = filled->patchCodes;
    CheckBoxList& barcodes = filled->barcodes;
};
FilledForm* FilledRegistry::filled = nullptr;

// Compares the filled registry with the table row by row, so an error in passing a column on to an
// item shows up here and not in the table tests above.
TEST_F(FilledRegistry, EveryIdIsRegisteredWithTheFormsWidgets) {
    for (int id = 0; id < kQtUiItemCount; ++id) {
        QtUiCommonIdItem* item = registry.GetItem(id);
        ASSERT_NE(item, nullptr) << id;
        const QtUiItemRow& r = QtUiItemTableRow(id);
        EXPECT_EQ(item->GetKind(), r.kind);
        EXPECT_EQ(item->GetPreviewClass(), r.previewClass);
        EXPECT_EQ(item->GetValue()->value, r.value);
        EXPECT_EQ(item->GetValue()->capability, r.capability);
        EXPECT_EQ(item->GetValue()->capability2, r.capability2);
        EXPECT_EQ(item->GetValue()->component, r.component);
        // Every named widget exists in the form with the class its kind binds.
        if (*r.objectName) { EXPECT_NE(item->GetToolTipWidget(), nullptr) << id; }
        // Which getter holds the widget depends on the kind: GetWidget1 for choice and navigation
        // buttons (5, 21), GetWidget2 for sliders (6, 7), and GetPrimaryWidget for the spin box
        // and edit kinds 8 to 15. A name that is missing from the form leaves the getter null.
        if (r.kind == 5 || r.kind == 21) { EXPECT_NE(item->GetWidget1(), nullptr) << id; }
        if (r.kind == 6 || r.kind == 7) { EXPECT_NE(item->GetWidget2(), nullptr) << id; }
        if (r.kind >= 8 && r.kind <= 15) { EXPECT_NE(item->GetPrimaryWidget(), nullptr) << id; }
        if (*r.settingButton) { EXPECT_NE(item->GetLv2Button(), nullptr) << id; }
    }
    QtUiCommonIdItem* placeholder = registry.GetItem(0);
    EXPECT_EQ(placeholder->GetToolTipWidget(), nullptr);
    EXPECT_EQ(placeholder->GetHandler(), nullptr);
    // One entry for each registration, including the null one of the placeholder.
    EXPECT_EQ(registry.GetWidgetList().size(), 524u);
    EXPECT_EQ(registry.GetItem(430)->GetCheckBoxList(), &patchCodes);
    EXPECT_EQ(registry.GetItem(436)->GetCheckBoxList(), &barcodes);
    EXPECT_EQ(registry.GetItem(410)->GetGroupBox(), Widget<CustomGroupBox>("MultifeedModeChangeGroupBox"));
    // The typed lookup checks the class too: this button has to be a NavigationButton, not just a
    // widget with the right name.
    EXPECT_NE(Widget<NavigationButton>("CarrierLengthLongButton"), nullptr);
    EXPECT_NE(Widget<QCheckBox>("PatchType6CheckBox"), nullptr);
}

TEST_F(FilledRegistry, SharedWidgetsEndWithTheIdsOfTheirLastRegistrations) {
    // Each pair gives the unit id first and the value id second. The value id is not always the
    // higher one: AutoLengthDetectionSize has unit 101 and value 100, PaperSizeCustomWidthWidget
    // unit 170 and value 171. The box must keep the two apart whichever is registered first.
    const std::pair<const char*, std::pair<int, int>> spins[] = {
        {"AutoLengthDetectionSize", {101, 100}}, {"PaperSizeCustomWidthWidget", {170, 171}},
        {"CS_PaperSizeCustomWidthWidget", {203, 204}}, {"ScanningAreaTop", {364, 365}},
        {"CroppingMarginSpinBox", {369, 370}}, {"PageEdgeFillerSizeTop", {386, 387}},
        {"MultifeedModeChangeSize", {412, 411}}, {"BarcodeRegionTopSpinBox", {443, 445}},
        {"StartPositionWidget", {459, 460}}, {"EndorserXOffsetWidget", {475, 476}}};
    for (const auto& [name, ids] : spins) {
        auto* spin = Widget<CustomSpinBox>(name);
        ASSERT_NE(spin, nullptr) << name;
        EXPECT_EQ(spin->UnitId(), ids.first) << name;
        EXPECT_EQ(spin->ValueId(), ids.second) << name;
    }
    // A setting button is overwritten by each item registered under it, so it ends with the id of
    // the last one: 80 for ImageModeButton, whose row is in the sample above. BlankPageDoNotDetect
    // is a choice button and holds its own id, 395.
    EXPECT_EQ(Widget<Lv2CustomButton>("ImageModeButton")->id, 80);
    EXPECT_EQ(Widget<Lv2CustomButton>("GToneAdjustmentButton")->id, 287);
    EXPECT_EQ(Widget<Lv2CustomButton>("CToneAdjustmentButton")->id, 329);
    EXPECT_EQ(Widget<Lv3CustomButton>("BlankPageDoNotDetect")->id, 395);
    // Follows the link in both directions, from the button's id to the item and back to the
    // button, without fixing which of the many paper size items was the last.
    EXPECT_EQ(registry.GetItem(Widget<Lv2CustomButton>("PaperSizeButton")->id)->GetLv2Button(),
              Widget<Lv2CustomButton>("PaperSizeButton"));
}

TEST_F(FilledRegistry, TabsComeInIdOrderWithTranslatedCaptions) {
    // The expected ids of each bar from left to right. Tabs are appended as their items are
    // registered, so registering in another order would swap them.
    const std::pair<CustomTabBar*, std::vector<int>> bars[] = {{form.IndividualTabBar, {81, 82}},
                                                              {form.MultiStreamTabBar, {92, 93, 94}},
                                                              {form.PaperLengthDetectionTabBar, {98, 99}}};
    for (const auto& [bar, ids] : bars) {
        // A wrong number of tabs ends the test, since the loop uses the tab index to read the list
        // of expected ids.
        ASSERT_EQ(bar->count(), static_cast<int>(ids.size()));
        for (int n = 0; n < bar->count(); ++n) {
            EXPECT_EQ(bar->tabData(n).toInt(), ids[n]);
            // The value is the tab's position counted from 1: id 94 is at index 2 and has value 3.
            // Registration relies on it to place the tip, so a wrong value would leave the tab
            // without one or put the tip on another tab.
            EXPECT_EQ(registry.GetItem(ids[n])->GetValue()->value, n + 1);
            EXPECT_EQ(bar->tabToolTip(n), QStringLiteral("<qt/>") + QString::fromUtf8(QtUiToolTipSourceText(ids[n])));
        }
    }
    EXPECT_EQ(form.IndividualTabBar->tabText(0), "Front");  // no catalogue entry: the source text
    // This caption is the translator's second entry, which shows that captions pass through the
    // translation as well as tool tips.
    EXPECT_EQ(form.IndividualTabBar->tabText(1), QStringLiteral("Rückseite"));
}

TEST_F(FilledRegistry, ToolTipsAreTranslatedOrLeftInEnglish) {
    // The prefix is added after the translation. It is not part of the source text, which would
    // otherwise not match the catalogue entry.
    EXPECT_EQ(form.ProfileCombo->toolTip(), QStringLiteral("<qt/>Profil wählen."));
    EXPECT_EQ(Widget<QWidget>("SaveButton")->toolTip(), "<qt/>Save the scan settings as a profile.");
    EXPECT_EQ(Widget<QWidget>("BContrastSlider")->toolTip(), "<qt/>Adjust the contrast of the output image.");
    // The sliders of two tone adjustment pages must read the same, although they are separate
    // items.
    EXPECT_EQ(Widget<QWidget>("GContrastSlider")->toolTip(), Widget<QWidget>("CContrastSlider")->toolTip());
    // 369, the margin's unit selector, has no text; 370 puts its own on the box.
    EXPECT_EQ(Widget<QWidget>("CroppingMarginSpinBox")->toolTip(),
              QStringLiteral("<qt/>") + QString::fromUtf8(QtUiToolTipSourceText(360)));
    // For a group box item the tip goes on the group box itself, with the text of id 410.
    EXPECT_EQ(Widget<QWidget>("MultifeedModeChangeGroupBox")->toolTip(),
              QStringLiteral("<qt/>") + QString::fromUtf8(QtUiToolTipSourceText(410)));
}

}  // namespace

}  // namespace item_table_tests
