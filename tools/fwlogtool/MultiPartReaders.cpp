// The chunked readers: flash logs and flash dumps of the two controllers and
// the shading data, whose size the scanner announces; each part is read in
// fixed chunks and written straight into its own file beside the run log.
#include "tools/fwlogtool/MultiPartReaders.h"

#include "tools/fwlogtool/OutputFiles.h"
#include "tools/fwlogtool/ReaderSession.h"

#include <memory>
#include <new>

namespace fwlogtool {

namespace {

struct FlashNames {
    const char* start;
    const char* number;
    const char* length;
    const char* data;
    const char* end;
    const char* file;
};

// [dump][kind - 1]
constexpr FlashNames kFlashNames[2][2] = {
    {{"GET LOGM START  ", "GET DEV LOGM NUM", "GET DEV LOGM LEN", "GET DEV LOGM DAT", "GET LOGM END    ", "%s_ScfLog%03x.bin"},
     {"GET ALGM START  ", "GET DEV ALGM NUM", "GET DEV ALGM LEN", "GET DEV ALGM DAT", "GET ALGM END    ", "%s_AcfLog%03x.bin"}},
    {{"GET DUMP START  ", "GET DEV DUMP NUM", "GET DEV DUMP LEN", "GET DEV DUMP DAT", "GET DUMP END    ", "%s_ScfDump%03x.bin"},
     {"GET ADMP START  ", "GET DEV ADMP NUM", "GET DEV ADMP LEN", "GET DEV ADMP DAT", "GET ADMP END    ", "%s_AcfDump%03x.bin"}},
};

bool ViaAspi() { return AspiMode() || BridgeMode(); }

void PutBE32(std::uint8_t* at, std::uint32_t v) {
    at[0] = std::uint8_t(v >> 24);
    at[1] = std::uint8_t(v >> 16);
    at[2] = std::uint8_t(v >> 8);
    at[3] = std::uint8_t(v);
}
std::uint32_t MultiPartReadersBE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// A part buffer for length bytes raised to the next even number; null when
// it cannot be had.
std::unique_ptr<std::uint8_t[]> PartBuffer(std::uint32_t length) {
    const std::size_t size = std::size_t(length) + (length & 1);
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size]);
    if (buffer) std::memset(buffer.get(), 0, size);
    return buffer;
}

int FlashRead(const char* reader, bool dump, const char* name, const char* logPath, std::uint8_t* parts,
              std::uint8_t* kindPhase, int index) {
    AppendTrace(std::string(",,") + reader + "\r\n");
    const std::uint8_t kind = *kindPhase;
    if (ViaAspi()) return 0;
    ReaderSession session(reader);
    if (const int rc = session.Open(index); rc != 1) return rc;
    *kindPhase = 1;
    if (kind != 1 && kind != 2) return 0;
    const FlashNames& n = kFlashNames[dump ? 1 : 0][kind - 1];
    std::uint8_t answer[4];
    if (const int rc = session.Send(n.start, nullptr, 0); rc != 1) return rc;
    if (const int rc = session.ReceiveLabeled(n.start, answer, 2, 4); rc != 1) return rc;
    if (answer[0] == 0) return 0;
    *kindPhase = 2;
    if (const int rc = session.Send(n.number, nullptr, 0); rc != 1) return rc;
    if (const int rc = session.Receive(n.number, answer, 4); rc != 1) return rc;
    const std::uint32_t count = answer[0];
    if (count == 0) return 0;
    for (std::uint32_t p = 0; p < count; ++p) {
        *kindPhase = 3;
        const std::uint8_t part[4] = {std::uint8_t(p), 0, 0, 0};
        if (const int rc = session.Send(n.length, part, 4); rc != 1) return rc;
        if (const int rc = session.Receive(n.length, answer, 4); rc != 1) return rc;
        const std::uint32_t length = MultiPartReadersBE32(answer);
        if (length == 0) return 0;
        auto buffer = PartBuffer(length);
        if (!buffer) {
            session.Close();
            return -2;
        }
        *kindPhase = 4;
        const std::uint32_t chunks = length / 512 + (length % 512 ? 1 : 0);
        const std::uint32_t rest = length % 512;
        for (std::uint32_t j = 1; j <= chunks; ++j) {
            const std::uint32_t offset = (j - 1) * 512;
            std::uint32_t chunk = 512;
            if (j == chunks) chunk = rest ? rest + (rest & 1) : 512;
            std::uint8_t parameters[12] = {std::uint8_t(p)};
            PutBE32(parameters + 4, chunk);
            PutBE32(parameters + 8, offset);
            if (const int rc = session.Send(n.data, parameters, 12); rc != 1) return rc;
            if (const int rc = session.Receive(n.data, buffer.get() + offset, chunk); rc != 1) return rc;
        }
        char file[96];
        std::snprintf(file, sizeof file, n.file, name, p);
        std::string full;
        CreateOutputFile(logPath, file, full);
        AppendToFile(full, buffer.get(), length);
        AppendTrace(std::string(",,") + reader + ",file=" + full + "\r\n");
    }
    *parts = static_cast<std::uint8_t>(count);
    *kindPhase = 5;
    if (const int rc = session.Send(n.end, nullptr, 0); rc != 1) return rc;
    if (const int rc = session.ReceiveLabeled(n.end, answer, 2, 4); rc != 1) return rc;
    return answer[0] != 0 ? 1 : 0;
}

}  // namespace

