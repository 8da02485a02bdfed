/*
 * Keeps the position in hundredths and re-emits each integer valueChanged as the double overload,
 * so 29 reports 0.29.
 */
#include "gui/twsourcegui/widgets/QDoubleSlider.h"

QDoubleSlider::QDoubleSlider(QWidget* parent) : QIntSlider(parent) {
    connect(this, SIGNAL(valueChanged(int)), this, SLOT(transDouble(int)));
}

void QDoubleSlider::setValue(double value) { QSlider::setValue(static_cast<int>(value * 100 + 0.0008)); }

void QDoubleSlider::transDouble(int position) { emit valueChanged(position / 100.0); }
