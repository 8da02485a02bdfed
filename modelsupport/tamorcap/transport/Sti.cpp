// The still-image transport: SCSI requests as escapes to the device's
// driver, vendor escapes, raw I/O, the device list and the device lock.
#include "modelsupport/tamorcap/transport/Sti.h"

#include "modelsupport/tamorcap/transport/CommandTrace.h"
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/sti/Sti.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

using plat::E_FAIL;
using plat::FAILED;
using plat::SUCCEEDED;
using plat::S_OK;
using plat::STI_DEVICE_INFORMATIONW;

namespace {

// Call-site numbers of the trace events of this transport.
enum StiTracePoint : DWORD {
    kTpCreateInstance = 101,
    kTpCoCreate = 102,
    kTpGetDeviceInfo = 139,
    kTpEscapeNoDevice = 400,
    kTpEscapeNotReady = 401,
    kTpEscapeFailed = 402,
    kTpExecEscapeFailed = 410,
    kTpExecCheck = 411,
    kTpExecError = 412,
    kTpExecErrorNoSense = 413,
    kTpExecBusy = 414,
    kTpExecOther = 415,
    kTpVendorNoDevice = 420,
};

void TraceSti(DWORD error, DWORD position) { TraceCallEvent(&g_EvtTrace, error, kTraceModuleStiCommand, position); }

std::string Narrow(const WCHAR* w) { return w ? plat::Utf16ToUtf8(std::u16string(w)) : std::string(); }

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Time the lock keeper program gets to end after its event is set.
constexpr DWORD kKeeperExitWaitMs = 10000;

}  // namespace

StiProcessState& StiState() {
    static StiProcessState state;
    return state;
}

CSti::CSti() : CAspi32(NoLibrary{}) {}

CSti::~CSti() {
    FreeSrbs();
    CloseDevice();
    ReleaseStiInstance();
}

BOOL CSti::Open(WORD requests, WORD datas) {
    lastResult_ = kTransportDone;
    return AllocRequestBuffers(requests, datas);
}

DWORD CSti::EscapeCodeOf(const SRB* block) {
    if (block->SRB_Flags & plat::aspi::SRB_DIR_IN) return plat::kStiEscapeDataIn;
    if (block->SRB_Flags & plat::aspi::SRB_DIR_OUT) {
        if (block->SRB_BufLen == 0 && block->CDBByte[0] != 0x1D) return plat::kStiEscapeNone;
        return plat::kStiEscapeDataOut;
    }
    return plat::kStiEscapeNone;
}

