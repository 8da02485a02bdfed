/*
 * Builds a dialog that shows the two sheet images, or the side's name where an image is null,
 * above three answer buttons. Each button stores its feedalert exit code in answer_ and then
 * closes the dialog. Press goes through the same buttons, so a programmed answer takes the same
 * path as a user's click.
 */
#include "companions/feedalert/FeedAlertWindow.h"

#include "companions/feedalert/FeedAlertHandOver.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The label has no parent yet; it gets one when its layout is set into the window's layout, and
// the window then deletes it.
QLabel* ImageLabel(const QImage& image, const QString& side) {
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumSize(160, 200);
    // Images are fitted into 320 x 420 with their aspect kept, small ones enlarged: 800 x 1100
    // becomes 305 x 420.
    if (image.isNull())
        label->setText(side);
    else
        label->setPixmap(QPixmap::fromImage(image.scaled(320, 420, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return label;
}

}  // namespace

FeedAlertWindow::FeedAlertWindow(const QString& product, const QImage& front, const QImage& back)
    : answer_(feedalert::kAnswerCancel) {
    setWindowTitle(product);
    setObjectName("FeedAlertWindow");
    auto* images = new QHBoxLayout;
    images->addWidget(ImageLabel(front, tr("Front")));
    images->addWidget(ImageLabel(back, tr("Back")));
    auto* text = new QLabel(tr("A double feed was detected. Continue with this sheet, feed it again, or cancel the scan."));
    text->setWordWrap(true);
    continueButton_ = new QPushButton(tr("Continue"));
    retryButton_ = new QPushButton(tr("Retry"));
    cancelButton_ = new QPushButton(tr("Cancel"));
    continueButton_->setObjectName("continueButton");
    retryButton_->setObjectName("retryButton");
    cancelButton_->setObjectName("cancelButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(continueButton_);
    buttons->addWidget(retryButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(images);
    layout->addLayout(buttons);
    // All three buttons end in accept(), Cancel too, so the dialog's result code does not tell the
    // answers apart; Answer() does.
    auto bind = [this](QPushButton* button, int answer) {
        connect(button, &QPushButton::clicked, this, [this, answer] {
            answer_ = answer;
            accept();
        });
    };
    bind(continueButton_, feedalert::kAnswerContinue);
    bind(retryButton_, feedalert::kAnswerRetry);
    bind(cancelButton_, feedalert::kAnswerCancel);
}

// Any value other than continue or retry presses Cancel.
void FeedAlertWindow::Press(int answer) {
    QPushButton* button = answer == feedalert::kAnswerContinue ? continueButton_
                          : answer == feedalert::kAnswerRetry  ? retryButton_
                                                               : cancelButton_;
    button->click();
}
