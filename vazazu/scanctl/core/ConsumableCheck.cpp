// The consumable check. The family of a model (its flag word at 208) says
// which parts are compared, where their counts lie in the device's memories
// and what the limits default to; the comparison and the answers are one
// loop for all families.
#include "vazazu/scanctl/core/ConsumableCheck.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/ScannerObjectCalls.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/MaintenanceDialog.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/DeviceEscapes.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ScanWindow.h"
#include "vazazu/scanctl/params/SharedQueries.h"

#include "platform/config/Registry.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

enum PartId { kPad, kPick, kBrake, kSeparator };

struct PartText {
    const char* valueName;  // registry value of the limit
    DWORD messageId;
    const char* text;
};

constexpr PartText kParts[] = {
    {"Pad", 4416,
     "It is about time to replace the consumable.\nIf the feeding performance has dropped, replace the pad inside "
     "the ADF."},
    {"Pick", 4418,
     "It is about time to replace the consumable.\nIf the feeding performance has dropped, replace the pick roller "
     "inside the ADF."},
    {"BrakeRoller", 4427,
     "It is about time to replace the consumable.\nIf the feeding performance has dropped, replace the brake roller "
     "inside the ADF."},
    {"Separator", 4428,
     "It is about time to replace the consumable.\nIf the feeding performance has dropped, replace the separator "
     "roller inside the ADF."},
};

constexpr DWORD kInkMessage = 4426;
constexpr char kInkText[] =
    "There remains little imprinter ink. If print quality is not satisfactory, replace the print cartridge as soon "
    "as possible.";
constexpr DWORD kCleanMessage = 4429;
constexpr char kCleanText[] =
    " Clean the inside of the scanner.\nAfter cleaning, start up Dialvane. Under [Device Setting], reset the count "
    "for [After clearning:] by clicking the [Clear(1)] button.";
constexpr DWORD kFeedRollerMessage = 4487;
constexpr char kFeedRollerText[] =
    "Clean the Feed and Pinch rollers.\nIf the error message keeps appearing, contact your scanner dealer or an "
    "authorized scanner service provider.";
constexpr DWORD kAssistRollerMessage = 4488;
constexpr char kAssistRollerText[] =
    "Clean the Assist rollers and the corresponding Pinch rollers.\nIf the error message keeps appearing, contact "
    "your scanner dealer or an authorized scanner service provider.";
constexpr DWORD kOverscanMessage = 4470;
constexpr char kOverscanText[] =
    "When scanning with 'Overscan' mode or 'Automatic Page Size Detection' mode, 'Multifeed Detection' mode with "
    "'Check thickness' does not function effectively.\nContinue the scanning?";

constexpr WORD kEscapeReadSettingsMemory = 0x0C;
constexpr WORD kEscapeDeviceCounters = 0x2869;

// One compared part: its default limit, its count, and the count below
// which the limit is reset to `resetTo`.
struct Wear {
    PartId part;
    DWORD defaultLimit;
    DWORD count;
    DWORD resetBelow = 0;  // 0: never reset
    DWORD resetTo = 0;
};

// What a family's reading gives.
struct FamilyResult {
    std::vector<Wear> wear;
    DWORD step = 0;           // the step used when the caller passes 0
    bool statusBlock = false; // the family reads the hardware status (ink, cleaning)
    int inkFamily = 0;        // 1 imprinter-ink check by the low-ink bit
    int family2000 = 0;
};

WORD u16le(const BYTE* m, int n) { return static_cast<WORD>(m[n] | (m[n + 1] << 8)); }
DWORD be32(const BYTE* m, int n) {
    return (DWORD{m[n]} << 24) | (DWORD{m[n + 1]} << 16) | (DWORD{m[n + 2]} << 8) | m[n + 3];
}
DWORD Life(const BYTE* m, int n, DWORD fallback) { return m[n] != 0 ? DWORD{m[n]} * 10000 : fallback; }
DWORD LimitFromLife(DWORD life) { return life / 100 * 95; }

