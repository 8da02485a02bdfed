// The extension's two COM classes: CShellExt, the scanner property sheet's
// handler that adds the device pages, and CWiaUIExtension, the WIA dialog
// extension that adds nothing.
#pragma once

#include "panel/shellext/SheetExtension.h"
#include "platform/com/ShellExtension.h"

#include <atomic>
#include <memory>

namespace shellext {

class CCustomEx;

// Class ids of this build (its own values) and the scanner family's device
// user-interface class under which both handlers are registered.
inline constexpr plat::CLSID CLSID_WiaUIExtension = {0x4B56D501, 0x5058, 0x4E4C, {0x8A, 0x31, 0x64, 0x75, 0x6C, 0x76, 0x61, 0x01}};
inline constexpr plat::CLSID CLSID_ShellExt = {0x4B56D502, 0x5058, 0x4E4C, {0x8A, 0x31, 0x64, 0x75, 0x6C, 0x76, 0x61, 0x02}};
inline constexpr plat::CLSID CLSID_DeviceUiClass = {0x4B56D503, 0x5058, 0x4E4C, {0x8A, 0x31, 0x64, 0x75, 0x6C, 0x76, 0x61, 0x03}};
inline constexpr plat::GUID LIBID_ZorqEXTLib = {0x4B56D504, 0x5058, 0x4E4C, {0x8A, 0x31, 0x64, 0x75, 0x6C, 0x76, 0x61, 0x04}};

// Live objects and server locks of the module.
std::atomic<long>& ModuleLockCount();

class CShellExt final : public plat::IShellExtInit, public plat::IShellPropSheetExt {
public:
    CShellExt();

    HRESULT QueryInterface(plat::REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Initialize(const void* folder, plat::IDataObject* data, void* key) override;
    HRESULT AddPages(plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) override;
    HRESULT ReplacePage(UINT, plat::LPFNADDPROPSHEETPAGE, LPARAM) override { return plat::E_NOTIMPL; }

private:
    ~CShellExt();
    HRESULT InitializeWia2(plat::IDataObject* data);
    HRESULT AddFeederPageOnly(plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data);
    std::atomic<ULONG> refs_{1};
    plat::IWiaItem* item_ = nullptr;
    plat::IWiaItem2* item2_ = nullptr;  // the WIA 2.0 builds' item
    LONG itemType_ = 0;
    std::unique_ptr<CCustomEx> feeder_;  // the Feeder Setting page of an image item
};

// The WIA dialog extension, which adds nothing.
using CWiaUIExtension = WiaUIExtension<&ModuleLockCount>;

}  // namespace shellext
