// Scanner enumeration through the still-image device list.
#include "vazazu/scanctl/devices/ScanFunc.h"

#include "vazazu/scanctl/ScannerModelTable.h"

#include "vazazu/scanctl/devices/AspiTransport.h"

#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/sti/Sti.h"
#include "platform/sti/StiEscape.h"

#include <algorithm>
#include <new>
#include <strings.h>
#include <cstring>
#include <vector>

namespace {

constexpr BYTE kInquiryOpcode = 0x12;
constexpr DWORD kInquiryLength = 36;
constexpr DWORD kResultBytes = sizeof(plat::StiEscapeResult);

// A good answer: the request completed with status GOOD.
bool Good(const plat::StiEscapeResult& result) {
    return result.requestStatus == plat::kStiRequestDone && result.targetStatus == 0;
}

// Sends one 6-byte data-in command to a device, in the still-image form or
// in the WIA form; true with `length` bytes in out.
bool CommandIn(plat::IStillImage* sti, const WCHAR* internalName, bool wia, const BYTE cdb[6], BYTE* out,
               DWORD length) {
    plat::IStiDevice* device = nullptr;
    if (plat::FAILED(sti->CreateDevice(internalName, plat::STI_DEVICE_CREATE_BOTH, &device, nullptr)) || !device)
        return false;
    std::memset(out, 0, length);
    plat::StiEscapeResult result{};
    HRESULT hr;
    DWORD used = 0;
    if (wia) {
        // The request carries no address: the result block and the data
        // come back together in the out-data.
        plat::WiaScsiRequest request{};
        request.size = sizeof request;
        request.kind = plat::kWiaEscapeKindScsi;
        request.cdbLength = 6;
        std::memcpy(request.dataLength, &length, sizeof length);
        std::memcpy(request.cdb, cdb, 6);
        std::vector<BYTE> reply(kResultBytes + length);
        hr = device->Escape(plat::kWiaEscapeDataIn, &request, sizeof request, reply.data(),
                            static_cast<DWORD>(reply.size()), &used);
        if (plat::SUCCEEDED(hr) && used >= kResultBytes) {
            std::memcpy(&result, reply.data(), kResultBytes);
            std::memcpy(out, reply.data() + kResultBytes, std::min<DWORD>(length, used - kResultBytes));
        }
    } else {
        plat::StiEscapeRequest request{};
        request.size = sizeof request;
        request.kind = plat::kStiEscapeKindScsi;
        request.cdbLength = 6;
        request.dataLength = length;
        request.data = out;
        request.result = reinterpret_cast<BYTE*>(&result);
        std::memcpy(request.cdb, cdb, 6);
        // The driver hands data from the device back as the escape's out-data too.
        hr = device->Escape(plat::kStiEscapeDataIn, &request, sizeof request, out, length, &used);
    }
    device->Release();
    return plat::SUCCEEDED(hr) && Good(result);
}

bool InquireOne(plat::IStillImage* sti, const WCHAR* internalName, bool wia, BYTE out[kInquiryLength]) {
    const BYTE cdb[6] = {kInquiryOpcode, 0, 0, 0, static_cast<BYTE>(kInquiryLength), 0};
    return CommandIn(sti, internalName, wia, cdb, out, kInquiryLength);
}

// The template's identification, blank-padded as INQUIRY gives it, equals the field.
bool SameField(const char* text, WORD length, const BYTE* field, size_t fieldSize) {
    if (!text || length > fieldSize) return false;
    return std::memcmp(text, field, length) == 0;
}

bool IsEndRow(const ScannerModelRow& row) { return row.product == nullptr || row.modelId == 0xFFFF; }

}  // namespace

CScanFunc::~CScanFunc() {
    if (sti_) sti_->Release();
    delete aspi_;
}

WORD CScanFunc::Open(DWORD flag) {
    if (aspi_) return 0;
    // Connection kind 6 (network) has no transport in this set.
    if (flag != 0) return 1;
    auto* transport = new (std::nothrow) CAspi32();
    if (!transport) return 2;
    if (!transport->HasAdapter()) {
        delete transport;
        return 1;
    }
    aspi_ = transport;
    return 0;
}

namespace {

// Pause after each INQUIRY of the bus search.
constexpr DWORD kBusInquiryPauseMs = 100;
constexpr BYTE kBusTargets = 7;

bool SameFieldNoCase(const char* text, WORD length, const BYTE* field, size_t fieldSize) {
    if (!text || length > fieldSize) return false;
    return strncasecmp(text, reinterpret_cast<const char*>(field), length) == 0;
}

void WriteEndEntry(FoundScannerEntry& e, WORD reserved) {
    std::memset(&e, 0, sizeof e);
    e.modelId = 0xFFFF;
    e.hostAdapter = reserved;
    e.target = reserved;
    e.reserved = reserved;
}

}  // namespace

