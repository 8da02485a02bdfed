// The renderers of the collected objects, each against lines written from
// its tables: section headers and hexadecimal tables, inquiry data, EEPROM
// dumps, hardware status, firmware versions, flash tables, lifetime and
// error logs, error codes, event-log entries, calibration, PRNU, event and
// memory dumps; and each with a short object.
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/render/ErrorCodeTables.h"
#include "tools/fwlogtool/render/Renderers.h"
#include "tools/fwlogtool/render/ResultText.h"
#include "tools/fwlogtool/render/tests/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fwlogtool::rendertest {
namespace {

// The expected rule line is spelled out here, not taken from the renderers, so a change to the
// rule they print makes the header checks fail.
const std::string kRule = "--------------------------------------------------------";

// Settings and message language are shared by the whole process, so each test here starts from
// reset settings with the developer flag on and English messages. A test that turns on tool mode
// or Japanese must turn it off again before its own later checks of ordinary output.
class Renderers : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first so that it cannot undo the developer flag set on the next line.
        ResetSettings();
        Settings().developer = true;
        SetJapaneseMessages(false);
    }
    // GoogleTest also calls this after a failed ASSERT has left the test body early, so a test
    // that stops while in tool mode or Japanese does not pass that state on to the next one.
    void TearDown() override {
        SetJapaneseMessages(false);
        ResetSettings();
    }
};

// Builds the header of ordinary mode only: an empty line, a rule, the title, a rule. In tool mode
// a command line such as "GET FIRMWARE VERSION=" stands between the empty line and the first rule,
// and the tests write that form out themselves. The title is used as given, so the blank at the
// end of "Error Log " counts in a comparison.
std::string Header(const char* model, const char* title) {
    return "\r\n" + kRule + "\r\n Data Name : " + model + " " + title + "\r\n" + kRule + "\r\n";
}

TEST_F(Renderers, HexTablesShowFullTerseAndPartialRows) {
    std::uint8_t bytes[40];
    // The bytes run from 0x1E to 0x45, so each one shows its own position: row 0010 must begin
    // with 0x1E + 16 = 0x2E. A row taken from the wrong offset shows at once.
    for (int i = 0; i < 40; ++i) bytes[i] = static_cast<std::uint8_t>(0x1E + i);
    // 0x7F and 0x80 lie just above the printable ASCII characters and 0x1E lies below them. All
    // three must become dots, and the first character shown as itself is 0x21, "!".
    bytes[1] = 0x7F;
    bytes[2] = 0x80;
    std::string text;
    AppendHexRows(text, bytes, 32, 2, false);
    EXPECT_EQ(Lines(text)[0], "0000,1E,7F,80,21,22,23,24,25,26,27,28,29,2A,2B,2C,2D    ...!\"#$%&'()*+,-");
    text.clear();
    // The last argument asks for the terse form, where a row ends right after its sixteenth byte,
    // without blanks or a text column.
    AppendHexRows(text, bytes, 32, 2, true);
    EXPECT_EQ(Lines(text)[1], "0010,2E,2F,30,31,32,33,34,35,36,37,38,39,3A,3B,3C,3D");
    // Short of three rows: two whole rows, the partial third and the note.
    text.clear();
    // Three rows want 48 bytes and 36 are given, so row 0020 holds bytes 32 to 35, which are 0x3E
    // to 0x41. The 12 missing cells are filled with 3 blanks each, 36 in all, which keeps the text
    // column in line with the rows above.
    AppendHexRows(text, bytes, 36, 3, false);
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "0020,3E,3F,40,41" + std::string(36, ' ') + "    >?@A");
    EXPECT_EQ(lines[3], "*** The data is damaged: 36 of 48 bytes were received. ***");
    // The text still holds the rows from above. The comparison with the whole string therefore
    // also shows that SectionHeader replaces its output and does not append to it.
    SectionHeader(text, "Model X", "EEPROM Data", "DEBUG,E2T,RED  W");
    EXPECT_EQ(text, "\r\nDEBUG,E2T,RED  W=\r\n" + kRule + "\r\n Data Name : Model X EEPROM Data\r\n" + kRule + "\r\n");
}

TEST_F(Renderers, InquiryDataBySectionsAndObjectFile) {
    std::uint8_t standard[96] = {}, vital[144] = {}, id[64] = {};
    standard[8] = 'K';
    vital[0] = 0xF0;
    id[0] = 0x20;
    std::string text;
    OutputInquiryData("Nemba-N1", standard, vital, id, text);
    // rfind with position 0 tests for a prefix: the standard section must open the text, with the
    // column header directly after its title.
    EXPECT_EQ(text.rfind(Header("Nemba-N1", "Inquiry Data(Standard)") + kHexColumnHeader, 0), 0u);
    EXPECT_NE(text.find(Header("Nemba-N1", "Inquiry Data(VITAL)")), std::string::npos);
    EXPECT_EQ(text.find("RadicalDeviceIdentification"), std::string::npos);
    // The 96 standard bytes end with row 0050 and the 144 VITAL bytes with row 0080, each followed
    // by an empty line. Both last rows are all zero, so their addresses tell the sections apart.
    // The 4B in the first row is the "K" put at offset 8.
    EXPECT_TRUE(InOrder(text, {"0000,00,00,00,00,00,00,00,00,4B,00,00,00,00,00,00,00    ........K.......",
                               "0050,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00    ................", "",
                               "0080,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00    ................", ""}));
    // Bit 0x40 of standard byte 45 decides whether the identification section is printed. The
    // buffers are otherwise the same as in the call above, where the section was absent.
    standard[45] = 0x40;
    OutputInquiryData("Nemba-N1", standard, vital, id, text);
    EXPECT_NE(text.find(Header("Nemba-N1", "Inquiry Data(VITAL:RadicalDeviceIdentification)")), std::string::npos);
    // The bit is still set here, yet no VITAL section of either kind appears, so the model name
    // has its say as well as the bit.
    OutputInquiryData("Kemlo 2", standard, vital, id, text);
    EXPECT_EQ(text.find("VITAL"), std::string::npos);
    // A file with the emulation bit but without the identification part.
    std::uint8_t file[96 + 144] = {};
    file[45] = 0x40;
    // The object holds its parts one after another, 96 standard bytes and then 144 VITAL bytes.
    // These 240 bytes end where the identification would begin, so that section reports 0 of 64
    // bytes instead of being dropped.
    RenderInquiryObject("Nemba-N1", file, sizeof file, text);
    EXPECT_NE(text.find("*** The data is damaged: 0 of 64 bytes were received. ***"), std::string::npos);
}

