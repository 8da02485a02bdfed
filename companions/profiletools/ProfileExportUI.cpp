/*
 * Builds and runs the window that writes the scanning profiles to a .kda archive. The constructor
 * lays out the widgets first and then lets Qt connect the on_... slots to them by object name, so
 * object names and slot names have to stay in step. Browse only fills the path field; the Export
 * click reads path and description from the widgets, settles the overwrite question, hands both to
 * ExportProfiles and passes the result code on for reporting. The path last chosen in the dialog
 * is kept, so that the next Browse starts there.
 */
#include "companions/profiletools/ProfileExportUI.h"

#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/ProfileRuns.h"
#include "companions/profiletools/ToolOptions.h"
#include "companions/profiletools/ToolSettings.h"
#include "companions/profiletools/ToolWidgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace profiletools {

namespace {
constexpr ToolKind kKind = ToolKind::Exporter;
}  // namespace

// Gives the form's pointers their values; they have none before this runs, so it must come before
// any other use of the form. The widgets are children of the window and are deleted with it; the
// form owns none of them.
void ProfileExportUIForm::setupUi(QMainWindow* window) {
    window->setObjectName("ProfileExportUIClass");
    window->setFixedSize(443, 181);
    QFont font;
    font.setFamilies({QStringLiteral("System")});
    window->setFont(font);
    window->setWindowIcon(QIcon(ToolIconPath(kKind)));
    window->setStyleSheet(QStringLiteral(" QLineEdit {\n     border: 1px solid black;\n }"));

    centralWidget = new QWidget(window);
    centralWidget->setObjectName("centralWidget");
    verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    frame = new QFrame(centralWidget);
    frame->setObjectName("frame");
    frame->setFrameShape(QFrame::NoFrame);
    gridLayout = new QGridLayout(frame);
    gridLayout->setObjectName("gridLayout");
    FileNameLabel = new QLabel(frame);
    FileNameLabel->setObjectName("FileNameLabel");
    FileNameLabel->setMinimumSize(75, 30);
    gridLayout->addWidget(FileNameLabel, 0, 0);
    frame_2 = new QFrame(frame);
    frame_2->setObjectName("frame_2");
    horizontalLayout_2 = new QHBoxLayout(frame_2);
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    FileNameInputText = MakeArchivePathField(frame_2, 233);
    horizontalLayout_2->addWidget(FileNameInputText);
    BrowseButton = MakeFormButton(frame_2, "BrowseButton", 91);
    horizontalLayout_2->addWidget(BrowseButton);
    gridLayout->addWidget(frame_2, 0, 2);
    frame_4 = new QFrame(frame);
    frame_4->setObjectName("frame_4");
    horizontalLayout_3 = new QHBoxLayout(frame_4);
    horizontalLayout_3->setObjectName("horizontalLayout_3");
    // -1 keeps the style's own margin; only the top one is fixed, at 3.
    horizontalLayout_3->setContentsMargins(-1, 3, -1, -1);
    CommentLabel = new QLabel(frame_4);
    CommentLabel->setObjectName("CommentLabel");
    CommentLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    horizontalLayout_3->addWidget(CommentLabel);
    // The label's frame spans columns 0 and 1, which puts the description box in column 2, below
    // the path field. Rows 1 to 3 stay empty.
    gridLayout->addWidget(frame_4, 4, 0, 1, 2);
    CommentInputText = new QPlainTextEdit(frame);
    CommentInputText->setObjectName("CommentInputText");
    CommentInputText->setFrameShape(QFrame::StyledPanel);
    CommentInputText->viewport()->setCursor(Qt::IBeamCursor);
    // Tab moves the focus on to the Export button instead of typing a tab character into the
    // description.
    CommentInputText->setTabChangesFocus(true);
    gridLayout->addWidget(CommentInputText, 4, 2);
    verticalLayout->addWidget(frame);

    frame_3 = new QFrame(centralWidget);
    frame_3->setObjectName("frame_3");
    horizontalLayout = new QHBoxLayout(frame_3);
    horizontalLayout->setObjectName("horizontalLayout");
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ExportButton = MakeFormButton(frame_3, "ExportButton", 110);
    ExportButton->setDefault(true);
    horizontalLayout->addWidget(ExportButton);
    CancelButton = MakeFormButton(frame_3, "CancelButton", 110);
    horizontalLayout->addWidget(CancelButton);
    verticalLayout->addWidget(frame_3);
    window->setCentralWidget(centralWidget);

    QWidget::setTabOrder(FileNameInputText, BrowseButton);
    QWidget::setTabOrder(BrowseButton, CommentInputText);
    QWidget::setTabOrder(CommentInputText, ExportButton);
    QWidget::setTabOrder(ExportButton, CancelButton);
    retranslateUi(window);
}

