#include "gui/twsourcegui/mainwindow/QWidgetPatch.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

void QWidgetPatch::CenterOverParentWindow() {
    if (!m_Dialog) return;
    if (m_Reference) {
        // Edges as the window system gives them: right = left + width.
        const QRect reference = m_Reference->window()->frameGeometry();
        const QRect target = m_Dialog->frameGeometry();
        const int centre = (reference.left() + reference.left() + reference.width()) / 2;
        const int half = target.width() / 2;
        QRect work(0, 0, 640, 480);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) work = screen->availableGeometry();
        const int workRight = work.left() + work.width();
        int x = centre - half;
        if (centre + half > workRight) x = workRight - 2 * half;
        if (x < work.left()) x = work.left();
        m_Dialog->move(x, target.top());
    }
    // Topmost without hiding the window again (a hidden modal box would end its run).
    if (m_StayOnTop && m_Dialog->windowHandle())
        m_Dialog->windowHandle()->setFlags(m_Dialog->windowHandle()->flags() | Qt::WindowStaysOnTopHint);
}
