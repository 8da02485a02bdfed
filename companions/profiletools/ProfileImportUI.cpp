/*
 * Builds and runs the window that replaces the current scanning profiles with those of a .kda
 * archive. A change of the path field re-reads the archive's header and shows its driver version
 * and description, so the user sees what the file is before importing. The Import click takes the
 * path from the field again, compares the archive's version, asks one question that covers both
 * the replacement and a version difference, and only then calls ImportProfiles with a mode
 * matching the answer. Slots are connected by object name, so the widgets must exist and be named
 * first.
 */
#include "companions/profiletools/ProfileImportUI.h"

#include "companions/profiletools/DriverVersion.h"
#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/ProfileRuns.h"
#include "companions/profiletools/ToolSettings.h"
#include "companions/profiletools/ToolWidgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace profiletools {

namespace {

constexpr ToolKind kProfileImportUIKind = ToolKind::Importer;

// The look of the two information fields: text on the group's background.
void MakeInformationField(QPlainTextEdit* field, int height) {
    field->setFixedHeight(height);
    field->setStyleSheet(QStringLiteral("background-color:transparent; border-style:none;"));
    field->setFrameShape(QFrame::NoFrame);
    // Text wider than the field cannot be scrolled sideways, so longer texts depend on line
    // wrapping.
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Blocks typing only; setPlainText and clear still change the field from the program.
    field->setReadOnly(true);
}

}  // namespace

// Gives the form's pointers their values; they have none before this runs. The widgets belong to
// the window through their parents, so the form must not delete them.
void ProfileImportUIForm::setupUi(QMainWindow* window) {
    window->setObjectName("ProfileImportUIClass");
    // The height is the sum of the three stacked frames, 43 + 140 + 43 = 226, as the outer layout
    // has neither spacing nor margins. Changing one frame's height means changing this number too.
    window->setFixedSize(441, 226);
    QFont font;
    font.setFamilies({QStringLiteral("System")});
    window->setFont(font);
    window->setWindowIcon(QIcon(ToolIconPath(kProfileImportUIKind)));

    centralWidget = new QWidget(window);
    centralWidget->setObjectName("centralWidget");
    verticalLayout_2 = new QVBoxLayout(centralWidget);
    verticalLayout_2->setObjectName("verticalLayout_2");
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    FileFrame = new QFrame(centralWidget);
    FileFrame->setObjectName("FileFrame");
    FileFrame->setMinimumSize(441, 43);
    FileFrame->setFrameShape(QFrame::NoFrame);
    horizontalLayout = new QHBoxLayout(FileFrame);
    horizontalLayout->setObjectName("horizontalLayout");
    FileNameLabel = new QLabel(FileFrame);
    FileNameLabel->setObjectName("FileNameLabel");
    FileNameLabel->setMinimumSize(75, 30);
    horizontalLayout->addWidget(FileNameLabel);
    FileNameInputText = MakeArchivePathField(FileFrame, 239);
    horizontalLayout->addWidget(FileNameInputText);
    BrowseButton = MakeFormButton(FileFrame, "BrowseButton", 91);
    horizontalLayout->addWidget(BrowseButton);
    verticalLayout_2->addWidget(FileFrame);

    FileInfoFrame = new QFrame(centralWidget);
    FileInfoFrame->setObjectName("FileInfoFrame");
    FileInfoFrame->setMinimumSize(441, 140);
    FileInfoFrame->setMaximumHeight(140);
    verticalLayout_3 = new QVBoxLayout(FileInfoFrame);
    verticalLayout_3->setObjectName("verticalLayout_3");
    FileInfoGroupBox = new QGroupBox(FileInfoFrame);
    FileInfoGroupBox->setObjectName("FileInfoGroupBox");
    FileInfoGroupBox->setMinimumSize(421, 130);
    FileInfoGroupBox->setMaximumHeight(130);
    gridLayout_2 = new QGridLayout(FileInfoGroupBox);
    gridLayout_2->setObjectName("gridLayout_2");
    VersionLabel = new QLabel(FileInfoGroupBox);
    VersionLabel->setObjectName("VersionLabel");
    VersionLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    VersionLabel->setFocusPolicy(Qt::NoFocus);
    gridLayout_2->addWidget(VersionLabel, 0, 0);
    VersionDataLabel = new QPlainTextEdit(FileInfoGroupBox);
    VersionDataLabel->setObjectName("VersionDataLabel");
    MakeInformationField(VersionDataLabel, 30);
    VersionDataLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has to follow MakeInformationField, because setReadOnly sets the interaction flags as well
    // and would overwrite these. The version can be marked with the mouse for copying.
    VersionDataLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    gridLayout_2->addWidget(VersionDataLabel, 0, 1);
    CommentLabel = new QLabel(FileInfoGroupBox);
    CommentLabel->setObjectName("CommentLabel");
    CommentLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    gridLayout_2->addWidget(CommentLabel, 2, 0);
    CommentDataLabel = new QPlainTextEdit(FileInfoGroupBox);
    CommentDataLabel->setObjectName("CommentDataLabel");
    MakeInformationField(CommentDataLabel, 60);
    // A description taller than the fixed 60 pixels gets a scroll bar, unlike the version field,
    // which never shows one.
    CommentDataLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    CommentDataLabel->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    gridLayout_2->addWidget(CommentDataLabel, 2, 1);
    verticalLayout_3->addWidget(FileInfoGroupBox);
    verticalLayout_2->addWidget(FileInfoFrame);

    ButtonFrame = new QFrame(centralWidget);
    ButtonFrame->setObjectName("ButtonFrame");
    ButtonFrame->setMinimumSize(441, 43);
    horizontalLayout_2 = new QHBoxLayout(ButtonFrame);
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ImportButton = MakeFormButton(ButtonFrame, "ImportButton", 110);
    ImportButton->setDefault(true);
    horizontalLayout_2->addWidget(ImportButton);
    CancelButton = MakeFormButton(ButtonFrame, "CancelButton", 110);
    horizontalLayout_2->addWidget(CancelButton);
    verticalLayout_2->addWidget(ButtonFrame);
    window->setCentralWidget(centralWidget);

    // Each pair continues from the end of the one before, so the calls must stay in this order.
    // The two information fields are not part of this chain.
    QWidget::setTabOrder(FileNameInputText, BrowseButton);
    QWidget::setTabOrder(BrowseButton, ImportButton);
    QWidget::setTabOrder(ImportButton, CancelButton);
    retranslateUi(window);
}