TEST_F(Renderers, EepromDumpsTheirSizesAndTheFieldText) {
    std::vector<std::uint8_t> image(1024, 0);
    std::string text;
    // The image has 1024 bytes but only 256 are handed over. The dump must end at row 00F0, and
    // the check below that no "0100," appears proves that the size argument sets the limit.
    FormatEepromData("KH Ostiv", image.data(), 256, text);
    EXPECT_TRUE(InOrder(text, {" Data Name : KH Ostiv EEPROM Data", "     00    02    04    06    08    0A    0C    0E",
                               "00F0,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00    ................", "",
                               "Value : (Address) Content", "(#37)      USER OFFSET MAIN = +0.0, SUB = +0.0", ""}));
    EXPECT_EQ(text.find("0100,"), std::string::npos);
    FormatEepromData("Kemlo 2", image.data(), 128, text);
    EXPECT_TRUE(HasLineStarting(text, "0070,"));
    EXPECT_FALSE(HasLineStarting(text, "0080,"));
    EXPECT_FALSE(HasLineStarting(text, "Value :"));  // no layout
    // Tool mode changes three things in one call: the command line enters the header, the rows
    // lose their text column, and the field text after the dump is left out.
    Settings().toolMode = true;
    FormatEepromData("Dulva", image.data(), 512, text);
    EXPECT_EQ(text.rfind("\r\nDEBUG,E2T,RED  W=\r\n" + kRule, 0), 0u);
    EXPECT_TRUE(InOrder(text, {"01F0,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00", ""}));
    EXPECT_EQ(text.find("Value :"), std::string::npos);
    Settings().toolMode = false;

    // Size 0 stands for a model without this memory. The whole output is then one sentence, with
    // no section header.
    FormatExEepromData("Pirno 4", image.data(), 0, text);
    EXPECT_EQ(text, "This model(Pirno 4) does not have EX-EEPROM.\r\n");
    FormatExEepromData("Pirno-V 4", image.data(), 512, text);
    EXPECT_TRUE(InOrder(text, {" Data Name : Pirno-V 4 EEPROM EX Data", "01F0,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00    ................", ""}));
    // The first CR LF ends row 01F0 and the second makes the closing empty line, so no counter
    // list follows the dump for this model.
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    // 128 bytes are 1024 bits, which agrees with the "1Kbit" in this model's title.
    FormatExEepromData("Compa", image.data(), 128, text);
    EXPECT_NE(text.find(" Data Name : Compa EEPROM(1Kbit) Data"), std::string::npos);
    // Two counters get different values to check the layout: counts are decimal and set to the
    // right in three places, so 3 becomes "  3" and 12 becomes " 12". Counters left at zero, such
    // as the one at 0x38A, must still be listed.
    image[0x380] = 3;
    image[0x38F] = 12;
    FormatExEepromData("Fendi", image.data(), 1024, text);
    EXPECT_TRUE(InOrder(text, {"03F0,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00    ................", "", "",
                               "Counter : (Ex Address) Content (Error Log Information)", "-------------------------",
                               "  3: (Ex#380) EEPROM error outbreak number of times",
                               "  0: (Ex#38A) Motor error outbreak number of times",
                               " 12: (Ex#38F) Wi-Fi module error outbreak number of times",
                               "  0: (Ex#392) Internal abnormality 2 outbreak number of times", ""}));
    SetJapaneseMessages(true);
    FormatExEepromData("Tamor", image.data(), 1024, text);
    EXPECT_TRUE(InOrder(text, {"  3: (Ex#380) EEPROM異常検出回数", "  0: (Ex#389) ランプフェールセーフ検出回数"}));
    SetJapaneseMessages(false);
    // The vector really ends after 1024 bytes while a backup has 1536, so the renderer must stop
    // at the size it is given and add the note.
    FormatEepromBackup("rasko", image.data(), 1024, text);
    EXPECT_NE(text.find(" Data Name : rasko EEPROM BuckUp Data"), std::string::npos);
    EXPECT_NE(text.find("*** The data is damaged: 1024 of 1536 bytes were received. ***"), std::string::npos);
    FormatImprinterEeprom("rasko", image.data(), 64, text);
    EXPECT_TRUE(InOrder(text, {" Data Name : rasko Imprinter EEPROM Data", "0030,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00    ................", ""}));
}

