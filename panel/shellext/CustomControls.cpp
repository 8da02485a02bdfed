/*
 * Binds the two controls to a dialog's widgets by object name and drives them through event
 * filters, since neither class is a QObject itself. In a spin edit, keys and mouse presses lead to
 * Press, which steps once and starts a 100 ms timer; the filter passes its ticks to Tick until
 * ReleasePress. Each change of value goes through SetValue, which rounds, limits and writes the
 * text. The list keeps its groups apart from the widget: entries are added first, and Rebuild then
 * makes the visible rows, as it does again after each click on a head row.
 */
#include "panel/shellext/CustomControls.h"

#include "panel/shellext/PageSet.h"

#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace shellext {
namespace {

// Repeat state shared by all spin edits.
bool g_keyRepeat = false;
// Ticks since the press or the last doubling, and the multiplier for the next step. Press resets
// both.
int g_ticks = 0;
int g_factor = 1;
bool g_keyboardPress = false;

// Columns get the next number of one counter shared by all lists.
int g_columnCounter = 0;

// Counts decimal digits without the sign: 0 gives 1 and -120 gives 3.
int Digits(int v) {
    int n = 1;
    for (long a = std::labs(static_cast<long>(v)); a >= 10; a /= 10) ++n;
    return n;
}

}  // namespace

class SpinEditFilter final : public QObject {
public:
    explicit SpinEditFilter(CSpinEdit* owner) : owner_(owner) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        CSpinEdit& s = *owner_;
        if (object == s.edit_) {
            switch (event->type()) {
            case QEvent::KeyPress: {
                auto* k = static_cast<QKeyEvent*>(event);
                if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
                    // The keyboard's own repeat sends further key presses while the key is held.
                    // The flag lets only the first through, as the timer does the repeating.
                    if (!g_keyRepeat) {
                        g_keyRepeat = true;
                        s.Press(k->key() == Qt::Key_Up ? 1 : -1, true);
                    }
                    return true;
                }
                const QString t = k->text();
                // The filter runs before the edit handles the key, so at this notice neither the
                // text nor value_ includes the new character.
                if (t.size() == 1 && (t[0] == u'-' || t[0].isDigit())) s.NotifyParent();
                break;
            }
            case QEvent::KeyRelease: {
                auto* k = static_cast<QKeyEvent*>(event);
                if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
                    // Auto-repeat also sends releases; taking one for the real release would stop
                    // the timer while the key is still down.
                    if (k->isAutoRepeat()) return true;
                    g_keyRepeat = false;
                    s.ReleasePress();
                    return true;
                }
                break;
            }
            case QEvent::FocusOut:
                // Typed text becomes the value only here or at the next press, rounded and limited
                // by SetValue.
                if (s.ReadValue()) s.NotifyParent();
                break;
            default:
                break;
            }
        } else if (object == s.spin_) {
            if (event->type() == QEvent::MouseButtonPress) {
                auto* m = static_cast<QMouseEvent*>(event);
                s.Press(m->position().y() < s.spin_->height() / 2.0 ? 1 : -1, false);
                return true;
            }
            if (event->type() == QEvent::MouseButtonRelease) {
                s.ReleasePress();
                return true;
            }
        }
        return false;
    }

    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() == owner_->timerId_) owner_->Tick();
    }

    // Follows the bound controls: a dialog that ends while an arrow is held
    // takes its edit and spin with it, and the press ends there (the spin
    // edit may outlive its dialog and is bound again at the next opening).
    void Watch(QWidget* edit, QWidget* spin) {
        // Connections to the earlier controls go first, or their later destruction would clear the
        // new binding.
        QObject::disconnect(editGone_);
        QObject::disconnect(spinGone_);
        if (edit) editGone_ = QObject::connect(edit, &QObject::destroyed, this, [this] { Forget(); });
        if (spin) spinGone_ = QObject::connect(spin, &QObject::destroyed, this, [this] { Forget(); });
    }

