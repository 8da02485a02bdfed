/*
 * Builds two kinds of data with content known in advance: EEPROM images from tables of offset and
 * value pairs, and a gzip-compressed tar archive of two generated logs. A layout letter becomes an
 * enum value, the enum picks a table, and the table is written over a zeroed buffer. The archive
 * runs from generated lines through tar members to gzip once, on first use, and later calls return
 * the same bytes. The tables and the cached archive live as long as the program, so the returned
 * references stay valid.
 */
#include "simscanner/FirmwareImages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace simscanner {

namespace {

// Each image sets adjustment values, counters, error counters and settings
// of its layout to values that render to lines of every kind.
const std::vector<EepromField> kLayoutA = {
    {0x00, 0x05}, {0x01, 0x83}, {0x02, 0x10}, {0x03, 0x90}, {0x05, 0x1E}, {0x09, 0x19}, {0x0A, 0x31}, {0x0C, 0x12},
    {0x16, 0x00}, {0x1D, 0x19}, {0x26, 0x07}, {0x29, 0x19}, {0x2A, 0x00}, {0x2E, 0x10}, {0x35, 0x98}, {0x36, 0x29},
    {0x38, 0x85}, {0x3C, 0x02}, {0x40, 0x8C}, {0x53, 0x19}, {0x54, 0x04}, {0x55, 0x1B}, {0x56, 0x03}, {0x5A, 0x01},
    {0x60, 0x1A}, {0x61, 0x0C}, {0x62, 0x01}, {0x64, 0x01}, {0x65, 0xE2}, {0x66, 0x40}, {0x77, 0x02}, {0x7C, 0x03},
    {0x7E, 0x30}, {0xA0, 0x85}, {0xB5, 0x07}, {0xE0, 0x80}, {0xE1, 0x05}, {0xE3, 0x40}, {0x126, 0x04}, {0x142, 0x51},
    {0x148, 0x84}, {0x149, 0x05}, {0x158, 0x0C},
};
// The entries need not be sorted (0xF8 stands before 0xF2 here), but an offset listed twice would
// keep only its later value.
const std::vector<EepromField> kLayoutB = {
    {0x02, 0x04}, {0x0A, 0x85}, {0x10, 0x80}, {0x26, 0x02}, {0x2A, 0x03}, {0x2E, 0x01}, {0x30, 0x02}, {0x31, 0x81},
    {0x3C, 0x04}, {0x3E, 0x05}, {0x53, 0x18}, {0x54, 0x02}, {0x55, 0x03}, {0x64, 0x00}, {0x65, 0x30}, {0x66, 0x39},
    {0x76, 0x84}, {0x77, 0x03}, {0xB4, 0x01}, {0xC5, 0x0D}, {0xCC, 0x00}, {0xCD, 0x32}, {0xCF, 0x0E}, {0xD0, 0x12},
    {0xDC, 0x9C}, {0xEF, 0x1F}, {0xF8, 0x01}, {0xF2, 0x2A}, {0xFB, 0x80}, {0x100, 0x93}, {0x101, 0x08},
    {0x148, 0x3C}, {0x160, 0x02}, {0x16B, 0x09},
};
const std::vector<EepromField> kLayoutC = {
    {0x02, 0x82}, {0x0A, 0x21}, {0x1D, 0x11}, {0x26, 0x39}, {0x27, 0x30}, {0x35, 0x1A}, {0x38, 0x83}, {0x3C, 0x01},
    {0x30, 0x10}, {0x31, 0x02}, {0x40, 0x03}, {0x53, 0x17}, {0x54, 0x0B}, {0x55, 0x1E}, {0x56, 0x02}, {0x5F, 0x01},
    {0x63, 0x01}, {0x64, 0x00}, {0x65, 0x00}, {0x66, 0x2A}, {0x6D, 0x34}, {0x6E, 0x12}, {0x77, 0x07}, {0x7C, 0x01},
    {0x7D, 0x00}, {0x3D, 0x05}, {0xA3, 0x8A}, {0xB0, 0x11}, {0xB1, 0x22}, {0xB2, 0x33},
};
// The highest offset here is 0x1F0, so a buffer needs at least 497 bytes to receive the whole
// table.
const std::vector<EepromField> kLayoutD = {
    {0x02, 0x03}, {0x07, 0x85}, {0x0E, 0x40}, {0x3E, 0x01}, {0x14, 0x80}, {0x15, 0x2A}, {0x20, 0x80}, {0x21, 0x85},
    {0x35, 0x00}, {0x44, 0x85}, {0x53, 0x16}, {0x54, 0x01}, {0x55, 0x02}, {0x66, 0x07}, {0xA6, 0x91}, {0xDB, 0x17},
    {0x10E, 0x04}, {0x10F, 0x11}, {0x11C, 0x40}, {0x110, 0x05}, {0x116, 0x0A}, {0x11D, 0x03}, {0x127, 0x16},
    {0x128, 0x77}, {0x12A, 0x3D}, {0x12B, 0x86}, {0x12E, 0x09}, {0x19C, 0x00}, {0x19D, 0x01}, {0x19E, 0x02},
    {0x19F, 0x03}, {0x1A8, 0x00}, {0x1A9, 0x00}, {0x1AA, 0x10}, {0x1AB, 0x00}, {0x194, 0x00}, {0x195, 0x00},
    {0x196, 0x27}, {0x197, 0x10}, {0x19B, 0x4B}, {0x1C0, 0x00}, {0x1C1, 0x03}, {0x1C2, 0x0D}, {0x1C3, 0x40},
    {0x1F0, 0x02},
};
const std::vector<EepromField> kLayoutE = {
    {0x00, 0x84}, {0x0B, 0x13}, {0x1B, 0x03}, {0x1C, 0x02}, {0x27, 0x03}, {0x2C, 0x10}, {0x2D, 0x00}, {0x37, 0xC4},
    {0x53, 0x15}, {0x54, 0x06}, {0x55, 0x07}, {0x66, 0x63}, {0x75, 0x01}, {0x7E, 0x11}, {0xA0, 0xC8}, {0xAA, 0x7F},
};
// Stands for kNone, so that FillEepromImage leaves pure zeros without a special case.
const std::vector<EepromField> kNoFields;

// The gzip form of a byte string: the data in stored deflate blocks, with
// the CRC-32 and length trailer.
std::vector<uint8_t> Gzip(const std::vector<uint8_t>& data) {
    uint32_t table[256];
    // Entry n is the CRC of the single byte n under the reflected polynomial, which lets the loop
    // over the data advance a whole byte at a time.
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    // The CRC starts as all ones and is inverted at the end; a gzip reader computes it the same
    // way and rejects the file if either step is missing.
    crc ^= 0xFFFFFFFFu;
    std::vector<uint8_t> out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
    size_t at = 0;
    // The body runs at least once, so empty data still gets the final block that a deflate stream
    // must end with.
    do {
        // A stored block has a 16-bit length: 70000 bytes would become a block of 65535 and a last
        // one of 4465.
        const size_t n = std::min<size_t>(data.size() - at, 65535);
        const bool last = at + n == data.size();
        out.push_back(last ? 1 : 0);
        out.push_back(uint8_t(n));
        out.push_back(uint8_t(n >> 8));
        // The length is followed by its ones' complement, low byte first, which the reader checks
        // before it copies the block.
        out.push_back(uint8_t(~n));
        out.push_back(uint8_t(~n >> 8));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    for (uint32_t v : {crc, static_cast<uint32_t>(data.size())})
        for (int k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
    return out;
}

// One ustar member: its 512-byte header and the text padded to 512 bytes.
void TarMember(std::vector<uint8_t>& tar, const char* name, const std::string& text) {
    uint8_t h[512] = {};
    std::snprintf(reinterpret_cast<char*>(h), 100, "%s", name);
    std::snprintf(reinterpret_cast<char*>(h + 100), 8, "%07o", 0644u);
    std::snprintf(reinterpret_cast<char*>(h + 108), 8, "%07o", 0u);
    std::snprintf(reinterpret_cast<char*>(h + 116), 8, "%07o", 0u);
    // Numbers in a tar header are octal text: a text of 6760 bytes is written as 00000015150.
    std::snprintf(reinterpret_cast<char*>(h + 124), 12, "%011o", static_cast<unsigned>(text.size()));
    std::snprintf(reinterpret_cast<char*>(h + 136), 12, "%011o", 1798675200u);  // 2027-01-01
    h[156] = '0';
    std::memcpy(h + 257, "ustar", 6);
    std::memcpy(h + 263, "00", 2);
    // The checksum counts its own field as eight spaces, so they must be in place before the sum,
    // and every other field must be final by then.
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (uint8_t b : h) sum += b;
    // Six digits and a NUL replace seven of the spaces and the eighth stays, which is the usual
    // ustar form.
    std::snprintf(reinterpret_cast<char*>(h + 148), 8, "%06o", sum);
    tar.insert(tar.end(), h, h + 512);
    tar.insert(tar.end(), text.begin(), text.end());
    // The outer remainder avoids a needless block when the text already fills its last one. A text
    // of 6760 bytes runs 104 into its last block and gets 408 zeros.
    tar.resize(tar.size() + (512 - text.size() % 512) % 512, 0);
}

// A line, with its newline, must fit in 95 characters, or snprintf cuts it and the newline is
// lost.
std::string RepeatedLines(const char* head, int lines) {
    std::string text;
    char line[96];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, "%s line %04d\n", head, i);
        text += line;
    }
    return text;
}

}  // namespace

