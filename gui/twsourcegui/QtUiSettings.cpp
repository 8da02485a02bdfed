// The GUI object's settings objects and the placing of its two windows.
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/QtUi.h"

#include "platform/ui/SystemMetrics.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <new>

namespace {

constexpr int kMinimumNormalHeight = 502;
constexpr int kUnlimited = 16777215;
constexpr int kHostOffset = 32;

// The application window's rectangle on the screen when it is one of this
// process's windows; left and top 0 otherwise.
QRect HostRectangle(void* parent) {
    if (parent)
        if (QWidget* host = QWidget::find(reinterpret_cast<WId>(parent))) return host->frameGeometry();
    return QRect(0, 0, 0, 0);
}

// Keeps the window's frame within the screen's width.
void FitHorizontally(QWidget* window, int width) {
    const QRect frame = window->frameGeometry();
    if (frame.width() > width) {
        window->move(0, window->y());
        window->resize(window->minimumWidth(), window->height());
    } else if (frame.x() < 0) {
        window->move(0, window->y());
    } else if (frame.x() + frame.width() > width) {
        window->move(width - frame.width(), window->y());
    }
}

void FitVertically(QWidget* window, int height) {
    const QRect frame = window->frameGeometry();
    if (frame.height() > height) {
        window->move(window->x(), 0);
        window->resize(window->width(), window->minimumHeight());
    } else if (frame.y() < 0) {
        window->move(window->x(), 0);
    } else if (frame.y() + frame.height() > height) {
        window->move(window->x(), height - frame.height());
    }
}

void FixWidth(QWidget* window) {
    window->setMinimumSize(window->width(), kMinimumNormalHeight);
    window->setMaximumSize(window->width(), kUnlimited);
}

// Moves the window to a stored position, else restores its stored geometry.
void PlaceStored(QWidget* window, const QPoint& position, const QByteArray& geometry) {
    if (!position.isNull())
        window->move(position);
    else if (!geometry.isEmpty())
        window->restoreGeometry(geometry);
}

}  // namespace

bool QT_UI::CreateUISettings() {
    DestroyUISettings();
    m_SystemSettings = new (std::nothrow) GuiSystemSettings();
    m_UserSettings = new (std::nothrow) GuiUserSettings();
    m_DefaultSettings = new (std::nothrow) GuiDefaultSettings();
    return m_SystemSettings && m_UserSettings && m_DefaultSettings;
}

void QT_UI::DestroyUISettings() {
    delete m_SystemSettings;
    m_SystemSettings = nullptr;
    delete m_UserSettings;
    m_UserSettings = nullptr;
    delete m_DefaultSettings;
    m_DefaultSettings = nullptr;
}

void QT_UI::SetWindows(QWidget* simple, QWidget* normal, PreviewMode* preview) {
    DestroyDialogs();
    m_SimpleWindow = simple;
    m_NormalWindow = normal;
    m_Preview = preview;
}

bool QT_UI::saveUISettings() {
    if (m_ShowUI == 0 || !m_SystemSettings || !m_UserSettings || !m_DefaultSettings) return false;
    QSettings& user = *m_UserSettings;
    if (m_SimpleWindow) {
        GuiSettingsKey::SetValue(user, GuiSettingsKey::SimpleGeometry, m_SimpleWindow->saveGeometry());
        GuiSettingsKey::SetValue(user, GuiSettingsKey::SimpleDlgPos, m_SimpleWindow->pos());
        GuiSettingsKey::SetValue(user, GuiSettingsKey::SimpleDlgSize, m_SimpleWindow->size());
    }
    if (m_NormalWindow) {
        GuiSettingsKey::SetValue(user, GuiSettingsKey::NormalGeometry, m_NormalWindow->saveGeometry());
        GuiSettingsKey::SetValue(user, GuiSettingsKey::NormalDlgPos, m_NormalWindow->pos());
        GuiSettingsKey::SetValue(user, GuiSettingsKey::NormalDlgSize, m_NormalWindow->size());
    }
    GuiSettingsKey::SetValue(user, GuiSettingsKey::ScreenWidth, plat::GetSystemMetrics(plat::SM_CXFULLSCREEN));
    GuiSettingsKey::SetValue(user, GuiSettingsKey::ScreenHeight, plat::GetSystemMetrics(plat::SM_CYFULLSCREEN));
    GuiSettingsKey::SetValue(user, GuiSettingsKey::ScreenDpi, m_ScreenDpi);
    GuiSettingsKey::SetValue(user, GuiSettingsKey::PreviousDialog, m_DialogKind);
    user.sync();
    return true;
}

bool QT_UI::restoreUISettings() {
    if (m_ShowUI == 0 || !m_SimpleWindow || !m_NormalWindow || !m_Preview || !m_SystemSettings || !m_UserSettings ||
        !m_DefaultSettings)
        return false;
    QSettings& user = *m_UserSettings;
    const bool sameScreen =
        GuiSettingsKey::Value(user, GuiSettingsKey::ScreenWidth).toInt() ==
            plat::GetSystemMetrics(plat::SM_CXFULLSCREEN) &&
        GuiSettingsKey::Value(user, GuiSettingsKey::ScreenHeight).toInt() ==
            plat::GetSystemMetrics(plat::SM_CYFULLSCREEN) &&
        GuiSettingsKey::Value(user, GuiSettingsKey::ScreenDpi).toInt() == m_ScreenDpi;
    if (!sameScreen) {
        adjustSizeToScreen();
        return true;
    }
    PlaceStored(m_SimpleWindow, GuiSettingsKey::Value(user, GuiSettingsKey::SimpleDlgPos).toPoint(),
                GuiSettingsKey::Value(user, GuiSettingsKey::SimpleGeometry).toByteArray());

    const QSize byLanguage =
        GuiSettingsKey::ValueByLanguage(*m_DefaultSettings, GuiSettingsKey::DefaultNormalDlgSize, GetLanguageID())
            .toSize();
    QSize size = GuiSettingsKey::Value(user, GuiSettingsKey::NormalDlgSize).toSize();
    if (size.isEmpty())
        size = byLanguage;
    else
        size.setWidth(byLanguage.width());
    m_NormalWindow->resize(size);
    FixWidth(m_NormalWindow);
    PlaceStored(m_NormalWindow, GuiSettingsKey::Value(user, GuiSettingsKey::NormalDlgPos).toPoint(),
                GuiSettingsKey::Value(user, GuiSettingsKey::NormalGeometry).toByteArray());
    return true;
}

void QT_UI::adjustSizeToScreen() {
    const int width = plat::GetSystemMetrics(plat::SM_CXFULLSCREEN);
    const int height = plat::GetSystemMetrics(plat::SM_CYFULLSCREEN);
    const QRect host = HostRectangle(m_hParent);
    if (m_SimpleWindow) {
        m_SimpleWindow->move(host.left() + kHostOffset, host.top() + kHostOffset);
        FitHorizontally(m_SimpleWindow, width);
        FitVertically(m_SimpleWindow, height);
    }
    if (m_NormalWindow) {
        m_NormalWindow->move(host.left() + kHostOffset, kHostOffset);
        if (m_DefaultSettings)
            m_NormalWindow->resize(GuiSettingsKey::ValueByLanguage(*m_DefaultSettings,
                                                                   GuiSettingsKey::DefaultNormalDlgSize,
                                                                   GetLanguageID())
                                       .toSize());
        m_NormalWindow->resize(m_NormalWindow->width(), height - 2 * kHostOffset);
        FitHorizontally(m_NormalWindow, width);
        FixWidth(m_NormalWindow);
    }
}
