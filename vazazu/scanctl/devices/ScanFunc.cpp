// Scanner enumeration on the ASPI bus through scanctl's own transport.
#include "vazazu/scanctl/devices/ScanFunc.h"

#include "vazazu/scanctl/ScannerModelTable.h"

#include "vazazu/scanctl/devices/AspiTransport.h"

#include "vazazu/scanctl/trace/TwainTrace.h"

#include "platform/base/Time.h"

#include <cstring>
#include <new>
#include <strings.h>

namespace {

constexpr BYTE kInquiryOpcode = 0x12;
constexpr DWORD kInquiryLength = 36;
// Pause after each INQUIRY of the bus search.
constexpr DWORD kBusInquiryPauseMs = 100;
constexpr BYTE kBusTargets = 7;
// The identity stamp of an open without a transport.
constexpr uint32_t kStampOpen = 0x10000003;
constexpr uint32_t kStampLineNoTransport = 164;

bool ScanFuncIsEndRow(const ScannerModelRow& row) { return row.product == nullptr || row.modelId == 0xFFFF; }

// The row's text equals the start of the blank-padded field, without regard to case.
bool SameFieldNoCase(const char* text, WORD length, const BYTE* field, size_t fieldSize) {
    if (!text || length > fieldSize) return false;
    return strncasecmp(text, reinterpret_cast<const char*>(field), length) == 0;
}

void WriteEndEntry(FoundScannerEntry& e) {
    std::memset(&e, 0, sizeof e);
    e.modelId = 0xFFFF;
}

}  // namespace

CScanFunc::~CScanFunc() { delete aspi_; }

WORD CScanFunc::Open(DWORD flag) {
    if (aspi_) return 0;
    // Without a transport: the identity stamp of the open (while event
    // tracing is on), and 1.
    auto noTransport = [] {
        if (EventTraceLevel() != 0) TraceIdentityStamp(kStampLineNoTransport, kStampOpen, 0);
        return WORD{1};
    };
    // Connection kind 6 (network) has no transport in this set.
    if (flag != 0) return noTransport();
    auto* transport = new (std::nothrow) CAspi32();
    if (!transport) return 2;
    if (!transport->HasAdapter()) {
        delete transport;
        return noTransport();
    }
    aspi_ = transport;
    return 0;
}

int CScanFunc::SetAddress(BYTE hostAdapter, BYTE target, BYTE lun) {
    hostAdapter_ = hostAdapter;
    target_ = target;
    lun_ = lun;
    return 1;
}

WORD CScanFunc::Inquiry(BYTE evpd, BYTE page, BYTE length, BYTE* out) {
    if (!aspi_ || !out) return 0;
    std::memset(out, 0, length);
    const BYTE cdb[6] = {kInquiryOpcode, static_cast<BYTE>(evpd ? 1 : 0), page, 0, length, 0};
    return aspi_->CommandIn(hostAdapter_, target_, lun_, cdb, 6, out, length) ? 1 : 0;
}

int CScanFunc::FindDevices(const ScannerModelRow* templates, int templateCount, FoundScannerEntry* out,
                           int maxEntries) {
    if (!out || maxEntries < 0) return 0;
    int found = 0;
    const BYTE adapters = aspi_ && templates ? aspi_->AdapterCount() : 0;
    for (BYTE ha = 0; ha < adapters; ++ha) {
        for (BYTE target = 0; target < kBusTargets; ++target) {
            BYTE inquiry[kInquiryLength] = {};
            const BYTE cdb[6] = {kInquiryOpcode, 0, 0, 0, static_cast<BYTE>(kInquiryLength), 0};
            const bool answered = aspi_->CommandIn(ha, target, 0, cdb, 6, inquiry, kInquiryLength);
            plat::Sleep(kBusInquiryPauseMs);
            if (!answered) continue;
            for (int r = 0; r < templateCount && !ScanFuncIsEndRow(templates[r]) && found < maxEntries; ++r) {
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
    WriteEndEntry(out[found]);
    return found;
}
