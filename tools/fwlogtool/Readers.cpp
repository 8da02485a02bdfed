/*
 * Reads identity, version, EEPROM, memory, calibration, status and log data, one scanner per call.
 * A reader writes its entry line to the trace, then deals with ASPI or bridge mode: two readers go
 * through AspiExchange there, the others return a fixed result. Otherwise it opens a ReaderSession
 * and runs Send and Receive pairs on it, often asking for a length or count before the data
 * itself. Lengths and offsets travel high byte first. A failed step returns its code at once, and
 * the session's destructor releases the scanner if the failure has not done so already. Where a
 * reader reports a phase, it tells the caller which step was under way.
 */
#include "tools/fwlogtool/Readers.h"
#include "tools/fwlogtool/ReaderSession.h"

#include "tools/fwlogtool/AspiAccess.h"
#include "tools/fwlogtool/Commands.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/ModelLists.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/TraceLog.h"

#include "platform/aspi/Aspi.h"
#include "platform/config/Ini.h"
#include "platform/sti/Sti.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace fwlogtool {

namespace {

// ReaderSession::Send and AspiExchange both clear and refill this one buffer for each command, so
// a list composed through DiagCommandBuffer() has to be sent before the next command is built.
std::uint8_t g_diagBuffer[kDiagCommandBufferSize];

// A null model simply contains nothing, so this test may come before the model is known to be set.
bool HasText(const char* model, const char* part) { return model && std::strstr(model, part); }
bool IsKemlo(const char* model) { return HasText(model, "Kemlo"); }
bool ReadersViaAspi() { return AspiMode() || BridgeMode(); }

// Written ahead of the mode and device checks, so the trace shows the call even when the reader
// returns without an exchange.
void Entry(const char* reader) { AppendTrace(std::string(",,") + reader + "\r\n"); }

// A bare 16-byte name and its answer through the ASPI execute-command block.
int AspiExchange(const char* name, std::uint8_t* answer, std::uint32_t length, const char* sendLine,
                 const char* receiveLine) {
    AppendTrace(sendLine);
    plat::aspi::SRB_ExecSCSICmd& block = AspiBlock();
    std::memset(g_diagBuffer, 0, sizeof g_diagBuffer);
    // Exactly 16 bytes are taken and no terminator is sent; the names passed in are padded with
    // spaces to that width, and a shorter one would be read past its end.
    std::memcpy(g_diagBuffer, name, 16);
    std::memset(&block, 0, sizeof block);
    block.SRB_Cmd = plat::aspi::SC_EXEC_SCSI_CMD;
    block.SRB_Flags = plat::aspi::SRB_DIR_OUT | plat::aspi::SRB_EVENT_NOTIFY;
    block.SRB_BufLen = 16;
    block.SRB_BufPointer = g_diagBuffer;
    block.SRB_SenseLen = plat::aspi::SENSE_LEN;
    block.SRB_CDBLen = 6;
    // A six-byte SEND DIAGNOSTIC block; bytes 3 and 4 hold the parameter list length, high byte
    // first, here the 16 bytes of the name and equal to SRB_BufLen.
    const std::uint8_t send[6] = {0x1D, 0, 0, 0, 16, 0};
    std::memcpy(block.CDBByte, send, sizeof send);
    AspiAddress(block);
    // Bridge mode uses the retrying call for both halves of the exchange; plain ASPI mode makes
    // one call for each.
    const bool retry = BridgeMode();
    if ((retry ? ExecAspiCommandRetry(block) : ExecAspiCommand(block)) != 1) return -3;
    AppendTrace(receiveLine);
    // The receive half reuses the block: command, sense length and CDB length stay from the send,
    // while direction, buffer, opcode and length are replaced.
    block.SRB_Flags = plat::aspi::SRB_DIR_IN | plat::aspi::SRB_EVENT_NOTIFY;
    block.SRB_BufLen = length;
    block.SRB_BufPointer = answer;
    block.CDBByte[0] = 0x1C;
    // The allocation length has to agree with SRB_BufLen: 512 becomes 0x02 0x00 and 72 becomes
    // 0x00 0x48. Two bytes limit an answer to 65535 bytes.
    block.CDBByte[3] = static_cast<std::uint8_t>(length >> 8);
    block.CDBByte[4] = static_cast<std::uint8_t>(length);
    AspiAddress(block);
    if ((retry ? ExecAspiCommandRetry(block) : ExecAspiCommand(block)) != 1) return -13;
    return 1;
}

// Writes the low 16 bits of v, high byte first, whatever the host's byte order: 0x0200 gives 0x02,
// 0x00. Higher bits are dropped.
void PutBE16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v >> 8);
    at[1] = static_cast<std::uint8_t>(v);
}

