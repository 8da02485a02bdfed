// The device layers reach the simulated scanner by default: a child process
// that never loads the test double sends INQUIRY through the ASPI library
// and through a still-image escape.
#include "platform/aspi/Aspi.h"
#include "platform/aspi/tests/AspiTestPreload.h"
#include "platform/base/Errors.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/sti/Sti.h"
#include "platform/sti/StiEscape.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace plat;

int InquiryThroughAspi() {
    if (!PreloadAspiForSanitizer()) return 9;
    HMODULE lib = LoadLibraryA("WNASPI32.DLL");
    if (!lib) return 10;
    auto send = reinterpret_cast<aspi::SendASPI32CommandProc>(GetProcAddress(lib, MAKEINTRESOURCEA(2)));
    BYTE data[36] = {};
    aspi::SRB_ExecSCSICmd srb{};
    srb.SRB_Cmd = aspi::SC_EXEC_SCSI_CMD;
    srb.SRB_Flags = aspi::SRB_DIR_IN;
    srb.SRB_BufLen = sizeof data;
    srb.SRB_BufPointer = data;
    srb.SRB_SenseLen = aspi::SENSE_LEN;
    srb.SRB_CDBLen = 6;
    srb.CDBByte[0] = 0x12;
    srb.CDBByte[4] = sizeof data;
    if (send(&srb) != aspi::SS_COMP) return 11;
    return std::memcmp(data + 8, "Korvane", 7) == 0 ? 0 : 12;
}

int InquiryThroughStillImage() {
    IStillImage* sti = nullptr;
    if (StiCreateInstanceW(nullptr, STI_VERSION, &sti, nullptr) != S_OK) return 20;
    DWORD count = 0;
    void* list = nullptr;
    if (sti->GetDeviceList(0, 0, &count, &list) != S_OK || count == 0) return 21;
    IStiDevice* device = nullptr;
    const HRESULT hr = sti->CreateDevice(static_cast<STI_DEVICE_INFORMATIONW*>(list)->szDeviceInternalName,
                                         STI_DEVICE_CREATE_BOTH, &device, nullptr);
    StiFreeBuffer(list);
    if (hr != S_OK) return 22;
    BYTE in[sizeof(WiaScsiRequest)] = {};
    WiaScsiRequest head{};
    head.size = sizeof head;
    head.kind = kWiaEscapeKindScsi;
    head.cdbLength = 6;
    const DWORD length = 36;
    std::memcpy(head.dataLength, &length, 4);
    head.cdb[0] = 0x12;
    head.cdb[4] = 36;
    std::memcpy(in, &head, sizeof head);
    BYTE out[26 + 36] = {};
    DWORD used = 0;
    int rc = 0;
    if (device->Escape(kWiaEscapeDataIn, in, sizeof in, out, sizeof out, &used) != S_OK)
        rc = 23;
    else if (out[0] != kStiRequestDone || used != sizeof out || std::memcmp(out + 26 + 8, "Korvane", 7) != 0)
        rc = 24;
    device->Release();
    sti->Release();
    return rc;
}

KORVANE_CHILD_ROLE(default_device) {
    if (int rc = InquiryThroughAspi()) return rc;
    return InquiryThroughStillImage();
}

TEST(DefaultDevice, AspiAndStillImageReachTheSimulatedScanner) {
    ASSERT_TRUE(PreloadAspiForSanitizer());
    if (!FileExists(JoinPath(DirName(ModuleFileName(LoadLibraryA("WNASPI32.DLL"))), "simscanner.so")))
        GTEST_SKIP() << "the simulated scanner is not built";
    STARTUPINFO si{};
    PROCESS_INFORMATION pi{};
    const std::string cmd = test::ChildCommandLine("default_device");
    ASSERT_TRUE(CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, 0, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
}

}  // namespace
