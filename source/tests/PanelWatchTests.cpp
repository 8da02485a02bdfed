// The operation-panel watch thread of an opened source against the scanctl
// double, whose hardware status carries a panel value the test sets: with a
// source message box up (headless, waiting for a posted button), a press of
// the panel button answers the box with Retry, once; without a press the
// thread ends when the box is answered otherwise; with the panel disabled no
// thread runs.
#include "source/tests/SettingTestSource.h"

#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanEngine.h"

#include "platform/kernel/Wait.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <cstdint>
#include <string>
#include <thread>

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;

class PanelWatch : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n";
        source.Open(701);
        ASSERT_TRUE(source.open);
        engine = source.ds->getScanEngine();
        ASSERT_NE(engine, nullptr);
        engine->panelWatchIntervalMs = 5;
        scanctl = dlopen((kModuleDir + "/scanctl/scanctl.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(scanctl, nullptr);
        setPanel = reinterpret_cast<uint32_t (*)(uint8_t, uint32_t)>(dlsym(scanctl, "ScanctlDoubleSetPanel"));
        statusCalls = reinterpret_cast<uint32_t (*)()>(dlsym(scanctl, "ScanctlDoubleHwStatusCalls"));
        ASSERT_TRUE(setPanel && statusCalls);
        setPanel(0, 0);
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
    }
    void TearDown() override {
        if (engine) engine->StopPanelWatch();
        if (setPanel) setPanel(0, 0);
        if (scanctl) dlclose(scanctl);
        plat::SetHeadlessMessageBoxWait(0);
        plat::SetMessageBoxHeadless(false);
        plat::ClearShownMessageBoxes();
        for (const char* f : {"vdwReadThreadParam.ini", "vdScanner.id"}) std::remove((kModuleDir + "/" + f).c_str());
    }

    void SetPanelEnabled(uint32_t value) {
        capstest::AppCap cap(CAP_EXT_OPERATIONPANELENABLED, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, value));
        const TW_UINT16 rc = source.Call(DAT_CAPABILITY, MSG_SET, &cap.cap);
        TW_STATUS status{};
        if (rc != TWRC_SUCCESS) source.Call(DAT_STATUS, MSG_GET, &status);
        ASSERT_EQ(rc, TWRC_SUCCESS) << "condition " << status.ConditionCode;
    }
    // The source's paper-reload box: Retry or Cancel (the default), up for
    // waitMs unless a button is posted to it.
    int ShowBox(uint32_t waitMs) {
        plat::SetHeadlessMessageBoxWait(waitMs);
        return plat::MessageBoxA(nullptr, "Load paper and press Retry.", "Drevin IP", plat::MB_RETRYCANCEL |
                                 plat::MB_DEFBUTTON2);
    }
    // Waits (up to 5 s) until the status has been asked for `count` times.
    bool PolledAtLeast(uint32_t count) {
        for (int i = 0; i < 1000 && statusCalls() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return statusCalls() >= count;
    }
    bool ThreadEnded(uint32_t ms) {
        return engine->panelWatchThread && plat::WaitForSingleObject(engine->panelWatchThread, ms) == plat::WAIT_OBJECT_0;
    }

    settingtest::OpenSource source;
    CScanEngine* engine = nullptr;
    void* scanctl = nullptr;
    uint32_t (*setPanel)(uint8_t, uint32_t) = nullptr;
    uint32_t (*statusCalls)() = nullptr;
};

TEST_F(PanelWatch, APanelPressAnswersTheBoxWithRetryOnce) {
    SetPanelEnabled(1);
    const uint32_t before = statusCalls();
    engine->StartPanelWatch();
    EXPECT_TRUE(engine->errorBoxOpen);
    ASSERT_NE(engine->panelWatchThread, nullptr);
    // A press seen in one answer only, before the box is up, is kept until
    // the box can be found.
    ASSERT_TRUE(PolledAtLeast(before + 2));
    ASSERT_TRUE(PolledAtLeast(setPanel(1, 1) + 1));
    EXPECT_EQ(ShowBox(10000), plat::IDRETRY);

    // The thread ended after its post and asks the scanner nothing more; a
    // later box under the same caption is not answered by it.
    ASSERT_TRUE(ThreadEnded(5000));
    EXPECT_TRUE(engine->errorBoxOpen);
    const uint32_t after = statusCalls();
    setPanel(1, 0);
    EXPECT_EQ(ShowBox(100), plat::IDCANCEL);
    EXPECT_EQ(statusCalls(), after);
    engine->StopPanelWatch();
    EXPECT_FALSE(engine->errorBoxOpen);
    EXPECT_EQ(engine->panelWatchThread, nullptr);
}

TEST_F(PanelWatch, WithoutAPressTheBoxKeepsItsOwnAnswerAndTheThreadEndsWithIt) {
    SetPanelEnabled(1);  // the scan button: the buttons this model has
    const uint32_t before = statusCalls();
    engine->StartPanelWatch();
    ASSERT_NE(engine->panelWatchThread, nullptr);
    EXPECT_EQ(ShowBox(150), plat::IDCANCEL);
    EXPECT_GT(statusCalls(), before + 2);  // it kept polling while the box was up
    EXPECT_FALSE(ThreadEnded(0));
    engine->StopPanelWatch();
    EXPECT_FALSE(engine->errorBoxOpen);
    EXPECT_EQ(engine->panelWatchThread, nullptr);

    // Answered: the thread ends at once, not after its poll interval.
    engine->panelWatchIntervalMs = 60000;
    const uint32_t calls = statusCalls();
    engine->StartPanelWatch();
    ASSERT_TRUE(PolledAtLeast(calls + 1));
    const auto start = std::chrono::steady_clock::now();
    engine->StopPanelWatch();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(PanelWatch, NoThreadWhenThePanelIsNotEnabledForScanning) {
    SetPanelEnabled(6);  // send-to and cover, not the scan button
    setPanel(1, 0);
    const uint32_t before = statusCalls();
    engine->StartPanelWatch();
    EXPECT_TRUE(engine->errorBoxOpen);  // the box still counts as open
    EXPECT_EQ(engine->panelWatchThread, nullptr);
    EXPECT_EQ(ShowBox(50), plat::IDCANCEL);
    EXPECT_EQ(statusCalls(), before);
    engine->StopPanelWatch();
    EXPECT_FALSE(engine->errorBoxOpen);
}

}  // namespace
