// The scanning progress window of the assisted scan: a busy animation and
// "Now Scanning", centred over the main window while the scanner works. It
// offers no way to stop the scan; Escape leaves it open.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QMovie;
class QPushButton;

class CancelDialog : public QDialog {
    Q_OBJECT
public:
    explicit CancelDialog(QWidget* parent);
    ~CancelDialog() override;

    // Starts the animation, shows the window and activates it.
    void ShowProgress();
    // Hides the window and stops the animation.
    void HideProgress();

    // The desktop work area's left and right edges (0 and 640 when it
    // cannot be read); tests set their own.
    static void SetWorkAreaForTests(int left, int right);

public slots:
    void reject() override;
    void on_CancelScanButton_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* busyIconLabel;
    QLabel* messageLabel;
    QLabel* pageNoLabel;
    QFrame* cancelButtonFrame;
    QPushButton* cancelScanButton;
    QMovie* busyMovie;
};
