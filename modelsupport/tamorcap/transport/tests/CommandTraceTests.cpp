// The file trace, the event trace and the event-log writers.
#include "TransportTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/log/EventLog.h"
#include "platform/testsupport/TestSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

using plat::aspi::SRB_DIR_IN;
using plat::aspi::SRB_DIR_OUT;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<plat::EventLogRecord> KvrtwainEvents() {
    std::vector<plat::EventLogRecord> out;
    for (auto& r : plat::ReadEventLog())
        if (r.source == "Kvrtwain") out.push_back(r);
    return out;
}

class CommandTrace : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        ASSERT_TRUE(t.Open(1, 4));
        ASSERT_TRUE(t.AllocData(0, 0x8000));
    }

    // Runs one command the way the command blocks do: trace before, send,
    // data and end record after. Returns whether it succeeded.
    bool Run(std::initializer_list<BYTE> cdb, BYTE flags, DWORD length) {
        CASPI::SRB* srb = Request(t, cdb, flags, length);
        FileTraceCommand(&g_FileTrace, srb);
        EvtTraceCommand(&g_EvtTrace, srb);
        int done = 0;
        const bool ok = t.ExecScsi(nullptr, 0, length, &done) == 1 && done == 1;
        if (flags == SRB_DIR_IN) {
            FileTraceDataReceive(t.DataBuffer(0), &g_FileTrace, length);
            EvtTraceDataReceive(t.DataBuffer(0), &g_EvtTrace, length);
        }
        EvtTraceEnd(&g_EvtTrace, !ok);
        return ok;
    }

    std::string TraceFile() {
        return plat::test::ReadFile(plat::JoinPath(folder, "Kvrtw32s.log"));
    }

    CAspi32 t;
    std::string folder = plat::test::MakeTempDir("trace");
};

TEST_F(CommandTrace, LevelOneWritesTheCommandAndStatusLinesToTheSFile) {
    FileTraceConfigure(&g_FileTrace, plat::JoinPath(folder, "Kvrtw32.log").c_str(), 1);
    ASSERT_TRUE(Run({0x00, 0, 0, 0, 0, 0}, SRB_DIR_OUT, 0));
    EXPECT_EQ(Lines(TraceFile()), (std::vector<std::string>{"[Command] : Test Unit Ready", "            Status = 1"}));
    EXPECT_FALSE(plat::FileExists(plat::JoinPath(folder, "Kvrtw32.log")));

    ASSERT_TRUE(Run({0xD5, 0, 0, 0, 0, 0}, SRB_DIR_OUT, 0));
    EXPECT_EQ(Lines(TraceFile())[2], "[Command] : Unknown Command. [0xD5]");

    // A new process (a fresh record) empties the file at its first command.
    FileTraceInit(&g_FileTrace);
    FileTraceConfigure(&g_FileTrace, plat::JoinPath(folder, "Kvrtw32.log").c_str(), 1);
    ASSERT_TRUE(Run({0x00, 0, 0, 0, 0, 0}, SRB_DIR_OUT, 0));
    EXPECT_EQ(Lines(TraceFile()).size(), 2u);
}

TEST_F(CommandTrace, HigherLevelsAddRequestRowsSenseDataAndTicks) {
    FileTraceConfigure(&g_FileTrace, plat::JoinPath(folder, "Kvrtw32.log").c_str(), 4);
    sim->nextStatus = 2;
    sim->nextSense[2] = 0x05;
    sim->nextSenseLength = 18;
    EXPECT_FALSE(Run({0x12, 0, 0, 0, 4, 0}, SRB_DIR_IN, 4));
    const std::vector<std::string> lines = Lines(TraceFile());
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "[Command] : Inquiry");
    EXPECT_EQ(lines[1].substr(0, 21), "            SRB  :02 ");
    const std::string cdbRow = "            CDB  :12 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 ";
    EXPECT_NE(std::find(lines.begin(), lines.end(), cdbRow), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "            Status = 4"), lines.end());
    auto sense = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("            Sense:", 0) == 0; });
    ASSERT_NE(sense, lines.end());
    EXPECT_EQ(sense->substr(18, 9), "00 00 05 ");
    EXPECT_EQ((sense + 1)->substr(0, 18), std::string(17, ' ').append(":"));
    auto data = std::find(lines.begin(), lines.end(), "            Data [Receive]");
    ASSERT_NE(data, lines.end());
    EXPECT_EQ(*(data + 1), std::string(17, ' ').append(":00 01 02 03 "));
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("TickTime2 : ") != std::string::npos; }), lines.end());
}

