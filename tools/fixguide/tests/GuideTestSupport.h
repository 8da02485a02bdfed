// What the guide's window tests share: the window on the tree's files (or a
// folder of a test's own), records as the relay passes them on, quick
// motion paces and waits that keep the window's events flowing.
#pragma once

#include "tools/fixguide/GuideWindow.h"

#include "tools/errorguide/ErrorGuideRecord.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/HtmlHelp.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"
#include "platform/window/Window.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fixguide::test {

// The guide's folder in the build's tree: its settings and language files.
inline std::string TreeGuideFolder() { return plat::DirName(plat::test::TreeFile("twain_32/Kvrscan32/FXL/fixguide")); }

// Runs the window's events until done() holds or ms pass; whether it held.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    const uint64_t until = plat::GetTickCount64() + static_cast<uint64_t>(ms);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done()) return true;
        if (plat::GetTickCount64() > until) return false;
        plat::Sleep(1);
    }
}

inline std::vector<uint8_t> ErrorForm(const char* product, uint8_t cls, uint8_t asc, uint8_t ascq, uint8_t hw,
                                      int32_t identify = 0) {
    std::vector<uint8_t> r(errorguide::kErrorFormSize, 0);
    std::memcpy(r.data(), product, std::min<size_t>(std::strlen(product), 16));
    std::memcpy(r.data() + 16, &identify, 4);
    r[20] = cls;
    r[21] = asc;
    r[22] = ascq;
    r[23] = hw;
    return r;
}

inline std::vector<uint8_t> StatusForm(const char* product, int32_t kind, int32_t value = 0) {
    std::vector<uint8_t> r(errorguide::kStatusFormSize, 0);
    std::memcpy(r.data(), product, std::min<size_t>(std::strlen(product), 16));
    const uint32_t tag = errorguide::kStatusTag;
    std::memcpy(r.data() + 16, &tag, 4);
    std::memcpy(r.data() + 20, &kind, 4);
    std::memcpy(r.data() + 24, &value, 4);
    return r;
}

class GuideWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("KORVANE_SCREENSHOT_DIR")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_TRUE(plat::PrepareWidgetThread());
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        plat::ClearOpenedHelpFiles();
        PopupTiming& t = Timing();
        t.stepMs = 1;
        t.tickMs = 1;
        t.waitMs = 5;
        t.idleMs = 5;
        t.blinkMs = 5;
        t.mouseMs = 10;
    }
    void TearDown() override {
        dialog_.reset();
        Timing() = PopupTiming{};
    }
    // The window on the files of folder (the tree's by default).
    CfixguideDlg& Open(const std::string& folder = TreeGuideFolder(), const char* language = "0409") {
        dialog_ = std::make_unique<CfixguideDlg>(RztFileFinder(folder + "/fixguide", language));
        EXPECT_TRUE(dialog_->OnInitDialog());
        return *dialog_;
    }
    // A record sent to the window as the relay sends it, then handled.
    void Deliver(const std::vector<uint8_t>& bytes, uint32_t tag) {
        const plat::HWND w = plat::FindWindow(errorguide::kGuideWindowClass, nullptr);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(plat::SendCopyDataTimeout(w, nullptr,
                                              plat::COPYDATASTRUCT{tag, static_cast<DWORD>(bytes.size()), bytes.data()},
                                              5000, nullptr));
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    void DeliverError(const std::vector<uint8_t>& r) { Deliver(r, errorguide::kErrorFormTag); }
    void DeliverStatus(int32_t kind, int32_t value = 0, const char* product = "SIMSCAN DX100") {
        Deliver(StatusForm(product, kind, value), errorguide::kStatusTag);
    }
    StatusKind State() const { return dialog_->CurrentStatus()->Kind(); }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& b : plat::ShownMessageBoxes()) texts.push_back(b.text);
        return texts;
    }
    std::unique_ptr<CfixguideDlg> dialog_;
};

}  // namespace fixguide::test
