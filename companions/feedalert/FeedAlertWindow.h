// The double-feed window: the front and back images of a double-fed sheet
// and the user's three answers (continue, retry, cancel).
#pragma once

#include <QDialog>
#include <QImage>

class QPushButton;

class FeedAlertWindow : public QDialog {
public:
    FeedAlertWindow(const QString& product, const QImage& front, const QImage& back);
    // The answer (an exit code of feedalert); cancel when the window was closed.
    int Answer() const { return answer_; }
    // Presses the button of an answer, as the user would.
    void Press(int answer);

private:
    int answer_;
    QPushButton* continueButton_;
    QPushButton* retryButton_;
    QPushButton* cancelButton_;
};
