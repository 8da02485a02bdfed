// A two-level tree drawn in a report list: groups of label/value rows whose
// header row expands and collapses the group; at most one group is open.
#pragma once

#include <QObject>

#include <string>

class QTreeWidget;

class CTreeList : public QObject {
public:
    static constexpr int kGroups = 17;
    static constexpr int kRows = 33;

    CTreeList() = default;
    ~CTreeList() override;

    // Takes over `list` (a flat list view): full-row selection, grid lines,
    // clicks on its rows. Resets every group.
    void Attach(QTreeWidget* list);
    // Inserts a column at position 0: the column added last holds the labels.
    void AddColumn(const char* title, int width);
    // Appends a row to group `group`; false when the group or its rows are full.
    bool AddEntry(int group, const char* label, const char* value);
    void ClearGroup(int group);
    void Rebuild();
    // A left click on shown row `row`.
    void OnRowClicked(int row);
    // 1 when the row under the mouse cursor is the serial-number row.
    int IsSerialNumberRowAtCursor() const;

    // The image index of shown row `row` (-1 when no such row).
    int ImageOf(int row) const;
    int ShownRows() const { return m_nShown; }
    int GroupsInUse() const { return m_nGroupsInUse; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        std::string label, value;
    };
    struct Group {
        int count = 0;
        int state = 1;    // 1 single row, 2 expanded, 3 collapsed
        int request = 0;  // 2 expand, 3 collapse, 0 none, -1 new
        Row rows[kRows];
    };
    void Insert(int group, int row, int image);

    QTreeWidget* m_list = nullptr;
    int m_nSelected = -1;
    int m_nGroupsInUse = 0;
    int m_nShown = 0;
    Group m_groups[kGroups];
};
