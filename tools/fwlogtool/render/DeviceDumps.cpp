#include "tools/fwlogtool/render/DeviceDumps.h"

#include "tools/fwlogtool/render/EventLogEntry.h"
#include "tools/fwlogtool/render/ResultText.h"

#include <cstdio>
#include <cstring>

namespace fwlogtool {

namespace device_dumps_detail {

// The small personal models whose PRNU object is the detection form.
const ModelNameList kP1{{"Calbo", "Compa"}};
constexpr std::size_t kPrnuDetectionSize = 296;
constexpr std::size_t kPrnuChannelSize = 9 * 256;

std::uint32_t BE16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }

// The points of one side or channel: "%04X," each, a new row after every
// tenth point that is there. rowIndent is the blanks before a row number.
void Points(std::string& text, const std::uint8_t* p, int count, const char* rowIndent) {
    int row = 0;
    AppendFormat(text, "%03d ", row);
    for (int n = 1; n <= count; ++n) {
        const std::uint32_t v = BE16(p + 2 * (n - 1));
        if (v == 0xFFFF) continue;
        AppendFormat(text, "%04X,", v);
        if (n % 10 == 0) {
            row += 10;
            text += "\r\n";
            text += rowIndent;
            AppendFormat(text, "%03d ", row);
        }
    }
    text += "\r\n";
}

void Detection(std::string& text, const char* side, const std::uint8_t* number, const char* value, const std::uint8_t* v) {
    const std::uint32_t n = BE16(number);
    AppendChosen(text, (n & 0x8000) ? "%s = %02d(Registrable number over)\r\n" : "%s = %02d\r\n", side, n & 0x7FFF);
    AppendChosen(text, value, BE16(v));
}

}  // namespace device_dumps_detail

std::size_t CalibrationBlockSize(const char* type, const char* resolution) {
    using namespace device_dumps_detail;
    return NameContains(type, "AGC") ? 28 : NameContains(resolution, "300") ? 15552 : 31104;
}

void FormatCalibrationData(const char* model, const std::uint8_t* block, std::size_t size, std::string& text,
                           const char* type, const char* resolution) {
    using namespace device_dumps_detail;
    std::string title = "Calibration Data(";
    title += type;
    title += '_';
    title += resolution;
    title += ')';
    SectionHeader(text, model, title.c_str());
    text += kHexColumnHeader;
    const std::size_t need = CalibrationBlockSize(type, resolution);
    const std::size_t have = size < need ? size : need;
    AppendHexRows(text, block, have, have / 16, false);
    if (have % 16) AppendPartialRow(text, block, have - have % 16, have % 16);
    text += "\r\n";
    if (size < need) AppendDamaged(text, size, need);
}

std::size_t PrnuObjectSize(const char* model) {
    using namespace device_dumps_detail;
    return NameMatches(model, kP1) ? kPrnuDetectionSize : kPrnuChannelSize;
}

void FormatPrnuData(const char* model, const std::uint8_t* data, std::size_t size, std::string& text) {
    using namespace device_dumps_detail;
    SectionHeader(text, model, "PRNU Data");
    const std::size_t need = PrnuObjectSize(model);
    if (size < need) {
        AppendDamaged(text, size, need);
        return;
    }
    if (need == kPrnuDetectionSize) {
        text += "PRNU Information\r\n";
        Detection(text, " Number of detection (Front Side)       ", data, " Detection correction value (Front Side) = %02d\r\n", data + 2);
        Detection(text, " Number of detection (Back Side)        ", data + 4, " Detection correction value (BAck Side)  = %02d\r\n", data + 6);
        text += "\r\nPRNU Point\r\n";
        for (int side = 0; side < 2; ++side) {
            const std::uint8_t* block = data + 8 + 144 * side;
            AppendChosen(text, side ? "\r\n Registrable number (Back Side)  = %02d\r\n" : " Registrable number (Front Side) = %02d\r\n",
                         BE16(block));
            text += "         01   02   03   04   05   06   07   08   09   10\r\n   ";
            Points(text, block + 2, 63, "   ");
        }
    } else {
        static const char* const kLabels[9] = {"ADF-F(R)  ", "ADF-F(G)  ", "ADF-F(B)  ", "ADF-B(R)  ", "ADF-B(G)  ",
                                               "ADF-B(B)  ", "FB(R)     ", "FB(G)     ", "FB(B)     "};
        text += "                01   02   03   04   05   06   07   08   09   10\r\n";
        for (int b = 0; b < 9; ++b) {
            text += kLabels[b];
            Points(text, data + 256 * b, 127, "          ");
        }
    }
    text += "\r\n";
}

