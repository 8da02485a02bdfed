/*
 * Turns a shared list of setting rows into tab-separated text, either as one listing read from the
 * controls or as one row list per output stream, and merges the streams into a table. For the
 * streams it switches the settings to each in turn, walks the rows and puts the settings back. A
 * stream's list has an entry for every source row, so position alone links a row to its line in
 * the merged table. The order is CollectCapRows, then BuildModifiedRows, then BuildTableRows for a
 * single stream, since that one reads the level texts BuildModifiedRows leaves behind.
 */
#include "gui/twsourcegui/dialogs/GuiCurrentValues.h"

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/messages/GuiMessageLabel.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CheckBoxList.h"
#include "gui/twsourcegui/widgets/CustomGroupBox.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/CustomToolButton.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"

#include "source/core/CustomVocabulary.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QScrollArea>

using namespace twsource;

namespace {

// The dependency codes behind condition kinds 3 and 4 of the restriction table.
constexpr uint32_t kCompanionCode = 0x1100;
constexpr uint32_t kRecordedCode = 0x101;
// 10 lies outside the image pages 2 to 4, so as an image page it matches no image row. As the
// starting page it makes a first row of any other page count as a page change.
constexpr int32_t kNoPage = 10;

// Values that never count: a row that does not apply, a row that failed.
const QString kNotApplicable = QString(QChar(7));
const QString kReadFailed = QString(QChar(8));

// Runs work with a stream setting changed, then puts it back by restore,
// also when the work fails.
template <class Restore, class Work>
void Restoring(Restore restore, Work work) {
    try {
        work();
    } catch (const CapException&) {
        restore();
        throw;
    }
    // Stands outside the try block, so a restore that throws on the normal path is not run a
    // second time.
    restore();
}

bool IsPrintable(const QString& value) { return !value.isEmpty() && value.at(0) >= QChar(0x20); }

// The registry item of the level-1 button that names a page (items 14-20).
QtUiUniqueID PageButtonItem(int32_t page) {
    if (page == 0) return 14;
    if (page <= 4) return 15;
    // Pages 1 to 4 share item 15, so page 5 continues with 5 + 11 = 16.
    return static_cast<QtUiUniqueID>(page + 11);
}

}  // namespace

GuiCurrentValues::GuiCurrentValues(GuiBase* base, QtUiCommonIdManager* registry, GuiMessageLabel* messageLabel,
                                   const QList<CurrentValueEntry*>* rows)
    : m_Base(base), m_Registry(registry), m_MessageLabel(messageLabel), m_Rows(rows) {
    for (int32_t c = 0; c < 3; ++c) m_LevelTexts << QStringList();
    BuildKeyIndex();
}

void GuiCurrentValues::BuildKeyIndex() {
    if (!m_Rows) return;
    QHash<QString, int32_t> lines;
    for (const CurrentValueEntry* row : *m_Rows) {
        auto it = lines.constFind(row->reportKey);
        if (it == lines.constEnd()) {
            it = lines.insert(row->reportKey, static_cast<int32_t>(m_Keys.size()));
            m_Keys << row->reportKey;
        }
        m_LineOfRow.push_back(*it);
    }
}

GuiCurrentValues::~GuiCurrentValues() = default;

int32_t GuiCurrentValues::GetLineOfRow(int32_t row) const {
    return row >= 0 && static_cast<size_t>(row) < m_LineOfRow.size() ? m_LineOfRow[static_cast<size_t>(row)] : -1;
}

// ---- conditions ----

bool GuiCurrentValues::HasActiveCode(QtUiUniqueID item, uint32_t code) const {
    if (!m_MessageLabel) return false;
    for (int32_t c = 0; c < kRestrictionConditions; ++c)
        if (m_MessageLabel->IsConditionActive(c) && GuiMessageLabel::RestrictionCell(item, c) == code) return true;
    return false;
}

// Kinds 1 and 2 stand for "the item is shown under the current settings".
// The restriction table that would tell it by code 0x4000 holds no such
// cell, so the window's own state tells it instead: the item's control (a
// choice button's frame) is not hidden within its setting section, whether
// or not that section is open.
bool GuiCurrentValues::IsControlShown(QtUiUniqueID id) const {
    QtUiCommonIdItem* item = m_Registry ? m_Registry->GetItem(id) : nullptr;
    QWidget* control = item ? item->GetToolTipWidget() : nullptr;
    if (control && item->GetWidget1()) control = control->parentWidget();
    if (!control) return false;
    QWidget* section = control->parentWidget();
    while (section && !qobject_cast<QScrollArea*>(section)) section = section->parentWidget();
    // isVisibleTo looks at the control and the widgets between it and the section, not at whether
    // the section itself is shown. Without a scroll area above it, only the control's own hidden
    // flag counts.
    return section ? control->isVisibleTo(section) : !control->isHidden();
}