// Shared by both flash readers, which differ in the entry line and in how much of the buffer is
// cleared. The session traces under COM_GetFlashInformation for both, so only the entry line tells
// them apart.
int FlashInformation(const char* entry, std::uint32_t zeroed, std::uint8_t* buffer, std::uint8_t blockCode,
                     std::uint16_t length, int index) {
    Entry(entry);
    if (ReadersViaAspi()) return 0;
    ReaderSession session("COM_GetFlashInformation");
    // The command has no 16-byte name, so Send and Receive get null and the trace takes this label
    // instead; it must be set before the first Send.
    session.SetLabel("Flash Infomation Read");
    if (const int rc = session.Open(index); rc != 1) return rc;
    std::uint8_t parameters[4] = {blockCode, 0x81, 0, 0};
    PutBE16(parameters + 2, length);
    char extra[32];
    std::snprintf(extra, sizeof extra, ",CmdCode=0x%X", blockCode);
    if (const int rc = session.Send(nullptr, parameters, 4, extra); rc != 1) return rc;
    // Clears the caller's full area, not just the part about to be received, so a short block
    // leaves no old data behind it. The buffer must therefore hold zeroed bytes even when length
    // is smaller. After a failed send it is untouched.
    std::memset(buffer, 0, zeroed);
    if (const int rc = session.Receive(nullptr, buffer, length); rc != 1) return rc;
    return 1;
}

// The read function takes no device argument. The session is opened to lock the scanner and make
// it the current device, and the read runs while that hold lasts. In ASPI or bridge mode the
// result is 1 with the buffer left as it was.
int HardwareStatus(const char* entry, int (*read)(std::uint8_t*, std::uint32_t), std::uint8_t* buffer,
                   std::uint32_t length, int index) {
    Entry(entry);
    if (ReadersViaAspi()) return 1;
    ReaderSession session(entry);
    if (const int rc = session.Open(index); rc != 1) return rc;
    std::memset(buffer, 0, length);
    if (!read(buffer, length)) {
        // Closed before the error line is written, the same order ReaderSession uses when a send
        // or receive fails; the destructor's second Close then finds no device and does nothing.
        session.Close();
        AppendTrace(LastSrbError());
        return -3;
    }
    return 1;
}

}  // namespace

std::uint8_t* DiagCommandBuffer() { return g_diagBuffer; }

// The INI value has to contain the product, not the other way round: a listed "AB12" matches
// product "AB1", but a listed "AB1" does not match "AB12". An empty product is refused first,
// because strstr would find it in every value.
bool IsSocModel(const char* product) {
    if (!product || !*product) return false;
    const char* ini = Settings().iniPath.c_str();
    char value[31];
    auto listed = [&](const char* key) {
        return plat::GetPrivateProfileString("SOC_SCANNER", key, "", value, sizeof value, ini) > 0 &&
               std::strstr(value, product);
    };
    // A non-empty NAME decides alone, and the numbered keys are then not looked at, even when it
    // does not match.
    if (plat::GetPrivateProfileString("SOC_SCANNER", "NAME", "", value, sizeof value, ini) > 0)
        return std::strstr(value, product) != nullptr;
    // NAME_000 to NAME_007 are tried in order and the first empty or absent one ends the search,
    // so a gap hides the keys after it.
    for (int n = 0; n < 8; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "NAME_%03d", n);
        if (plat::GetPrivateProfileString("SOC_SCANNER", key, "", value, sizeof value, ini) == 0) break;
        if (listed(key)) return true;
    }
    return false;
}

