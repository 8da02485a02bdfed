// The exporter's window: the user names the archive to write and may add a
// description; Export writes every profile of the tool's data-source type
// into it, asking first before an existing file is replaced.
#pragma once

#include <QMainWindow>
#include <QString>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace profiletools {

class DragAndDropTextEdit;

// The window's widgets, by their object names.
struct ProfileExportUIForm {
    QWidget* centralWidget;
    QVBoxLayout* verticalLayout;
    QFrame* frame;
    QGridLayout* gridLayout;
    QLabel* FileNameLabel;
    QFrame* frame_2;
    QHBoxLayout* horizontalLayout_2;
    DragAndDropTextEdit* FileNameInputText;
    QPushButton* BrowseButton;
    QFrame* frame_4;
    QHBoxLayout* horizontalLayout_3;
    QLabel* CommentLabel;
    QPlainTextEdit* CommentInputText;
    QFrame* frame_3;
    QHBoxLayout* horizontalLayout;
    QPushButton* ExportButton;
    QPushButton* CancelButton;

    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);
};

class ProfileExportUI : public QMainWindow {
    Q_OBJECT
public:
    explicit ProfileExportUI(QWidget* parent = nullptr);

    // False when the window could not be built (it closed itself).
    bool IsBuilt() const { return m_Built; }
    const ProfileExportUIForm& Form() const { return m_Form; }
    const QString& LastPath() const { return m_LastPath; }
    // The description the program was started with (-c without -f).
    void SetDescription(const QString& text);

protected:
    // The system's save-file dialog, without its own overwrite question;
    // "" when nothing was chosen.
    virtual QString AskArchiveName(const QString& caption, const QString& startPath, const QString& filter);

private slots:
    void on_BrowseButton_clicked();
    void on_ExportButton_clicked();
    void on_CancelButton_clicked();

private:
    ProfileExportUIForm m_Form;
    QString m_LastPath;
    QString m_CurrentPath;
    bool m_Built = false;
};

}  // namespace profiletools
