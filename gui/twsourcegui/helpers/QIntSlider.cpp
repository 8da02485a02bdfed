/*
 * Redirects the slider's page steps to the value under the mouse pointer, leaving its other
 * actions to QSlider.
 */
#include "gui/twsourcegui/helpers/QIntSlider.h"

#include <QCursor>
#include <QPoint>

#include <algorithm>
#include <cmath>

QIntSlider::QIntSlider(QWidget* parent) : QSlider(parent) {
    connect(this, SIGNAL(actionTriggered(int)), this, SLOT(actionTriggered_slot(int)));
}

int QIntSlider::ValueAt(int x) const {
    if (width() <= 0) return value();
    double fraction = static_cast<double>(x) / width();
    // With a range of 0 to 100 and a width of 200, x = 50 gives 25, or 75 when mirrored.
    if (layoutDirection() == Qt::RightToLeft) fraction = static_cast<double>(width() - x) / width();
    const double v = minimum() + fraction * (maximum() - minimum());
    return std::clamp(static_cast<int>(std::round(v)), minimum(), maximum());
}

int QIntSlider::ValueAtPoint(const QPoint& point) const { return ValueAt(point.x()); }

void QIntSlider::actionTriggered_slot(int action) {
    if (action != SliderPageStepAdd && action != SliderPageStepSub) return;
    // Qt emits actionTriggered before it adopts the new position as the value, so setting the
    // position here replaces the page step.
    setSliderPosition(ValueAtPoint(mapFromGlobal(QCursor::pos())));
}
