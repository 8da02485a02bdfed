// The preview window in its least form: a Preview button that scans a
// preview page through PreviewUtilClass on its own thread and shows the
// processed page, or the failure text, and the close that releases the
// preview. Controls: "PreviewButton", "PreviewImage", "PreviewStatus".
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QDialog>

#include <string>

class CTWAINDS_Vondra;
class PreviewUtilClass;
class QLabel;
class QPushButton;

class TWSOURCEGUI_API PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(CTWAINDS_Vondra* source, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    // Starts a preview scan on the fetch thread unless one runs.
    void InvokePreviewScan();
    // After the fetch: shows the image or "Failed to preview the scanned image.".
    void PostPreviewScan();
    // Clears the image and deletes its temporary file.
    void DeletePreviewFile();
    PreviewUtilClass* Util() const { return m_Util; }

signals:
    void GetPreviewFinished();

private:
    PreviewUtilClass* m_Util;
    QPushButton* m_Button;
    QLabel* m_Image;
    QLabel* m_Status;
    std::string m_File;
    bool m_Running = false;
};