WORD ReadSettingsMemory(BYTE* out, DWORD length) {
    EscapeDataBlock block{length, out};
    return supportlib::SC_Escape(kEscapeReadSettingsMemory, &block, DeviceHandle);
}

WORD ReadHardwareStatus(BYTE (&status)[10]) {
    return supportlib::SC_GetHardwareStatus(DeviceHandle, sizeof status, status);
}

DWORD RegistryLimit(PartId part, DWORD def) {
    return plat::RegReadDword(plat::HKEY_USERS, kMaintenanceKey, kParts[part].valueName, def);
}

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char text[32];
    std::snprintf(text, sizeof text, "%d%d%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

// The product name under which the ink reminder date is kept.
std::string ProductName() { return reinterpret_cast<const char*>(SourceIdentity.ProductName); }

bool ShowInfo(DWORD id, const char* text) {
    const std::string message = std::string(text) + GetDsCodeSuffix(0, id);
    return plat::MessageBoxA(nullptr, message.c_str(), "Korvane", plat::MB_OK | plat::MB_ICONINFORMATION) != 0;
}

}  // namespace

WORD ShowDeviceStatusMessage(DWORD step, int mode) {
    if (DeviceHandle == nullptr || !IsSupportDllBound()) return 1;
    const bool quiet = mode == -1;
    const ScannerTableEntry& m = CurrentModelRecord;
    const DWORD flags = m.MaintenanceFlags;
    const WORD modelWord = m.ModelId;
    FamilyResult f;
    BYTE status[10] = {};

    if (flags & 0x100) {
        const DWORD limit = RegistryLimit(kPad, 20000);
        if (limit == 0) return 1;
        WORD value = 0;
        EscapeDataBlock block{2, &value};
        if (const WORD rc = supportlib::SC_Escape(kEscapeDeviceCounters, &block, DeviceHandle); rc != 0) return rc;
        f.wear = {{kPad, 20000, value}};
        f.step = 100;
    } else if (IsModelCapabilityBit(0x80000038)) {
        DWORD second = 0, first = 0;
        if (!ReadDeviceEscape2869(&second, &first)) return 1;
        f.wear = {{kPad, 20000, first}, {kPick, 100000, second}};
        f.step = 100;
    } else if (flags & 0x40) {
        BYTE mem[96] = {};
        if (const WORD rc = ReadSettingsMemory(mem, sizeof mem); rc != 0) return rc;
        f.wear = {{kPad, 12000, u16le(mem, 56), 1, 12000}, {kPick, 50000, u16le(mem, 62), 1, 50000}};
        f.step = 100;
    } else if ((flags & 0x08) && m.BufferMode == 13) {
        BYTE b[10] = {};
        if (!ReadDeviceCountBlock(b, sizeof b)) return 1;
        const DWORD pad = DWORD{u16le(b, 8)} * 500 + b[0] * 10;
        const DWORD pick = DWORD((b[2] << 8) | b[1]) * 500 + b[0] * 10;
        f.wear = {{kPad, 100000, pad, 500, 100000}, {kPick, 200000, pick, 500, 200000}};
        f.step = 1000;
    } else if ((flags & 0x80) && (flags & 0x20000)) {
        BYTE mem[512] = {};
        if (const WORD rc = ReadSettingsMemory(mem, sizeof mem); rc != 0) return rc;
        DWORD pickLimit = LimitFromLife(be32(mem, 468)), brakeLimit = LimitFromLife(be32(mem, 464));
        if (pickLimit == 0) pickLimit = 190000;
        if (brakeLimit == 0) brakeLimit = 190000;
        f.wear = {{kPick, pickLimit, be32(mem, 404)}, {kBrake, brakeLimit, be32(mem, 400)}};
        f.statusBlock = true;
        f.inkFamily = 1;
    } else if ((flags & 0x80) && (flags & 0x4000)) {
        BYTE mem[256] = {};
        if (const WORD rc = ReadSettingsMemory(mem, sizeof mem); rc != 0) return rc;
        const bool padModel = modelWord == 19;
        const DWORD pickLimit = LimitFromLife(Life(mem, 41, padModel ? 100000 : 200000));
        const DWORD otherLimit = LimitFromLife(Life(mem, 42, padModel ? 50000 : 200000));
        f.wear = {{kPick, pickLimit, DWORD{u16le(mem, 60)} * 500},
                  {padModel ? kPad : kBrake, otherLimit, DWORD{u16le(mem, 124)} * 500}};
        f.statusBlock = true;
        f.inkFamily = 1;
    } else if (flags & 0x80) {
        BYTE mem[128] = {};
        if (const WORD rc = ReadSettingsMemory(mem, sizeof mem); rc != 0) return rc;
        const bool large = modelWord == 18 || modelWord == 24 || modelWord == 34;
        const DWORD padDefault = large ? 95000 : 45000, pickDefault = large ? 190000 : 95000;
        f.wear = {{kPad, padDefault, DWORD{u16le(mem, 124)} * 500 + mem[38] * 10u, 500, padDefault},
                  {kPick, pickDefault, DWORD{u16le(mem, 60)} * 500 + mem[38] * 10u, 500, pickDefault}};
        f.step = large ? 1000 : 100;
        f.statusBlock = true;
        f.inkFamily = 1;
    } else if (flags & 0x200) {
        BYTE mem[256] = {};
        if (const WORD rc = ReadSettingsMemory(mem, sizeof mem); rc != 0) return rc;
        const bool lives = IsModelCapabilityBit(0x80000005);
        const DWORD pickDefault = lives ? LimitFromLife(Life(mem, 198, 600000)) : 240000;
        const DWORD brakeDefault = lives ? LimitFromLife(Life(mem, 199, 600000)) : 240000;
        f.wear = {{kPick, pickDefault, DWORD{u16le(mem, 60)} * 500 + mem[38] * 10u, 500, 240000},
                  {kBrake, brakeDefault, DWORD{u16le(mem, 62)} * 500 + mem[38] * 10u, 500, 240000}};
        f.step = 1000;
        f.statusBlock = true;
        f.inkFamily = 1;
    } else if (flags & 0x2000) {
        BYTE mem[256] = {};
        if (const WORD rc = ReadSettingsMemory(mem, sizeof mem); rc != 0) return rc;
        f.wear = {{kPick, LimitFromLife(Life(mem, 198, 600000)), DWORD{u16le(mem, 60)} * 500},
                  {kBrake, LimitFromLife(Life(mem, 199, 600000)), DWORD{u16le(mem, 62)} * 500},
                  {kPad, LimitFromLife(Life(mem, 200, 600000)), DWORD{u16le(mem, 64)} * 500},
                  {kSeparator, LimitFromLife(Life(mem, 201, 600000)), DWORD{u16le(mem, 70)} * 500}};
        f.statusBlock = true;
        f.family2000 = 1;
    } else {
        return 1;
    }

    // Limits from the registry (created with the family's default), then
    // the worn-out bits of the hardware status for the families that have them.
    std::vector<DWORD> limits;
    for (Wear& w : f.wear) {
        DWORD limit = RegistryLimit(w.part, w.defaultLimit);
        if (w.resetBelow != 0 && w.count < w.resetBelow) limit = w.resetTo;
        limits.push_back(limit);
    }
    if (f.statusBlock) {
        if (const WORD rc = ReadHardwareStatus(status); rc != 0) return rc;
        BYTE bits[4] = {};
        if (flags & 0x2000) {
            bits[kPick] = 0x80, bits[kBrake] = 0x20, bits[kPad] = 0x40, bits[kSeparator] = 0x10;
        } else if ((flags & 0x80) && (flags & 0x20000)) {
            bits[kPick] = 0x80, bits[kBrake] = 0x20;
        } else if ((flags & 0x80) && (flags & 0x4000)) {
            bits[kPick] = 0x80, bits[kPad] = 0x40, bits[kBrake] = 0x20;
        } else if ((flags & 0x200) && IsModelCapabilityBit(0x80000005)) {
            bits[kPick] = 0x80, bits[kBrake] = 0x20;
        }
        for (size_t i = 0; i < f.wear.size(); ++i) {
            const Wear& w = f.wear[i];
            if (bits[w.part] != 0 && (status[5] & bits[w.part]) != 0) f.wear[i].count = limits[i];
        }
    }
    const DWORD usedStep = step != 0 ? step : f.step;

    WORD result = 1;
    for (size_t i = 0; i < f.wear.size(); ++i) {
        const Wear& w = f.wear[i];
        DWORD& limit = limits[i];
        if (limit != 0 && w.count >= limit && !quiet) {
            const PartText& p = kParts[w.part];
            CMtncDlg dialog(CSourceDlg::Instance().Window());
            const DWORD answer = ShowMaintenanceDialog(std::string(p.text) + GetDsCodeSuffix(0, p.messageId), dialog,
                                                       usedStep, 0, "", 0, static_cast<WORD>(p.messageId));
            const DWORD high = answer >> 16;
            if (high == 1)
                limit = w.count + usedStep;
            else if (high >= 2)
                limit = high - 2;
            if ((answer & 0xFFFF) == plat::IDCANCEL) result = 0;
        }
        plat::RegWriteDword(plat::HKEY_USERS, kMaintenanceKey, kParts[w.part].valueName, limit);
    }

    // The imprinter ink, at most once a day.
    const bool lowInk = f.inkFamily && m.ImprinterSupport != 0 && (status[6] & 0x80) != 0;
    if (lowInk && !quiet) {
        const std::string name = ProductName();
        const std::string last = plat::RegReadString(plat::HKEY_USERS, kInkReminderKey, name, "");
        const std::string today = Today();
        if (last != today && last != "No Msg") {
            CMtncDlg dialog(CSourceDlg::Instance().Window());
            dialog.inkReminder = 1;
            const DWORD answer = ShowMaintenanceDialog(std::string(kInkText) + GetDsCodeSuffix(0, kInkMessage), dialog,
                                                       0, 0, "", 0, static_cast<WORD>(kInkMessage));
            const char* stored = (answer >> 16) == 2 ? "No Msg"
                                 : (answer & 0xFFFF) == plat::IDCANCEL ? "00000000"
                                                                       : today.c_str();
            plat::RegWriteString(plat::HKEY_USERS, kInkReminderKey, name, stored);
        }
    }

    // Cleaning notices from the hardware status.
    if (f.statusBlock) {
        if ((m.CapabilityWord3 & 0x100) && (status[6] & 0x40) && WorkingParam.OutErrorMsg)
            ShowInfo(kCleanMessage, kCleanText);
        if (f.family2000 && !quiet) {
            if ((m.CapabilityWord3 & 0x2000) && (status[4] & 0x10)) ShowInfo(kFeedRollerMessage, kFeedRollerText);
            if ((m.CapabilityWord3 & 0x20000000) && (status[4] & 0x20)) ShowInfo(kAssistRollerMessage, kAssistRollerText);
        }
    }

    // Thickness-based multifeed detection does not work with overscan or
    // automatic page size on the wide models.
    const bool wideModel = (modelWord == 0 || modelWord == 1) && m.MaxWidthUnits > 756;
    const bool sizeMode = (GetOverscanCode(0) & 0xFFFF) != 0 || GetAutoSizeSkewKind(WorkingParam) == 6;
    const bool thickness = WorkingParam.DoubleFeed == 2 || WorkingParam.DoubleFeed == 4;
    if (!quiet && wideModel && sizeMode && thickness) {
        const std::string message = std::string(kOverscanText) + GetDsCodeSuffix(0, kOverscanMessage);
        if (plat::MessageBoxA(nullptr, message.c_str(), "Korvane", plat::MB_OKCANCEL | plat::MB_ICONWARNING) ==
            plat::IDCANCEL)
            result = 0;
    }
    return result;
}
