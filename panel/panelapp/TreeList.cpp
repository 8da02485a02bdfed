// The tree list of the device information page.
#include "panel/panelapp/TreeList.h"

#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

namespace {
// Insert stores these three values in column 0 of each item. OnRowClicked reads group and row back
// to find the entry in m_groups, and ImageOf reads the image, so an item's position in the list
// never has to be decoded.
constexpr int kGroupRole = Qt::UserRole;
constexpr int kRowRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
}  // namespace

CTreeList::~CTreeList() {
    // The list is not owned. It must still be alive here, or have been released with
    // Attach(nullptr) while it was, because its viewport is used once more.
    if (m_list) m_list->viewport()->removeEventFilter(this);
}

void CTreeList::Attach(QTreeWidget* list) {
    if (m_list) m_list->viewport()->removeEventFilter(this);
    for (Group& g : m_groups) g = Group{};
    m_nSelected = -1;
    m_nGroupsInUse = 0;
    m_nShown = 0;
    m_list = list;
    if (!m_list) return;
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    // AddColumn carries over whatever columns exist, so a default column left here would end up as
    // the rightmost one.
    m_list->setColumnCount(0);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->viewport()->installEventFilter(this);
}

void CTreeList::AddColumn(const char* title, int width) {
    if (!m_list) return;
    // The new column goes to the left: the existing titles and widths move right.
    QStringList titles;
    std::vector<int> widths;
    for (int i = 0; i < m_list->columnCount(); ++i) {
        titles << m_list->headerItem()->text(i);
        widths.push_back(m_list->columnWidth(i));
    }
    titles.prepend(QString::fromUtf8(title));
    widths.insert(widths.begin(), width);
    // The count is set before the widths because only existing sections can be sized. Insert
    // writes labels to column 0 and values to column 1, so the value column is added first: adding
    // widths 200 and then 120 gives 120, 200 from the left.
    m_list->setColumnCount(static_cast<int>(titles.size()));
    m_list->setHeaderLabels(titles);
    for (size_t i = 0; i < widths.size(); ++i) m_list->setColumnWidth(static_cast<int>(i), widths[i]);
}

bool CTreeList::AddEntry(int group, const char* label, const char* value) {
    if (group < 0 || group >= kGroups) return false;
    Group& g = m_groups[group];
    if (g.count >= kRows) return false;
    g.rows[g.count] = Row{label ? label : "", value ? value : ""};
    if (g.count == 0) {
        // -1 matches neither test for opening in Rebuild, so a newly filled group is first drawn
        // closed.
        g.request = -1;
        ++m_nGroupsInUse;
    }
    ++g.count;
    // Three entries take the state through 1, 3, 3. Appending to an open group also sets 3, so the
    // next Rebuild draws it closed.
    g.state = g.count == 1 ? 1 : 3;
    return true;
}

void CTreeList::ClearGroup(int group) {
    if (group < 0 || group >= kGroups) return;
    Group& g = m_groups[group];
    // The test keeps a second clear of the same group from lowering the counter again. Items
    // already shown stay until Rebuild.
    if (g.count > 0) --m_nGroupsInUse;
    for (int i = 0; i < g.count; ++i) g.rows[i] = Row{};
    g.count = 0;
    g.state = 1;
}

void CTreeList::Insert(int group, int row, int image) {
    const Row& r = m_groups[group].rows[row];
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(r.label));
    item->setText(1, QString::fromStdString(r.value));
    item->setData(0, kGroupRole, group);
    item->setData(0, kRowRole, row);
    item->setData(0, kImageRole, image);
    m_list->addTopLevelItem(item);
    ++m_nShown;
}

void CTreeList::Rebuild() {
    if (!m_list) return;
    m_list->clear();
    m_nShown = 0;
    for (int gi = 0; gi < kGroups; ++gi) {
        Group& g = m_groups[gi];
        if (g.count == 0) continue;
        const int request = g.request;
        // A request counts for one rebuild only; after that the state alone decides.
        g.request = 0;
        // A group keeps its open state over a rebuild that asks nothing of it.
        if (request == 2 || (request == 0 && g.state == 2)) {
            g.state = 2;
            Insert(gi, 0, 7);
            // Row 0 is the header, drawn above. With four rows the images run 7, 11, 11, 9, the
            // last row having its own.
            for (int r = 1; r < g.count; ++r) Insert(gi, r, r == g.count - 1 ? 9 : 11);
        } else {
            g.state = g.count == 1 ? 1 : 3;
            Insert(gi, 0, g.count == 1 ? 0 : 1);
        }
    }
}

void CTreeList::OnRowClicked(int row) {
    QTreeWidgetItem* item = m_list ? m_list->topLevelItem(row) : nullptr;
    if (!item) return;
    const int group = item->data(0, kGroupRole).toInt();
    if (item->data(0, kRowRole).toInt() != 0) return;  // only headers open and close
    // Closing the previously open group in the same rebuild keeps at most one open.
    if (m_nSelected >= 0 && m_nSelected != group && m_groups[m_nSelected].state == 2) m_groups[m_nSelected].request = 3;
    Group& g = m_groups[group];
    if (g.state == 1)
        g.request = 0;
    else if (g.state == 2)
        g.request = 3;
    else if (g.state == 3)
        g.request = 2;
    m_nSelected = group;
    Rebuild();
}

int CTreeList::ImageOf(int row) const {
    QTreeWidgetItem* item = m_list ? m_list->topLevelItem(row) : nullptr;
    return item ? item->data(0, kImageRole).toInt() : -1;
}

int CTreeList::IsSerialNumberRowAtCursor() const {
    if (!m_list) return 0;
    QTreeWidgetItem* item = m_list->itemAt(m_list->viewport()->mapFromGlobal(QCursor::pos()));
    if (!item) return 0;
    const QString label = item->text(0);
    return label == "Serial Number" || label == "Serial No." ? 1 : 0;
}

bool CTreeList::eventFilter(QObject* watched, QEvent* event) {
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            QTreeWidgetItem* item = m_list->itemAt(e->position().toPoint());
            if (item) {
                const int row = m_list->indexOfTopLevelItem(item);
                // The rows change under the press: react after it is handled.
                QMetaObject::invokeMethod(this, [this, row] { OnRowClicked(row); }, Qt::QueuedConnection);
            }
        }
    }
    // The press is not consumed, so the list still does its own selection.
    return QObject::eventFilter(watched, event);
}
