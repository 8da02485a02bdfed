/*
 * Connects the settings GUI to the data source through one process-wide table of function
 * pointers, which SetSourceFunctions fills and the GUI object calls. The base object keeps the
 * last enable request and a scanning flag, and turns scan, cancel and confirm into calls on that
 * table. The SetCapValue helpers each lay out a container's bytes and pass them to SendCapability,
 * which owns the TWAIN memory for the length of one MSG_SET. The exports pin the library in the
 * process and create or destroy the GUI object on the thread its windows need.
 */
#include "gui/twsourcegui/TwsourceGui.h"

#include "gui/twsourcegui/CommonLibrary.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/WindowThread.h"

#include "platform/base/Paths.h"
#include "platform/kernel/FileMapping.h"
#include "platform/module/Module.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {
// Every pointer is null until SetSourceFunctions runs, so the code here tests an entry before
// calling it.
SourceFunctions g_source{};

// The sample-profile folder below the common application-data folder.
constexpr char kSampleFolder[] = "TWAIN Working Group/Sample2/{BB204DD7-EB53-4978-91F5-DEC087AC584D}/";

// Creates the folder one segment at a time, stopping at the first segment
// that can neither be entered nor created. The process's current folder is
// never changed: other threads of the application rely on it.
void MakeFolderBySegments(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return;
    std::filesystem::path at;
    size_t from = 0;
    // For "/a//b/" the empty first segment sets the root, "a" gives "/a", the doubled slash is
    // skipped and "b" gives "/a/b"; the trailing slash ends the loop.
    while (from < path.size()) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        const std::string segment = path.substr(from, slash - from);
        from = slash + 1;
        if (segment.empty()) {
            if (at.empty()) at = "/";
            continue;
        }
        at /= segment;
        if (std::filesystem::is_directory(at, ec)) continue;
        // The second is_directory test accepts a folder that another process or thread created
        // after the check above.
        if (!std::filesystem::create_directory(at, ec) && !std::filesystem::is_directory(at, ec)) return;
    }
}

// Item type of SetCapValueInt for a GUI-only capability the source keeps no
// container for; 0 for any other.
uint16_t GuiOnlyItemType(uint16_t cap) {
    switch (cap) {
    case 0xB007: case 0xB00B: case 0xB00C: case 0xB00D: return TWTY_BOOL;
    case 0xB010: case 0xB011: return TWTY_UINT32;
    case 0xB006: case 0xB008: case 0xB009: case 0xB00A:
    case 0xB00E: case 0xB00F: case 0xB012: case 0xB013: return TWTY_UINT16;
    // 0 is also the value of TWTY_INT8, so the result alone does not tell an unknown capability
    // from a typed one.
    default: return 0;
    }
}

// ItemType, then the rest of a container's content, little-endian as the
// records lie in memory.
struct Content {
    std::vector<uint8_t> bytes;
    // A null pointer is fine when n is 0, which is how an empty array gets through.
    void Put(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void U16(uint16_t v) { Put(&v, sizeof v); }
    void U32(uint32_t v) { Put(&v, sizeof v); }
    // Appends exactly field bytes, padded with zeros. At most field - 1 characters are copied, so
    // the last byte stays a terminator; field must be at least 1, and null text gives an all-zero
    // field.
    void Text(const char* text, size_t field) {
        std::vector<uint8_t> f(field, 0);
        if (text) std::memcpy(f.data(), text, strnlen(text, field - 1));
        Put(f.data(), f.size());
    }
};

TW_FIX32 ToFix32(float value) {
    if (g_source.floatToFix32) return g_source.floatToFix32(value);
    return TW_FIX32{};
}
}  // namespace

namespace twsourcegui {
const SourceFunctions& Source() { return g_source; }
}  // namespace twsourcegui

// Copies the whole table, so the caller's own may go afterwards. References obtained earlier from
// Source() see the new entries, because they refer to this same object.
void SetSourceFunctions(const SourceFunctions& functions) { g_source = functions; }

// ---- the base object ----

CTWAIN_UI::CTWAIN_UI(CTWAINDS_Vondra* source)
    : m_Source(source), m_ShowUI(0), m_ModalUI(0), m_hParent(nullptr), m_Scanning(false), m_SetupOnly(false),
      m_Indicators(false), m_Environment(0), m_OperationMode(DS_OPERATION_NORMAL) {
    std::string common = plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData);
    // Without a common folder the object is still built; only the sample folder is left out, and a
    // failure to create it is not reported either.
    if (common.empty()) return;
    if (common.back() != '/') common += '/';
    MakeFolderBySegments(common + kSampleFolder);
}

int16_t CTWAIN_UI::DisplayTWAINGUI(TW_USERINTERFACE request, bool setupOnly, bool indicators, int32_t environment) {
    m_ShowUI = static_cast<uint16_t>(request.ShowUI);
    m_ModalUI = static_cast<uint16_t>(request.ModalUI);
    m_hParent = request.hParent;
    m_SetupOnly = setupOnly;
    m_Indicators = indicators;
    m_Environment = environment;
    // Cancel reads this flag: after an enable with ShowUI 0 it stops the source's scan first,
    // otherwise only once Scan has set it.
    m_Scanning = request.ShowUI == 0;
    return 0;
}

