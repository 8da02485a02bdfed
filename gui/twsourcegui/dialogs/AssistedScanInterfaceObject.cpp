/*
 * Answers the assisted scan's requests to restore the profile base or to save a profile, and sets
 * the caller's event when done. m_HasProfileBase selects the way a restore goes: apply the stored
 * setting file, or load the current profile and capture it as the new base. The file's path is
 * kept in a fixed buffer, where an empty string means that there is no file to delete.
 * PrepareProfileBaseFile and DeleteProfileBaseFile change both together with the file on disk.
 */
#include "gui/twsourcegui/dialogs/AssistedScanInterfaceObject.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/dialogs/PasswordDialog.h"
#include "gui/twsourcegui/dialogs/SettingFileDlgEx.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/window/Window.h"

#include <QApplication>
#include <QRect>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>

AssistedScanInterfaceObject::AssistedScanInterfaceObject(QT_UI* ui, QObject* parent)
    : QObject(parent), m_Ui(ui), m_Source(ui ? ui->GetDS() : nullptr), m_SaveDialog(nullptr),
      m_HasProfileBase(false), m_ProfileBasePath{} {
    // The dialog needs the toolkit on this thread; a source enabled without
    // one has no save dialog (and its requests are not connected).
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->thread() != QThread::currentThread()) return;
    m_SaveDialog = new SettingFileDlgEx(ui, qobject_cast<QWidget*>(parent));
    // The dialog stays disabled except while SaveProfile_Assist is handling a request.
    m_SaveDialog->setEnabled(false);
}

AssistedScanInterfaceObject::~AssistedScanInterfaceObject() {
    delete m_SaveDialog;
    if (m_ProfileBasePath[0]) std::remove(m_ProfileBasePath);
}

DWORD AssistedScanInterfaceObject::PrepareProfileBaseFile() {
    m_HasProfileBase = true;
    // A path from an earlier call is reused, so a repeated capture writes to the same file.
    if (!m_ProfileBasePath[0]) {
        const std::string folder = plat::GetTempPath();
        if (folder.empty()) return plat::ERROR_PATH_NOT_FOUND;
        const std::string name = plat::GetTempFileName(folder, "KVB");
        // The buffer holds 260 bytes with the terminator, so a name of 259 characters fits and one
        // of 260 is refused. The refused file is removed at once because its path is not kept for
        // the destructor.
        if (name.empty() || name.size() >= sizeof m_ProfileBasePath) {
            if (!name.empty()) std::remove(name.c_str());
            return plat::ERROR_CANNOT_MAKE;
        }
        std::memcpy(m_ProfileBasePath, name.c_str(), name.size() + 1);
    }
    const SourceFunctions& s = twsourcegui::Source();
    int32_t detail = 0;
    const DWORD r = s.getCustomDSDataFromFile ? s.getCustomDSDataFromFile(m_Source, m_ProfileBasePath, &detail)
                                              : plat::ERROR_CALL_NOT_IMPLEMENTED;
    if (r != 0) {
        std::remove(m_ProfileBasePath);
        // Emptying the path makes the next call create a new file and leaves the destructor
        // nothing to remove.
        m_ProfileBasePath[0] = '\0';
    }
    return r;
}

DWORD AssistedScanInterfaceObject::DeleteProfileBaseFile() {
    m_HasProfileBase = false;
    // The path is forgotten even if the removal fails. That case and an empty path both return
    // ERROR_FILE_NOT_FOUND.
    const bool deleted = m_ProfileBasePath[0] && std::remove(m_ProfileBasePath) == 0;
    m_ProfileBasePath[0] = '\0';
    return deleted ? 0 : plat::ERROR_FILE_NOT_FOUND;
}

// Both pointers belong to the waiting caller and must stay valid until the event is set. The
// result is complete before that point.
void AssistedScanInterfaceObject::SetProfileBase_Assist(DWORD* result, void* event) {
    *result = 0;
    DWORD r = 0;
    if (m_HasProfileBase) {
        const SourceFunctions& s = twsourcegui::Source();
        int32_t detail = 0;
        r = s.setCustomDSDataFromFile ? s.setCustomDSDataFromFile(m_Source, m_ProfileBasePath, &detail)
                                      : plat::ERROR_CALL_NOT_IMPLEMENTED;
    } else {
        const SourceFunctions& s = twsourcegui::Source();
        void* store = m_Ui ? m_Ui->GetCScanSettingInstance() : nullptr;
        const DWORD loaded = store && s.profileLoad
                                 ? s.profileLoad(store, static_cast<uint32_t>(m_Ui->GetCurrentProfileIndex()))
                                 : plat::ERROR_INVALID_HANDLE;
        // A failed load does not stop the capture. If only the load fails, its code is the result;
        // if the capture fails too, the capture's code replaces it.
        if (loaded != 0) *result = loaded;
        r = PrepareProfileBaseFile();
    }
    if (r != 0) *result = r;
    plat::SetEvent(static_cast<plat::HANDLE>(event));
}

bool AssistedScanInterfaceObject::CheckProfilePassword() { return PasswordStep(m_Ui, nullptr, kProfilePassword); }

void AssistedScanInterfaceObject::CenterDialogOnScreen() {
    // The frame geometry includes the title bar and borders. For example, a 600 wide frame on a
    // 1920 wide screen gets x = 960 - 300 = 660.
    const QRect frame = m_SaveDialog->frameGeometry();
    MoveInsideFullScreen(m_SaveDialog, plat::GetSystemMetrics(plat::SM_CXFULLSCREEN) / 2 - frame.width() / 2,
                         plat::GetSystemMetrics(plat::SM_CYFULLSCREEN) / 2 - frame.height() / 2);
}

void AssistedScanInterfaceObject::SaveProfile_Assist(void* event) {
    // Without a dialog nothing can be saved, but the event must still be set or the waiting thread
    // would not be released.
    if (!m_SaveDialog) {
        plat::SetEvent(static_cast<plat::HANDLE>(event));
        return;
    }
    m_SaveDialog->setEnabled(true);
    // The assisted-scan window is a window of its own process: the dialogs
    // cannot be owned by it here, only brought up while it waits and the
    // window brought forward again afterwards.
    const SourceFunctions& s = twsourcegui::Source();
    void* owner = s.getAssistWindow ? s.getAssistWindow(m_Source) : nullptr;
    if (CheckProfilePassword()) {
        CenterDialogOnScreen();
        // Read before the dialog runs and set again after a successful run, so the selection stays
        // on the same index. The list is refreshed only then; a cancelled dialog changes neither.
        const int32_t current = m_Ui ? m_Ui->GetCurrentProfileIndex() : 0;
        int32_t saved = 0;
        if (m_SaveDialog->Run(&saved) && m_Ui) {
            m_Ui->SetCurrentProfileIndex(current);
            m_Ui->UpdateProfileList();
        }
    }
    // A refused password also arrives here, so the dialog is disabled, the assisted-scan window
    // brought forward and the event set in that case too.
    m_SaveDialog->setEnabled(false);
    if (owner) plat::SetForegroundWindow(static_cast<plat::HWND>(owner));
    plat::SetEvent(static_cast<plat::HANDLE>(event));
}