TEST_F(Renderers, HardwareStatusLinesByTheModelsLists) {
    std::uint8_t s[32] = {};
    s[2] = 0x80;
    // 0x3A is 0011 1010 in binary: bits 7 and 6 are clear, bits 5 and 4 are set, and the low four
    // bits hold 10. The status lines below show all three parts, and the value 10 appears as
    // function number "C", not as the hexadecimal digit A.
    s[5] = 0x3A;
    s[6] = 0x01;
    s[7] = 0x55;
    std::string text;
    OutputHardwareStatus("rasko", s, nullptr, text);
    // The two rows end in four blanks with nothing behind them: the gap before the text column is
    // kept, but the text itself is not printed. InOrder compares whole lines, so these trailing
    // blanks matter.
    EXPECT_TRUE(InOrder(text, {" Data Name : rasko Get Harsware Status Data", "     00    02    04    06    08    0A    0C    0E",
                               "0000,00,00,80,00,00,3A,01,55,00,00,00,00,00,00,00,00    ",
                               "0010,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00    ", "",
                               "Sensor status 1 (byte2)           = 0x80",
                               "  TOP/SF2(bit7)    = 1 : The TOP/SF2 sensor is paper present.",
                               "  FEDALM(bit5)     = 0 : It is not the timing to prepare for replacing Feed roller.",
                               "  ADJALM(bit4)     = 0 : The scanner can adjust vertical magnification correctly.", "",
                               "Sensor status 2 (byte3)           = 0x00", "  HE(bit7)         = 0 : Paper present.",
                               "Control panel status 2 (byte5)    = 0x3A",
                               "  PICALM(bit7)     = 0 : It is not the timing to prepare for replacing Pick roller.",
                               "  FADALM(bit6)     = 0 : It is not the timing to prepare for replacing Pad ASSY.",
                               "  BRKALM(bit5)     = 1 : Timing to prepare for replacing Brake roller",
                               "  SEPALM(bit4)     = 1 : Timing to prepare for replacing Separator roller.",
                               "  FCNO(bit3-0)     = FUNCTION number C selected.", "",
                               "  DFEED(bit0)      = 1 : The multi feed detection status : Multi Feed Detected.", "",
                               "Device error code (byte7)         = 0x55", "", "Skew sensor status (byte8)        = 0x00",
                               "  SKW_R3_SE(bit0)  = 0 : Paper not present.", "", "Ink Remain (byte10)               = 0x00",
                               "", ""}));
    // Lines that are not in this model's list must be absent, not printed with a zero value.
    EXPECT_EQ(text.find("MFTOT"), std::string::npos);
    EXPECT_EQ(text.find("Network status"), std::string::npos);
    // A model of no list: bytes 2 to 7 with the lines of every model only.
    OutputHardwareStatus("Other 1", s, nullptr, text);
    EXPECT_EQ(text.find("FEDALM"), std::string::npos);
    EXPECT_EQ(text.find("Skew sensor"), std::string::npos);
    EXPECT_TRUE(InOrder(text, {"Hardware status (byte6)           = 0x01",
                               "  DFEED(bit0)      = 1 : The multi feed detection status : Multi Feed Detected.", "",
                               "Device error code (byte7)         = 0x55", "", ""}));
    // The language code, panel status 3 and the extended function number.
    s[5] = 0x03;
    // Bytes 12 and 13 form the language code with the high byte first, so 4 and 0x11 give 0x0411.
    s[12] = 4;
    s[13] = 0x11;
    s[15] = 0x77;
    OutputHardwareStatus("Dulva", s, nullptr, text);
    EXPECT_TRUE(InOrder(text, {"Language Code(byte12,13)          = 0x0411(Japanese)", "",
                               "Control panel status 3 (byte14)   = 0x00", "  PACNT(bit0)      = 0 : The scanner is out Paper Count mode.",
                               "", "", ""}));
    // Byte 15 already holds 0x77, yet no line shows it for this model with function number 3. The
    // next call, for another model and function number 0, prints it.
    EXPECT_EQ(text.find("Extended Function Number"), std::string::npos);
    EXPECT_EQ(text.find("ADJALM_FED"), std::string::npos);
    s[5] = 0x00;
    // A language code without a name still prints its number, 0x0413 here.
    s[13] = 0x13;
    OutputHardwareStatus("trivo", s, nullptr, text);
    EXPECT_TRUE(InOrder(text, {"Language Code(byte12,13)          = 0x0413(Unkown)",
                               "  ADJALM_FED(bit7) = 0 : The sub-scanning magnification correction to which the Feed rollers 2-8 status is normal.",
                               "Extended Function Number (byte15) = 0x77", ""}));
    // 0x80 sets bit 7 and leaves bit 6 clear, so one byte exercises both wordings of the network
    // lines.
    s[16] = 0x80;
    OutputHardwareStatus("Nemba-N2", s, nullptr, text);
    EXPECT_TRUE(InOrder(text, {"Network status (byte16)           = 0x80", "  WIFI_SW(bit7)    = 1 : Wi-Fi switch is ON.",
                               "  W_USE(bit6)      = 0 : A terminal via network does not occupy this device.", ""}));
    const std::string tail = "  W_USE(bit6)      = 0 : A terminal via network does not occupy this device.\r\n\r\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);  // no empty line after the network block
    // Six bytes cover bytes 0 to 5, so byte 5 is the last one described and the byte 6 block must
    // be missing. The array itself has 32 bytes, so only the absent line would reveal that the
    // renderer went past the size.
    RenderHardwareStatus("rasko", s, 6, text);
    EXPECT_NE(text.find("Control panel status 2 (byte5)"), std::string::npos);
    EXPECT_EQ(text.find("Hardware status (byte6)"), std::string::npos);
    EXPECT_NE(text.find("*** The data is damaged: 6 of 32 bytes were received. ***"), std::string::npos);
}

