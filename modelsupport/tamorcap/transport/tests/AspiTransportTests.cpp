// The ASPI transport over the system library, the alternative library and
// no library; result kinds, sense data, time-outs and buffers.
#include "TransportTestSupport.h"

#include "platform/base/Time.h"

#include <string>

namespace {

using plat::aspi::SRB_DIR_IN;
using plat::aspi::SRB_DIR_OUT;

class AspiTransport : public TransportTest {
protected:
    // An opened transport over the system library with a reply slot.
    void OpenSystem(CAspi32& t) {
        ASSERT_EQ(t.GetKind(), kAspiKindSystem);
        ASSERT_TRUE(t.HasAdapter());
        ASSERT_TRUE(t.Open(1, 4));
        ASSERT_TRUE(t.AllocData(0, 0x8000));
    }
};

TEST_F(AspiTransport, WithoutAnyLibraryTheObjectExistsButCannotOpenOrSend) {
    CAspi32::SetLibraryNamesForTest("NoSuchAspiA.dll", "NoSuchAspiB.dll");
    CAspi32 t;
    EXPECT_EQ(t.GetKind(), kAspiKindNone);
    EXPECT_FALSE(t.HasAdapter());
    EXPECT_EQ(t.GetSupportInfo(), 0);
    EXPECT_FALSE(t.Open(1, 4));
    EXPECT_EQ(t.LastResult(), kTransportNotReady);
    int done = 1;
    EXPECT_EQ(t.ExecScsi(nullptr, 0, 0, &done), 0);
    EXPECT_EQ(t.LastResult(), kTransportFailed);
    EXPECT_EQ(done, 0);
}

TEST_F(AspiTransport, InquiryReachesTheDeviceThroughTheSystemLibrary) {
    CAspi32 t;
    OpenSystem(t);
    Request(t, {0x12, 0, 0, 0, 36, 0}, SRB_DIR_IN, 36);
    int done = 0;
    EXPECT_EQ(t.ExecScsi(nullptr, 0, 36, &done), 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(t.LastResult(), kTransportDone);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t.DataBuffer(0)) + 8, 15), "KORVANE SIMSCAN");
    EXPECT_EQ(sim->lastDirection, 1);
    EXPECT_EQ(sim->lastDataLength, 36u);
    EXPECT_EQ(t.GetCurrentSrb(0)->SRB_Flags & plat::aspi::SRB_EVENT_NOTIFY, plat::aspi::SRB_EVENT_NOTIFY);
}

