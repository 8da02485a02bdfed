/*
 * Sets up and tears down the settings GUI object and gives it its language, titles, help and
 * message boxes. Language queries go through the source's function table, with a fallback where an
 * entry is absent. OpenHelpDialog draws on the rest: the language id picks the help file, and the
 * title object names the box shown on failure.
 */
#include "gui/twsourcegui/QtUi.h"

#include "gui/twsourcegui/CommonLibrary.h"
#include "gui/twsourcegui/DriverTitleName.h"
#include "gui/twsourcegui/GuiLanguage.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/ScannerFamily.h"
#include "gui/twsourcegui/SourceAccess.h"

#include "platform/ui/HtmlHelp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QString>

#include <string>

QT_UI::QT_UI(CTWAINDS_Vondra* source)
    : CTWAIN_UI(source), m_ProgressOwner(nullptr), m_Busy(false), m_ProgressShown(false), m_DefaultKind(0),
      m_Host(nullptr), m_OwnApp(nullptr), m_Bridge(nullptr), m_SwitchPasswordEntered(false),
      m_AssistScanning(false), m_OwnsWindows(false), m_HelpCookie(0), m_PanelTimer(nullptr),
      m_MessageBoxOpen(false), m_SystemSettings(nullptr), m_UserSettings(nullptr), m_DefaultSettings(nullptr),
      m_SimpleWindow(nullptr), m_NormalWindow(nullptr), m_Preview(nullptr), m_DialogKind(0), m_ScreenDpi(0),
      m_ProfileStore(nullptr), m_InitialProfile(0), m_CurrentProfile(0), m_ProfileList(nullptr),
      m_ProfileCount(0), m_ProfilePasswordEntered(false), m_InitialSettingsFile{} {
    // The process may have no Qt application, or one without a GUI; the screen is asked just when
    // both exist, else the DPI stays 0. The cast drops any fraction.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
        m_ScreenDpi = static_cast<int32_t>(QGuiApplication::primaryScreen()->logicalDotsPerInch());
}

QT_UI::~QT_UI() {
    // The source disables before it destroys; whatever an enable left is
    // released here too, without calling into the source.
    Release(false);
}

// ---- language, titles, help and message boxes ----

uint16_t QT_UI::GetLanguage() {
    const SourceFunctions& s = twsourcegui::Source();
    return s.getLanguage ? s.getLanguage(m_Source) : 0;
}

uint32_t QT_UI::GetLanguageID() {
    const SourceFunctions& s = twsourcegui::Source();
    // The fallback 9 is the number for English, for which LanguageCode gives "0409".
    return s.getLanguageID ? s.getLanguageID(m_Source) : 9;
}

void QT_UI::InitGuiLanguage() { twsourcegui::InitGuiLanguage(); }

void QT_UI::SetSearchPath() {
    std::string folder;
    // Qt loads its platform plugin while a QGuiApplication is being built, so this folder can
    // serve for that plugin just when it is added earlier.
    if (twsourcegui::common::InstallFolder(&folder)) QCoreApplication::addLibraryPath(QString::fromLocal8Bit(folder));
}

// Made on first use and then shared by the three title getters; the reference is valid as long as
// m_Titles holds the object.
DriverTitleName& QT_UI::Titles() {
    if (!m_Titles) m_Titles = std::make_unique<DriverTitleName>(m_Source);
    return *m_Titles;
}

QString QT_UI::GetWindowTitle() { return Titles().GetWindowTitle(); }
QString QT_UI::GetDriverTitle() { return Titles().GetDriverTitle(); }
QString QT_UI::GetMessageTitle() { return Titles().GetMessageTitle(); }
QIcon QT_UI::GetWindowIcon() { return DriverTitleName::GetWindowIcon(); }

uint32_t QT_UI::MessageBoxA(QWidget* parent, uint32_t icon, const QString& title, const QString& text,
                            uint32_t buttons) {
    QMessageBox box(parent);
    box.setWindowIcon(GetWindowIcon());
    box.setWindowTitle(title);
    box.setText(text);
    // QMessageBox::Icon runs from 0 (none) to 4 (question); a larger number leaves the box without
    // an icon.
    if (icon <= 4) box.setIcon(static_cast<QMessageBox::Icon>(icon));
    constexpr uint32_t kOk = QMessageBox::Ok;
    constexpr uint32_t kOkCancel = kOk | QMessageBox::Cancel;
    // Any other button set is ignored, and Qt then supplies a single OK button itself.
    if (buttons == kOk || buttons == kOkCancel)
        box.setStandardButtons(QMessageBox::StandardButtons(static_cast<int>(buttons)));
    box.setDefaultButton(QMessageBox::Ok);
    // exec runs a nested event loop, so other code can run before it returns and find the flag
    // set.
    m_MessageBoxOpen = true;
    const int answer = box.exec();
    m_MessageBoxOpen = false;
    return static_cast<uint32_t>(answer);
}

// Takes the text before the caption, the reverse of the overload above, ignores its last argument
// and leaves m_MessageBoxOpen alone.
uint32_t QT_UI::MessageBoxA(const QString& text, const QString& caption, uint32_t) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::NoButton, nullptr,
                    Qt::WindowFlags(0x103));
    return static_cast<uint32_t>(box.exec());
}

void QT_UI::OpenHelpDialog() {
    const int mode = static_cast<int>(GetMultiplexedDriverMode());
    std::string folder;
    if (twsourcegui::common::HelpFolder(mode, &folder)) {
        plat::HWND owner = static_cast<plat::HWND>(GetCurrentHandle());
        const std::string primary = folder + "/DVNIP" + twsourcegui::LanguageCode(GetLanguageID()) + ".chm";
        const std::string fallback = folder + "/DVNIP0409.chm";
        // HtmlHelpA returns a null handle on failure, so the English file is tried after the
        // language's own, and the first success ends the method. A missing help folder or two
        // failures lead to the warning below.
        if (plat::HtmlHelpA(owner, primary.c_str(), plat::HH_DISPLAY_TOPIC, 0) ||
            plat::HtmlHelpA(owner, fallback.c_str(), plat::HH_DISPLAY_TOPIC, 0))
            return;
    }
    QMessageBox box(nullptr);
    box.setWindowIcon(GetWindowIcon());
    box.setWindowTitle(GetMessageTitle());
    box.setText(QStringLiteral("Failed to open the help file."));
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    m_MessageBoxOpen = true;
    box.exec();
    m_MessageBoxOpen = false;
}