TEST_F(Renderers, FirmwareVersionLinesByList) {
    std::uint8_t v[72];
    std::memset(v, 0, sizeof v);
    // Each version is four characters without a terminator: SDC at 0, MDC at 4, IMP at 8 and PUC
    // at 16. Bytes 12 to 15 stay zero and have no line for this model.
    std::memcpy(v, "0D07", 4);
    // A field of four blanks counts as no version and is printed as "****".
    std::memcpy(v + 4, "    ", 4);
    std::memcpy(v + 8, "1A00", 4);
    std::memcpy(v + 16, "P100", 4);
    std::string text;
    FormatFirmwareVersion("rasko", v, 24, text);
    EXPECT_EQ(text, Header("rasko", "Firmware Revision") + "SDC = 0D07\r\nMDC = ****\r\nIMP = 1A00\r\nPUC = P100\r\n\r\n");
    Settings().toolMode = true;
    FormatFirmwareVersion("rasko", v, 24, text);
    // In tool mode the first three lines lose the blanks around "=", while the PUC line keeps
    // them. The whole text is compared so that this difference is held in place.
    EXPECT_EQ(text, "\r\nGET FIRMWARE VERSION=\r\n" + kRule + "\r\n Data Name : rasko Firmware Revision\r\n" + kRule +
                        "\r\nSDC=0D07\r\nMDC=****\r\nIMP=1A00\r\nPUC = P100\r\n\r\n");
    Settings().toolMode = false;
    // From byte 24 this model has fields of eight characters. One filled with 0xFF prints as
    // nothing, "M1.2" is padded with blanks to eight, and a field of zeros prints as eight blanks.
    std::memset(v + 24, 0xFF, 8);
    std::memcpy(v + 32, "M1.2", 5);
    FormatFirmwareVersion("Tamor", v, 64, text);
    EXPECT_TRUE(InOrder(text, {"Main= 0D07", "SCF BOOT(SUB)  = ", "SCF MAIN(SUB)  = M1.2    ", "ACF ROOT(SUB)  =         ", "IMP = 1A00", ""}));
    // Here the bytes from 24 on are read as four fields of 12, which gives the size 24 + 4 * 12 =
    // 72. The IP revision is the second field, at 24 + 12 = 36. The first still holds 0xFF bytes
    // from above and the last two hold zeros, and all three print as 12 stars.
    std::memcpy(v + 36, "FPGA-IP-0001", 12);
    FormatFirmwareVersion("Jorva", v, 72, text);
    EXPECT_TRUE(InOrder(text, {"SDC = 0D07", "MDC = ****", "IMP = 1A00", "KQV Firmware Rev. = ************",
                               "KQV FPGA IP Rev. = FPGA-IP-0001", "KQV FPGA Host Rev. = ************", "KQV CPLD Rev. = ************", ""}));
    // The six capitalised series carry the revisions; the lower-case forms do not.
    for (const char* model : {"Rasko", "Xantu", "Jorva", "Sotek", "Trivo", "Vemor"}) {
        EXPECT_EQ(FirmwareVersionSize(model), 72u) << model;
        FormatFirmwareVersion(model, v, 72, text);
        EXPECT_TRUE(HasLineStarting(text, "KQV FPGA IP Rev. = FPGA-IP-0001")) << model;
    }
    // Model names are compared with regard to case, so "rasko" and "Rasko" get different sizes and
    // different lines.
    for (const char* model : {"rasko", "xantu", "jorva", "sotek", "trivo", "vemor"}) {
        FormatFirmwareVersion(model, v, FirmwareVersionSize(model), text);
        EXPECT_FALSE(HasLineStarting(text, "KQV")) << model;
    }
    EXPECT_EQ(FirmwareVersionSize("rasko"), 24u);
    FormatFirmwareVersion("Xantu", v, 72, text);
    EXPECT_TRUE(HasLineStarting(text, "PUC = P100"));  // list V4 too
    // 30 bytes end inside the first revision field, which covers bytes 24 to 35. No KQV line may
    // then be printed, not even a partial one.
    FormatFirmwareVersion("Jorva", v, 30, text);
    EXPECT_FALSE(HasLineStarting(text, "KQV"));
    EXPECT_NE(text.find("*** The data is damaged: 30 of 72 bytes were received. ***"), std::string::npos);
}

TEST_F(Renderers, FlashBlockTables) {
    // A block count of two bytes, high byte first, comes before the blocks of 16 bytes each: 2 + 3
    // * 16 = 50.
    std::uint8_t t[2 + 3 * 16] = {};
    t[1] = 3;
    // Version bytes 0x10 and 0x05 print as 1005. The digits of the first byte are also read as the
    // decimal number 10, and the tenth letter gives the form in brackets, 0J05. After the version
    // come the sum at 2, the start address at 4, the size at 8 and the attribute at 9, with the
    // high byte first.
    const std::uint8_t b0[16] = {0x10, 0x05, 0xAB, 0xCD, 0x00, 0x01, 0x00, 0x00, 0x40, 0x80};
    // 0x0A is not a pair of decimal digits, so it has no letter and the brackets are replaced by
    // blanks.
    const std::uint8_t b1[16] = {0x0A, 0x01, 0, 0, 0, 0, 0, 0, 0x02, 0xFF};
    // Attribute 0x33 has no letter of its own and must come out as "?", next to 0x80 as "P" and
    // 0xFF as "F".
    const std::uint8_t b2[16] = {0x01, 0x02, 0, 1, 0, 0, 0, 2, 0x01, 0x33};
    std::memcpy(t + 2, b0, 16);
    std::memcpy(t + 18, b1, 16);
    std::memcpy(t + 34, b2, 16);
    std::string text;
    FormatFlashInformation("rasko", t, sizeof t, text, "(SDC)");
    EXPECT_EQ(text, Header("rasko", "Flash Information(SDC)") + "All Block Count =   3\r\n\r\n" +
                        "Block  Version     Check      Start       Size    Attribute\r\n No.                Sum      Address     (Kbyte)\r\n"
                        "=============================================================\r\n"
                        "000 / 1005(0J05) / 0xabcd / 0x00010000 / 0x0040 / 0x80(P)\r\n"
                        "001 / 0a01       / 0x0000 / 0x00000000 / 0x0002 / 0xff(F)\r\n"
                        "002 / 0102(0A02) / 0x0001 / 0x00000002 / 0x0001 / 0x33(?)\r\n\r\n");
    // 20 bytes hold the count, one whole block and two bytes of the second. Only the first block
    // gets a line, and the total in the note, 50, comes from the count of 3.
    FormatFlashInformation("rasko", t, 20, text, "(SDC)");
    EXPECT_TRUE(InOrder(text, {"000 / 1005(0J05) / 0xabcd / 0x00010000 / 0x0040 / 0x80(P)", "",
                               "*** The data is damaged: 20 of 50 bytes were received. ***"}));
    std::vector<std::uint8_t> soc(4 + 300 * 16, 0);
    // This table's count stands in bytes 2 and 3 with the low byte first, the reverse of the other
    // table: 300 is 0x012C, stored as 2C 01. More than 256 blocks are used so that both bytes
    // matter.
    soc[2] = 300 & 0xFF;
    soc[3] = 300 >> 8;
    // Only the last block is filled in, at offset 4 + 16 * 299. Its line proves that the loop
    // reaches the end of the count and that the numbers have four digits. Version byte 0x20 gives
    // the twentieth letter, T.
    soc[4 + 16 * 299] = 0x20;
    soc[4 + 16 * 299 + 9] = 0x10;
    FormatFlashInformationSoc("Tamor", soc.data(), soc.size(), text, "(SOC)");
    EXPECT_TRUE(InOrder(text, {"All Block Count =  300", "", "Block  Version      Check      Start       Size    Attribute",
                               "0000 / 0000       / 0x0000 / 0x00000000 / 0x0000 / 0x00(ScfMain)",
                               "0299 / 2000(0T00) / 0x0000 / 0x00000000 / 0x0000 / 0x10(LoadProgramInformation)", ""}));
    t[1] = 0;
    FormatFlashInformation("rasko", t, sizeof t, text, "(IMP)");
    // The last 65 characters are the 61 of the rule and two CR LF pairs, so a count of 0 leaves no
    // block line between the rule and the end.
    EXPECT_EQ(text.substr(text.size() - 65), "=============================================================\r\n\r\n");
}