// The setup, indicator and environment values stay as they were until the next DisplayTWAINGUI
// overwrites them.
void CTWAIN_UI::DestroyTWAINGUI() {
    m_ShowUI = m_ModalUI = 0;
    m_hParent = nullptr;
    m_Scanning = false;
}

void CTWAIN_UI::UpdateProgress(bool, uint8_t, uint32_t, std::string) {}

void CTWAIN_UI::Scan() {
    // If the scan does not start, the application gets no transfer-ready event and the scanning
    // flag keeps its former value.
    if (!g_source.startScanning || !g_source.startScanning(m_Source)) return;
    m_Scanning = g_source.doXferReadyEvent && g_source.doXferReadyEvent(m_Source);
}

void CTWAIN_UI::Cancel() {
    // Scanning is stopped before the close request goes out, and the request is sent whatever
    // stopScanning answers.
    if (m_Scanning && g_source.stopScanning) g_source.stopScanning(m_Source);
    if (g_source.doCloseDSRequestEvent) g_source.doCloseDSRequestEvent(m_Source);
}

void CTWAIN_UI::SaveA() {
    if (g_source.doCloseDSOkEvent) g_source.doCloseDSOkEvent(m_Source);
}

bool CTWAIN_UI::processEvent(TW_EVENT*) { return false; }

// ---- capability helpers ----

bool CTWAIN_UI::SendCapability(uint16_t cap, uint16_t conType, uint32_t size, const void* content, uint32_t length) {
    const SourceFunctions& s = g_source;
    // All memory functions are required up front, so a container is never allocated that could not
    // be filled or freed later.
    if (!s.datCapability || !s.dsmAlloc || !s.dsmLock || !s.dsmUnlock || !s.dsmFree) return false;
    TW_CAPABILITY capability{cap, conType, s.dsmAlloc(size)};
    if (!capability.hContainer) return false;
    if (void* at = s.dsmLock(capability.hContainer)) {
        // The copy is bounded by the handle's size, whatever length the caller passes.
        std::memcpy(at, content, std::min(length, size));
        s.dsmUnlock(capability.hContainer);
    } else {
        s.dsmFree(capability.hContainer);
        return false;
    }
    // The handle is already unlocked when the source receives it, and this function remains its
    // owner: it frees it on success and on refusal alike.
    const int16_t rc = s.datCapability(m_Source, MSG_SET, &capability, 1);
    s.dsmFree(capability.hContainer);
    // A refused GUI change leaves no condition code for the application.
    if (s.setConditionCode) s.setConditionCode(0);
    return rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS;
}

