// The page set of the 32-bit generation: the device context shared by one
// sheet's pages, the device type from the build's model table, the device
// check at binding and the release at the first page's end.
#include "panel/shellext32/PageSet32.h"

#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext32/Build32.h"
#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Text.h"
#include "platform/module/Module.h"
#include "platform/sti/Sti.h"
#include "platform/ui/MessageBox.h"

#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace shellext32 {
namespace {

// Holds one device context and one registry helper for the whole sheet and copies both pointers
// into the page records. firstPageFlag starts at 1, so the first PreparePageDevice runs
// InitDeviceAccess, which creates both objects and lowers the flag, and then BindPageDevice, which
// tests the device and sets deviceState. Pages that start later reuse that binding.
// ReleaseStiDevice deletes both objects, nulls the copies and raises the flag again, so the next
// page starts from scratch. The text table and the naming of language modules need no bound
// device.
PageSet g_pageSet32 = {nullptr, nullptr, nullptr, nullptr, {}, 0, -1, 0, 1, 0};
PageRecord g_pages32[4] = {};

const std::map<UINT, const char*>& StringTable32() {
    static const std::map<UINT, const char*> table = {
        {1402, "Attention"},
        {1405, "Specified device can't use now.\nCheck device power-on, or is used by other application."},
        {2516, "Installed this driver for this scanner is too old to support this function .\nPlease update the "
               "mini-driver at first."},
        {2089, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\UserSet"},
        {2090, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\UserSet\\LampTimer"},
        {2092, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\UserSet\\Diagnosis"},
        {2502, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Log"},
        {2517, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Maintenance\\Pick"},
        {2518, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Maintenance\\Pad"},
        {2519, "SOFTWARE\\Korvane\\Korvane TWAIN32\\Maintenance\\Pick"},
        {2520, "SOFTWARE\\Korvane\\Korvane TWAIN32\\Maintenance\\Pad"},
        {4003, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Maintenance\\BrakeRoller"},
        {4004, "SOFTWARE\\Korvane\\Korvane TWAIN32\\Maintenance\\BrakeRoller"},
        {2510, "Pick Roller :"},
        {2511, "Pad :"},
        {2512, "Ablation Page Count:"},
        {2526, "Power saving:"},
        {4000, "Zorqacmgr..."},
        {4005, "Brake Roller:"},
        {4018, "Separator Roller :"},
        {4021, "Remaining Ink:"},
        {1401, "Write to EEPROM\nOK?"},
    };
    return table;
}

// The earlier build's texts that differ.
const char* YorbelString32(UINT id) {
    // An empty string here is an answer, not a miss: ModuleString tests the pointer, so 4005, 4018
    // and 4021 stay blank in that build instead of taking the text of the common table. Only
    // nullptr passes the id on to StringTable32.
    switch (id) {
    case 2510: return "Pick Roller Counts:";
    case 2511: return "Pad Counts:";
    case 2512: return "Ablation Page Count:";
    case 4005:
    case 4018:
    case 4021: return "";
    default: return nullptr;
    }
}

// Cuts at max UTF-16 units before the conversion, so the UTF-8 result can hold more than max
// bytes. A null text gives an empty string.
std::string Narrow32(const WCHAR* text, size_t max) {
    if (!text) return {};
    std::u16string w(text);
    if (w.size() > max) w.resize(max);
    return plat::Utf16ToUtf8(w);
}

// Yields null when the query fails, which the four Device... text functions turn into an empty
// string.
plat::STI_DEVICE_INFORMATIONW* Info32() {
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    if (!shellext::GetStiDeviceInfo(g_pageSet32.sti, &info)) return nullptr;
    return info;
}

void ShowWarning32(plat::HWND owner, UINT textId) {
    plat::MessageBoxA(owner, ModuleString(textId), ModuleString(1402), plat::MB_OK | plat::MB_ICONWARNING);
}

const char* TemplateCaption32(UINT templateId) {
    switch (templateId) {
    case 1021: return "Diagnosis";
    case 1023: return "Device Info";
    case 1027: return "Device Set";
    case 103: return "About";
    case 1028: return "Feeder Setting";
    default: return nullptr;
    }
}

}  // namespace

PageSet& ThePageSet() { return g_pageSet32; }
// The kinds run from 1 to 4 and the array from 0 to 3, so kPageAbout (4) is record 3. A new kind
// needs a larger g_pages32 as well.
PageRecord& PageRecordOf(DevicePageKind kind) { return g_pages32[kind - 1]; }

// The result points to a string literal, so callers may keep it and must not free it. An unknown
// id gives "" rather than null, which lets callers pass the result straight on to message boxes
// and labels.
const char* ModuleString(UINT id) {
    if (std::strcmp(TheBuild32().name, "yorbelpanel") == 0)
        if (const char* s = YorbelString32(id)) return s;
    const auto& t = StringTable32();
    const auto it = t.find(id);
    return it == t.end() ? "" : it->second;
}

std::string DeviceVendor() {
    plat::STI_DEVICE_INFORMATIONW* i = Info32();
    return i ? Narrow32(i->pszVendorDescription, 64) : std::string();
}
std::string DeviceProduct() {
    plat::STI_DEVICE_INFORMATIONW* i = Info32();
    return i ? Narrow32(i->pszDeviceDescription, 64) : std::string();
}
std::string DeviceLocalName() {
    plat::STI_DEVICE_INFORMATIONW* i = Info32();
    return i ? Narrow32(i->pszLocalName, 64) : std::string();
}
std::string DevicePortName() {
    plat::STI_DEVICE_INFORMATIONW* i = Info32();
    return i ? Narrow32(i->pszPortName, 64) : std::string();
}
// Case counts here, unlike in LookupDeviceType. A product shorter than the prefix does not match,
// nor does the empty product of a failed query, unless the prefix is empty too.
bool ProductBeginsWith(const char* prefix) {
    return DeviceProduct().compare(0, std::strlen(prefix), prefix) == 0;
}

// Returns 0, with the outputs untouched, only when there is no device information. A device that
// is missing from the table still returns 1, with type 20 (kDeviceTypeUnlisted) and row -1, so
// callers must look at the type to tell whether it was found.
int LookupDeviceType(StiDeviceContext* sti, DeviceType* type, int32_t* row) {
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    if (!sti || !shellext::GetStiDeviceInfo(sti, &info) || !info) return 0;
    const std::string vendor = Narrow32(info->pszVendorDescription, 64);
    const std::string product = Narrow32(info->pszDeviceDescription, 64);
    DeviceType t = kDeviceTypeUnlisted;
    int32_t index = -1;
    const ModelTableRow* table = TheBuild32().modelTable();
    // The loop ends at the row whose vendorLength is 0, so each build's table needs that last row.
    // Rows of type 0 are passed over even when both names match, and the first remaining match
    // wins, so order matters among duplicates.
    for (int32_t i = 0; table[i].vendorLength != 0; ++i) {
        const ModelTableRow& r = table[i];
        if (r.type != 0 && strcasecmp(r.vendor, vendor.c_str()) == 0 && strcasecmp(r.product, product.c_str()) == 0) {
            t = r.type;
            index = i;
            break;
        }
    }
    if (type) *type = t;
    if (row) *row = index;
    return 1;
}

// Can be called again while the sheet is open: existing objects and a known type are kept, while
// the device information and the administrator flag are fetched anew.
int InitDeviceAccess() {
    PageSet& s = g_pageSet32;
    if (!s.regHelper) {
        s.regHelper = new RegKeyHelper();
        s.regHelper->Init(s.resourceModule);
    }
    if (!s.sti) s.sti = new StiDeviceContext();
    shellext::QueryStiDeviceInfo(s.sti, s.deviceName);
    if (s.deviceType == 0) LookupDeviceType(s.sti, &s.deviceType, &s.modelRow);
    // This platform stands for the NT family: the built-in administrators
    // group (relative id 0x220) decides.
    s.adminFlag = plat::IsProcessAdministrator() ? 1 : 0;
    // Lowered so that the following pages skip the binding in PreparePageDevice until the next
    // release.
    s.firstPageFlag = 0;
    return 1;
}

// Expects InitDeviceAccess to have run, since it copies the pointers and reads the type set there.
// It never puts deviceState back to 0; ReleaseStiDevice does that.
void BindPageDevice() {
    PageSet& s = g_pageSet32;
    for (PageRecord& r : g_pages32) {
        r.regHelper = s.regHelper;
        r.sti = s.sti;
    }
    const DeviceType t = s.deviceType;
    // Set before the device is tried, so a later failure replaces 1 with 2. An unlisted device
    // that is also offline therefore ends as unavailable, and the user gets text 1405 instead of
    // 2516.
    if (t == 0 || t == 4 || t == 5 || t == kDeviceTypeUnlisted) s.deviceState = 1;
    if (!shellext::CreateStiDevice(s.sti)) {
        s.deviceState = 2;
        return;
    }
    plat::STI_DEVICE_STATUS status{};
    status.dwSize = 24;
    status.StatusMask = plat::STI_DEVSTATUS_ONLINE_STATE;
    const int ok = shellext::GetStiDeviceStatus(s.sti, &status);
    // Both escape settings are reset whether or not the status query succeeded; the result kept in
    // ok is judged afterwards.
    shellext::SetDeviceEscapeFlag(s.sti, 0);
    shellext::SetDeviceEscapeValue(s.sti, 0);
    if (!ok || !(status.dwOnlineState & 1)) s.deviceState = 2;
}

// Returns 1 only for a usable device. Otherwise it shows the message that fits the page kind and
// returns 0, and the caller should leave the device alone.
int PreparePageDevice(PageRecord*, int pageKind, plat::HWND pageWindow) {
    PageSet& s = g_pageSet32;
    if (s.firstPageFlag) {
        InitDeviceAccess();  // a page that starts after another page's release binds afresh
        BindPageDevice();
    }
    // Asked at every page start, not just at binding, because the driver may have taken the
    // scanner since the first page opened.
    if (shellext::IsScannerHeldByDriver()) s.deviceState = 2;
    if (s.deviceState == 0) return 1;
    ShowDeviceStateMessage(pageWindow, pageKind);
    return 0;
}

// The About page stays silent in every state. The Diagnosis page reports an old mini driver but
// not an unavailable device.
void ShowDeviceStateMessage(plat::HWND owner, int pageKind) {
    const DeviceState state = g_pageSet32.deviceState;
    if (pageKind == kPageAbout) return;
    if (state == 1) ShowWarning32(owner, 2516);
    else if (state == 2 && pageKind != kPageDiagnosis) ShowWarning32(owner, 1405);
}

void ShowDeviceUnavailableMessage(plat::HWND owner) { ShowWarning32(owner, 1405); }

int CheckDeviceOnline(PageRecord* record, plat::HWND owner) {
    // Falls back to the sheet's context when the record is null or has not been bound yet.
    StiDeviceContext* sti = record && record->sti ? record->sti : g_pageSet32.sti;
    plat::STI_DEVICE_STATUS status{};
    status.dwSize = 24;
    status.StatusMask = plat::STI_DEVSTATUS_ONLINE_STATE;
    if (shellext::GetStiDeviceStatus(sti, &status) && (status.dwOnlineState & 1)) return 1;
    // Only warns; deviceState is left as it was, so a caller that wants the sheet to count as
    // unusable must set it, as DeviceSetPage32::Start does.
    ShowWarning32(owner, 1405);
    return 0;
}

// Undoes the binding for the whole sheet, not for one page. The order matters: the escape flag and
// the device object need the context, so they come before CloseStiContext and the delete. When
// called again with both pointers already null, it just writes the same defaults.
void ReleaseStiDevice() {
    PageSet& s = g_pageSet32;
    if (s.sti) {
        shellext::SetDeviceEscapeFlag(s.sti, 1);
        shellext::ReleaseStiDeviceObject(s.sti);
        shellext::CloseStiContext(s.sti);
        delete s.sti;
        s.sti = nullptr;
    }
    // The device name becomes 128 bytes of '0'.
    std::memset(s.deviceName, '0', sizeof s.deviceName);
    if (s.regHelper) {
        s.regHelper->Close();
        delete s.regHelper;
        s.regHelper = nullptr;
    }
    // The records hold plain copies of the deleted pointers, so they are nulled here too;
    // otherwise another page of the sheet would keep dangling ones.
    for (PageRecord& r : g_pages32) {
        r.regHelper = nullptr;
        r.sti = nullptr;
    }
    // Type 0 makes the next InitDeviceAccess look the model up again, and the raised flag makes
    // the next PreparePageDevice call it.
    s.deviceType = 0;
    s.modelRow = -1;
    s.firstPageFlag = 1;
    s.deviceState = 0;
}

plat::HPROPSHEETPAGE CreatePageFromTemplate(PageRecord* record, plat::HINSTANCE__* resourceModule, UINT templateId,
                                            plat::DLGPROC proc, LPARAM lParam) {
    if (!record) return nullptr;
    record->page = plat::PROPSHEETPAGE{48, 0, resourceModule, templateId, proc, lParam, TemplateCaption32(templateId)};
    return plat::CreatePropertySheetPage(&record->page);
}

// For "/opt/vemorpanel.so" and "0409" the result is "/opt/vemorpanel0409.DLL". A dot that stands
// before the last slash belongs to a folder, so "/opt/a.b/panel" has no extension and gives an
// empty string, which the caller takes as nothing to try.
std::string LanguageModulePath(const std::string& modulePath, const char* languageId) {
    // The module's extension (".dll" there, ".so" here) gives way to the
    // language id and ".DLL".
    const size_t slash = modulePath.find_last_of('/');
    const size_t dot = modulePath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return modulePath.substr(0, dot) + languageId + ".DLL";
}

std::string SystemLanguagePattern(const char* languageId) {
    const std::string id = languageId;
    // The last two digits keep the primary language and the asterisk accepts any regional variant:
    // "0409" becomes "*09". "1004" (Chinese, Singapore) is pinned to "0804" (Chinese, PRC), as
    // "*04" would also match Traditional Chinese modules.
    const std::string tail = id == "1004" ? "0804" : "*" + (id.size() >= 2 ? id.substr(id.size() - 2) : id);
    return std::string(TheBuild32().name) + tail + ".DLL";
}

// Tries three places in turn and returns the first module that loads: the registry value, the file
// named after this module, then the system folder if the build allows it. A failed load in the
// first two steps just moves on to the next.
plat::HINSTANCE__* LoadLanguageResourceDll(RegKeyHelper* helper) {
    char path[261] = {};
    if (helper && helper->QueryString(2089, "CplLanguage", path, sizeof path)) {
        // The value names a file; only a plain file name beside this module
        // or a full path is loaded, as a library.
        if (plat::HMODULE m = plat::LoadLibraryA(path)) return reinterpret_cast<plat::HINSTANCE__*>(m);
    }
    char id[8];
    // Four hex digits with leading zeros, since both name builders work on that form: 0x409
    // becomes "0409".
    std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(plat::GetUserDefaultLangID()));
    const std::string own = LanguageModulePath(plat::ThisModulePath(), id);
    if (!own.empty())
        if (plat::HMODULE m = plat::LoadLibraryA(own.c_str())) return reinterpret_cast<plat::HINSTANCE__*>(m);
    if (!TheBuild32().systemLanguageSearch) return nullptr;
    const std::string windows = plat::SystemWindowsFolder();
    const std::string system = windows.empty() ? std::string() : plat::JoinPath(windows, "system32");
    const std::string pattern = SystemLanguagePattern(id);
    DIR* dir = system.empty() ? nullptr : opendir(system.c_str());
    if (!dir) return nullptr;
    std::string found;
    // Takes the first match in directory order, which is not sorted, so with several regional
    // variants present the choice is not fixed. The name is copied because the entry is not valid
    // after closedir.
    while (dirent* e = readdir(dir)) {
        if (fnmatch(pattern.c_str(), e->d_name, 0) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(dir);
    if (found.empty()) return nullptr;
    return reinterpret_cast<plat::HINSTANCE__*>(plat::LoadLibraryA(plat::JoinPath(system, found).c_str()));
}

}  // namespace shellext32
