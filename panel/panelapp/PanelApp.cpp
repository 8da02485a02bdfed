#include "panel/panelapp/PanelApp.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/LaterParts.h"
#include "panel/panelapp/MainFrame.h"

#include "platform/base/Errors.h"
#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

CpanelappApp* g_app = nullptr;

// The outside VRS USB library, tested by name only.
constexpr char kVrsLibrary[] = "KVRSUSB.DLL";

void InfoBox(const char* text, const char* caption = kAppTitle) {
    plat::MessageBoxA(nullptr, text, caption, plat::MB_OK | plat::MB_ICONINFORMATION);
}

bool IsVrsLibraryPresent() {
    plat::HMODULE m = plat::LoadLibraryA(kVrsLibrary);
    if (!m) return false;
    plat::FreeLibrary(m);
    return true;
}

// Libraries carry no file version information on this platform, and a
// library without it does not count as old.
bool IsVrsLibraryOld() { return false; }

}  // namespace

CpanelappApp* ThePanelApp() { return g_app; }

void CMyCommandLineInfo::ParseParam(const char* param, bool isFlag) {
    if (!param) return;
    if (!isFlag) {
        if (m_pathMode == 2)
            m_passwordPath = param;
        else if (m_pathMode == 1 || m_settingsPath.empty())
            m_settingsPath = param;
        m_pathMode = 0;
        return;
    }
    m_pathMode = 0;
    std::string upper = param;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto is = [&upper](const char* keyword) { return upper.compare(0, std::strlen(keyword), keyword) == 0; };
    if (is("GETXQPSETDATA")) {
        m_getSettings = 1;
    } else if (is("SETXQPSETDATA")) {
        m_setSettings = 1;
    } else if (is("GETPASSWORD")) {
        m_getPassword = 1;
    } else if (is("SETPASSWORD")) {
        m_setPassword = 1;
    } else if (is("PATH")) {
        m_pathMode = 1;
    } else if (is("PWDPATH")) {
        m_pathMode = 2;
    } else if (is("TOOL")) {
        m_tool = 1;
    } else if (is("PAGE")) {
        const char* colon = std::strchr(param, ':');
        if (colon && std::isdigit(static_cast<unsigned char>(colon[1]))) m_startPage = std::atoi(colon + 1);
    } else if (is("PRODUCT")) {
        if (const char* colon = std::strchr(param, ':')) m_product = colon + 1;
    } else {
        m_resultCode = -6;
    }
}

void CMyCommandLineInfo::ParseCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!a) continue;
        // The argument after "PATH" or "PWDPATH" is the path, and so is any
        // argument with a second '/' (no flag has one): absolute paths begin
        // with '/' here.
        const bool flag = (a[0] == '/' || a[0] == '-') && m_pathMode == 0 && !(a[0] == '/' && std::strchr(a + 1, '/'));
        ParseParam(flag ? a + 1 : a, flag);
    }
}

int KvrLauncherDelegator::AcquireInstanceLock() {
    plat::HANDLE mutex = plat::CreateMutex(nullptr, plat::FALSE, "panelapp");
    if (!mutex) return 0;
    if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        plat::CloseHandle(mutex);
        return 0;
    }
    m_app.m_instanceMutex = mutex;
    return 1;
}

int KvrLauncherDelegator::Run() {
    CMainFrame* frame = m_app.MainFrame();
    frame->UpdateTrayIcon(1);
    const std::string probe = ProgramFolderWithSlash() + "test.e2p";
    if (std::FILE* f = std::fopen(probe.c_str(), "wb")) {
        std::fclose(f);
        std::remove(probe.c_str());
        m_app.m_folderWritable = 1;
    } else {
        m_app.m_folderWritable = 0;
    }
    frame->KillPollTimer();
    RunStartButtonSetup();
    frame->ArmPollTimer();
    return 1;
}

int KvrToolDelegator::AcquireInstanceLock() {
    plat::HANDLE mutex = plat::CreateMutex(nullptr, plat::FALSE, "Global\\panelappTool");
    if (!mutex) {
        InfoBox("Dialvane is already running.");
        return 0;
    }
    if (plat::GetLastError() != plat::ERROR_ALREADY_EXISTS) {
        m_app.m_instanceMutex = mutex;
        return 1;
    }
    plat::CloseHandle(mutex);
    if (plat::HWND running = plat::FindWindow("panelapp", "panelapp")) {
        plat::SetForegroundWindow(running);
        plat::PostMessage(running, WM_PANEL_SHOW_PAGE, static_cast<plat::WPARAM>(m_app.m_cmdInfo.GetStartPage()), 0);
    }
    return 0;
}

int KvrToolDelegator::ConfirmStart() {
    const std::string ini = ProgramFolderWithSlash() + "panelapp.ini";
    const int vrsMessage = static_cast<int>(plat::GetPrivateProfileInt("ENV", "VRS_MSG", 1, ini.c_str()));
    if (!IsVrsLibraryPresent() || vrsMessage == 0 || !IsVrsLibraryOld()) return 1;
    const int answer = plat::MessageBoxA(nullptr,
                                         "The VRS product is installed on this computer.\n"
                                         "Starting this software while it is active may cause a failure.\n"
                                         "Make sure it is not running, then click OK.",
                                         "Korvane Scanner Tool", plat::MB_OKCANCEL | plat::MB_SETFOREGROUND);
    return answer == plat::IDOK ? 1 : 0;
}