int COM_GetFlashLog(const char* name, const char* logPath, std::uint8_t* parts, std::uint8_t* kindPhase, int index) {
    return FlashRead("COM_GetFlashLog", false, name, logPath, parts, kindPhase, index);
}

int COM_GetFlashDump(const char* name, const char* logPath, std::uint8_t* parts, std::uint8_t* kindPhase, int index) {
    return FlashRead("COM_GetFlashDump", true, name, logPath, parts, kindPhase, index);
}

int COM_GetShading(const char* name, const char* logPath, std::uint8_t* phase, int index) {
    AppendTrace(",,COM_GetShading\r\n");
    if (ViaAspi()) return 0;
    ReaderSession session("COM_GetShading");
    if (const int rc = session.Open(index); rc != 1) return rc;
    *phase = 1;
    const std::uint8_t zero[4] = {};
    std::uint8_t answer[4];
    if (const int rc = session.Send("GET SHADING LEN ", zero, 4); rc != 1) return rc;
    if (const int rc = session.Receive("GET SHADING LEN ", answer, 4); rc != 1) return rc;
    const std::uint32_t length = MultiPartReadersBE32(answer);
    if (length == 0) return 0;
    auto buffer = PartBuffer(length);
    if (!buffer) {
        session.Close();
        return -2;
    }
    *phase = 2;
    const std::uint32_t chunks = length / 1024 + (length % 1024 ? 1 : 0);
    const std::uint32_t rest = length % 1024;
    for (std::uint32_t j = 1; j <= chunks; ++j) {
        const std::uint32_t offset = (j - 1) * 1024;
        std::uint32_t chunk = 1024;
        if (j == chunks) chunk = rest ? rest + (rest & 1) : 1024;
        std::uint8_t parameters[16] = {};
        PutBE32(parameters + 4, chunk);
        PutBE32(parameters + 12, offset);
        if (const int rc = session.Send("GET SHADING DAT ", parameters, 16); rc != 1) return rc;
        if (const int rc = session.Receive("GET SHADING DAT ", buffer.get() + offset, chunk); rc != 1) return rc;
    }
    char file[96];
    std::snprintf(file, sizeof file, "%s_Shading.bin", name);
    std::string full;
    CreateOutputFile(logPath, file, full);
    AppendToFile(full, buffer.get(), length);
    AppendTrace(",,COM_GetShading,file=" + full + "\r\n");
    return 1;
}

}  // namespace fwlogtool
