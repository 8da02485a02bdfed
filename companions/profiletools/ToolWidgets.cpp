/*
 * Supplies what the windows of both tools have in common, with ToolKind choosing titles, messages
 * and icon. CheckWindowPermission decides whether an operation may run, and ReportWindowResult
 * turns its result code into a box. Both boxes go through RunBox, whose message box shifts itself
 * over its parent when it is shown. Texts pass through TrText, so titles and messages are
 * translated in one place.
 */
#include "companions/profiletools/ToolWidgets.h"

#include "companions/profiletools/PasswordDialog.h"
#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/ToolSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <memory>
#include <new>

namespace profiletools {

void QWidgetPatch::CenterOverParent() {
    if (!m_Parent || !m_Self) return;
    // window() climbs to the top-level window, so a box whose parent is a mere child widget is
    // still centred over the whole window, frame included.
    const QRect parent = m_Parent->window()->frameGeometry();
    if (!parent.isValid()) return;
    // Stands in for the work area when neither the window's own screen nor a primary screen is
    // known.
    QRect work(0, 0, 640, 480);
    const QScreen* screen = m_Self->screen() ? m_Self->screen() : QGuiApplication::primaryScreen();
    if (screen) work = screen->availableGeometry();
    const int centre = parent.x() + parent.width() / 2;
    const int half = m_Self->frameGeometry().width() / 2;
    const int right = work.x() + work.width();
    // With a work area from 0 to 1920, a parent at 1700 that is 400 wide has its centre at 1900. A
    // box 300 wide would end at 2050, so it is moved back to 1620.
    int x = centre + half > right ? right - 2 * half : centre - half;
    // Tested last so that the left edge wins: a window wider than the work area starts at its left
    // border and runs over on the right.
    if (x < work.x()) x = work.x();
    m_Self->move(x, m_Self->y());
    m_Self->update();
}

void QMessageBoxPatch::showEvent(QShowEvent* event) {
    // The base class goes first because it places the dialog; CenterOverParent then changes x and
    // keeps the y it finds.
    QMessageBox::showEvent(event);
    CenterOverParent();
}

namespace {

QMessageBox::StandardButton RunBox(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBoxPatch box(parent);
    box.setIcon(icon);
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(buttons);
    box.setDefaultButton(defaultButton);
    // Replaces all window flags. It comes before exec() because changing the flags of a visible
    // widget hides it.
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setWindowModality(Qt::ApplicationModal);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QMessageBox::StandardButton ShowWarningBox(QWidget* parent, const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) {
    return RunBox(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton ShowInformationBox(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton) {
    return RunBox(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

void DragAndDropTextEdit::dragEnterEvent(QDragEnterEvent* event) {
    // The base class is not called, so a drag that carries only plain text is not accepted here.
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list"))) event->acceptProposedAction();
}

void DragAndDropTextEdit::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    // Of several dropped files the first one counts. A URL that is not a local file, such as a web
    // address, gives an empty path and leaves the field's text as it was.
    const QString path = urls.first().toLocalFile();
    if (!path.isEmpty() && QFileInfo::exists(path)) setText(QDir::toNativeSeparators(path.trimmed()));
    event->acceptProposedAction();
}

void SetToolWindowFrame(QMainWindow* window, ToolKind kind) {
    // CustomizeWindowHint switches off the default title bar hints, so the title and the close
    // button must be asked for by name; minimize and maximize stay away.
    window->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(TypedToolTitle(kind));
}

DragAndDropTextEdit* MakeArchivePathField(QWidget* parent, int maximumWidth) {
    auto* field = new DragAndDropTextEdit(parent);
    field->setObjectName("FileNameInputText");
    field->setMinimumSize(150, 30);
    field->setMaximumSize(maximumWidth, 30);
    // The style sheet draws the border, so the built-in frame is turned off.
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral(" QLineEdit {\n     border: 1px solid gray;\n }"));
    field->setMaxLength(259);
    return field;
}

QPushButton* MakeFormButton(QWidget* parent, const char* name, int minimumWidth) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setMinimumSize(minimumWidth, 30);
    return button;
}

QString ArchivePathOf(const QLineEdit* field) { return QDir::toNativeSeparators(field->text()).trimmed(); }

// After a failure the window stays open for another try. After a success it closes, but only once
// the user has dismissed the modal box.
void ReportWindowResult(QMainWindow* window, ToolKind kind, int code) {
    const QString title = TrText(ToolTitle(kind));
    if (code != PTR_SUCCESS) {
        ShowWarningBox(window, title, TrText(FailureText(kind)) + QLatin1Char('\n') + ResultText(code, kind),
                       QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    ShowInformationBox(window, title, ResultText(PTR_SUCCESS, kind), QMessageBox::Ok, QMessageBox::Ok);
    window->close();
}

// Looks the text up by its exact source wording and returns it unchanged when there is no
// translation. Rewording a message therefore loses its translation until the translation files
// follow.
QString TrText(const char* text) { return QCoreApplication::translate("QObject", text); }

QString ResultText(int code, ToolKind kind) {
    return TrText(ResultMessage(code, kind == ToolKind::Importer).c_str());
}

QString TypedToolTitle(ToolKind kind) {
    bool isis = false;
    // The error is ignored on purpose of the title alone: ReadDsType has then set isis to false,
    // and the title says "(TWAIN)".
    ReadDsType(isis);
    return TrText(ToolTitle(kind)) + QLatin1Char(' ') + TrText(isis ? "(ISIS)" : "(TWAIN)");
}

QString ToolIconPath(ToolKind kind) {
    return kind == ToolKind::Importer ? QStringLiteral(":/ProfileImport/Resources/pfim.png")
                                      : QStringLiteral(":/ProfileExport/Resources/pfex.png");
}

bool CheckWindowPermission(QWidget* window, ToolKind kind) {
    // Returns false so that each error path can show its box and refuse in one statement.
    auto warn = [&](int code) {
        ShowWarningBox(window, TrText(ToolTitle(kind)), ResultText(code, kind), QMessageBox::Ok, QMessageBox::Ok);
        return false;
    };
    int setting = 0;
    if (const std::uint32_t e = ReadSettingFileSetting(setting)) return warn(MapWin32Error(e));
    // Setting 1 is handled here because the password has to be asked for; CheckProfilePermission,
    // called below without a password, would refuse it.
    if (setting == 1) {
        std::unique_ptr<PasswordDialog> dialog(new (std::nothrow) PasswordDialog(window, kind));
        if (!dialog) return warn(PTR_OUT_OF_MEMORY);
        return dialog->exec() == QDialog::Accepted;
    }
    bool allowed = false;
    // Reads the setting again. Here 0 depends on the user being an administrator, 2 allows, and
    // unknown values such as 7 or -1 refuse without a box.
    if (const int rc = CheckProfilePermission(std::nullopt, allowed)) return warn(rc);
    return allowed;
}

}  // namespace profiletools
