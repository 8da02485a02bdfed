/*
 * Builds the progress window entirely in code and places it anew at each showing. The constructor
 * creates the widgets and then hides the page number and the button row, which leaves the
 * animation and its message. ShowProgress starts the animation and shows the window, and that show
 * event runs the placement against the parent's frame. HideProgress is the counterpart and stops
 * the animation again.
 */
#include "companions/scanassist/CancelDialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// While this is empty, showEvent reads the real screen. Once set it holds for every later dialog
// of the process, since nothing here resets it.
std::optional<std::pair<int, int>> g_workAreaForTests;

// With 0 points the application's default size stays in force.
QFont CancelDialogMeiryo(int points = 0) {
    QFont font;
    font.setFamilies({QStringLiteral("メイリオ")});
    if (points > 0) font.setPointSize(points);
    return font;
}

}  // namespace

void CancelDialog::SetWorkAreaForTests(int left, int right) { g_workAreaForTests = std::make_pair(left, right); }

CancelDialog::CancelDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CancelDialog"));
    resize(250, 150);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    auto* top = new QHBoxLayout(frame);
    top->setObjectName(QStringLiteral("horizontalLayout_2"));
    busyIconLabel = new QLabel(frame);
    busyIconLabel->setObjectName(QStringLiteral("BusyIconLabel"));
    busyIconLabel->setFixedSize(60, 32);
    busyIconLabel->setAlignment(Qt::AlignCenter);
    messageLabel = new QLabel(frame);
    messageLabel->setObjectName(QStringLiteral("label_Message"));
    messageLabel->setFont(CancelDialogMeiryo(10));
    messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    top->addWidget(busyIconLabel);
    top->addWidget(messageLabel);
    layout->addWidget(frame);
    pageNoLabel = new QLabel(this);
    pageNoLabel->setObjectName(QStringLiteral("label_PageNo"));
    pageNoLabel->setFixedHeight(20);
    pageNoLabel->setFont(CancelDialogMeiryo());
    pageNoLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(pageNoLabel);
    cancelButtonFrame = new QFrame(this);
    cancelButtonFrame->setObjectName(QStringLiteral("CancelButtonFrame"));
    auto* buttons = new QHBoxLayout(cancelButtonFrame);
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addItem(new QSpacerItem(66, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    cancelScanButton = new QPushButton(cancelButtonFrame);
    cancelScanButton->setObjectName(QStringLiteral("CancelScanButton"));
    cancelScanButton->setMinimumSize(100, 30);
    cancelScanButton->setMaximumSize(150, 30);
    cancelScanButton->setFont(CancelDialogMeiryo(10));
    cancelScanButton->setFocusPolicy(Qt::StrongFocus);
    buttons->addWidget(cancelScanButton);
    buttons->addItem(new QSpacerItem(66, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(cancelButtonFrame);
    setWindowTitle(tr("Drevin IP"));
    cancelScanButton->setText(tr("Cancel"));
    connect(cancelScanButton, &QPushButton::clicked, this, &CancelDialog::on_CancelScanButton_clicked);

    // The dialog is the movie's parent and frees it. The speed is a percentage, so 50 plays at
    // half pace.
    busyMovie = new QMovie(QStringLiteral(":/scanassist/Resources/32.gif"), QByteArray(), this);
    busyMovie->setSpeed(50);
    busyIconLabel->setMovie(busyMovie);
    // CustomizeWindowHint switches off the default title bar buttons, so the window gets a title
    // but no close button.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    messageLabel->setText(tr("Now Scanning"));
    // A layout gives hidden widgets no space, so the message row has the window to itself.
    pageNoLabel->hide();
    cancelButtonFrame->hide();
}

CancelDialog::~CancelDialog() = default;

// show() returns at once, unlike exec(), but because the dialog is modal the program's other
// windows it blocks take no input until HideProgress.
void CancelDialog::ShowProgress() {
    busyMovie->start();
    show();
    activateWindow();
}

void CancelDialog::HideProgress() {
    hide();
    busyMovie->stop();
}

// QDialog sends both Escape and a close request here, so the empty body keeps the window open.
// HideProgress is unaffected because it calls hide() directly.
void CancelDialog::reject() {}

void CancelDialog::on_CancelScanButton_clicked() {}

// The base class runs first because it may position the dialog itself; the move below then has the
// last word. Only x changes. With an owner frame at 100, 1000 wide, and a dialog 250 wide, left is
// 100 + 500 - 125 = 475; in a work area of 0 to 640 it is pulled back to 390.
void CancelDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QWidget* owner = parentWidget();
    if (!owner) return;
    int areaLeft = 0, areaRight = 640;
    if (g_workAreaForTests) {
        std::tie(areaLeft, areaRight) = *g_workAreaForTests;
    } else if (QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        areaLeft = area.left();
        // QRect::right() is the last column inside the area, so 1 is added to get the edge just
        // past it.
        areaRight = area.right() + 1;
    }
    const QRect ownerFrame = owner->frameGeometry();
    int left = ownerFrame.left() + ownerFrame.width() / 2 - width() / 2;
    if (left + width() > areaRight) left = areaRight - width();
    // The left edge is applied last and wins when the dialog is wider than the area, which keeps
    // the start of the window in sight.
    left = std::max(left, areaLeft);
    move(left, y());
}
