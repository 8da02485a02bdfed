// The scanner selection dialog and the start-button dialog.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// Dialog 147: the current scanner chosen from a tree of host adapters and
// target ids.
class CSelectDlg : public QDialog {
public:
    explicit CSelectDlg(QWidget* parent = nullptr);
    // Fills the tree from the frame's scanner table.
    bool OnInitDialog();
    // Tree 1026's selection change.
    void OnSelChanged();
    void accept() override;
    QTreeWidget* Tree() const { return m_tree; }

    std::string m_strCurName, m_strCurHost, m_strCurScsi;
    std::string m_strSelName, m_strSelHost, m_strSelScsi;

private:
    void ShowFields();
    QTreeWidget* m_tree = nullptr;
    QLabel* m_fields[6] = {};
};

// Dialog 148: which function key becomes the start button.
class CStartButtonDlg : public QDialog {
public:
    explicit CStartButtonDlg(QWidget* parent = nullptr);
    bool OnInitDialog();
    void accept() override;
    QRadioButton* Key(int i) const { return m_keys[i]; }

    int m_nKey = -1;

private:
    QRadioButton* m_keys[3] = {};
};
