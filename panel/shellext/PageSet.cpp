/*
 * Keeps the single page set that the device pages share, with one record for each of four page
 * kinds, and controls how long the device behind them stays open. InitDeviceAccess creates the
 * registry helper and the STI context and finds the device type in the model table.
 * PreparePageDevice hands the pointers to the records, and RunDeviceCheck turns type and online
 * status into deviceState, which decides whether a page may use the device and which warning
 * appears. ReleaseStiDevice undoes the set-up and marks it as needed again for a page that starts
 * later.
 */
#include "panel/shellext/PageSet.h"

#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/builds/LaterBuild.h"
#include "panel/shellext/builds/LaterDeviceInfo.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Text.h"
#include "platform/sti/Sti.h"
#include "platform/ui/MessageBox.h"

#include <strings.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace shellext {
namespace {

// The values follow the order of PageSet's fields, so a field added or moved there shifts their
// meaning here.
PageSet g_pageSet = {{}, nullptr, nullptr, nullptr, nullptr, 0, -1, 0, 1, 1};
PageRecord g_pages[4] = {};

// The module's string table.
const std::map<UINT, const char*>& StringTable() {
    // Built on the first call and kept until the program ends, so text pointers that ModuleString
    // hands out from it stay valid.
    static const std::map<UINT, const char*> table = {
        {100, "zorqext"},
        {1401, "Write to EEPROM\nOK?"},
        {1402, "Attention"},
        {1405, "Specified device can't use now.\nCheck device power-on, or is used by other application."},
        {2089, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\UserSet"},
        {2090, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\UserSet\\LampTimer"},
        {2092, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\UserSet\\Diagnosis"},
        {2502, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Log"},
        {2516, "Installed this driver for this scanner is too old to support this function .\n"
               "Please update the mini-driver at first."},
        {2517, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Maintenance\\Pick"},
        {2518, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Maintenance\\Pad"},
        {2519, "SOFTWARE\\Korvane\\Korvane TWAIN32\\Maintenance\\Pick"},
        {2520, "SOFTWARE\\Korvane\\Korvane TWAIN32\\Maintenance\\Pad"},
        {2510, "Pick Roller :"},
        {2511, "Pad :"},
        {2526, "Power saving:"},
        {4005, "Brake Roller:"},
        {4000, "Zorqacmgr..."},
        // The About page.
        {2500, "KVRTWAIN.URL"},
        {2501, "https://www.korvane.example/support/"},
        // The Diagnosis page.
        {1100, "NO SENSE"},
        {1101, "JAM"},
        {1102, "ADF cover open"},
        {1103, "ADF empty"},
        {1104, "ADF sprt"},
        {1105, "ADF hopper open"},
        {1106, "ADF setup miss"},
        {1107, "Endorser headcheck"},
        {1151, "Blown carrier fuse"},
        {1152, "Blown heater fuse"},
        {1153, "Blown ADF fuse"},
        {1154, "Transporting trouble"},
        {1155, "Abnormal loghtdose"},
        {1156, "Image transfer err"},
        {1201, "Invalid command"},
        {1202, "Invalid CDB field"},
        {1203, "Unsupported LUN"},
        {1204, "Invalid parameter"},
        {1205, "Command sequence"},
        {1206, "Message err"},
        {1207, "Wrong window combination"},
        {1208, "No paper on ADF"},
        {1209, "Device I/O error"},
        {1210, "Device is not found"},
        {1211, "Hardware error"},
        {1212, "Illegal request"},
        {1213, "Device busy"},
        {1214, "Unknown Error"},
        {1301, "OK."},
        {1302, "NG."},
        {1303, "General failure.\r\nAbort diagnostic."},
        {1304, "Result"},
        {1305, "Scanner device detected next hardware error."},
        {1306, "Hardware error not detected."},
        {1307, "not diagnosis yet."},
        {1308, "last diagnosis date: "},
        {1309, "Contact hardware administrator or user support."},
        {1310, "Diagnostic one more time, after removed paper on ADF."},
        // The setting dialogs.
        {1500, "ADF"},
        {1501, "ADF(front)"},
        {1502, "ADF(back)"},
        {1503, "Flat bed"},
        {2503, "Disable"},
        {2504, "Level 1"},
        {2505, "Level 2"},
        {2506, "Level 3"},
        {2514, "Can not find the specified folder. \nCheck if the specified path is correct."},
        {2527, "&Power Control"},
        {2528, "&Multi feed"},
        // The Device Info page's labels and values.
        {2000, "Vendor Identification"},
        {2001, "Product Identification"},
        {2002, "Product Revision"},
        {2003, "Basic X Resolution"},
        {2004, "Basic Y Resolution"},
        {2005, "Maximum X Resolution"},
        {2006, "Maximum Y Resolution"},
        {2007, "Minimum X Resolution"},
        {2008, "Minimum Y Resolution"},
        {2010, "Window Width"},
        {2011, "Window Length"},
        {2013, "Black and White Support"},
        {2014, "Dither/Halftone Support"},
        {2015, "Gray Scale Support"},
        {2016, "RGB Color Support"},
        {2017, "Operator Panel"},
        {2018, "Duplex"},
        {2019, "Transparency"},
        {2020, "Flatbed"},
        {2021, "Automatic Document Feeder"},
        {2022, "Buffering Capability"},
        {2023, "Brightness Steps"},
        {2024, "Threshold Steps"},
        {2025, "Contrast Steps"},
        {2026, "Number Of Resident Dither"},
        {2027, "Number Of Registable Dither"},
        {2028, "Number Of Resident Gamma Function"},
        {2029, "Number Of Registable Gamma Function"},
        {2030, "Reverse Image Format"},
        {2031, "Dynamic Threshold"},
        {2032, "Simplified TVQ"},
        {2033, "Outline Extract"},
        {2034, "Image Emphasis"},
        {2035, "Automatic Separation"},
        {2036, "Mirror Image"},
        {2037, "White Level Follower"},
        {2038, "Sub Window"},
        {2039, "Error Diffusion"},
        {2041, "Endorser"},
        {2042, "Maximum Endorser Identifiers"},
        {2044, "On Board IPC"},
        {2045, "Interface"},
        {2046, "Electrical Endorser"},
        {2047, "Miscellaneous"},
        {2048, "Sleep Mode"},
        {2049, "White/Black Back Ground Switch-able"},
        {2050, "Multifeed Detection"},
        {2051, "Dropout Color"},
        {2052, "Buffered Scan"},
        {2053, "Blank Page Detection"},
        {2054, "Page End Detection"},
        {2055, "Batch Detection"},
        {2056, "Skew Detection"},
        {2057, "Selective Edge Emphasis"},
        {2058, "MH"},
        {2059, "MR"},
        {2060, "MMR"},
        {2061, "JBIG"},
        {2062, "JPEG Base Line System"},
        {2063, "JPEG Extended System"},
        {2064, "JPEG Independent Function"},
        {2065, "Mechanical Endorser"},
        {2066, "Stamper"},
        {2067, "Function"},
        {2068, "Support"},
        {2069, "Yes"},
        {2070, "No"},
        {2071, "Yes (IPC2/IPC2d)"},
        {2072, "Yes (IPC3/IPC3d)"},
        {2073, "dpi"},
        {2074, "Steps"},
        {2075, "Standard Information"},
        {2076, "Scanning Area"},
        {2077, "Video Output"},
        {2078, "Physical Function"},
        {2079, "Imaging"},
        {2081, "Compression Function"},
        {2084, "Max Paper Size"},
        {2085, "A3/Double Letter Size"},
        {2086, "A4/Legal Size"},
        {2087, "SCSI"},
        {2088, "SCSI-I/SCSI-II"},
        {2091, "Yes (IPC4/IPC4d)"},
        {2093, "Long Paper Scanning"},
        {2094, "pixel"},
        {2098, "Calibration"},
        {2099, "USB"},
        {2100, "Initial Use"},
        {2101, "Serial Number"},
        {2202, "Currently connected interface"},
        {2203, "SCSI"},
        {2204, "USB 1.1"},
        {2205, "USB 2.0"},
        {2513, "Use LUT"},
        {2521, "SCSI/USB"},
        {3000, "Firmware Version (SDC)"},
        {3001, "Firmware Version (MDC)"},
        {3002, "Endorser Firmware Version"},
        {3003, "Scanner Memory"},
        {3004, "Serial No."},
        {4018, "A6"},
        {4019, "Automatic size detect option"},
        {4003, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Maintenance\\BrakeRoller"},
        {4004, "SOFTWARE\\Korvane\\Korvane TWAIN32\\Maintenance\\BrakeRoller"},
    };
    return table;
}

// The simulated family's models and their device types.
#define ROW(product, library, type) {7, "KORVANE", sizeof(product) - 1, product, library, type}
// A row's index matters as well as its content, since LookupDeviceType reports it, and the row
// with vendor length 0 ends the search. 7 is the length of KORVANE, and sizeof minus 1 leaves out
// the terminating zero, so "SIMSCAN DX100" gets 13.
const ModelTableRow kModelTable[] = {
    ROW("SIMSCAN DX100", "dulvacap.dll", 13),
    ROW("SIMSCAN DX110", "dulvacap.dll", 16),
    ROW("SIMSCAN DX200", "dulvacap.dll", 6),
    ROW("SIMSCAN DX210", "dulvacap.dll", 9),
    ROW("SIMSCAN DV100", "dulvacap.dll", 8),
    ROW("SIMSCAN RK100", "raskocap.dll", 10),
    ROW("SIMSCAN VM100", "vemorcap.dll", 15),
    ROW("SIMSCAN PN100", "pirnocap.dll", 17),
    ROW("SIMSCAN GT100", "galetcap.dll", 20),
    ROW("SIMSCAN HK100", "heskocap.dll", 19),
    ROW("SIMSCAN JV100", "jorvacap.dll", 5),
    ROW("Yorbel 6050", "dulvacap.dll", 8),
    ROW("Resma 3010", "dulvacap.dll", 13),
    ROW("Ganter 2100", "galetcap.dll", 14),
    ROW("Hobrin 3100", "heskocap.dll", 14),
    {0, nullptr, 0, nullptr, nullptr, 0},
};
#undef ROW

// The limit counts UTF-16 units before the conversion, so the UTF-8 result can be longer when the
// text is not plain ASCII. Null gives an empty string.
std::string Narrow(const WCHAR* text, size_t max) {
    if (!text) return {};
    std::u16string w(text);
    if (w.size() > max) w.resize(max);
    return plat::Utf16ToUtf8(w);
}

void ShowWarning(plat::HWND owner, UINT textId) {
    // The buffers start as zeros and strncpy gets one less than their size, so even a text that
    // fills them stays terminated. The caption is cut at 31 characters, the text at 127.
    char caption[32] = {}, text[128] = {};
    std::strncpy(caption, ModuleString(1402), sizeof caption - 1);
    std::strncpy(text, ModuleString(textId), sizeof text - 1);
    plat::MessageBoxA(owner, text, caption, plat::MB_OK | plat::MB_ICONWARNING);
}

// The captions of the device pages' templates.
const char* TemplateCaption(UINT templateId) {
    switch (templateId) {
    case 1021: return "Diagnosis";
    case 1023: return "Device Info";
    case 1027: return "Device Set";
    case 103: return "About";
    default: return nullptr;
    }
}

// The records hold plain copies, so this must run again whenever the set's pointers change; after
// a release it replaces pointers to deleted objects with null.
void CopyPointersToRecords() {
    for (PageRecord& r : g_pages) {
        r.regHelper = g_pageSet.regHelper;
        r.sti = g_pageSet.sti;
    }
}

}  // namespace

PageSet& ThePageSet() { return g_pageSet; }
// Kinds count from 1, so the four records serve kinds 1 to 4.
PageRecord& PageRecordOf(DevicePageKind kind) { return g_pages[kind - 1]; }
const ModelTableRow* ModelTable() {
    // A later build brings its own table and skips the type filter below.
    if (const LaterBuild* later = TheLaterBuild()) return LaterModelTable(*later);
    // The rows keep their places in every build (the capability table
    // follows them); a row of a type the build does not list is a row
    // without a type, so its device counts as unlisted.
    static const BuildProfile* built = nullptr;
    static std::vector<ModelTableRow> rows;
    // The filtered copy is made once per build profile, recognised by its address. When the
    // profile changes, the rows behind a pointer returned earlier change with it.
    if (built != &TheBuild()) {
        // Starting again from the full constant table restores types that the filter for the
        // previous profile had set to 0; the closing row is copied with the rest.
        rows.assign(std::begin(kModelTable), std::end(kModelTable));
        for (ModelTableRow& r : rows)
            if (r.vendorLength != 0 && !InSet(TheBuild().tableTypes, r.type)) r.type = 0;
        built = &TheBuild();
    }
    return rows.data();
}

// A later build's own text wins over the table. An unknown id gives an empty string, never null,
// so callers copy the result without a check.
const char* ModuleString(UINT id) {
    if (const char* own = LaterBuildString(id)) return own;
    const auto& t = StringTable();
    const auto it = t.find(id);
    return it == t.end() ? "" : it->second;
}

// Returns the number of characters copied, not the full length: a buffer of 4 takes "ADF(front)"
// as "ADF" and gives 3. A null buffer or a size below 1 gives 0.
int LoadResString(const PageRecord*, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::strncpy(buffer, ModuleString(id), static_cast<size_t>(size) - 1);
    // With a text that fills the space, strncpy writes no terminator itself, so the strlen below
    // depends on this line.
    buffer[size - 1] = 0;
    return static_cast<int>(std::strlen(buffer));
}

// Returns 1 whenever the device information could be read, even for a model that is not in the
// table; that case shows as the build's unlisted type with row -1. On 0 the outputs keep their old
// values.
int LookupDeviceType(StiDeviceContext* sti, DeviceType* type, int32_t* row) {
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    if (!sti || !GetStiDeviceInfo(sti, &info) || !info) return 0;
    const std::string vendor = Narrow(info->pszVendorDescription, 64);
    const std::string product = Narrow(info->pszDeviceDescription, 64);
    DeviceType t = TheBuild().unlistedType;
    int32_t index = -1;
    const ModelTableRow* table = ModelTable();
    for (int32_t i = 0; table[i].vendorLength != 0; ++i) {
        const ModelTableRow& r = table[i];
        if (strcasecmp(r.vendor, vendor.c_str()) == 0 && strcasecmp(r.product, product.c_str()) == 0) {
            // A matching row ends the search even if its type is 0; the device then keeps the
            // unlisted type and row -1.
            if (r.type != 0) {
                t = r.type;
                index = i;
            }
            break;
        }
    }
    if (type) *type = t;
    if (row) *row = index;
    return 1;
}

int IsWindowsNT() { return 1; }  // this platform stands for the NT family

int IsUserInBuiltinGroup(DWORD relativeId) {
    // The administrators' group is the one this platform knows.
    return relativeId == 544 && plat::IsProcessAdministrator() ? 1 : 0;
}

// Creates only what is missing, so a repeated call keeps the existing objects.
int InitDeviceAccess() {
    PageSet& s = g_pageSet;
    if (!s.regHelper) {
        s.regHelper = new RegKeyHelper();
        s.regHelper->Init(s.resourceModule);
    }
    if (!s.sti) {
        s.sti = new StiDeviceContext();
        QueryStiDeviceInfo(s.sti, s.deviceName);
    }
    // A failed lookup leaves the type at 0, so the next call tries again. ReleaseStiDevice also
    // returns it to 0, which makes the next device be looked up afresh.
    if (s.deviceType == 0) LookupDeviceType(s.sti, &s.deviceType, &s.modelRow);
    s.adminFlag = IsWindowsNT() ? IsUserInBuiltinGroup(544) : 1;
    s.setupNeededFlag = 0;
    return IsWindowsNT();
}

// Sets a state only for a problem; a device that passes leaves deviceState as it was. State 2 is
// assigned later and so replaces 1: an offline device of type 5 ends with 2.
void RunDeviceCheck() {
    PageSet& s = g_pageSet;
    const DeviceType t = s.deviceType;
    if (t == 0 || t == 4 || t == 5 || t == TheBuild().unlistedType) s.deviceState = 1;
    if (!CreateStiDevice(s.sti)) {
        s.deviceState = 2;
        return;
    }
    plat::STI_DEVICE_STATUS status{};
    // STI expects the size of the structure to be filled in before the call: six 4-byte fields
    // make 24.
    status.dwSize = 24;
    status.StatusMask = plat::STI_DEVSTATUS_ONLINE_STATE;
    const int ok = GetStiDeviceStatus(s.sti, &status);
    SetDeviceEscapeFlag(s.sti, 0);
    SetDeviceEscapeValue(s.sti, 0);
    // A failed query counts the same as a clear online bit.
    if (!ok || !(status.dwOnlineState & 1)) s.deviceState = 2;
}

// Returns 1 only with deviceState 0. Otherwise it calls ShowDeviceStateMessage and returns 0, even
// where that shows nothing, as for page kind 1 in state 2.
int PreparePageDevice(PageRecord*, int pageKind, plat::HWND pageWindow) {
    PageSet& s = g_pageSet;
    if (s.setupNeededFlag) {
        if (!s.sti) InitDeviceAccess();  // a page that starts after the set was released
        // Comes after InitDeviceAccess, which may just have created the objects; any earlier, the
        // records would receive the old null pointers.
        CopyPointersToRecords();
        RunDeviceCheck();
    }
    // Asked on every call, not only after a set-up, and it replaces whatever state was found
    // before.
    if (IsScannerHeldByDriver()) s.deviceState = 2;
    if (s.deviceState == 0) return 1;
    ShowDeviceStateMessage(pageWindow, pageKind);  // the host gives pages no parent of their own
    return 0;
}

// Returns the state whether or not a message appeared. State 1 warns on page kinds 1 to 3, state 2
// on kinds 2 and 3 only.
int ShowDeviceStateMessage(plat::HWND owner, int pageKind) {
    const DeviceState state = g_pageSet.deviceState;
    if (state == 1 && pageKind >= 1 && pageKind <= 3) ShowWarning(owner, 2516);
    else if (state == 2 && (pageKind == 2 || pageKind == 3)) ShowWarning(owner, 1405);
    else if (state == 3) ShowWarning(owner, 1405);  // a page asked the sheet to close: every page says so
    return static_cast<int>(state);
}

// Asks the device anew and leaves deviceState alone. The record's context is used if it has one,
// else the set's.
int CheckDeviceOnline(PageRecord* record, plat::HWND window) {
    StiDeviceContext* sti = record && record->sti ? record->sti : g_pageSet.sti;
    plat::STI_DEVICE_STATUS status{};
    status.dwSize = 24;
    status.StatusMask = plat::STI_DEVSTATUS_ONLINE_STATE;
    if (GetStiDeviceStatus(sti, &status) && (status.dwOnlineState & 1)) return 1;
    ShowWarning(window, 1405);
    return 0;
}

void ReleaseStiDevice() {
    PageSet& s = g_pageSet;
    // A sheet a page asked to close keeps its device until the next page ends.
    if (s.deviceState == 3) {
        // Using up state 3 here lets the next call do the full release.
        s.deviceState = 0;
        return;
    }
    if (s.sti) {
        SetDeviceEscapeFlag(s.sti, 1);
        // The order runs from the inside out: the device object, the STI instance, the context and
        // last the memory, since the calls before the delete still take s.sti.
        ReleaseStiDeviceObject(s.sti);
        CloseStiInstance(s.sti);
        CloseStiContext(s.sti);
        delete s.sti;
        s.sti = nullptr;
        s.deviceName[0] = 0;
    }
    if (s.regHelper) {
        s.regHelper->Close();
        delete s.regHelper;
        s.regHelper = nullptr;
    }
    CopyPointersToRecords();
    // Type 0 makes InitDeviceAccess look the model up again, and setupNeededFlag below makes
    // PreparePageDevice repeat the set-up and the check for the next page.
    s.deviceType = 0;
    s.modelRow = -1;
    s.setupNeededFlag = 1;
    s.deviceState = 0;
}

plat::HPROPSHEETPAGE CreatePageFromTemplate(PageRecord* record, plat::HINSTANCE__* resourceModule, UINT templateId,
                                            plat::DLGPROC proc, LPARAM lParam) {
    if (!record) return nullptr;
    // The description is stored in the record, so what the created page was given by address lasts
    // as long as the record and not just for this call.
    record->page = plat::PROPSHEETPAGE{88, 0, resourceModule, templateId, proc, lParam, TemplateCaption(templateId)};
    record->resourceModule = resourceModule;
    return plat::CreatePropertySheetPage(&record->page);
}

plat::HINSTANCE__* LoadLanguageResourceDll(RegKeyHelper* helper) {
    // Language modules carry their own string tables; none ships with this
    // package, and a named one that exists is not read yet: the own module
    // serves.
    char path[261] = {};
    // Without a helper the registry is not asked; the result is null either way.
    if (helper) helper->QueryString(2089, "CplLanguage", path, sizeof path);
    return nullptr;
}

}  // namespace shellext
