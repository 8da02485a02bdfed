#include "gui/twsourcegui/mainwindow/EasyMode.h"

#include "gui/twsourcegui/QtUi.h"

EasyMode::EasyMode(QT_UI* ui, QWidget* host) : SettingsWindowBase(ui, host) {
    setWindowFlags(Qt::Window);
    if (ui) setWindowTitle(ui->GetWindowTitle());
}

void SettingsWindowBase::ShowForMode(int32_t) {
    show();
    activateWindow();
    raise();
}

// The moc output of the base both windows share.
#include "moc_SettingsWindowBase.cpp"
