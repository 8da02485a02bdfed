// A checkable group box that stands for an on/off setting: a user click
// reports ValueChanged(QtUiUniqueID,int) with 1 or 0.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/widgets/WidgetIdentity.h"

#include <QGroupBox>

class TWSOURCEGUI_API CustomGroupBox : public QGroupBox, public QtUiUniqueIdClass {
    Q_OBJECT
public:
    explicit CustomGroupBox(QWidget* parent = nullptr);

    // Checked exactly when value is 1; reports nothing.
    void SetCheckedSilently(int value);
    // "On" or "Off" for the current-value list.
    QString ValueText() const;
    QString Title() const { return title(); }

signals:
    void ValueChanged(QtUiUniqueID id, int value);

public slots:
    void SetChecked(bool checked);

private:
    bool m_Guard;
};
