#include "gui/twsourcegui/helpers/QIntSlider.h"

#include <QCursor>

#include <algorithm>
#include <cmath>

QIntSlider::QIntSlider(QWidget* parent) : QSlider(parent) {
    connect(this, &QAbstractSlider::actionTriggered, this, &QIntSlider::OnAction);
}

int QIntSlider::ValueAt(int x) const {
    if (width() <= 0) return value();
    double fraction = static_cast<double>(x) / width();
    if (layoutDirection() == Qt::RightToLeft) fraction = static_cast<double>(width() - x) / width();
    const double v = minimum() + fraction * (maximum() - minimum());
    return std::clamp(static_cast<int>(std::round(v)), minimum(), maximum());
}

void QIntSlider::OnAction(int action) {
    if (action != SliderPageStepAdd && action != SliderPageStepSub) return;
    setSliderPosition(ValueAt(mapFromGlobal(QCursor::pos()).x()));
}