int COM_GetDeviceID(const char* model, std::uint8_t* identity, int index) {
    Entry("COM_GetDeviceID");
    // Returns 1 without opening the scanner, and identity keeps whatever the caller put there.
    if (IsKemlo(model) || ReadersViaAspi()) return 1;
    ReaderSession session("COM_GetDeviceID");
    if (const int rc = session.Open(index); rc != 1) return rc;
    if (const int rc = session.Send("GET DEVICE ID   ", nullptr, 0); rc != 1) return rc;
    return session.Receive("GET DEVICE ID   ", identity, 12);
}

int COM_GetFirmVersion(const char* model, const char* /*logPath*/, std::uint8_t* answer, int index) {
    Entry("COM_GetFirmVersion");
    // No command is sent for these models: the version is the four bytes at offset 32 of the
    // stored inquiry data, where standard INQUIRY data holds the product revision. An index out of
    // range leaves 16 zero bytes and still gives 1.
    if (IsKemlo(model)) {
        std::memset(answer, 0, 16);
        if (index >= 0 && index < kMaxScanners) std::memcpy(answer, ScannerTable().rows[index].inquiry + 32, 4);
        return 1;
    }
    if (ReadersViaAspi()) {
        std::memset(answer, 0, 4);
        // This path asks for 72 bytes whatever the model, more than any length used below, so
        // answer must have room for them.
        return AspiExchange("GET FIRMVERSION ", answer, 72, ",,COM_GetFirmVersion,SendDiagnostic,(GET FIRMVERSION )\r\n",
                            ",,COM_GetFirmVersion,ReceiveDiagnostic,(GET FIRMVERSION ),Size=0x48\r\n");
    }
    // The answer is longer for the Rasko pair and the system-on-chip models.
    const std::uint32_t length = InBothForms(model, Models::RaskoPair)                      ? 24
                                 : InList(model, Models::SocModels) || IsSocModel(model) ? 64
                                                                                           : 16;
    ReaderSession session("COM_GetFirmVersion");
    if (const int rc = session.Open(index); rc != 1) return rc;
    if (const int rc = session.Send("GET FIRMVERSION ", nullptr, 0); rc != 1) return rc;
    return session.Receive("GET FIRMVERSION ", answer, length);
}

