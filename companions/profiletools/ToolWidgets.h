// The widgets both profile tools share: placement of a window over its
// parent, the warning and information boxes placed that way, the archive
// path field that takes a dropped file, and the translated texts of the
// tools.
#pragma once

#include "companions/profiletools/ProfileTool.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QString>

class QMainWindow;
class QPushButton;

namespace profiletools {

// A window that centres itself horizontally over its parent's window when
// shown, inside the desktop's work area.
class QWidgetPatch {
public:
    QWidgetPatch(QWidget* parent, QWidget* self) : m_Parent(parent), m_Self(self) {}

    // Nothing without a parent. The own window keeps its top and size.
    void CenterOverParent();

protected:
    QWidget* m_Parent;
    QWidget* m_Self;
};

// A message box placed over its parent.
class QMessageBoxPatch : public QMessageBox, public QWidgetPatch {
    Q_OBJECT
public:
    explicit QMessageBoxPatch(QWidget* parent) : QMessageBox(parent), QWidgetPatch(parent, this) {}

protected:
    void showEvent(QShowEvent* event) override;
};

// Modal boxes with the warning or the information icon; the button pressed
// (the escape button's answer when the box is closed).
QMessageBox::StandardButton ShowWarningBox(QWidget* parent, const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton);
QMessageBox::StandardButton ShowInformationBox(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton);

// The archive path field: a file or folder dropped on it becomes its text.
class DragAndDropTextEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DragAndDropTextEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// Parts of the two windows. The frame: a title bar with a close button only
// and the title with the data-source type.
void SetToolWindowFrame(QMainWindow* window, ToolKind kind);
// The archive path field of a form: its name, sizes (30 high) and look.
DragAndDropTextEdit* MakeArchivePathField(QWidget* parent, int maximumWidth);
// A push button of a form, by its object name.
QPushButton* MakeFormButton(QWidget* parent, const char* name, int minimumWidth);
// The path field's text with native separators, trimmed.
QString ArchivePathOf(const QLineEdit* field);
// The end of an import or export from its window: the failure box with the
// code's message, or the success box and the window closed.
void ReportWindowResult(QMainWindow* window, ToolKind kind, int code);

// A text of the tools, translated in the context "QObject".
QString TrText(const char* text);
// The translated message of a result code (code 0 by the tool).
QString ResultText(int code, ToolKind kind);
// The tool's title, a space and "(TWAIN)" or "(ISIS)" by the current type.
QString TypedToolTitle(ToolKind kind);
// The window icon of the tool.
QString ToolIconPath(ToolKind kind);

// The permission step of both windows: true when the profile operation may
// run. Settings that cannot be read, or a password dialog that cannot be
// made, show a warning box; a refusal is silent (the password dialog says
// what is wrong itself).
bool CheckWindowPermission(QWidget* window, ToolKind kind);

}  // namespace profiletools