TEST_F(AspiTransport, CheckConditionKeepsTheDevicesSenseBytes) {
    CAspi32 t;
    OpenSystem(t);
    // An unknown sense key and response code still arrive unchanged, cut to 18 bytes.
    const BYTE sense[20] = {0x7E, 0, 0x0F, 1, 2, 3, 4, 10, 0, 0, 0, 0, 0x99, 0x98, 0, 0, 0, 0x11, 0xEE, 0xEE};
    sim->nextStatus = 2;
    std::memcpy(sim->nextSense, sense, sizeof sense);
    sim->nextSenseLength = sizeof sense;
    Request(t, {0x00, 0, 0, 0, 0, 0}, SRB_DIR_OUT, 0);
    int done = 1;
    EXPECT_EQ(t.ExecScsi(nullptr, 0, 0, &done), 1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(t.LastResult(), kTransportCheckCondition);
    EXPECT_EQ(t.SenseLength(), 18u);
    EXPECT_EQ(std::memcmp(t.SenseBuffer(), sense, 18), 0);
}

// Device answers that fail without sense data: result kind and pseudo sense.
TEST_F(AspiTransport, FailuresWithoutSenseGiveTheirKindAndPseudoSense) {
    struct Case {
        const char* name;
        void (*script)(SimDoubleState*);
        DWORD kind;
        BYTE senseKey;
    };
    const Case cases[] = {
        {"busy", [](SimDoubleState* s) { s->busyCount = 1; }, kTransportBusy, 0x80},
        {"reservation conflict", [](SimDoubleState* s) { s->nextStatus = 0x18; }, kTransportReserved, 0x80},
        {"unnamed status", [](SimDoubleState* s) { s->nextStatus = 0x28; }, kTransportFailed, 0x80},
        {"disconnected mid-command", [](SimDoubleState* s) { s->nextReturn = 2; }, kTransportFailed, 0x13},
        {"no such device", [](SimDoubleState* s) { s->deviceCount = 0; }, kTransportFailed, 0x11},
        {"residue beyond the request", [](SimDoubleState* s) { s->nextTransferred = 100; }, kTransportFailed, 0x12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *sim = SimDoubleState{};
        c.script(sim);
        CAspi32 t;
        OpenSystem(t);
        Request(t, {0x03, 0, 0, 0, 18, 0}, SRB_DIR_IN, 18);
        int done = 1;
        EXPECT_EQ(t.ExecScsi(nullptr, 0, 18, &done), 0);
        EXPECT_EQ(done, 0);
        EXPECT_EQ(t.LastResult(), c.kind);
        EXPECT_EQ(t.SenseBuffer()[2], c.senseKey);
        if (c.senseKey == 0x80) {
            EXPECT_EQ(t.SenseBuffer()[12], plat::aspi::SS_ERR);
            EXPECT_EQ(t.SenseBuffer()[13], t.GetCurrentSrb(0)->SRB_TargStat);
        }
    }
}

TEST_F(AspiTransport, ShortDataLeavesZerosNotStaleBytes) {
    CAspi32 t;
    OpenSystem(t);
    std::memset(t.DataBuffer(0), 0xEE, 64);
    sim->nextTransferred = 10;
    Request(t, {0x1C, 0, 0, 0, 64, 0}, SRB_DIR_IN, 64);
    int done = 0;
    EXPECT_EQ(t.ExecScsi(nullptr, 0, 64, &done), 1);
    for (int i = 10; i < 64; ++i) ASSERT_EQ(t.DataBuffer(0)[i], 0) << i;
}

TEST_F(AspiTransport, ATransferLongerThanTheSlotNeverReachesTheDevice) {
    CAspi32 t;
    OpenSystem(t);
    Request(t, {0x28, 0, 0, 0, 0, 0, 0, 0x80, 1, 0}, SRB_DIR_IN, 0x8001);
    int done = 0;
    EXPECT_EQ(t.ExecScsi(nullptr, 0, 0x8001, &done), 0);
    EXPECT_EQ(t.LastResult(), kTransportFailed);
    EXPECT_EQ(sim->executeCount, 0);
}

TEST_F(AspiTransport, TheAlternativeLibraryIsTakenByNameAndTheSystemOneByOrdinal) {
    const std::string doubles = KORVANE_TEST_DOUBLES;
    {
        CAspi32::SetLibraryNamesForTest("NoSuchAspiA.dll", (doubles + "/HATASPI.so").c_str());
        CAspi32 t;
        EXPECT_EQ(t.GetKind(), kAspiKindAlternative);
        EXPECT_TRUE(t.HasAdapter());
        EXPECT_EQ(t.GetSupportInfo(), 0x0102);
    }
    {
        // Exported names differ; ordinals 1 and 2 still find the entries.
        CAspi32::SetLibraryNamesForTest((doubles + "/ordinal/WNASPI32.so").c_str(), "NoSuchAspiB.dll");
        CAspi32 t;
        EXPECT_EQ(t.GetKind(), kAspiKindSystem);
        EXPECT_EQ(t.GetSupportInfo(), 0x0102);
        ASSERT_TRUE(t.Open(1, 1));
        ASSERT_TRUE(t.AllocData(0, 16));
        Request(t, {0x00, 0, 0, 0, 0, 0}, SRB_DIR_OUT, 0);
        int done = 0;
        EXPECT_EQ(t.ExecScsi(nullptr, 0, 0, &done), 1);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(AspiTransport, ARequestThatNeverCompletesTimesOut) {
    const std::string doubles = KORVANE_TEST_DOUBLES;
    CAspi32::SetLibraryNamesForTest("NoSuchAspiA.dll", (doubles + "/HATASPI.so").c_str());
    CAspi32 t;
    ASSERT_TRUE(t.Open(1, 1));
    plat::HMODULE lib = plat::GetModuleHandleA((doubles + "/HATASPI.so").c_str());
    ASSERT_NE(lib, nullptr);
    auto neverComplete = reinterpret_cast<void (*)(int)>(plat::GetProcAddress(lib, "AspiDoubleNeverComplete"));
    neverComplete(1);
    Request(t, {0x00, 0, 0, 0, 0, 0}, SRB_DIR_OUT, 0);
    t.SetTimeout(50);
    const DWORD start = plat::GetTickCount();
    int done = 1;
    EXPECT_EQ(t.ExecScsi(nullptr, 0, 0, &done), 0);
    EXPECT_EQ(t.LastResult(), kTransportFailed);
    EXPECT_LT(plat::GetTickCount() - start, 2000u);
    // A reset request is polled with its own 15000 ms bound; shorten it by
    // answering: the double completes it once pending mode is off.
    neverComplete(0);
    EXPECT_EQ(t.ExecSrb(nullptr), 1);
}

TEST_F(AspiTransport, TimerDefaultsAndRemainingTime) {
    CAspi32 t;
    t.StartTimer(0);
    EXPECT_EQ(t.Timeout(), 13000u);
    t.SetTimeout(15000);
    t.StartTimer(0);
    EXPECT_EQ(t.Timeout(), 15000u);
    EXPECT_GT(t.RemainingTime(), 14000);
    EXPECT_FALSE(t.IsTimedOut());
    t.StartTimer(5);
    EXPECT_EQ(t.Timeout(), 5u);
    plat::Sleep(10);
    EXPECT_TRUE(t.IsTimedOut());
    EXPECT_LT(t.RemainingTime(), 0);
}

TEST_F(AspiTransport, FreeDataFreesOwnedSlotsAndOnlyClearsLentOnes) {
    CAspi32 t;
    OpenSystem(t);
    ASSERT_TRUE(t.AllocData(1, 1000));
    BYTE lent[32] = {7};
    t.SetDataSlot(lent, kDataSlotLent);
    EXPECT_EQ(t.DataBuffer(kDataSlotLent), lent);
    EXPECT_TRUE(t.FreeData(-1));
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(t.DataBuffer(slot), nullptr);
    EXPECT_EQ(lent[0], 7);  // untouched, and not freed (the sanitizer build checks)
    EXPECT_FALSE(t.AllocData(9, 16));
    EXPECT_EQ(t.LastResult(), kTransportNoMemory);
}

TEST_F(AspiTransport, BusDeviceResetOfAPresentAndAMissingTarget) {
    CAspi32 t;
    OpenSystem(t);
    plat::aspi::SRB_BusDeviceReset reset{};
    reset.SRB_Cmd = plat::aspi::SC_RESET_DEV;
    EXPECT_EQ(t.ExecSrb(&reset), 1);
    EXPECT_EQ(t.LastResult(), kTransportDone);
    reset.SRB_Target = 5;
    EXPECT_EQ(t.ExecSrb(&reset), 0);
    EXPECT_EQ(t.LastResult(), kTransportFailed);
}

}  // namespace