bool GuiCurrentValues::Applies(int32_t kind, QtUiUniqueID item) {
    GuiMultiImageState state(m_Base);
    // The index helpers run on demand, so a kind that needs no index builds no list. They build
    // the list afresh on each call, since the settings change between streams.
    const auto carrierIndex = [this] {
        GuiCarrierSheetType list(m_Base->GetDS());
        list.BuildValidList();
        return list.GetCurrentIndex();
    };
    const auto groupedIndex = [this, item] {
        QtUiCommonIdItem* registered = m_Registry ? m_Registry->GetItem(item) : nullptr;
        if (!registered) return -1;
        GuiGroupedList list(m_Base->GetDS(), registered->GetValue()->capability);
        list.BuildValidList();
        return list.GetCurrentIndex();
    };
    switch (kind) {
    case 0:
    // Kind 15 applies here but is skipped by CollectGuiValues, so its rows can appear in the
    // stream rows only.
    case 15: return true;
    case 1:
    case 2: return IsControlShown(item);
    case 3: return HasActiveCode(item, kCompanionCode);
    case 4: return HasActiveCode(item, kRecordedCode);
    case 5: return state.IsIndividualSetting();
    case 6:
    case 7:
    // Kinds 6, 7 and 8 ask for modes 2, 3 and 4.
    case 8: return state.GetMultiImageMode() == kind - 4;
    case 9: return carrierIndex() == 0;
    case 10: return carrierIndex() == 1;
    case 11: {
        const int32_t index = carrierIndex();
        return index == 2 || index == 3;
    }
    case 12: return groupedIndex() == 1;
    case 13: return groupedIndex() == 3;
    case 14: return m_Base->IsCustomB014On();
    default: return false;
    }
}

bool GuiCurrentValues::IsEntryApplicable(int32_t condition, QtUiUniqueID itemId) {
    try {
        return Applies(condition, itemId);
    } catch (const CapException&) {
        // A failed read while testing the condition makes the row not applicable; the mark for a
        // failed row is kept for failures while reading its value.
        return false;
    }
}

// ---- text report ----

QString GuiCurrentValues::PageCaption(int32_t page) const {
    QtUiCommonIdItem* item = m_Registry ? m_Registry->GetItem(PageButtonItem(page)) : nullptr;
    auto* button = item ? qobject_cast<Lv1CustomButton*>(item->GetToolTipWidget()) : nullptr;
    return button ? button->GetText() : QString();
}

QStringList GuiCurrentValues::CollectGuiValues() {
    QStringList lines;
    if (!m_Rows || !m_Base) return lines;
    // The image page of the edited stream and its name in the headers.
    int32_t imagePage = -1;
    QString suffix;
    try {
        static const char* const kNames[3] = {"Black & White", "Grayscale", "Color"};
        static const int32_t kPages[3] = {3, 4, 2};
        // Index 0 gives page 3, 1 gives page 4 and 2 gives page 2. With another index or a failed
        // read imagePage stays -1 and no image row is listed.
        const int32_t index = GuiMultiImageState(m_Base).GetCurrentStreamIndex();
        if (index >= 0 && index <= 2) {
            imagePage = kPages[index];
            suffix = QString(" (%1)").arg(QCoreApplication::translate("QObject", kNames[index]));
        }
    } catch (const CapException&) {
    }
    int32_t previous = kNoPage;
    for (const CurrentValueEntry* row : *m_Rows) {
        // Rows skipped here do not touch previous, so a page without an applicable row gets no
        // heading.
        if (row->conditionKind == 15 || !IsEntryApplicable(row->conditionKind, row->itemId)) continue;
        const bool pageChanged = row->page != previous;
        // Image rows of a page other than imagePage still move previous on, but they leave before
        // a heading is written.
        previous = row->page;
        const bool imageRow = row->page >= 2 && row->page <= 4;
        if (imageRow && row->page != imagePage) continue;
        if (pageChanged)
            lines << QString("--------\t%1%2\t--------").arg(PageCaption(row->page), imageRow ? suffix : QString());
        try {
            // The first matching branch decides. Item 410 passes over the handler branch even when
            // it has a handler, and is read by a later branch if it has one of those controls.
            if (row->handler && row->itemId != 410) {
                row->handler->Refresh(nullptr);
                QString caption;
                // Both forms lead to three fields: a level-2 button gives "[title]", an empty
                // field and the value; a label gives an empty field, its text and the value.
                if (row->lv2Button) caption = "[" + row->lv2Button->GetTitle() + "]\t";
                else if (row->captionLabel) caption = "\t" + row->captionLabel->text();
                const QString value = row->buttonList ? row->buttonList->GetSelectedText()
                                      : row->lv2Button ? row->lv2Button->GetValueText()
                                                       : QString();
                lines << QString("%1\t%2").arg(caption, value);
            } else if (row->slider) {
                lines << QString("\t%1\t%2").arg(row->slider->GetCaption(), row->slider->GetValueText());
            } else if (row->valueBox) {
                lines << QString("\t%1\t%2").arg(row->captionLabel ? row->captionLabel->text() : QString(),
                                                 row->valueBox->GetValueText());
            } else if (row->checkList) {
                for (QCheckBox* box : row->checkList->GetBoxes())
                    lines << QString("\t%1\t%2").arg(box->text(), box->isChecked() ? "true" : "false");
            } else if (row->tabBar) {
                lines << QString("\t%1\t%2").arg("Tab", row->tabBar->tabText(row->tabBar->currentIndex()));
            }
        } catch (const CapException&) {
        }
    }
    return lines;
}

