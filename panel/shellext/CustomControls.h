// The pages' custom controls on Qt widgets found by their control ids
// (object names): CSpinEdit, a numeric edit with an optional spin control
// that steps in multiples, keeps limits and repeats with acceleration; and
// CTreeList, a two-column list shown as a two-level tree of groups that open
// and close by a click on their head row.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QTreeWidget;
class QWidget;
class QObject;

namespace plat {
struct HINSTANCE__;
}

namespace shellext {

class SpinEditFilter;
class TreeListFilter;

class CSpinEdit {
public:
    CSpinEdit();
    virtual ~CSpinEdit();
    CSpinEdit(const CSpinEdit&) = delete;
    CSpinEdit& operator=(const CSpinEdit&) = delete;

    // Binds the edit (and, when spinId is not 0, the spin control) of the dialog.
    void Attach(QWidget* dialog, int editId, int value, int upper, int lower, int step, int spinId);
    void SetRange(int value, int upper, int lower, int step);
    // 1 when the requested value differs from the old one.
    int SetValue(int requested);
    int GetValue() const { return value_; }
    void SetMax(int v) { upper_ = v; }
    void SetMin(int v) { lower_ = v; }
    void SetStep(int v) { step_ = v; }
    int ReadValue();
    // The dialog's change notice: called with the edit's control id.
    void SetNotify(std::function<void(int editId)> notify) { notify_ = std::move(notify); }
    void NotifyParent();

    // Press and release of the spin control (direction 1 up, -1 down), and
    // one tick of its repeat timer.
    void Press(int direction, bool fromKeyboard);
    void ReleasePress();
    void Tick();
    int Direction() const { return direction_; }
    QLineEdit* Edit() const { return edit_; }

private:
    friend class SpinEditFilter;
    QLineEdit* edit_;
    int value_;
    int upper_;
    int lower_;
    int step_;
    QWidget* spin_;
    int direction_;
    int editId_;
    int timerId_;
    SpinEditFilter* filter_;
    std::function<void(int)> notify_;
};

class CTreeList {
public:
    CTreeList();
    virtual ~CTreeList();
    CTreeList(const CTreeList&) = delete;
    CTreeList& operator=(const CTreeList&) = delete;

    static constexpr int kGroups = 17;
    static constexpr int kEntries = 33;

    // Binds the list control of that id in the dialog.
    void Attach(plat::HINSTANCE__* resourceModule, QWidget* dialog, int listId);
    void AddColumn(const std::string& text, int width);
    void AddTextFromResource(unsigned stringId, int width);
    // The entry index, or -1 when the group or the group's entries are full.
    int AddEntry(int group, const std::string& label, const std::string& value);
    int AddEntryFromResource(int group, unsigned stringId, const std::string& value);
    int GetImageIndex(int group, int entry) const;
    void Rebuild();
    void ToggleGroup(int group, int entry);
    // Clicks the row of the list (as the list's mouse press does).
    void ClickRow(int row);

    int RowCount() const { return rows_; }
    int GroupState(int group) const { return groups_[group].state; }
    int ScrollMaximum() const { return scrollMax_; }
    int ScrollPage() const { return scrollPage_; }
    QTreeWidget* List() const { return list_; }

private:
    struct Entry {
        std::string label;
        std::string value;
        int group;
        int index;
    };
    struct Group {
        int count = 0;
        int state = 0;
        int mark = 0;
        std::vector<Entry> entries;
    };
    void InsertRow(int row, const Entry& e, int image);
    void InsertGroupRow(int group);

    plat::HINSTANCE__* resourceModule_;
    QTreeWidget* list_;
    int selected_;
    int groupCount_;
    int rows_;
    Group groups_[kGroups];
    int scrollMax_;
    int scrollPage_;
    TreeListFilter* filter_;
};

}  // namespace shellext