WORD CSti::ExecScsi(const void* templ, int dataSlot, DWORD transferLength, int* done) {
    if (done) *done = 0;
    SRB* block = GetCurrentSrb(0);
    if (!block || !sense_) {
        lastResult_ = kTransportFailed;
        return 0;
    }
    if (templ) std::memcpy(block, templ, plat::aspi::kExecRequestBytes);
    BYTE* buffer = CheckedDataBuffer(dataSlot, transferLength);
    if (transferLength > 0 && !buffer) {  // never past the slot's buffer
        lastResult_ = kTransportFailed;
        return 0;
    }
    senseLength_ = kTransportSenseLength;
    block->SRB_SenseLen = static_cast<BYTE>(kTransportSenseLength);
    block->SRB_Cmd = plat::aspi::SC_EXEC_SCSI_CMD;
    block->SRB_BufLen = transferLength;
    block->SRB_BufPointer = buffer;
    block->SRB_PostProc = nullptr;

    StiProcessState& st = StiState();
    const bool readOfImage = block->CDBByte[0] == 0x28 && block->CDBByte[2] == 0x00;
    if (g_EvtTrace.level && st.readPending && !readOfImage) {
        char text[96];
        std::snprintf(text, sizeof text, "[Read data] : %lld [byte] \n", static_cast<long long>(st.readBytes));
        ReportTraceText(text, kEventCommandSucceeded);
        st.readBytes = 0;
        st.readPending = false;
    }

    // The command's time-out runs from here, as on the ASPI transport: a busy
    // device is retried while it lasts (the command frame asks the remaining time).
    StartTimer(0);
    const HRESULT hr = EscapeScsi(block);
    if (FAILED(hr)) {
        TraceSti(static_cast<DWORD>(hr), kTpExecEscapeFailed);
        lastResult_ = kTransportFailed;
        // The request never reached the device: the last sense must not stay
        // that of an earlier command (an open cover, or the clean end of the
        // previous page), so the pseudo sense of a request without status.
        WritePseudoSense(0, 0);
        return 0;
    }
    const BYTE status = block->SRB_Status;
    TraceRequestDone(block, status);
    if (status == plat::kStiRequestDone) {
        lastResult_ = kTransportDone;
        if (done) *done = 1;
        if (g_EvtTrace.level) {
            if (readOfImage) {
                st.readBytes += (static_cast<DWORD>(block->CDBByte[6]) << 16) | (block->CDBByte[7] << 8) |
                                block->CDBByte[8];
                st.readPending = true;
            } else if (block->CDBByte[0] == 0x28 && block->CDBByte[2] == 0x80 && buffer) {
                const DWORD n = transferLength < 16 ? transferLength : 16;
                const char* strings[] = {"[Read data] image size information : \n", nullptr};
                ReportEventStrings(kEventCommandSucceeded, buffer, n, strings);
            }
        }
        return 1;
    }
    CopySense(block->SenseArea, kTransportSenseLength);
    switch (status) {
    case plat::kStiRequestCheck:
        TraceSti(status, kTpExecCheck);
        lastResult_ = kTransportCheckCondition;
        return 1;
    case plat::kStiRequestError:
        if (sense_[0] == 0 && sense_[12] == 0 && sense_[13] == 0) {
            TraceSti(status, kTpExecErrorNoSense);
            lastResult_ = kTransportFailed;
            return 0;
        }
        TraceSti(status, kTpExecError);
        lastResult_ = kTransportCheckCondition;
        return 1;
    case plat::kStiRequestBusy:
        TraceSti(status, kTpExecBusy);
        lastResult_ = kTransportBusy;
        WritePseudoSense(status, block->SRB_TargStat);
        return 0;
    default:
        TraceSti(status, kTpExecOther);
        lastResult_ = kTransportFailed;
        return 0;
    }
}

WORD CSti::ExecSrb(const void*) {
    if (FAILED(CloseDevice())) {
        lastResult_ = kTransportFailed;
        return 0;
    }
    lastResult_ = kTransportDone;
    return 1;
}

HRESULT CSti::EscapeScsi(SRB* request) {
    if (!device_ || !request) {
        TraceSti(0, kTpEscapeNoDevice);
        lastResult_ = kTransportFailed;
        return E_FAIL;
    }
    plat::StiEscapeRequest req{};
    plat::StiEscapeResult result{};
    req.size = sizeof req;
    req.kind = plat::kStiEscapeKindScsi;
    req.cdbLength = request->SRB_CDBLen;
    if (req.cdbLength == 0 || req.cdbLength > sizeof req.cdb) {
        TraceSti(req.cdbLength, kTpEscapeFailed);
        return plat::E_INVALIDARG;
    }
    req.dataLength = request->SRB_BufLen;
    req.data = request->SRB_BufPointer;
    req.result = reinterpret_cast<BYTE*>(&result);
    std::memcpy(req.cdb, request->CDBByte, req.cdbLength);
    const DWORD code = EscapeCodeOf(request);
    void* out = code == plat::kStiEscapeDataIn ? request->SRB_BufPointer : nullptr;
    const DWORD outLength = out ? request->SRB_BufLen : 0;
    lastEscapeCode_ = code;
    lastEscapeIn_ = sizeof req;
    lastEscapeOut_ = outLength;
    DWORD used = 0;
    const HRESULT hr = device_->Escape(code, &req, sizeof req, out, outLength, &used);
    if (hr == kStiNotReady) {
        TraceSti(static_cast<DWORD>(hr), kTpEscapeNotReady);
        StiState().deviceNotReady = true;
        return hr;
    }
    if (FAILED(hr)) {
        TraceSti(static_cast<DWORD>(hr), kTpEscapeFailed);
        return hr;
    }
    // Bytes the device did not send are zero rather than stale.
    if (out && used < outLength) std::memset(static_cast<BYTE*>(out) + used, 0, outLength - used);
    request->SRB_Status = result.requestStatus;
    request->SRB_TargStat = result.targetStatus;
    request->SRB_HaStat = result.hostStatus;
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13}) request->SenseArea[i] = result.sense[i];
    return hr;
}

