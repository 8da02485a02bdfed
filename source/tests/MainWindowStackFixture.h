// The detailed settings window through the data source manager: the source
// opened by a test application on the real scanctl, support library,
// pipeline core and simulated scanner, and enabled with its interface so
// that the window shows; helpers that press its buttons, answer its modal
// boxes and read capabilities as the application sees them.
#pragma once

#include "source/caps/tests/TwainBytes.h"
#include "source/core/CustomVocabulary.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/preview/CustomGraphicsView.h"
#include "gui/preview/PreviewWindow.h"
#include "gui/preview/Ui_PreviewWindow.h"
#include "gui/preview/PreviewMode.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace windowstack {

inline const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";
inline std::vector<TW_UINT16> g_notices;  // what the application's callback received

inline TW_UINT16 AppCallback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void*) {
    if (dg == DG_CONTROL && dat == DAT_NULL) g_notices.push_back(msg);
    return TWRC_SUCCESS;
}

inline TW_FIX32 Fix(float v) {
    const int32_t raw = static_cast<int32_t>(v * 65536.0f + 0.5f);
    return TW_FIX32{static_cast<TW_INT16>(raw >> 16), static_cast<TW_UINT16>(raw & 0xFFFF)};
}

// A press of the left button, as the level-3 buttons take their choice.
inline void Press(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Runs action on the next modal box or dialog once it shows.
inline void WhenModal(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, [action] {
        if (QWidget* modal = QApplication::activeModalWidget()) return action(modal);
        WhenModal(action);
    });
}

class MainWindowStack : public ::testing::Test {
protected:
    static constexpr int kWidth = 850, kLength = 1100;  // letter at 100 dpi

    void SetUp() override {
        static int argc = 1;
        static char name[] = "twsource_xfer_stack_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
        plat::SetMessageBoxHeadless(true);
        twtest::UseTestSources();
        g_notices.clear();
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\nSCAN-COLOR-DEVICE|ALL\n";
        ASSERT_EQ(app_.OpenDsm(), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_GETFIRST, &src_), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_), TWRC_SUCCESS) << Status();
        opened_ = true;
        TW_CALLBACK cb{};
        cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&AppCallback);
        app_.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, &src_);
    }
    void TearDown() override {
        if (opened_) {
            TW_PENDINGXFERS p{};
            Call(DAT_PENDINGXFERS, MSG_RESET, &p);
            TW_USERINTERFACE ui{};
            Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_);
        }
        app_.CloseDsm();
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }

    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_UINT32 dg = DG_CONTROL) {
        return app_.Dsm(dat, msg, data, &src_, dg);
    }
    TW_UINT16 Status() {
        TW_STATUS st{};
        app_.Dsm(DAT_STATUS, MSG_GET, &st, opened_ ? &src_ : nullptr);
        return st.ConditionCode;
    }
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }
    // The application's MSG_GETCURRENT: the item as a number (a FIX32's whole part).
    int64_t Current(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return -1;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        if (b.size() < 6) return -1;
        const uint16_t type = static_cast<uint16_t>(b[0] | b[1] << 8);
        if (type == TWTY_FIX32) return static_cast<int16_t>(b[2] | b[3] << 8);
        uint32_t v = 0;
        std::memcpy(&v, &b[2], type == TWTY_UINT32 || type == TWTY_INT32 ? 4 : 2);
        return v;
    }
    // A simplex grey batch of count pages at 100 dpi over the letter page.
    void SetUpBatch(int count) {
        ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
        SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY);
        SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE);
        for (TW_UINT16 axis : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
            capstest::AppCap res(axis, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_FIX32).fix(100, 0));
            Call(DAT_CAPABILITY, MSG_SET, &res.cap);
        }
        TW_IMAGELAYOUT layout{};
        layout.Frame = TW_FRAME{Fix(0), Fix(0), Fix(8.5f), Fix(11)};
        layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 0xFFFFFFFF;
        ASSERT_EQ(Call(DAT_IMAGELAYOUT, MSG_SET, &layout, DG_IMAGE), TWRC_SUCCESS) << Status();
        SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(count));
    }
    // MSG_ENABLEDS with the window: the detailed settings window shown.
    AddHookMode* EnableWithTheWindow() {
        TW_USERINTERFACE ui{};
        ui.ShowUI = 1;
        EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Status();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<AddHookMode*>(w)) {
                QT_UI* owner = window->GetOwnerUi();
                if (owner->GetDialogKind() != 2) owner->EasyModetoBasicMode();
                return window->isVisible() ? window : nullptr;
            }
        return nullptr;
    }
    // A preview from the window's Preview button, waited for: the canvas of
    // the preview window with the page, or null when it shows none.
    static CustomGraphicsView* PreviewPage(AddHookMode* window) {
        PreviewMode* preview = window->GetOwnerUi()->GetPreviewModeInstance();
        QSignalSpy finished(preview, &PreviewMode::GetPreviewFinished);
        window->GetForm()->PreviewButton->click();
        if (!(finished.count() == 1 || finished.wait(60000)) || !preview->IsPreviewWindowVisible()) return nullptr;
        CustomGraphicsView* canvas = preview->GetPreviewWindow()->GetUi()->graphicsView;
        return canvas->HasImage() ? canvas : nullptr;
    }
    template <class T = QWidget>
    static T* Control(AddHookMode* window, const char* name) {
        return window->findChild<T*>(QLatin1String(name));
    }

    twtest::App app_{"Window App"};
    TW_IDENTITY src_{};
    bool opened_ = false;
};

}  // namespace windowstack
