// The value buttons of one setting as one exclusive choice: which values
// are offered (shown) and selectable (enabled), which one is selected
// (checked, and the only one Tab reaches), the selected text on the
// setting's button, Up/Down links between the offered buttons, and their
// two-column layout.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class Lv2CustomButton;
class Lv3CustomButton;

class TWSOURCEGUI_API PushButtonList {
public:
    explicit PushButtonList(unsigned capacity);
    virtual ~PushButtonList() = default;

    bool SetValueButton(Lv2CustomButton* button);
    // False when the list is full.
    bool Add(Lv3CustomButton* button);
    void SetCaption(const QString& caption) { m_Caption = caption; }
    QString GetCaption() const { return m_Caption; }
    // The selected button's text, "&&" shown as "&".
    QString GetSelectedText() const;
    void SetValidList(const QList<bool>& valid, int selected);
    void Refresh();
    // As SetValidList, then lays the offered buttons out in two columns.
    void SetValidListAndLayout(const QList<bool>& valid, int selected);
    void SetEnabledList(const QList<bool>& enabled);
    void ApplyEnabledList();
    QList<bool> GetEnabledList() const { return m_Enabled; }
    QList<bool> GetValidList() const { return m_Valid; }
    // The i-th button appended, null past the end.
    Lv3CustomButton* Button(unsigned i) const { return i < Count() ? m_Buttons[i] : nullptr; }
    int CountValid() const;
    int CountEnabledValid() const;
    // Iteration over the offered buttons.
    void First();
    void Next();
    bool AtEnd() const;
    Lv3CustomButton* Current() const;
    // The offered buttons' texts in order, for the current-value list.
    QStringList CollectValueRows() const;
    unsigned Count() const { return static_cast<unsigned>(m_Buttons.size()); }

private:
    bool Valid(unsigned i) const { return i < static_cast<unsigned>(m_Valid.size()) && m_Valid[static_cast<int>(i)]; }
    void LinkNeighbours();
    void SkipInvalid();

    Lv2CustomButton* m_ValueButton;
    std::vector<Lv3CustomButton*> m_Buttons;
    unsigned m_Capacity;
    QList<bool> m_Valid;
    int m_Selected;
    QList<bool> m_Enabled;
    QString m_Caption;
    unsigned m_Cursor;
};
