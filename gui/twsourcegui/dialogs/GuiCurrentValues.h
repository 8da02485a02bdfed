// The current-value report of the detailed settings window: the window
// lists its settings as report rows, each naming the controls that show a
// setting, the page it belongs to and when it applies; the collector walks
// that list to give a text listing of every applying setting with caption
// and value, and a table with one line per report key and one column per
// output stream of the current settings.
//
// The capability rows are the registry's texts of the rows' items after
// their handlers read them again, for each stream in turn: four fields
// (level 1, level 2, caption, value) per entry per stream; from them the
// collector merges a table with one row per key and a value per stream.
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
class TWSOURCEGUI_API CurrentValueEntry {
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
                     const QList<CurrentValueEntry*>* rows);
    virtual ~GuiCurrentValues();
    GuiCurrentValues(const GuiCurrentValues&) = delete;
    GuiCurrentValues& operator=(const GuiCurrentValues&) = delete;

    int32_t GetKeyCount() const { return static_cast<int32_t>(m_Keys.size()); }
    // The distinct keys by line.
    const QStringList& GetKeys() const { return m_Keys; }
    // The line of row i of the list.
    int32_t GetLineOfRow(int32_t row) const;

    // Whether an entry's condition (kind 0-15) holds now for the item; a
    // capability that cannot be read makes it false.
    bool IsEntryApplicable(int32_t condition, QtUiUniqueID itemId);

    // The text report, one line per entry: a header line for each page
    // ("--------\t<page><(image type)>\t--------"), then the rows of the
    // page that apply, by the controls as they stand (handlers read their
    // controls again first). Rows of image pages other than the edited
    // stream's are left out. A row whose reading fails is dropped.
    QStringList CollectGuiValues();

    // The capability rows, one list per output stream, each with one row
    // per entry in entry order ("level1\tlevel2\tcaption\tvalue"; the
    // value U+0007 where the entry does not apply to the stream, U+0008
    // where reading it failed). Streams: front then back side when they
    // are set individually, or, for a TWAIN application with a carrier
    // sheet selected, those of carrier-sheet media 0 and then of media 1,
    // whose pass reads only the entries marked carrierToo. The stream
    // settings are put back afterwards; a stream setting that fails is
    // reported and ends the walk with the streams collected so far.
    QList<QStringList> CollectCapRows();
    // The rows of the last CollectCapRows.
    QList<QStringList> GetStreamRows() const { return m_StreamRows; }
    // One row per key that has a present value in some stream: the three
    // level texts, then the key's value in each stream. Rebuilds the level
    // texts that MapStreamValues relies on.
    QList<QStringList> BuildModifiedRows();
    // Per given stream, one value per key: the last present value of the
    // key's entries, empty for none. The level texts are left as they are.
    QList<QStringList> MapStreamValues(const QList<QStringList>& streams) const;
    // One row per key: the level texts and the key's value in each stream.
    QList<QStringList> BuildTableRows(const QList<QStringList>& values) const;
    // The rows of more than three fields with a present value from the fourth on.
    static QList<QStringList> KeepRowsWithValues(const QList<QStringList>& rows);
    // The capability row of one registry item (four tab-separated fields);
    // "\t\t\t???" for a missing item or control. May throw CapException.
    QString FormatCapRow(QtUiUniqueID itemId);

private:
    bool Applies(int32_t kind, QtUiUniqueID item);
    bool HasActiveCode(QtUiUniqueID item, uint32_t code) const;
    bool IsControlShown(QtUiUniqueID item) const;
    // The image page (2-4) of the stream the source addresses now; 10 for none.
    int32_t GetImageModePage();
    // Numbers the distinct keys of the entries in the order they first appear.
    void BuildKeyIndex();
    void CollectPassStreams(bool secondMediaPass);
    void CollectStreamRows(bool secondMediaPass);
    // As MapStreamValues; with levels, fills their empty texts from the rows.
    QList<QStringList> MapStreamValuesAndLevels(const QList<QStringList>& streams, QList<QStringList>* levels) const;
    QString PageCaption(int32_t page) const;

    GuiBase* m_Base;
    QtUiCommonIdManager* m_Registry;
    GuiMessageLabel* m_MessageLabel;
    const QList<CurrentValueEntry*>* m_Rows;
    QStringList m_Keys;
    std::vector<int32_t> m_LineOfRow;
    QList<QStringList> m_LevelTexts;  // three lists, one text per key
    QList<QStringList> m_StreamRows;
};
