// The preview window's least form (see the header).
#include "gui/preview/PreviewDialog.h"

#include "gui/preview/PreviewUtilClass.h"
#include "platform/base/Paths.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The image file of a preview: an empty "prv" file in the temporary folder.
std::string MakePreviewFile() {
    // mkstemp replaces the six X with a unique ending and creates the file, which reserves the
    // name; the descriptor is not needed after that.
    std::string pattern = plat::GetTempPath() + "prvXXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return {};
    close(fd);
    return pattern;
}

}  // namespace

PreviewDialog::PreviewDialog(CTWAINDS_Vondra* source, QWidget* parent)
    : QDialog(parent), m_Util(new PreviewUtilClass(source)) {
    setWindowTitle("Preview");
    m_Button = new QPushButton("Preview", this);
    m_Button->setObjectName("PreviewButton");
    m_Image = new QLabel(this);
    m_Image->setObjectName("PreviewImage");
    m_Image->setMinimumSize(200, 280);
    m_Status = new QLabel(this);
    m_Status->setObjectName("PreviewStatus");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Image);
    layout->addWidget(m_Status);
    layout->addWidget(m_Button);
    connect(m_Button, &QPushButton::clicked, this, &PreviewDialog::InvokePreviewScan);
    // The signal comes from the fetch thread and the dialog lives in the GUI thread, so Qt queues
    // the call and PostPreviewScan may touch the widgets.
    connect(m_Util, &QThread::finished, this, &PreviewDialog::PostPreviewScan);
}

// The thread has to end before the handle is closed and the file it writes to is deleted.
PreviewDialog::~PreviewDialog() {
    m_Util->wait();
    m_Util->Close();
    DeletePreviewFile();
    delete m_Util;
}

void PreviewDialog::InvokePreviewScan() {
    if (m_Running) return;
    DeletePreviewFile();
    m_File = MakePreviewFile();
    // Both failures end in the failure text whatever Result() returns: the file has no name or is
    // still empty, so it does not load as a BMP.
    if (m_File.empty() || !m_Util->EnsureOpen()) {
        PostPreviewScan();
        return;
    }
    // Set before the start, so that a further call returns early and cannot delete the file of the
    // running scan. PostPreviewScan clears it.
    m_Running = true;
    m_Button->setEnabled(false);
    m_Status->setText("Scanning...");
    m_Util->Start(m_File.data(), 0, 1);
}

void PreviewDialog::PostPreviewScan() {
    m_Running = false;
    m_Button->setEnabled(true);
    QPixmap page;
    if (m_Util->Result() == 0 && m_Util->Info().valid && page.load(QString::fromStdString(m_File), "BMP")) {
        m_Image->setPixmap(page.scaled(m_Image->size(), Qt::KeepAspectRatio));
        m_Status->clear();
    } else {
        m_Image->clear();
        m_Status->setText("Failed to preview the scanned image.");
    }
    emit GetPreviewFinished();
}

// Can be called repeatedly: the name is cleared with the file, so a second call removes nothing.
void PreviewDialog::DeletePreviewFile() {
    m_Image->clear();
    if (!m_File.empty()) std::remove(m_File.c_str());
    m_File.clear();
}
