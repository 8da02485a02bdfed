// The system ASPI library: entry points, host adapter inquiry, device type
// and SCSI requests against the simulated-scanner test double.
#include "platform/aspi/Aspi.h"
#include "platform/aspi/tests/AspiTestPreload.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/sti/tests/SimScannerDouble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace plat::aspi;

class AspiLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        sim = plat::LoadLibraryA(KORVANE_SIM_DOUBLE);
        ASSERT_NE(sim, nullptr);
        auto control = reinterpret_cast<SimDoubleState* (*)()>(plat::GetProcAddress(sim, "SimDoubleControl"));
        state = control();
        *state = SimDoubleState{};
        ASSERT_TRUE(PreloadAspiForSanitizer());
        lib = plat::LoadLibraryA("WNASPI32.DLL");
        ASSERT_NE(lib, nullptr);
        info = reinterpret_cast<GetASPI32SupportInfoProc>(plat::GetProcAddress(lib, plat::MAKEINTRESOURCEA(1)));
        send = reinterpret_cast<SendASPI32CommandProc>(plat::GetProcAddress(lib, plat::MAKEINTRESOURCEA(2)));
        ASSERT_NE(info, nullptr);
        ASSERT_NE(send, nullptr);
    }
    void TearDown() override {
        plat::FreeLibrary(lib);
        plat::FreeLibrary(sim);
    }

    plat::HMODULE sim = nullptr, lib = nullptr;
    SimDoubleState* state = nullptr;
    GetASPI32SupportInfoProc info = nullptr;
    SendASPI32CommandProc send = nullptr;
};

TEST_F(AspiLibrary, EntryPointsByOrdinalAndByNameAreTheSame) {
    EXPECT_EQ(reinterpret_cast<void*>(info), reinterpret_cast<void*>(plat::GetProcAddress(lib, "GetASPI32SupportInfo")));
    EXPECT_EQ(reinterpret_cast<void*>(send), reinterpret_cast<void*>(plat::GetProcAddress(lib, "SendASPI32Command")));
    EXPECT_EQ(info(), (DWORD{SS_COMP} << 8) | 1);
}

TEST_F(AspiLibrary, HostAdapterInquiryAndDeviceTypes) {
    SRB_HAInquiry ha{};
    ha.SRB_Cmd = SC_HA_INQUIRY;
    EXPECT_EQ(send(&ha), SS_COMP);
    EXPECT_EQ(ha.HA_Count, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ha.HA_ManagerId), 14), "ASPI for WIN32");
    ha.SRB_HaId = 1;
    EXPECT_EQ(send(&ha), SS_INVALID_HA);

    struct Case {
        BYTE target, lun, status, type;
    } cases[] = {{0, 0, SS_COMP, DTYPE_SCANNER}, {1, 0, SS_NO_DEVICE, DTYPE_NOTPRESENT}, {0, 1, SS_NO_DEVICE, DTYPE_NOTPRESENT}};
    for (const Case& c : cases) {
        SRB_GDEVBlock dev{};
        dev.SRB_Cmd = SC_GET_DEV_TYPE;
        dev.SRB_Target = c.target;
        dev.SRB_Lun = c.lun;
        EXPECT_EQ(send(&dev), c.status);
        EXPECT_EQ(dev.SRB_DeviceType, c.type);
    }
    EXPECT_EQ(send(nullptr), SS_INVALID_SRB);
    SRB_Header unknown{};
    unknown.SRB_Cmd = 0x7F;
    EXPECT_EQ(send(&unknown), SS_INVALID_CMD);
}

TEST_F(AspiLibrary, ScsiRequestsCompleteWithEventSenseAndStatus) {
    BYTE data[36] = {};
    SRB_ExecSCSICmd srb{};
    srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
    srb.SRB_Flags = SRB_DIR_IN | SRB_EVENT_NOTIFY;
    srb.SRB_BufLen = sizeof data;
    srb.SRB_BufPointer = data;
    srb.SRB_SenseLen = SENSE_LEN;
    srb.SRB_CDBLen = 6;
    const BYTE inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    std::memcpy(srb.CDBByte, inquiry, 6);
    plat::HANDLE event = plat::CreateEvent(nullptr, 0, 0, nullptr);
    srb.SRB_PostProc = event;
    EXPECT_EQ(send(&srb), SS_COMP);
    EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_OBJECT_0);
    EXPECT_EQ(std::memcmp(data + 8, "KORVANE", 7), 0);

    // Check condition: the sense bytes arrive, at most SRB_SenseLen of them.
    state->nextStatus = 2;
    std::memset(state->nextSense, 0x33, sizeof state->nextSense);
    state->nextSenseLength = sizeof state->nextSense;
    srb.SRB_SenseLen = 10;
    std::memset(srb.SenseArea, 0, sizeof srb.SenseArea);
    EXPECT_EQ(send(&srb), SS_ERR);
    EXPECT_EQ(srb.SRB_TargStat, STATUS_CHKCOND);
    EXPECT_EQ(srb.SenseArea[9], 0x33);
    EXPECT_EQ(srb.SenseArea[10], 0);

    // Both directions at once, or data without a buffer, are refused unsent.
    const int calls = state->executeCount;
    srb.SRB_Flags = SRB_DIR_IN | SRB_DIR_OUT;
    EXPECT_EQ(send(&srb), SS_INVALID_SRB);
    srb.SRB_Flags = SRB_DIR_IN;
    srb.SRB_BufPointer = nullptr;
    EXPECT_EQ(send(&srb), SS_INVALID_SRB);
    EXPECT_EQ(state->executeCount, calls);
    plat::CloseHandle(event);
}

}  // namespace
