// The base of the transfer tests: scanctl opened through its DS_Entry as
// twsource opens it — the module's folders in the build tree, the simulated
// scanner named, a notification entry registered — with the real support
// library and the simulated scanner below it.
#pragma once

#include "vazazu/scanctl/core/DsModule.h"

#include "source/core/CustomVocabulary.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace scanctltest {

inline constexpr TW_UINT16 kDatExtScannerInfo = 0x8004;

// A command to the simulated scanner ("reset", "pages generated N"); -1 when
// it cannot be reached.
inline int SimControl(const std::string& command) {
    plat::HMODULE sim = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
    if (!sim) return -1;
    auto control = reinterpret_cast<int (*)(int, const char*)>(plat::GetProcAddress(sim, "SimScannerControl"));
    const int rc = control ? control(0, command.c_str()) : -1;
    plat::FreeLibrary(sim);
    return rc;
}

// The sheets started on the device (SET WINDOW, opcode 0x24, which every
// sheet start sends) by this process since the last call; the device's
// command log is emptied. -1 when the device cannot be reached.
inline int TakeSheetStartCount() {
    plat::HMODULE sim = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
    if (!sim) return -1;
    struct Logged {
        uint8_t cdb[16];
        uint8_t cdbLength, status, pad[2];
        uint32_t transferred;
    };
    using LogFn = int (*)(int, Logged*, uint32_t, uint32_t*, int);
    auto log = reinterpret_cast<LogFn>(plat::GetProcAddress(sim, "SimScannerGetCommandLog"));
    std::vector<Logged> entries(4096);
    uint32_t count = 0;
    int scans = -1;
    if (log && log(0, entries.data(), static_cast<uint32_t>(entries.size()), &count, 1) == 0) {
        scans = 0;
        for (uint32_t i = 0; i < count; ++i) scans += entries[i].cdb[0] == 0x24 ? 1 : 0;
    }
    plat::FreeLibrary(sim);
    return scans;
}

// The CDBs of the commands this process sent to the device since the last
// call (the device's command log is emptied); none when it cannot be reached.
inline std::vector<std::vector<uint8_t>> TakeDeviceCommands() {
    std::vector<std::vector<uint8_t>> cdbs;
    plat::HMODULE sim = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
    if (!sim) return cdbs;
    struct Logged {
        uint8_t cdb[16];
        uint8_t cdbLength, status, pad[2];
        uint32_t transferred;
    };
    using LogFn = int (*)(int, Logged*, uint32_t, uint32_t*, int);
    auto log = reinterpret_cast<LogFn>(plat::GetProcAddress(sim, "SimScannerGetCommandLog"));
    std::vector<Logged> entries(4096);
    uint32_t count = 0;
    if (log && log(0, entries.data(), static_cast<uint32_t>(entries.size()), &count, 1) == 0)
        for (uint32_t i = 0; i < count; ++i) cdbs.emplace_back(entries[i].cdb, entries[i].cdb + 16);
    plat::FreeLibrary(sim);
    return cdbs;
}

// Writes the window records the sheet start sends for the page that `info`
// describes into `front` and `back` (`bytes` each, zeroed first): both
// sides the same window, the front's id 0 and the back's 0x80.
inline void FillWindowRecords(const TW_IMAGEINFO& info, BYTE* front, BYTE* back, size_t bytes) {
    for (int side = 0; side < 2; ++side) {
        BYTE* record = side == 0 ? front : back;
        std::memset(record, 0, bytes);
        BYTE* d = record + 8;
        d[0] = side == 0 ? 0x00 : 0x80;
        const WORD res = static_cast<WORD>(info.XResolution.Whole);
        const DWORD width = static_cast<DWORD>(info.ImageWidth) * 1200 / res;
        const DWORD length = static_cast<DWORD>(info.ImageLength) * 1200 / res;
        std::memcpy(d + 2, &res, 2);
        std::memcpy(d + 4, &res, 2);
        std::memcpy(d + 14, &width, 4);
        std::memcpy(d + 18, &length, 4);
        d[25] = info.BitsPerPixel == 1 ? 0 : info.BitsPerPixel == 8 ? 2 : 5;
        d[26] = static_cast<BYTE>(info.BitsPerPixel);
    }
}

