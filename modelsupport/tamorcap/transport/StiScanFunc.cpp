// Opening, locking and letting go of a still-image device for the scanner
// objects of the still-image and WIA connections.
#include "modelsupport/tamorcap/transport/StiScanFunc.h"

#include "modelsupport/tamorcap/scanif/ReadPathForms.h"

#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "modelsupport/tamorcap/transport/CommandTrace.h"
#include "modelsupport/tamorcap/transport/Sti.h"
#include "modelsupport/tamorcap/transport/WiaWrap.h"
#include "platform/base/Errors.h"
#include "platform/base/Text.h"
#include "platform/sti/Sti.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr HRESULT kClassNotRegistered = static_cast<HRESULT>(0x80040154u);  // REGDB_E_CLASSNOTREG
constexpr DWORD kStiScanFuncReplySlotBytes = 0x8000;

// max counts UTF-16 units and caps the scan when no terminator turns up. The UTF-8 result can hold
// more bytes than that, so callers that copy it into fixed fields limit it again. Null gives an
// empty string.
std::string StiScanFuncNarrow(const WCHAR* w, size_t max) {
    if (!w) return {};
    size_t n = 0;
    while (n < max && w[n]) ++n;
    return plat::Utf16ToUtf8(std::u16string_view(w, n));
}

// A fixed char field as a string, never read past its size.
std::string Field(const char* p, size_t size) { return std::string(p, strnlen(p, size)); }

// Compares byte by byte, so both sides must already be in the same encoding. The casts keep bytes
// above 0x7F from reaching tolower as negative values, which is undefined.
bool StiScanFuncEqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

void TraceOpen(DWORD error, DWORD position) { TraceCallEvent(&g_EvtTrace, error, kTraceModuleStiOpen, position); }

}  // namespace

// ---- CStiScanFunc

CStiScanFunc::CStiScanFunc() = default;

// The escapes go out here because the transport must still be attached when they are sent.
// SendEscape5(1) is the counterpart of the SendEscape5(0) that OpenStiDevice sends after a
// successful open.
CStiScanFunc::~CStiScanFunc() {
    if (CSti* sti = StiTransport()) {
        sti->SendEscape6(0);
        sti->SendEscape5(1);
    }
}

// The cast is unchecked. It holds because both AttachTransport versions attach only a CSti or the
// CWiaWrap derived from it; a new transport kind must keep to that.
CSti* CStiScanFunc::StiTransport() const { return static_cast<CSti*>(Transport()); }

// The new transport replaces the old one only after its instance exists, so a failed call leaves
// the attached transport as it was. Trace position 109 marks a failed allocation and 102 a failed
// instance, where the kind is logged as the error value; 113 follows either.
BOOL CStiScanFunc::AttachTransport(int kind) {
    if (kind != 0 && kind != 3 && kind != 6) return 0;
    CSti* sti = new (std::nothrow) CSti();
    if (!sti) {
        TraceOpen(0, 109);
        TraceOpen(0, 113);
        return 0;
    }
    if (plat::FAILED(sti->CreateStiInstance(kind))) {
        TraceOpen(static_cast<DWORD>(kind), 102);
        delete sti;
        TraceOpen(0, 113);
        return 0;
    }
    ReplaceTransport(sti);
    return 1;
}

int CStiScanFunc::FindDevices(const ScannerModelRow*, void*, int) { return 0; }

int CStiScanFunc::OpenStiDevice(int mode, const void* deviceRecord) {
    const auto* record = static_cast<const ScDeviceRecord*>(deviceRecord);
    CSti* sti = StiTransport();
    if (!sti || !record) return 0;
    std::string name = Field(record->stiDeviceName, sizeof record->stiDeviceName);
    const std::string description = Field(record->deviceDescription, sizeof record->deviceDescription);

    bool byRecordName = false;
    // The record's internal name counts only if the device it leads to still carries the recorded
    // description. Otherwise the list search below decides.
    if (!name.empty()) {
        plat::STI_DEVICE_INFORMATIONW* info = sti->GetDeviceInfo(name.c_str());
        if (info && StiScanFuncEqualNoCase(StiScanFuncNarrow(info->pszLocalName, 128), description)) {
            // GetDeviceInfo yields a single entry, so it is selected as index 0 of a list of one.
            sti->SelectDevice(info, 0, 1);
            byRecordName = true;
        }
    }
    // Runs at most twice: a failed open by the record's name clears byRecordName and searches the
    // list, and nothing sets the flag again.
    for (;;) {
        int found = -1;
        if (!byRecordName) {
            // Search the device list by description.
            name.clear();
            if (plat::FAILED(sti->GetDeviceList())) {
                TransportDebugText("STI FAILURE: GetDeviceList\n");
                return 0;
            }
            found = sti->FindDeviceByLocalName(description.c_str());
            if (found >= 0) name = StiScanFuncNarrow(sti->GetDeviceEntry(found)->szDeviceInternalName, 128);
        }
        // Lookup only: the answer is 1 even if the search found no device, so callers learn the
        // outcome from the selection or the name, not from this value.
        if (mode == -1) return 1;
        // No device of that description: later commands could only fail.
        if (name.empty()) return 0;

        const HRESULT hr = sti->OpenDevice(name.c_str());
        if (plat::FAILED(hr)) {
            if (byRecordName) {
                byRecordName = false;  // the record's name failed: search the list
                continue;
            }
            char text[96];
            std::snprintf(text, sizeof text, "STI FAILURE(%08X): IStillImage::CreateDevice() faild\n",
                          static_cast<unsigned>(hr));
            TransportDebugText(text);
            TraceOpen(static_cast<DWORD>(hr), 362);
            // These two codes get their own results so that the caller can tell a busy device and
            // a missing driver from other failures, which give 0.
            if (hr == plat::E_ACCESSDENIED) return kStiOpenHeldElsewhere;
            if (hr == kClassNotRegistered) return kStiOpenNoDriver;
            return 0;
        }
        // A device found by its record name was selected before the loop. For a searched one the
        // whole list is handed over: the third of five devices gives index 2 and count 5.
        if (!byRecordName) sti->SelectDevice(sti->GetDeviceEntry(0), found, sti->GetDeviceCount());
        sti->SendEscape5(0);  // the library now holds the device
        sti->SendEscape6(0);
        return 1;
    }
}