int COM_GetEEPROM(const char* model, const char* /*logPath*/, std::uint8_t* buffer, int kind, std::uint8_t* phase,
                  std::uint8_t* length, int index) {
    Entry("COM_GetEEPROM");
    // In this mode kind is not looked at: the 512-byte area of kind 1 is read each time, and phase
    // and length stay unchanged.
    if (ReadersViaAspi()) {
        std::memset(buffer, 0, 512);
        return AspiExchange("DEBUG,E2T,RED  W", buffer, 512, ",,COM_GetEEPROM,SendDiagnostic,(DEBUG_E2T_RED  W)\r\n",
                            ",,COM_GetEEPROM,ReceiveDiagnostic,(DEBUG_E2T_RED  W),Size=0x200\r\n");
    }
    ReaderSession session("COM_GetEEPROM");
    if (const int rc = session.Open(index); rc != 1) return rc;
    // One named command and its answer at the start of buffer, for the areas that need no
    // parameters.
    auto simple = [&](const char* name, std::uint32_t size) {
        if (const int rc = session.Send(name, nullptr, 0); rc != 1) return rc;
        return session.Receive(name, buffer, size);
    };
    switch (kind) {
        case 0: return simple("DEBUG,E2T,RED   ", 256);
        case 1: return simple("DEBUG,E2T,RED  W", 512);
        case 3: return simple("DEBUG,E2P1K,RED ", 128);
        case 2: {
            // The two 512-byte halves; Zimra and the Pirno variant have one.
            const bool oneHalf = HasText(model, kZimra) || HasText(model, kPirnoVariant);
            // Each half is sent as offset then size: 00 00 02 00 for the first, 02 00 02 00 for
            // the second. With both halves the buffer must hold 1024 bytes, and phase (1 or 2)
            // names the half that was under way if the read fails.
            for (std::uint32_t half = 0; half < (oneHalf ? 1u : 2u); ++half) {
                *phase = static_cast<std::uint8_t>(half + 1);
                std::uint8_t parameters[4] = {};
                PutBE16(parameters, half * 0x200);
                PutBE16(parameters + 2, 0x200);
                if (const int rc = session.Send("DEBUG,E2T,RED  X", parameters, 4, half ? ",Offset=0x0200" : ",Offset=0x0000");
                    rc != 1)
                    return rc;
                if (const int rc = session.Receive("DEBUG,E2T,RED  X", buffer + half * 0x200, 0x200); rc != 1) return rc;
            }
            return 1;
        }
        case 4: {
            // On entry phase carries the test number, so it is saved before the steps below
            // overwrite phase with their progress.
            const std::uint8_t test = *phase;
            *phase = 1;
            if (const int rc = session.Send("DIAG START      ", nullptr, 0); rc != 1) return rc;
            *phase = 2;
            std::uint32_t dataLength = 512;
            // Test 21 asks for its length first. The two bytes land in buffer only for a moment,
            // as the test data is received over them.
            if (test == 21) {
                if (const int rc = session.Send("TEST LENGTH     ", &test, 1); rc != 1) return rc;
                if (const int rc = session.Receive("TEST LENGTH     ", buffer, 2); rc != 1) return rc;
                if (InList(model, Models::SocModels) || IsSocModel(model) || InList(model, Models::UprightPersonal)) {
                    // An answer of 04 00 makes the final receive 1024 bytes. For other models the
                    // answer is ignored, 512 stays in force and length is not written, so the
                    // caller should preset it.
                    dataLength = std::uint32_t(buffer[0]) << 8 | buffer[1];
                    length[0] = buffer[0];
                    length[1] = buffer[1];
                }
            }
            *phase = 3;
            const char* name = test == 27 ? "TESTMODE       Z" : "TESTMODE        ";
            char extra[32];
            std::snprintf(extra, sizeof extra, ",TestNo=0x%X", test);
            if (const int rc = session.Send(name, &test, 1, extra); rc != 1) return rc;
            if (const int rc = session.Receive(name, buffer, dataLength); rc != 1) return rc;
            *phase = 4;
            return session.Send("DIAG END        ", nullptr, 0);
        }
        case 5: {
            // Here phase is input only: 2 picks the second name, any other value the first.
            const char* name = *phase == 2 ? "GET IMP-EEPROM 2" : "GET IMP-EEPROM  ";
            return simple(name, 64);
        }
        case 6: {
            AppendTrace(",,COM_GetEEPROM,Read,(Read NVRAM Data)\r\n");
            std::memset(buffer, 0, 128);
            // Goes through ReadData instead of a named diagnostic, on the device the session made
            // current.
            if (!ReadData(buffer, 128, 0x69)) return -13;
            return 1;
        }
        default: return 0;
    }
}

int COM_GetMemoryDump(const char* /*model*/, const char* /*logPath*/, std::uint32_t address, std::uint16_t size,
                      std::uint8_t* buffer, int index) {
    Entry("COM_GetMemoryDump");
    if (ReadersViaAspi()) return 0;
    ReaderSession session("COM_GetMemoryDump");
    if (const int rc = session.Open(index); rc != 1) return rc;
    // Four address bytes, then two size bytes, high byte first: address 0x00012340 with size
    // 0x0100 is sent as 00 01 23 40 01 00. The dump is a single receive, so 65535 bytes is the
    // most one call can return.
    const std::uint8_t parameters[6] = {std::uint8_t(address >> 24), std::uint8_t(address >> 16),
                                        std::uint8_t(address >> 8),  std::uint8_t(address),
                                        std::uint8_t(size >> 8),     std::uint8_t(size)};
    char extra[32];
    std::snprintf(extra, sizeof extra, ",Adr=0x%X", address);
    if (const int rc = session.Send("DEBUG,RAM,RED   ", parameters, 6, extra); rc != 1) return rc;
    return session.Receive("DEBUG,RAM,RED   ", buffer, size);
}

