// ZorqIpProcOnxa: the runner program that does barcode and patch-code
// recognition for one worker thread of the pipeline core, outside the
// core's process. Its one argument is the pipe name the core made; it loads
// the barcode plug-in from its own folder and answers the core's requests
// until the pipe breaks, a packet is malformed or a recognition fails. The
// exit code is the reason it ended.
#include "pipeline/OnxipCore/SettingsText.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipRecords.h"
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Process.h"
#include "platform/module/Module.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace onxip::core;

constexpr const char* kProgram = "ZorqIpProcOnxa";
// Exit code when the image mapping of a request cannot be opened or mapped:
// the request cannot be served, and ending tells the core at once.
constexpr int32_t kNoImage = ONXIP_ERR_NO_IMAGE;
// Bound of the read of the rest of a packet once its first bytes have
// arrived (the rest of a header, a body, the handshake answer). The
// environment variable KORVANE_RUNNER_READ_BOUND_MS replaces it, so that
// tests reach the bound quickly.
constexpr plat::DWORD kBodyReadBoundMs = 60000;
plat::DWORD g_readBoundMs = kBodyReadBoundMs;
constexpr int kMaxSettingsErrors = 10;

plat::HANDLE g_pipe = nullptr;
uint16_t g_sequence = 0;
plat::HMODULE g_barcodeLib = nullptr;
OnxipFnBarcodeNotUseIpProc g_barcode = nullptr;
OnxipFnPatchCodeNotUseIpProc g_patchCode = nullptr;

// The answer buffer (header and result block); requests are read into
// their call records, whose sizes are fixed.
alignas(8) unsigned char g_answer[kOnxipIpProcBufferSize];

bool IsBrokenPipe(plat::DWORD error) {
    return error == plat::ERROR_BROKEN_PIPE || error == plat::ERROR_NO_DATA ||
           error == plat::ERROR_PIPE_NOT_CONNECTED;
}

// Writes one packet, numbering it with the runner's own sequence. 0 or 148.
int32_t WriteToIpCore(void* packet, uint32_t size) {
    auto* bytes = static_cast<unsigned char*>(packet);
    OnxipPacketHeader header;
    std::memcpy(&header, bytes, sizeof header);
    header.seqNo = ++g_sequence;
    std::memcpy(bytes, &header, sizeof header);
    uint32_t done = 0;
    while (done < size) {
        plat::DWORD written = 0;
        if (!plat::WriteFile(g_pipe, bytes + done, size - done, &written) || written == 0) {
            const plat::DWORD error = plat::GetLastError();
            OnxLog(IsBrokenPipe(error) ? ONXLOG_TRACE : ONXLOG_ERROR, "%s count=%d written-count=%d LastError=0x%08X",
                   "WriteToIpCore", static_cast<int>(size), static_cast<int>(done), error);
            return ONXIP_ERR_IPPROC_IO;
        }
        done += written;
    }
    return ONXIP_OK;
}

// Reads exactly size bytes: the first bytes within firstBoundMs, the rest
// within the read bound. 0 or 148.
int32_t ReadFromIpCore(void* buffer, uint32_t size, plat::DWORD firstBoundMs) {
    plat::SetPipeReadTimeout(g_pipe, firstBoundMs);
    auto* bytes = static_cast<unsigned char*>(buffer);
    uint32_t done = 0;
    while (done < size) {
        if (done > 0 && firstBoundMs != g_readBoundMs) {
            // A packet has begun: its rest comes within the read bound.
            firstBoundMs = g_readBoundMs;
            plat::SetPipeReadTimeout(g_pipe, g_readBoundMs);
        }
        plat::DWORD got = 0;
        const bool ok = plat::ReadFile(g_pipe, bytes + done, size - done, &got);
        if (!ok || got == 0) {
            const plat::DWORD error = ok ? plat::ERROR_BROKEN_PIPE : plat::GetLastError();
            OnxLog(IsBrokenPipe(error) ? ONXLOG_TRACE : ONXLOG_ERROR, "%s count=%d read-count=%d LastError=0x%08X",
                   "ReadFromIpCore", static_cast<int>(size), static_cast<int>(done), error);
            return ONXIP_ERR_IPPROC_IO;
        }
        done += got;
    }
    return ONXIP_OK;
}