BOOL CStiScanFunc::Reserved42(int flag) {
    CSti* sti = StiTransport();
    return sti ? sti->SendEscape7(flag) : 0;
}

// Answers 1 whether or not a transport exists or the escape succeeds.
BOOL CStiScanFunc::Reserved43(int value) {
    if (CSti* sti = StiTransport()) sti->SendEscape8(static_cast<DWORD>(value));
    return 1;
}

// The words start as zero, so without a transport the caller receives two zeros, and still the
// answer 1.
BOOL CStiScanFunc::Reserved44(int* twoWords) {
    DWORD words[2] = {};
    if (CSti* sti = StiTransport()) sti->QueryEscape9(&words[0], &words[1]);
    if (twoWords) {
        twoWords[0] = static_cast<int>(words[0]);
        twoWords[1] = static_cast<int>(words[1]);
    }
    return 1;
}

// No transport, a failed status call and a device that is not operational all give 4. The size and
// the mask are filled in before the call because they tell the service which structure and which
// state is wanted.
int CStiScanFunc::CheckDeviceReady(int) {
    CSti* sti = StiTransport();
    if (!sti) return 4;
    plat::STI_DEVICE_STATUS status{};
    status.dwSize = sizeof status;
    status.StatusMask = plat::STI_DEVSTATUS_ONLINE_STATE;
    if (sti->GetStatus(&status) && (status.dwOnlineState & plat::STI_ONLINESTATE_OPERATIONAL)) return 0;
    return 4;
}

// out must have room for 162 bytes, all of which are cleared first. With no selected device both
// names therefore stay empty and the answer is still 1. Longer names are cut to 128 and 32 bytes
// plus terminator.
BOOL CStiScanFunc::GetDeviceName(char* out) {
    if (!out) return 0;
    std::memset(out, 0, 129 + 33);
    CSti* sti = StiTransport();
    plat::STI_DEVICE_INFORMATIONW* e = sti ? sti->GetSelectedEntry() : nullptr;
    if (!e) return 1;
    std::snprintf(out, 129, "%s", StiScanFuncNarrow(e->szDeviceInternalName, 128).c_str());
    std::snprintf(out + 129, 33, "%s", StiScanFuncNarrow(e->pszPortName, 260).c_str());
    return 1;
}

BOOL CStiScanFunc::FormatAddressText(int, int, char* text1, char* text2) {
    if (text1) std::strcpy(text1, "-");
    if (text2) std::strcpy(text2, "-");
    return 1;
}

// ---- CWiaScanFunc

CWiaScanFunc::CWiaScanFunc() = default;

CWiaScanFunc::~CWiaScanFunc() = default;

BOOL CWiaScanFunc::AttachTransport(int kind) {
    if (kind == 0 || kind == 8) {
        CWiaWrap* wia = new (std::nothrow) CWiaWrap();
        if (!wia) return 0;
        // The worker must run first, because CreateStiInstance is itself a request to it. If the
        // start fails, the instance is not tried.
        if (!wia->StartWorker() || plat::FAILED(wia->CreateStiInstance(kind))) {
            wia->StopWorker();
            delete wia;
            return 0;
        }
        ReplaceTransport(wia);
        return 1;
    }
    if (kind == 6) {
        CSti* sti = new (std::nothrow) CSti();
        if (!sti) return 0;
        if (plat::FAILED(sti->CreateStiInstance(6))) {
            delete sti;
            return 0;
        }
        ReplaceTransport(sti);
        return 1;
    }
    return 0;
}

// Returns 0 on success, 1 when no transport could be attached, and otherwise the transport's last
// result.
int CWiaScanFunc::Open(int useWia) {
    if (!AttachTransport(useWia ? 6 : 8)) return 1;
    CASPI* t = Transport();
    if (!t->Open(1, 4)) return static_cast<int>(t->LastResult());
    if (!t->AllocData(kDataSlotReply, kStiScanFuncReplySlotBytes)) return static_cast<int>(t->LastResult());
    const DWORD slotBytes = tamorcap::WiaImageSlotBytes();
    if (!t->AllocData(kDataSlotImage1, slotBytes)) return static_cast<int>(t->LastResult());
    // The second image slot is optional: its allocation is not checked, so code using it must find
    // out whether it exists.
    t->AllocData(kDataSlotImage2, slotBytes);
    return 0;
}