int COM_GetCalibration(const char* /*model*/, const char* /*logPath*/, std::uint8_t* buffer, std::uint16_t type,
                       std::uint16_t resolution, int index) {
    Entry("COM_GetCalibration");
    if (ReadersViaAspi()) return 0;
    ReaderSession session("COM_GetCalibration");
    if (const int rc = session.Open(index); rc != 1) return rc;
    std::uint8_t parameters[4];
    PutBE16(parameters, type);
    PutBE16(parameters + 2, resolution);
    char extra[48];
    std::snprintf(extra, sizeof extra, ",Type=0x%X,Resolution=0x%X", type, resolution);
    if (const int rc = session.Send("GET FACTORY CLB ", parameters, 4, extra); rc != 1) return rc;
    // Type 1 gives 28 bytes at any resolution. For other types 300 gives 15552 and every other
    // resolution twice that, so the buffer must be sized by the same rule.
    const std::uint32_t length = type == 1 ? 28 : resolution == 300 ? 15552 : 31104;
    return session.Receive("GET FACTORY CLB ", buffer, length);
}

int COM_GetFlashInformation(const char*, const char*, std::uint8_t* buffer, std::uint8_t blockCode,
                            std::uint16_t length, int index) {
    return FlashInformation("COM_GetFlashInformation", 2592, buffer, blockCode, length, index);
}

int COM_GetFlashInformationSOC(const char*, const char*, std::uint8_t* buffer, std::uint8_t blockCode,
                               std::uint16_t length, int index) {
    return FlashInformation("COM_GetFlashInformationSOC", 17378, buffer, blockCode, length, index);
}

int COM_GetHardwareStatus(const char*, std::uint8_t* buffer, std::uint32_t length, int index) {
    return HardwareStatus("COM_GetHardwareStatus", ReadHardwareStatus, buffer, length, index);
}

int COM_GetHardwareStatus2(const char*, std::uint8_t* buffer, std::uint32_t length, int index) {
    return HardwareStatus("COM_GetHardwareStatus2", ReadHardwareStatus2, buffer, length, index);
}

// The entry size of the error log: 8 bytes for the Rasko pair in its
// lower-case forms (unless it reports Vemor as its real model), 16 otherwise.
std::uint32_t ErrorEntrySize(const char* model) {
    // Uses the current scanner's data while the list test uses model, so both have to describe the
    // same scanner for the entry size to be right.
    const bool vemor = (Current().inquiry[45] & 0x40) && std::strstr(Current().realModelName, "Vemor");
    return InList(model, Models::RaskoPair) && !vemor ? 8 : 16;
}

int COM_GetErrorLog(const char* model, const char*, std::uint8_t* buffer, std::uint8_t* count, std::uint8_t* phase,
                    int index) {
    Entry("COM_GetErrorLog");
    if (ReadersViaAspi()) return 0;
    ReaderSession session("COM_GetErrorLog");
    if (const int rc = session.Open(index); rc != 1) return rc;
    *phase = 1;
    const std::uint8_t one = 1;
    if (const int rc = session.Send("ERROR LOG       ", &one, 1); rc != 1) return rc;
    if (const int rc = session.Receive("ERROR LOG       ", count, 2); rc != 1) return rc;
    // The count is in entries, not bytes, and its two raw bytes stay in count for the caller. The
    // buffer needs total times the entry size.
    const std::uint32_t total = std::uint32_t(count[0]) << 8 | count[1];
    const std::uint32_t entry = ErrorEntrySize(model);
    *phase = 2;
    std::uint32_t first = 0;
    // Fetches up to 1024 entries at a time. A total of 2500 gives pieces of 1024, 1024 and 452
    // starting at entries 0, 1024 and 2048; with 16-byte entries they land at bytes 0, 16384 and
    // 32768. A total of 0 still makes one request, for no entries.
    do {
        const std::uint32_t piece = total - first > 1024 ? 1024 : total - first;
        std::uint8_t parameters[5] = {0x80};
        PutBE16(parameters + 1, first);
        PutBE16(parameters + 3, piece);
        char extra[48];
        std::snprintf(extra, sizeof extra, ",ErrNo=0x%X, ErrCnt=0x%X", first, piece);
        if (const int rc = session.Send("ERROR LOG       ", parameters, 5, extra); rc != 1) return rc;
        if (const int rc = session.Receive("ERROR LOG       ", buffer + first * entry, piece * entry); rc != 1) return rc;
        first += piece;
    } while (first < total);
    return 1;
}