TEST_F(CommandTrace, EventTraceReportsFailuresAtLevelOneAndSuccessesFromLevelTwo) {
    g_EvtTrace.level = 1;
    ASSERT_TRUE(Run({0x00, 0, 0, 0, 0, 0}, SRB_DIR_OUT, 0));
    EXPECT_TRUE(KvrtwainEvents().empty());

    sim->busyCount = 1;
    EXPECT_FALSE(Run({0x00, 0, 0, 0, 0, 0}, SRB_DIR_OUT, 0));
    auto events = KvrtwainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventId, kEventCommandFailed);
    EXPECT_EQ(events[0].eventType, plat::EVENTLOG_WARNING_TYPE);
    ASSERT_EQ(events[0].strings.size(), 1u);
    EXPECT_EQ(events[0].strings[0].rfind("[Command] : Test Unit Ready\n  Status = 4\n  Sense:\n  : 00 00 00 ", 0), 0u);

    g_EvtTrace.level = 2;
    ASSERT_TRUE(Run({0x00, 0, 0, 0, 0, 0}, SRB_DIR_OUT, 0));
    events = KvrtwainEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].eventId, kEventCommandSucceeded);
    EXPECT_EQ(events[1].eventType, plat::EVENTLOG_INFORMATION_TYPE);
}

// The first event of a process, written in a process of its own (the
// source is registered once per process).
KORVANE_CHILD_ROLE(first_trace_event) {
    g_EvtTrace.level = 1;
    TraceCallEvent(&g_EvtTrace, 5, kTraceModuleStiCommand, 101);
    return 0;
}

TEST_F(CommandTrace, FirstEventOfAProcessRegistersTheSource) {
    plat::STARTUPINFO si{};
    si.cb = sizeof si;
    plat::PROCESS_INFORMATION pi{};
    ASSERT_TRUE(plat::CreateProcess(nullptr, plat::test::ChildCommandLine("first_trace_event").c_str(), nullptr,
                                    nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi));
    plat::DWORD code = 99;
    if (plat::WaitForSingleObject(pi.hProcess, 20000) == plat::WAIT_OBJECT_0) plat::GetExitCodeProcess(pi.hProcess, &code);
    plat::CloseHandle(pi.hThread);
    plat::CloseHandle(pi.hProcess);
    ASSERT_EQ(code, 0u);
    ASSERT_EQ(KvrtwainEvents().size(), 1u);
    // The source is registered with its message file and types.
    const char* key = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Kvrtwain\\Kvrtwain";
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, key, "TypesSupported", 0), 7u);
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, key, "CategoryCount", 0), 3u);
    EXPECT_NE(plat::RegReadString(plat::HKEY_LOCAL_MACHINE, key, "EventMessageFile", "").find("kvrtwevtmsg.dll"),
              std::string::npos);
}

TEST_F(CommandTrace, LargeDataStaysInsideTheEventText) {
    g_EvtTrace.level = 4;
    ASSERT_TRUE(t.AllocData(1, 100000));
    CASPI::SRB* srb = Request(t, {0x28, 0, 0, 0, 0, 0, 0x01, 0x86, 0xA0, 0}, SRB_DIR_IN, 100000);
    EvtTraceCommand(&g_EvtTrace, srb);
    EvtTraceDataReceive(t.DataBuffer(1), &g_EvtTrace, 100000);
    EXPECT_EQ(g_EvtTrace.used, kEvtTraceTextBytes - 1);
    EXPECT_EQ(std::strlen(g_EvtTrace.text), kEvtTraceTextBytes - 1);
}

TEST_F(CommandTrace, TraceCallEventFollowsTheLevel) {
    TraceCallEvent(&g_EvtTrace, 5, kTraceModuleStiCommand, 101);
    EXPECT_TRUE(KvrtwainEvents().empty());
    g_EvtTrace.level = 1;
    TraceCallEvent(&g_EvtTrace, 5, kTraceModuleStiCommand, 101);
    auto events = KvrtwainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventId, kEventTraceCall);
    EXPECT_EQ(events[0].strings, (std::vector<std::string>{"[Trace] : 10000001-00000065-00000005"}));
}

}  // namespace
