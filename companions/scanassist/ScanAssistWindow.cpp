/*
 * Drives the scan dialogue by blocking requests to the source. Start connects, asks for the first
 * set of variants through Step and shows it; the slider and the variant buttons then repeat Step
 * followed by ShowImages. That order matters, since Step stores the kind that decides how many
 * variants ShowImages fetches. Accept either ends the program or begins the next page in the same
 * way as Start.
 */
#include "companions/scanassist/ScanAssistWindow.h"

#include "companions/scanassist/AssistPipeClient.h"
#include "source/engine/AssistPipeProtocol.h"

#include "platform/window/Window.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace {
constexpr uint32_t kReplyBoundMs = 120000;
// While the user decides, the source hears from the window this often, so
// that it can tell a window that has stopped from one that waits for the user.
constexpr int kPingMs = 10000;

// Reads by copy, as the offset need not be aligned, and gives 0 when the reply is too short for
// the word.
uint32_t Word(const std::vector<uint8_t>& reply, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= reply.size()) std::memcpy(&v, reply.data() + at, 4);
    return v;
}
}  // namespace

ScanAssistWindow::ScanAssistWindow(AssistPipeClient& c) : client(c) {
    setWindowTitle("Assisted Scan");
    auto* grid = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        variants[i] = new QPushButton;
        variants[i]->setObjectName(QString("variant%1").arg(i));
        variants[i]->setIconSize(QSize(120, 160));
        // Fills row by row: variant 5 lands in row 1, column 2.
        grid->addWidget(variants[i], i / 3, i % 3);
        connect(variants[i], &QPushButton::clicked, this, [this, i] { Choose(i); });
    }
    original = new QLabel;
    original->setMinimumSize(240, 320);
    level = new QSlider(Qt::Horizontal);
    level->setRange(1, 5);
    level->setValue(3);
    // Connected after setValue(3), so the initial level sends no request before Start has
    // connected.
    connect(level, &QSlider::valueChanged, this, [this] {
        // Names the middle one of the images on show: index 1 of three for kind 4, otherwise index
        // 4 of nine.
        if (Step(1, kind == 4 ? 1 : 4)) ShowImages();
    });
    auto* accept = new QPushButton("Accept");
    auto* cancel = new QPushButton("Cancel");
    connect(accept, &QPushButton::clicked, this, &ScanAssistWindow::Accept);
    connect(cancel, &QPushButton::clicked, this, [] { QApplication::quit(); });
    status = new QLabel;
    auto* images = new QHBoxLayout;
    images->addWidget(original);
    images->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(level);
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    // The widgets above were made without a parent; through this layout the window becomes their
    // parent and deletes them.
    auto* top = new QVBoxLayout(this);
    top->addLayout(images);
    top->addLayout(buttons);
    top->addWidget(status);
    auto* ping = new QTimer(this);
    connect(ping, &QTimer::timeout, this, [this] {
        std::vector<uint8_t> reply;
        // The reply is not used, but a failed transaction quits the program through Request, even
        // if the user does nothing.
        Request(assistpipe::kCommand1, {}, &reply);
    });
    ping->start(kPingMs);
    // The source brings this window forward through the platform's windows:
    // the request arrives on their thread and is carried to the GUI thread.
    plat::HWND w = plat::CreateCommandWindow("ScanAssist", "Assisted Scan", [](WORD) {});
    if (w) {
        // With this object as the context, a call still queued when the window is deleted is
        // dropped.
        plat::SetWindowActivateHandler(w, [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    raise();
                    activateWindow();
                },
                Qt::QueuedConnection);
        });
        handle = w;
    }
}

ScanAssistWindow::~ScanAssistWindow() {
    if (handle) plat::DestroyWindow(static_cast<plat::HWND>(handle));
}

uint32_t ScanAssistWindow::Handle() const {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

// True only if the exchange worked and the result word is 0. A failed exchange quits the program;
// a refusal just shows its number in the status line and leaves the window usable.
bool ScanAssistWindow::Request(uint32_t command, const std::vector<uint32_t>& words, std::vector<uint8_t>* reply) {
    if (!client.Transact(command, words, reply, kReplyBoundMs)) {
        QApplication::quit();
        return false;
    }
    const uint32_t result = Word(*reply, 4);
    if (result) Fail(QString("The source refused the request (%1).").arg(result));
    return result == 0;
}

void ScanAssistWindow::Fail(const QString& text) { status->setText(text); }

bool ScanAssistWindow::Start() {
    std::vector<uint8_t> reply;
    if (!Request(assistpipe::kConnect, {Handle(), 0}, &reply)) return false;
    if (!Step(0, 4)) return false;
    ShowImages();
    return true;
}

// On failure kind keeps its old value, and callers must not go on to ShowImages. The current
// slider level goes along with every request, whatever the type.
bool ScanAssistWindow::Step(int type, int variant) {
    std::vector<uint8_t> reply;
    const uint32_t v = static_cast<uint32_t>(variant);
    if (!Request(assistpipe::kAdjust, {static_cast<uint32_t>(type), v, v, 0, static_cast<uint32_t>(level->value())},
                 &reply))
        return false;
    kind = static_cast<int>(Word(reply, 12));
    return true;
}

void ScanAssistWindow::ShowImages() {
    std::vector<uint8_t> reply;
    // The index -1 travels as 0xFFFFFFFF and its picture goes to the large label. If this request
    // is refused, the old picture stays and the variants are still fetched.
    if (Request(assistpipe::kGetImage, {static_cast<uint32_t>(-1)}, &reply))
        original->setPixmap(QPixmap(QString::fromUtf8(reinterpret_cast<const char*>(reply.data() + 12)))
                                .scaled(original->size(), Qt::KeepAspectRatio));
    const int count = kind == 4 ? 3 : 9;
    for (int i = 0; i < 9; ++i) {
        variants[i]->setVisible(i < count);
        // Goes on instead of stopping, so that buttons 3 to 8 are hidden when only three variants
        // exist.
        if (i >= count) continue;
        if (!Request(assistpipe::kGetImage, {static_cast<uint32_t>(i)}, &reply)) return;
        variants[i]->setIcon(QPixmap(QString::fromUtf8(reinterpret_cast<const char*>(reply.data() + 12))));
    }
}

void ScanAssistWindow::Choose(int variant) {
    if (Step(2, variant)) ShowImages();
}

void ScanAssistWindow::Accept() {
    std::vector<uint8_t> reply;
    if (!Request(assistpipe::kAcceptPage, {Handle()}, &reply)) return;
    // A nonzero word here means there is no further page to handle, so the program ends; 0
    // continues with the next one.
    if (Word(reply, 12)) {
        QApplication::quit();
        return;
    }
    // The next page: the source answers once it has stored it.
    if (Step(0, 4)) ShowImages();
}
