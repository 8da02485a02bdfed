// The support library as scanctl uses it: loaded by path, its SC_* and
// CAP_* entry points taken by name, a session opened on the simulated
// scanner over the ASPI connection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modelsupport/tamorcap/caps/CapExports.h"
#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "modelsupport/tamorcap/frame/ScExports.h"
#include "platform/base/GlobalMemory.h"
#include "platform/module/Module.h"
#include "platform/twain/Twain.h"

namespace {

// The entry points of the loaded library, resolved by name.
struct Library {
    plat::HMODULE module = nullptr;
    decltype(&SC_Initialize) initialize = nullptr;
    decltype(&SC_Terminate) terminate = nullptr;
    decltype(&SC_GetLastError) getLastError = nullptr;
    decltype(&SC_ResetLastError) resetLastError = nullptr;
    decltype(&SC_CheckDLLVersion) checkVersion = nullptr;
    decltype(&SC_GetConnectedIF) connectedIf = nullptr;
    decltype(&SC_SetColorXferOrder) setOrder = nullptr;
    decltype(&SC_GetColorXferOrder) getOrder = nullptr;
    decltype(&SC_Lock) lock = nullptr;
    decltype(&SC_InitializeScannerTable) initTable = nullptr;
    decltype(&CAP_GetScannerTablePtr) tablePtr = nullptr;
    decltype(&CAP_DispatchCapability) dispatch = nullptr;

    template <typename F>
    void Get(F& fn, const char* name) {
        fn = reinterpret_cast<F>(plat::GetProcAddress(module, name));
        ASSERT_NE(fn, nullptr) << name;
    }
};

using SimControlFn = int (*)(int, const char*);

class SupportLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        lib.module = plat::LoadLibraryA(TAMORCAP_MODULE);
        ASSERT_NE(lib.module, nullptr);
        lib.Get(lib.initialize, "SC_Initialize");
        lib.Get(lib.terminate, "SC_Terminate");
        lib.Get(lib.getLastError, "SC_GetLastError");
        lib.Get(lib.resetLastError, "SC_ResetLastError");
        lib.Get(lib.checkVersion, "SC_CheckDLLVersion");
        lib.Get(lib.connectedIf, "SC_GetConnectedIF");
        lib.Get(lib.setOrder, "SC_SetColorXferOrder");
        lib.Get(lib.getOrder, "SC_GetColorXferOrder");
        lib.Get(lib.lock, "SC_Lock");
        lib.Get(lib.initTable, "SC_InitializeScannerTable");
        lib.Get(lib.tablePtr, "CAP_GetScannerTablePtr");
        lib.Get(lib.dispatch, "CAP_DispatchCapability");
        sim = plat::LoadLibraryA("simscanner.dll");
        if (sim != nullptr) {
            control = reinterpret_cast<SimControlFn>(plat::GetProcAddress(sim, "SimScannerControl"));
        }
    }
    void TearDown() override {
        if (sim != nullptr) {
            plat::FreeLibrary(sim);
        }
        if (lib.module != nullptr) {
            plat::FreeLibrary(lib.module);
        }
    }
    void Control(const char* command) {
        ASSERT_NE(control, nullptr) << "simulated scanner not found";
        ASSERT_EQ(control(0, command), 0) << command;
    }
    SC_HANDLE Open(WORD target, WORD* error, bool stillImage = false) {
        ScDeviceRecord record{};
        if (stillImage) {
            record.useStillImage = 1;
            std::strcpy(record.deviceDescription, "SIMSCAN DX100");
            std::strcpy(record.stiDeviceName, "SimScanner-0000");
        }
        return lib.initialize(0, target, 0, &record, 0, error);
    }

    Library lib;
    plat::HMODULE sim = nullptr;
    SimControlFn control = nullptr;
};

TEST_F(SupportLibrary, OpensAndClosesASession) {
    WORD error = 0xAAAA;
    SC_HANDLE h = Open(0, &error);
    ASSERT_NE(h, nullptr) << "error " << error;
    EXPECT_EQ(error, 0);
    // A successful session command leaves no sense.
    WORD key = 0xFFFF, word = 0xFFFF;
    EXPECT_EQ(lib.getLastError(h, &key, &word, 0), 1);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(lib.terminate(h), 0);
    // The library can open a session again after the end of one.
    h = Open(0, &error);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(lib.terminate(h), 0);
}

