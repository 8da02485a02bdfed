// Units of the pass-through: the device keeper's tries at open, and the
// escape kind that the still-image escape transport gives a request.
#include "panel/aspibridge/AspiBridge.h"

#include "platform/base/Errors.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/sti/Sti.h"
#include "platform/sti/StiEscape.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace plat::aspi;
using aspibridge::HANDLE;
namespace test = plat::test;

namespace {

// The process-wide state set for one test and put back afterwards.
class BridgeUnit : public ::testing::Test {
protected:
    static inline int pauses = 0;
    static inline HANDLE keeper = nullptr;
    static inline int releaseAfter = -1;

    void SetUp() override {
        aspibridge::BridgeState& s = aspibridge::State();
        pauses = 0;
        releaseAfter = -1;
        s.pause = [](DWORD ms) {
            EXPECT_EQ(ms, 10u);
            if (++pauses == releaseAfter && keeper) {
                plat::CloseHandle(keeper);
                keeper = nullptr;
            }
        };
        // The firmware device's file, opened with bare CDBs, without discovery.
        const std::string settings = test::MakeTempDir("bridge") + "/usbenv.ini";
        test::WriteFile(settings, "[Sti]\nIfMode=2\nPortMode=1\n[WdmScan]\nPortName=\\\\.\\Usbscan0\n");
        s.settingsPath = settings;
    }
    void TearDown() override {
        aspibridge::BridgeState& s = aspibridge::State();
        if (s.handle) aspibridge::ClosePassDevice(s.handle, 1);
        if (keeper) plat::CloseHandle(keeper);
        keeper = nullptr;
        s.pause = nullptr;
        s.orbixLock = nullptr;
        s.stiDevice = nullptr;
        s.settingsPath.clear();
    }
    // The keeper of the device with no local name, held as another program holds it.
    static void HoldKeeper() { keeper = plat::CreateMutex(nullptr, plat::TRUE, "Global\\KvrtwCommandMutex"); }
};

TEST_F(BridgeUnit, AHeldKeeperIsTriedAHundredTimesBeforeTheOpenFails) {
    HoldKeeper();
    ASSERT_TRUE(keeper);
    EXPECT_EQ(aspibridge::OpenPassDevice(0, 5), nullptr);
    EXPECT_EQ(pauses, 99);  // a pause between each two of the 100 tries
    EXPECT_EQ(aspibridge::State().handle, nullptr);
}

TEST_F(BridgeUnit, AKeeperGivenUpDuringTheTriesLetsTheOpenGoOn) {
    HoldKeeper();
    releaseAfter = 30;
    HANDLE h = aspibridge::OpenPassDevice(0, 5);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(pauses, 30);
    EXPECT_EQ(aspibridge::State().transport, aspibridge::kBareCdbFile);
    // The keeper was given up again at once after the probe.
    HANDLE again = plat::CreateMutex(nullptr, plat::FALSE, "Global\\KvrtwCommandMutex");
    EXPECT_NE(plat::GetLastError(), static_cast<DWORD>(plat::ERROR_ALREADY_EXISTS));
    plat::CloseHandle(again);
}

TEST_F(BridgeUnit, AProcessHoldingItsOwnLockDoesNotProbeTheKeeper) {
    HoldKeeper();
    aspibridge::State().orbixLock = reinterpret_cast<void*>(1);
    EXPECT_NE(aspibridge::OpenPassDevice(0, 5), nullptr);
    EXPECT_EQ(pauses, 0);
}

// A still-image device that records the escape it is given and answers
// "good" in the request's result block.
class RecordingDevice final : public plat::IStiDevice {
public:
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Escape(DWORD function, void* in, DWORD, void* out, DWORD outLength, DWORD*) override {
        functions.push_back(function);
        outs.push_back(out != nullptr || outLength != 0);
        plat::StiEscapeRequest req;
        std::memcpy(&req, in, sizeof req);
        lengths.push_back(req.dataLength);
        if (req.result) req.result[0] = 1;
        return plat::S_OK;
    }
    HRESULT RawReadData(void*, DWORD*, void*) override { return plat::E_NOTIMPL; }
    HRESULT RawWriteData(const void*, DWORD, void*) override { return plat::E_NOTIMPL; }
    HRESULT LockDevice(DWORD) override { return plat::S_OK; }
    HRESULT UnLockDevice() override { return plat::S_OK; }
    HRESULT GetStatus(plat::STI_DEVICE_STATUS*) override { return plat::E_NOTIMPL; }
    HRESULT GetLastErrorInfo(plat::STI_ERROR_INFOW*) override { return plat::E_NOTIMPL; }
    HRESULT Subscribe(plat::STISUBSCRIBE*) override { return plat::E_NOTIMPL; }
    HRESULT UnSubscribe() override { return plat::E_NOTIMPL; }
    std::vector<DWORD> functions, lengths;
    std::vector<bool> outs;
};

TEST_F(BridgeUnit, EscapeKindFollowsTheDirectionAndAnEmptyDataOut) {
    RecordingDevice device;
    aspibridge::BridgeState& s = aspibridge::State();
    s.stiDevice = &device;
    s.transport = aspibridge::kStiEscape;
    BYTE buffer[16] = {};
    struct Case {
        BYTE opcode, flags;
        DWORD length;
        DWORD function;
    };
    const Case cases[] = {
        {0x1D, SRB_DIR_OUT, 0, plat::kStiEscapeDataOut},  // SEND DIAGNOSTIC keeps its data-out kind
        {0x00, SRB_DIR_OUT, 0, plat::kStiEscapeNone},     // any other empty data out goes without data
        {0x2A, SRB_DIR_OUT, 16, plat::kStiEscapeDataOut},
        {0x12, SRB_DIR_IN, 16, plat::kStiEscapeDataIn},
        {0x2A, SRB_DIR_IN | SRB_DIR_OUT, 16, plat::kStiEscapeDataOut},  // both bits: out wins
        {0x00, 0, 0, plat::kStiEscapeNone},
    };
    for (const Case& c : cases) {
        SRB_ExecSCSICmd srb{};
        srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
        srb.SRB_Target = 5;
        srb.SRB_Flags = c.flags;
        srb.SRB_BufLen = c.length;
        srb.SRB_BufPointer = buffer;
        srb.SRB_CDBLen = 6;
        srb.CDBByte[0] = c.opcode;
        EXPECT_EQ(aspibridge::RunTransport(aspibridge::kPseudoHandle, &srb), 1);
        EXPECT_EQ(srb.SRB_Status, SS_COMP);
        ASSERT_FALSE(device.functions.empty());
        EXPECT_EQ(device.functions.back(), c.function) << std::hex << int(c.opcode) << " " << int(c.flags);
        // Only a data-in escape hands its buffer as the escape's out-data.
        EXPECT_EQ(device.outs.back(), c.function == plat::kStiEscapeDataIn);
        EXPECT_EQ(device.lengths.back(), c.length);
    }
}

}  // namespace
