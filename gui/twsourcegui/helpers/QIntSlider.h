// A slider whose page steps (a click beside the handle) move straight to
// the value under the mouse pointer.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QSlider>

class QPoint;

class TWSOURCEGUI_API QIntSlider : public QSlider {
    Q_OBJECT
public:
    explicit QIntSlider(QWidget* parent = nullptr);
    // The value under a pointer at x (widget coordinates): minimum +
    // fraction * (maximum - minimum), mirrored right to left, rounded half
    // away from zero and kept in range.
    int ValueAt(int x) const;
    int ValueAtPoint(const QPoint& point) const;

private slots:
    void actionTriggered_slot(int action);
};
