// The still-image and WIA transports and the opening and locking of a
// still-image device by the scanner objects.
#include "TransportTestSupport.h"

#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "modelsupport/tamorcap/transport/Sti.h"
#include "modelsupport/tamorcap/transport/StiScanFunc.h"
#include "modelsupport/tamorcap/transport/WiaWrap.h"
#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/sti/Sti.h"
#include "platform/testsupport/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using plat::aspi::SRB_DIR_IN;
using plat::aspi::SRB_DIR_OUT;

constexpr char kDevice0[] = "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000";

// Opens device 0 through the list, as the scanner object does.
template <class T>
std::unique_ptr<T> OpenedTransport(const char* device = kDevice0) {
    auto t = std::make_unique<T>();
    if constexpr (std::is_same_v<T, CWiaWrap>) {
        EXPECT_TRUE(t->StartWorker());
    }
    EXPECT_EQ(t->CreateStiInstance(0), plat::S_OK);
    EXPECT_TRUE(t->Open(1, 4));
    EXPECT_TRUE(t->AllocData(0, 0x8000));
    EXPECT_EQ(t->OpenDevice(device), plat::S_OK);
    return t;
}

using StiTransport = TransportTest;

TEST_F(StiTransport, TheDeviceListFindsTheDeviceByLocalNameAndOpensItLocked) {
    CSti t;
    ASSERT_EQ(t.CreateStiInstance(0), plat::S_OK);
    ASSERT_EQ(t.GetDeviceList(), plat::S_OK);
    EXPECT_EQ(t.GetDeviceCount(), 1);
    EXPECT_EQ(t.FindDeviceByLocalName("KORVANE simscan 0"), 0);
    EXPECT_EQ(t.FindDeviceByLocalName("Another scanner"), -1);
    EXPECT_EQ(t.OpenDevice(kDevice0), plat::S_OK);
    EXPECT_TRUE(t.IsLocked());
    EXPECT_EQ(t.CreateStiInstance(6), plat::S_OK);  // an instance exists already
    EXPECT_EQ(t.OpenDevice("{no-such-device}\\0001"), plat::STIERR_INVALID_DEVICE_NAME);
    EXPECT_FALSE(t.HasDevice());
}

// Escape function codes and escape sizes of both transports.
TEST_F(StiTransport, EscapeCodesFollowDirectionDataAndOpcode) {
    struct Case {
        std::vector<BYTE> cdb;
        BYTE flags;
        DWORD length;
        DWORD stiCode, wiaCode, wiaIn, wiaOut;
    };
    const Case cases[] = {
        {{0x00, 0, 0, 0, 0, 0}, SRB_DIR_OUT, 0, 0, 5, 40, 26},         // TEST UNIT READY
        {{0x1D, 0, 0, 0, 0, 0}, SRB_DIR_OUT, 0, 2, 3, 40, 26},         // SEND DIAGNOSTIC without data
        {{0x2A, 0, 0, 0, 0, 0, 0, 0, 100, 0}, SRB_DIR_OUT, 100, 2, 3, 140, 26},
        {{0x12, 0, 0, 0, 36, 0}, SRB_DIR_IN, 36, 1, 4, 40, 62},
        {{0x31, 0, 0, 0, 1, 0, 0, 0, 0, 0}, 0, 0, 0, 5, 40, 26},       // OBJECT POSITION
    };
    // Two devices: the first transport's lock keeps every other one away.
    sim->deviceCount = 2;
    auto sti = OpenedTransport<CSti>();
    auto wia = OpenedTransport<CWiaWrap>("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cdb[0]);
        for (CSti* t : {sti.get(), static_cast<CSti*>(wia.get())}) {
            CASPI::SRB* srb = t->GetCurrentSrb(0);
            std::memset(srb, 0, plat::aspi::kExecRequestBytes);
            srb->SRB_Flags = c.flags;
            srb->SRB_CDBLen = static_cast<BYTE>(c.cdb.size());
            std::copy(c.cdb.begin(), c.cdb.end(), srb->CDBByte);
            std::memset(t->DataBuffer(0), 0x5A, c.length);
            int done = 0;
            EXPECT_EQ(t->ExecScsi(nullptr, 0, c.length, &done), 1);
            EXPECT_EQ(done, 1);
            if (t == sti.get()) {
                EXPECT_EQ(t->LastEscapeCode(), c.stiCode);
            } else {
                EXPECT_EQ(t->LastEscapeCode(), c.wiaCode);
                EXPECT_EQ(t->LastEscapeInLength(), c.wiaIn);
                EXPECT_EQ(t->LastEscapeOutLength(), c.wiaOut);
            }
            if (c.flags == SRB_DIR_OUT && c.length) {
                EXPECT_EQ(sim->lastOut[99], 0x5A);
            }
            if (c.cdb[0] == 0x12) {
                EXPECT_EQ(std::memcmp(t->DataBuffer(0) + 8, "KORVANE", 7), 0);
            }
        }
    }
}

