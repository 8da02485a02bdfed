// The two COM classes of the 32-bit generation: CShellExt, the scanner
// property sheet's handler that adds the device pages (or the Feeder
// Setting page of an image item), and CWiaUIExtension, the WIA dialog
// extension that adds nothing.
#pragma once

#include "panel/shellext/SheetExtension.h"
#include "platform/com/ShellExtension.h"

#include <atomic>
#include <memory>

namespace shellext32 {

// Live objects and server locks of the module.
std::atomic<long>& ModuleLockCount32();

class CShellExt final : public plat::IShellExtInit, public plat::IShellPropSheetExt, public plat::IContextMenu {
public:
    CShellExt();

    HRESULT QueryInterface(plat::REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Initialize(const void* folder, plat::IDataObject* data, void* key) override;
    HRESULT AddPages(plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) override;
    HRESULT ReplacePage(UINT, plat::LPFNADDPROPSHEETPAGE, LPARAM) override { return plat::E_NOTIMPL; }

    // The context-menu verb "ChangeRoot", which starts the root-change tool.
    HRESULT QueryContextMenu(plat::HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT flags) override;
    HRESULT InvokeCommand(plat::CMINVOKECOMMANDINFO* info) override;
    HRESULT GetCommandString(UINT_PTR idCmd, UINT flags, UINT* reserved, char* name, UINT size) override;

private:
    ~CShellExt();
    HRESULT AddDevicePages(plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data);
    std::atomic<ULONG> refs_{1};
    plat::IWiaItem* item_ = nullptr;
    LONG itemType_ = 0;
    std::unique_ptr<shellext::CCustomEx> feeder_;
    UINT menuOffset_ = 0;
};

// Starts "C:\windows\system32\zorqacmgr.exe" over the window.
void StartChangeRootTool(plat::HWND owner);

// The WIA dialog extension, which adds nothing.
using CWiaUIExtension = shellext::WiaUIExtension<&ModuleLockCount32>;

}  // namespace shellext32
