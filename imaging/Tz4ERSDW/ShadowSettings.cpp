#include "imaging/Tz4ERSDW/ShadowEraser.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace ersdw {

namespace {

constexpr size_t kPathChars = 260;
char g_settingsPath[kPathChars];

// The library's folder followed by the file name; false when it cannot be
// had (the buffer then keeps what it held).
bool BuildSettingsPath() {
    const std::string folder = plat::ModuleFolderOf(reinterpret_cast<const void*>(&BuildSettingsPath));
    if (folder.empty()) return false;
    const std::string path = folder + "/Tz4ERSDW.INI";
    if (path.size() >= kPathChars) return false;
    std::memcpy(g_settingsPath, path.c_str(), path.size() + 1);
    return true;
}

int32_t Read(const char* section, const char* key, int32_t fallback) {
    if (!g_settingsPath[0]) return fallback;
    return static_cast<int32_t>(plat::GetPrivateProfileIntA(section, key, fallback, g_settingsPath));
}

}  // namespace

ShadowSettings ReadShadowSettings() {
    BuildSettingsPath();
    ShadowSettings s;
    s.searchRange = Read("PRDELSDW", "SEARCH_RANGE", s.searchRange);
    s.existRange = Read("PRDELSDW", "SHADOW_EXIST_RANGE", s.existRange);
    s.lengthMax = Read("PRDELSDW", "SHADOW_LENGTH_MAX", s.lengthMax);
    s.noiseLength = Read("PRDELSDW", "SHADOW_NOISE_LENGTH", s.noiseLength);
    s.jointRate = Read("PRDELSDW", "SHADOW_JOINT_RATE", s.jointRate);
    s.judgeLengthMax = Read("JUDSDW", "SHADOW_LENGTH_MAX", s.judgeLengthMax);
    s.leaveLengthMin = Read("JUDSDW", "SHADOW_LEAVE_LENGTH_MIN", s.leaveLengthMin);
    s.leaveLengthMax = Read("JUDSDW", "SHADOW_LEAVE_LENGTH_MAX", s.leaveLengthMax);
    s.leaveRateBeyondMax = Read("JUDSDW", "SHADOW_LEAVE_RATE_BEYOND_MAX_LENGTH", s.leaveRateBeyondMax);
    s.leaveRateBeyondExist = Read("JUDSDW", "SHADOW_LEAVE_RATE_BEYOND_EXIST_RANGE", s.leaveRateBeyondExist);
    // Both straightness lengths follow the one key; only their defaults differ.
    s.degreeLength1 = Read("JUDSDW", "SHADOW_CALC_DEGREE_LENGTH", s.degreeLength1);
    s.degreeLength2 = Read("JUDSDW", "SHADOW_CALC_DEGREE_LENGTH", s.degreeLength2);
    s.degreeMargin = Read("JUDSDW", "DEGREE_MARGIN", s.degreeMargin);
    s.logMode = Read("COMMON", "LOG_MODE", s.logMode);
    return s;
}

const char* ShadowLogPath() {
    // The log at the root of drive C, below the state root.
    static const std::string path = plat::StateFolder("C") + "/Tz4ERSDW.log";
    return path.c_str();
}

int32_t TenthsMmToPixels(int32_t r, int32_t tenths) {
    return static_cast<int32_t>(r / 25.4 * tenths / 10 + 0.5);
}

}  // namespace ersdw
