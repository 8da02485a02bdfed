// A slider of real numbers in hundredths: position p stands for p / 100.
#pragma once

#include "gui/twsourcegui/helpers/QIntSlider.h"

class TWSOURCEGUI_API QDoubleSlider : public QIntSlider {
    Q_OBJECT
public:
    explicit QDoubleSlider(QWidget* parent = nullptr);

signals:
    void valueChanged(double value);

public slots:
    // The position trunc(value * 100 + 0.0008): 0.29 lands on 29.
    void setValue(double value);

private slots:
    void transDouble(int position);
};