TEST_F(Renderers, LifetimeLogByLabelTable) {
    std::uint8_t log[256] = {};
    // Writes one four-byte entry, high byte first, behind the four-byte count. Slot 17 lands at 4
    // + 4 * 17 = 72.
    auto entry = [&](int slot, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) log[4 + 4 * slot + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
    };
    // A count of 47 covers slots 0 to 46, so the power-off time in slot 46 is the last one
    // printed.
    log[3] = 47;
    entry(0, 12);
    // Lamp time is kept in minutes and shown in hours: 4294967295 / 60 is 71582788.2, which also
    // shows that the value is read as unsigned. Slot 17 gives 600 / 60 = 10.0 in the same way.
    entry(13, 0xFFFFFFFFu);
    entry(17, 600);
    entry(32, 0x03190C1F);   // 3 updates, last 2025/12/31
    entry(33, 0x20202020u);  // four blanks
    // A version of four 0xFF bytes prints as "****", unlike the four blanks in slot 33, which are
    // printed as blanks.
    entry(35, 0xFFFFFFFFu);
    // This value comes out as -2147483648, so ordinary counts are printed as signed numbers,
    // unlike the lamp time in slot 13.
    entry(42, 0x80000000u);
    // The upper three bytes are the count, 0x000102 = 258, and the last byte is the year, 0x1A =
    // 26. The date line needs this slot and the next one together, since month and day are in slot
    // 46.
    entry(45, 0x0001021A);   // 258, year 26
    entry(46, 0x0C1F1732);   // month 12, day 31; 23:50
    std::string text;
    FormatLifetimeLog("rasko", log, sizeof log, text);
    EXPECT_TRUE(InOrder(text, {" Data Name : rasko Lifetime Log", "     Count\t; Content", "=========================",
                               "        12\t; ADF cover open count", "         0\t; TOP cover open count",
                               "71582788.2\t; Lamp(LED) lighting time (h)", "      10.0\t; Power on total time (h)",
                               "         3\t; SDC Firm UPDATE count", "2025/12/31\t; SDC Firm Final UP date (Y/M/D)",
                               "          \t; SDC Firm version before UPDATE", "         0\t; MDC Firm UPDATE count",
                               "      ****\t; MDC Firm version before UPDATE", "-2147483648\t; Power on count",
                               "       258\t; Power off count by ErP Lot6", "2026/12/31\t; Power off date by ErP Lot6 (Y/M/D)",
                               "     23:50\t; Power off date by ErP Lot6 (H:M)", ""}));
    EXPECT_TRUE(InOrder(text, {"         0\t; Reserve"}));  // slot 36 is a PUC row in T2 only
    // For this model slots 45 and 46 are plain reserved counts, so the same bytes print undivided:
    // 0x0001021A is 66074 and 0x0C1F1732 is 203364146.
    FormatLifetimeLog("MirunZ", log, sizeof log, text);
    EXPECT_TRUE(InOrder(text, {"         0\t; Reserve", "     66074\t; Reserve", " 203364146\t; Reserve", ""}));
    SetJapaneseMessages(true);
    FormatLifetimeLog("Nemba-N1", log, sizeof log, text);
    EXPECT_TRUE(InOrder(text, {"        12\t; カバーオープン回数", "         0\t; Scanボタン操作回数"}));
    Settings().toolMode = true;
    FormatLifetimeLog("rasko", log, sizeof log, text);
    EXPECT_EQ(text.rfind("\r\nLIFE TIME LOG=\r\n", 0), 0u);
    EXPECT_TRUE(InOrder(text, {"        12\t; ADF cover open count"}));  // table T1 stays English in terse mode
    Settings().toolMode = false;
    SetJapaneseMessages(false);
    log[3] = 0;
    FormatLifetimeLog("rasko", log, sizeof log, text);
    EXPECT_EQ(text.substr(text.size() - 29), "=========================\r\n\r\n");
    log[2] = 1;  // 256 entries: slots 0-62 only
    FormatLifetimeLog("rasko", log, sizeof log, text);
    EXPECT_TRUE(InOrder(text, {"         0\t; Reserve", ""}));
    // The exact number of lines also shows that no damage note was added, although the count asks
    // for far more entries than the 256 bytes can hold.
    EXPECT_EQ(Lines(text).size(), 6u + 63u + 6u + 1u);  // header, 63 entries (six dated ones take two lines), end
    FormatLifetimeLog("Other 1", log, sizeof log, text);
    // For a model without a label table the text stops after the rule. Its last 27 characters are
    // the 25 of the rule and one CR LF, without the empty line that closes a listed model's log.
    EXPECT_EQ(text.substr(text.size() - 27), "=========================\r\n");
    log[2] = 0;
    log[3] = 20;
    FormatLifetimeLog("rasko", log, 40, text);
    EXPECT_NE(text.find("*** The data is damaged: 40 of 44 bytes were received. ***"), std::string::npos);
}

