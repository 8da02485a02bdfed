// The event trace of the commands as the command classes write it, over the
// ASPI transport and the simulated scanner: each command's event holds its
// own lines, the endorser commands under their own record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/transport/CommandTrace.h"
#include "platform/log/EventLog.h"

namespace {

std::vector<std::string> KvrtwainTexts() {
    std::vector<std::string> out;
    for (const auto& r : plat::ReadEventLog())
        if (r.source == "Kvrtwain" && r.eventId == kEventCommandSucceeded && !r.strings.empty())
            out.push_back(r.strings[0]);
    return out;
}

TEST(CommandEventTrace, EndorserAndOrdinaryCommandsEachCarryTheirStatusLine) {
    CScanFunc scanner;
    ASSERT_EQ(scanner.Open(0), 0) << "no ASPI transport to the simulated scanner";
    scanner.SetAddress(0, 0, 0);
    EvtTraceInit(&g_EvtTrace);
    EvtTraceInit(&g_EvtTrace2);
    g_EvtTrace.level = 2;   // successes are reported from level 2
    g_EvtTrace2.level = 2;

    const BYTE endorser[6] = {0x01, 0x00, 0x34, 0x12, 0, 0};
    ASSERT_TRUE(scanner.SetEndorser(endorser));
    BOOL ready = 0;
    ASSERT_TRUE(scanner.TestUnitReady(&ready));

    EXPECT_EQ(KvrtwainTexts(), (std::vector<std::string>{"[Command] : Endorser\n  Status = 1\n",
                                                         "[Command] : Test Unit Ready\n  Status = 1\n"}));
    EXPECT_EQ(g_EvtTrace.used, 0u);
    EXPECT_EQ(g_EvtTrace2.used, 0u);
    EvtTraceInit(&g_EvtTrace);
    EvtTraceInit(&g_EvtTrace2);
}

}  // namespace
