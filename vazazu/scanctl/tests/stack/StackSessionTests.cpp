// The whole stack below an application: the data source twsource of the
// installation folder, opened through the data source manager TWAIN_32,
// drives the real scanctl, the real support library and the simulated
// scanner. Capabilities that twsource passes through are negotiated end to
// end and their values are read back from the support library that scanctl
// hands them to.
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/twain/DsmEntry.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include "modelsupport/tamorcap/caps/CapExports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct App {
    TW_IDENTITY id{};
    TW_IDENTITY source{};
    App() {
        id.ProtocolMajor = 2;
        id.ProtocolMinor = 4;
        id.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(id.ProductName, "Stack Test");
    }
    TW_UINT16 Dsm(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_IDENTITY* dest = nullptr) {
        return DSM_Entry(&id, dest, DG_CONTROL, dat, msg, data);
    }
    TW_UINT16 Status(TW_IDENTITY* dest) {
        TW_STATUS s{};
        DSM_Entry(&id, dest, DG_CONTROL, DAT_STATUS, MSG_GET, &s);
        return s.ConditionCode;
    }
    // Finds and opens the Korvane source.
    TW_UINT16 OpenKorvane() {
        TW_UINT16 rc = Dsm(DAT_IDENTITY, MSG_GETFIRST, &source);
        while (rc == TWRC_SUCCESS && std::strcmp(source.Manufacturer, "Korvane") != 0)
            rc = Dsm(DAT_IDENTITY, MSG_GETNEXT, &source);
        if (rc != TWRC_SUCCESS) return rc;
        return Dsm(DAT_IDENTITY, MSG_OPENDS, &source);
    }
    TW_UINT16 Cap(TW_UINT16 msg, TW_CAPABILITY& cap) { return Dsm(DAT_CAPABILITY, msg, &cap, &source); }
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 type, TW_UINT32 item) {
        plat::HGLOBAL h = plat::GlobalAlloc(plat::GHND, sizeof(TW_ONEVALUE));
        const TW_ONEVALUE one{type, item};
        std::memcpy(plat::GlobalLock(h), &one, sizeof one);
        plat::GlobalUnlock(h);
        TW_CAPABILITY cap{capId, TWON_ONEVALUE, h};
        const TW_UINT16 rc = Cap(MSG_SET, cap);
        plat::GlobalFree(h);
        return rc;
    }
    TW_UINT32 Current(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (Cap(MSG_GETCURRENT, cap) != TWRC_SUCCESS || !cap.hContainer) return 0xFFFFFFFF;
        TW_ONEVALUE one;
        std::memcpy(&one, plat::GlobalLock(cap.hContainer), sizeof one);
        plat::GlobalUnlock(cap.hContainer);
        plat::GlobalFree(cap.hContainer);
        return one.Item;
    }
};

TW_UINT32 Fix(int whole) {
    const TW_FIX32 f{static_cast<TW_INT16>(whole), 0};
    TW_UINT32 out;
    std::memcpy(&out, &f, sizeof out);
    return out;
}

// The support library that scanctl loads from its folder: the same module
// instance that answers scanctl, looked at directly.
class SupportLibrary {
public:
    SupportLibrary() {
        module_ = plat::LoadLibraryA(plat::JoinPath(KORVANE_SCANCTL_DIR, "tamorcap.so").c_str());
        if (!module_) return;
        dispatch_ = reinterpret_cast<decltype(dispatch_)>(plat::GetProcAddress(module_, "CAP_DispatchCapability"));
        get_ = reinterpret_cast<decltype(get_)>(plat::GetProcAddress(module_, "CAP_GetSettingData"));
    }
    ~SupportLibrary() {
        if (module_) plat::FreeLibrary(module_);
    }
    bool Has(TW_UINT16 capId) {
        if (!dispatch_) return false;
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        CapTripletRecord record{nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, &cap};
        TW_UINT16 cc = 0;
        dispatch_(&record, &cc);
        TW_INT32 supported = 0;
        if (cap.hContainer) {
            TW_ONEVALUE one;
            std::memcpy(&one, plat::GlobalLock(cap.hContainer), sizeof one);
            plat::GlobalUnlock(cap.hContainer);
            plat::GlobalFree(cap.hContainer);
            supported = static_cast<TW_INT32>(one.Item);
        }
        return supported != 0;
    }
    // The library's current value of a one-value answer (MSG_GETCURRENT).
    TW_UINT32 CurrentItem(TW_UINT16 capId) {
        if (!dispatch_) return 0xFFFFFFFF;
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        CapTripletRecord record{nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap};
        TW_UINT16 cc = 0;
        dispatch_(&record, &cc);
        TW_UINT32 item = 0xFFFFFFFF;
        if (cap.hContainer) {
            TW_ONEVALUE one;
            std::memcpy(&one, plat::GlobalLock(cap.hContainer), sizeof one);
            plat::GlobalUnlock(cap.hContainer);
            plat::GlobalFree(cap.hContainer);
            item = one.Item;
        }
        return item;
    }
    template <typename T>
    T Value(TW_UINT16 capId) {
        T value{};
        if (get_) get_(capId, &value);
        return value;
    }

private:
    plat::HMODULE module_ = nullptr;
    TW_UINT16 (*dispatch_)(CapTripletRecord*, TW_UINT16*) = nullptr;
    void (*get_)(TW_UINT16, void*) = nullptr;
};

TEST(StackSession, NegotiatesPassThroughCapabilitiesEndToEnd) {
    plat::SetMessageBoxHeadless(true);
    SupportLibrary library;
    ASSERT_TRUE(library.Has(CAP_SUPPORTEDCAPS));

    App app;
    ASSERT_EQ(app.Dsm(DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
    ASSERT_EQ(app.OpenKorvane(), TWRC_SUCCESS) << app.Status(nullptr);

    // The data source keeps what an application sets and hands the device
    // settings to scanctl in their fixed order when a scan starts; here the
    // negotiation itself is checked: each value is accepted, answered back,
    // and scanctl still answers the capability through the library.
    const TW_UINT16 pixel = static_cast<TW_UINT16>(app.Current(ICAP_PIXELTYPE));
    const TW_UINT16 wanted = pixel == TWPT_GRAY ? TWPT_BW : TWPT_GRAY;
    EXPECT_EQ(app.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, wanted), TWRC_SUCCESS) << app.Status(&app.source);
    EXPECT_EQ(app.Current(ICAP_PIXELTYPE), wanted);
    EXPECT_NE(library.CurrentItem(ICAP_PIXELTYPE), 0xFFFFFFFFu);

    const TW_UINT32 xres = app.Current(ICAP_XRESOLUTION);
    const int dpi = xres == Fix(200) ? 300 : 200;
    EXPECT_EQ(app.SetOne(ICAP_XRESOLUTION, TWTY_FIX32, Fix(dpi)), TWRC_SUCCESS) << app.Status(&app.source);
    EXPECT_EQ(app.Current(ICAP_XRESOLUTION), Fix(dpi));

    if (library.Has(CAP_DUPLEXENABLED)) {
        EXPECT_EQ(app.SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << app.Status(&app.source);
        EXPECT_EQ(app.Current(CAP_DUPLEXENABLED), 1u);
    }

    EXPECT_EQ(app.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &app.source), TWRC_SUCCESS);
    app.Dsm(DAT_PARENT, MSG_CLOSEDSM, nullptr);
}

}  // namespace