bool CTWAIN_UI::SetCapValueInt(uint16_t cap, int32_t value) {
    // The source's own item type wins. The test below is >= 0 because 0 is a valid type,
    // TWTY_INT8, and -1 means that there is no container.
    const int32_t own = g_source.capabilityItemType ? g_source.capabilityItemType(m_Source, cap) : -1;
    Content c;
    c.U16(own >= 0 ? static_cast<uint16_t>(own) : GuiOnlyItemType(cap));
    // The value takes four bytes whatever the item type, hence the size 6. With TWTY_UINT16 (4)
    // and value 3 the content is 04 00 03 00 00 00, and a 16-bit reader finds its value in the
    // first two bytes.
    c.U32(static_cast<uint32_t>(value));
    return SendCapability(cap, TWON_ONEVALUE, 6, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
}

bool CTWAIN_UI::SetCapValueFloat(uint16_t cap, float value) {
    Content c;
    c.U16(TWTY_FIX32);
    const TW_FIX32 f = ToFix32(value);
    c.Put(&f, sizeof f);
    return SendCapability(cap, TWON_ONEVALUE, 16, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
}

bool CTWAIN_UI::SetCapValueFrame(uint16_t cap, TW_FRAME frame) {
    Content c;
    c.U16(TWTY_FRAME);
    c.Put(&frame, sizeof frame);
    // 18 is the 2-byte item type plus four TW_FIX32 edges of 4 bytes each.
    return SendCapability(cap, TWON_ONEVALUE, 18, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
}

bool CTWAIN_UI::SetCapValueSTR32(uint16_t cap, const char* text) {
    Content c;
    c.U16(TWTY_STR32);
    c.Text(text, 34);
    // 36 is the 2-byte item type plus the fixed 34-byte string field; a shorter text is padded,
    // not sent shorter.
    return SendCapability(cap, TWON_ONEVALUE, 36, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
}

bool CTWAIN_UI::SetCapValueSTR255(uint16_t cap, const char* text) {
    Content c;
    c.U16(TWTY_STR255);
    c.Text(text, 256);
    return SendCapability(cap, TWON_ONEVALUE, 258, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
}

bool CTWAIN_UI::SetCapValueArray(uint16_t cap, const uint8_t* items, int32_t count) {
    // Null items are accepted only with count 0, which sends an empty list; a negative count would
    // turn into a huge unsigned size.
    if (count < 0 || (count > 0 && !items)) return false;
    Content c;
    c.U16(TWTY_UINT8);
    c.U32(static_cast<uint32_t>(count));
    c.Put(items, static_cast<size_t>(count));
    return SendCapability(cap, TWON_ARRAY, static_cast<uint32_t>(count) + 7, c.bytes.data(),
                          static_cast<uint32_t>(c.bytes.size()));
}

bool CTWAIN_UI::SetCapValueArray(uint16_t cap, const uint16_t* items, int32_t count) {
    if (count < 0 || (count > 0 && !items)) return false;
    Content c;
    c.U16(TWTY_UINT16);
    c.U32(static_cast<uint32_t>(count));
    c.Put(items, 2 * static_cast<size_t>(count));
    // The 6 covers the item type (2) and the item count (4): three items make 2 * 3 + 6 = 12
    // bytes.
    return SendCapability(cap, TWON_ARRAY, 2 * static_cast<uint32_t>(count) + 6, c.bytes.data(),
                          static_cast<uint32_t>(c.bytes.size()));
}

bool CTWAIN_UI::SetCapValueArray(uint16_t cap, const TW_FIX32* items, int32_t count) {
    if (count < 0 || (count > 0 && !items)) return false;
    Content c;
    c.U16(TWTY_FIX32);
    c.U32(static_cast<uint32_t>(count));
    c.Put(items, sizeof(TW_FIX32) * static_cast<size_t>(count));
    // Three items make 4 * 3 + 6 = 18 bytes.
    return SendCapability(cap, TWON_ARRAY, 4 * static_cast<uint32_t>(count) + 6, c.bytes.data(),
                          static_cast<uint32_t>(c.bytes.size()));
}

// ---- exports ----

namespace {
// The pin of this process: the extra module reference and the marker. The
// marker's handle is closed when the library unloads (it stays loaded until
// the process ends), so that the marker goes with it.
struct Pin {
    plat::HMODULE module = nullptr;
    plat::HANDLE marker = nullptr;
    ~Pin() {
        if (marker) plat::CloseHandle(marker);
    }
} g_pin;

// The process id makes the marker separate for each process: process 4321 uses
// "twsourcegui_FileMapping_QtLib4321".
std::string MarkerName() {
    char name[256];
    std::snprintf(name, sizeof name, "twsourcegui_FileMapping_QtLib%d", static_cast<int>(getpid()));
    return name;
}
}  // namespace

extern "C" TWSOURCEGUI_API int loadQtCommonDll() {
    const std::string name = MarkerName();
    // Only the marker's existence counts, so the handle is closed at once; keeping it open would
    // hold the marker alive beyond the pin.
    if (plat::HANDLE existing = plat::OpenFileMapping(plat::FILE_MAP_ALL_ACCESS, plat::FALSE, name.c_str())) {
        plat::CloseHandle(existing);
        return 0;
    }
    // One more reference to this library from the installation folder keeps
    // it and its toolkit loaded for the life of the process: the toolkit
    // cannot be unloaded and loaded again inside one process.
    std::string folder;
    if (!twsourcegui::common::InstallFolder(&folder)) folder.clear();
    const std::string self = folder + "/twsourcegui.dll";
    g_pin.module = plat::LoadLibraryExA(self.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    // Returning before the marker is created is what lets a later call try again.
    if (!g_pin.module) return 0;
    // The one-byte mapping has no file behind it and its content is not used; the handle kept in
    // g_pin holds the name in existence.
    g_pin.marker = plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, 1, name.c_str());
    return 1;
}

extern "C" TWSOURCEGUI_API void unloadQtCommonDll() {
    // The marker goes first, so a later loadQtCommonDll can pin again. Both fields are cleared,
    // which makes a second call do nothing and keeps Pin's destructor from closing the handle
    // twice.
    if (g_pin.marker) plat::CloseHandle(g_pin.marker);
    g_pin.marker = nullptr;
    plat::HMODULE module = g_pin.module;
    g_pin.module = nullptr;
    if (module) plat::FreeLibrary(module);
}

// The GUI object is made and destroyed on the GUI's own window thread when
// its windows run there (QT_UI::Elsewhere).
extern "C" TWSOURCEGUI_API CTWAIN_UI* CreateUI(CTWAINDS_Vondra* source) {
    // The caller needs the pointer, so the result of the window thread's work is handed back here;
    // nothrow new turns lack of memory into null instead of an exception.
    if (QT_UI::Elsewhere())
        return twsourcegui::OnWindowThread([source]() -> CTWAIN_UI* { return new (std::nothrow) QT_UI(source); });
    return new (std::nothrow) QT_UI(source);
}

extern "C" TWSOURCEGUI_API void DestroyUI(CTWAIN_UI* ui) {
    // Null skips the trip to the window thread, and deleting null below does nothing. The cast to
    // QT_UI is needed for its destructor to run, so ui must really be a QT_UI, as CreateUI makes
    // it.
    if (ui && QT_UI::Elsewhere()) return twsourcegui::OnWindowThread([ui] { delete static_cast<QT_UI*>(ui); });
    delete static_cast<QT_UI*>(ui);
}