void ProfileExportUIForm::retranslateUi(QMainWindow* window) {
    // Qt looks a translation up by this context together with the English text and falls back to
    // the English text when it finds none, so changing either one loses an existing translation.
    auto tr = [](const char* text) { return QCoreApplication::translate("ProfileExportUIClass", text); };
    window->setAccessibleName(tr("Scanning Profile Exporter"));
    FileNameLabel->setText(tr("File Name :"));
    FileNameInputText->setToolTip(tr("Specify archive file name to export scanning profiles."));
    BrowseButton->setText(tr("Browse..."));
    BrowseButton->setToolTip(tr("Select archive file to export profiles."));
    CommentLabel->setText(tr("Description :"));
    CommentInputText->setToolTip(tr("Add description to archive file."));
    ExportButton->setText(tr("Export"));
    ExportButton->setToolTip(tr("Export scanning profiles to archive file."));
    CancelButton->setText(tr("Cancel"));
    CancelButton->setToolTip(tr("Close the window."));
}

ProfileExportUI::ProfileExportUI(QWidget* parent) : QMainWindow(parent) {
    m_Form.setupUi(this);
    SetToolWindowFrame(this, kKind);
    m_LastPath = QString::fromStdU16String(GetDocumentsFolder());
    // Finds the children by object name, so it has to follow setupUi. BrowseButton's clicked
    // signal, for example, is connected to on_BrowseButton_clicked.
    QMetaObject::connectSlotsByName(this);
    m_Built = true;
}

// Goes into the same box that Export reads, so a preset description can still be edited or cleared
// before exporting.
void ProfileExportUI::SetDescription(const QString& text) { m_Form.CommentInputText->setPlainText(text); }

QString ProfileExportUI::AskArchiveName(const QString& caption, const QString& startPath, const QString& filter) {
    // The Export click asks about an existing file itself, which also covers a typed path; without
    // this option the user would be asked twice.
    return QFileDialog::getSaveFileName(nullptr, caption, startPath, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void ProfileExportUI::on_BrowseButton_clicked() {
    auto tr = [](const char* text) { return QCoreApplication::translate("ProfileExportUI", text); };
    const QString chosen =
        AskArchiveName(tr("Archive File Selection"), m_LastPath, tr("Archive File (*.kda);;All files (*.*)"));
    if (chosen.isEmpty()) return;
    m_Form.FileNameInputText->setText(QDir::toNativeSeparators(chosen));
    m_LastPath = m_Form.FileNameInputText->text().trimmed();
}

void ProfileExportUI::on_ExportButton_clicked() {
    if (!CheckWindowPermission(this, kKind)) return;
    m_CurrentPath = ArchivePathOf(m_Form.FileNameInputText);
    ExportOptions options;
    const QFileInfo target(m_CurrentPath);
    // A folder at this path raises no overwrite question: overwrite is left at its default and
    // ExportProfiles gets the path as it stands.
    if (!m_CurrentPath.isEmpty() && target.exists() && !target.isDir()) {
        if (ShowWarningBox(this, TrText(ToolTitle(kKind)), TrText("File already exists.\nOverwrite?"), QMessageBox::Ok | QMessageBox::Cancel,
                           QMessageBox::Ok) != QMessageBox::Ok)
            return;
        options.overwrite = true;
    }
    const QString description = m_Form.CommentInputText->toPlainText();
    // An empty box leaves the option untouched instead of passing an empty text.
    if (!description.isEmpty()) options.description = description.toStdU16String();
    // Remains the reported result when the path is empty, since ExportProfiles is not called then.
    int rc = PTR_INVALID_PATH;
    if (!m_CurrentPath.isEmpty()) {
        options.archivePath = m_CurrentPath.toStdU16String();
        rc = ExportProfiles(options);
    }
    ReportWindowResult(this, kKind, rc);
}

void ProfileExportUI::on_CancelButton_clicked() { close(); }

}  // namespace profiletools