// Driver answers that are not "done", through both transports.
TEST_F(StiTransport, DriverAnswersGiveTheirResultKinds) {
    struct Case {
        const char* name;
        void (*script)(SimDoubleState*);
        WORD result;
        DWORD kind;
    };
    const Case cases[] = {
        {"check condition with sense",
         [](SimDoubleState* s) {
             s->nextStatus = 2;
             s->nextSense[0] = 0x70;
             s->nextSense[2] = 0x03;
             s->nextSense[12] = 0x3A;
             s->nextSenseLength = 18;
         },
         1, kTransportCheckCondition},
        {"error without sense data", [](SimDoubleState* s) { s->nextStatus = 2; }, 0, kTransportFailed},
        {"busy", [](SimDoubleState* s) { s->busyCount = 1; }, 0, kTransportBusy},
        {"reservation conflict", [](SimDoubleState* s) { s->nextStatus = 0x18; }, 0, kTransportFailed},
        {"disconnected mid-command", [](SimDoubleState* s) { s->nextReturn = 2; }, 0, kTransportFailed},
        {"residue beyond the request", [](SimDoubleState* s) { s->nextTransferred = 500; }, 0, kTransportFailed},
    };
    for (bool useWia : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (useWia ? " (WIA)" : ""));
            std::unique_ptr<CSti> t;
            if (useWia)
                t = OpenedTransport<CWiaWrap>();
            else
                t = OpenedTransport<CSti>();
            *sim = SimDoubleState{};
            c.script(sim);
            Request(*t, {0x03, 0, 0, 0, 18, 0}, SRB_DIR_IN, 18);
            int done = 1;
            EXPECT_EQ(t->ExecScsi(nullptr, 0, 18, &done), c.result);
            EXPECT_EQ(done, 0);
            EXPECT_EQ(t->LastResult(), c.kind);
            if (c.kind == kTransportCheckCondition) {
                EXPECT_EQ(t->SenseBuffer()[2], 0x03);
                EXPECT_EQ(t->SenseBuffer()[12], 0x3A);
            }
            if (c.kind == kTransportBusy) {
                EXPECT_EQ(t->SenseBuffer()[2], 0x80);
                EXPECT_EQ(t->SenseBuffer()[12], plat::kStiRequestBusy);
            }
        }
    }
}

// A request that never reaches the device (the escape fails) leaves no
// earlier command's sense behind: the status reads as a failed request, not
// as the open cover or clean page end of the command before it.
TEST_F(StiTransport, AFailedEscapeReplacesTheLastSense) {
    for (bool useWia : {false, true}) {
        SCOPED_TRACE(useWia ? "WIA" : "STI");
        std::unique_ptr<CSti> t;
        if (useWia)
            t = OpenedTransport<CWiaWrap>();
        else
            t = OpenedTransport<CSti>();
        *sim = SimDoubleState{};
        sim->nextStatus = 2;
        sim->nextSense[0] = 0x70;
        sim->nextSense[2] = 0x03;
        sim->nextSense[12] = 0x80;
        sim->nextSense[13] = 0x02;
        sim->nextSenseLength = 18;
        Request(*t, {0x1B, 0, 0, 0, 1, 0}, SRB_DIR_OUT, 0);
        int done = 0;
        ASSERT_EQ(t->ExecScsi(nullptr, 0, 0, &done), 1);
        ASSERT_EQ(t->SenseBuffer()[13], 0x02);
        *sim = SimDoubleState{};
        sim->nextReturn = 2;
        EXPECT_EQ(t->ExecScsi(nullptr, 0, 0, &done), 0);
        EXPECT_EQ(t->LastResult(), kTransportFailed);
        EXPECT_EQ(t->SenseBuffer()[2], 0x80);
        EXPECT_EQ(t->SenseBuffer()[12], 0);
        EXPECT_EQ(t->SenseBuffer()[13], 0);
    }
}

TEST_F(StiTransport, WiaTransfersAreBoundByTheTransferBuffers) {
    auto t = OpenedTransport<CWiaWrap>();
    ASSERT_TRUE(t->AllocData(1, 600000));
    Request(*t, {0x28, 0, 0, 0, 0, 0, 0x08, 0x00, 0x00, 0}, SRB_DIR_IN, 524288);
    int done = 0;
    EXPECT_EQ(t->ExecScsi(nullptr, 1, 524288, &done), 1);
    EXPECT_EQ(done, 1);
    EXPECT_STREQ(LastTransportDebugText(), "Too large xfer data(out)\n");
    EXPECT_EQ(t->DataBuffer(1)[524287], static_cast<BYTE>(524287));

    const int calls = sim->executeCount;
    Request(*t, {0x28, 0, 0, 0, 0, 0, 0x09, 0x27, 0xC0, 0}, SRB_DIR_IN, 600000);
    EXPECT_EQ(t->ExecScsi(nullptr, 1, 600000, &done), 0);
    EXPECT_EQ(t->LastResult(), kTransportFailed);
    EXPECT_EQ(sim->executeCount, calls);
}

