// The simulated devices of the mini driver's family: scanners without SCSI
// firmware that speak two-byte escape commands (0x1B and a command byte)
// over their bulk stream. The host writes a command, the device answers one
// byte (0x06 ACK, 0x15 NAK), data blocks follow with an answer byte each, and
// replies have the fixed length of their command. Status reads and a few
// other reads answer their block at once, without an answer byte.
//
// The devices are listed in devices.ini ([FirmwareDevices] Count, default 1;
// [Firmware<n>] PortName, Vendor, Product, Version). The 256-byte EEPROM
// image is kept in <root>/simscanner/firmware<n>/eeprom.bin, so that every
// process sees one image; conditions raised by SimScannerFirmControl belong
// to the process that raised them.
#include "simscanner/FirmwareDevice.h"

#include "simscanner/CommandFile.h"
#include "simscanner/SimScanner.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint32_t kEepromBytes = 256;
constexpr uint32_t kE2tBytes = 1024;

// Commands whose data block follows their acknowledgement.
bool TakesData(uint8_t c) {
    static const uint8_t kWithData[] = {0x06, 0x15, 0x16, 0x25, 0x27, 0x74, 0x86, 0x94, 0xB1, 0xC1, 0xC3, 0xC4, 0xC5, 0xC8,
                                        0xC6, 0xD0, 0xD1, 0xD8, 0xE0, 0xE1, 0xE2, 0xE4, 0xE9};
    for (uint8_t k : kWithData)
        if (k == c) return true;
    return false;
}

// Commands the device knows that answer with an acknowledgement.
bool Acknowledged(uint8_t c) {
    static const uint8_t kPlain[] = {0x05, 0x17, 0x35, 0x84, 0x85, 0x96, 0xB5, 0xB6, 0xB7, 0xC7, 0xD2, 0xE3, 0xEA};
    for (uint8_t k : kPlain)
        if (k == c) return true;
    return TakesData(c);
}

struct FirmDevice {
    std::string port, vendor, product, version, configuredVersion, eepromFile;
    uint8_t status0 = 0x10;  // firmware running
    uint8_t error = 0;       // status byte 1, kept until "error 0"
    uint8_t nakError = 0;    // error code shown once after a NAK
    uint8_t ext[4] = {};
    uint8_t eeprom[kEepromBytes] = {};
    uint8_t e2t[kE2tBytes] = {};
    uint8_t powerOff[2] = {30, 10};
    std::deque<uint8_t> out;
    uint8_t pending = 0;     // command waiting for its data block
    bool rawHeaderNext = false;
    bool connected = true;
    uint8_t nakNext = 0;
    int nakOnly = -1;        // with "nak N at CC": only command 1B CC is refused
    bool badAnswerNext = false;
    bool downloaded = false;
    // The page being scanned: the window of 1B D1, and the stream of raw
    // lines after 1B D2, in blocks of the window's lines per block plus 8 bytes.
    uint8_t scanWindow[72] = {};
    bool scanning = false;
    uint32_t lineBytes = 0, totalLines = 0, blockLines = 0, line = 0, thisBlock = 0, blockPos = 0;
    uint32_t stallAfter = 0xFFFFFFFFu;  // lines the device sends before it stalls
    // With the sensor on, raw lines are what the contact sensor reads of a
    // drawn page (SensorSample) instead of the counting pattern.
    bool sensor = false;
    // With the grey sheet on, the sensor is physical: each raw sample reads
    // dark level + reflectance x response through the front end (offsets,
    // gains of 1B C6), with a fixed response pattern and a dust streak; the
    // device applies its shading tables (1B C3, 1B C4) to 8-bit lines.
    bool greySheet = false;
    // A drawn document for the sensor ("sheet ..."): paper on a dark backing,
    // in inches on the sensor (x from its left end), turned clockwise by
    // `skew` degrees about its centre.
    bool document = false;
    double docX = 0, docY = 0.5, docW = 3, docL = 4, docSkew = 0;
    bool docCentred = true;
    uint32_t chip = 144, planeOffset[3] = {0, 958, 1916};
    std::vector<uint8_t> sensorLine;
    uint8_t frontEnd[28] = {0, 0, 0, 0, 0, 20, 0, 20, 0, 20, 0, 39, 0, 39, 0, 39, 0x11, 0x22, 0x33, 0x44};
    bool lightOn = false;
    uint8_t lightValues[3] = {255, 255, 255};
    uint8_t shadingHeader[2][14] = {};
    std::vector<uint16_t> shadingWords[2];
    std::vector<int32_t> position;  // sensor position of each raw sample, -1 outside the planes
    std::vector<uint8_t> planeOf;   // colour plane of each raw sample
    uint32_t sampleBytes = 1;
    std::string downloadedVersion;
    std::vector<SimFirmLoggedCommand> log;