int COM_GetLError(const char*, const char*, std::uint8_t* buffer, std::uint8_t* phase, int index) {
    Entry("COM_GetLError");
    if (ReadersViaAspi()) return 0;
    ReaderSession session("COM_GetLError");
    if (const int rc = session.Open(index); rc != 1) return rc;
    *phase = 1;
    const std::uint8_t two = 2;
    std::uint8_t count[2];
    if (const int rc = session.Send("ERROR LOG       ", &two, 1); rc != 1) return rc;
    if (const int rc = session.Receive("ERROR LOG       ", count, 2); rc != 1) return rc;
    *phase = 2;
    const std::uint32_t n = std::uint32_t(count[0]) << 8 | count[1];
    // The count bytes go back exactly as they came, after a first-entry number of 0, so the whole
    // log is fetched in one piece: a count of 00 03 asks for 3 entries and receives 48 bytes.
    const std::uint8_t parameters[5] = {0x82, 0, 0, count[0], count[1]};
    char extra[48];
    std::snprintf(extra, sizeof extra, ",ErrNo=0x%X, ErrCnt=0x%X", 0, n);
    if (const int rc = session.Send("ERROR LOG       ", parameters, 5, extra); rc != 1) return rc;
    return session.Receive("ERROR LOG       ", buffer, n * 16);
}

int COM_GetLifetimeLog(const char*, const char*, std::uint8_t* buffer, std::uint8_t* phase, int index) {
    Entry("COM_GetLifetimeLog");
    if (ReadersViaAspi()) return 0;
    ReaderSession session("COM_GetLifetimeLog");
    if (const int rc = session.Open(index); rc != 1) return rc;
    *phase = 1;
    const std::uint8_t one = 1;
    std::uint8_t length[2];
    if (const int rc = session.Send("LIFE TIME LOG   ", &one, 1); rc != 1) return rc;
    if (const int rc = session.Receive("LIFE TIME LOG   ", length, 2); rc != 1) return rc;
    *phase = 2;
    // The device's own length bytes are echoed in the request and converted only for the receive:
    // 01 80 means 384 bytes.
    const std::uint8_t parameters[3] = {0x80, length[0], length[1]};
    if (const int rc = session.Send("LIFE TIME LOG   ", parameters, 3); rc != 1) return rc;
    return session.Receive("LIFE TIME LOG   ", buffer, std::uint32_t(length[0]) << 8 | length[1]);
}

int COM_GetPRNU(const char* model, const char*, std::uint8_t* buffer, std::uint8_t* phase, int index) {
    Entry("COM_GetPRNU");
    if (ReadersViaAspi()) return 0;
    ReaderSession session("COM_GetPRNU");
    // The calibration and compact models give their information and their
    // points in two exchanges; every other model answers one raw command.
    if (HasText(model, kCalibrationModel) || HasText(model, kCompactModel)) {
        if (const int rc = session.Open(index); rc != 1) return rc;
        *phase = 1;
        if (const int rc = session.Send("GET PRNU INFO   ", nullptr, 0); rc != 1) return rc;
        if (const int rc = session.Receive("GET PRNU INFO   ", buffer, 8); rc != 1) return rc;
        *phase = 2;
        if (const int rc = session.Send("GET PRNU POINT  ", nullptr, 0); rc != 1) return rc;
        // Points follow the 8 information bytes directly, so this form fills 296 bytes of buffer.
        return session.Receive("GET PRNU POINT  ", buffer + 8, 288);
    }
    session.SetLabel(" 0x F0 80 09 00 ");
    if (const int rc = session.Open(index); rc != 1) return rc;
    // The last two bytes are the length, high byte first: 0x0900 is the 2304 received below, and
    // the two must change together.
    const std::uint8_t parameters[4] = {0xF0, 0x80, 0x09, 0x00};
    if (const int rc = session.Send(nullptr, parameters, 4); rc != 1) return rc;
    return session.Receive(nullptr, buffer, 2304);
}