// ---- per-stream table ----

int32_t GuiCurrentValues::GetImageModePage() {
    const int32_t mode = GuiMultiImageState(m_Base).GetStreamImageMode();
    static const int32_t kPageOfMode[4] = {kNoPage, 3, 4, 2};
    return mode >= 1 && mode <= 3 ? kPageOfMode[mode] : kNoPage;
}

// The row is a prefix ("\t", or the level-1 text and a tab) and a rest.
QString GuiCurrentValues::FormatCapRow(QtUiUniqueID id) {
    static const QString kUnknownRest = QStringLiteral("\t\t???");
    QString prefix = QStringLiteral("\t");
    QString rest = kUnknownRest;
    QtUiCommonIdItem* item = m_Registry ? m_Registry->GetItem(id) : nullptr;
    if (!item) return prefix + rest;
    QtUiCommonIdInterface* handler = item->GetHandler();
    QWidget* control = item->GetToolTipWidget();
    // A disabled control shows "-" in place of its value.
    const auto shown = [](const QWidget* w, const QString& value) {
        return w && !w->isEnabled() ? QStringLiteral("-") : value;
    };
    const auto pair = [](const QString& caption, const QString& value) {
        return QStringLiteral("\t%1\t%2").arg(caption, value);
    };
    switch (item->GetKind()) {
    case 3:
        if (auto* button = qobject_cast<Lv1CustomButton*>(control)) {
            prefix = button->GetText() + QLatin1Char('\t');
            // The "-" in the last field counts as a value, so this row stays in the merged table.
            // Kind 4 below leaves that field empty and does not keep a row by itself.
            rest = QStringLiteral("%1\t%2\t%3").arg("-", "-", "-");
        }
        break;
    case 4:
        if (Lv2CustomButton* button = item->GetLv2Button())
            rest = QStringLiteral("[%1]\t%2\t%3").arg(button->GetTitle(), "-", QString());
        break;
    case 5: {
        PushButtonList* list = handler ? handler->GetButtonList() : nullptr;
        if (!list) break;
        // Refreshed before reading, since the settings may have been switched to another stream
        // after the control was last filled.
        handler->Refresh(item);
        rest = pair(list->GetCaption(), list->CountEnabledValid() > 0 ? list->GetSelectedText() : QStringLiteral("-"));
        break;
    }
    case 6:
    case 7:
        if (!handler || !item->GetWidget2()) break;
        handler->Refresh(item);
        rest = pair(item->GetWidget2()->GetCaption(), shown(item->GetWidget2(), item->GetWidget2()->GetValueText()));
        break;
    case 8:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: {
        CustomSpinBox* box = item->GetPrimaryWidget();
        if (!handler || !box) break;
        handler->Refresh(item);
        rest = pair(box->GetReportCaption(), shown(box, box->GetValueText()));
        break;
    }
    case 16:
        if (auto* box = qobject_cast<QCheckBox*>(control))
            rest = QStringLiteral("\ttype[%1]\t%2")
                       .arg(box->text(), shown(box, box->isChecked() ? QStringLiteral("true") : QStringLiteral("false")));
        break;
    case 18: {
        CustomGroupBox* group = item->GetGroupBox();
        rest = QStringLiteral("\tGroupBox\t(GroupBox)");
        if (!handler || !group) break;
        handler->Refresh(item);
        rest = pair(group->Title(), shown(group, group->ValueText()));
        break;
    }
    case 19: {
        CustomTabBar* bar = item->GetTabBar();
        if (!handler || !bar) break;
        handler->Refresh(item);
        rest = pair(bar->GetCaption(), shown(bar, bar->tabText(bar->currentIndex())));
        break;
    }
    case 20: {
        auto* button = qobject_cast<CustomToolButton*>(control);
        if (!button) break;
        // Only the first checked action is reported: its text, "-" if it is disabled, or empty
        // text if nothing is checked.
        const auto checked = button->GetCheckedActionTexts();
        QString value;
        if (!checked.isEmpty())
            value = checked.front().action && !checked.front().action->isEnabled() ? QStringLiteral("-")
                                                                                    : checked.front().text;
        rest = QStringLiteral("Option\tToolButton\t%1").arg(value);
        break;
    }
    default: break;
    }
    return prefix + rest;
}