    void Reset() {
        status0 = 0x10;
        error = nakError = nakNext = pending = 0;
        nakOnly = -1;
        std::memset(ext, 0, sizeof ext);
        out.clear();
        rawHeaderNext = badAnswerNext = downloaded = scanning = false;
        stallAfter = 0xFFFFFFFFu;
        sensor = greySheet = lightOn = document = false;
        lightValues[0] = lightValues[1] = lightValues[2] = 255;
        shadingWords[0].clear();
        shadingWords[1].clear();
        version = configuredVersion;
        connected = true;
        log.clear();
    }

    void LoadEeprom() {
        std::memset(eeprom, 0, sizeof eeprom);
        // The memory a fresh device holds: its id, counters and no first date
        // (at the device addresses that the host's image maps to its bytes
        // 100-102, 118, 126, 247, 39, 44 and 45).
        eeprom[0x7A] = 'Z'; eeprom[0x7B] = 'M'; eeprom[0x7C] = '1'; eeprom[0x73] = 0x02; eeprom[0x74] = 0x01;
        eeprom[0x7E] = 7; eeprom[0x70] = 3; eeprom[0x71] = 2; eeprom[0x72] = 1;
        for (uint32_t i = 0; i < kE2tBytes; ++i) e2t[i] = static_cast<uint8_t>(i * 7 + 1);
        if (std::FILE* f = std::fopen(eepromFile.c_str(), "rb")) {
            uint8_t image[kEepromBytes];
            if (std::fread(image, 1, sizeof image, f) == sizeof image) std::memcpy(eeprom, image, sizeof image);
            std::fclose(f);
        }
    }
    void SaveEeprom() {
        plat::CreateDirectories(plat::DirName(eepromFile));
        if (std::FILE* f = std::fopen(eepromFile.c_str(), "wb")) {
            std::fwrite(eeprom, 1, sizeof eeprom, f);
            std::fclose(f);
        }
    }

