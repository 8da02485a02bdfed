// The installed source under a TWAIN application of the Linux kind: it has no
// window toolkit and runs no event loop, enables the source with its window
// and then only waits for the source's callback (here the manager's message
// queue, a semaphore in such applications). The source's windows must then
// live on a thread of their own: the window is painted, its Scan button
// scans and the pages come by native transfer as device-independent bitmaps,
// and its Close button asks the application to close the source. Where no
// display can show the window, the enable fails with a condition code the
// application can act on, and it scans without the window.
//
// The window is looked at and its buttons pressed from a second thread of
// the test, through calls queued to the window's own thread: a call that no
// event loop serves ends in a failure after its bound, not in a hang. With
// KORVANE_TEST_SCREENSHOT naming a PNG file, the screen is saved there while
// the window is up (for a look at it under Xvfb).
#include "source/tests/outside/OutsideManager.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace waiting_host_tests {

namespace {

using outside::AppAlloc;
using outside::AppFree;
using outside::AppLock;
using outside::AppUnlock;

const std::string kInstalledSource = std::string(KORVANE_OUTSIDE_PREFIX) + "/lib/twain/korvane/twsource.ds";

constexpr int kWaitMs = 60000;
constexpr auto kWindowBound = std::chrono::seconds(30);

uint32_t Get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

TW_UINT16 SetOne(outside::Manager& m, TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
    TW_CAPABILITY c{cap, TWON_ONEVALUE, AppAlloc(sizeof(TW_ONEVALUE))};
    auto* one = static_cast<TW_ONEVALUE*>(AppLock(c.hContainer));
    if (!one) return TWRC_FAILURE;
    one->ItemType = type;
    one->Item = value;
    AppUnlock(c.hContainer);
    const TW_UINT16 rc = m.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
    AppFree(c.hContainer);
    return rc;
}

// The current value of a one-value or enumeration capability.
uint32_t Current(outside::Manager& m, TW_UINT16 cap) {
    TW_CAPABILITY c{cap, TWON_DONTCARE16, nullptr};
    if (m.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &c) != TWRC_SUCCESS || !c.hContainer) return 0xFFFFFFFF;
    uint32_t value = 0xFFFFFFFF;
    if (const auto* p = static_cast<const uint8_t*>(AppLock(c.hContainer))) {
        uint16_t item = 0;
        std::memcpy(&item, p + 2, 2);
        if (c.ConType == TWON_ONEVALUE) value = item;
        AppUnlock(c.hContainer);
    }
    AppFree(c.hContainer);
    return value;
}

float CurrentFix32(outside::Manager& m, TW_UINT16 cap) {
    TW_CAPABILITY c{cap, TWON_DONTCARE16, nullptr};
    if (m.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &c) != TWRC_SUCCESS || !c.hContainer) return -1;
    float value = -1;
    if (const auto* p = static_cast<const uint8_t*>(AppLock(c.hContainer))) {
        int16_t whole;
        uint16_t frac;
        std::memcpy(&whole, p + 2, 2);
        std::memcpy(&frac, p + 4, 2);
        if (c.ConType == TWON_ONEVALUE) value = whole + frac / 65536.0f;
        AppUnlock(c.hContainer);
    }
    AppFree(c.hContainer);
    return value;
}

// ---- the window, seen from the test's second thread ----

// Runs work on the thread of the process's window toolkit and waits for it
// within the bound; false when no event loop served it.
bool OnWindowThread(const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    QMetaObject::invokeMethod(
        app,
        [work, done] {
            work();
            done->set_value();
        },
        Qt::QueuedConnection);
    return finished.wait_for(kWindowBound) == std::future_status::ready;
}

// The visible button of that name in a window of the process.
QAbstractButton* Button(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto* b = w->findChild<QAbstractButton*>(QLatin1String(name)); b && b->isVisible() && b->isEnabled())
            return b;
    }
    return nullptr;
}

// Counts the paint events of the window it belongs to (made on the window's
// thread, a child of the window).
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget* window, std::shared_ptr<std::atomic<int>> paints)
        : QObject(window), paints_(std::move(paints)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++*paints_;
        return QObject::eventFilter(watched, event);
    }

private:
    std::shared_ptr<std::atomic<int>> paints_;
};