int COM_GetEvent(const char* model, const char*, std::uint8_t* buffer, std::uint8_t* phase, int index) {
    Entry("COM_GetEvent");
    *phase = 1;
    // Either of the two bits in the stored page is enough to set the mark; an index out of range
    // counts as no imprinter.
    const std::uint8_t imprinter = index >= 0 && index < kMaxScanners && (ScannerTable().rows[index].pageF0[32] & 0x09) ? 1 : 0;
    if (ReadersViaAspi()) return 0;
    ReaderSession session("COM_GetEvent");
    if (const int rc = session.Open(index); rc != 1) return rc;
    *phase = 2;
    std::uint8_t eeprom[544] = {};
    if (const int rc = session.Send("DEBUG,E2T,RED  W", nullptr, 0); rc != 1) return rc;
    if (const int rc = session.Receive("DEBUG,E2T,RED  W", eeprom, 512); rc != 1) return rc;
    // The byte that says whether the model keeps events, by model group.
    std::uint8_t eventByte = imprinter;
    // The first matching group wins, and each has its own EEPROM offset. A model in none of them
    // keeps the imprinter mark as its event byte.
    if (InList(model, Models::RaskoPair) || InList(model, Models::JorvaTrio) || InList(model, Models::Vemor))
        eventByte = eeprom[120];
    else if (InList(model, Models::ZVariants) || InList(model, Models::SecondSeries))
        eventByte = eeprom[116];
    else if (HasText(model, kGalet))
        eventByte = eeprom[121];
    *phase = 3;
    const std::uint8_t one = 1;
    if (const int rc = session.Send("GET DEV LOG LEN ", &one, 1); rc != 1) return rc;
    if (const int rc = session.Receive("GET DEV LOG LEN ", buffer, 4); rc != 1) return rc;
    const std::uint32_t length = std::uint32_t(buffer[0]) << 8 | buffer[1];
    // An empty log ends here with 0, before the last two head bytes are replaced by the marks.
    if (length == 0) return 0;
    buffer[2] = imprinter;
    buffer[3] = eventByte;
    *phase = 4;
    const std::uint32_t rest = length % 512;
    const std::uint32_t blocks = length / 512 + (rest ? 1 : 0);
    std::memset(buffer + 4, 0, 512);
    // Blocks are fetched from the end of the log to its start, but each is stored at its own
    // offset, so the data ends up in order. A length of 1100 gives 76 bytes at offset 1024, then
    // 512 at 512 and 512 at 0.
    for (std::uint32_t i = 1; i <= blocks; ++i) {
        const std::uint32_t offset = ((blocks - i) * 512) & 0xFFFF;
        std::uint32_t size = 512;
        if (i == 1) {
            size = rest ? rest : 512;
            // An odd last piece is rounded up to an even size, 77 to 78, so the buffer needs room
            // for one byte beyond the reported length as well as the 4-byte head.
            size += size & 1;
        }
        std::uint8_t parameters[5] = {1};
        PutBE16(parameters + 1, size);
        PutBE16(parameters + 3, offset);
        char extra[48];
        std::snprintf(extra, sizeof extra, ",Length=0x%X,Offset=0x%X", size, offset);
        if (const int rc = session.Send("GET DEV LOG DAT ", parameters, 5, extra); rc != 1) return rc;
        if (const int rc = session.Receive("GET DEV LOG DAT ", buffer + 4 + offset, size); rc != 1) return rc;
    }
    return 1;
}

}  // namespace fwlogtool