private:
    void Forget() {
        CSpinEdit& s = *owner_;
        // The key release can no longer arrive through the destroyed edit. Left set, the flag
        // would block the arrow keys in every spin edit.
        if (s.direction_ != 0 && g_keyboardPress) g_keyRepeat = false;
        s.ReleasePress();
        s.edit_ = nullptr;
        s.spin_ = nullptr;
    }
    CSpinEdit* owner_;
    QMetaObject::Connection editGone_, spinGone_;
};

CSpinEdit::CSpinEdit()
    : edit_(nullptr), value_(0), upper_(0), lower_(0), step_(0), spin_(nullptr), direction_(0), editId_(0),
      timerId_(0), filter_(nullptr) {}

CSpinEdit::~CSpinEdit() {
    if (filter_ && timerId_) filter_->killTimer(timerId_);
    delete filter_;  // removes itself from the controls it filtered
}

// Does nothing without a dialog, and keeps the earlier binding. A control that is not found stays
// null, and the value still works without it. The one filter is reused for each new binding.
void CSpinEdit::Attach(QWidget* dialog, int editId, int value, int upper, int lower, int step, int spinId) {
    if (!dialog) return;
    editId_ = editId;
    edit_ = dialog->findChild<QLineEdit*>(QString::number(editId));
    spin_ = spinId ? dialog->findChild<QWidget*>(QString::number(spinId)) : nullptr;
    if (!filter_) filter_ = new SpinEditFilter(this);
    if (edit_) edit_->installEventFilter(filter_);
    if (spin_) spin_->installEventFilter(filter_);
    filter_->Watch(edit_, spin_);
    SetRange(value, upper, lower, step);
}

// The limits and the step must be stored before SetValue, which uses them.
void CSpinEdit::SetRange(int value, int upper, int lower, int step) {
    upper_ = upper;
    lower_ = lower;
    step_ = step;
    SetValue(value);
    // Leaves room for the longer limit, minus sign included: limits of 100 and -999 allow 4
    // characters.
    if (edit_) edit_->setMaxLength(std::max(Digits(upper) + (upper < 0), Digits(lower) + (lower < 0)));
}

// Moves from the old value in whole steps, rounding away from it when the request is no multiple
// of the step. With value 10 and step 5, a request of 11 gives 15, 17 gives 20 and 9 gives 5. A
// step of 0 counts as 1.
int CSpinEdit::SetValue(int requested) {
    const int old = value_;
    int v = value_;
    const int s = step_ == 0 ? 1 : step_;
    const int d = requested - v;
    int next = requested;
    if (d > 0) {
        if (requested % s != 0) v += s;
        next = s * (d / s) + v;
    } else if (d < 0) {
        if (requested % s != 0) v -= s;
        next = s * (d / s) + v;
    }
    next = std::min(next, upper_);
    // The lower limit is applied last, so it wins if the two limits cross.
    next = std::max(next, lower_);
    value_ = next;
    if (edit_) edit_->setText(QString::number(value_));
    // Compares the request and not the stored result, so a request beyond a limit returns 1 even
    // when the value stays at that limit.
    return requested != old ? 1 : 0;
}

// Text that is empty or not a number counts as 0, which SetValue then brings within the limits.
int CSpinEdit::ReadValue() {
    if (!edit_) return 0;
    bool ok = false;
    const int v = edit_->text().left(33).toInt(&ok);
    return SetValue(ok ? v : 0);
}

void CSpinEdit::NotifyParent() {
    if (notify_) notify_(editId_);
}

void CSpinEdit::Press(int direction, bool fromKeyboard) {
    // Takes over typed text first, so that the step starts from what the user sees.
    if (ReadValue()) NotifyParent();
    direction_ = direction;
    g_keyboardPress = fromKeyboard;
    // Asking for one more or one less is enough, because SetValue rounds it to a full step.
    const bool changed = SetValue(value_ + direction) != 0;
    g_factor = 1;
    g_ticks = 0;
    if (filter_) {
        if (timerId_) filter_->killTimer(timerId_);
        timerId_ = filter_->startTimer(100);
    }
    if (changed) NotifyParent();
}

