// The x64 relay as the pass-through uses it: requests of transport 5 go
// through the relay program beside the library, in a process of its own,
// down to the simulated scanner's device path.
#include "platform/aspi/Aspi.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using namespace plat;
using namespace plat::aspi;

namespace {

namespace fs = std::filesystem;

struct RelayBridge {
    HMODULE module = nullptr;
    GetASPI32SupportInfoProc support = nullptr;
    SendASPI32CommandProc send = nullptr;
};

// A copy of the pass-through (and, when asked, its relay program) in a
// folder of its own with settings that choose the relay transport.
RelayBridge CopyWithRelay(bool withProgram) {
    const std::string folder = test::MakeTreeFolder("panel", "relay");
    fs::copy_file(KORVANE_ASPIBRIDGE_PATH, fs::path(folder) / "aspibridge.so");
    if (withProgram)
        fs::copy_file(fs::path(KORVANE_ASPIBRIDGE_PATH).parent_path() / "KVRTWCM64", fs::path(folder) / "KVRTWCM64");
    test::WriteFile((fs::path(folder) / "usbenv.ini").string(),
                    "[Sti]\r\nIfMode=5\r\nPortMode=1\r\n[WdmScan]\r\nPortName=\\\\.\\Scanner0\r\n");
    RelayBridge b;
    b.module = LoadLibraryA((fs::path(folder) / "aspibridge.so").string().c_str());
    if (!b.module) return b;
    b.support = reinterpret_cast<GetASPI32SupportInfoProc>(GetProcAddress(b.module, "GetASPI32SupportInfo"));
    b.send = reinterpret_cast<SendASPI32CommandProc>(GetProcAddress(b.module, "SendASPI32Command"));
    return b;
}

void InstallScsiScanner() {
    test::WriteFile(test::CurrentStateRoot() + "/simscanner/devices.ini",
                    "[Devices]\r\nCount=1\r\n[Device0]\r\nDeviceName=SCANNER X1\r\nModel=36\r\n"
                    "InternalName=SimScanner-0000\r\nPortName=\\\\.\\Scanner0\r\nFolder=device0\r\n");
}

SRB_ExecSCSICmd Request(std::initializer_list<BYTE> cdb, BYTE flags, BYTE* buffer, DWORD length) {
    SRB_ExecSCSICmd srb{};
    srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
    srb.SRB_Flags = flags;
    srb.SRB_Target = 5;
    srb.SRB_BufLen = length;
    srb.SRB_BufPointer = buffer;
    srb.SRB_SenseLen = SENSE_LEN;
    srb.SRB_CDBLen = static_cast<BYTE>(cdb.size());
    std::memcpy(srb.CDBByte, cdb.begin(), cdb.size());
    return srb;
}

bool RelayRuns() {
    const std::string name = "Global\\KVRTWCM64_CMD_START" + std::to_string(GetCurrentProcessId());
    HANDLE e = OpenEvent(EVENT_ALL_ACCESS, FALSE, name.c_str());
    if (!e) return false;
    CloseHandle(e);
    return true;
}

TEST(AspiBridgeRelay, RequestsTravelThroughTheRelayProgram) {
    InstallScsiScanner();
    RelayBridge b = CopyWithRelay(true);
    ASSERT_TRUE(b.send && b.support);
    b.support();
    BYTE inquiry[96] = {};
    SRB_ExecSCSICmd srb = Request({0x12, 0, 0, 0, 96, 0}, SRB_DIR_IN, inquiry, sizeof inquiry);
    EXPECT_EQ(b.send(&srb), SS_COMP);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry + 8), 7), "Korvane");
    EXPECT_TRUE(RelayRuns());
    // The next requests reuse the running relay.
    srb = Request({0x00, 0, 0, 0, 0, 0}, 0, nullptr, 0);
    EXPECT_EQ(b.send(&srb), SS_COMP);
    srb = Request({0xEE, 0, 0, 0, 0, 0}, 0, nullptr, 0);
    srb.SRB_SenseLen = 14;
    EXPECT_EQ(b.send(&srb), SS_ERR);
    EXPECT_EQ(srb.SRB_TargStat, STATUS_CHKCOND);
    EXPECT_EQ(srb.SenseArea[2] & 0x0F, 5);
    EXPECT_EQ(srb.SenseArea[12], 0x20);
    BYTE diag[16];
    std::memcpy(diag, "GET FIRMVERSION ", 16);
    srb = Request({0x1D, 0, 0, 0, 16, 0}, SRB_DIR_OUT, diag, 16);
    EXPECT_EQ(b.send(&srb), SS_COMP);
    // What the mappings cannot carry is refused.
    srb = Request({0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0}, SRB_DIR_IN, inquiry, 0x80041);
    EXPECT_EQ(b.send(&srb), SS_BUFFER_TO_BIG);
    // A device-type query closes the device: the relay is stopped (its
    // probe starts and stops another) and its named objects are gone.
    SRB_GDEVBlock g{};
    g.SRB_Cmd = SC_GET_DEV_TYPE;
    g.SRB_Target = 5;
    EXPECT_EQ(b.send(&g), SS_COMP);
    EXPECT_FALSE(RelayRuns());
    srb = Request({0x00, 0, 0, 0, 0, 0}, 0, nullptr, 0);
    EXPECT_EQ(b.send(&srb), SS_COMP);  // a new relay for the next request
    EXPECT_TRUE(RelayRuns());
    EXPECT_EQ(b.send(&g), SS_COMP);
    FreeLibrary(b.module);
}

TEST(AspiBridgeRelay, WithoutTheProgramThereIsNoDevice) {
    InstallScsiScanner();
    RelayBridge b = CopyWithRelay(false);
    ASSERT_TRUE(b.send && b.support);
    b.support();
    SRB_ExecSCSICmd srb = Request({0x00, 0, 0, 0, 0, 0}, 0, nullptr, 0);
    EXPECT_EQ(b.send(&srb), SS_NO_DEVICE);
    EXPECT_FALSE(RelayRuns());
    FreeLibrary(b.module);
}

}  // namespace
