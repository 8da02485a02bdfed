// Placement of the GUI's dialogs and message boxes over the driver window:
// horizontally centred over the reference widget's window, kept inside the
// screen's work area, and topmost when asked.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

class QWidget;

class TWSOURCEGUI_API QWidgetPatch {
public:
    QWidgetPatch(QWidget* reference, QWidget* dialog, bool stayOnTop = false)
        : m_Reference(reference), m_Dialog(dialog), m_StayOnTop(stayOnTop) {}

    // Does nothing without a reference widget. The dialog's size and
    // vertical position are kept.
    void CenterOverParentWindow();
    void SetStayOnTop(bool stayOnTop) { m_StayOnTop = stayOnTop; }

protected:
    QWidget* m_Reference;
    QWidget* m_Dialog;
    bool m_StayOnTop;
};
