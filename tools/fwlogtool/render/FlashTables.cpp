#include "tools/fwlogtool/render/FlashTables.h"

#include "tools/fwlogtool/render/ResultText.h"

namespace fwlogtool {

namespace flash_tables_detail {

const char* ClassicAttribute(std::uint8_t a) {
    switch (a) {
        case 0x00: return "(M)";
        case 0x80: return "(P)";
        case 0xFF: return "(F)";
        default: return "(?)";
    }
}

const char* SocAttribute(std::uint8_t a) {
    switch (a) {
        case 0x00: return "(ScfMain)";
        case 0x01: return "(AcfRoot)";
        case 0x02: return "(AcfImage)";
        case 0x10: return "(LoadProgramInformation)";
        case 0x80: return "(ScfBoot)";
        case 0x81: return "(AcfBoot)";
        case 0xFF: return "(FlashInformation)";
        default: return "(?)";
    }
}

void Blocks(std::string& text, const std::uint8_t* table, std::size_t size, std::size_t head, std::size_t count,
            bool soc) {
    const std::size_t whole = size > head ? (size - head) / 16 : 0;
    const std::size_t shown = count < whole ? count : whole;
    text.reserve(text.size() + shown * 64);
    for (std::size_t i = 0; i < shown; ++i) {
        const std::uint8_t* r = table + head + 16 * i;
        AppendFormat(text, soc ? "%04zu / " : "%03zu / ", i);
        AppendFormat(text, "%02x%02x", r[0], r[1]);
        const int type = r[0];
        const int letter = type >= 1 && type <= 9 ? type + 0x40 : type >= 16 && type <= 25 ? type + 0x3A
                                                                 : type >= 32 && type <= 38 ? type + 0x34 : 0;
        if (letter) AppendFormat(text, "(0%c%02x) / ", letter, r[1]);
        else text += "       / ";
        AppendFormat(text, "0x%04x / 0x%08x / 0x%04x / 0x%02x%s\r\n", unsigned(r[2]) << 8 | r[3],
                     unsigned(r[4]) << 24 | unsigned(r[5]) << 16 | unsigned(r[6]) << 8 | r[7], r[8], r[9],
                     soc ? SocAttribute(r[9]) : ClassicAttribute(r[9]));
    }
    text += "\r\n";
    if (shown < count) AppendDamaged(text, size, head + 16 * count);
}

}  // namespace flash_tables_detail

void FormatFlashInformation(const char* model, const std::uint8_t* table, std::size_t size, std::string& text,
                            const char* suffix) {
    using namespace flash_tables_detail;
    SectionHeader(text, model, (std::string("Flash Information") + suffix).c_str());
    if (size < 2) {
        AppendDamaged(text, size, 2);
        return;
    }
    const std::size_t count = table[1];
    AppendFormat(text, "All Block Count = %3zu\r\n\r\n", count);
    text += "Block  Version     Check      Start       Size    Attribute\r\n No.                Sum      Address     (Kbyte)\r\n"
            "=============================================================\r\n";
    Blocks(text, table, size, 2, count, false);
}

void FormatFlashInformationSoc(const char* model, const std::uint8_t* table, std::size_t size, std::string& text,
                               const char* suffix) {
    using namespace flash_tables_detail;
    SectionHeader(text, model, (std::string("Flash Information") + suffix).c_str());
    if (size < 4) {
        AppendDamaged(text, size, 4);
        return;
    }
    const std::size_t count = table[2] | std::size_t(table[3]) << 8;
    AppendFormat(text, "All Block Count = %4zu\r\n\r\n", count);
    text += "Block  Version      Check      Start       Size    Attribute\r\n No.                 Sum      Address     (Kbyte)\r\n"
            "=============================================================\r\n";
    Blocks(text, table, size, 4, count, true);
}

}  // namespace fwlogtool
