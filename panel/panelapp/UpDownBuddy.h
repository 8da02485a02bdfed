// An up-down control with its number-only buddy edit box, as the numeric
// setting-item pages use it: the spin box is the up-down control (named by
// its id), its line edit the buddy (named by the edit box's id).
#pragma once

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QString>

class CUpDownBuddy : public QSpinBox {
public:
    CUpDownBuddy(QWidget* parent, int editId, int upDownId) : QSpinBox(parent) {
        setObjectName(QString::number(upDownId));
        lineEdit()->setObjectName(QString::number(editId));
        setWrapping(false);
        setAlignment(Qt::AlignRight);
    }
    // The position (the buddy's number), without the edit-change notice;
    // the page runs its own handler after positioning where it wants one.
    void SetPosSilently(int position) {
        const QSignalBlocker block(this);
        setValue(position);
    }
    // The range; a position it moves writes nothing either.
    void SetRangeSilently(int low, int high) {
        const QSignalBlocker block(this);
        setRange(low, high);
    }
    // The position's low word, as the handlers read it.
    int Pos() const { return value() & 0xFFFF; }
};
