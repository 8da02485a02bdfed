// Pipeline settings files (.onxs): the default file that names the plug-ins
// and the user files that override values afterwards.
#include "pipeline/OnxipCore/CoreInternal.h"
#include "pipeline/OnxipCore/Pipeline.h"
#include "pipeline/OnxipCore/SettingsText.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipParamIds.h"
#include "platform/base/Errors.h"
#include "platform/module/Module.h"

#include <cstring>

namespace onxip::core {

namespace {

using Tokens = std::vector<std::string>;

OnxipParamEntry ValueEntry(int32_t value) {
    OnxipParamEntry e{};
    e.value = value;
    return e;
}

// Hands the flags to the rotate-flags setter of OnxipShare (ordinal 115).
void SetShareRotateFlags(uint32_t flags) {
    using RotateSetFlags = int32_t (*)(uint32_t);
    const std::string path = SysDep::GetModuleFolder() + "/OnxipShare.dll";
    // Kept loaded once loaded: the flags live in the library.
    plat::HMODULE share = plat::GetModuleHandleA(path.c_str());
    if (!share) share = plat::LoadLibraryA(path.c_str());
    if (!share) {
        OnxLog(ONXLOG_ERROR, "%s OnxipShare not loaded LastError=%u", "Pipeline::LoadSettingsSub",
               plat::GetLastError());
        return;
    }
    if (auto fn = reinterpret_cast<RotateSetFlags>(plat::GetProcAddress(share, plat::MAKEINTRESOURCEA(115)))) {
        fn(flags);
        OnxLog(ONXLOG_TRACE, "%s OnxipRotateSetFlags 0x%08X", "Pipeline::LoadSettingsSub", flags);
    } else {
        OnxLog(ONXLOG_ERROR, "%s OnxipRotateSetFlags not found", "Pipeline::LoadSettingsSub");
    }
}

}  // namespace

int32_t Pipeline::LoadPlugin(const std::string& name) {
    OnxipIpunitInfo info{};
    info.size = kOnxipIpunitInfoSize;
    const int32_t rc = core->LoadIpunit((name + ".onxu").c_str(), &info);
    if (rc != ONXIP_OK) return rc;
    try {
        plugins_.push_back(info);
    } catch (...) {
        core->UnloadIpunit(&info);
        return ONXIP_ERR_NO_MEMORY;
    }
    unitCount_ += info.unitCount;
    paramCount_ += info.paramCount;
    return ONXIP_OK;
}

int32_t Pipeline::SetPathParam(uint32_t paramId, const std::string& path, const OnxipIpunitExtInfo& ext) {
    if (path.size() > ONXIP_PATH_MAX_CHARS) return ONXIP_ERR_NO_PARAM;
    OnxipPathParam record{};
    record.size = sizeof(OnxipPathParam);
    record.length = static_cast<uint16_t>(path.size());
    std::memcpy(record.text, path.data(), path.size());
    OnxipParamEntry value{};
    value.data = &record;
    return SetIpunitParam(&ext, ONXIP_PIPELINE_IP_CODE, paramId, &value);
}

int32_t Pipeline::LoadSettings(const std::string& name) {
    if (!plugins_.empty()) return ONXIP_ERR_ALREADY_STARTED;
    FreeTables();
    unitCount_ = 0;
    paramCount_ = 0;
    const std::string pattern = (name.empty() ? std::string("OnxipDefault*") : name) + ".onxs";
    const std::string folder = SysDep::GetModuleFolder();
    // The default file lies in the module folder itself.
    const auto names = pattern.find_first_of("/\\") == std::string::npos ? SysDep::GetFileNames(folder, pattern)
                                                                          : std::vector<std::string>{};
    std::string text;
    const std::string path = names.empty() ? std::string() : folder + "/" + names.back();
    if (names.empty() || !ReadSettingsFile(path, &text)) {
        OnxLog(ONXLOG_ERROR, "%s not-found folder=%s onxs=%s", "Pipeline::LoadSettings", folder.c_str(),
               pattern.c_str());
        return ONXIP_ERR_SETTINGS_FILE;
    }
    const OnxipIpunitExtInfo ext = {0, 0, {0, 0}, 0};
    int32_t tableError = ONXIP_OK;
    ForEachSettingsLine(text, [&](int lineNo, std::string_view line) {
        const Tokens tokens = SplitSettingsLine(line);
        const std::string& key = tokens[0];
        if (key == "IPU" && tokens.size() >= 2) {
            return LoadPlugin(tokens[1]) == ONXIP_OK;
        }
        if (key == "IPU-END") {
            tableError = SetTables();
            if (tableError != ONXIP_OK) return false;
            SortParams();
            return true;
        }
        const uint32_t settingsIds[] = {ONXIP_PARAM_SETTINGS_PATH_1, ONXIP_PARAM_SETTINGS_PATH_2,
                                        ONXIP_PARAM_SETTINGS_PATH_3};
        const char* settingsKeys[] = {"SETTINGS-1", "SETTINGS-2", "SETTINGS-3"};
        for (int i = 0; i < 3; ++i) {
            if (key != settingsKeys[i] || tokens.size() < 2) continue;
            const int32_t rc = SetPathParam(settingsIds[i], tokens[1], ext);
            if (rc != ONXIP_OK)
                OnxLog(ONXLOG_ERROR, "%s %s ec=0x%08X", "Pipeline::LoadSettings", key.c_str(),
                       static_cast<uint32_t>(rc));
            return true;
        }
        if (LoadSettingsSub(ext, tokens) != ONXIP_OK)
            OnxLog(ONXLOG_ERROR, "%s invalid-line file=\"%s\" line=%d", "Pipeline::LoadSettings", path.c_str(),
                   lineNo);
        return true;
    });
    if (tableError != ONXIP_OK) return tableError;
    if (!units_ || !params_) {
        const int32_t rc = SetTables();
        if (rc != ONXIP_OK) return rc;
        SortParams();
    }
    SortOrders();
    SetOrderDropout();
    const int32_t rc = CopyBaseBlock();
    if (rc != ONXIP_OK) return rc;
    for (uint32_t paramId : {ONXIP_PARAM_SETTINGS_PATH_1, ONXIP_PARAM_SETTINGS_PATH_2, ONXIP_PARAM_SETTINGS_PATH_3}) {
        // A pipeline without the path parameter has no user file: nothing to
        // read, and nothing to report.
        if (FindParam(paramId) < 0) continue;
        OnxipPathParam record{};
        record.size = sizeof(OnxipPathParam);
        OnxipParamEntry value{};
        value.data = &record;
        if (GetIpunitParam(&ext, ONXIP_PIPELINE_IP_CODE, paramId, &value) == ONXIP_OK && record.length > 0)
            LoadUserSettings(std::string(record.text, strnlen(record.text, ONXIP_PATH_MAX_CHARS)));
    }
    return ONXIP_OK;
}

int32_t Pipeline::LoadUserSettings(const std::string& path) {
    std::string text;
    if (!ReadSettingsFile(path, &text)) {
        OnxLog(ONXLOG_ERROR, "%s not-found file=\"%s\"", "Pipeline::LoadUserSettings", path.c_str());
        return ONXIP_ERR_SETTINGS_FILE;
    }
    const OnxipIpunitExtInfo ext = {-1, -1, {0, 0}, 0};
    ForEachSettingsLine(text, [&](int lineNo, std::string_view line) {
        if (LoadSettingsSub(ext, SplitSettingsLine(line)) != ONXIP_OK)
            OnxLog(ONXLOG_ERROR, "Pipeline::LoadUserSettings invalid-line file=\"%s\" line=%d", path.c_str(), lineNo);
        return true;
    });
    return ONXIP_OK;
}

int32_t Pipeline::LoadSettingsSub(const OnxipIpunitExtInfo& ext, const Tokens& t) {
    static constexpr const char* kFn = "Pipeline::LoadSettingsSub";
    const std::string& key = t[0];
    const size_t n = t.size();
    const auto badArgs = [&] {
        if (n >= 3)
            OnxLog(ONXLOG_ERROR, "%s %s %s %s", kFn, key.c_str(), t[1].c_str(), t[2].c_str());
        else
            OnxLog(ONXLOG_ERROR, "%s %s %s", kFn, key.c_str(), t[1].c_str());
        return ONXIP_ERR_SETTINGS;
    };
    // A parameter set whose failure is only logged.
    const auto setLogged = [&](uint32_t paramId, int32_t value, const char* args) {
        const OnxipParamEntry entry = ValueEntry(value);
        const int32_t rc = SetIpunitParam(&ext, (paramId >> 12) & 0xFFF, paramId, &entry);
        if (rc != ONXIP_OK)
            OnxLog(ONXLOG_ERROR, "%s %s %s SetIpunitParam ec=0x%08X", kFn, key.c_str(), args,
                   static_cast<uint32_t>(rc));
        return rc;
    };
    if (key == "PIPELINE-FLAG" && n >= 2) {
        if (!IsHexNumber(t[1])) return badArgs();
        flags_ = ParseHex(t[1]);
        return ONXIP_OK;
    }
    if (key == "FLG" && n >= 3) {
        if (!IsHexNumber(t[1]) || t[2].empty()) return badArgs();
        const int32_t rc = SetIpcodeFlags(ParseHex(t[1]), ParseHex(t[2]));
        if (rc != ONXIP_OK)
            OnxLog(ONXLOG_ERROR, "%s %s %s %s SetIpcodeFlags ec=0x%08X", kFn, key.c_str(), t[1].c_str(),
                   t[2].c_str(), static_cast<uint32_t>(rc));
        return rc;
    }
    if (key == "CHECK-MEM-SIZE-FLAGS" && n >= 2) {
        int32_t v[4] = {-1, -1, -1, -1};
        for (size_t i = 1; i < n && i <= 4; ++i) v[i - 1] = ParseDec(t[i]);
        core->SetMemSizeLimits(v[0], v[1], v[2], v[3]);
        return ONXIP_OK;
    }
    if (key == "CHECK-CACHE-SIZE" && n >= 2) {
        core->SetMemSizeLimits(-1, -1, ParseDec(t[1]), -1);
        return ONXIP_OK;
    }
    if (key == "CHECK-CACHE-NUM" && n >= 2) {
        const int32_t num = ParseDec(t[1]);
        if (num >= 0) core->SetMemSizeLimits(-1, num, -1, -1);
        return ONXIP_OK;
    }
    if (key == "ODR" && n >= 3) {
        if (!IsHexNumber(t[1]) || t[2].empty()) return badArgs();
        const int32_t rc = SetIpcodeOrder(ParseHex(t[1]), ParseHex(t[2]));
        if (rc != ONXIP_OK)
            OnxLog(ONXLOG_ERROR, "%s %s %s %s SetIpcodeOrder ec=0x%08X", kFn, key.c_str(), t[1].c_str(),
                   t[2].c_str(), static_cast<uint32_t>(rc));
        return rc;
    }
    if (key == "PRM" && n >= 3) {
        if (!IsHexNumber(t[1]) || t[2].empty()) return badArgs();
        const uint32_t paramId = ParseHex(t[1]);
        const OnxipParamEntry entry = ValueEntry(ParseDec(t[2]));
        const int32_t rc = SetIpunitParam(&ext, (paramId >> 12) & 0xFFF, paramId, &entry);
        if (rc != ONXIP_OK)
            OnxLog(ONXLOG_ERROR, "%s %s %s %s SetIpunitParam ec=0x%08X", kFn, key.c_str(), t[1].c_str(),
                   t[2].c_str(), static_cast<uint32_t>(rc));
        return rc;
    }
    if (key == "THREAD-NUM" && n >= 2) {
        const uint32_t count = static_cast<uint32_t>(ParseDec(t[1]));
        if (count <= 16 && count != threadNum_) {
            threadNum_ = static_cast<uint8_t>(count);
            OnxLog(ONXLOG_TRACE, "%s %s=%u", kFn, key.c_str(), count);
        }
        return ONXIP_OK;
    }
    if (key == "THREAD-PRI" && n >= 2) {
        const int32_t pri = ParseDec(t[1]);
        if (pri >= -2 && pri <= 2 && pri != threadPriority_) {
            threadPriority_ = static_cast<int8_t>(pri);
            OnxLog(ONXLOG_TRACE, "%s %s=%d", kFn, key.c_str(), pri);
        }
        return ONXIP_OK;
    }
    if (key == "THREAD-STACK-SIZE" && n >= 2) {
        const uint32_t mb = static_cast<uint32_t>(ParseDec(t[1]));
        if (static_cast<uint64_t>(mb) * 1024 <= 99999) stackSize_ = mb * 1048576u;
        return ONXIP_OK;
    }
    if (key == "BARCODE-FLAG" && n >= 2) {
        setLogged(ONXIP_PARAM_BARCODE_FLAGS, static_cast<int32_t>(ParseHex(t[1])), t[1].c_str());
        return ONXIP_OK;
    }
    if ((key == "BARCODE-THRESHOLD" || key == "BARCODE-LUT") && n >= 2) {
        const bool lut = key == "BARCODE-LUT";
        static constexpr uint32_t kThresholdIds[3] = {ONXIP_PARAM_BARCODE_THRESHOLD_1, ONXIP_PARAM_BARCODE_THRESHOLD_2,
                                                      ONXIP_PARAM_BARCODE_THRESHOLD_3};
        static constexpr uint32_t kToneIds[3] = {ONXIP_PARAM_BARCODE_TONE_SHADOW, ONXIP_PARAM_BARCODE_TONE_HIGHLIGHT,
                                                 ONXIP_PARAM_BARCODE_TONE_GAMMA};
        const uint32_t* ids = lut ? kToneIds : kThresholdIds;
        const int32_t mods[3] = {256, 256, lut ? 10000 : 256};
        for (size_t i = 1; i < n && i <= 3; ++i) {
            if (setLogged(ids[i - 1], ParseDec(t[i]) % mods[i - 1], t[i].c_str()) != ONXIP_OK) break;
        }
        return ONXIP_OK;
    }
    if (key == "RESULT-LOG" && n >= 2) {
        const int32_t rc = SetPathParam(ONXIP_PARAM_RESULT_LOG_PATH, t[1], ext);
        if (rc != ONXIP_OK)
            OnxLog(ONXLOG_ERROR, "%s %s ec=0x%08X", kFn, key.c_str(), static_cast<uint32_t>(rc));
        return ONXIP_OK;
    }
    if (key == "LOG-MODE" && n >= 2) {
        OnxLogSetMode(ParseHex(t[1]));
        return ONXIP_OK;
    }
    if (key == "LOG-MASK" && n >= 2) {
        const uint32_t mask = ParseHex(t[1]);
        OnxLogSetMask(mask == 0 ? 1 : mask);
        return ONXIP_OK;
    }
    if (key == "LOG-SIZE" && n >= 2) {
        const int32_t mb = ParseDec(t[1]);
        OnxLogSetFileSizeMB(mb < 1 || mb > 1000 ? 1 : mb);
        return ONXIP_OK;
    }
    if (key == "ALLOC-A-LOT-OF-MEMORY" && n >= 2) {
        // The reserve is taken and filled at once: a size beyond the memory
        // limits (or negative) is refused like any malformed value.
        const int32_t mb = ParseDec(t[1]);
        if (mb < 0 || static_cast<uint32_t>(mb) > core->ReserveLimitMB()) {
            OnxLog(ONXLOG_ERROR, "%s %s %s limit(MB)=%u", kFn, key.c_str(), t[1].c_str(), core->ReserveLimitMB());
            return ONXIP_ERR_SETTINGS;
        }
        core->AllocALotOfMemory(static_cast<uint32_t>(mb));
        return ONXIP_OK;
    }
    if (key == "SCAN-GRAY-DEVICE" || key == "SCAN-COLOR-DEVICE") {
        const bool gray = key == "SCAN-GRAY-DEVICE";
        auto& list = gray ? grayDevices_ : colorDevices_;
        list.clear();
        if (gray) grayAllDevices_ = false;
        if (n >= 2 && t[1] == "ALL") {
            if (gray) grayAllDevices_ = true;
        } else {
            list.assign(t.begin() + 1, t.end());
        }
        return ONXIP_OK;
    }
    if (key == "PREVIEW-MAX-SIZE" && n >= 2) {
        previewMaxSize_ = ParseDec(t[1]);
        return ONXIP_OK;
    }
    if (key == "ROTATE-FLAG" && n >= 2) {
        SetShareRotateFlags(ParseHex(t[1]));
        return ONXIP_OK;
    }
    if (key == "DETECT-ORIENTATION-FLAG" && n >= 2) {
        setLogged(DETECT_ORIENTATION_OPTIONS, static_cast<int32_t>(ParseHex(t[1])), t[1].c_str());
        return ONXIP_OK;
    }
    return ONXIP_ERR_SETTINGS;
}

}  // namespace onxip::core