void FormatImprinterLog(const char* model, const std::uint8_t* data, std::size_t size, std::string& text) {
    using namespace device_dumps_detail;
    if (size < 4) {
        SectionHeader(text, model, "Event Log");
        AppendDamaged(text, size, 4);
        return;
    }
    const std::size_t area = BE16(data);
    const std::size_t need = area + 4;
    const std::size_t have = size < need ? size - 4 : area;  // log bytes present
    if (data[2] == 1 && data[3] == 1) {
        SectionHeader(text, model, "Imprinter Log");
        text += kHexColumnHeader;
        AppendHexRows(text, data + 4, have - have % 16, have / 16, true);
        text += "\r\n";
        if (have < area) AppendDamaged(text, size, need);
        return;
    }
    SectionHeader(text, model, "Event Log");
    std::string work;
    AppendFormat(work, "Log Area Size = 0x%04zx\r\n", area);
    const std::uint8_t* r = data + 4;
    static const std::uint8_t kZero[8] = {};
    if (have < 8) {
        text += work;
        AppendDamaged(text, size, need < 12 ? 12 : need);
        return;
    }
    if (std::memcmp(r, kZero, 8) == 0) {
        work += "Log Entry Not Found.\r\n";
        text += work;
        return;
    }
    AppendFormat(work, "EventNo.0001(0x%02x%02x%02x%02x%02x%02x%02x%02x)", r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
    AppendFormat(work, "  Date=%02d, Time=%02d:%02d:%02d", r[0], r[1], r[2], r[3]);
    AppendFormat(work, "  Count=%02d, ", r[6]);
    text += work;
    DescribeEventLogEntry(r[4], r[5], r[7], work);
    text += work;
    const std::size_t records = area >= 8 ? (area - 8) / 6 : 0;
    const std::size_t whole = (have - 8) / 6;
    for (std::size_t k = 0; k < records && k < whole; ++k) {
        const std::uint8_t* e = data + 12 + 6 * k;
        work.clear();
        AppendFormat(work, "EventNo.%04zu(    0x%02x%02x%02x%02x%02x%02x)", k + 2, e[0], e[1], e[2], e[3], e[4], e[5]);
        const bool tail = e[2] == 0 && e[3] == 0 && e[4] == 0 && e[5] == 0;
        if (tail && e[0] == 0xFF && e[1] == 0xFF) {
            work += "  Log End. (Last Event)\r\n";
        } else if (tail && e[0] == 0xAA && e[1] == 0xAA) {
            work += "  The top that becomes the cyclic.\r\n";
        } else {
            AppendFormat(work, "  Progress time=   %02d:%02d", e[0], e[1]);
            AppendFormat(work, "  Count=%02d, ", e[4]);
            text += work;
            DescribeEventLogEntry(e[2], e[3], e[5], work);
        }
        text += work;
    }
    text += "\r\n";
    if (whole < records) AppendDamaged(text, size, need);
}

void FormatMemoryDump(const char* model, const std::uint8_t* data, std::string& text, std::uint32_t number,
                      std::uint32_t start, std::uint32_t count) {
    using namespace device_dumps_detail;
    char title[32];
    std::snprintf(title, sizeof title, "Memory dump %02u", number);
    SectionHeader(text, model, title);
    text += "         00    02    04    06    08    0A    0C    0E\r\n";
    text.reserve(text.size() + count / 16 * 58 + 64);
    // "%08X" and ",%02X" written digit by digit: a dump is tens of kilobytes.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char row[8 + 16 * 3 + 2];
    std::uint32_t i = 0;
    while (i < count) {
        const std::uint32_t address = start + i;
        for (int d = 0; d < 8; ++d) row[d] = kDigits[(address >> (28 - 4 * d)) & 15];
        std::size_t at = 8;
        const std::uint32_t end = count - i >= 16 ? i + 16 : count;
        for (; i < end; ++i) {
            row[at++] = ',';
            row[at++] = kDigits[data[i] >> 4];
            row[at++] = kDigits[data[i] & 15];
        }
        row[at++] = '\r';
        row[at++] = '\n';
        text.append(row, at);
    }
    text += "\r\n";
}

}  // namespace fwlogtool