// Reads ZorqIpProcOnxa.onxs beside the program: LogMask and LogSize.
// 0, 43 after the tenth bad line, 44 without a readable file.
int32_t LoadSettings() {
    const std::string path = plat::ProgramFolder() + "/" + kProgram + ".onxs";
    std::string text;
    if (!ReadSettingsFile(path, &text)) return ONXIP_ERR_SETTINGS_FILE;
    int errors = 0;
    const bool toEnd = ForEachSettingsLine(text, [&](int lineNo, std::string_view line) {
        const auto pieces = SplitSettingsLine(line);
        if (!ApplyLogSetting(pieces)) {
            OnxLog(ONXLOG_ERROR, "LoadSettings ec=0x%08X file=\"%s\" line=%d", 0x2C, path.c_str(), lineNo);
            if (++errors >= kMaxSettingsErrors) return false;
        }
        return true;
    });
    return toEnd ? ONXIP_OK : ONXIP_ERR_SETTINGS;
}

void TakeLogMask(const OnxipPacketHeader& header) {
    if (header.logMask != OnxLogGetMask()) OnxLogSetMask(header.logMask);
}

// Loads OnxipBarcode.onxu from the program's folder once per process and
// binds its two recognition exports. 0, 55 (not loadable), 147 (an export
// missing; the library is let go again).
int32_t LoadLibBarPatchCode() {
    static const char* const fn = "LoadLibBarPatchCode";
    if (g_barcodeLib) return ONXIP_OK;
    const std::string path = plat::ProgramFolder() + "/OnxipBarcode.onxu";
    plat::HMODULE lib = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!lib) {
        OnxLog(ONXLOG_ERROR, "%s LoadLib ec=0x%08X path=\"%s\"", fn, ONXIP_ERR_LOAD_LIBRARY, path.c_str());
        return ONXIP_ERR_LOAD_LIBRARY;
    }
    auto barcode = reinterpret_cast<OnxipFnBarcodeNotUseIpProc>(plat::GetProcAddress(lib, "BarcodeNotUseIpProc"));
    OnxLog(ONXLOG_TRACE, "%s BarcodeNotUseIpProc=0x%p", fn, reinterpret_cast<void*>(barcode));
    auto patchCode =
        reinterpret_cast<OnxipFnPatchCodeNotUseIpProc>(plat::GetProcAddress(lib, "PatchCodeNotUseIpProc"));
    OnxLog(ONXLOG_TRACE, "%s PatchCodeNotUseIpProc=0x%p", fn, reinterpret_cast<void*>(patchCode));
    if (!barcode || !patchCode) {
        OnxLog(ONXLOG_ERROR, !barcode ? "%s GetProcAddr BarcodeNotUseIpProc LastError=0x%08X"
                                      : "%s GetProcAddr PatchCodeNotUseIpProc LastError=0x%08X",
               fn, plat::GetLastError());
        plat::FreeLibrary(lib);
        g_barcode = nullptr;
        g_patchCode = nullptr;
        return ONXIP_ERR_IPPROC_MISSING;
    }
    g_barcodeLib = lib;
    g_barcode = barcode;
    g_patchCode = patchCode;
    return ONXIP_OK;
}

// The image mapping of one request: opened by name and mapped, then let go.
class ImageView {
public:
    ~ImageView() {
        if (view_) {
            plat::UnmapViewOfFile(view_);
            OnxLog(ONXLOG_TRACE, "%s UnmapViewOfFile adr=0x%p", fn_, view_);
        }
        if (mapping_) {
            plat::CloseHandle(mapping_);
            OnxLog(ONXLOG_TRACE, "%s CloseHandle path=\"%s\"", fn_, name_);
        }
    }
    // True when the mapping was opened and mapped (failures logged).
    bool Open(const char* fn, const char* name, uint32_t size) {
        fn_ = fn;
        name_ = name;
        mapping_ = plat::OpenFileMapping(plat::FILE_MAP_ALL_ACCESS, plat::FALSE, name);
        if (!mapping_) {
            OnxLog(ONXLOG_ERROR, "%s OpenFileMapping path=\"%s\" LastError=0x%08X", fn, name, plat::GetLastError());
            return false;
        }
        view_ = plat::MapViewOfFile(mapping_, plat::FILE_MAP_ALL_ACCESS, 0, 0, size);
        if (!view_) {
            OnxLog(ONXLOG_ERROR, "%s MapViewOfFile size=%d path=\"%s\" LastError=0x%08X", fn, static_cast<int>(size),
                   name, plat::GetLastError());
            return false;
        }
        return true;
    }
    unsigned char* Data() const { return static_cast<unsigned char*>(view_); }

private:
    const char* fn_ = "";
    const char* name_ = "";
    plat::HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
};