TEST_F(Renderers, ErrorCodesByGroupAndLanguage) {
    // The last text is shared state that can be written through this call. The marker shows that a
    // lookup for a model in no group returns kNoErrorText and leaves the earlier text alone.
    LastErrorCodeText() = "before";
    EXPECT_EQ(LookupErrorCode("Other 1", 0), kNoErrorText);
    EXPECT_EQ(LastErrorCodeText(), "before");
    EXPECT_EQ(LookupErrorCode("rasko", 0), 0);
    EXPECT_EQ(LastErrorCodeText(), "Power off/Alarm etc.\r\n");
    for (const char* m : {"rasko", "vemor", "Tamor"}) {
        EXPECT_EQ(LookupErrorCode(m, 0x100), 0) << m;
        EXPECT_EQ(LastErrorCodeText(), "----\r\n");
        EXPECT_EQ(LookupErrorCode(m, 0x101), 0) << m;
        EXPECT_EQ(LastErrorCodeText(), "????\r\n");
    }
    EXPECT_EQ(LookupErrorCode("vemor", 0x408), 0);
    EXPECT_EQ(LastErrorCodeText(), "Cleaning Alarm\r\n");
    // The same code has a text for "vemor" just above, so whether a code is known depends on the
    // model's group.
    EXPECT_EQ(LookupErrorCode("rasko", 0x408), kNoErrorText);
    EXPECT_EQ(ErrorCodeGroup("DulvaZ"), 6);
    SetJapaneseMessages(true);
    // With Japanese chosen, tool mode brings the English text back for "vemor" but not for
    // "rasko". Once tool mode is off, "vemor" answers in Japanese too.
    Settings().toolMode = true;
    EXPECT_EQ(LookupErrorCode("vemor", 0x01), 1);
    EXPECT_EQ(LastErrorCodeText(), "Dirty PIC sensor\r\n");
    EXPECT_EQ(LookupErrorCode("rasko", 0x01), 1);
    EXPECT_EQ(LastErrorCodeText(), "ピックセンサーよごれ\r\n");
    Settings().toolMode = false;
    EXPECT_EQ(LookupErrorCode("vemor", 0x01), 1);
    EXPECT_EQ(LastErrorCodeText(), "ピックセンサーよごれ\r\n");
    SetJapaneseMessages(false);
    // Every table: one row per code, classes 0-2, texts ending CR LF.
    for (std::size_t g = 0; g < kErrorCodeGroups; ++g) {
        const ErrorCodeTable& table = kErrorCodeTables[g];
        // The row just past the counted ones must exist and carry the code 0xFFFF, the end mark.
        // The count does not include it.
        EXPECT_EQ(table.rows[table.count].code, 0xFFFF) << g;
        for (std::size_t r = 0; r < table.count; ++r) {
            EXPECT_LE(table.rows[r].cls, 2) << g << " " << r;
            // Each English text needs at least two characters. With fewer, the subtraction wraps
            // around and substr throws instead of reporting a mismatch.
            EXPECT_EQ(std::string(table.rows[r].en).substr(std::strlen(table.rows[r].en) - 2), "\r\n");
        }
    }
}

TEST_F(Renderers, ErrorLogAndLastError) {
    std::string text;
    // A null pointer is passed together with 0 entries. The result stops after the count line,
    // without column titles or a rule.
    FormatErrorLog("Tamor", nullptr, 0, text, 0);
    EXPECT_EQ(text, Header("Tamor", "Error Log ") + "All Log Count =     0\r\n\r\n");
    std::uint8_t e[8 * 16] = {};
    // Each row gives bytes 6, 7 and 8 of an entry: the kind and two code bytes. Kind 3 joins kind
    // and byte 7, so 3 and 0x21 show as 0x0321. Kinds 4 and 5 take their code from byte 8 and show
    // "----" in the code column. For kinds 8 and 9 the line ends after the scan count.
    const std::uint8_t types[8][3] = {{1, 0x40, 0}, {2, 0, 0}, {3, 0x21, 0}, {3, 0x02, 0}, {4, 0, 0x08}, {5, 0, 0x03}, {8, 0x11, 0}, {9, 0, 0}};
    for (int n = 0; n < 8; ++n) {
        std::uint8_t* x = e + 16 * n;
        x[0] = 26, x[1] = 12, x[2] = 31, x[3] = 10, x[4] = 20, x[5] = 30;
        x[6] = types[n][0], x[7] = types[n][1], x[8] = types[n][2];
        // The scan count ends in byte 15, and a different value in each entry, 5 to 12, ties every
        // printed line to its own record.
        x[15] = static_cast<std::uint8_t>(5 + n);
    }
    FormatErrorLog("Tamor", e, sizeof e, text, 8);
    const std::string at = " ; 2026/12/31 10:20:30  ";
    EXPECT_TRUE(InOrder(text, {"All Log Count =     8", "",
                               "LogNo.  YYYY/MM/DD TT:MM:SS    All Scan    ERROR\tContent",
                               "                                  Count     CODE",
                               "=============================================================",
                               "    1" + at + "         5     0x40\tADF Cover open", "    2" + at + "         6     ----\tDriver started",
                               "    3" + at + "         7     0x0321\tUndefined", "    4" + at + "         8     0x0302\tPower Off(Lot6)",
                               "    5" + at + "         9     ----\tCleaning Alarm", "    6" + at + "        10     ----\tUndefined Clear Alarm",
                               "    7" + at + "        11     ", "    8" + at + "        12     ", ""}));
    // Old entries, and a model on no list.
    std::uint8_t old[16] = {24, 2, 29, 0, 0, 0, 0, 0x40, 24, 3, 1, 0, 0, 0, 0, 0xEE};
    FormatErrorLog("rasko", old, sizeof old, text, 2);
    EXPECT_TRUE(InOrder(text, {"LogNo.  YYYY/MM/DD  ERROR\tContent", "                    CODE",
                               "=============================================================",
                               "    1 ; 2024/02/29  0x40\tADF Cover open", "    2 ; 2024/03/01  ----\tUndefined error code", ""}));
    FormatErrorLog("Other 1", e, sizeof e, text, 5);
    // The 61 characters of the rule and three CR LF pairs make 67, so no entry is printed for an
    // unlisted model even though the count is 5.
    EXPECT_EQ(text.substr(text.size() - 67), "=============================================================\r\n\r\n\r\n");
    // 40 bytes hold two whole entries of 16 and half of a third. The third must not be printed,
    // and the note compares with 8 * 16 = 128.
    FormatErrorLog("Tamor", e, 40, text, 8);
    EXPECT_TRUE(InOrder(text, {"    2" + at + "         6     ----\tDriver started", "",
                               "*** The data is damaged: 40 of 128 bytes were received. ***"}));
    EXPECT_FALSE(HasLineStarting(text, "    3 ;"));

    std::uint8_t last[16] = {};
    // An all-zero record means there is no last error, and only the section header is printed.
    FormatLastError("rasko", last, 16, text);
    EXPECT_EQ(text, Header("rasko", "Last Error "));
    // A code without a date is still shown, with blanks in place of the date.
    last[7] = 0x40;
    FormatLastError("rasko", last, 16, text);
    EXPECT_EQ(text, Header("rasko", "Last Error ") +
                        "YYYY/MM/DD  ERROR\tContent\r\n             CODE\r\n=============================================================\r\n"
                        "            0x40\tADF Cover open\r\n\r\n");
    // A year alone is enough to bring in the date and the time, with the parts that are zero
    // printed as zeros.
    last[0] = 25, last[7] = 0xEE;
    FormatLastError("rasko", last, 16, text);
    EXPECT_TRUE(InOrder(text, {"2025/00/00 00:00:00  ----\tUndefined error code", ""}));
}