TEST_F(SupportLibrary, MissingOrDisconnectedDeviceFails) {
    WORD error = 0;
    EXPECT_EQ(Open(6, &error), nullptr);  // no device at target 6
    EXPECT_EQ(error, 267);

    Control("disconnect");
    error = 0;
    EXPECT_EQ(Open(0, &error), nullptr);
    EXPECT_EQ(error, 267);
    Control("reconnect");
    SC_HANDLE h = Open(0, &error);
    ASSERT_NE(h, nullptr);
    lib.terminate(h);
}

// A device that answers BUSY is asked again while the command's time-out
// lasts, over the ASPI and the still-image connection alike.
TEST_F(SupportLibrary, BusyUnitIsRetried) {
    for (const bool stillImage : {false, true}) {
        SCOPED_TRACE(stillImage ? "still image" : "ASPI");
        Control("busy 2");
        WORD error = 0;
        SC_HANDLE h = Open(0, &error, stillImage);
        ASSERT_NE(h, nullptr) << "error " << error;
        lib.terminate(h);
    }
}

TEST_F(SupportLibrary, LastErrorKinds) {
    WORD error = 0;
    SC_HANDLE h = Open(0, &error);
    ASSERT_NE(h, nullptr);
    WORD key = 0x43, word = 0x0380;  // medium error with a flag, no paper
    EXPECT_EQ(lib.getLastError(h, &key, &word, 3), 1);
    key = word = 0;
    EXPECT_EQ(lib.getLastError(h, &key, &word, 0), 1);
    EXPECT_EQ(key, 3);  // only the sense key
    EXPECT_EQ(word, 0x0380);

    EXPECT_EQ(lib.getLastError(h, nullptr, nullptr, 1), 1);  // save
    key = 0x11;
    word = 0;
    lib.getLastError(h, &key, &word, 3);
    lib.getLastError(h, &key, &word, 0);
    EXPECT_EQ(key, 0x11);  // host adapter status, whole
    EXPECT_EQ(lib.getLastError(h, nullptr, nullptr, 2), 1);  // restore
    lib.getLastError(h, &key, &word, 0);
    EXPECT_EQ(key, 3);
    EXPECT_EQ(word, 0x0380);

    EXPECT_EQ(lib.resetLastError(h), 1);
    lib.getLastError(h, &key, &word, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(word, 0);
    lib.terminate(h);
}

TEST_F(SupportLibrary, FrameExportsAndNullHandles) {
    WORD major = 0, minor = 0;
    EXPECT_EQ(lib.checkVersion(&major, &minor), 0);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 1);
    EXPECT_EQ(lib.connectedIf(0), -1);
    EXPECT_EQ(lib.setOrder(3), 1);
    EXPECT_EQ(lib.getOrder(), 3);
    lib.setOrder(1);

    WORD key = 0, word = 0;
    EXPECT_EQ(lib.getLastError(nullptr, &key, &word, 0), 267);
    EXPECT_EQ(lib.resetLastError(nullptr), 267);
    EXPECT_EQ(lib.lock(nullptr), 267);
    EXPECT_EQ(lib.initTable(nullptr, 0, nullptr), 267);
    EXPECT_EQ(lib.terminate(nullptr), 0);

    // The loaded library reserves the unit of an open session.
    WORD error = 0;
    SC_HANDLE h = Open(0, &error);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(lib.lock(h), 0);
    lib.terminate(h);
}

// The loaded library as scanctl binds it: the master model's row and one
// capability triplet answered from the model's values.
TEST_F(SupportLibrary, CapabilityFrame) {
    const ScannerTableEntry* row = lib.tablePtr(0x24, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->ModelId, 0x24);
    EXPECT_EQ(lib.tablePtr(0x99, nullptr)->ModelId, 0xFFFF);  // the generic row serves an unknown model

    TW_CAPABILITY cap{};
    cap.Cap = ICAP_PIXELTYPE;
    CapTripletRecord record{nullptr, 1, 1, MSG_GETCURRENT, &cap};
    TW_UINT16 cc = 0;
    ASSERT_EQ(lib.dispatch(&record, &cc), TWRC_SUCCESS);
    void* container = cap.hContainer;  // the record is 2-byte packed
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(cap.ConType, TWON_ONEVALUE);
    auto* one = static_cast<TW_ONEVALUE*>(plat::GlobalLock(container));
    const TW_UINT16 itemType = one->ItemType;
    const TW_UINT32 item = one->Item;
    EXPECT_EQ(itemType, TWTY_UINT16);
    EXPECT_EQ(item, TWPT_BW);
    plat::GlobalUnlock(container);
    plat::GlobalFree(container);
}

}  // namespace