    void Put(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
    void Log(uint8_t cmd, const uint8_t* data, uint32_t n) {
        SimFirmLoggedCommand e{};
        e.command = cmd;
        e.dataLength = n;
        if (data && n) std::memcpy(e.data, data, n < sizeof e.data ? n : sizeof e.data);
        if (log.size() < 4096) log.push_back(e);
    }

    void Command(uint8_t c) {
        Log(c, nullptr, 0);
        switch (c) {
        case 0x03: {  // status block
            const uint8_t s[2] = {static_cast<uint8_t>(status0 | ((error || nakError) ? 0x80 : 0)),
                                  nakError ? nakError : error};
            nakError = 0;
            Put(s, 2);
            return;
        }
        case 0x13: {  // device information
            uint8_t info[32];
            std::memset(info, ' ', sizeof info);
            std::memcpy(info, vendor.data(), vendor.size() < 8 ? vendor.size() : 8);
            std::memcpy(info + 8, product.data(), product.size() < 8 ? product.size() : 8);
            std::memcpy(info + 16, version.data(), version.size() < 4 ? version.size() : 4);
            std::memset(info + 20, 0, 12);
            Put(info, sizeof info);
            return;
        }
        case 0x24: Put(eeprom, 128); return;
        case 0x33:
            Put(ext, 4);
            ext[1] &= static_cast<uint8_t>(~0x30u);  // stale calibration is reported once
            return;
        case 0x95:
        case 0x97: Put(eeprom, kEepromBytes); return;
        case 0x55:
            scanning = false;
            out.push_back(kAck);
            return;
        default: break;
        }
        // The loader alone knows only the download commands.
        const bool loaderOnly = !(status0 & 0x10) && c != 0x06 && c != 0x16 && c != 0x17;
        const bool nakThis = nakNext && (nakOnly < 0 || nakOnly == c);
        if (!Acknowledged(c) || nakThis || loaderOnly) {
            nakError = nakThis ? nakNext : 131;
            if (nakThis) nakNext = 0, nakOnly = -1;
            out.push_back(kNak);
            return;
        }
        if (badAnswerNext) {
            badAnswerNext = false;
            out.push_back(0x00);
            return;
        }
        out.push_back(kAck);
        if (TakesData(c)) {
            pending = c;
            rawHeaderNext = c == 0xC3 || c == 0xC4 || c == 0x06;
            return;
        }
        static const uint8_t kThermistor[2] = {0x01, 0x2C};
        static const uint8_t kLog[2] = {0x00, 0x2A};
        switch (c) {
        case 0x85: Put(kLog, 2); break;
        case 0xB5: Put(kThermistor, 2); break;
        case 0xB6: Put(powerOff, 2); break;
        case 0xC7: Put(frontEnd, sizeof frontEnd); break;
        case 0x96: SaveEeprom(); break;
        case 0x17: status0 &= static_cast<uint8_t>(~0x10u); break;  // the running firmware stops
        case 0xD2: StartScan(); break;
        default: break;
        }
    }

    void Data(const uint8_t* d, uint32_t n) {
        const uint8_t c = pending;
        if (rawHeaderNext) {  // shading header: no answer byte
            rawHeaderNext = false;
            if (c == 0xC3 || c == 0xC4) std::memcpy(shadingHeader[c - 0xC3], d, n < 14 ? n : 14);
            Log(c, d, n);
            return;
        }
        pending = 0;
        Log(c, d, n);
        out.push_back(kAck);
        auto be16 = [&](uint32_t at) { return at + 1 < n ? static_cast<uint32_t>(d[at] << 8 | d[at + 1]) : 0u; };
        switch (c) {
        case 0x25:
        case 0x27: {
            const uint8_t* mem = c == 0x25 ? e2t : eeprom;
            const uint32_t size = c == 0x25 ? kE2tBytes : kEepromBytes;
            const uint32_t addr = be16(0), len = be16(2);
            for (uint32_t i = 0; i < len; ++i) out.push_back(addr + i < size ? mem[addr + i] : 0);
            break;
        }
        case 0x86:
            for (uint32_t i = 0, len = be16(0); i < len; ++i) out.push_back(static_cast<uint8_t>(i));
            break;
        case 0xC1: out.push_back(0); break;
        case 0x94:
            if (n >= 3)
                for (uint32_t i = 0, addr = d[0], len = be16(1); i < len && 3 + i < n && addr + i < kEepromBytes; ++i)
                    eeprom[addr + i] = d[3 + i];
            break;
        case 0x06: {  // firmware and its 8-bit checksum
            uint8_t sum = 0;
            for (uint32_t i = 0; i + 1 < n; ++i) sum = static_cast<uint8_t>(sum + d[i]);
            downloaded = n == 65537 && sum == d[n - 1];
            if (downloaded) downloadedVersion.assign(reinterpret_cast<const char*>(d), 4);
            break;
        }
        case 0x16:  // start the downloaded firmware
            if (n >= 1 && d[0] == 0x80 && downloaded) {
                status0 |= 0x10;
                version = downloadedVersion;
            }
            break;
        case 0xD0:
            if (n >= 1 && d[0] == 0) scanning = false;
            if (n >= 1) lightOn = d[0] != 0;
            break;
        case 0xC6:
            if (n >= 28) std::memcpy(frontEnd + 4, d + 4, 24);
            break;
        case 0xC8:
            if (n >= 3) std::memcpy(lightValues, d, 3);
            break;
        case 0xC3:
        case 0xC4: {
            auto& w = shadingWords[c - 0xC3];
            w.resize(n / 2);
            for (uint32_t i = 0; i < n / 2; ++i) w[i] = static_cast<uint16_t>(d[2 * i] | d[2 * i + 1] << 8);
            break;
        }
        case 0xD1:
            std::memcpy(scanWindow, d, n < sizeof scanWindow ? n : sizeof scanWindow);
            break;
        case 0xB1:
            if (n >= 2) std::memcpy(powerOff, d, 2);
            break;
        case 0xE9:
            if (n >= 1) status0 = static_cast<uint8_t>((status0 & ~1u) | (d[0] & 1u));
            break;
        default: break;
        }
    }

    int Write(const uint8_t* d, uint32_t n) {
        if (!connected) return static_cast<int>(plat::ERROR_DEVICE_NOT_CONNECTED);
        if (pending) Data(d, n);
        else if (n == 2 && d[0] == 0x1B) Command(d[1]);
        else Log(0, d, n);  // bytes outside the protocol: taken and logged
        return 0;
    }

    static uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

    void StartScan() {
        sampleBytes = scanWindow[34] == 16 ? 2 : 1;
        lineBytes = Be32(scanWindow + 22) * 3 * sampleBytes;
        totalLines = Be32(scanWindow + 26);
        blockLines = static_cast<uint32_t>(scanWindow[52] | scanWindow[53] << 8);
        if (!blockLines) blockLines = 1;
        line = thisBlock = blockPos = 0;
        scanning = lineBytes && totalLines;
        // The sensor's geometry for the window: chip width by the X
        // resolution, colour planes by the resolutions, grey one plane.
        const uint32_t xres = static_cast<uint32_t>(scanWindow[10] << 8 | scanWindow[11]);
        const uint32_t yres = static_cast<uint32_t>(scanWindow[12] << 8 | scanWindow[13]);
        chip = xres > 300 ? 288 : 144;
        const uint32_t v = xres > 300 ? 978 : yres <= 150 ? 1518 : yres <= 200 ? 1138 : 958;
        const bool colour = scanWindow[33] == 5;
        for (uint32_t k = 0; k < 3; ++k) planeOffset[k] = colour ? k * v : 0;
        sensorLine.assign(lineBytes, 0);
        sensorLineNumber = 0xFFFFFFFFu;
        const uint32_t samples = lineBytes / sampleBytes;
        position.assign(samples, -1);
        planeOf.assign(samples, 0);
        const uint32_t n = 3 * chip;
        for (uint32_t i = 0; i < samples; ++i) {
            const uint32_t t = i / 3;
            planeOf[i] = static_cast<uint8_t>(colour ? (t >= planeOffset[2] ? 2 : t >= planeOffset[1] ? 1 : 0) : 0);
        }
        for (uint32_t k = 0; k < (colour ? 3u : 1u); ++k)
            for (uint32_t j = 0; j < n; ++j)
                for (uint32_t seg = 0; seg < 3; ++seg) {
                    const size_t at = (static_cast<size_t>(planeOffset[k]) + j) * 3 + seg;
                    if (at < samples) position[at] = static_cast<int32_t>((2 - seg) * n + n - 1 - j);
                }
    }

    // The physical sensor: dark level by the segment's offset, response by
    // the gain, the light value of the plane and the sample's sensitivity
    // (a dust streak at sensor positions 600-602 reads 40 %).
    uint32_t Dark(uint32_t i) const {
        const uint32_t s = i % 3;
        const int offset = static_cast<int8_t>(frontEnd[5 + 2 * s]);
        const int v = 6000 + (offset - 20) * 64 + static_cast<int>((i * 37) % 21) - 10;
        return static_cast<uint32_t>(v < 0 ? 0 : v);
    }
    double Response(uint32_t i) const {
        const uint32_t s = i % 3;
        const int gain = frontEnd[11 + 2 * s] & 63;
        double r = 26000.0 * (0.85 + 0.15 * ((i * 53) % 101) / 100.0) * (0.5 + gain / 40.0) * lightValues[planeOf[i]] / 255.0;
        const int32_t p = position[i];
        if (p >= 600 && p <= 602) r *= 0.4;
        return r;
    }
    // A 16-bit calibration sample: the white reference with the light on.
    uint32_t Sample16(uint32_t i, double reflectance) const {
        const double v = Dark(i) + (lightOn ? reflectance * Response(i) : 0.0);
        return v >= 65535.0 ? 65535u : static_cast<uint32_t>(v);
    }
    // An 8-bit page sample of the grey sheet, shaded when the window asks
    // and the tables are loaded.
    uint8_t Sample8(uint32_t i) const {
        const uint32_t v = Sample16(i, 0.5);
        const auto& dw = shadingWords[0];
        const auto& ww = shadingWords[1];
        if (scanWindow[50] == 0 || i >= dw.size() || i >= ww.size()) return static_cast<uint8_t>(v >> 8);
        const uint8_t* dh = shadingHeader[0];
        const uint8_t* wh = shadingHeader[1];
        const uint32_t m = static_cast<uint32_t>(dh[0] | dh[1] << 8), b16 = dh[12], darkShift = dh[13];
        const uint32_t mw = static_cast<uint32_t>(wh[0] | wh[1] << 8), ws = wh[6];
        const uint32_t word = dw[i];
        const uint32_t dark = m + ((word & ((1u << (8 - b16)) - 1)) << darkShift);
        const uint32_t white = mw + ((word >> (8 - b16)) << ws);
        if (!white) return 255;
        const double out = (static_cast<double>(v) - dark) * 255.0 / white + 0.5;
        return static_cast<uint8_t>(out <= 0 ? 0 : out >= 255 ? 255 : out);
    }

    // The drawn document at raw line L, sensor position p: paper 216 (its
    // zebra lines 120, read under the other exposure when the window asks
    // for deskew and crop: byte 55), backing 24 (plane k darker by 8 k).
    uint8_t DocumentSample(uint32_t L, uint32_t p, uint32_t k) const {
        const double xres = static_cast<double>(scanWindow[10] << 8 | scanWindow[11]);
        const double yres = static_cast<double>(scanWindow[12] << 8 | scanWindow[13]);
        if (xres <= 0 || yres <= 0) return 0;
        const double sensorInches = 9.0 * chip / xres;
        const double left = docCentred ? (sensorInches - docW) / 2 : docX;
        const double cx = left + docW / 2, cy = docY + docL / 2;
        const double x = (p + 0.5) / xres - cx, y = (L + 0.5) / yres - cy;
        const double a = -docSkew * 3.14159265358979323846 / 180.0;  // undo the clockwise turn
        const double u = x * std::cos(a) - y * std::sin(a), v = x * std::sin(a) + y * std::cos(a);
        const bool paper = std::fabs(u) <= docW / 2 && std::fabs(v) <= docL / 2;
        const uint32_t first = xres <= 300 || scanWindow[33] == 5 ? 2 : 3;
        const bool zebra = scanWindow[55] != 0 && L % 4 == first;
        return static_cast<uint8_t>((paper ? (zebra ? 120 : 216) : 24) - 8 * k);
    }

    uint32_t sensorLineNumber = 0xFFFFFFFFu;
    // Raw line L as the sensor reads it: three segments of three chips,
    // read in parallel from their right ends; plane k at its triple offset.
    const uint8_t* SensorLine(uint32_t L) {
        if (sensorLineNumber == L) return sensorLine.data();
        std::fill(sensorLine.begin(), sensorLine.end(), 0);
        const uint32_t n = 3 * chip;
        const uint32_t planes = scanWindow[33] == 5 ? 3 : 1;
        for (uint32_t k = 0; k < planes; ++k)
            for (uint32_t j = 0; j < n; ++j) {
                const size_t at = (static_cast<size_t>(planeOffset[k]) + j) * 3;
                if (at + 2 >= sensorLine.size()) break;
                for (uint32_t seg = 0; seg < 3; ++seg) {
                    const uint32_t p = (2 - seg) * n + n - 1 - j;
                    sensorLine[at + seg] = document ? DocumentSample(L, p, k) : SimSensorSample(L, p, k);
                }
            }
        sensorLineNumber = L;
        return sensorLine.data();
    }

    // Raw byte b of line L reads (L x 3 + b) mod 256.
    uint32_t ScanData(uint8_t* d, uint32_t n) {
        uint32_t k = 0;
        while (k < n && scanning) {
            if (blockPos == thisBlock * lineBytes + 8 || thisBlock == 0) {
                if (thisBlock) line += thisBlock;
                thisBlock = blockPos = 0;
                if (line >= totalLines) {
                    scanning = false;
                    break;
                }
                if (line >= stallAfter) break;  // a stalled device sends nothing more
                thisBlock = std::min(blockLines, totalLines - line);
            }
            const uint32_t dataBytes = thisBlock * lineBytes;
            if (blockPos < dataBytes) {
                const uint32_t l = line + blockPos / lineBytes, b = blockPos % lineBytes;
                const uint32_t chunk = std::min(n - k, lineBytes - b);
                if (sampleBytes == 2) {
                    // Calibration reads: 16-bit little-endian samples of the white reference.
                    for (uint32_t q = 0; q < chunk; ++q) {
                        const uint32_t v = Sample16((b + q) / 2, 1.0);
                        d[k + q] = static_cast<uint8_t>((b + q) % 2 ? v >> 8 : v);
                    }
                } else if (greySheet) {
                    for (uint32_t q = 0; q < chunk; ++q) d[k + q] = Sample8(b + q);
                } else if (sensor) {
                    std::memcpy(d + k, SensorLine(l) + b, chunk);
                } else {
                    const uint32_t base = l * 3 + b;
                    for (uint32_t i = 0; i < chunk; ++i) d[k + i] = static_cast<uint8_t>(base + i);
                }
                k += chunk;
                blockPos += chunk;
            } else {
                const uint32_t chunk = std::min(n - k, dataBytes + 8 - blockPos);
                std::memset(d + k, 0, chunk);
                k += chunk;
                blockPos += chunk;
            }
        }
        return k;
    }

    int Read(uint8_t* d, uint32_t n, uint32_t* got) {
        if (!connected) return static_cast<int>(plat::ERROR_DEVICE_NOT_CONNECTED);
        uint32_t k = 0;
        while (k < n && !out.empty()) {
            d[k++] = out.front();
            out.pop_front();
        }
        if (k < n && out.empty() && !pending) k += ScanData(d + k, n - k);
        *got = k;
        return 0;
    }
};

std::mutex g_firmwareDevice_mutex;
std::map<std::string, std::shared_ptr<FirmDevice>> g_devices;  // by state root and port
// An open device file: a firmware-protocol device, or a SCSI scanner opened
// by its port name.
struct FirmwareDeviceSession {
    std::shared_ptr<FirmDevice> firm;
    std::shared_ptr<simscanner::CommandFileSession> scsi;
};
std::map<int, FirmwareDeviceSession> g_handles;
int g_nextHandle = 1;

std::string Ini() { return plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"); }

std::string IniText(const std::string& file, const std::string& section, const char* key, const std::string& def) {
    char buf[256];
    plat::GetPrivateProfileString(section.c_str(), key, def.c_str(), buf, sizeof buf, file.c_str());
    return buf;
}

// The device on `port` (device paths compare without regard to case), or null.
std::shared_ptr<FirmDevice> Find(const char* port) {
    if (!port) return nullptr;
    const std::string file = Ini();
    const int count = static_cast<int>(plat::GetPrivateProfileInt("FirmwareDevices", "Count", 1, file.c_str()));
    for (int i = 0; i < count && i < 8; ++i) {
        const std::string s = "Firmware" + std::to_string(i);
        const std::string p = IniText(file, s, "PortName", "\\\\.\\Usbscan" + std::to_string(i));
        if (strcasecmp(p.c_str(), port) != 0) continue;
        const std::string key = plat::StateRoot() + "|" + p;
        auto& dev = g_devices[key];
        if (!dev) {
            dev = std::make_shared<FirmDevice>();
            dev->port = p;
            dev->vendor = IniText(file, s, "Vendor", "Korvane");
            dev->product = IniText(file, s, "Product", "ZIMRA-SM");
            dev->version = dev->configuredVersion = IniText(file, s, "Version", "0100");
            dev->eepromFile = plat::JoinPath(plat::StateFolder("simscanner"), "firmware" + std::to_string(i) + "/eeprom.bin");
        }
        return dev;
    }
    return nullptr;
}

FirmwareDeviceSession* ByHandle(int h) {
    auto it = g_handles.find(h);
    return it == g_handles.end() ? nullptr : &it->second;
}

// The index of the SCSI scanner whose port is `port`, or -1.
int ScsiDeviceOnPort(const char* port) {
    const int count = SimScannerDeviceCount();
    for (int i = 0; i < count; ++i) {
        SimScannerDeviceInfo info{};
        info.size = sizeof info;
        if (SimScannerGetDeviceInfo(i, &info) == 0 && strcasecmp(info.portName, port) == 0) return i;
    }
    return -1;
}

}  // namespace

extern "C" {

uint8_t SimSensorSample(uint32_t line, uint32_t position, uint32_t plane) {
    return static_cast<uint8_t>((position * 3 + plane * 80 + (line / 4) * 7) & 0xFF);
}

int SimScannerFirmListedCount(void) {
    const std::string file = Ini();
    if (plat::GetPrivateProfileInt("FirmwareDevices", "Listed", 0, file.c_str()) == 0) return 0;
    const int count = static_cast<int>(plat::GetPrivateProfileInt("FirmwareDevices", "Count", 1, file.c_str()));
    return count < 0 ? 0 : count > 8 ? 8 : count;
}

int SimScannerFirmGetDeviceInfo(int index, SimScannerDeviceInfo* info) {
    if (!info || info->size != sizeof *info) return 3;
    if (index < 0 || index >= SimScannerFirmListedCount()) return 1;
    const std::string file = Ini();
    const std::string s = "Firmware" + std::to_string(index);
    auto put = [](char* dst, size_t room, const std::string& v) { std::snprintf(dst, room, "%s", v.c_str()); };
    const std::string product = IniText(file, s, "Product", "ZIMRA-SM");
    put(info->deviceName, sizeof info->deviceName, product);
    put(info->vendor, sizeof info->vendor, IniText(file, s, "Vendor", "Korvane"));
    put(info->product, sizeof info->product, product);
    put(info->revision, sizeof info->revision, IniText(file, s, "Version", "0100"));
    put(info->internalName, sizeof info->internalName, s);
    put(info->portName, sizeof info->portName, IniText(file, s, "PortName", "\\\\.\\Usbscan" + std::to_string(index)));
    return 0;
}

int SimScannerFirmOpen(const char* port, int* handle) {
    if (!port || !handle) return 3;
    std::lock_guard<std::mutex> lk(g_firmwareDevice_mutex);
    auto dev = Find(port);
    if (!dev) {
        const int index = ScsiDeviceOnPort(port);
        if (index < 0) return 1;
        *handle = g_nextHandle++;
        g_handles[*handle] = FirmwareDeviceSession{nullptr, std::make_shared<simscanner::CommandFileSession>(index)};
        return 0;
    }
    if (!dev->connected) return 2;
    dev->LoadEeprom();
    dev->out.clear();
    dev->pending = 0;
    *handle = g_nextHandle++;
    g_handles[*handle] = FirmwareDeviceSession{dev, nullptr};
    return 0;
}

int SimScannerFirmClose(int handle) {
    std::lock_guard<std::mutex> lk(g_firmwareDevice_mutex);
    return g_handles.erase(handle) ? 0 : 1;
}

int SimScannerFirmWrite(int handle, const void* data, uint32_t length, uint32_t* written) {
    if (written) *written = 0;
    if (!written || (length && !data)) return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lk(g_firmwareDevice_mutex);
    FirmwareDeviceSession* dev = ByHandle(handle);
    if (!dev) return static_cast<int>(plat::ERROR_INVALID_HANDLE);
    const int rc = dev->scsi ? dev->scsi->Write(static_cast<const uint8_t*>(data), length)
                             : dev->firm->Write(static_cast<const uint8_t*>(data), length);
    if (rc == 0) *written = length;
    return rc;
}

int SimScannerFirmRead(int handle, void* data, uint32_t length, uint32_t* got) {
    if (got) *got = 0;
    if (!got || (length && !data)) return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lk(g_firmwareDevice_mutex);
    FirmwareDeviceSession* dev = ByHandle(handle);
    if (!dev) return static_cast<int>(plat::ERROR_INVALID_HANDLE);
    return dev->scsi ? dev->scsi->Read(static_cast<uint8_t*>(data), length, got)
                     : dev->firm->Read(static_cast<uint8_t*>(data), length, got);
}

int SimScannerFirmScsi(int handle, const uint8_t* cdb, uint32_t cdbLength, int direction, void* data,
                       uint32_t dataLength, uint32_t* transferred, uint8_t* sense, uint8_t* status) {
    if (transferred) *transferred = 0;
    if (!cdb || !transferred || !sense || !status) return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lk(g_firmwareDevice_mutex);
    FirmwareDeviceSession* dev = ByHandle(handle);
    if (!dev) return static_cast<int>(plat::ERROR_INVALID_HANDLE);
    if (!dev->scsi) return static_cast<int>(plat::ERROR_INVALID_FUNCTION);
    return dev->scsi->Scsi(cdb, cdbLength, direction, data, dataLength, transferred, sense, status);
}

int SimScannerFirmControl(const char* port, const char* command) {
    if (!command) return 3;
    std::lock_guard<std::mutex> lk(g_firmwareDevice_mutex);
    auto dev = Find(port);
    if (!dev) return 1;
    const std::string c = command;
    auto arg = [&](size_t at) { return static_cast<uint8_t>(std::strtoul(c.c_str() + at, nullptr, 0)); };
    auto on = [&](size_t at) { return c.compare(at, std::string::npos, "on") == 0; };
    if (c.rfind("nak ", 0) == 0) {
        dev->nakNext = arg(4);
        const auto at = c.find(" at ");
        dev->nakOnly = at == std::string::npos ? -1 : static_cast<int>(std::strtoul(c.c_str() + at + 4, nullptr, 16));
    }
    else if (c.rfind("error ", 0) == 0) dev->error = arg(6);
    else if (c == "answer bad") dev->badAnswerNext = true;
    else if (c == "button scan") dev->ext[1] |= 0x01;
    else if (c == "button none") dev->ext[1] &= static_cast<uint8_t>(~0x01);
    else if (c.rfind("poweroff ", 0) == 0) dev->ext[2] = on(9) ? (dev->ext[2] | 0x80) : (dev->ext[2] & 0x7F);
    else if (c.rfind("buspower ", 0) == 0) dev->status0 = on(9) ? (dev->status0 | 1) : (dev->status0 & 0xFE);
    else if (c.rfind("loader ", 0) == 0) dev->status0 = on(7) ? (dev->status0 & 0xEF) : (dev->status0 | 0x10);
    else if (c.rfind("stall ", 0) == 0) dev->stallAfter = static_cast<uint32_t>(std::strtoul(c.c_str() + 6, nullptr, 0));
    else if (c.rfind("sensor ", 0) == 0) dev->sensor = on(7);
    else if (c.rfind("greysheet ", 0) == 0) dev->greySheet = on(10);
    else if (c.rfind("sheet ", 0) == 0) {
        // Words: "skew DEGREES", "size W L", "at X Y" (inches), or "plain".
        std::istringstream words(c.substr(6));
        std::string w;
        dev->document = true;
        dev->docSkew = 0;
        dev->docW = 3;
        dev->docL = 4;
        dev->docX = 0;
        dev->docY = 0.5;
        dev->docCentred = true;
        while (words >> w) {
            if (w == "skew") words >> dev->docSkew;
            else if (w == "size") words >> dev->docW >> dev->docL;
            else if (w == "at") words >> dev->docX >> dev->docY, dev->docCentred = false;
            else if (w == "plain") dev->document = false;
            else return 4;
        }
        if (!words.eof() || dev->docSkew < -45 || dev->docSkew > 45 || dev->docW <= 0 || dev->docL <= 0) {
            dev->document = false;
            return 4;
        }
    }
    else if (c == "stale shading") dev->ext[1] |= 0x10;
    else if (c == "stale frontend") dev->ext[1] |= 0x20;
    else if (c == "disconnect") dev->connected = false;
    else if (c == "reconnect") dev->connected = true;
    else if (c == "reset") dev->Reset();
    else return 4;
    return 0;
}

int SimScannerFirmGetLog(const char* port, SimFirmLoggedCommand* out, uint32_t maxEntries, uint32_t* count, int clear) {
    if (!count || (maxEntries && !out)) return 3;
    std::lock_guard<std::mutex> lk(g_firmwareDevice_mutex);
    auto dev = Find(port);
    if (!dev) return 1;
    const uint32_t n = dev->log.size() < maxEntries ? static_cast<uint32_t>(dev->log.size()) : maxEntries;
    if (n) std::memcpy(out, dev->log.data(), n * sizeof(SimFirmLoggedCommand));
    *count = n;
    if (clear) dev->log.clear();
    return 0;
}

}  // extern "C"