// Adds one list to m_StreamRows with exactly one entry per source row; leaving a row out would
// shift those after it onto wrong lines. m_Rows and m_MessageLabel must not be null, which
// CollectCapRows checks.
void GuiCurrentValues::CollectStreamRows(bool secondMediaPass) {
    static const QString kNoFields = QStringLiteral("\t\t\t");
    QStringList rows;
    // Has to follow the switch of stream, since condition kinds 3 and 4 test which conditions are
    // active.
    m_MessageLabel->UpdateConditions();
    const int32_t imagePage = GetImageModePage();
    int32_t previous = kNoPage;
    for (int32_t i = 0; i < m_Rows->size(); ++i) {
        const CurrentValueEntry& row = *m_Rows->at(i);
        if (row.page != previous) {
            m_MessageLabel->RefreshPage(row.page);
            previous = row.page;
        }
        const bool imageRow = row.page >= 2 && row.page <= 4;
        // In the second media pass only rows with carrierToo are read; the others belong to the
        // first pass and get the not-applicable mark here.
        if (IsEntryApplicable(row.conditionKind, row.itemId) && row.supported && (!imageRow || row.page == imagePage) &&
            (row.carrierToo || !secondMediaPass)) {
            try {
                rows << FormatCapRow(row.itemId);
            } catch (const CapException&) {
                rows << QStringLiteral("%1%2").arg(kNoFields, kReadFailed);
            }
        } else {
            rows << kNoFields + kNotApplicable;
        }
    }
    // Added only when complete, so a failure that leaves this method puts no partial list into the
    // result.
    m_StreamRows << rows;
}

void GuiCurrentValues::CollectPassStreams(bool secondMediaPass) {
    GuiMultiImageState state(m_Base);
    switch (state.GetMultiImageMode()) {
    case 1: {
        const int32_t mode = state.GetImageMode();
        if (mode >= 1 && mode <= 3) CollectStreamRows(secondMediaPass);
        break;
    }
    case 2: {
        static const std::vector<int32_t> kModes[5] = {{}, {1, 2, 3}, {2, 3}, {1, 3}, {1, 2}};
        const int32_t colourMode = state.GetAutoColorNonColorMode();
        const int32_t saved = state.GetImageMode2();
        Restoring([&] { state.SetAutoColorStream(saved); }, [&] {
            // Colour mode 2, for example, collects streams 2 and 3; a mode outside 1 to 4 picks
            // the empty first list and collects nothing.
            for (int32_t mode : kModes[colourMode >= 1 && colourMode <= 4 ? colourMode : 0]) {
                state.SetAutoColorStream(mode);
                CollectStreamRows(secondMediaPass);
            }
        });
        break;
    }
    case 3:
    case 4: {
        // Multi image output: its second and third streams unless unused.
        const bool multi = state.GetMultiImageMode() == 3;
        const int32_t saved = state.GetStreamKind();
        Restoring([&] { state.SetStreamKind(saved); }, [&] {
            for (int32_t kind = 1; kind <= (multi ? 3 : 2); ++kind) {
                state.SetStreamKind(kind);
                // GetImageMode3 is read after the switch, so it speaks of the stream just chosen.
                // Stream 1 is always collected, and in mode 4 so is stream 2.
                if (kind == 1 || !multi || state.GetImageMode3() != 4) CollectStreamRows(secondMediaPass);
            }
        });
        break;
    }
    default: break;
    }
}