TEST_F(StiTransport, VendorEscapesCarryTheirValues) {
    auto t = OpenedTransport<CSti>();
    EXPECT_TRUE(t->SendEscape5(0));
    EXPECT_EQ(sim->lastEscapeCode, 0u);
    EXPECT_EQ(sim->lastEscapeInLength, 16u);
    const DWORD expected5[4] = {16, 5, 1, 0};
    EXPECT_EQ(std::memcmp(sim->lastEscapeIn, expected5, 16), 0);
    EXPECT_TRUE(t->SendEscape7(1));
    const DWORD expected7[3] = {12, 7, 0};
    EXPECT_EQ(std::memcmp(sim->lastEscapeIn, expected7, 12), 0);
    DWORD a = 0, b = 0;
    EXPECT_TRUE(t->QueryEscape9(&a, &b));
    EXPECT_EQ(a, 0x11111111u);
    EXPECT_EQ(b, 0x22222222u);
    BYTE four[4] = {};
    EXPECT_EQ(t->QueryEscape1(four), plat::S_OK);
    EXPECT_EQ(four[0], 0x04);

    CSti closed;
    EXPECT_FALSE(closed.SendEscape6(0));
    EXPECT_EQ(closed.QueryEscape1(four), plat::E_FAIL);
}

TEST_F(StiTransport, RawReadAndWrite) {
    auto t = OpenedTransport<CSti>();
    BYTE buffer[64];
    DWORD length = sizeof buffer;
    int done = 0;
    EXPECT_TRUE(t->RawWrite(buffer, 8, &done));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(t->RawRead(buffer, &length, &done), 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(buffer[1], 0xA1);

    sim->disconnected = true;
    EXPECT_EQ(t->RawRead(buffer, &length, &done), 1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(t->LastResult(), kTransportCheckCondition);
    EXPECT_FALSE(t->RawWrite(buffer, 8, &done));

    CSti closed;
    EXPECT_EQ(closed.RawRead(buffer, &length, &done), 0);
    EXPECT_EQ(closed.LastResult(), kTransportFailed);
}

TEST_F(StiTransport, LongErrorLogTextsAreWrittenInPieces) {
    CSti t;
    ASSERT_EQ(t.CreateStiInstance(0), plat::S_OK);
    std::string text(900, 'x');
    text[500] = '\n';
    EXPECT_TRUE(t.WriteErrorLog(plat::STI_TRACE_ERROR, text.c_str()));
    const std::string log = plat::test::ReadFile(plat::JoinPath(plat::StateFolder("eventlog"), "StillImage.log"));
    // Each entry is "<severity>\t" and a line break before its piece.
    size_t entries = 0;
    for (size_t at = log.find("4\t\n"); at != std::string::npos; at = log.find("4\t\n", at + 1)) ++entries;
    EXPECT_EQ(entries, 2u);
    EXPECT_NE(log.find("4\t\n" + std::string(399, 'x') + "\n"), std::string::npos);
}

// ---- Device opening and locking by the scanner objects

ScDeviceRecord Record(const char* description, const char* stiName) {
    ScDeviceRecord r{};
    r.useStillImage = 1;
    std::snprintf(r.deviceDescription, sizeof r.deviceDescription, "%s", description);
    std::snprintf(r.stiDeviceName, sizeof r.stiDeviceName, "%s", stiName);
    return r;
}

using DeviceOpening = TransportTest;

TEST_F(DeviceOpening, OpensByRecordNameOrByDescriptionAndTellsTheDriver) {
    struct Case {
        const char* description;
        const char* name;
        const char* opened;
    };
    const Case cases[] = {
        {"Korvane SimScan 1", "", "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001"},
        {"Korvane SimScan 1", "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001", "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001"},
        // A name whose device has another local name: the description wins.
        {"Korvane SimScan 1", kDevice0, "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *sim = SimDoubleState{};
        sim->deviceCount = 2;
        CStiScanFunc s;
        ASSERT_EQ(s.Open(0), 0);
        const ScDeviceRecord record = Record(c.description, c.name);
        EXPECT_EQ(s.OpenStiDevice(0, &record), 1);
        char names[129 + 33];
        EXPECT_TRUE(s.GetDeviceName(names));
        EXPECT_STREQ(names, c.opened);
        EXPECT_STREQ(names + 129, "\\\\.\\Usbscan1");
        EXPECT_EQ(s.CheckDeviceReady(0), 0);
        // The last vendor escape after opening: kind 6 with value 0.
        const DWORD kind6[4] = {16, 6, 0, 0};
        EXPECT_EQ(std::memcmp(sim->lastEscapeIn, kind6, 16), 0);
        char t1[4], t2[4];
        EXPECT_TRUE(s.FormatAddressText(1, 2, t1, t2));
        EXPECT_STREQ(t1, "-");
    }
    // Letting go: kind 5 with value 0 is the last word to the driver.
    const DWORD kind5[4] = {16, 5, 0, 0};
    EXPECT_EQ(std::memcmp(sim->lastEscapeIn, kind5, 16), 0);
}

TEST_F(DeviceOpening, LookupOnlyAndUnknownDevices) {
    CStiScanFunc s;
    ASSERT_EQ(s.Open(0), 0);
    ScDeviceRecord record = Record("Korvane SimScan 0", "");
    EXPECT_EQ(s.OpenStiDevice(-1, &record), 1);
    int words[2] = {};
    EXPECT_EQ(s.Reserved44(words), 1);
    EXPECT_EQ(words[0], 0);  // no device was opened
    record = Record("Nobody's scanner", "");
    EXPECT_EQ(s.OpenStiDevice(0, &record), 0);
    EXPECT_EQ(s.FindDevices(nullptr, nullptr, 0), 0);

    CScanFunc aspi;
    EXPECT_EQ(aspi.Open(1), 1);  // the ASPI object refuses the COM-server kind
    CStiScanFunc com;
    EXPECT_EQ(com.Open(1), 1);   // and this system has no such COM server
}

KORVANE_CHILD_ROLE(sti_holder) {
    // Opens device 0 and keeps it until told to end (or is killed).
    (void)SimDouble();
    CStiScanFunc s;
    if (s.Open(0) != 0) return 2;
    const ScDeviceRecord record = Record("Korvane SimScan 0", "");
    if (s.OpenStiDevice(0, &record) != 1) return 3;
    plat::HANDLE held = plat::CreateEvent(nullptr, 1, 0, args.at(0).c_str());
    plat::HANDLE end = plat::CreateEvent(nullptr, 1, 0, args.at(1).c_str());
    plat::SetEvent(held);
    plat::WaitForSingleObject(end, 30000);
    return 0;
}

TEST_F(DeviceOpening, TheLockKeepsASecondProcessAwayUntilItIsReleased) {
    plat::HANDLE held = plat::CreateEvent(nullptr, 1, 0, "Global\\m8a_held");
    plat::HANDLE end = plat::CreateEvent(nullptr, 1, 0, "Global\\m8a_end");
    plat::STARTUPINFO si{};
    plat::PROCESS_INFORMATION pi{};
    const std::string cmd = plat::test::ChildCommandLine("sti_holder", {"Global\\m8a_held", "Global\\m8a_end"});
    ASSERT_TRUE(plat::CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, 0, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(plat::WaitForSingleObject(held, 20000), plat::WAIT_OBJECT_0);

    {
        CStiScanFunc s;
        ASSERT_EQ(s.Open(0), 0);
        const ScDeviceRecord record = Record("Korvane SimScan 0", "");
        EXPECT_EQ(s.OpenStiDevice(0, &record), kStiOpenHeldElsewhere);
    }

    // A holder that dies leaves the lock to the next process.
    plat::TerminateProcess(pi.hProcess, 9);
    plat::WaitForSingleObject(pi.hProcess, 10000);
    {
        CStiScanFunc s;
        ASSERT_EQ(s.Open(0), 0);
        const ScDeviceRecord record = Record("Korvane SimScan 0", "");
        EXPECT_EQ(s.OpenStiDevice(0, &record), 1);
    }
    plat::SetEvent(end);
    for (plat::HANDLE h : {held, end, pi.hProcess, pi.hThread})
        if (h) plat::CloseHandle(h);
}

TEST_F(DeviceOpening, TheWiaObjectRunsItsDeviceThroughTheWorker) {
    CWiaScanFunc s;
    ASSERT_EQ(s.Open(0), 0);
    const ScDeviceRecord record = Record("Korvane SimScan 0", kDevice0);
    ASSERT_EQ(s.OpenStiDevice(0, &record), 1);
    BOOL ready = 0;
    EXPECT_TRUE(s.TestUnitReady(&ready));
    EXPECT_TRUE(ready);
    EXPECT_EQ(sim->lastCdb[0], 0x00);
    sim->nextReturn = 2;  // the device goes away in the middle of INQUIRY
    BYTE inquiry[36];
    EXPECT_FALSE(s.Inquiry(0, 0, 36, inquiry));
    EXPECT_EQ(tamorcap::GetScErrorOfLastCommand(&s), 267);
}

}  // namespace
