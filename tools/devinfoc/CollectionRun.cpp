// One collection run: the library's entry points bound by name, then one
// scanner locally, the scanner behind one network adapter, or the scanners
// behind every registered adapter, each interpreted and written out.
#include "tools/devinfoc/Collector.h"

#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <iterator>

namespace devinfoc {

namespace {

constexpr const char* kEntryNames[] = {
    "GetFirmRevInfo",     "GetSerialNo",        "GetCounterInfo", "GetKQVInfo",
    "GetEmulationInfo",   "GetPhysicalInfo",    "GetLifeCounterInfo", "GetLifeWarningInfo",
    "GetSerialNoEx",      "GetDevInfoAll",      "NetworkScannerStartUp", "NetworkScannerCleanUp",
    "NetworkScannerGetInfo",
};

bool Succeeded(std::int32_t status) {
    return status == rzt::kStatusSuccess || status == rzt::kStatusSuccessWithoutLifeLog;
}

class AdapterSettings {
public:
    explicit AdapterSettings(std::string folder) : file_(folder + rzt::kAdapterSettingsFile) {}
    int Read(const char* section, const char* key, int def) const {
        return static_cast<int>(plat::GetPrivateProfileInt(section, key, def, file_.c_str()));
    }
    std::string Address(int n) const {
        char ip[261] = {};
        plat::GetPrivateProfileString(std::to_string(n).c_str(), "IP", "", ip, sizeof ip, file_.c_str());
        return ip;
    }
    // A number as a decimal text of at most four digits.
    void Write(const char* key, int value) const {
        std::string text = std::to_string(value);
        if (text.size() > 4) text.resize(4);
        plat::WritePrivateProfileString("Common", key, text.c_str(), file_.c_str());
    }

private:
    std::string file_;
};

}  // namespace

std::string AdapterSettingsFolder() {
    if (plat::GetOsVersion().major < 5) {
        const std::string windows = plat::StateFolder("Windows");
        return windows.empty() ? std::string() : windows + "/";
    }
    const bool shared = plat::GetPrivateProfileInt("Common", "SharedSetting", 0, rzt::kAdapterSharingFile) == 1;
    const std::string base =
        plat::GetSpecialFolder(shared ? plat::SpecialFolder::CommonAppData : plat::SpecialFolder::RoamingAppData);
    if (base.empty()) return {};
    return plat::JoinPath(base, shared ? "Korvane/Kvrtwain/Quillon/" : "Korvane/Kvrtwain/");
}

bool Collector::Bind() {
    auto* module = static_cast<plat::HMODULE>(app_.library);
    plat::FARPROC found[std::size(kEntryNames)] = {};
    for (std::size_t i = 0; i < std::size(kEntryNames); ++i) {
        found[i] = module ? plat::GetProcAddress(module, kEntryNames[i]) : nullptr;
        if (!found[i]) return false;
    }
    entries_.getDevInfoAll = reinterpret_cast<rzt::GetDevInfoAllProc>(found[9]);
    entries_.startUp = reinterpret_cast<rzt::NetworkScannerStartUpProc>(found[10]);
    entries_.cleanUp = reinterpret_cast<rzt::NetworkScannerCleanUpProc>(found[11]);
    entries_.getInfo = reinterpret_cast<rzt::NetworkScannerGetInfoProc>(found[12]);
    return true;
}

std::int32_t Collector::CallGetDevInfoAll(DeviceRecords& r) {
    r.PrepareSerialRequest();
    return entries_.getDevInfoAll(&r.serial, r.modelName, &r.counters, &r.firmware, &r.kqv, &r.emulation, &r.physical,
                                  &r.lifeCounters, &r.lifeWarnings, &r.serialRequest,
                                  app_.extInfo ? r.lifeLog.data() : nullptr);
}

void Collector::GatherVersions(const std::string& model) {
    const SoftwareVersions s = GatherSoftwareVersions(model, folders_);
    DeviceValueSet& v = data_.values;
    v[V::Package] = s.package;
    v[V::GenTwain] = s.genTwain;
    v[V::GenTwainX64] = s.genTwainX64;
    v[V::IsisDriver] = s.isisDriver;
    v[V::GenIsis] = s.genIsis;
    v[V::MiniDriver] = s.miniDriver;
    v[V::PanelVersion] = s.panel;
    v[V::AdapterSoftware] = s.adapterSoftware;
    v.Flag(V::AdapterSoftware) = s.adapterSoftwareFlag;
    RefreshMain();
}

void Collector::FinishScanner(bool interactive, bool output, std::int32_t status, const DeviceRecords& records,
                              int number) {
    Interpret(interactive, status, records, app_.extInfo ? records.lifeLog.data() : nullptr);
    CopyErrorLog();
    if (kind_ == RunKind::Local) WriteReportLocal(interactive, output);
    else WriteReportNetwork(interactive, output, number);
    RefreshPages();
}

void Collector::Collect(bool interactive, bool output) {
    if (!Bind()) {
        app_.exitCode = 1;
        return;
    }
    data_.firstMarker = 1;
    data_.lastMarker = 0;
    data_.currentMarker = 0;
    data_.ResetValues();
    if (!app_.adapterOption) {
        kind_ = RunKind::Local;
        RunLocal(interactive, output);
    } else if (app_.target && plat::EqualsNoCase(*app_.target, "ALL")) {
        kind_ = RunKind::AllAdapters;
        RunAllAdapters(interactive, output);
    } else {
        kind_ = RunKind::OneAdapter;
        RunOneAdapter(interactive, output);
    }
}

void Collector::RunLocal(bool interactive, bool output) {
    DeviceRecords r;
    const std::int32_t status = CallGetDevInfoAll(r);
    if (!Succeeded(status)) app_.exitCode = 1;
    FinishScanner(interactive, output, status, r, 0);
}

void Collector::RunOneAdapter(bool interactive, bool output) {
    DeviceRecords r;
    auto errorPath = [&] {
        app_.exitCode = 1;
        data_.lastMarker = 1;
        FinishScanner(interactive, output, rzt::kStatusBadAddress, r, 0);
    };
    const std::string folder = AdapterSettingsFolder();
    if (folder.empty()) return errorPath();
    const AdapterSettings settings(folder);
    const bool targetGiven = app_.target && !app_.target->empty();
    if (targetGiven) {
        const int total = settings.Read("Common", "Total", 0);
        if (total == 0) return errorPath();
        for (int n = 1; n <= total; ++n) {
            if (plat::EqualsNoCase(settings.Address(n), *app_.target)) {
                settings.Write("Select", n);
                break;
            }
        }
    } else {
        const int current = settings.Read("Common", "Current", 0);
        if (current == 0) return errorPath();
        settings.Write("Select", current);
    }
    std::int32_t status = entries_.startUp(targetGiven ? app_.target->c_str() : nullptr);
    if (status != 0) {
        app_.exitCode = 1;
    } else {
        entries_.getInfo(&r.adapter);
        status = CallGetDevInfoAll(r);
        if (!Succeeded(status)) app_.exitCode = 1;
    }
    entries_.cleanUp();
    data_.lastMarker = 1;
    FinishScanner(interactive, output, status, r, 0);
}

void Collector::RunAllAdapters(bool interactive, bool output) {
    const std::string folder = AdapterSettingsFolder();
    if (folder.empty()) {
        app_.exitCode = 1;
        return;
    }
    const AdapterSettings settings(folder);
    const int total = settings.Read("Common", "Total", 0);
    const int current = settings.Read("Common", "Current", 0);
    const int select = settings.Read("Common", "Select", -1);
    DeviceRecords r;
    if (total == 0 || current == 0 || select == 0) {
        data_.lastMarker = 1;
        FinishScanner(interactive, output, rzt::kStatusNotFound, r, 0);
        app_.exitCode = 1;
        return;
    }
    int failed = 0;
    for (int n = 1; n <= total; ++n) {
        settings.Write("Current", n);
        settings.Write("Select", n);
        const std::int32_t started = entries_.startUp(nullptr);
        if (started != 0) {
            // The adapter software's selection is put back, and the run that
            // could not reach an adapter does not end as a success.
            data_.lastMarker = 1;
            FinishScanner(interactive, output, started, r, 0);
            settings.Write("Current", current);
            settings.Write("Select", select);
            app_.exitCode = 1;
            return;
        }
        entries_.getInfo(&r.adapter);
        std::int32_t status = CallGetDevInfoAll(r);
        if (!Succeeded(status)) {
            status = rzt::kStatusAdapterNotFound;
            ++failed;
        }
        entries_.cleanUp();
        data_.lastMarker = n == total ? 1 : 0;
        data_.currentMarker = n == current ? 1 : 0;
        FinishScanner(interactive, output, status, r, n);
        r.counters = {};
        r.firmware = {};
        r.adapter = {};
        r.serial = 0;
        std::fill(std::begin(r.modelName), std::end(r.modelName), '\0');
        data_.firstMarker = 0;
        data_.ResetValues();
    }
    settings.Write("Current", current);
    settings.Write("Select", select);
    if (failed == total) app_.exitCode = 1;
}

}  // namespace devinfoc
