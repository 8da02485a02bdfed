// The device-information library, answering from the simulated scanner
// through the device layers' link (see RztScInfo.h for what each record
// holds). One adapter connection per process, opened by
// NetworkScannerStartUp and closed by NetworkScannerCleanUp.
#include "platform/outside/RztScInfo/RztScInfo.h"

#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/sti/SimScannerLink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr std::uint8_t kGood = 0;
constexpr std::uint32_t kDirIn = 1, kDirOut = 2;

struct Connection {
    bool open = false;
    int device = 0;
    int adapter = 0;
    std::string address;
};
std::mutex g_mutex;
Connection g_connection;

// One SCSI command to a device; true when it came back GOOD.
bool Execute(int device, const std::uint8_t* cdb, std::uint32_t cdbLength, std::uint32_t direction, void* data,
             std::uint32_t length, std::uint32_t* moved = nullptr) {
    const plat::sim::SimScannerLink& sim = plat::sim::SimScanner();
    if (!sim.loaded) return false;
    std::uint32_t transferred = 0;
    std::uint8_t sense[18] = {}, status = 0xFF;
    const int rc = sim.execute(device, cdb, cdbLength, static_cast<int>(direction), data, length, &transferred, sense,
                               sizeof sense, &status);
    if (moved) *moved = transferred;
    return rc == 0 && status == kGood;
}

// A vendor diagnostic by name with its parameters, then its answer.
bool Diagnostic(int device, const char* name, const std::uint8_t* params, std::uint32_t paramLength, void* answer,
                std::uint32_t answerLength) {
    std::uint8_t block[64] = {};
    if (paramLength > sizeof block - 16) return false;
    std::memcpy(block, name, 16);
    if (paramLength) std::memcpy(block + 16, params, paramLength);
    const std::uint32_t n = 16 + paramLength;
    const std::uint8_t send[6] = {0x1D, 0, 0, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n), 0};
    if (!Execute(device, send, sizeof send, kDirOut, block, n)) return false;
    if (answerLength == 0) return true;
    std::memset(answer, 0, answerLength);
    const std::uint8_t receive[6] = {0x1C, 0, 0, static_cast<std::uint8_t>(answerLength >> 8),
                                     static_cast<std::uint8_t>(answerLength), 0};
    return Execute(device, receive, sizeof receive, kDirIn, answer, answerLength);
}

bool Inquiry(int device, bool vendorPage, std::uint8_t* out, std::uint32_t length) {
    const std::uint8_t cdb[6] = {0x12, static_cast<std::uint8_t>(vendorPage ? 1 : 0),
                                 static_cast<std::uint8_t>(vendorPage ? 0xF0 : 0), 0, static_cast<std::uint8_t>(length), 0};
    std::memset(out, 0, length);
    return Execute(device, cdb, sizeof cdb, kDirIn, out, length);
}

std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint32_t Be16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }
int32_t Count(std::uint32_t v) { return static_cast<int32_t>(std::min<std::uint32_t>(v, 0x7FFFFFFF)); }