HRESULT CSti::CreateStiInstance(int connectionKind) {
    if (sti_) return S_OK;
    if (connectionKind == 6) {
        // The support library's own COM server is not part of this system.
        TraceCallEvent(&g_EvtTrace, static_cast<DWORD>(E_FAIL), kTraceModuleStiOpen, kTpCoCreate);
        return E_FAIL;
    }
    const HRESULT hr = StiCreateInstanceW(plat::ThisModuleHandle(), plat::STI_VERSION, &sti_, nullptr);
    if (FAILED(hr) || !sti_) {
        sti_ = nullptr;
        TraceCallEvent(&g_EvtTrace, static_cast<DWORD>(hr), kTraceModuleStiOpen, kTpCreateInstance);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CSti::OpenDevice(const char* internalName) {
    if (device_) CSti::CloseDevice();
    if (!sti_ || !internalName) return E_FAIL;
    const std::u16string name = plat::Utf8ToUtf16(internalName);
    plat::IStiDevice* device = nullptr;
    HRESULT hr = sti_->CreateDevice(name.c_str(), plat::STI_DEVICE_CREATE_BOTH, &device, nullptr);
    if (FAILED(hr) || !device) {
        TraceCallEvent(&g_EvtTrace, static_cast<DWORD>(hr), kTraceModuleStiOpen, 250);
        return FAILED(hr) ? hr : E_FAIL;
    }
    device_ = device;
    std::memset(deviceName_, 0, sizeof deviceName_);
    std::memcpy(deviceName_, name.c_str(), std::min<size_t>(name.size(), 128) * sizeof(WCHAR));
    hr = CSti::LockDevice(2000);
    if (FAILED(hr)) {
        // Another program holds the device: do not use it unlocked.
        TraceCallEvent(&g_EvtTrace, static_cast<DWORD>(hr), kTraceModuleStiOpen, 251);
        device_->Release();
        device_ = nullptr;
        return plat::E_ACCESSDENIED;
    }
    return S_OK;
}

HRESULT CSti::CloseDevice() {
    HRESULT hr = S_OK;
    if (device_) {
        bool online = true;
        if (IsWindowsXp()) {
            plat::STI_DEVICE_STATUS status{};
            status.dwSize = sizeof status;
            status.StatusMask = plat::STI_DEVSTATUS_ONLINE_STATE;
            online = SUCCEEDED(device_->GetStatus(&status)) &&
                     (status.dwOnlineState & plat::STI_ONLINESTATE_OPERATIONAL);
        }
        if (online) {
            CSti::UnlockDevice();
            device_->Release();
        }
    }
    device_ = nullptr;
    return hr;
}

HRESULT CSti::ReleaseStiInstance() {
    plat::StiFreeBuffer(deviceList_);
    deviceList_ = nullptr;
    plat::StiFreeBuffer(infoBlock_);
    infoBlock_ = nullptr;
    selection_ = nullptr;
    deviceCount_ = 0;
    selectedIndex_ = 0;
    if (sti_) sti_->Release();
    sti_ = nullptr;
    return S_OK;
}

HRESULT CSti::LockDevice(DWORD timeoutMs) {
    if (locked_) return S_OK;
    if (!device_) return E_FAIL;
    HRESULT hr = device_->LockDevice(timeoutMs);
    if (FAILED(hr)) {
        device_->UnLockDevice();
        hr = device_->LockDevice(timeoutMs);
        if (FAILED(hr)) return hr;
    }
    locked_ = 1;
    // The keeper's event and argument name the opened device itself (the
    // selection's first entry may be another device of the list).
    const std::string name = Narrow(deviceName_);
    std::string eventName = name;
    if (size_t slash = eventName.find_last_of('\\'); slash != std::string::npos) eventName[slash] = '-';
    keeperEvent_ = plat::CreateEvent(nullptr, 1, 0, ("Global\\QEL_" + eventName).c_str());
    // The lock keeper program beside this library, when it is installed.
    const std::string keeper = plat::JoinPath(plat::ThisModuleFolder(), plat::MapModuleName("SentrelStiLock.exe"));
    if (plat::FileExists(keeper)) {
        char commandLine[1024];
        std::snprintf(commandLine, sizeof commandLine, "%s %d %s", plat::QuoteArgument(keeper).c_str(),
                      static_cast<int>(plat::GetCurrentProcessId()), plat::QuoteArgument(name).c_str());
        plat::STARTUPINFO si{};
        plat::PROCESS_INFORMATION pi{};
        if (plat::CreateProcess(keeper.c_str(), commandLine, nullptr, nullptr, 0, 0, nullptr, nullptr, &si, &pi)) {
            if (pi.hThread) plat::CloseHandle(pi.hThread);
            keeperProcess_ = pi.hProcess;
        }
    }
    return hr;
}

HRESULT CSti::UnlockDevice() {
    if (!locked_) return S_OK;
    if (!device_) return E_FAIL;
    const HRESULT hr = device_->UnLockDevice();
    if (SUCCEEDED(hr)) locked_ = 0;
    if (keeperEvent_) {
        plat::SetEvent(keeperEvent_);
        plat::CloseHandle(keeperEvent_);
        keeperEvent_ = nullptr;
    }
    if (keeperProcess_) {
        // Bounded: a keeper that does not end is not waited for forever.
        plat::WaitForSingleObject(keeperProcess_, kKeeperExitWaitMs);
        plat::CloseHandle(keeperProcess_);
        keeperProcess_ = nullptr;
    }
    return hr;
}

HRESULT CSti::GetDeviceList() {
    if (!sti_) return E_FAIL;
    void* list = nullptr;
    DWORD count = 0;
    const HRESULT hr = sti_->GetDeviceList(plat::StiDeviceTypeDefault, 0, &count, &list);
    if (FAILED(hr)) return hr;
    plat::StiFreeBuffer(deviceList_);
    deviceList_ = list;
    selection_ = static_cast<STI_DEVICE_INFORMATIONW*>(list);
    deviceCount_ = static_cast<int>(count);
    selectedIndex_ = 0;
    return hr;
}

BOOL CSti::RawRead(void* buffer, DWORD* length, int* done) {
    if (!device_) {
        lastResult_ = kTransportFailed;
        return 0;
    }
    const DWORD asked = length ? *length : 0;
    if (buffer && asked) std::memset(buffer, 0, asked);
    const HRESULT hr = device_->RawReadData(buffer, length, nullptr);
    if (hr == kStiNotReady) {
        if (done) *done = 1;
        lastResult_ = kTransportDone;
        StiState().deviceNotReady = true;
    } else if (FAILED(hr) || !length || *length != asked) {
        FetchLastError();  // a short read is a failed read
        if (done) *done = 0;
        lastResult_ = kTransportCheckCondition;
    } else {
        if (done) *done = 1;
        lastResult_ = kTransportDone;
    }
    return 1;
}

BOOL CSti::RawWrite(const void* buffer, DWORD length, int* done) {
    if (done) *done = 0;
    if (!device_) {
        lastResult_ = kTransportFailed;
        return 0;
    }
    if (SUCCEEDED(device_->RawWriteData(buffer, length, nullptr))) {
        if (done) *done = 1;
        return 1;
    }
    FetchLastError();
    return 0;
}

void CSti::FetchLastError() {
    if (!device_) return;
    plat::STI_ERROR_INFOW info{};
    info.dwSize = sizeof info;
    if (FAILED(device_->GetLastErrorInfo(&info))) return;
    const DWORD v = info.dwVendorError;
    const BYTE status = static_cast<BYTE>(v >> 24), key = static_cast<BYTE>(v >> 16), asc = static_cast<BYTE>(v >> 8),
               ascq = static_cast<BYTE>(v);
    if (SRB* block = GetCurrentSrb(0)) {
        block->SRB_Status = status;
        block->SenseArea[2] = key;
        block->SenseArea[12] = asc;
        block->SenseArea[13] = ascq;
    }
    if (sense_ && senseLength_ >= 14) WriteLastSense(key, static_cast<WORD>(asc | (ascq << 8)));
}

BOOL CSti::GetStatus(plat::STI_DEVICE_STATUS* status) { return device_ && SUCCEEDED(device_->GetStatus(status)); }

BOOL CSti::Subscribe(plat::STISUBSCRIBE* subscribe) { return device_ && SUCCEEDED(device_->Subscribe(subscribe)); }

BOOL CSti::Unsubscribe() { return device_ && SUCCEEDED(device_->UnSubscribe()); }

BOOL CSti::WriteErrorLog(DWORD severity, const char* text) {
    if (!sti_ || !text) return 0;
    std::string rest(text);
    constexpr size_t kPiece = 640;
    do {
        size_t cut = rest.size();
        if (cut > kPiece) {
            const size_t lineBreak = rest.rfind('\n', kPiece - 1);
            cut = lineBreak != std::string::npos ? lineBreak + 1 : kPiece;
        }
        const std::u16string entry = plat::Utf8ToUtf16(std::string("\n").append(rest, 0, cut));
        if (FAILED(sti_->WriteToErrorLog(severity, entry.c_str()))) return 0;
        rest.erase(0, cut);
    } while (!rest.empty());
    return 1;
}

BOOL CSti::GetLaunchInformation(WCHAR* deviceName, DWORD* eventCode, WCHAR* eventName) {
    return sti_ && sti_->GetSTILaunchInformation(deviceName, eventCode, eventName) == S_OK;
}

STI_DEVICE_INFORMATIONW* CSti::GetDeviceInfo(const char* internalName) {
    if (!sti_ || !internalName || !*internalName) return nullptr;
    std::string name(internalName);
    if (name.size() > 258) name.resize(258);
    const std::u16string wide = plat::Utf8ToUtf16(name);
    void* info = nullptr;
    const HRESULT hr = sti_->GetDeviceInfo(wide.c_str(), &info);
    if (FAILED(hr) || !info) {
        TraceCallEvent(&g_EvtTrace, static_cast<DWORD>(hr), kTraceModuleStiOpen, kTpGetDeviceInfo);
        return nullptr;
    }
    // The answer may become the selection: it stays until the instance goes.
    if (infoBlock_ && infoBlock_ != deviceList_) plat::StiFreeBuffer(infoBlock_);
    infoBlock_ = info;
    return static_cast<STI_DEVICE_INFORMATIONW*>(info);
}

HRESULT CSti::SendVendorEscape(DWORD kind, DWORD* words, int count, DWORD code, void* out, DWORD outLength) {
    DWORD request[5] = {};
    request[0] = static_cast<DWORD>((2 + count) * sizeof(DWORD));
    request[1] = kind;
    for (int i = 0; i < count; ++i) request[2 + i] = words[i];
    DWORD used = 0;
    const HRESULT hr = device_->Escape(code, request, request[0], out, outLength, &used);
    if (kind == 9 && !out && SUCCEEDED(hr)) std::memcpy(words, request + 2, 2 * sizeof(DWORD));
    return hr;
}

HRESULT CSti::QueryEscape1(void* out4) {
    if (!device_ || !out4) return E_FAIL;
    return SendVendorEscape(1, nullptr, 0, plat::kStiEscapeNone, out4, 4);
}

BOOL CSti::SendEscape3(WORD value) {
    if (!device_) {
        TraceSti(3, kTpVendorNoDevice);
        return 0;
    }
    DWORD words[2] = {value ? 2u : 1u, 0};
    SendVendorEscape(3, words, 2, plat::kStiEscapeNone, nullptr, 0);
    return 1;
}

BOOL CSti::SendEscape5(int flag) {
    if (!device_) {
        TraceSti(5, kTpVendorNoDevice);
        return 0;
    }
    DWORD words[2] = {flag == 0 ? 1u : 0u, 0};
    SendVendorEscape(5, words, 2, plat::kStiEscapeNone, nullptr, 0);
    return 1;
}

BOOL CSti::SendEscape4(DWORD first, DWORD second) {
    if (!device_) {
        TraceSti(4, kTpVendorNoDevice);
        return 0;
    }
    DWORD words[2] = {first, second};
    SendVendorEscape(4, words, 2, plat::kStiEscapeNone, nullptr, 0);
    return 1;
}

BOOL CSti::SendEscape6(DWORD value) {
    if (!device_) {
        TraceSti(6, kTpVendorNoDevice);
        return 0;
    }
    DWORD words[2] = {value, 0};
    SendVendorEscape(6, words, 2, plat::kStiEscapeNone, nullptr, 0);
    return 1;
}

BOOL CSti::SendEscape7(int flag) {
    if (!device_) {
        TraceSti(7, kTpVendorNoDevice);
        return 0;
    }
    DWORD words[1] = {flag == 0 ? 1u : 0u};
    SendVendorEscape(7, words, 1, plat::kStiEscapeNone, nullptr, 0);
    return 1;
}

BOOL CSti::SendEscape8(DWORD value) {
    if (!device_) {
        TraceSti(8, kTpVendorNoDevice);
        return 0;
    }
    DWORD words[1] = {value};
    SendVendorEscape(8, words, 1, plat::kStiEscapeNone, nullptr, 0);
    return 1;
}

BOOL CSti::QueryEscape9(DWORD* first, DWORD* second) {
    if (!device_) {
        TraceSti(9, kTpVendorNoDevice);
        return 0;
    }
    // A 64-bit process: the driver answers inside the request itself.
    DWORD words[3] = {};
    SendVendorEscape(9, words, 3, plat::kStiEscapeNone, nullptr, 0);
    if (first) *first = words[0];
    if (second) *second = words[1];
    return 1;
}

STI_DEVICE_INFORMATIONW* CSti::GetDeviceEntry(int index) {
    if (!selection_ || index < 0 || index >= deviceCount_) return nullptr;
    return selection_ + index;
}

STI_DEVICE_INFORMATIONW* CSti::GetSelectedEntry() { return GetDeviceEntry(selectedIndex_); }

int CSti::GetDeviceCount() { return deviceCount_; }

WCHAR* CSti::SelectDevice(void* list, int index, int count) {
    if (list != deviceList_) {
        // The list becomes the transport's: free the one it replaces.
        if (deviceList_ && deviceList_ != infoBlock_) plat::StiFreeBuffer(deviceList_);
        if (list == infoBlock_) infoBlock_ = nullptr;
        deviceList_ = list;
    }
    selection_ = static_cast<STI_DEVICE_INFORMATIONW*>(list);
    selectedIndex_ = index;
    deviceCount_ = count;
    std::memset(deviceName_, 0, sizeof deviceName_);
    if (STI_DEVICE_INFORMATIONW* e = GetDeviceEntry(index)) {
        std::memcpy(deviceName_, e->szDeviceInternalName, sizeof e->szDeviceInternalName);
        deviceName_[128] = 0;
    }
    return deviceName_ + 129;
}

BOOL CSti::IsLaunchDevice() {
    WCHAR device[260] = {};
    WCHAR event[260] = {};
    DWORD code = 0;
    if (!GetLaunchInformation(device, &code, event)) return 0;
    return std::u16string(device) == std::u16string(deviceName_);
}

int CSti::FindDeviceByLocalName(const char* localName) {
    if (!localName || !selection_) return -1;
    const std::string wanted(localName, strnlen(localName, 128));
    for (int i = 0; i < deviceCount_; ++i) {
        std::string local = Narrow(selection_[i].pszLocalName);
        if (local.size() > 128) local.resize(128);
        if (EqualNoCase(local, wanted)) return i;
    }
    return -1;
}

BOOL CSti::IsWindowsXp() { return 0; }
