#include "gui/twsourcegui/mainwindow/QWidgetPatch.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

void QWidgetPatch::CenterOverParentWindow() {
    if (!m_Reference || !m_Dialog) return;
    const QRect reference = m_Reference->window()->frameGeometry();
    QRect work(0, 0, 640, 480);
    const QScreen* screen = m_Dialog->screen() ? m_Dialog->screen() : QGuiApplication::primaryScreen();
    if (screen) work = screen->availableGeometry();
    const QRect frame = m_Dialog->frameGeometry();
    int x = reference.center().x() - frame.width() / 2;
    if (x + frame.width() > work.right() + 1) x = work.right() + 1 - frame.width();
    if (x < work.left()) x = work.left();
    m_Dialog->move(x, m_Dialog->y());
    // Topmost without hiding the window again (a hidden modal box would end its run).
    if (m_StayOnTop && m_Dialog->windowHandle())
        m_Dialog->windowHandle()->setFlags(m_Dialog->windowHandle()->flags() | Qt::WindowStaysOnTopHint);
}
