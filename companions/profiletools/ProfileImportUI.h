// The importer's window: the user names an archive (typed, dropped or
// browsed), sees its driver version and description at once, and Import
// replaces every profile of the tool's data-source type by the archive's
// after a confirmation.
#pragma once

#include <QMainWindow>
#include <QString>

class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace profiletools {

class DragAndDropTextEdit;

// The window's widgets, by their object names.
struct ProfileImportUIForm {
    QWidget* centralWidget;
    QVBoxLayout* verticalLayout_2;
    QFrame* FileFrame;
    QHBoxLayout* horizontalLayout;
    QLabel* FileNameLabel;
    DragAndDropTextEdit* FileNameInputText;
    QPushButton* BrowseButton;
    QFrame* FileInfoFrame;
    QVBoxLayout* verticalLayout_3;
    QGroupBox* FileInfoGroupBox;
    QGridLayout* gridLayout_2;
    QLabel* VersionLabel;
    QPlainTextEdit* VersionDataLabel;
    QLabel* CommentLabel;
    QPlainTextEdit* CommentDataLabel;
    QFrame* ButtonFrame;
    QHBoxLayout* horizontalLayout_2;
    QPushButton* ImportButton;
    QPushButton* CancelButton;

    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);
};

class ProfileImportUI : public QMainWindow {
    Q_OBJECT
public:
    explicit ProfileImportUI(QWidget* parent = nullptr);

    // False when the window could not be built (it closed itself).
    bool IsBuilt() const { return m_Built; }
    const ProfileImportUIForm& Form() const { return m_Form; }
    const QString& LastPath() const { return m_LastPath; }

protected:
    // The system's open-file dialog; "" when nothing was chosen.
    virtual QString AskArchiveFile(const QString& caption, const QString& startPath, const QString& filter);

private slots:
    void on_BrowseButton_clicked();
    void on_ImportButton_clicked();
    void on_CancelButton_clicked();
    void on_FileNameInputText_textChanged();

private:
    ProfileImportUIForm m_Form;
    QString m_LastPath;
    QString m_CurrentPath;
    bool m_Built = false;
};

}  // namespace profiletools
