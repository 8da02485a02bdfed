// Placement of the GUI's dialogs and message boxes when they are shown:
// horizontally centred over the reference widget's window, kept inside the
// desktop work area, and topmost when asked.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

class QWidget;

class TWSOURCEGUI_API QWidgetPatch {
public:
    QWidgetPatch(QWidget* reference, QWidget* dialog, bool stayOnTop = false)
        : m_Reference(reference), m_Dialog(dialog), m_StayOnTop(stayOnTop) {}

    // Without a reference widget the dialog stays where the system put it.
    // The dialog's size and vertical position are kept; its right edge
    // stays inside the work area (640 x 480 when there is no screen), then
    // its left edge. A topmost dialog is made topmost either way.
    void CenterOverParentWindow();
    void SetStayOnTop(bool stayOnTop) { m_StayOnTop = stayOnTop; }
    bool IsStayOnTop() const { return m_StayOnTop; }

protected:
    QWidget* m_Reference;
    QWidget* m_Dialog;
    bool m_StayOnTop;
};
