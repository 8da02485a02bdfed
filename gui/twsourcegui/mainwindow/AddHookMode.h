// The detailed settings window as the GUI core meets it: the receiver of
// every control's ValueChanged report, through the Lv3_ValueChange_Slot
// overload of the same parameters. A report is applied through the item
// registry and the item's handler; the window's form, its registry and
// handlers come with the main window, and until then the window has no
// items, so a report finds no item and changes nothing.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/mainwindow/SettingsWindowBase.h"
#include "gui/twsourcegui/widgets/WidgetIdentity.h"

#include <QString>
#include <QWidget>

class QT_UI;

class TWSOURCEGUI_API AddHookMode : public SettingsWindowBase {
    Q_OBJECT
public:
    AddHookMode(QT_UI* ui, QWidget* host);

signals:
    // The option-menu entries 481, 482, 489 and 490 change like choice buttons.
    void Action_ValueChanged(QtUiUniqueID id);

public slots:
    void Lv3_ValueChange_Slot(QtUiUniqueID id);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, int value);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, double value);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, double value, int unitIndex);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, QString text, bool finished);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, _TW_UINT16_* values, _TW_UINT16_ count);
};
