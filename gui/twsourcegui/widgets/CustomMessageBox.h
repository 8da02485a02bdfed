// Message boxes that place themselves over the driver window when shown,
// and the "continue scanning" question that the scanner's operation panel
// can answer.
#pragma once

#include "gui/twsourcegui/mainwindow/QWidgetPatch.h"

#include <QMessageBox>

class QIcon;

class TWSOURCEGUI_API QMessageBoxPatch : public QMessageBox, public QWidgetPatch {
    Q_OBJECT
public:
    explicit QMessageBoxPatch(QWidget* parent = nullptr) : QMessageBox(parent), QWidgetPatch(parent, this) {}

protected:
    void showEvent(QShowEvent* event) override;
};

class TWSOURCEGUI_API CustomMessageBox : public QMessageBoxPatch {
    Q_OBJECT
public:
    // A question with Yes and No over parent.
    CustomMessageBox(const QString& title, const QIcon& icon, const QString& text, QWidget* parent);

public slots:
    // The operation panel's Scan (bit 0) or flatbed cover (bit 2) answers Yes.
    void OperationPannelEvent(uint events);
};