// A request body whose mapping name is not terminated, or whose images do
// not lie inside the bytes to map, is refused (153).
bool BodyIsSound(const char* fn, const char* mapName, uint32_t mapSize, uint64_t imageBytes) {
    if (!std::memchr(mapName, 0, kOnxipPacketMapNameLength)) {
        OnxLog(ONXLOG_ERROR, "%s invalid-map-name", fn);
        return false;
    }
    if (imageBytes > mapSize) {
        OnxLog(ONXLOG_ERROR, "%s invalid-size=%llu(%u)", fn, static_cast<unsigned long long>(imageBytes), mapSize);
        return false;
    }
    return true;
}

int32_t PktAnsReady(const OnxipPacketHeader& header) {
    if (header.size != sizeof header) {
        OnxLog(ONXLOG_ERROR, "PktAnsReady invalid-size=%d(%d)", static_cast<int>(header.size),
               static_cast<int>(sizeof header));
        return ONXIP_ERR_IPPROC_SIZE;
    }
    TakeLogMask(header);
    OnxipPacketHeader answer = header;
    answer.kind = ONXIP_PKT_KIND_READY_ANS;
    return WriteToIpCore(&answer, sizeof answer);
}

int32_t PktAnsBarcode(const OnxipPacketHeader& header) {
    static const char* const fn = "PktAnsBarcode";
    if (header.size != sizeof(OnxipBarcodeReqPacket)) {
        OnxLog(ONXLOG_ERROR, "PktAnsBarcode invalid-size=%d(%d)", static_cast<int>(header.size),
               static_cast<int>(sizeof(OnxipBarcodeReqPacket)));
        return ONXIP_ERR_IPPROC_SIZE;
    }
    TakeLogMask(header);
    OnxipBarcodeCall call{};
    call.packet.header = header;
    int32_t rc = ReadFromIpCore(reinterpret_cast<unsigned char*>(&call.packet) + sizeof header,
                                sizeof call.packet - sizeof header, g_readBoundMs);
    if (rc != ONXIP_OK) return rc;
    OnxipBarcodeReqPacket& req = call.packet;
    if (!BodyIsSound(fn, req.mapName, req.mapSize, uint64_t{req.image1.dataSize} + req.image2.dataSize))
        return ONXIP_ERR_IPPROC_SIZE;

    ImageView view;
    if (!view.Open(fn, req.mapName, req.mapSize)) return kNoImage;
    if (req.image1.dataSize != 0) call.image1Data = view.Data();
    if (req.image2.dataSize != 0) call.image2Data = view.Data() + req.image1.dataSize;
    rc = LoadLibBarPatchCode();
    if (rc != ONXIP_OK) return rc;
    if (req.maxCount > kOnxipBarcodeMaxCount) req.maxCount = kOnxipBarcodeMaxCount;

    void* block = nullptr;
    rc = g_barcode(0, &call, &block);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s gBarcodeNotUseIpProc ec=0x%08X", fn, rc);
        if (block) OnxipCommonFreeMem(block);
        return rc;
    }
    uint32_t length = 0;
    if (block) std::memcpy(&length, block, sizeof length);
    constexpr uint32_t kRoom = kOnxipIpProcBufferSize - sizeof(OnxipPacketHeader);
    if (length > kRoom) {
        // Refused rather than cut: the core gets no answer and the runner ends.
        OnxLog(ONXLOG_ERROR, "PktAnsBarcode invalid-size=%u(%u)", length, kRoom);
        OnxipCommonFreeMem(block);
        return ONXIP_ERR_IPPROC_SIZE;
    }
    OnxipPacketHeader answer{};
    answer.size = static_cast<uint32_t>(sizeof answer) + length;
    answer.kind = ONXIP_PKT_KIND_BARCODE_ANS;
    answer.ipCode = ONXIP_PKT_BARCODE_IP_CODE;
    answer.logMask = OnxLogGetMask();
    std::memcpy(g_answer, &answer, sizeof answer);
    if (length) std::memcpy(g_answer + sizeof answer, block, length);
    if (block) OnxipCommonFreeMem(block);
    return WriteToIpCore(g_answer, answer.size);
}

