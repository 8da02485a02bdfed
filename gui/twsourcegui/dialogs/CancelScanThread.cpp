#include "gui/twsourcegui/dialogs/CancelScanThread.h"

#include "gui/twsourcegui/dialogs/CancelDialog.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/SourceAccess.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

#include <string>

namespace {
// The window that was active right after the dialog was shown: one for the
// whole process, as there is one dialog at a time.
QPointer<QWidget> g_ActiveWindow;
}  // namespace

CancelScanThread::CancelScanThread(QT_UI* ui, QWidget* parent)
    : QObject(nullptr), m_Dialog(nullptr), m_Ui(ui), m_Parent(parent) {
    connect(this, SIGNAL(activateSignal()), this, SLOT(activateSlot()), Qt::AutoConnection);
}

CancelScanThread::~CancelScanThread() {
    delete m_Dialog;
    m_Dialog = nullptr;
    CloseTerminalProgress();
}

void CancelScanThread::CloseTerminalProgress() {
    if (m_Terminal) plat::CloseProgressWindow(static_cast<plat::HWND>(m_Terminal));
    m_Terminal = nullptr;
}

void CancelScanThread::ShowCancelDialog(int32_t mode, bool showCancel) {
    // The application's toolkit when it has one; else one is made only
    // where a window can be seen (a program without a display gets none).
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!QCoreApplication::instance() && !plat::IsMessageBoxHeadless() && plat::PrepareWidgetThread())
        app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // There is one dialog at a time; a second request replaces the first.
    CloseTerminalProgress();
    if (!app || app->thread() != QThread::currentThread()) {
        // No widget can be made here: the platform's progress window, which
        // tells the terminal what it would show where nobody can see it.
        QT_UI* ui = m_Ui;
        const std::string title = ui ? ui->GetMessageTitle().toStdString() : std::string();
        m_TerminalPages = mode == 0;
        m_Terminal = plat::ShowProgressWindow(title.c_str(), "Now Scanning", showCancel, [ui] {
            const SourceFunctions& s = twsourcegui::Source();
            if (ui && s.setCancelFlg) s.setCancelFlg(ui->GetDS(), true);
        });
        return;
    }
    delete m_Dialog;
    m_Dialog = new CancelDialog(m_Ui, m_Parent);
    m_Dialog->Open(mode, showCancel);
    g_ActiveWindow = QApplication::activeWindow();
}

void* CancelScanThread::GetDialogWindowId() const {
    return m_Dialog ? plat::OwnerHandleOfWidget(m_Dialog) : m_Terminal;
}

void CancelScanThread::SetPageNo(int32_t page) {
    if (m_Dialog) m_Dialog->SetPageNo(page);
    if (m_Terminal && m_TerminalPages)
        plat::SetProgressWindowLine(static_cast<plat::HWND>(m_Terminal), ("Page: " + std::to_string(page)).c_str());
}

void CancelScanThread::HideCancelDialog() {
    if (QWidget* remembered = g_ActiveWindow.data()) {
        remembered->activateWindow();
        g_ActiveWindow = nullptr;
    }
    delete m_Dialog;
    m_Dialog = nullptr;
    CloseTerminalProgress();
}

void CancelScanThread::activateSlot() {
    if (m_Terminal) plat::ActivateProgressWindow(static_cast<plat::HWND>(m_Terminal));
    if (!m_Dialog || !m_Dialog->isVisible()) return;
    m_Dialog->raise();
    m_Dialog->activateWindow();
}
