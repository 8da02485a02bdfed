// scanprobe's main dialog: output folder, file format and compression, the
// page counter and the Select Scanner, Scan and Exit buttons over the TWAIN
// engine.
#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace scanprobe {

class CScanProc;
class ScanProbeSettings;

class ScanProbeDialog : public QDialog {
public:
    ScanProbeDialog(ScanProbeSettings& settings, QWidget* parent = nullptr);
    ~ScanProbeDialog() override;

    // Brings the controls in line with the settings (and stores the choices).
    void Synchronise();
    void OnScan();
    void OnSelectScanner();
    void OnBrowse();
    void OnExit();
    void ShowAbout();

    CScanProc* Engine() { return engine_.get(); }
    bool Busy() const { return busy_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void SetBusy(bool busy);
    void CopySettingsToEngine();
    static void OnProgress(CScanProc& proc, void* context);

    ScanProbeSettings& settings_;
    std::unique_ptr<CScanProc> engine_;
    void* window_ = nullptr;  // the window handle the manager and the source get
    bool busy_ = false;
    QLineEdit* folder_;
    QPushButton* browse_;
    QComboBox* format_;
    QComboBox* compression_;
    QLineEdit* counter_;
    QPushButton* select_;
    QPushButton* scan_;
    QPushButton* exit_;
};

}  // namespace scanprobe