class ScanctlSession : public ::testing::Test {
protected:
    // Opens the source as identity `dsId` for the first device of the model
    // table's row `modelRow`; its notifications go to `notice`. The module's
    // folder is the build's, or `moduleFolder`.
    ::testing::AssertionResult OpenSession(TW_UINT32 dsId, decltype(TW_ENTRYPOINT::DSM_Entry) notice,
                                           TW_UINT16 modelRow = 0, const std::string& moduleFolder = SCANCTL_BIN_DIR) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        plat::SetMessageBoxHeadless(true);
        saved_ = ScanctlModule();
        ScanctlModule().moduleFolder = moduleFolder;
        ScanctlModule().modulePath = SCANCTL_MODULE;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        app.Id = 1;
        std::strcpy(app.ProductName, "Korvane Vondra");
        TW_UINT16 info[4] = {modelRow, 0, 0, 1};
        Call(DG_CONTROL, kDatExtScannerInfo, MSG_SET, info);
        TW_ENTRYPOINT ep{};
        ep.Size = sizeof ep;
        ep.DSM_Entry = notice;
        Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep);
        ds.Id = dsId;
        if (Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds) != TWRC_SUCCESS)
            return ::testing::AssertionFailure() << "MSG_OPENDS refused, condition " << Condition();
        // twsource pushes its double-feed setting before every scan, off
        // unless the application turns it on; scanctl's own default for a
        // model that detects double feeds is on.
        if (SetOneValue(CAP_EXT_DOUBLEFEEDCONTROL, TWTY_UINT16, 0) != TWRC_SUCCESS)
            return ::testing::AssertionFailure() << "CAP_EXT_DOUBLEFEEDCONTROL refused, condition " << Condition();
        return ::testing::AssertionSuccess();
    }
    // Disables and closes the source, and gives the module its folders back.
    void CloseSession() {
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds);
        ScanctlModule() = saved_;
    }

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return DsEntryDispatch(data, &app, dg, dat, msg);
    }
    // Sets a capability to one value, as an application does.
    TW_UINT16 SetOneValue(TW_UINT16 id, TW_UINT16 type, TW_UINT32 value) {
        TW_CAPABILITY cap{id, TWON_ONEVALUE, plat::GlobalAlloc(plat::GHND, sizeof(TW_ONEVALUE))};
        auto* one = static_cast<TW_ONEVALUE*>(plat::GlobalLock(cap.hContainer));
        one->ItemType = type;
        one->Item = value;
        plat::GlobalUnlock(cap.hContainer);
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        plat::GlobalFree(cap.hContainer);
        return rc;
    }
    TW_UINT16 SetTransferCount(TW_INT16 count) { return SetOneValue(CAP_XFERCOUNT, TWTY_INT16, TW_UINT16(count)); }
    // DAT_PENDINGXFERS with `msg`; Count starts at 0x5555 so that an
    // answer that leaves it shows.
    TW_PENDINGXFERS Pending(TW_UINT16 msg, TW_UINT16* rc = nullptr) {
        TW_PENDINGXFERS p{};
        p.Count = 0x5555;
        const TW_UINT16 r = Call(DG_CONTROL, DAT_PENDINGXFERS, msg, &p);
        if (rc) *rc = r;
        return p;
    }
    // The item of the current value of a one-value capability (its raw 32
    // bits; a FIX32's whole part through CurrentWhole); 0xFFFFFFFF when the
    // source refuses.
    TW_UINT32 CurrentItem(TW_UINT16 id) {
        TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
        if (Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS || !cap.hContainer) return 0xFFFFFFFF;
        TW_ONEVALUE one{};
        std::memcpy(&one, plat::GlobalLock(cap.hContainer), sizeof one);
        plat::GlobalUnlock(cap.hContainer);
        plat::GlobalFree(cap.hContainer);
        return one.Item;
    }
    int CurrentWhole(TW_UINT16 id) {
        const TW_UINT32 item = CurrentItem(id);
        if (item == 0xFFFFFFFF) return -1;
        TW_FIX32 f;
        std::memcpy(&f, &item, sizeof f);
        return f.Whole;
    }
    TW_UINT16 Condition() {
        TW_STATUS status{};
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }

    TW_IDENTITY app{};
    TW_IDENTITY ds{};
    ModuleFacts saved_;
};

}  // namespace scanctltest
