/*
 * Runs the dialog in which the user picks folder, format and compression, and drives a scan
 * through the engine it owns. Synchronise is the hub: it stores the choices in the settings, shows
 * what the settings then hold and decides which lists are enabled, so the handlers that change a
 * setting end with it. OnScan passes the settings to the engine and calls it, and the engine
 * reports back through OnProgress. While busy_ is set the controls are disabled and closing is
 * refused. The engine must exist before Synchronise runs, as the counter text is read from it.
 */
#include "companions/scanprobe/ScanProbeDialog.h"

#include "companions/scanprobe/ScanError.h"
#include "companions/scanprobe/ScanProbeLog.h"
#include "companions/scanprobe/ScanProbeSettings.h"
#include "companions/scanprobe/ScanProc.h"

#include "platform/window/Window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace scanprobe {

namespace {
QString Text(int id) { return QString::fromStdString(ScanProbeText(id)); }
// A text of the main dialog (102) or the About dialog (101).
QString Dlg(const char* text) { return QString::fromStdString(ScanProbeDialogText(102, text)); }
QString About(const char* text) { return QString::fromStdString(ScanProbeDialogText(101, text)); }
}  // namespace

ScanProbeDialog::ScanProbeDialog(ScanProbeSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName("102");
    setWindowTitle(Dlg("scanprobe"));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);

    folder_ = new QLineEdit(this);
    folder_->setObjectName("1000");
    folder_->setReadOnly(true);
    browse_ = new QPushButton(Dlg("Browse..."), this);
    browse_->setObjectName("1007");
    format_ = new QComboBox(this);
    format_->setObjectName("1001");
    // The position of an item is the number kept as fileFormat (0, 1, 2), and the same holds for
    // compression below, so the order of the items cannot change on its own.
    format_->insertItem(0, Dlg("Windows Bitmap (*.bmp)"));
    format_->insertItem(1, Dlg("Tagged Image File Format (*.tif)"));
    format_->insertItem(2, Dlg("JPEG File (*.jpg)"));
    compression_ = new QComboBox(this);
    compression_->setObjectName("1002");
    compression_->insertItem(0, Dlg("No Compression"));
    compression_->insertItem(1, Dlg("CCITT G4"));
    compression_->insertItem(2, Dlg("JPEG"));
    counter_ = new QLineEdit(this);
    counter_->setObjectName("1003");
    counter_->setReadOnly(true);
    counter_->setAlignment(Qt::AlignCenter);
    select_ = new QPushButton(Dlg("Select Scanner..."), this);
    select_->setObjectName("1005");
    scan_ = new QPushButton(Dlg("Scan..."), this);
    scan_->setObjectName("1004");
    exit_ = new QPushButton(Dlg("Exit"), this);
    exit_->setObjectName("1");
    exit_->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(Dlg("Folder Name :"), this), 0, 0);
    grid->addWidget(folder_, 0, 1);
    grid->addWidget(browse_, 0, 2);
    grid->addWidget(new QLabel(Dlg("File Format :"), this), 1, 0);
    grid->addWidget(format_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(Dlg("Compression :"), this), 2, 0);
    grid->addWidget(compression_, 2, 1, 1, 2);
    grid->addWidget(new QLabel(Dlg("Page Count :"), this), 3, 0);
    grid->addWidget(counter_, 3, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(select_);
    buttons->addWidget(scan_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The About command (the system menu's on other platforms).
    auto* about = new QAction(Text(101), this);
    about->setObjectName("16");
    connect(about, &QAction::triggered, this, &ScanProbeDialog::ShowAbout);
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    window_ = plat::CreateCommandWindow("scanprobe", "scanprobe", [](plat::WORD) {});
    engine_ = std::make_unique<CScanProc>(static_cast<plat::HWND>(window_), &ScanProbeDialog::OnProgress, this);

    // The stored choices are selected before the signals are connected; otherwise the first change
    // would run Synchronise with the compression list still at its initial item and overwrite the
    // stored compression.
    format_->setCurrentIndex(settings_.fileFormat == 1 ? 1 : settings_.fileFormat == 2 ? 2 : 0);
    compression_->setCurrentIndex(settings_.compression == 1 ? 1 : settings_.compression == 2 ? 2 : 0);
    connect(format_, &QComboBox::currentIndexChanged, this, [this] { Synchronise(); });
    connect(compression_, &QComboBox::currentIndexChanged, this, [this] { Synchronise(); });
    connect(browse_, &QPushButton::clicked, this, &ScanProbeDialog::OnBrowse);
    connect(select_, &QPushButton::clicked, this, &ScanProbeDialog::OnSelectScanner);
    connect(scan_, &QPushButton::clicked, this, &ScanProbeDialog::OnScan);
    connect(exit_, &QPushButton::clicked, this, &ScanProbeDialog::OnExit);
    Synchronise();
}

// The engine goes before the window, because it was given that window's handle. After OnExit the
// engine is already null and the reset does nothing.
ScanProbeDialog::~ScanProbeDialog() {
    engine_.reset();
    if (window_) plat::DestroyWindow(static_cast<plat::HWND>(window_));
}

void ScanProbeDialog::Synchronise() {
    const bool fileTransfer = settings_.transferMode != 0;
    folder_->setText(fileTransfer || settings_.saveImages ? QString::fromStdString(settings_.folder) : QString());
    // Without the blockers a setCurrentIndex below that changes the item would emit
    // currentIndexChanged and run Synchronise again from inside itself.
    const QSignalBlocker a(format_), b(compression_);
    if (fileTransfer) {
        format_->setEnabled(!busy_);
        switch (format_->currentIndex()) {
            // TIFF is the one format with a free choice of compression. The list keeps its item
            // when the format changes to it: coming from JPEG it still stands at 2, coming from
            // bitmap at 0.
            case 1:
                settings_.SetFileFormat(1);
                compression_->setEnabled(!busy_);
                break;
            case 2:
                settings_.SetFileFormat(2);
                compression_->setCurrentIndex(2);
                compression_->setEnabled(false);
                break;
            default:
                settings_.SetFileFormat(0);
                compression_->setCurrentIndex(0);
                compression_->setEnabled(false);
                break;
        }
        const int c = compression_->currentIndex();
        settings_.SetCompression(c == 1 ? 1 : c == 2 ? 2 : 0);
    } else {
        settings_.SetFileFormat(0);
        settings_.SetCompression(0);
        format_->setCurrentIndex(0);
        compression_->setCurrentIndex(0);
        format_->setEnabled(false);
        compression_->setEnabled(false);
    }
    counter_->setText(QString::fromStdString(engine_->counterText));
}

// Enabling switches on the whole set, including lists that the format or transfer mode keeps off,
// so Synchronise has to follow SetBusy(false).
void ScanProbeDialog::SetBusy(bool busy) {
    busy_ = busy;
    for (QWidget* w : std::initializer_list<QWidget*>{folder_, counter_, exit_, scan_, select_, browse_, format_,
                                                      compression_})
        w->setEnabled(!busy);
}

void ScanProbeDialog::CopySettingsToEngine() {
    CScanProc& e = *engine_;
    e.saveImages = static_cast<std::uint8_t>(settings_.saveImages != 0);
    e.prefix = settings_.prefix;
    e.folder = settings_.folder;
    e.fileMode = settings_.transferMode != 0;
    e.fileFormat = settings_.fileFormat;
    e.compression = settings_.compression;
    e.useTwainDsm = settings_.useTwainDsm;
    e.pageLimit = settings_.pageLimit;
}

// The first Synchronise stores the current choices before they are copied, and the second one
// corrects the lists and shows the final counter.
void ScanProbeDialog::OnScan() {
    Synchronise();
    SetBusy(true);
    CopySettingsToEngine();
    engine_->ScanPress();
    SetBusy(false);
    Synchronise();
}

// Closes and unloads the manager before loading it, so that the useTwainDsm value just set is in
// place for the load. A nonzero result means failure: a failed load is closed and unloaded again,
// and a failed open skips the selection.
void ScanProbeDialog::OnSelectScanner() {
    SetBusy(true);
    engine_->useTwainDsm = settings_.useTwainDsm;
    engine_->CloseDSM();
    engine_->UnloadDSM();
    if (engine_->LoadDSM() != 0) {
        engine_->CloseDSM();
        engine_->UnloadDSM();
    } else if (engine_->OpenDSM() == 0) {
        engine_->SelectDS();
    }
    SetBusy(false);
    Synchronise();
}

void ScanProbeDialog::OnBrowse() {
    const QString chosen = QFileDialog::getExistingDirectory(this, Text(105), QString::fromStdString(settings_.folder),
                                                             QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return;
    folder_->setText(chosen);
    // SetFolder falls back to the default folder when no file can be created in the chosen one;
    // the Synchronise below then replaces the text set above with the folder really in use.
    settings_.SetFolder(chosen.toStdString());
    WriteLogLine(kLogProgress, "%s %s", "CScanProbeDlg::OnBrowse", chosen.toUtf8().constData());
    Synchronise();
}

// Destroys the engine before the dialog closes; from here on Engine() gives null and Synchronise
// must not run.
void ScanProbeDialog::OnExit() {
    engine_.reset();
    accept();
}

void ScanProbeDialog::ShowAbout() {
    QMessageBox box(this);
    box.setObjectName("101");
    box.setWindowTitle(About("About scanprobe"));
    box.setText(About("scanprobe Version 1.3.0"));
    box.setInformativeText(About("Copyright (C) Zorq LIMITED"));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void ScanProbeDialog::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape arrives here without a close event, so the busy check is needed in both places.
void ScanProbeDialog::reject() {
    if (!busy_) QDialog::reject();
}

void ScanProbeDialog::OnProgress(CScanProc& proc, void* context) {
    auto* self = static_cast<ScanProbeDialog*>(context);
    self->counter_->setText(QString::fromStdString(proc.counterText));
}

}  // namespace scanprobe