void ProfileImportUIForm::retranslateUi(QMainWindow*) {
    auto tr = [](const char* text) { return QCoreApplication::translate("ProfileImportUIClass", text); };
    FileNameLabel->setText(tr("File Name :"));
    FileNameInputText->setToolTip(tr("Specify archive file name to import scanning profiles."));
    BrowseButton->setText(tr("Browse..."));
    BrowseButton->setToolTip(tr("Select archive file to import profiles."));
    FileInfoGroupBox->setTitle(tr("File Information"));
    VersionLabel->setText(tr("Driver Version :"));
    CommentLabel->setText(tr("Description :"));
    ImportButton->setText(tr("Import"));
    ImportButton->setToolTip(tr("Import scanning profiles from the specified archive file."));
    CancelButton->setText(tr("Cancel"));
    CancelButton->setToolTip(tr("Close the window."));
}

ProfileImportUI::ProfileImportUI(QWidget* parent) : QMainWindow(parent) {
    m_Form.setupUi(this);
    SetToolWindowFrame(this, kProfileImportUIKind);
    m_LastPath = QString::fromStdU16String(GetDocumentsFolder());
    // Must follow setupUi, which creates and names the children that the on_... slots are matched
    // against.
    QMetaObject::connectSlotsByName(this);
    m_Built = true;
}

QString ProfileImportUI::AskArchiveFile(const QString& caption, const QString& startPath, const QString& filter) {
    return QFileDialog::getOpenFileName(nullptr, caption, startPath, filter);
}

