// Scanner enumeration through the still-image device list.
#include "vazazu/scanctl/devices/ScanFunc.h"

#include "vazazu/scanctl/ScannerModelTable.h"

#include "platform/base/Errors.h"
#include "platform/sti/Sti.h"
#include "platform/sti/StiEscape.h"

#include <cstring>
#include <vector>

namespace {

constexpr BYTE kInquiryOpcode = 0x12;
constexpr DWORD kInquiryLength = 36;

// Sends INQUIRY to one device; true with the 36 bytes in out.
bool InquireOne(plat::IStillImage* sti, const WCHAR* internalName, BYTE out[kInquiryLength]) {
    plat::IStiDevice* device = nullptr;
    if (plat::FAILED(sti->CreateDevice(internalName, plat::STI_DEVICE_CREATE_BOTH, &device, nullptr)) || !device)
        return false;
    plat::StiEscapeResult result{};
    plat::StiEscapeRequest request{};
    request.size = sizeof request;
    request.kind = plat::kStiEscapeKindScsi;
    request.cdbLength = 6;
    request.dataLength = kInquiryLength;
    request.data = out;
    request.result = reinterpret_cast<BYTE*>(&result);
    request.cdb[0] = kInquiryOpcode;
    request.cdb[4] = static_cast<BYTE>(kInquiryLength);
    std::memset(out, 0, kInquiryLength);
    // The driver hands data from the device back as the escape's out-data too.
    DWORD used = 0;
    const HRESULT hr = device->Escape(plat::kStiEscapeDataIn, &request, sizeof request, out, kInquiryLength, &used);
    device->Release();
    return plat::SUCCEEDED(hr) && result.requestStatus == plat::kStiRequestDone && result.targetStatus == 0;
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
}

int CScanFunc::Initialize(int /*useWia*/) {
    if (sti_) return 0;
    return plat::SUCCEEDED(StiCreateInstanceW(nullptr, plat::STI_VERSION, &sti_, nullptr)) && sti_ ? 0 : 1;
}

int CScanFunc::FindDevices(const ScannerModelRow* templates, int templateCount, FoundScannerEntry* out,
                           int maxEntries) {
    if (!out || maxEntries < 0) return 0;
    int found = 0;
    void* block = nullptr;
    DWORD count = 0;
    if (sti_ && templates &&
        plat::SUCCEEDED(sti_->GetDeviceList(plat::StiDeviceTypeScanner, 0, &count, &block)) && block) {
        const auto* list = static_cast<const plat::STI_DEVICE_INFORMATIONW*>(block);
        for (DWORD i = 0; i < count && found < maxEntries; ++i) {
            BYTE inquiry[kInquiryLength];
            if (!InquireOne(sti_, list[i].szDeviceInternalName, inquiry)) continue;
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
