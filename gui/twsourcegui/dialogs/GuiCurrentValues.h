// The current-value report of the detailed settings window: the window
// lists its settings as report rows, each naming the controls that show a
// setting, the page it belongs to and when it applies; the collector walks
// that list to give a text listing of every applying setting with caption
// and value, and a table with one line per report key and one column per
// output stream of the current settings.
//
// The table's values are the registry's value texts of the rows' items
// after their handlers read them again, for each stream in turn; the
// merged, modified-only and per-capability tables and the dialog that
// shows them are not built here.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/widgets/WidgetIdentity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CheckBoxList;
class CustomSlider;
class CustomSpinBox;
class CustomTabBar;
class GuiBase;
class GuiMessageLabel;
class Lv2CustomButton;
class PushButtonList;
class QLabel;
class QtUiCommonIdInterface;
class QtUiCommonIdManager;

// One row of the report; the window owns it. Any widget field may be null.
class TWSOURCEGUI_API GuiCurrentValueRow {
public:
    int32_t page = 0;                          // 0-9; 2-4 the colour, black-and-white, grey pages
    Lv2CustomButton* lv2Button = nullptr;      // its title captions a handler row
    QLabel* captionLabel = nullptr;            // captions a sub-row
    QString reportKey;                         // rows with one key share a line of the table
    int32_t conditionKind = 0;                 // when the row applies (0-15)
    QtUiUniqueID itemId = 0;                   // the item whose value the table shows
    QtUiCommonIdInterface* handler = nullptr;  // refreshed before the text reads the row
    PushButtonList* buttonList = nullptr;      // the value is its selected text
    CustomSlider* slider = nullptr;
    CustomSpinBox* valueBox = nullptr;
    CheckBoxList* checkList = nullptr;
    CustomTabBar* tabBar = nullptr;
    bool supported = true;   // the table values the row
    bool carrierToo = false;  // also valued in the carrier sheet's second pass
};

class TWSOURCEGUI_API GuiCurrentValues {
public:
    // Keeps the rows (not owned) and numbers their distinct keys in the
    // order they first appear: the number of a row's key is its line.
    GuiCurrentValues(GuiBase* base, QtUiCommonIdManager* registry, GuiMessageLabel* messageLabel,
                     const QList<GuiCurrentValueRow*>* rows);
    virtual ~GuiCurrentValues();
    GuiCurrentValues(const GuiCurrentValues&) = delete;
    GuiCurrentValues& operator=(const GuiCurrentValues&) = delete;

    int32_t GetKeyCount() const { return static_cast<int32_t>(m_Keys.size()); }
    // The distinct keys by line.
    const QStringList& GetKeys() const { return m_Keys; }
    // The line of row i of the list.
    int32_t GetLineOfRow(int32_t row) const;

    // Whether the row's condition holds now; a capability that cannot be
    // read makes it false.
    bool IsRowApplicable(const GuiCurrentValueRow& row);

    // The text report, one line per entry: a header line for each page
    // ("--------\t<page><(image type)>\t--------"), then the rows of the
    // page that apply, by the controls as they stand (handlers read their
    // controls again first). Rows of image pages other than the edited
    // stream's are left out. A row whose reading fails is dropped.
    QStringList CollectGuiValues();

    // The per-stream table: one list per output stream, each with a value
    // per line (empty where no row of the line gave a printable one), in
    // the order front then back side when they are set individually, or,
    // for a TWAIN application with a carrier sheet selected, the streams of
    // carrier-sheet media 0 and then of media 1, whose pass values only the
    // rows marked carrierToo. The stream settings are put back afterwards;
    // a stream that cannot be selected is reported and ends the walk.
    QList<QStringList> CollectStreamValues();

private:
    bool Applies(int32_t kind, QtUiUniqueID item);
    bool HasActiveCode(QtUiUniqueID item, uint32_t code) const;
    bool IsControlShown(QtUiUniqueID item) const;
    // The image page (2-4) of the stream the source addresses now; 10 for none.
    int32_t StreamImagePage();
    // The registry's value text of the item, read again from the source.
    QString ItemValueText(QtUiUniqueID id);
    void CollectPassStreams(bool secondMediaPass, QList<QStringList>& streams);
    void CollectStream(bool secondMediaPass, QList<QStringList>& streams);
    QString PageCaption(int32_t page) const;

    GuiBase* m_Base;
    QtUiCommonIdManager* m_Registry;
    GuiMessageLabel* m_MessageLabel;
    const QList<GuiCurrentValueRow*>* m_Rows;
    QStringList m_Keys;
    std::vector<int32_t> m_LineOfRow;
};