const std::vector<EepromField>& EepromImageFields(EepromImageLayout layout) {
    switch (layout) {
        case EepromImageLayout::kA: return kLayoutA;
        case EepromImageLayout::kB: return kLayoutB;
        case EepromImageLayout::kC: return kLayoutC;
        case EepromImageLayout::kD: return kLayoutD;
        case EepromImageLayout::kE: return kLayoutE;
        case EepromImageLayout::kNone: break;
    }
    return kNoFields;
}

// The caller's buffer must hold size bytes. Entries at or beyond size are skipped silently: with
// 256 bytes, layout A loses its values from 0x126 up.
void FillEepromImage(EepromImageLayout layout, uint8_t* eeprom, uint32_t size) {
    std::memset(eeprom, 0, size);
    for (const EepromField& f : EepromImageFields(layout))
        if (f.at < size) eeprom[f.at] = f.value;
}

EepromImageLayout EepromImageLayoutOf(const char* text) {
    // Only a string of exactly one character passes; null, empty and longer text give kNone, as
    // does a lower-case letter further down.
    if (!text || !text[0] || text[1]) return EepromImageLayout::kNone;
    switch (text[0]) {
        case 'A': return EepromImageLayout::kA;
        case 'B': return EepromImageLayout::kB;
        case 'C': return EepromImageLayout::kC;
        case 'D': return EepromImageLayout::kD;
        case 'E': return EepromImageLayout::kE;
        default: return EepromImageLayout::kNone;
    }
}

const std::vector<NetArchiveEntry>& NetArchiveEntries() {
    static const std::vector<NetArchiveEntry> entries = [] {
        // The entries hold bare pointers into these strings, so the strings must be static; as
        // locals they would be gone when the lambda returns.
        static const std::string app = RepeatedLines("appgettrc trace", 260);
        static const std::string net = RepeatedLines("network unit", 120);
        return std::vector<NetArchiveEntry>{{"data/appgettrc.log", app.c_str()}, {"data/netunit.log", net.c_str()}};
    }();
    return entries;
}

// The tar comes to 12288 bytes and fits one stored block, so the gzip file has 10 + 5 + 12288 + 8
// = 12311 bytes.
const std::vector<uint8_t>& NetArchive() {
    static const std::vector<uint8_t> archive = [] {
        std::vector<uint8_t> tar;
        for (const NetArchiveEntry& e : NetArchiveEntries()) TarMember(tar, e.name, e.text);
        tar.resize(tar.size() + 1024, 0);  // the two empty blocks that end the archive
        return Gzip(tar);
    }();
    return archive;
}

}  // namespace simscanner
