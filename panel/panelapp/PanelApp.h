// The application object of the operation panel, its command-line record
// and the two role objects (the settings tool and the launcher).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CMainFrame;

// The parsed command line.
class CMyCommandLineInfo {
public:
    // One argument as the class library hands it over: a flag without its
    // "/" or "-", or a plain argument.
    void ParseParam(const char* param, bool isFlag);
    // Parses argv[1..].
    void ParseCommandLine(int argc, const char* const* argv);

    int IsBackupMode() const { return m_getSettings || m_setSettings || m_getPassword || m_setPassword; }
    int IsToolRole() const { return m_tool; }
    int GetStartPage() const { return m_startPage; }

    int m_getSettings = 0;
    int m_setSettings = 0;
    int m_getPassword = 0;
    int m_setPassword = 0;
    int m_pathMode = 0;  // 1 the next plain argument is the settings path, 2 the password path
    // Every start without a job is the tool's; the launcher role is entered
    // by no command line.
    int m_tool = 1;
    int m_startPage = 0;
    std::string m_product;
    std::string m_settingsPath;
    std::string m_passwordPath;
    int m_resultCode = 0;  // -6 after an unknown flag
};

class CpanelappApp;

// Common base of the role objects.
class KvrLDelegator {
public:
    explicit KvrLDelegator(CpanelappApp& app) : m_app(app) {}
    virtual ~KvrLDelegator() = default;
    virtual int AcquireInstanceLock() = 0;
    virtual int ConfirmStart() = 0;
    virtual int Run() = 0;

protected:
    CpanelappApp& m_app;
};

class KvrLauncherDelegator : public KvrLDelegator {
public:
    using KvrLDelegator::KvrLDelegator;
    int AcquireInstanceLock() override;
    int ConfirmStart() override { return 1; }
    int Run() override;
};

class KvrToolDelegator : public KvrLDelegator {
public:
    using KvrLDelegator::KvrLDelegator;
    int AcquireInstanceLock() override;
    int ConfirmStart() override;
    int Run() override;
    // 1 when no personal-scanner manager window exists.
    static int IsBrevikManagerAbsent();
    // 1 when the scanner's firmware sorts below "0100"; 0 also on failure.
    static int IsFirmwareBefore0100(uint16_t handle);
    // The command-line jobs of the settings block and of the password file:
    // each sets the application's result code (CommandLineBackup.cpp).
    void RunSettingsBackup();
    void RunPasswordBackup();
};

class CpanelappApp {
public:
    CpanelappApp();
    ~CpanelappApp();
    CpanelappApp(const CpanelappApp&) = delete;
    CpanelappApp& operator=(const CpanelappApp&) = delete;

    // Start-up; false ends the program (ExitInstance gives its exit code).
    bool InitInstance(int argc, const char* const* argv);
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_frame.get(); }

    CMyCommandLineInfo m_cmdInfo;
    void* m_languageLibrary = nullptr;
    void* m_instanceMutex = nullptr;
    int m_isToolRole = 0;
    int m_folderWritable = 1;
    int m_rightToLeft = 0;
    void* m_mainDialog = nullptr;
    int m_pageRequest = 0;
    int m_resultCode = 0;
    int m_commandLineJob = 0;
    int m_deviceError = 0;
    int m_dialogWidth = 0;
    int m_dialogHeight = 0;
    // Wait between scanner-search attempts in ms (3,000).
    unsigned m_searchRetryWaitMs = 3000;

private:
    void SearchScanners(int attempts);
    std::unique_ptr<CMainFrame> m_frame;
};

// The about box (dialog 100) and showing it modally.
class QDialog;
class QWidget;
std::unique_ptr<QDialog> MakeAboutBox(QWidget* parent);
void ShowAboutBox(QWidget* parent);

// The running application object (null outside a run).
CpanelappApp* ThePanelApp();

// The user's language id as four upper-case hexadecimal digits, with the
// Chinese variants folded onto their two library ids.
std::string GetUserLanguageId(unsigned languageId);