int KvrToolDelegator::Run() {
    // The per-model options of the scanner the tool starts with.
    if (m_app.MainFrame()->CurrentInfo()->HasDevice()) TheIniInfo().Load();
    m_app.MainFrame()->OnCommand(ID_OPTION);
    return 1;
}

int KvrToolDelegator::IsBrevikManagerAbsent() {
    return plat::FindWindow("Brevik Manager MainWndClass", nullptr) ? 0 : 1;
}

int KvrToolDelegator::IsFirmwareBefore0100(uint16_t handle) {
    int result = 0;
    if (rztwc_StartDeviceExclusive(handle)) {
        char version[16] = {};
        if (rztwc_GetFirmVersion(handle, version, sizeof version)) result = std::memcmp(version, "0100", 4) < 0 ? 1 : 0;
    }
    rztwc_EndDeviceExclusive(handle);
    return result;
}

std::string GetUserLanguageId(unsigned languageId) {
    char id[8];
    std::snprintf(id, sizeof id, "%04X", languageId & 0xFFFF);
    const std::string s = id;
    if (s == "0404" || s == "0C04" || s == "1404") return "0404";
    if (s == "0804" || s == "1004") return "0804";
    return s;
}

// The first application object of the process is the running one.
CpanelappApp::CpanelappApp() {
    if (!g_app) g_app = this;
}

CpanelappApp::~CpanelappApp() {
    m_frame.reset();
    if (m_instanceMutex) plat::CloseHandle(m_instanceMutex);
    if (g_app == this) g_app = nullptr;
}

void CpanelappApp::SearchScanners(int attempts) {
    IDeviceCollection* devices = m_frame->Collection();
    for (int attempt = 1;; ++attempt) {
        devices->Refresh();
        bool found = false;
        for (int i = 0; i < devices->GetCount() && !found; ++i) {
            if (rztwc_OpenEx(devices->GetDeviceRecord(i))) {
                devices->Select(i);
                found = true;
            }
        }
        if (found || m_isToolRole || attempt >= attempts) break;
        devices->ClearSelection();
        plat::Sleep(m_searchRetryWaitMs);
    }
    m_frame->UpdateTrayIcon(1);
}

bool CpanelappApp::InitInstance(int argc, const char* const* argv) {
    const int retryMax = RetryMax();
    m_cmdInfo.ParseCommandLine(argc, argv);
    if (m_cmdInfo.m_resultCode != 0) {
        m_resultCode = m_cmdInfo.IsBackupMode() ? -6 : 0;
        return false;
    }
    if (m_cmdInfo.IsBackupMode()) {
        m_commandLineJob = 1;
        KvrToolDelegator job(*this);
        if (m_cmdInfo.m_getSettings || m_cmdInfo.m_setSettings)
            job.RunSettingsBackup();
        else
            job.RunPasswordBackup();
        return false;
    }
    m_pageRequest = m_cmdInfo.GetStartPage();
    m_isToolRole = m_cmdInfo.IsToolRole() ? 1 : 0;
    KvrToolDelegator tool(*this);
    KvrLauncherDelegator launcher(*this);
    KvrLDelegator& role = m_isToolRole ? static_cast<KvrLDelegator&>(tool) : launcher;

    // Language libraries carry no version information here to match the
    // program's, so the program's own (English) texts serve.
    const std::string language = GetUserLanguageId(plat::GetUserDefaultLangID());
    (void)language;

    if (!KvrToolDelegator::IsBrevikManagerAbsent()) {
        InfoBox("Brevik Manager is running.\nExit Brevik Manager, and then start up this software.");
        return false;
    }
    if (!role.AcquireInstanceLock() || !role.ConfirmStart()) return false;
    if (rztwc_IsScannerModified())
        InfoBox("Altered the scanner configuration. \n Check the configuration of the scanner.", "Information");
    m_frame = std::make_unique<CMainFrame>(m_isToolRole != 0, m_commandLineJob == 0);
    SearchScanners(retryMax < 1 ? 1 : retryMax);
    return role.Run() != 0;
}

int CpanelappApp::ExitInstance() {
    m_frame.reset();
    if (m_instanceMutex) {
        plat::CloseHandle(m_instanceMutex);
        m_instanceMutex = nullptr;
    }
    return m_cmdInfo.IsBackupMode() || m_cmdInfo.m_resultCode ? m_resultCode : 0;
}

std::unique_ptr<QDialog> MakeAboutBox(QWidget* parent) {
    auto dlg = std::make_unique<QDialog>(parent);
    dlg->setObjectName("CAboutDlg");
    dlg->setWindowTitle(QString("About ") + kAppTitle);
    auto* layout = new QVBoxLayout(dlg.get());
    auto* product = new QLabel(QString(kAppTitle) + "\r\n" + "Version" + " 3. 7. 16. 0", dlg.get());
    product->setObjectName("1094");
    auto* legal = new QLabel("Copyright (C) Korvane. All rights reserved.", dlg.get());
    legal->setObjectName("1107");
    layout->addWidget(product);
    layout->addWidget(legal);
    return dlg;
}

void ShowAboutBox(QWidget* parent) { MakeAboutBox(parent)->exec(); }
