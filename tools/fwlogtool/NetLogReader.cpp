// The network unit's log reader: the unit is put into command mode, runs its
// log-gathering command, and its archive is read in chunks through command
// packets into "<name>_LinuxLog_data.tgz" beside the run log.
#include "tools/fwlogtool/MultiPartReaders.h"

#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/OutputFiles.h"
#include "tools/fwlogtool/ReaderSession.h"
#include "tools/fwlogtool/RunSettings.h"

#include "platform/ui/MessageBox.h"

#include <chrono>
#include <memory>
#include <new>
#include <thread>

namespace fwlogtool {

namespace {

constexpr std::uint32_t kSetCommand = 1;  // LINUXLOG_OPDATA_SETCOMMAND
constexpr std::uint32_t kSetNormal = 0;   // LINUXLOG_OPDATA_SETNORMAL
constexpr std::uint32_t kInsideDataMax = 4080;  // LINUXLOG_INSIDEDATA_RCVMAXSIZE
constexpr std::uint32_t kReceiveMaxCount = 2048;  // LINUXLOG_RCVMAXCOUNT
constexpr std::uint32_t kLongAnswer = 4100;
constexpr std::uint32_t kModeAnswer = 20;
constexpr const char* kCommandText = "/usr/local/scanner/bin/app/appgettrc -c data";
constexpr const char* kArchivePath = "/var/scanner/app/log/data.tgz";

unsigned g_firstPause = 100, g_repeatPause = 60, g_resetPause = 10;

void Pause(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void PutLE32(std::uint8_t* at, std::uint32_t v) {
    at[0] = std::uint8_t(v);
    at[1] = std::uint8_t(v >> 8);
    at[2] = std::uint8_t(v >> 16);
    at[3] = std::uint8_t(v >> 24);
}
std::uint32_t LE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint32_t NetLogReaderBE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Composes a NetLogPacket in the command buffer; returns the length to send.
std::uint32_t ComposePacket(std::uint32_t opcode, const void* data, std::uint32_t length, const std::uint8_t* offset) {
    std::uint8_t* b = DiagCommandBuffer();
    std::memset(b, 0, kDiagCommandBufferSize);
    std::memcpy(b, "SETUP NET CMD   ", 16);
    const std::uint32_t packet = 16 + length;
    b[16] = std::uint8_t(packet >> 8);
    b[17] = std::uint8_t(packet);
    PutLE32(b + 20, opcode);
    if (offset) std::memcpy(b + 28, offset, 4);
    PutLE32(b + 32, length);
    std::memcpy(b + 36, data, length);
    return 20 + packet;
}

std::string Hex08(std::uint32_t v) {
    char t[16];
    std::snprintf(t, sizeof t, "0x%08X", v);
    return t;
}

}  // namespace

void SetNetWaitPauses(unsigned firstMs, unsigned repeatMs, unsigned resetMs) {
    g_firstPause = firstMs;
    g_repeatPause = repeatMs;
    g_resetPause = resetMs;
}

int COM_GetLinuxLog(const char* name, const char* logPath, std::uint8_t* phase, int index) {
    AppendTrace(",,COM_GetLinuxLog\r\n");
    if (AspiMode() || BridgeMode()) return 0;
    ReaderSession session("COM_GetLinuxLog");
    if (const int rc = session.Open(index); rc != 1) return rc;
    constexpr const char* kCmd = "SETUP NET CMD   ";

    // Reads the answer until it is not busy; 1, or the failure code after
    // its trace line.
    auto wait = [&](std::uint8_t* answer, std::uint32_t length, unsigned repeatPause) -> int {
        Pause(g_firstPause);
        if (const int rc = session.Receive(kCmd, answer, length); rc != 1) return rc;
        if (answer[0] & 0x80) {
            char line[96];
            if (length == kModeAnswer)
                std::snprintf(line, sizeof line, ",,COM_GetLinuxLog,(SETUP NET CMD   ),Return Code Error,Result=0x%X\r\n", answer[0]);
            else
                std::snprintf(line, sizeof line, ",,COM_GetLinuxLog,(SETUP NET CMD   ),Command Error,pbyBuff[0]=0x%02X\r\n", answer[0]);
            return session.FailWith(-4, line);
        }
        std::uint32_t repeats = 0;
        while (answer[0] == 1) {
            if (++repeats > kReceiveMaxCount)
                return session.FailWith(-4, ",,COM_GetLinuxLog,(SETUP NET CMD   ),Loop Over Error,LoopCount=" +
                                                std::to_string(repeats) + "\r\n");
            Pause(repeatPause);
            if (const int rc = session.Receive(kCmd, answer, length); rc != 1) return rc;
        }
        const std::uint32_t result = NetLogReaderBE32(answer + 8);
        if (result != 0)
            return session.FailWith(-4, ",,COM_GetLinuxLog,(SETUP NET CMD   ),Result Error,Result=" + Hex08(result) + "\r\n");
        return 1;
    };
    auto modePacket = [&](std::uint32_t mode, unsigned repeatPause) -> int {
        std::uint8_t data[4];
        PutLE32(data, mode);
        const std::uint32_t length = ComposePacket(0xF001, data, 4, nullptr);
        if (const int rc = session.SendComposed(std::string(kCmd) + "),OPCODE=" + Hex08(0xF001), length); rc != 1) return rc;
        std::uint8_t answer[kModeAnswer];
        return wait(answer, kModeAnswer, repeatPause);
    };

    *phase = 1;
    std::uint8_t one[20];
    if (const int rc = session.Send("SETUP NET START ", nullptr, 0); rc != 1) return rc;
    if (const int rc = session.ReceiveLabeled("SETUP NET START ", one, 1, 20); rc != 1) return rc;
    if (one[0] != 0) {
        RunSettings& s = Settings();
        if (s.forcedReleaseAllowed && s.interactive) {
            LoadMessageText(kCaptionMessage);
            LoadMessageText2(5034);
            if (plat::MessageBoxA(nullptr, MessageBuffer2().c_str(), MessageBuffer1().c_str(),
                                  plat::MB_YESNO | plat::MB_ICONWARNING | plat::MB_TOPMOST | plat::MB_SETFOREGROUND) ==
                plat::IDYES)
                s.forcedReleaseUsed = true;
        }
        char line[96];
        std::snprintf(line, sizeof line, ",,COM_GetLinuxLog,(SETUP NET START ),Return Code Error,Result=0x%X\r\n", one[0]);
        return session.FailWith(-4, line);
    }

    *phase = 2;
    if (const int rc = modePacket(kSetCommand, g_repeatPause); rc != 1) return rc;

    *phase = 3;
    {
        const std::uint32_t length = ComposePacket(0xF003, kCommandText, std::strlen(kCommandText), nullptr);
        if (const int rc = session.SendComposed(std::string(kCmd) + "),OPCODE=" + Hex08(0xF003) + ",OPDATA=" + kCommandText, length);
            rc != 1)
            return rc;
        std::unique_ptr<std::uint8_t[]> answer(new (std::nothrow) std::uint8_t[kLongAnswer]);
        if (!answer) {
            session.Close();
            return -2;
        }
        if (const int rc = wait(answer.get(), kLongAnswer, g_repeatPause); rc != 1) return rc;
    }

    *phase = 4;
    {
        std::unique_ptr<std::uint8_t[]> answer(new (std::nothrow) std::uint8_t[kLongAnswer]);
        if (!answer) {
            session.Close();
            return -2;
        }
        char file[96];
        std::snprintf(file, sizeof file, "%s_LinuxLog_data.tgz", name);
        std::string full;
        std::uint8_t offset[4] = {};
        for (std::uint32_t counter = 0;;) {
            const std::uint32_t length = ComposePacket(5, kArchivePath, std::strlen(kArchivePath), offset);
            if (const int rc = session.SendComposed(std::string(kCmd) + "),OPCODE=" + Hex08(5) + ",OPDATA=" + kArchivePath, length);
                rc != 1)
                return rc;
            if (const int rc = wait(answer.get(), kLongAnswer, g_repeatPause); rc != 1) return rc;
            const std::uint32_t size = LE32(answer.get() + 16);
            if (size > kInsideDataMax) {
                *phase = 5;
                return session.FailWith(-4, ",,COM_GetLinuxLog,(SETUP NET CMD   ),Recive Size Error,RcvSize=" + Hex08(size) + "\r\n");
            }
            if (counter == 0) CreateOutputFile(logPath, file, full);
            if (size != 0) AppendToFile(full, answer.get() + 20, size);
            if (size < kInsideDataMax) break;
            std::memcpy(offset, answer.get() + 12, 4);
            if (++counter > kReceiveMaxCount) {
                *phase = 6;
                return session.FailWith(-4, ",,COM_GetLinuxLog,(SETUP NET CMD   ),Loop Over Error,LoopCount=" +
                                                std::to_string(counter) + "\r\n");
            }
        }
    }

    *phase = 7;
    if (const int rc = modePacket(kSetNormal, g_resetPause); rc != 1) return rc;

    *phase = 8;
    if (const int rc = session.Send("SETUP NET END   ", nullptr, 0); rc != 1) return rc;
    if (const int rc = session.ReceiveLabeled("SETUP NET END  ", one, 1, 20); rc != 1) return rc;
    session.Close();
    if (one[0] != 0) {
        char line[96];
        std::snprintf(line, sizeof line, ",,COM_GetLinuxLog,(SETUP NET END  ),Return Code Error,Result=0x%X\r\n", one[0]);
        AppendTrace(line);
        return -4;
    }
    return 1;
}

}  // namespace fwlogtool