void CSpinEdit::ReleasePress() {
    if (filter_ && timerId_) filter_->killTimer(timerId_);
    timerId_ = 0;
    direction_ = 0;
}

void CSpinEdit::Tick() {
    if (direction_ == 0) return;
    if (!g_keyboardPress && spin_) {
        // A mouse press repeats only while the pointer stays on its half.
        const QPoint p = spin_->mapFromGlobal(QCursor::pos());
        // Returning before the counters change also pauses the acceleration, while the timer runs
        // on.
        if (!spin_->rect().contains(p) || (p.y() < spin_->height() / 2) != (direction_ > 0)) return;
    }
    const int n = g_ticks;
    g_ticks = n + 1;
    // The factor is 1 for the first nine ticks, 5 from the tenth and 10 from the twentieth. The
    // count then restarts at 1, so the 29th tick makes it 50 and the 39th makes it 100.
    if (n + 1 == 20) {
        g_ticks = 1;
        g_factor *= 2;
    } else if (n == 9) {
        g_factor *= 5;
    }
    if (SetValue(value_ + g_factor * direction_)) NotifyParent();
}

class TreeListFilter final : public QObject {
public:
    explicit TreeListFilter(CTreeList* owner) : owner_(owner) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && owner_->List()) {
            auto* m = static_cast<QMouseEvent*>(event);
            QTreeWidgetItem* item = owner_->List()->itemAt(m->position().toPoint());
            if (item) owner_->ClickRow(owner_->List()->indexOfTopLevelItem(item));
        }
        return false;
    }

private:
    CTreeList* owner_;
};

CTreeList::CTreeList()
    : resourceModule_(nullptr), list_(nullptr), selected_(-1), groupCount_(0), rows_(0), scrollMax_(0),
      scrollPage_(0), filter_(nullptr) {}

CTreeList::~CTreeList() { delete filter_; }

// Drops all groups, so columns and entries have to be added after this call.
void CTreeList::Attach(plat::HINSTANCE__* resourceModule, QWidget* dialog, int listId) {
    for (Group& g : groups_) g = Group{};
    selected_ = -1;
    groupCount_ = 0;
    rows_ = 0;
    resourceModule_ = resourceModule;
    list_ = dialog ? dialog->findChild<QTreeWidget*>(QString::number(listId)) : nullptr;
    if (!list_) return;
    list_->clear();
    list_->setColumnCount(0);
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (!filter_) filter_ = new TreeListFilter(this);
    // Item views get their mouse events on the viewport, and itemAt expects positions in its
    // coordinates.
    list_->viewport()->installEventFilter(filter_);
}

void CTreeList::AddColumn(const std::string& text, int width) {
    ++g_columnCounter;
    if (!list_) return;
    // A new column goes in front of the others.
    QStringList labels;
    QTreeWidgetItem* header = list_->headerItem();
    labels << QString::fromStdString(text);
    for (int i = 0; i < list_->columnCount(); ++i) labels << header->text(i);
    list_->setColumnCount(static_cast<int>(labels.size()));
    list_->setHeaderLabels(labels);
    // Goes from the last column down, so each width is copied before it is overwritten. Since new
    // columns go in front, the caller adds the rightmost one first.
    for (int i = list_->columnCount() - 1; i > 0; --i) list_->setColumnWidth(i, list_->columnWidth(i - 1));
    list_->setColumnWidth(0, width);
}

void CTreeList::AddTextFromResource(unsigned stringId, int width) {
    char text[65] = {};
    LoadResString(nullptr, stringId, text, sizeof text);
    AddColumn(text, width);
}

int CTreeList::AddEntry(int group, const std::string& label, const std::string& value) {
    if (group < 0 || group >= kGroups) return -1;
    Group& g = groups_[group];
    if (g.count >= kEntries) return -1;
    if (g.count == 0) {
        ++groupCount_;
        g.mark = -1;
    }
    g.entries.push_back(Entry{label, value, group, g.count});
    ++g.count;
    // State 1 is a lone entry, 2 an open group and 3 a closed one. The list shows a new entry only
    // after Rebuild.
    g.state = g.count == 1 ? 1 : 3;
    return g.count - 1;
}