// Passes multiply with the streams inside them: two camera sides with three streams each give six
// lists, the first side's three before the second's. The stream captions have to follow the same
// order.
QList<QStringList> GuiCurrentValues::CollectCapRows() {
    m_StreamRows.clear();
    if (!m_Rows || !m_Base || !m_MessageLabel) return m_StreamRows;
    GuiMultiImageState state(m_Base);
    try {
        if (state.IsIndividualSetting()) {
            const uint32_t side = state.GetCameraSide();
            Restoring([&] { state.SetCameraSide(side); }, [&] {
                for (uint32_t pass : {1u, 2u}) {
                    state.SetCameraSide(pass);
                    CollectPassStreams(false);
                }
            });
        } else if (state.IsCarrierSheetSelected() && m_Base->GetDsType() == 0) {
            const auto media = static_cast<uint32_t>(ReadCapItems(m_Base->GetDS(), ICAP_EXT_CARRIERSHEETMEDIA).current);
            Restoring([&] { state.SetCarrierSheetMedia(media); }, [&] {
                for (uint32_t pass : {0u, 1u}) {
                    state.SetCarrierSheetMedia(pass);
                    CollectPassStreams(pass == 1);
                }
            });
        } else {
            CollectPassStreams(false);
        }
    } catch (const CapException& error) {
        // Restoring has already run its restore step by now. Streams finished before the failure
        // stay in the result.
        m_Base->ShowCapErrorMessage(error);
    }
    return m_StreamRows;
}

// ---- merged table ----

QList<QStringList> GuiCurrentValues::MapStreamValuesAndLevels(const QList<QStringList>& streams,
                                                              QList<QStringList>* levels) const {
    // When levels is given it must already hold three lists with one entry per key, because it is
    // written by index; BuildModifiedRows prepares it so.
    QList<QStringList> values;
    const int32_t keys = GetKeyCount();
    for (const QStringList& stream : streams) {
        QStringList value;
        value.reserve(keys);
        for (int32_t k = 0; k < keys; ++k) value << QString();
        for (int32_t j = 0; j < stream.size(); ++j) {
            const int32_t k = GetLineOfRow(j);
            if (k < 0) continue;
            const QStringList fields = stream[j].split(QLatin1Char('\t'));
            // The first non-empty level text wins, across all the streams.
            if (levels)
                for (int32_t c = 0; c < 3 && c < fields.size(); ++c)
                    if ((*levels)[c][k].isEmpty()) (*levels)[c][k] = fields[c];
            // Within a stream the last printable value wins. With two rows on one line, "A4"
            // followed by the mark 7 stays "A4", but "A4" followed by "A3" becomes "A3".
            if (fields.size() > 3 && IsPrintable(fields[3])) value[k] = fields[3];
        }
        values << value;
    }
    return values;
}

QList<QStringList> GuiCurrentValues::MapStreamValues(const QList<QStringList>& streams) const {
    return MapStreamValuesAndLevels(streams, nullptr);
}

QList<QStringList> GuiCurrentValues::BuildTableRows(const QList<QStringList>& values) const {
    QList<QStringList> rows;
    for (int32_t k = 0; k < GetKeyCount(); ++k) {
        QStringList row;
        // A row is three level texts and then one value per stream, so two streams give five
        // fields. value() turns a missing entry into empty text.
        for (int32_t c = 0; c < 3; ++c) row << m_LevelTexts.value(c).value(k);
        for (const QStringList& stream : values) row << stream.value(k);
        rows << row;
    }
    return rows;
}

QList<QStringList> GuiCurrentValues::KeepRowsWithValues(const QList<QStringList>& rows) {
    QList<QStringList> kept;
    for (const QStringList& row : rows) {
        // Three fields mean there is no stream column, so without streams the result is empty.
        if (row.size() <= 3) continue;
        for (int32_t j = 3; j < row.size(); ++j)
            if (IsPrintable(row[j])) {
                // One printable value keeps the whole row, blank cells and marks of the other
                // streams included.
                kept << row;
                break;
            }
    }
    return kept;
}

QList<QStringList> GuiCurrentValues::BuildModifiedRows() {
    // The level texts are emptied and sized to the key count before the mapping, which fills only
    // empty entries; old texts would otherwise stay after a new collection.
    m_LevelTexts.clear();
    QStringList empty;
    for (int32_t k = 0; k < GetKeyCount(); ++k) empty << QString();
    for (int32_t c = 0; c < 3; ++c) m_LevelTexts << empty;
    const QList<QStringList> values = MapStreamValuesAndLevels(m_StreamRows, &m_LevelTexts);
    return KeepRowsWithValues(BuildTableRows(values));
}
