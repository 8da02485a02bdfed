// The service control library of the registration service, with the
// service program of the build's tree.
#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/module/Module.h"
#include "platform/service/Service.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace plat;


using Fn = int (*)();

namespace service_control_tests {

struct Library {
    HMODULE module = LoadLibraryA(test::TreeFile("twain_32/Kvrvondra/KVRSTMKIC.so").c_str());
    ~Library() {
        if (module) FreeLibrary(module);
    }
    Fn operator[](const char* name) const { return reinterpret_cast<Fn>(GetProcAddress(module, name)); }
};

DWORD State() {
    SC_HANDLE m = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE s = m ? OpenServiceA(m, "KVRTWSVIC", SERVICE_QUERY_STATUS) : nullptr;
    SERVICE_STATUS st{};
    const DWORD state = s && QueryServiceStatus(s, &st) ? st.dwCurrentState : 0;
    if (s) CloseServiceHandle(s);
    if (m) CloseServiceHandle(m);
    return state;
}


TEST(ServiceControl, RegisterOpenStartStopRemove) {
    Library lib;
    ASSERT_NE(lib.module, nullptr);
    for (const char* name : {"RegKVRTWMKIC", "UnRegKVRTWMKIC", "OpenKVRTWMKIC", "CloseKVRTWMKIC", "StartKVRTWMKIC",
                             "StopKVRTWMKIC"})
        ASSERT_NE(lib[name], nullptr) << name;
    // Nothing registered yet.
    EXPECT_EQ(lib["StartKVRTWMKIC"](), 0);  // before any open
    EXPECT_EQ(lib["OpenKVRTWMKIC"](), 0);
    EXPECT_EQ(lib["UnRegKVRTWMKIC"](), 0);

    ASSERT_EQ(lib["RegKVRTWMKIC"](), 1);
    // Started: it reports running once its start is through.
    for (int i = 0; i < 500 && State() != SERVICE_RUNNING; ++i) Sleep(10);
    EXPECT_EQ(State(), SERVICE_RUNNING);
    EXPECT_EQ(lib["RegKVRTWMKIC"](), 0);  // exists: not created, not started again
    EXPECT_EQ(lib["OpenKVRTWMKIC"](), 1);
    EXPECT_EQ(lib["OpenKVRTWMKIC"](), 1);  // keeps the first handles
    EXPECT_EQ(lib["StartKVRTWMKIC"](), 1);  // runs already
    EXPECT_EQ(lib["StopKVRTWMKIC"](), 1);
    EXPECT_EQ(State(), SERVICE_STOPPED);
    EXPECT_EQ(lib["StartKVRTWMKIC"](), 0);  // the stop closed the handles
    EXPECT_EQ(lib["OpenKVRTWMKIC"](), 1);
    EXPECT_EQ(lib["StartKVRTWMKIC"](), 1);
    EXPECT_EQ(State(), SERVICE_RUNNING);
    EXPECT_EQ(lib["CloseKVRTWMKIC"](), 1);
    EXPECT_EQ(lib["UnRegKVRTWMKIC"](), 1);  // stops and deletes it
    EXPECT_EQ(State(), 0u);
    EXPECT_EQ(lib["StopKVRTWMKIC"](), 0);
}

TEST(ServiceControl, TheOlderGenerationsBuildNamesItsOwnService) {
    HMODULE older = LoadLibraryA(test::TreeFile("setup/KVRSTMKSV.so").c_str());
    ASSERT_NE(older, nullptr);
    auto reg = reinterpret_cast<Fn>(GetProcAddress(older, "RegKVRTWMKSV"));
    auto unreg = reinterpret_cast<Fn>(GetProcAddress(older, "UnRegKVRTWMKSV"));
    ASSERT_TRUE(reg && unreg);
    EXPECT_EQ(GetProcAddress(older, "RegKVRTWMKIC"), nullptr);
    // Its program is not part of this package: created, but it cannot start.
    EXPECT_EQ(reg(), 0);
    SC_HANDLE m = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE s = OpenServiceA(m, "KVRTWMKSV", SERVICE_QUERY_CONFIG);
    ASSERT_NE(s, nullptr);
    CloseServiceHandle(s);
    CloseServiceHandle(m);
    EXPECT_EQ(unreg(), 1);
    FreeLibrary(older);
}

}  // namespace service_control_tests