int CScanFunc::FindAspiDevices(const ScannerModelRow* templates, int templateCount, FoundScannerEntry* out,
                               int maxEntries) {
    int found = 0;
    const BYTE adapters = aspi_->AdapterCount();
    for (BYTE ha = 0; ha < adapters; ++ha) {
        for (BYTE target = 0; target < kBusTargets; ++target) {
            BYTE inquiry[kInquiryLength] = {};
            const BYTE cdb[6] = {kInquiryOpcode, 0, 0, 0, static_cast<BYTE>(kInquiryLength), 0};
            const bool answered = aspi_->CommandIn(ha, target, 0, cdb, 6, inquiry, kInquiryLength);
            plat::Sleep(kBusInquiryPauseMs);
            if (!answered) continue;
            for (int r = 0; r < templateCount && !IsEndRow(templates[r]) && found < maxEntries; ++r) {
                const ScannerModelRow& row = templates[r];
                if (row.modelId >= 4096 || !SameFieldNoCase(row.vendor, row.vendorLength, inquiry + 8, 8) ||
                    !SameFieldNoCase(row.product, row.productLength, inquiry + 16, 16))
                    continue;
                FoundScannerEntry& e = out[found++];
                std::memset(&e, 0, sizeof e);
                e.modelId = row.modelId;
                e.hostAdapter = ha;
                e.target = target;
                std::memcpy(e.inquiry, inquiry, sizeof inquiry);
            }
        }
    }
    WriteEndEntry(out[found], 0);
    return found;
}

int CScanFunc::Initialize(int useWia) {
    useWia_ = useWia != 0;
    if (sti_) return 0;
    return plat::SUCCEEDED(StiCreateInstanceW(nullptr, plat::STI_VERSION, &sti_, nullptr)) && sti_ ? 0 : 1;
}

int CScanFunc::SetAddress(BYTE hostAdapter, BYTE target, BYTE lun) {
    hostAdapter_ = hostAdapter;
    target_ = target;
    lun_ = lun;
    return 1;
}

WORD CScanFunc::Inquiry(BYTE evpd, BYTE page, BYTE length, BYTE* out) {
    if (aspi_) {
        if (!out) return 0;
        std::memset(out, 0, length);
        const BYTE cdb[6] = {kInquiryOpcode, static_cast<BYTE>(evpd ? 1 : 0), page, 0, length, 0};
        return aspi_->CommandIn(hostAdapter_, target_, lun_, cdb, 6, out, length) ? 1 : 0;
    }
    // One device per host adapter here: only target 0, LUN 0 exists.
    if (!sti_ || !out || target_ != 0 || lun_ != 0) return 0;
    void* block = nullptr;
    DWORD count = 0;
    bool ok = false;
    if (plat::SUCCEEDED(sti_->GetDeviceList(plat::StiDeviceTypeScanner, 0, &count, &block)) && block &&
        hostAdapter_ < count) {
        const auto* list = static_cast<const plat::STI_DEVICE_INFORMATIONW*>(block);
        const BYTE cdb[6] = {kInquiryOpcode, static_cast<BYTE>(evpd ? 1 : 0), page, 0, length, 0};
        ok = CommandIn(sti_, list[hostAdapter_].szDeviceInternalName, useWia_, cdb, out, length);
    }
    plat::StiFreeBuffer(block);
    return ok ? 1 : 0;
}

int CScanFunc::FindDevices(const ScannerModelRow* templates, int templateCount, FoundScannerEntry* out,
                           int maxEntries) {
    if (!out || maxEntries < 0) return 0;
    if (aspi_) return templates ? FindAspiDevices(templates, templateCount, out, maxEntries) : (WriteEndEntry(out[0], 0), 0);
    int found = 0;
    void* block = nullptr;
    DWORD count = 0;
    if (sti_ && templates &&
        plat::SUCCEEDED(sti_->GetDeviceList(plat::StiDeviceTypeScanner, 0, &count, &block)) && block) {
        const auto* list = static_cast<const plat::STI_DEVICE_INFORMATIONW*>(block);
        for (DWORD i = 0; i < count && found < maxEntries; ++i) {
            BYTE inquiry[kInquiryLength];
            if (!InquireOne(sti_, list[i].szDeviceInternalName, useWia_, inquiry)) continue;
            for (int r = 0; r < templateCount && !IsEndRow(templates[r]); ++r) {
                const ScannerModelRow& row = templates[r];
                if ((row.modelId & 0xF000) != 0 || !SameField(row.vendor, row.vendorLength, inquiry + 8, 8) ||
                    !SameField(row.product, row.productLength, inquiry + 16, 16))
                    continue;
                FoundScannerEntry& e = out[found++];
                std::memset(&e, 0, sizeof e);
                e.modelId = row.modelId;
                e.hostAdapter = static_cast<WORD>(i);
                e.target = 0;
                std::memcpy(e.inquiry, inquiry, sizeof inquiry);
                break;
            }
        }
    }
    plat::StiFreeBuffer(block);
    std::memset(&out[found], 0, sizeof(FoundScannerEntry));
    out[found].modelId = 0xFFFF;
    return found;
}
