#include "tools/eventrelay/HardwareErrorLog.h"

#include "tools/errorguide/ErrorGuideRecord.h"

#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/config/FileStore.h"
#include "platform/config/Ini.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace eventrelay {

namespace {

constexpr char kMarkerStart[] = "00000000000000=";
constexpr size_t kMessageWidth = 64;

// Reads one line (up to and with its LF) into line; false at the end of the file.
bool ReadLine(std::FILE* f, std::string& line) {
    line.clear();
    for (int c = std::getc(f); c != EOF; c = std::getc(f)) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') return true;
    }
    return !line.empty();
}

bool Write(std::FILE* f, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Text for a fixed-width column: control characters become blanks.
std::string Printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

std::string ReadMessage(const char* section, const char* key, const std::string& file) {
    char buf[260] = {};
    plat::GetPrivateProfileString(section, key, "", buf, sizeof buf, file.c_str());
    return buf;
}

}  // namespace

std::string HardwareErrorLogPath() {
    if (plat::GetOsVersion().major > 5) {
        const std::string data = plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData);
        return plat::JoinPath(data, "Korvane/Kvrtwain/Dump/rztErlog.log");
    }
    return plat::JoinPath(plat::SystemWindowsFolder(), "twain_32/Kvrscan32/Dump/rztErlog.log");
}

std::string GuideMessageFilePath() {
    return plat::JoinPath(plat::SystemWindowsFolder(), "twain_32/Kvrscan32/FXL/RZTERGUID.ini");
}

std::string EndMarkerLine() {
    std::string line = kMarkerStart;
    line.append(kLogLineSize - 2 - line.size(), ' ');
    return line + "\r\n";
}

std::string LookUpErrorMessage(const HardwareError& e, const std::string& messageFile) {
    char key[16];
    std::snprintf(key, sizeof key, "%02x%02x%02x%02x", e.hardwareCode, e.errorClass & 0x7F, e.asc, e.ascq);
    std::string text = ReadMessage(e.productName.c_str(), key, messageFile);
    if (text.empty()) text = ReadMessage("ErType", key, messageFile);
    if (text.empty()) {
        key[0] = key[1] = '0';
        text = ReadMessage("ErType", key, messageFile);
    }
    return text;
}

std::string FormatEventLine(const plat::SYSTEMTIME& t, const HardwareError& e, const std::string& message) {
    // The column is eight digits wide: a number outside it keeps its last eight.
    const uint32_t serial = static_cast<uint32_t>(e.serialNumber) % 100000000u;
    const std::string name = Printable(e.productName.substr(0, 16));
    const std::string text = Printable(message.substr(0, kMessageWidth));
    char line[kLogLineSize + 64];
    std::snprintf(line, sizeof line, "%4d%02d%02d%02d%02d%02d=%-20s,%02x%02x%02x%02x,%08u,%64s\r\n", t.wYear, t.wMonth,
                  t.wDay, t.wHour, t.wMinute, t.wSecond, name.c_str(), e.errorClass, e.asc, e.ascq, e.hardwareCode,
                  serial, text.c_str());
    return line;
}

bool WriteEventLine(const std::string& logPath, const std::string& line) {
    std::FILE* f = plat::config::OpenFileDenyWrite(logPath, nullptr);
    if (!f) return false;
    bool ok = true;
    std::string first;
    ReadLine(f, first);
    if (first.compare(0, 7, "[HWERR]") != 0) {
        std::error_code ec;
        std::filesystem::resize_file(logPath, 0, ec);
        ok = !ec && std::fseek(f, 0, SEEK_SET) == 0 && Write(f, kLogHeader) && Write(f, EndMarkerLine());
    }
    // The slot of the new line: the marker's, or the end of the events.
    long at = kLogHeaderSize;
    int slot = 0;
    if (ok && std::fseek(f, at, SEEK_SET) == 0) {
        std::string read;
        for (; slot < kLogSlots; ++slot) {
            const long start = std::ftell(f);
            if (!ReadLine(f, read)) break;
            if (read.compare(0, sizeof kMarkerStart - 1, kMarkerStart) == 0) {
                at = start;
                break;
            }
            at = std::ftell(f);
        }
    }
    ok = ok && std::fseek(f, at, SEEK_SET) == 0 && Write(f, line);
    if (ok && slot >= kLogSlots - 1) ok = std::fseek(f, kLogHeaderSize, SEEK_SET) == 0;
    ok = ok && Write(f, EndMarkerLine());
    return std::fclose(f) == 0 && ok;
}

bool LogHardwareError(const void* record, uint32_t size) {
    using errorguide::RecordByte;
    HardwareError e;
    e.errorClass = RecordByte(record, size, 20);
    e.asc = RecordByte(record, size, 21);
    e.ascq = RecordByte(record, size, 22);
    e.hardwareCode = RecordByte(record, size, 23);
    if (e.asc == 0 && e.ascq == 0 && e.hardwareCode == 0) return false;
    e.productName = errorguide::RecordProductName(record, size);
    e.serialNumber = static_cast<int32_t>(errorguide::RecordU32(record, size, 24));
    plat::SYSTEMTIME now{};
    plat::GetLocalTime(&now);
    const std::string message = LookUpErrorMessage(e, GuideMessageFilePath());
    return WriteEventLine(HardwareErrorLogPath(), FormatEventLine(now, e, message));
}

}  // namespace eventrelay