// Needs neither settings nor a message language, so it does without the fixture. It also needs its
// own suite name, because GoogleTest does not allow TEST and TEST_F under one name. Pairs such as
// 0x02 and 0x82 differ in bit 7, which turns a reception into a response. Where a code has no
// text, the expected line usually falls back to the hexadecimal kind or code.
TEST(EventLogEntries, EachKindDescribesItsCodes) {
    struct Case {
        std::uint8_t kind, code, sub;
        const char* line;
    } const cases[] = {
        {0x02, 0x28, 0x80, "I/F Command reception (Read : Front side pixel size)"},
        {0x82, 0xF1, 0x0B, "I/F Command response (Scanner Control : 0x0b)"},
        {0x82, 0xF1, 0x07, "I/F Command response (Scanner Control : Lamp Energy Saving Mode(Lamp off when idling))"},
        {0x02, 0xF1, 0x20, "I/F Command reception (Scanner Control : subcode=0x20)"},
        {0x82, 0x2A, 0x05, "I/F Command response (kind=0x82, code=0x2a)"},
        {0x02, 0x31, 0x01, "I/F Command reception (Object Position : eject)"},
        {0x02, 0x1B, 0x07, "I/F Command reception (Scan)"},
        {0x04, 0x20, 0x00, "Error outbreak (Hopper empty)"},
        {0x84, 0x21, 0x00, "Error response (kind=0x84, code=0x21)"},
        {0x07, 0x02, 0x00, "(kind=0x07, code=0x02)"},
        {0xE8, 0x99, 0x00, "Start/Stop event (kind=0xe8, code=0x99)"},
        {0x30, 0x01, 0x02, "(kind=0x30)"},
        {0x01, 0x81, 0x00, "[SDC-MDC] Pick command"},
        {0x01, 0x99, 0x00, "[SDC-MDC] Other command(0x99)"},
        {0x05, 0x01, 0x00, "Switches to SLEEP MODE"},
        {0x06, 0x00, 0x00, "(Scanning) Stop key pressed by user"},
        {0x81, 0x14, 0x00, "R2_DETECT"},
        {0x81, 0x15, 0x00, "Other command(code=0x15)"},
        {0xE1, 0x6B, 0x00, "Cue event (Read error end)"},
        {0xE1, 0x60, 0x00, "Cue event (kind=0xE1, code=0x60)"},
        {0xE3, 0x21, 0x00, "Senser event (Top senser ON)"},
        {0xE9, 0x57, 0x00, "PIPELINE event (PIPELINE1.5 (Back) End(Compare interrupt))"},
        {0xE9, 0x00, 0x00, "PIPELINE event (kind=0xe9, code=0x00)"},
    };
    // The old content must be replaced on the first call. In later rounds the previous line plays
    // the same part, so appended text would fail.
    std::string out = "old";
    for (const Case& c : cases) {
        DescribeEventLogEntry(c.kind, c.code, c.sub, out);
        EXPECT_EQ(out, std::string(c.line) + "\r\n");
    }
}

