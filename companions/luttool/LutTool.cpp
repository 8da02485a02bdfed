// The five exports of luttool and the set-up that every call repeats: the
// settings file QELED.INI (as installed beside the library, and the user's
// own under the state root), the help file beside the library, the language
// resource library, and the sample picture the call names.
#include "companions/luttool/DropoutDlg.h"
#include "companions/luttool/LibraryState.h"
#include "companions/luttool/LutFile.h"
#include "companions/luttool/LutToolApi.h"
#include "companions/luttool/LutUtil.h"

#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/config/FileStore.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#define LUTTOOL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr char kSettingsFile[] = "QELED.INI";
constexpr char kHelpFile[] = "kvrtw32.chm";
constexpr char kSection[] = "common";

// The settings as installed beside the library: read, never written (the
// installation folder is not the user's to write).
std::string InstalledSettingsPath() { return plat::JoinPath(plat::ThisModuleFolder(), kSettingsFile); }

// The user's settings under the state root, where the library keeps the
// pictures last used; with `create` its folder is made when missing.
std::string UserSettingsPath(bool create = false) {
    const std::string folder =
        plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::RoamingAppData), "Korvane/luttool");
    if (create) plat::CreateDirectories(folder);
    return plat::JoinPath(folder, kSettingsFile);
}

// A value of section "common": the user's own when the key is there, else
// the installed one, else "". At most size - 1 characters.
std::string ReadSetting(const char* key, size_t size) {
    std::string value(size, '\0');
    for (const std::string& file : {UserSettingsPath(), InstalledSettingsPath()}) {
        // A default no value can have tells a missing key from an empty one.
        const DWORD n = plat::GetPrivateProfileString(kSection, key, "\n", value.data(), static_cast<DWORD>(size),
                                                      file.c_str());
        if (!(n == 1 && value[0] == '\n')) return value.substr(0, n);
    }
    return {};
}

bool EqualsNoCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// The first resource library "QELED*<last two>" in the folder (any library
// of the same primary language).
plat::HMODULE LoadSameLanguageResources(const std::string& folder, const std::string& code) {
    const std::string tail = Upper(code.size() >= 2 ? code.substr(code.size() - 2) : code) + ".SO";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = Upper(entry.path().filename().string());
        if (name.size() >= 5 + tail.size() && name.rfind("QELED", 0) == 0 &&
            name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
            if (plat::HMODULE m = plat::LoadLibraryA(entry.path().string().c_str())) return m;
        }
    }
    return nullptr;
}

// The set-up at the start of every qelet_Execute* call.
void PrepareLibraryCall() {
    LibraryState& state = LutLibraryState();
    const std::string folder = plat::ThisModuleFolder();
    std::string code = ReadSetting("PageCode", 5);
    if (code.empty()) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(plat::GetUserDefaultLangID()));
        code = hex;
    }
    plat::HMODULE resources =
        plat::LoadLibraryA(plat::JoinPath(folder, "QELED" + code + ".DLL").c_str());
    if (!resources) resources = LoadSameLanguageResources(folder, code);
    state.resources = resources;
    state.rightToLeft = resources && (std::strtoul(code.c_str(), nullptr, 16) & 0x3FF) == 1;
    const std::string help = plat::JoinPath(folder, kHelpFile);
    state.helpFilePresent = plat::FileExists(help);
    state.helpPath = state.helpFilePresent ? help : std::string();
}

std::string RecordText(const char* field) { return std::string(field, strnlen(field, 260)); }

// The call's colour count: 1 to 3, and 1 for a record of another size.
int ColourCount(const LutCallRecord& record) {
    const int count = record.size == kLutCallRecordSize ? record.colourCount : 1;
    return count >= 1 && count <= kLutColours ? count : 1;
}

// The sample picture of a picture source and the settings key it belongs to.
std::string ResolvePicture(const std::string& source, std::string* key) {
    *key = "sample";
    const bool fromIni = source.empty() || (source.size() >= 4 && EqualsNoCase(source.substr(0, 4), "ini:"));
    if (!fromIni) return source;
    if (EqualsNoCase(source, "ini:2")) *key = "sample2";
    if (EqualsNoCase(source, "ini:3")) *key = "sample3";
    return ReadSetting(key->c_str(), 260);
}

// Runs the dialog over the block's colours (or the defaults). False when
// the user cancelled or no window can be shown; on true the block holds the
// tabs' colours and their table, and *picture the picture shown last.
bool RunDialog(int count, const LutBlock* colours, const std::string& picturePath, LutBlock* out,
               std::string* picture) {
    if (!plat::PrepareWidgetThread()) return false;
    CDropoutDlg dlg(count);
    dlg.ApplyLutParams(colours);
    dlg.SetPicturePath(picturePath);
    if (dlg.DoModal() != plat::IDOK) return false;
    dlg.BuildLutFromDialog(out);
    if (picture) *picture = dlg.PicturePath();
    return true;
}