// Presses the named button of the source's window, on the window's thread,
// once it is there and enabled; false when it did not come within the bound.
bool Press(const char* name) {
    const auto until = std::chrono::steady_clock::now() + kWindowBound;
    while (std::chrono::steady_clock::now() < until) {
        bool pressed = false;
        if (!OnWindowThread([&] {
                if (QAbstractButton* b = Button(name)) {
                    b->click();
                    pressed = true;
                }
            }))
            return false;
        if (pressed) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class WaitingHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QCoreApplication::instance(), nullptr) << "the host has no window toolkit of its own";
        const std::filesystem::path root = plat::test::CurrentStateRoot();
        ASSERT_TRUE(plat::test::WriteFile((root / "simscanner/control.ini").string(),
                                          "[Device0]\nCommands=pages generated 3\n"));
        std::string error;
        ASSERT_TRUE(manager_.Load(kInstalledSource, error)) << error;
        ASSERT_EQ(manager_.Open(), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(manager_, CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(manager_, ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE), TWRC_SUCCESS) << Status();
    }
    void TearDown() override { manager_.Unload(); }
    TW_UINT16 Status() { return manager_.ConditionCode(); }

    // Native transfers until the batch ends: the pages' DIB headers.
    struct Page {
        uint32_t headerSize = 0, compression = 0xFFFFFFFF;
        int32_t width = 0, height = 0, infoWidth = 0, infoLength = 0, bits = 0, pelsPerMetre = 0;
        float xResolution = 0;
    };
    void Transfer(std::vector<Page>& pages) {
        for (int pending = 1; pending != 0 && pages.size() < 8;) {
            Page page;
            TW_IMAGEINFO info{};
            ASSERT_EQ(manager_.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
            page.infoWidth = info.ImageWidth;
            page.infoLength = info.ImageLength;
            page.xResolution = info.XResolution.Whole + info.XResolution.Frac / 65536.0f;
            TW_HANDLE dib = nullptr;
            ASSERT_EQ(manager_.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status();
            const auto* header = static_cast<const uint8_t*>(AppLock(dib));
            ASSERT_NE(header, nullptr);
            page.headerSize = Get32(header);
            page.width = static_cast<int32_t>(Get32(header + 4));
            page.height = std::abs(static_cast<int32_t>(Get32(header + 8)));
            page.bits = header[14];
            page.compression = Get32(header + 16);
            page.pelsPerMetre = static_cast<int32_t>(Get32(header + 24));
            AppUnlock(dib);
            AppFree(dib);
            TW_PENDINGXFERS p{};
            ASSERT_EQ(manager_.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
            pending = static_cast<TW_INT16>(p.Count);
            pages.push_back(page);
        }
    }
    static void ExpectBitmaps(const std::vector<Page>& pages) {
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i);
            // A device-independent bitmap: its info header, uncompressed, the
            // size DAT_IMAGEINFO announced.
            EXPECT_EQ(pages[i].headerSize, 40u);
            EXPECT_EQ(pages[i].compression, 0u);
            EXPECT_EQ(pages[i].width, pages[i].infoWidth);
            EXPECT_EQ(pages[i].height, pages[i].infoLength);
            EXPECT_GT(pages[i].width, 0);
        }
    }

    outside::Manager manager_;
};

TEST_F(WaitingHost, TheWindowPaintsScansAndClosesOnItsOwnThread) {
    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    ASSERT_EQ(manager_.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Status();

    // The application now only waits; the test's second thread looks at the
    // window and presses its buttons.
    std::string seen;
    std::thread user([&seen] {
        auto paints = std::make_shared<std::atomic<int>>(0);
        bool shown = false;
        if (!OnWindowThread([&] {
                QAbstractButton* scan = Button("ScanButton");
                shown = scan != nullptr;
                if (!shown) return;
                new PaintCounter(scan->window(), paints);
                scan->window()->update();
            })) {
            seen = "no event loop serves the window";
            return;
        }
        if (!shown) {
            seen = "no window with a Scan button is up";
            return;
        }
        // The update is painted by the window's own event loop.
        const auto until = std::chrono::steady_clock::now() + kWindowBound;
        while (*paints == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (*paints == 0) seen = "the window was never painted";
        if (const char* shot = std::getenv("KORVANE_TEST_SCREENSHOT"))
            OnWindowThread([shot] { QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(shot)); });
        if (!Press("ScanButton")) seen += " / Scan could not be pressed";
    });

    TW_UINT16 msg = MSG_NULL;
    const bool ready = manager_.WaitMessage(&msg, kWaitMs);
    user.join();
    ASSERT_EQ(seen, "");
    ASSERT_TRUE(ready) << "no MSG_XFERREADY after Scan";
    ASSERT_EQ(msg, MSG_XFERREADY);
    std::vector<Page> pages;
    ASSERT_NO_FATAL_FAILURE(Transfer(pages));
    EXPECT_EQ(pages.size(), 3u);
    ExpectBitmaps(pages);

    // The batch is over and the window usable again: Close asks the
    // application to close the source, which disables it.
    bool closed = false;
    std::thread closer([&closed] { closed = Press("CloseButton"); });
    for (msg = MSG_NULL; manager_.WaitMessage(&msg, kWaitMs) && msg != MSG_CLOSEDSREQ;) {
    }
    closer.join();
    ASSERT_TRUE(closed);
    ASSERT_EQ(msg, MSG_CLOSEDSREQ);
    EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << Status();
    int visible = -1;
    std::thread look([&visible] {
        OnWindowThread([&] {
            visible = 0;
            for (QWidget* w : QApplication::topLevelWidgets()) visible += w->isVisible();
        });
    });
    look.join();
    EXPECT_EQ(visible, 0) << "a window stayed up after the source was disabled";
    EXPECT_EQ(manager_.Close(), TWRC_SUCCESS) << Status();
}

TEST_F(WaitingHost, WithoutADisplayTheEnableSaysSoAndTheScanGoesOnWithoutTheWindow) {
    // An X11 application started where no display can be reached.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const float dpi = CurrentFix32(manager_, ICAP_XRESOLUTION);
    ASSERT_GT(dpi, 50);
    ASSERT_EQ(SetOne(manager_, ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS), TWRC_SUCCESS) << Status();
    // The unit of the source's own frame capability (the window keeps units
    // of its own while it is up).
    constexpr TW_UINT16 kFramesUnit = 0xA01F;
    ASSERT_EQ(SetOne(manager_, kFramesUnit, TWTY_UINT16, TWUN_CENTIMETERS), TWRC_SUCCESS) << Status();

    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    // The user is told why, in the ui log (and on the terminal).
    const std::string log = plat::test::ReadFile(plat::test::CurrentStateRoot() + "/eventlog/ui.log");
    EXPECT_NE(log.find("No display is available to show the scanner driver's window."), std::string::npos) << log;
    EXPECT_NE(log.find("09-C00007D8-08145E"), std::string::npos) << log;
    // The application's settings are as it left them.
    EXPECT_EQ(Current(manager_, ICAP_UNITS), static_cast<uint32_t>(TWUN_CENTIMETERS));
    EXPECT_EQ(Current(manager_, kFramesUnit), static_cast<uint32_t>(TWUN_CENTIMETERS));

    // The application acts on it: without the window the pages come.
    ui.ShowUI = 0;
    ASSERT_EQ(manager_.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Status();
    TW_UINT16 msg = MSG_NULL;
    ASSERT_TRUE(manager_.WaitMessage(&msg, kWaitMs));
    ASSERT_EQ(msg, MSG_XFERREADY);
    std::vector<Page> pages;
    ASSERT_NO_FATAL_FAILURE(Transfer(pages));
    EXPECT_EQ(pages.size(), 3u);
    ExpectBitmaps(pages);
    for (const Page& page : pages) {
        // The image information gives the resolution per inch whatever the
        // unit, the scan's resolution, as the bitmap's header does per metre.
        EXPECT_NEAR(page.xResolution, dpi, 0.01);
        EXPECT_NEAR(page.xResolution * 10000 / 254, page.pelsPerMetre, 1.0) << page.xResolution;
    }
    EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << Status();
}

// Whatever window platform the application would start on, and for either
// enable with the window: without a display (or with one that nobody
// answers) the ShowUI asked for is refused as a value the source cannot
// honour, with the box that says why, and the source stays closed to
// transfers (state 4) for the application to enable it again.
TEST_F(WaitingHost, WithoutADisplayEitherEnableWithTheWindowIsRefusedAsABadValue) {
    ::unsetenv("WAYLAND_DISPLAY");
    struct Case {
        const char* platform;  // QT_QPA_PLATFORM; null: not set
        const char* display;   // DISPLAY; null: not set
        TW_UINT16 msg;
        const char* location;
    };
    for (const Case& c : {Case{nullptr, nullptr, MSG_ENABLEDS, "08145E"},
                          Case{"xcb", nullptr, MSG_ENABLEDSUIONLY, "0814CD"},
                          Case{"wayland", nullptr, MSG_ENABLEDS, "08145E"},
                          Case{nullptr, ":1729", MSG_ENABLEDS, "08145E"}}) {
        SCOPED_TRACE(std::string(c.platform ? c.platform : "no platform named") + ", " +
                     (c.display ? c.display : "no display"));
        if (c.platform) ::setenv("QT_QPA_PLATFORM", c.platform, 1);
        else ::unsetenv("QT_QPA_PLATFORM");
        if (c.display) ::setenv("DISPLAY", c.display, 1);
        else ::unsetenv("DISPLAY");
        TW_USERINTERFACE ui{};
        ui.ShowUI = 1;
        EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_USERINTERFACE, c.msg, &ui), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_BADVALUE);
        const std::string log = plat::test::ReadFile(plat::test::CurrentStateRoot() + "/eventlog/ui.log");
        EXPECT_NE(log.find(std::string("09-C00007D8-") + c.location), std::string::npos) << log;
        EXPECT_EQ(log.find("could not be set up"), std::string::npos) << log;
        // Still state 4: resetting the transfers is out of sequence there.
        TW_PENDINGXFERS pending{};
        EXPECT_EQ(manager_.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_SEQERROR);
    }
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "no toolkit was started for a window nobody can see";
}

}  // namespace

}  // namespace waiting_host_tests
