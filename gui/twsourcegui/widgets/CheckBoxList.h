// A group of check boxes that stand for one setting: each box is one 16-bit
// value, and a user toggle reports the values of all checked boxes with
// ValueChanged(QtUiUniqueID,_TW_UINT16_*,_TW_UINT16_). Not a widget.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/widgets/WidgetIdentity.h"

#include <QList>
#include <QObject>

#include <vector>

class QCheckBox;

class TWSOURCEGUI_API CheckBoxList : public QObject, public QtUiUniqueIdClass {
    Q_OBJECT
public:
    explicit CheckBoxList(unsigned capacity);

    // False when the list is full.
    bool Add(QCheckBox* box, _TW_UINT16_ value);
    // A box is valid (and enabled) exactly when its value is listed.
    void SetValidValues(const _TW_UINT16_* values, unsigned count);
    // Hides the invalid boxes whose value is listed.
    void HideInvalidValues(const _TW_UINT16_* values, unsigned count);
    // Checks exactly the valid boxes whose value is listed; reports nothing.
    void SetCheckedValues(const _TW_UINT16_* values, unsigned count);
    // The checked values and their count as the last user toggle left them.
    _TW_UINT16_ CheckedCount() const { return m_CheckedCount; }
    const _TW_UINT16_* CheckedValues() const { return m_Checked.data(); }
    QList<QCheckBox*> GetBoxes() const;

signals:
    void ValueChanged(QtUiUniqueID id, _TW_UINT16_* values, _TW_UINT16_ count);

private slots:
    void on_CheckBox_toggled(bool);

private:
    struct Box {
        QCheckBox* box;
        _TW_UINT16_ value;
        bool valid;
    };
    std::vector<Box> m_Boxes;
    unsigned m_Capacity;
    _TW_UINT16_ m_CheckedCount;
    std::vector<_TW_UINT16_> m_Checked;
    QList<QCheckBox*> m_CheckedBoxes;
    bool m_Guard;
};
