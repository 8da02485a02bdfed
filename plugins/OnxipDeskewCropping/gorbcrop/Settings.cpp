/*
 * Reads the engine's tuning values from three settings files and writes the learned duplex gaps
 * back to one of them. The paths of Gorb.ini and the per-user file are held in file-wide strings,
 * filled on first use or by an explicit set call, and later reads use them until they are set
 * again. The values themselves are not cached, so every read goes back to the file.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"

namespace gorbcrop {

namespace {

constexpr const char kSection[] = "GorbCrop";
// The still-image settings file of the Windows folder, under the name the
// rest of the driver gives it.
constexpr const char kStiIni[] = "kvrtwsti.ini";

std::string g_engineIni;
std::string g_moduleFolder;
std::string g_userIni;

// Makes sure the path exists before the lookup, so the readers built on it need no prior set-up
// call. The cast to a signed value lets a negative entry come through as negative.
int32_t EngineInt(const char* section, const char* key, int32_t fallback) {
    EnsureEngineIniPath();
    return static_cast<int32_t>(plat::GetPrivateProfileIntA(section, key, fallback, g_engineIni.c_str()));
}

// Cuts at the last dot only, so "a.b.dll" gives "a.b"; a name without a dot is used whole.
std::string ModuleBaseName() {
    std::string name = plat::BaseName(plat::ThisModulePath());
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The file value is cut to 16 bits before the sign-bit test, so an entry of -1 becomes 0xFFFF and
// then 0. With the key missing, a search width of 0xFFFF becomes 22, that is 2.2 mm.
uint16_t ResolveSearchValue(uint16_t value, const char* key, int32_t fallback) {
    if (value == 0xFFFF) value = static_cast<uint16_t>(EngineInt("FBCROP", key, fallback));
    return (value & 0x8000) ? 0 : value;
}

}  // namespace

int32_t SetEngineIniPath() { return SetEngineIniPathFrom(plat::ThisModuleFolder()); }

int32_t SetEngineIniPathFrom(const std::string& moduleFolder) {
    g_moduleFolder = moduleFolder;
    g_engineIni = plat::JoinPath(g_moduleFolder, "Gorb.ini");
    return 1;
}

int32_t SetUserIniPath() {
    const std::string roaming = plat::GetSpecialFolder(plat::SpecialFolder::RoamingAppData);
    // Without a roaming folder the file is looked for beside the module.
    const std::string folder = roaming.empty() ? plat::ThisModuleFolder() : plat::JoinPath(roaming, "Korvane/GORB");
    g_userIni = plat::JoinPath(folder, ModuleBaseName() + ".ini");
    return 1;
}

const std::string& EngineIniPath() { return g_engineIni; }
const std::string& EngineModuleFolder() { return g_moduleFolder; }
const std::string& UserIniPath() { return g_userIni; }

void EnsureEngineIniPath() {
    // A path given earlier through SetEngineIniPathFrom is kept, because only an empty one is
    // filled.
    if (g_engineIni.empty()) SetEngineIniPath();
}

int32_t ReadCropErrorMode() { return EngineInt(kSection, "CropErrorMode", 0); }
bool ReadHWEdgeDetection() { return EngineInt(kSection, "HWEdgeDetection", 0) != 0; }
int32_t ReadLightBGLevel() { return EngineInt(kSection, "LightBGLevel", 40); }
int32_t ReadVerticalNoiseW() { return EngineInt(kSection, "VerticalNoiseW", 8); }
int32_t ReadBoundaryMode() { return EngineInt(kSection, "BoundaryMode", 0); }
int32_t ReadForcedHoleRemove() { return EngineInt(kSection, "ForcedHoleRemove", 0); }

// A value of 0 in the first file counts as not set, so it cannot override a non-zero
// BackGroundThreshold. The bare file name, without a folder, is what directs the lookup to the
// Windows folder.
int32_t ReadBackgroundThreshold() {
    const auto crop = static_cast<int32_t>(plat::GetPrivateProfileIntA("Common", "CropBackGroundThreshold", 0, kStiIni));
    return crop != 0 ? crop : EngineInt(kSection, "BackGroundThreshold", 0);
}

void ReadSearchSettings(uint16_t* searchWidth, uint16_t* ignoreLength) {
    *searchWidth = ResolveSearchValue(*searchWidth, "SearchWidth", 22);
    *ignoreLength = ResolveSearchValue(*ignoreLength, "IgnoreLength", 0);
}

void ReadDuplexGaps(DuplexGaps* gaps) {
    // Gaps that were never learned read as 0, which means no shift.
    if (g_userIni.empty()) SetUserIniPath();
    const char* file = g_userIni.c_str();
    gaps->xAB = static_cast<int32_t>(plat::GetPrivateProfileIntA("DUPCROP_U", "GAP_X_AB", 0, file));
    gaps->yAB = static_cast<int32_t>(plat::GetPrivateProfileIntA("DUPCROP_U", "GAP_Y_AB", 0, file));
    gaps->xBA = static_cast<int32_t>(plat::GetPrivateProfileIntA("DUPCROP_U", "GAP_X_BA", 0, file));
    gaps->yBA = static_cast<int32_t>(plat::GetPrivateProfileIntA("DUPCROP_U", "GAP_Y_BA", 0, file));
}

void WriteDuplexGaps(const DuplexGaps& gaps) {
    if (g_userIni.empty()) SetUserIniPath();
    const struct {
        const char* key;
        // The section and key names must stay the same as in ReadDuplexGaps, or written gaps would
        // read back as 0.
        int32_t value;
    } rows[] = {{"GAP_X_AB", gaps.xAB}, {"GAP_Y_AB", gaps.yAB}, {"GAP_X_BA", gaps.xBA}, {"GAP_Y_BA", gaps.yBA}};
    for (const auto& row : rows) {
        const std::string text = std::to_string(row.value);
        plat::WritePrivateProfileStringA("DUPCROP_U", row.key, text.c_str(), g_userIni.c_str());
    }
}

void ReadDuplexSliceSettings(DuplexSliceSettings* s) {
    s->gapSliceX = EngineInt("DUPCROP", "GAP_SLICE_X", 30);
    s->gapSliceY = EngineInt("DUPCROP", "GAP_SLICE_Y", 30);
    s->bigRhGap = EngineInt("DUPCROP", "BIG_RH_GAP", 10);
    s->bigThGap = EngineInt("DUPCROP", "BIG_TH_GAP", 10);
}

// Works out its own Gorb.ini path and ignores the cached one, so SetEngineIniPathFrom has no
// effect on this limit.
int32_t ReadRqmxLimit() {
    constexpr int32_t kDefault = 80;
    plat::HMODULE module = plat::GetModuleHandleA("GorbCrop.dll");
    const std::string folder = module ? plat::DirName(plat::ModuleFileName(module)) : plat::ProgramFolder();
    const std::string file = plat::JoinPath(folder, "Gorb.ini");
    if (!plat::FileExists(file)) return kDefault;
    const auto limit = static_cast<int32_t>(plat::GetPrivateProfileIntA(kSection, "RQMXDefault", kDefault, file.c_str()));
    // Zero and negative entries fall back to 80, so the result is at least 1.
    return limit < 1 ? kDefault : limit;
}

}  // namespace gorbcrop