void CopyText(char* out, std::size_t size, const std::string& text) {
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

std::string Trimmed(const std::uint8_t* p, std::size_t n) {
    std::string s(reinterpret_cast<const char*>(p), n);
    if (const std::size_t nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The adapter settings file, as the adapter software keeps it.
std::string AdapterSettingsFile() {
    const bool shared = plat::GetPrivateProfileInt("Common", "SharedSetting", 0, rzt::kAdapterSharingFile) == 1;
    const std::string base = plat::GetSpecialFolder(shared ? plat::SpecialFolder::CommonAppData
                                                           : plat::SpecialFolder::RoamingAppData);
    if (base.empty()) return {};
    const std::string folder = plat::JoinPath(base, shared ? "Korvane/Kvrtwain/Quillon" : "Korvane/Kvrtwain");
    return plat::JoinPath(folder, rzt::kAdapterSettingsFile);
}

std::string AdapterAddress(const std::string& file, int n) {
    char ip[256] = {};
    plat::GetPrivateProfileString(std::to_string(n).c_str(), "IP", "", ip, sizeof ip, file.c_str());
    return ip;
}

// The device the calls read: the open adapter's, else the first.
int CurrentDevice() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_connection.open ? g_connection.device : 0;
}

// The device's answers, record by record; false with the status code.
struct Reader {
    int device;
    std::uint8_t inquiry[96];
    std::uint8_t vendor[144];

    bool imprinter() const { return (vendor[92] & 0x80) != 0; }

    int32_t Identify(char* modelName, rzt::CounterInfo* counters) {
        if (!Inquiry(device, false, inquiry, sizeof inquiry) || (inquiry[0] & 0x1F) != 0x06) return rzt::kStatusNotFound;
        if (!Inquiry(device, true, vendor, sizeof vendor)) std::memset(vendor, 0, sizeof vendor);
        const std::string model = Trimmed(inquiry + 16, 16);
        CopyText(modelName, rzt::kModelNameBytes, model);
        std::memset(counters->model, 0, sizeof counters->model);
        std::memcpy(counters->model, model.data(), std::min(model.size(), sizeof counters->model));
        return rzt::kStatusSuccess;
    }

    int32_t Serial(int32_t* serial, rzt::SerialRequest* request) {
        std::uint8_t id[12];
        if (!Diagnostic(device, "GET DEVICE ID   ", nullptr, 0, id, sizeof id)) return rzt::kStatusSerialFailed;
        const std::uint32_t number = Be32(id);
        *serial = Count(number);
        if (request->answer) {
            std::memset(request->answer, 0, rzt::kSerialAnswerBytes);
            request->kind = rzt::kSerialKindText;
            request->answer[rzt::kSerialDestinationAt] = 0xFF;
            char text[17];
            std::snprintf(text, sizeof text, "%.3s%u%c", reinterpret_cast<const char*>(id + 6), number,
                          id[9] ? static_cast<char>(id[9]) : '\0');
            std::memcpy(request->answer + rzt::kSerialTextAt, text, std::strlen(text));
        }
        return rzt::kStatusSuccess;
    }

    int32_t Counters(rzt::CounterInfo* c, rzt::LifeCounterInfo* life) {
        std::uint8_t block[64];
        if (!Diagnostic(device, "READ COUNT      ", nullptr, 0, block, sizeof block)) return rzt::kStatusCounterFailed;
        const std::uint32_t roller = Be32(block), cleaning = Be32(block + 4);
        c->feederPages = Count(Be16(block + 8));
        c->flatbedPages = -1;
        c->brakeRoller = -1;
        c->pickRoller = Count(roller);
        c->separatorRoller = -1;
        c->pad = Count(Be16(block + 14));
        c->assistOrFeedRoller = -1;
        c->sinceCleaning = Count(cleaning);
        c->cleaningAlert = 0;
        c->inkFrontOrPost = -1;
        c->inkBackOrPre = -1;
        if (imprinter()) {
            std::uint8_t used[4];
            if (Diagnostic(device, "GET IMP-LIFE    ", nullptr, 0, used, sizeof used))
                c->inkFrontOrPost = 100 - static_cast<int32_t>(std::min<std::uint32_t>(Be32(used) / 10000, 100));
        }
        std::uint8_t date[8];
        if (Diagnostic(device, "GET FIRST DATE  ", nullptr, 0, date, sizeof date)) {
            c->firstYear = date[1];
            c->firstMonth = date[2];
            c->firstDay = date[3];
        }
        life->brakeRoller = life->separatorRoller = life->pad = life->feedRoller = life->assistRoller = -1;
        life->pickRoller = Count(roller / 10000);
        life->cyclesSinceCleaning = Count(cleaning / 1000);
        return rzt::kStatusSuccess;
    }

    int32_t Firmware(rzt::FirmRevInfo* f) {
        std::uint8_t answer[24];
        if (!Diagnostic(device, "GET FIRMVERSION ", nullptr, 0, answer, sizeof answer)) return rzt::kStatusFirmwareFailed;
        std::memset(f->firmware, 0, sizeof f->firmware);
        std::memcpy(f->firmware, answer, 12);
        std::memset(f->imprinter, 0, sizeof f->imprinter);
        if (imprinter()) std::memcpy(f->imprinter, answer + 12, 4);
        else f->imprinter[0] = static_cast<char>(0xFF);
        return rzt::kStatusSuccess;
    }

    void Units(rzt::KqvInfo* kqv, rzt::EmulationInfo* emulation, rzt::PhysicalInfo* physical,
               rzt::LifeWarningInfo* warnings) const {
        kqv->mode = 0xFF;
        emulation->mode = 0xFF;
        switch (vendor[98]) {
            case 1: physical->kind = 0; break;
            case 2: physical->kind = 2; break;
            case 16: physical->kind = 16; break;
            default: physical->kind = 0xFF; break;
        }
        warnings->brakeRoller = warnings->separatorRoller = warnings->pad = 255;
        warnings->feedRoller = warnings->assistRoller = 255;
        warnings->pickRoller = 0;
        warnings->verticalLine = 0;
        warnings->ink = imprinter() ? 0 : 255;
    }

    bool LifeLog(std::uint8_t* out) {
        const std::uint8_t params[3] = {0x80, static_cast<std::uint8_t>(rzt::kLifeLogBytes >> 8),
                                        static_cast<std::uint8_t>(rzt::kLifeLogBytes & 0xFF)};
        return Diagnostic(device, "LIFE TIME LOG   ", params, sizeof params, out, rzt::kLifeLogBytes);
    }
};

// The unit records: KQV, emulation, connection and warnings.
template <class F>
int32_t UnitRead(F fill) {
    Reader r{CurrentDevice(), {}, {}};
    char model[rzt::kModelNameBytes];
    rzt::CounterInfo counters{};
    if (const int32_t rc = r.Identify(model, &counters)) return rc;
    rzt::KqvInfo kqv{};
    rzt::EmulationInfo emulation{};
    rzt::PhysicalInfo physical{};
    rzt::LifeWarningInfo warnings{};
    r.Units(&kqv, &emulation, &physical, &warnings);
    fill(kqv, emulation, physical, warnings);
    return rzt::kStatusSuccess;
}
}  // namespace

extern "C" {

#define RZT_EXPORT __attribute__((visibility("default")))

// Every record of one scanner; the status code of the first read that fails.
RZT_EXPORT int32_t GetDevInfoAll(int32_t* serial, char* modelName, rzt::CounterInfo* counters,
                                 rzt::FirmRevInfo* firmware, rzt::KqvInfo* kqv, rzt::EmulationInfo* emulation,
                                 rzt::PhysicalInfo* physical, rzt::LifeCounterInfo* lifeCounters,
                                 rzt::LifeWarningInfo* lifeWarnings, rzt::SerialRequest* serialRequest,
                                 std::uint8_t* lifeLog) {
    if (!serial || !modelName || !counters || !firmware || !kqv || !emulation || !physical || !lifeCounters ||
        !lifeWarnings || !serialRequest)
        return rzt::kStatusParameterError;
    Reader r{CurrentDevice(), {}, {}};
    if (const int32_t rc = r.Identify(modelName, counters)) return rc;
    if (const int32_t rc = r.Serial(serial, serialRequest)) return rc;
    if (const int32_t rc = r.Counters(counters, lifeCounters)) return rc;
    if (const int32_t rc = r.Firmware(firmware)) return rc;
    r.Units(kqv, emulation, physical, lifeWarnings);
    if (lifeLog && !r.LifeLog(lifeLog)) return rzt::kStatusSuccessWithoutLifeLog;
    return rzt::kStatusSuccess;
}

// The single-record reads of the same answers.
RZT_EXPORT int32_t GetSerialNo(int32_t* serial) {
    if (!serial) return rzt::kStatusParameterError;
    Reader r{CurrentDevice(), {}, {}};
    char model[rzt::kModelNameBytes];
    rzt::CounterInfo counters{};
    if (const int32_t rc = r.Identify(model, &counters)) return rc;
    rzt::SerialRequest none{rzt::kSerialKindShort, nullptr};
    return r.Serial(serial, &none);
}
RZT_EXPORT int32_t GetSerialNoEx(int32_t* serial, rzt::SerialRequest* request) {
    if (!serial || !request) return rzt::kStatusParameterError;
    Reader r{CurrentDevice(), {}, {}};
    char model[rzt::kModelNameBytes];
    rzt::CounterInfo counters{};
    if (const int32_t rc = r.Identify(model, &counters)) return rc;
    return r.Serial(serial, request);
}
RZT_EXPORT int32_t GetCounterInfo(rzt::CounterInfo* counters) {
    if (!counters) return rzt::kStatusParameterError;
    Reader r{CurrentDevice(), {}, {}};
    char model[rzt::kModelNameBytes];
    if (const int32_t rc = r.Identify(model, counters)) return rc;
    rzt::LifeCounterInfo life{};
    return r.Counters(counters, &life);
}
RZT_EXPORT int32_t GetLifeCounterInfo(rzt::LifeCounterInfo* life) {
    if (!life) return rzt::kStatusParameterError;
    Reader r{CurrentDevice(), {}, {}};
    char model[rzt::kModelNameBytes];
    rzt::CounterInfo counters{};
    if (const int32_t rc = r.Identify(model, &counters)) return rc;
    return r.Counters(&counters, life);
}
RZT_EXPORT int32_t GetFirmRevInfo(rzt::FirmRevInfo* firmware) {
    if (!firmware) return rzt::kStatusParameterError;
    Reader r{CurrentDevice(), {}, {}};
    char model[rzt::kModelNameBytes];
    rzt::CounterInfo counters{};
    if (const int32_t rc = r.Identify(model, &counters)) return rc;
    return r.Firmware(firmware);
}
RZT_EXPORT int32_t GetKQVInfo(rzt::KqvInfo* kqv) {
    if (!kqv) return rzt::kStatusParameterError;
    return UnitRead([&](auto& k, auto&, auto&, auto&) { *kqv = k; });
}
RZT_EXPORT int32_t GetEmulationInfo(rzt::EmulationInfo* emulation) {
    if (!emulation) return rzt::kStatusParameterError;
    return UnitRead([&](auto&, auto& e, auto&, auto&) { *emulation = e; });
}
RZT_EXPORT int32_t GetPhysicalInfo(rzt::PhysicalInfo* physical) {
    if (!physical) return rzt::kStatusParameterError;
    return UnitRead([&](auto&, auto&, auto& p, auto&) { *physical = p; });
}
RZT_EXPORT int32_t GetLifeWarningInfo(rzt::LifeWarningInfo* warnings) {
    if (!warnings) return rzt::kStatusParameterError;
    return UnitRead([&](auto&, auto&, auto&, auto& w) { *warnings = w; });
}

// Opens the adapter at `target` (an address of the settings file, compared
// without case) or, with none or an empty one, the adapter "Select" names
// (-1 counts as 1). 13 when no registered adapter answers to it.
RZT_EXPORT int32_t NetworkScannerStartUp(const char* target) {
    const std::string file = AdapterSettingsFile();
    if (file.empty()) return rzt::kStatusNoAdapterConnection;
    const int total = static_cast<int>(plat::GetPrivateProfileInt("Common", "Total", 0, file.c_str()));
    int adapter = 0;
    if (target && *target) {
        for (int n = 1; n <= total && !adapter; ++n)
            if (plat::EqualsNoCase(AdapterAddress(file, n), target)) adapter = n;
    } else {
        adapter = static_cast<int>(plat::GetPrivateProfileInt("Common", "Select", -1, file.c_str()));
        if (adapter == -1) adapter = 1;
    }
    if (adapter < 1 || adapter > total) return rzt::kStatusNoAdapterConnection;
    const std::string address = AdapterAddress(file, adapter);
    if (address.empty()) return rzt::kStatusNoAdapterConnection;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_connection = Connection{true, adapter - 1, adapter, address};
    return rzt::kStatusSuccess;
}

// The open adapter's address and name ("Quillon<n>"); empty texts and 13
// without an open connection.
RZT_EXPORT int32_t NetworkScannerGetInfo(rzt::AdapterInfo* adapter) {
    if (!adapter) return rzt::kStatusParameterError;
    std::memset(adapter, 0, sizeof *adapter);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_connection.open) return rzt::kStatusNoAdapterConnection;
    CopyText(adapter->address, sizeof adapter->address, g_connection.address);
    CopyText(adapter->name, sizeof adapter->name, "Quillon" + std::to_string(g_connection.adapter));
    return rzt::kStatusSuccess;
}

RZT_EXPORT int32_t NetworkScannerCleanUp() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_connection = Connection{};
    return rzt::kStatusSuccess;
}

}  // extern "C"