int32_t PktAnsPatchCode(const OnxipPacketHeader& header) {
    static const char* const fn = "PktAnsPatchCode";
    if (header.size != sizeof(OnxipPatchCodeReqPacket)) {
        OnxLog(ONXLOG_ERROR, "%s invalid-size=%d(%d)", fn, static_cast<int>(header.size),
               static_cast<int>(sizeof(OnxipPatchCodeReqPacket)));
        return ONXIP_ERR_IPPROC_SIZE;
    }
    TakeLogMask(header);
    OnxipPatchCodeCall call{};
    call.packet.header = header;
    int32_t rc = ReadFromIpCore(reinterpret_cast<unsigned char*>(&call.packet) + sizeof header,
                                sizeof call.packet - sizeof header, g_readBoundMs);
    if (rc != ONXIP_OK) return rc;
    const OnxipPatchCodeReqPacket& req = call.packet;
    if (!BodyIsSound(fn, req.mapName, req.mapSize, req.image.dataSize)) return ONXIP_ERR_IPPROC_SIZE;

    ImageView view;
    if (!view.Open(fn, req.mapName, req.mapSize)) return kNoImage;
    call.imageData = view.Data();
    rc = LoadLibBarPatchCode();
    if (rc != ONXIP_OK) return rc;
    int32_t code = 0;
    rc = g_patchCode(0, &call, &code);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s gPatchCodeNotUseIpProc ec=0x%08X", fn, rc);
        return rc;
    }
    OnxipPatchCodeAnsPacket answer{};
    answer.header.size = sizeof answer;
    answer.header.kind = ONXIP_PKT_KIND_PATCHCODE_ANS;
    answer.header.ipCode = ONXIP_PKT_PATCHCODE_IP_CODE;
    answer.header.logMask = OnxLogGetMask();
    answer.code = code;
    return WriteToIpCore(&answer, sizeof answer);
}

// Announces the runner and waits for the core's ready answer. 0, 148, 150.
int32_t IsProcReady() {
    OnxipPacketHeader header{};
    header.size = sizeof header;
    header.kind = ONXIP_PKT_KIND_READY_REQ;
    header.logMask = OnxLogGetMask();
    int32_t rc = WriteToIpCore(&header, sizeof header);
    if (rc == ONXIP_OK) rc = ReadFromIpCore(&header, sizeof header, g_readBoundMs);
    if (rc == ONXIP_OK && header.kind != ONXIP_PKT_KIND_READY_ANS) rc = ONXIP_ERR_IPPROC_READY;
    return rc;
}

int32_t Serve() {
    for (;;) {
        OnxipPacketHeader header{};
        // Between requests the runner waits as long as the core keeps the
        // pipe; a header once begun is bounded like a body.
        int32_t rc = ReadFromIpCore(&header, sizeof header, plat::INFINITE);
        if (rc != ONXIP_OK) return rc;
        switch (header.kind) {
        case ONXIP_PKT_KIND_READY_REQ: rc = PktAnsReady(header); break;
        case ONXIP_PKT_KIND_BARCODE_REQ: rc = PktAnsBarcode(header); break;
        case ONXIP_PKT_KIND_PATCHCODE_REQ: rc = PktAnsPatchCode(header); break;
        default:
            OnxLog(ONXLOG_ERROR, "_tmain pkt-error kind=%d seq-No=%d size=%d ip-code=0x%08X", header.kind,
                   header.seqNo, static_cast<int>(header.size), header.ipCode);
            rc = ONXIP_ERR_IPPROC_KIND;
        }
        if (rc != ONXIP_OK) return rc;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* bound = std::getenv("KORVANE_RUNNER_READ_BOUND_MS")) {
        const unsigned long ms = std::strtoul(bound, nullptr, 10);
        if (ms > 0 && ms < plat::INFINITE) g_readBoundMs = static_cast<plat::DWORD>(ms);
    }
    const std::string logFolder = plat::GetSpecialFolder(plat::SpecialFolder::LocalAppData) + "/Vondra/Log";
    plat::CreateDirectories(logFolder);
    OnxLogInit((logFolder + "/" + kProgram + ".log").c_str(), 1);
    LoadSettings();

    const char* pipeName = argc == 2 ? argv[1] : "";
    OnxLog(ONXLOG_TRACE, "%s start pid=%d pipe=%s", "_tmain", static_cast<int>(plat::GetCurrentProcessId()),
           pipeName);
    g_pipe = plat::CreateFileForPipe(pipeName, plat::GENERIC_READ | plat::GENERIC_WRITE);
    if (g_pipe == plat::INVALID_HANDLE_VALUE || !g_pipe) {
        OnxLog(ONXLOG_ERROR, "%s CreateNamedPipe pipe=%s LastError=0x%08X", "_tmain", pipeName, plat::GetLastError());
        OnxLogTerm();
        return ONXIP_ERR_INVALID_ARG;
    }
    int32_t rc = IsProcReady();
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s IsProcReady ec=0x%08X", "_tmain", rc);
    } else {
        rc = Serve();
        OnxLog(ONXLOG_TRACE, "%s end ec=0x%08X", "_tmain", rc);
    }
    plat::CloseHandle(g_pipe);
    if (g_barcodeLib) plat::FreeLibrary(g_barcodeLib);
    OnxLogTerm();
    return rc;
}