// The table built silently from the colours the tabs would hold.
void BuildSilently(int count, const LutBlock* colours, LutBlock* out) {
    LUT_PARAM params[kLutColours];
    DialogTabColours(colours, count, params);
    std::memcpy(out->params, params, sizeof(LUT_PARAM) * count);
    CLUTUtil().BuildLut(out->table, out->params, count);
}

bool LutParamsDiffer(const LutBlock& a, const LutBlock& b) {
    for (int i = 0; i < kLutColours; ++i) {
        const LUT_PARAM &p = a.params[i], &q = b.params[i];
        if (p.red != q.red || p.blue != q.blue || p.green != q.green || p.priorityBlack != q.priorityBlack ||
            p.sensitivity != q.sensitivity || p.dropout != q.dropout)
            return true;
    }
    return false;
}

// Clears the operation-panel flag on every way out of qelet_Execute2.
struct OperationPanelScope {
    OperationPanelScope() { LutLibraryState().operationPanel = true; }
    ~OperationPanelScope() { LutLibraryState().operationPanel = false; }
};

// The block calls: the dialog always for the panel, by the show flag
// otherwise. Result 0 or 1 as the export gives it, or -2.
int ExecuteOnBlock(const LutCallHeader* header, LutBlock* block, bool panel) {
    PrepareLibraryCall();
    if (!header || header->kind != 1 || !header->record || !block) return kLutResultCancelled;
    const LutCallRecord& record = *header->record;
    const int count = ColourCount(record);
    std::string key;
    const std::string picture = ResolvePicture(RecordText(record.pictureSource), &key);
    LutBlock work = *block;
    work.params[0].dropout = 1;
    if (panel || record.showDialog) {
        if (!RunDialog(count, &work, picture, &work, nullptr)) return kLutResultCancelled;
    } else {
        BuildSilently(count, &work, &work);
    }
    if (panel) {
        if (!LutParamsDiffer(*block, work)) return kLutResultDone;
        *block = work;
        return kLutResultChanged;
    }
    *block = work;
    return kLutResultDone;
}

}  // namespace

LUTTOOL_EXPORT int qelet_GetID() { return 0; }

LUTTOOL_EXPORT const char* qelet_GetVersion() {
    static char version[16];
    std::snprintf(version, sizeof version, "%u.%u", 101u, 0u);
    return version;
}

LUTTOOL_EXPORT int qelet_Execute(const LutCallHeader* header, uint32_t) {
    PrepareLibraryCall();
    if (!header || header->kind != 1 || !header->record) return kLutResultCancelled;
    const LutCallRecord& record = *header->record;
    const int count = ColourCount(record);
    const std::string lutFile = RecordText(record.lutFile);
    std::string key;
    const std::string picture = ResolvePicture(RecordText(record.pictureSource), &key);
    LutBlock work{};
    const int read = ReadLutFile(lutFile, &work);
    // A file that is there but does not hold a table (or cannot be read) is
    // reported as it is, never replaced by the default table: only a missing
    // file is made anew.
    if (read == kLutReadMalformed && plat::config::PathEntryExists(lutFile)) return kLutReadMalformed;
    work.params[0].dropout = 1;
    const LutBlock* colours = read == kLutReadComplete ? &work : nullptr;
    std::string shown = picture;
    if (record.showDialog) {
        if (!RunDialog(count, colours, picture, &work, &shown)) return kLutResultCancelled;
    } else {
        BuildSilently(count, colours, &work);
    }
    if (!WriteLutFile(lutFile, work, static_cast<uint16_t>(count))) {
        // The caller takes 0 as "the file holds the table": a file that was
        // not written never answers 0.
        return read != kLutReadComplete ? read : kLutReadMalformed;
    }
    plat::WritePrivateProfileString(kSection, key.c_str(), shown.c_str(), UserSettingsPath(true).c_str());
    return kLutResultDone;
}

LUTTOOL_EXPORT int qelet_Execute2(const LutCallHeader* header, uint32_t, LutBlock* block) {
    OperationPanelScope panel;
    return ExecuteOnBlock(header, block, true);
}

LUTTOOL_EXPORT int qelet_ExecuteEx(const LutCallHeader* header, uint32_t, LutBlock* block) {
    return ExecuteOnBlock(header, block, false);
}
