// The interfaces between a sheet host and a shell extension: the data
// object that names the selected items, the WIA item it stands for, the
// extension's init, property-sheet and context-menu faces, and the WIA
// dialog extension.
#pragma once

#include "platform/com/Com.h"
#include "platform/com/PropSheet.h"

namespace plat {

// Interface ids of this model (its own values).
inline constexpr IID IID_IDataObject = {0x4B564310, 0x434F, 0x4D00, {0x80, 0, 0, 0, 0, 0, 0, 0x10}};
inline constexpr IID IID_IShellExtInit = {0x4B564311, 0x434F, 0x4D00, {0x80, 0, 0, 0, 0, 0, 0, 0x11}};
inline constexpr IID IID_IShellPropSheetExt = {0x4B564312, 0x434F, 0x4D00, {0x80, 0, 0, 0, 0, 0, 0, 0x12}};
inline constexpr IID IID_IContextMenu = {0x4B564313, 0x434F, 0x4D00, {0x80, 0, 0, 0, 0, 0, 0, 0x13}};
inline constexpr IID IID_IWiaUIExtension = {0x4B564314, 0x434F, 0x4D00, {0x80, 0, 0, 0, 0, 0, 0, 0x14}};
inline constexpr IID IID_IWiaItem = {0x4B564315, 0x434F, 0x4D00, {0x80, 0, 0, 0, 0, 0, 0, 0x15}};
inline constexpr IID IID_IWiaPropertyStorage = {0x4B564316, 0x434F, 0x4D00, {0x80, 0, 0, 0, 0, 0, 0, 0x16}};
inline constexpr IID IID_IWiaItem2 = {0x4B564317, 0x434F, 0x4D00, {0x80, 0, 0, 0, 0, 0, 0, 0x17}};
inline constexpr IID IID_IEnumWiaItem2 = {0x4B564318, 0x434F, 0x4D00, {0x80, 0, 0, 0, 0, 0, 0, 0x18}};

// WIA item property ids of the item tree.
inline constexpr DWORD WIA_IPA_ITEM_NAME = 4098;

// WIA item type bits.
inline constexpr LONG WiaItemTypeFile = 0x00000002;
inline constexpr LONG WiaItemTypeImage = 0x00000001;
inline constexpr LONG WiaItemTypeRoot = 0x00000008;

// The clipboard format of the selected WIA items: zero-terminated UTF-16
// names, ending with an empty name.
inline constexpr const char* kWiaItemNamesFormat = "WIAItemNames";

class IDataObject : public IUnknown {
public:
    // The bytes of one format, owned by the object while it lives;
    // DV_E_FORMATETC-like E_FAIL when it holds none.
    virtual HRESULT GetData(const char* format, const BYTE** data, DWORD* size) = 0;
};

class IWiaItem : public IUnknown {
public:
    virtual HRESULT GetItemType(LONG* type) = 0;
    virtual HRESULT GetRootItem(IWiaItem** root) = 0;
};

// The properties of a WIA item, 32-bit values by property id: S_OK, or
// E_FAIL for a property the item does not have (or cannot write).
// ReadString gives a text property (at most `size` characters with the
// terminating zero); E_FAIL for one that is not a text.
class IWiaPropertyStorage : public IUnknown {
public:
    virtual HRESULT ReadLong(DWORD id, LONG* value) = 0;
    virtual HRESULT WriteLong(DWORD id, LONG value) = 0;
    virtual HRESULT ReadString(DWORD id, WCHAR* buffer, ULONG size) = 0;
};

class IEnumWiaItem2;

// A WIA 2.0 item: its type, its root and its children.
class IWiaItem2 : public IUnknown {
public:
    virtual HRESULT GetItemType(LONG* type) = 0;
    virtual HRESULT GetRootItem(IWiaItem2** root) = 0;
    virtual HRESULT EnumChildItems(IEnumWiaItem2** children) = 0;
};

class IEnumWiaItem2 : public IUnknown {
public:
    // Up to `count` further items (each with a reference for the caller);
    // S_FALSE when fewer were left.
    virtual HRESULT Next(ULONG count, IWiaItem2** items, ULONG* fetched) = 0;
    virtual HRESULT GetCount(ULONG* count) = 0;
};

class IShellExtInit : public IUnknown {
public:
    virtual HRESULT Initialize(const void* folder, IDataObject* data, void* key) = 0;
};

class IShellPropSheetExt : public IUnknown {
public:
    virtual HRESULT AddPages(LPFNADDPROPSHEETPAGE addPage, LPARAM data) = 0;
    virtual HRESULT ReplacePage(UINT pageId, LPFNADDPROPSHEETPAGE replace, LPARAM data) = 0;
};

class IWiaUIExtension : public IUnknown {
public:
    virtual HRESULT DeviceDialog(void* dialogData) = 0;
    virtual HRESULT GetDeviceIcon(const WCHAR* deviceId, void** icon, ULONG size) = 0;
    virtual HRESULT GetDeviceBitmapLogo(const WCHAR* deviceId, void** bitmap, ULONG maxWidth, ULONG maxHeight) = 0;
};

// The context-menu face of a shell extension. The host hands QueryContextMenu
// the menu to fill (platform/ui/Menu.h) and InvokeCommand the chosen item's
// offset from the first command id in the verb field.
struct HMENU__;
using HMENU = HMENU__*;

struct CMINVOKECOMMANDINFO {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    const char* lpVerb;  // the item's offset when its high bits are 0
    const char* lpParameters;
    const char* lpDirectory;
    int nShow;
    DWORD dwHotKey;
    void* hIcon;
};

// GetCommandString's kinds: the verb as ANSI or wide text, and the
// validation forms that only ask whether the item exists.
inline constexpr UINT GCS_VERBA = 0;
inline constexpr UINT GCS_VALIDATEA = 2;
inline constexpr UINT GCS_VERBW = 4;
inline constexpr UINT GCS_VALIDATEW = 6;

class IContextMenu : public IUnknown {
public:
    virtual HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT flags) = 0;
    virtual HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) = 0;
    virtual HRESULT GetCommandString(UINT_PTR idCmd, UINT flags, UINT* reserved, char* name, UINT size) = 0;
};

}  // namespace plat