TEST_F(Renderers, CalibrationPrnuEventAndMemoryDumps) {
    std::uint8_t block[28];
    // The values run from "A" to 0x5C, the backslash, so the text column is readable. The second
    // row has 12 bytes, and its 4 missing cells take 12 blanks. No damage note follows, because
    // here the size handed over is taken as the whole block.
    for (int i = 0; i < 28; ++i) block[i] = static_cast<std::uint8_t>(0x41 + i);
    std::string text;
    FormatCalibrationData("Calbo", block, sizeof block, text, "AGC", "300");
    EXPECT_EQ(text, Header("Calbo", "Calibration Data(AGC_300)") + kHexColumnHeader +
                        "0000,41,42,43,44,45,46,47,48,49,4A,4B,4C,4D,4E,4F,50    ABCDEFGHIJKLMNOP\r\n"
                        "0010,51,52,53,54,55,56,57,58,59,5A,5B,5C" + std::string(12, ' ') + "    QRSTUVWXYZ[\\\r\n\r\n");
    EXPECT_EQ(CalibrationBlockSize("ShadingWhite", "600"), 31104u);

    std::vector<std::uint8_t> prnu(296, 0xFF);
    // Bytes 0 and 1 form 0x8005: the top bit adds "(Registrable number over)" and the rest is the
    // number 05. The three pairs after it are plain numbers.
    prnu[0] = 0x80, prnu[1] = 0x05, prnu[2] = 0, prnu[3] = 7, prnu[4] = 0, prnu[5] = 2, prnu[6] = 0, prnu[7] = 1;
    prnu[8] = 0, prnu[9] = 63;
    // Eleven points, one more than fits in a row, so 010A must open the row labelled 010. The
    // 0xFFFF that follows from the fill ends the list.
    for (int n = 0; n < 11; ++n) prnu[10 + 2 * n] = 0x01, prnu[11 + 2 * n] = static_cast<std::uint8_t>(n);
    // Each side takes 144 bytes after the first 8, so the back side begins at 8 + 144 = 152 and
    // the whole is 8 + 2 * 144 = 296.
    prnu[152] = 0, prnu[153] = 0;
    FormatPrnuData("Calbo", prnu.data(), prnu.size(), text);
    EXPECT_TRUE(InOrder(text, {"PRNU Information", " Number of detection (Front Side)        = 05(Registrable number over)",
                               " Detection correction value (Front Side) = 07", " Number of detection (Back Side)         = 02",
                               " Detection correction value (BAck Side)  = 01", "", "PRNU Point", " Registrable number (Front Side) = 63",
                               "         01   02   03   04   05   06   07   08   09   10",
                               "   000 0100,0101,0102,0103,0104,0105,0106,0107,0108,0109,", "   010 010A,", "",
                               " Registrable number (Back Side)  = 00", "         01   02   03   04   05   06   07   08   09   10",
                               "   000 ", ""}));
    // An empty point list still prints its row label, and the 11 characters are that label of 7
    // and two CR LF pairs.
    EXPECT_EQ(text.substr(text.size() - 11), "   000 \r\n\r\n");
    std::vector<std::uint8_t> channels(2304, 0xFF);
    // Exactly ten values fill the first channel's row, so the end mark is met only when the next
    // row has begun. That is why the bare label 010 is expected. The other channels are empty from
    // the start.
    for (int n = 0; n < 10; ++n) channels[2 * n] = 0, channels[2 * n + 1] = static_cast<std::uint8_t>(n + 1);
    FormatPrnuData("rasko", channels.data(), channels.size(), text);
    EXPECT_TRUE(InOrder(text, {"                01   02   03   04   05   06   07   08   09   10",
                               "ADF-F(R)  000 0001,0002,0003,0004,0005,0006,0007,0008,0009,000A,", "          010 ",
                               "ADF-F(G)  000 ", "FB(B)     000 ", ""}));
    FormatPrnuData("rasko", channels.data(), 100, text);
    EXPECT_NE(text.find("*** The data is damaged: 100 of 2304 bytes were received. ***"), std::string::npos);

    std::vector<std::uint8_t> ev(4 + 8 + 6 * 4, 0);
    // The first two bytes give the size of the area behind the four-byte head: 8 + 6 * 4 = 32,
    // printed as 0x0020.
    ev[1] = static_cast<std::uint8_t>(ev.size() - 4);
    // The first entry has its own form of 8 bytes: day, hour, minute, second, kind, code, count
    // and sub-code. The later ones take 6 bytes, with a progress time of two bytes in place of the
    // day and clock time.
    const std::uint8_t first[8] = {3, 14, 15, 9, 0x02, 0x28, 4, 0x00};
    std::memcpy(ev.data() + 4, first, 8);
    // A time of 0xAAAA marks the place where the log wraps round and 0xFFFF marks its end. Listing
    // does not stop at the end mark: the record after it is still printed as event 5.
    const std::uint8_t recs[4][6] = {{0, 12, 0x05, 0x01, 1, 0}, {0xAA, 0xAA, 0, 0, 0, 0}, {0xFF, 0xFF, 0, 0, 0, 0}, {1, 2, 0x30, 0, 0, 0}};
    for (int k = 0; k < 4; ++k) std::memcpy(ev.data() + 12 + 6 * k, recs[k], 6);
    FormatImprinterLog("Tamor", ev.data(), ev.size(), text);
    EXPECT_EQ(text, Header("Tamor", "Event Log") + "Log Area Size = 0x0020\r\n" +
                        "EventNo.0001(0x030e0f0902280400)  Date=03, Time=14:15:09  Count=04, I/F Command reception (Read : Front side image data)\r\n"
                        "EventNo.0002(    0x000c05010100)  Progress time=   00:12  Count=01, Switches to SLEEP MODE\r\n"
                        "EventNo.0003(    0xaaaa00000000)  The top that becomes the cyclic.\r\n"
                        "EventNo.0004(    0xffff00000000)  Log End. (Last Event)\r\n"
                        "EventNo.0005(    0x010230000000)  Progress time=   01:02  Count=00, (kind=0x30)\r\n\r\n");
    // Zeros in the first entry alone mean an empty log. The later records are still in place but
    // are not listed.
    std::memset(ev.data() + 4, 0, 8);
    FormatImprinterLog("Tamor", ev.data(), ev.size(), text);
    EXPECT_EQ(text, Header("Tamor", "Event Log") + "Log Area Size = 0x0020\r\nLog Entry Not Found.\r\n");
    // With bytes 2 and 3 both set to 1 the same function prints another title and a raw dump of
    // the 32 bytes behind the head, without a text column.
    ev[2] = 1, ev[3] = 1;
    FormatImprinterLog("Tamor", ev.data(), ev.size(), text);
    EXPECT_EQ(text, Header("Tamor", "Imprinter Log") + kHexColumnHeader +
                        "0000,00,00,00,00,00,00,00,00,00,0C,05,01,01,00,AA,AA\r\n"
                        "0010,00,00,00,00,FF,FF,00,00,00,00,01,02,30,00,00,00\r\n\r\n");
    // Bytes 2 and 3 go back to the event form, and a nonzero day makes the first entry count as
    // present again. The 30 bytes are 4 + 8 + 3 * 6, so events 1 to 4 are whole and the fifth is
    // missing.
    ev[2] = 0, ev[3] = 0, ev[4] = 1;
    FormatImprinterLog("Tamor", ev.data(), 30, text);
    EXPECT_TRUE(InOrder(text, {"EventNo.0004(    0xffff00000000)  Log End. (Last Event)", "",
                               "*** The data is damaged: 30 of 36 bytes were received. ***"}));

    std::uint8_t mem[20];
    for (int i = 0; i < 20; ++i) mem[i] = static_cast<std::uint8_t>(i);
    // The 3 becomes the two-digit number in the title, 0x1000 is the address of the first byte and
    // 20 is the length. Addresses have eight digits, so the column titles stand four places
    // further right than in the other dumps, and the short last row gets no padding.
    FormatMemoryDump("Tamor", mem, text, 3, 0x1000, 20);
    EXPECT_EQ(text, Header("Tamor", "Memory dump 03") + "         00    02    04    06    08    0A    0C    0E\r\n"
                        "00001000,00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F\r\n00001010,10,11,12,13\r\n\r\n");
}

}  // namespace
}  // namespace fwlogtool::rendertest