// Runs on changes of the path field, and once more directly from Browse. Half-typed paths are
// normal here, so a file that is absent or unreadable as an archive just clears the information
// and raises no message.
void ProfileImportUI::on_FileNameInputText_textChanged() {
    m_CurrentPath = ArchivePathOf(m_Form.FileNameInputText);
    if (m_CurrentPath.isEmpty()) return;
    ArchiveInfo info;
    if (QFileInfo::exists(m_CurrentPath) && ReadArchiveInfo(m_CurrentPath.toStdU16String(), info) == PTR_SUCCESS) {
        // Both items are optional in the header; one the archive lacks is shown as an empty field.
        m_Form.VersionDataLabel->setPlainText(QString::fromStdU16String(info.driverVersion.value_or(u"")));
        m_Form.CommentDataLabel->setPlainText(QString::fromStdU16String(info.description.value_or(u"")));
        return;
    }
    m_Form.VersionDataLabel->clear();
    m_Form.CommentDataLabel->clear();
}

void ProfileImportUI::on_BrowseButton_clicked() {
    auto tr = [](const char* text) { return QCoreApplication::translate("ProfileImportUI", text); };
    const QString chosen =
        AskArchiveFile(tr("Archive File Selection"), m_LastPath, tr("Archive File (*.kda);;All files (*.*)"));
    // A cancelled dialog leaves the path, the information and the next start path as they were.
    if (chosen.isEmpty()) return;
    m_Form.FileNameInputText->setText(QDir::toNativeSeparators(chosen));
    m_LastPath = m_Form.FileNameInputText->text().trimmed();
    // The direct call refreshes the information even if setting the text sends no change signal,
    // as may happen when the same file is chosen again.
    on_FileNameInputText_textChanged();
}

void ProfileImportUI::on_ImportButton_clicked() {
    if (!CheckWindowPermission(this, kProfileImportUIKind)) return;
    // Read anew from the field, so the import does not depend on what the last text change stored.
    m_CurrentPath = ArchivePathOf(m_Form.FileNameInputText);
    // Stays the result when the path is empty; no archive is opened and no question asked then.
    int rc = PTR_INVALID_PATH;
    if (!m_CurrentPath.isEmpty()) {
        const std::u16string archive = m_CurrentPath.toStdU16String();
        int state = kArchiveSameVersion;
        // The state counts only on PTR_SUCCESS. With any other code the question and the import
        // are skipped and that code is reported.
        rc = ReadArchiveVersionState(archive, state);
        if (rc == PTR_SUCCESS) {
            const QString replace = TrText("All current profiles will be replaced by profiles in the archive.") +
                                    QLatin1Char('\n') + TrText("Continue?");
            // The same version asks just the replacement question; otherwise the version message
            // comes first. A newer archive, for example, shows the PTR_ARCHIVE_NEWER text, a line
            // break and then the replacement question, and after OK is imported with mode 3.
            const QString question =
                state == kArchiveSameVersion
                    ? replace
                    : ResultText(state == kArchiveNewer ? PTR_ARCHIVE_NEWER : PTR_ARCHIVE_OLDER, kProfileImportUIKind) +
                          QLatin1Char('\n') + replace;
            // Nothing has been changed up to this point, so Cancel simply ends the click without a
            // result report.
            if (ShowWarningBox(this, TrText(ToolTitle(kProfileImportUIKind)), question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) !=
                QMessageBox::Ok)
                return;
            // The confirmed version difference lets the import through.
            const int mode = state == kArchiveNewer ? 3 : state == kArchiveOlder ? 2 : 1;
            // Overwrites the code of the version check, so the report below tells how the import
            // itself ended.
            rc = ImportProfiles(archive, mode);
        }
    }
    ReportWindowResult(this, kProfileImportUIKind, rc);
}

void ProfileImportUI::on_CancelButton_clicked() { close(); }

}  // namespace profiletools
