// The relay program on its own: started with a suffix, it opens its
// client's named objects and ends as its client ends, or when its setup
// fails.
#include "panel/KVRTWCM64/RelayRecord.h"

#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace plat;

namespace {

// The client's side, made by the test: three events, three mappings.
struct FakeClient {
    std::string suffix;
    std::vector<HANDLE> handles;
    HANDLE appEnd = nullptr;
    FakeClient(const std::string& s, const char* port) : suffix(s) {
        for (const char* e : {relay::kCmdStartEvent, relay::kCmdEndEvent, relay::kAppEndEvent})
            handles.push_back(CreateEvent(nullptr, TRUE, FALSE, (e + suffix).c_str()));
        appEnd = handles[2];
        const std::pair<const char*, DWORD> maps[] = {{relay::kSrbMapping, relay::kSrbMappingBytes},
                                                      {relay::kDataMapping, relay::kDataMappingBytes},
                                                      {relay::kPortMapping, relay::kPortMappingBytes}};
        for (const auto& [name, bytes] : maps)
            handles.push_back(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, (name + suffix).c_str()));
        auto* view = static_cast<char*>(MapViewOfFile(handles[5], FILE_MAP_WRITE, 0, 0, 0));
        std::strncpy(view, port, 31);
        UnmapViewOfFile(view);
    }
    void Close() {
        for (HANDLE h : handles)
            if (h) CloseHandle(h);
        handles.clear();
    }
    ~FakeClient() { Close(); }
};

DWORD RunUntilEnd(const std::string& suffix, const std::function<void()>& whileRunning) {
    STARTUPINFO si{};
    PROCESS_INFORMATION pi{};
    const std::string cmd = " " + suffix;
    EXPECT_TRUE(CreateProcess(KORVANE_RELAY_PATH, cmd.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    whileRunning();
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
    return code;
}

void InstallScsiScanner() {
    test::WriteFile(test::CurrentStateRoot() + "/simscanner/devices.ini",
                    "[Devices]\r\nCount=1\r\n[Device0]\r\nDeviceName=SCANNER X1\r\nModel=36\r\n"
                    "InternalName=SimScanner-0000\r\nPortName=\\\\.\\Scanner0\r\nFolder=device0\r\n");
}

TEST(RelayProgram, EndsWithItsClientOrItsSetup) {
    InstallScsiScanner();
    const std::string base = std::to_string(GetCurrentProcessId());
    {
        // APP_END: exit code 0.
        FakeClient c(base + "1", "\\\\.\\Scanner0");
        EXPECT_EQ(RunUntilEnd(c.suffix, [&] { SetEvent(c.appEnd); }), 0u);
    }
    {
        // The client closes its objects without APP_END (as when it ends):
        // the relay finds CMD_END gone and ends with 1.
        FakeClient c(base + "2", "\\\\.\\Scanner0");
        EXPECT_EQ(RunUntilEnd(c.suffix, [&] { c.Close(); }), 1u);
    }
    {
        // A device path that cannot be opened ends the relay at once.
        FakeClient c(base + "3", "\\\\.\\Scanner9");
        EXPECT_EQ(RunUntilEnd(c.suffix, [] {}), 1u);
    }
    // No client objects at all.
    EXPECT_EQ(RunUntilEnd(base + "4", [] {}), 1u);
}

}  // namespace
