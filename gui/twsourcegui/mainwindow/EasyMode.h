// The simple settings window. Its form (profile list, a few settings and
// the scan buttons) comes with the main window; until then it is an empty
// window that the GUI object shows, switches to and closes.
#pragma once

#include "gui/twsourcegui/mainwindow/SettingsWindowBase.h"

class TWSOURCEGUI_API EasyMode : public SettingsWindowBase {
    Q_OBJECT
public:
    EasyMode(QT_UI* ui, QWidget* host);
};