int CTreeList::AddEntryFromResource(int group, unsigned stringId, const std::string& value) {
    char label[129] = {};
    LoadResString(nullptr, stringId, label, sizeof label);
    return AddEntry(group, label, value);
}

// The head row's image follows the group's state; among the children, the last one gets its own
// image.
int CTreeList::GetImageIndex(int group, int entry) const {
    const Group& g = groups_[group];
    if (entry == 0) return g.state == 1 ? 0 : g.state == 2 ? 7 : 1;
    return entry == g.count - 1 ? 9 : 11;
}

void CTreeList::InsertRow(int row, const Entry& e, int image) {
    // Rows are counted even without a list, so RowCount and the scroll figures still work.
    ++rows_;
    if (!list_) return;
    auto* item = new QTreeWidgetItem();
    item->setText(0, QString::fromStdString(e.label));
    item->setText(1, QString::fromStdString(e.value));
    // Packs group and index into one number for ClickRow: group 3, entry 12 is 312. This holds
    // while kEntries stays at 100 or below.
    item->setData(0, Qt::UserRole, e.group * 100 + e.index);
    item->setData(0, Qt::UserRole + 1, image);
    list_->insertTopLevelItem(std::min(row, list_->topLevelItemCount()), item);
}

void CTreeList::InsertGroupRow(int group) {
    const Group& g = groups_[group];
    InsertRow(rows_, g.entries[0], GetImageIndex(group, 0));
}

void CTreeList::Rebuild() {
    if (list_) list_->clear();
    rows_ = 0;
    int ordinal = 0;
    for (int i = 0; i < kGroups; ++i) {
        Group& g = groups_[i];
        if (g.count == 0) continue;
        ++ordinal;
        // Only a group marked 2 is opened, and the mark is used up here. Any other group is
        // closed, so a further Rebuild without a new mark closes this one too.
        if (g.mark == 2) {
            g.state = 2;
            g.mark = 0;
            InsertGroupRow(i);
            // Earlier groups take one row each, so ordinal is the row just below this head.
            // Inserting backwards at that fixed row puts the entries in order: for the third
            // group, entries 3, 2, 1 end up as 1, 2, 3 from row 3.
            for (int e = g.count - 1; e >= 1; --e) InsertRow(ordinal, g.entries[e], GetImageIndex(i, e));
        } else {
            g.mark = 0;
            g.state = g.count == 1 ? 1 : 3;
            InsertGroupRow(i);
        }
    }
    int perPage = 0;
    if (list_) {
        // An empty list has no row height to give, and the minimum of 1 keeps the division valid.
        const int rowHeight = std::max(1, list_->sizeHintForRow(0));
        perPage = list_->viewport()->height() / rowHeight;
    }
    // With 20 rows and 8 to a page, the maximum is 12 and the page 3.
    scrollMax_ = std::max(0, rows_ - perPage);
    scrollPage_ = scrollMax_ >= 1 ? scrollMax_ / 4 : 0;
}

void CTreeList::ToggleGroup(int group, int entry) {
    if (group < 0 || group >= kGroups) return;
    if (entry != 0) return;  // a child row changes nothing
    if (selected_ >= 0 && selected_ != group && groups_[selected_].state == 2) groups_[selected_].mark = 3;
    Group& g = groups_[group];
    // A lone entry has nothing to open; otherwise the mark asks Rebuild for the opposite state.
    if (g.state == 1) g.mark = 0;
    else if (g.state == 2) g.mark = 3;
    else if (g.state == 3) g.mark = 2;
    selected_ = group;
    Rebuild();
}

void CTreeList::ClickRow(int row) {
    if (!list_ || row < 0 || row >= list_->topLevelItemCount()) return;
    // The row's stored code identifies its entry, because row numbers shift as groups open and
    // close.
    const int code = list_->topLevelItem(row)->data(0, Qt::UserRole).toInt();
    ToggleGroup(code / 100, code % 100);
}

}  // namespace shellext
