// The assisted scan over a real source object opened against the scanctl
// double: capability reads and sets of the port, step values reaching the
// engine, and a pipe session with the scripted window program.
#include "source/engine/AssistScanThread.h"
#include "source/engine/AssistVondraPort.h"
#include "source/engine/ScanEngine.h"
#include "source/tests/ScriptedWindow.h"
#include "source/tests/SettingTestSource.h"

#include "platform/base/Paths.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;

class AssistSourceTest : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n"; }
    void TearDown() override { std::remove((kModuleDir + "/vdScanner.id").c_str()); }
};

TEST_F(AssistSourceTest, ThePortReadsAndSetsCapabilitiesAndStepValues) {
    settingtest::OpenSource s;
    ASSERT_NO_FATAL_FAILURE(s.Open(801));
    VondraAssistPort port(s.ds.get());
    uint32_t value = 0;
    ASSERT_EQ(port.SetCapValue(CAP_XFERCOUNT, 3), 0u);
    ASSERT_EQ(port.GetCapValue(CAP_XFERCOUNT, &value), 0u);
    EXPECT_EQ(value, 3u);
    // A FIX32 capability takes and gives the integer as its whole part.
    uint32_t error = 0;
    EXPECT_EQ(port.GetCapItemType(ICAP_CONTRAST, &error), TWTY_FIX32);
    ASSERT_EQ(port.SetCapValue(ICAP_CONTRAST, static_cast<uint32_t>(-40)), 0u);
    ASSERT_EQ(port.GetCapValue(ICAP_CONTRAST, &value), 0u);
    EXPECT_EQ(static_cast<int32_t>(value), -40);
    EXPECT_EQ(port.GetCapValue(0x7777, &value), 50u);

    CScanEngine* engine = s.ds->getScanEngine();
    ASSERT_NE(engine, nullptr);
    const uint16_t before = engine->assistValues[0];
    port.SetAssistStep(ICAP_CONTRAST, 12);
    port.SetAssistStep(0xA04E, 9);
    port.SetAssistStep(0x7777, 5);  // not an assisted capability
    EXPECT_EQ(engine->assistValues[0], before);
    EXPECT_EQ(engine->assistValues[1], 12);
    EXPECT_EQ(engine->assistValues[9], 9);
}

TEST_F(AssistSourceTest, TheWindowHandleIsKeptWhileThePipeIsOpen) {
    settingtest::OpenSource s;
    ASSERT_NO_FATAL_FAILURE(s.Open(802));
    VondraAssistPort port(s.ds.get());
    const assisttest::ScriptedWindow window(
        plat::JoinPath(plat::GetTempPath(), "assistsource_" + std::to_string(::getpid())));
    window.Script("send 0 55 7\nsend 8\n");
    {
        AssistScanThread server(&port, s.ds->getScanEngine());
        server.bounds.closeMs = 100;
        ASSERT_EQ(server.Open(SCANASSIST_PATH), 0u);
        const uint32_t values[3] = {};
        // A page without its camera text is refused.
        EXPECT_EQ(server.StorePage(0, nullptr, TW_IMAGEINFO{}, nullptr, TW_PENDINGXFERS{}, values), 1359u);
        // The window program ends its script without accepting: the read runs into the closed pipe.
        EXPECT_EQ(server.ProcessRequests(), AssistScanThread::kClosed);
        EXPECT_EQ(s.ds->m_hAssistWnd, reinterpret_cast<void*>(55));
    }
    EXPECT_EQ(s.ds->m_hAssistWnd, nullptr);
    const std::vector<std::string> lines = window.Log();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0 0 12");
    EXPECT_EQ(lines[1].rfind("8 0 16 ", 0), 0u);
}

}  // namespace
