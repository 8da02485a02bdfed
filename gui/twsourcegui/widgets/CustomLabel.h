// The plain label class of the settings windows' forms.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QLabel>

class TWSOURCEGUI_API CustomLabel : public QLabel {
    Q_OBJECT
public:
    explicit CustomLabel(QWidget* parent = nullptr) : QLabel(parent, Qt::WindowFlags()) {}
};
