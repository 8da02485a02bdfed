// The EEPROM field decoders, layout by layout: each case sets the bytes of
// an image and lists the lines the layout's table gives for them, in order,
// and lines the model's class must not print.
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/render/EepromDumps.h"
#include "tools/fwlogtool/render/EepromFields.h"
#include "tools/fwlogtool/render/tests/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace fwlogtool::rendertest {
namespace {

// Checks the text of the EEPROM field renderers on images built in memory, without a device. Most
// images are 512 zero bytes with a few bytes set, so an untouched row shows how 0 is rendered. The
// parameterized test covers whole layouts, with rows a model must and must not print, and the rule
// table covers one byte and one line at a time. The last tests cover Japanese, the choice of
// layout and images that are too short. The language is a process-wide switch, so tests that
// depend on it set it first.
struct FieldCase {
    const char* title;
    const char* model;
    // Address and value of each byte to set; the rest of the image stays 0. An empty list, as for
    // Holmi, tests the all-zero image.
    std::vector<Poke> pokes;
    // A selection in output order, with an empty string for a blank line. The numbers are decoded
    // ones: in layout B, 0x81 and 0x02 at #31/30 use bit 7 for the message remark and leave 0x0102
    // = 258, times 50 = 12900. The same bytes at #17C,1D7 use bit 7 as the sign and give -25.8.
    std::vector<std::string> lines;
    std::vector<std::string> absent;  // line starts that must not occur
};

class EepromFieldsTest : public ::testing::TestWithParam<FieldCase> {
protected:
    // Settings and language outlive a single test, so both are put into a known state before each
    // case.
    void SetUp() override {
        ResetSettings();
        SetJapaneseMessages(false);
    }
    void TearDown() override { SetJapaneseMessages(false); }
};

TEST_P(EepromFieldsTest, RendersTheRowsOfItsLayout) {
    const FieldCase& c = GetParam();
    // 512 bytes reach past #1F0, the highest address expected in this file, and past the size each
    // of these models needs, which the last check confirms.
    std::vector<std::uint8_t> image(512, 0);
    // The checked access throws for an address beyond the image, so a mistyped address fails its
    // case and does not write elsewhere.
    for (const Poke& p : c.pokes) image.at(p.at) = p.value;
    // Not empty on purpose: the renderer has to replace the text. One that appended would begin
    // with "left overValue", not with the heading.
    std::string text = "left over";
    // The name decides the layout and, within it, the class whose rows appear. Holmi and Dulva
    // both use layout D, yet only Dulva prints the pick roller counter at #194-197.
    FormatEepromFields(c.model, image.data(), image.size(), text);
    EXPECT_TRUE(InOrder(text, c.lines)) << c.title;
    // An absent entry is compared with the start of a line, so it has to include what stands
    // before the address, such as the padded value in "       0: (#190-193)".
    for (const std::string& a : c.absent) EXPECT_FALSE(HasLineStarting(text, a)) << c.title << ": " << a;
    EXPECT_EQ(text.find("damaged"), std::string::npos) << c.title;
}

// Byte order depends on the layout. D has the high byte first: 1 at #190 is 16777216. In C, #26-29
// has the low byte first: 0x39, 0x30 is 0x3039 = 12345, while #3C/31/30 is 0x010210 = 66064. The
// page counter of A is a sum: 16 at #2F/2E and 7 at #26 give 16 * 500 + 7 * 10 = 8070. Signed
// bytes keep the sign in bit 7, so 0x83 is -3, but 0x80 in a density row is -128.
const FieldCase kLayoutCases[] = {
    {"A class 4 flatbed", "Arvo-6770",
     {{0x00, 0x05}, {0x01, 0x83}, {0x0A, 0x31}, {0x0C, 0x12}, {0x05, 0xFE}, {0x29, 25}, {0x35, 0x98}, {0x158, 0x0D}},
     {"Value : (Address) Content", "-------------------------", "  +  5: (#000) OFFSET FB MAIN",
      "  -  3: (#001) OFFSET FB SUB", "-0.85%: (#00A) Magnification ADF SUB", "- 0.2%: (#00C) Magnification ADF-Front MAIN",
      "**degC: (#005) Temperature of thermistor when ADF white is adjusted. (The temperature is not corrected.)", "",
      "Counter : (Address) Content", "-------------------------",
      "       0: (#2F/2E,26,126) Total Page Counter(ADF)", "       0: (#2D/2C,27,127) Total Page Counter(FB)",
      "", "Counter : (Address) Content (Error Log Information)", "-------------------------",
      "  0: (#59) FB Optical error outbreak number of times", "", "(Address)   Setting", "-------------------------",
      "(#1D)       MF Setting = None(Default)",
      "(#1B,1C)    Page Edge Filler(FB)  TOP = 0mm, Bottom = 0mm, Left = 0mm, Right = 0mm (Default)",
      "(#29)       Life Counter Alarm Setting(Pick Rollers)  = 250,000 paper",
      "(#2A)       Life Counter Alarm Setting(Brake Rollers) = 200,000 paper(default)",
      "(#34)       Pre-Pick = YES(Default)", "(#35)       USER OFFSET ADF-Front MAIN = +0.0mm, SUB = -0.5",
      "(#37)       USER OFFSET FB        MAIN = +0.0mm, SUB = +0.0mm (Default)",
      "(#40)       Power saving = 14 minutes(default)", "(#77)       Specification for ?????",
      "(#143)      Dropout color(FB) = Green(default)", "(#150)      Thick card transportation = Disable(Default)",
      "(#158)      Manual-feed timeout = Reserve", ""},
     {"  +%3d: (#074)", "(#EE)"}},
    {"A class 0x21", "Arvo-3200", {{0x4A, 0x82}, {0x75, 9}},
     {"  -  2: (#074) OFFSET ADF(Rear end) MAIN", "  +  0: (#075) OFFSET ADF(Rear end) SUB",
      "       0: (#2F/2E,26) Total Page Counter(ADF)",
      "(#37)       USER OFFSET(Rear end) MAIN = +0.0mm, SUB = +0.0mm (Default)", "(#7E)       Country code = Other", ""},
     {"  9: (#75)", "(#E3=0x00)", "(#E0,E1,E3)", "(#142)", "(#149)", "(#158)", "  +  0: (#000)"}},
    {"A class 2 flatbed counters", "Arvo-4860", {{0x2E, 0x10}, {0x26, 7}, {0x2C, 1}, {0x27, 2}, {0xEE, 4}},
     {"    8070: (#2F/2E,26) Total Page Counter(ADF)", "     520: (#2D/2C,27) Total Page Counter(FB)",
      "  4: (#EE) Electromagnetic clutch abnormality feeding outbreak number of times",
      "  0: (#EF) Power supply cutting outbreak number of times after electromagnetic clutch abnormality feeding"},
     {"(#29)", "(#142)"}},
    {"A class 3 settings", "Arvo-5900",
     {{0x40, 0xE1}, {0x142, 0x51}, {0x111, 2}, {0x36, 0xF9}, {0x159, 2}, {0x148, 0x84}, {0xE3, 0x20}, {0xE1, 0x05}},
     {"(#36)       USER OFFSET ADF-Back  MAIN = -0.5, SUB = -2.0mm",
      "(#40)       Power saving = 33 minutes(Set prohibition!!!)",
      "(#E0,E1,E3) Document check disable area specification for Multifeed Detection, Start = 10mm, End = 64mm",
      "(#111)      LA-Model", "(#142)      Dropout color ADF-Front = Red, ADF-Back = Red/Blue",
      "(#148)      Intelligent Multifeed Function = Auto mode 1(Do not remember multifeed pattern at power-off)",
      "(#149)      Number of paper feeding retries = 7 times(default)",
      "(#151,159)  Paper Protection Enable(Detection level High)"},
     {"(#150)", "(#143)"}},
    {"B class 0x21", "trivo",
     {{0x100, 0x93}, {0x101, 0x08}, {0xF2, 0x2A}, {0xFB, 0x80}, {0xB1, 0x41}, {0xC5, 0x0D}, {0xCF, 0x0E}, {0x31, 0x81},
      {0x30, 0x02}, {0x1D5, 0x81}, {0x1D4, 0x10}, {0x167, 3}, {0x17C, 0x81}, {0x1D7, 0x02}},
     {"-  25.8: (#17C,1D7) Feed Roller Standard value(pulse)",
      "   0x2A: (#E2,FB) ADF-Back(R) White adjustment value(Extended Down)",
      "  +1.5%: (#100) Right and left gradation differences revision(ADF-Front R-200dpi)",
      "  -0.5%: (#100) Right and left gradation differences revision(ADF-Back  R-200dpi)",
      "      0: (#101) Right and left gradation differences revision(ADF-Front G-200dpi)",
      "      0: (#101) Right and left gradation differences revision(ADF-Back  G-200dpi)",
      "   12900: (#31/30) Cycle Counter after cleaning(message display exists)",
      "       %: (#CC) Front-Imprinter unconnected",
      "     272: (#1D5,1D4) Data acquisition interval counter for revision",
      "                     Roller adjustment(standard value calculated)", "(#B1,B2)    Function/Enter button Invalid, ",
      "(#B6)       Boundary at the time of Auto Crop = Normal(Default)",
      "(#C5)       Number of paper feeding retries = 12 times", "(#CF)       Manual-feed timeout = 180 seconds",
      "(#162)      Staple is un-supporting. Not Change!!!", "(#167)      Language = French"},
     {"(#C8)", "   +%3d: (#000)"}},
    {"B class 0x11 flatbed", "jorva",
     {{0xEC, 0x1F}, {0xF5, 0x80}, {0xE0, 0x80}, {0xD0, 8}, {0xD2, 0x10}},
     {"   0x1F: (#EC,F5) FB(R) White adjustment value(Extended Down)", "   -128: (#0E0) Density revision level(R) FB",
      "       %: (#CC) Imprinter unconnected",
      "(#C5)       Number of paper feeding retries = 6 times(default)",
      "(#CF)       Manual-feed timeout = Disable(Default)",
      "(#D0)       MF Setting = Check Overlapping(Ultrasonic) (Default)", "(#D2)       Pre-Pick = YES(Default)",
      "(#D2)       Dropout color FB = Red, (#D3)       Dropout color(ADF) = Green(default)"},
     {"(#BD=0x00)", "(#C6)", "(#167)"}},
    {"B class 1 inks and crop", "rasko", {{0xB6, 0x82}, {0xCD, 50}, {0xCF, 0x16}},
     {"       %: (#CC) Pre-Imprinter unconnected", "     50%: (#CD) Post-Imprinter Ink residual quantity",
      "(#B6)       Boundary at the time of Auto Crop = Optimization",
      "(#BD=0x00)  Multifeed detection is all of area.(Left US-Sensor) (Default)",
      "(#C8)       Life Counter Alarm Setting(Pad) = 600,000 paper(default)",
      "(#CF)       Manual-feed timeout = 900 seconds"},
     {}},
    {"C class 1", "Resma", {{0xA0, 0x85}},
     {"  -  5: (#0A0) ADF-Front-BW White adjustment value(R)", "  0: (#74) US Sensor error outbreak number of times",
      "(#35)       USER OFFSET ADF-Front MAIN = +0.0, SUB = +0.0",
      "(#38)       USER Magnification ADF SUB = +0.0"},
     {"******: (#063)", "(#1D)", "(#40)"}},
    {"C class 3", "Compa", {{0xB0, 0x11}, {0x63, 1}, {0x6D, 0x34}, {0x6E, 0x12}},
     {"******: (#063) PRNU = There is memory", "* 4660: (#6E,6D) ADF-Front Dust removing slice",
      "*** 17: (#0B0) ADF-Front CIS Current adjustment value(R)", "(#1D)       MF Setting = None",
      "(#40)       Power saving = 1 minutes(default)"},
     {"  +%3d: (#0B0)", "  + 17: (#0B0)", "*%5d: (#70,6F)", "*    0: (#70,6F)"}},
    {"C class 2", "Calbo", {{0x26, 0x39}, {0x27, 0x30}, {0x3C, 1}, {0x31, 2}, {0x30, 0x10}, {0x63, 0}},
     {"******: (#063) EEPROM Specification = all area mirror", "*    0: (#70,6F) ADF-Back Dust removing slice",
      "   12345: (#26-29) Total Page Counter", "   66064: (#3C/31/30) Pick Roller Counter",
      "(#2B,32)    Page Edge Filler(ADF) TOP = 0mm, Bottom = 0mm, Left = 0mm, Right = 0mm"},
     {"  0: (#74)"}},
    {"D class 3 flatbed", "Sarno",
     {{0x20, 0x80}, {0x21, 0x85}, {0x12A, 0x3D}, {0x1C1, 0x03}, {0x1C2, 0x0D}, {0x1C3, 0x40}, {0x44, 0x85}, {0x19B, 75},
      {0x190, 0x01}},
     {"   -128: (#020) Density revision level(R) FB", "   -  5: (#021) Density revision level(G) FB",
      "       0: (#19C-19F) Total Page Counter(ADF)", "16777216: (#190-193) Brake Roller Counter",
      "     75%: (#19B) Post-Imprinter(Back) Ink residual quantity",
      "(#44)       Driver Magnification FB MAIN = - 0.5%:", "(#12A)      Power saving = 61 minutes(Set prohibition!!!)",
      "(#1C0-1C3)  Feed Roller Life Counter Alarm Setting = 00200000",
      "(#1D8-1DB)  Cycle Counter after cleaning Alarm Setting = Default"},
     {"       0: (#180-183)"}},
    {"D class 1 flatbed", "Holmi", {},
     {"       0: (#1A4-1A7) Total Page Counter(FB)", "       0: (#1A8-1AB) Cycle Counter after cleaning",
      "  0: (#1F0) Flash Error outbreak number of times"},
     {"       0: (#19C-19F)", "       0: (#190-193)", "       0: (#194-197)", "     %: (#19B)"}},
    {"D class 2", "Dulva", {{0x1A8, 0x01}},
     {"16777216: (#1A8-1AB) Cycle Counter after cleaning", "       0: (#194-197) Pick Roller Counter"},
     {"       0: (#190-193)", "       0: (#1A4-1A7)"}},
    {"D class 0", "Tamor", {{0xA6, 0x91}},
     {"       0: (#180-183) Feed Roller Counter", "       0: (#18C-18F) Separator Roller Counter",
      "(#A6)       Custom Dropout = Valid, Color1 = Valid, Color2/3 = Invalid, Color1 = Black priority, Color2/3 = Not black priority",
      "(#10E)      Number of paper feeding retries = default", "(#11D)      Overscan = 16mm(Default)",
      "(#12E)      Staple is un-supporting. Not Change!!!"},
     {}},
    {"E", "KH Ostiv", {{0x37, 0x29}, {0x2C, 0x10}, {0x27, 3}},
     {"    8030: (#2D/2C,27) Total Page Counter", "(#37)      USER OFFSET MAIN = -0.5, SUB = +1.0"}, {"(#77)"}},
};

// Each case becomes a test of its own, named by its index in the table. A case put in the middle
// renumbers those after it, so the title in the failure text is the steadier name.
INSTANTIATE_TEST_SUITE_P(Layouts, EepromFieldsTest, ::testing::ValuesIn(kLayoutCases));

// One byte set in an all-zero image and the one line it must give, for rules where limits,
// defaults and unknown codes matter more than the rows around them.
struct RuleCase {
    const char* model;
    Poke poke;
    // Has to match the unit exactly as rendered. At #DC of rasko the nibble 5 gives +2.5 without a
    // unit, while 6 and 7 both give +3.0mm, so seven halves are held at the upper limit.
    const char* line;
};

// The value renderings the layouts share, each at one of its rows.
TEST(EepromFieldRules, EachRuleRendersItsValues) {
    // These tests have no fixture, so each one that depends on settings and language sets them
    // itself.
    ResetSettings();
    SetJapaneseMessages(false);
    // Neighbouring values pin the limits. For power saving, 0x3C is 60 minutes and 0x3D is 61 with
    // the prohibition remark; 0x8C is 12 * 5 = 60, but 0x80 is 5, not 0. USER OFFSET has MAIN in
    // the low nibble and SUB in the high one, in halves with 8 as the sign: 0x09 is MAIN -0.5.
    // Magnification counts tenths with the sign in bit 7: 0x9F is -3.1. Retries depend on the
    // layout: 0x0B at #149 is 11, while 0x09 at #C5 is 8, one less than the byte.
    const RuleCase cases[] = {
        {"Arvo-6800", {0x40, 0x00}, "(#40)       Power saving = 14 minutes(default)"},
        {"Arvo-6800", {0x40, 0x03}, "(#40)       Power saving = 3 minutes(Set prohibition!!!)"},
        {"Arvo-6800", {0x40, 0x3C}, "(#40)       Power saving = 60 minutes"},
        {"Arvo-6800", {0x40, 0x3D}, "(#40)       Power saving = 61 minutes(Set prohibition!!!)"},
        {"Arvo-6800", {0x40, 0x80}, "(#40)       Power saving = 5 minutes"},
        {"Arvo-6800", {0x40, 0x8C}, "(#40)       Power saving = 60 minutes"},
        {"Arvo-6800", {0x35, 0x09}, "(#35)       USER OFFSET ADF-Front MAIN = -0.5, SUB = +0.0"},
        {"Arvo-6800", {0x35, 0x0F}, "(#35)       USER OFFSET ADF-Front MAIN = -3.5, SUB = +0.0"},
        {"Arvo-6800", {0x35, 0x05}, "(#35)       USER OFFSET ADF-Front MAIN = +2.0mm, SUB = +0.0"},
        {"Arvo-6800", {0x35, 0x80}, "(#35)       USER OFFSET ADF-Front MAIN = +0.0, SUB = +0.0mm"},
        {"rasko", {0xDC, 0x0C}, "(#DC)       USER OFFSET ADF-Front MAIN = -2.0mm, SUB = +0.0"},
        {"rasko", {0xDC, 0x76}, "(#DC)       USER OFFSET ADF-Front MAIN = +3.0mm, SUB = +3.0mm"},
        {"rasko", {0xDC, 0x55}, "(#DC)       USER OFFSET ADF-Front MAIN = +2.5, SUB = +2.5"},
        {"Arvo-6800", {0x142, 0x77}, "(#142)      Dropout color(ADF) = None"},
        {"Arvo-6800", {0x142, 0x04}, "(#142)      Dropout color ADF-Front = Blue, ADF-Back = Green"},
        {"Arvo-6800", {0x1D, 0x1A}, "(#1D)       MF Setting = Check Overlapping and Length(20mm)"},
        {"Arvo-6800", {0x1D, 0x11}, "(#1D)       MF Setting = Check Length(15mm)"},
        {"Arvo-6800", {0x1D, 0x80}, "(#1D)       MF Setting = None"},
        {"Arvo-6800", {0x158, 0x0C}, "(#158)      Manual-feed timeout = 110 seconds"},
        {"Arvo-6800", {0x158, 0x01}, "(#158)      Manual-feed timeout = 5 seconds"},
        {"rasko", {0xCF, 0x1A}, "(#CF)       Manual-feed timeout = 1999 seconds"},
        {"rasko", {0xCF, 0x0D}, "(#CF)       Manual-feed timeout = 120 seconds"},
        {"Arvo-6800", {0x149, 0x0B}, "(#149)      Number of paper feeding retries = 11 times"},
        {"Arvo-6800", {0x149, 0x0F}, "(#149)      Number of paper feeding retries = 12 times"},
        {"vemor", {0xC5, 0x09}, "(#C5)       Number of paper feeding retries = 8 times"},
        {"Arvo-6800", {0x148, 0x02}, "(#148)      Intelligent Multifeed Function = Manual mode(Remember multifeed pattern at power-off)"},
        {"Arvo-6800", {0x148, 0x06}, "(#148)      Intelligent Multifeed Function = Auto mode 2(Remember multifeed pattern at power-off)"},
        {"Arvo-6800", {0x38, 0x9F}, "(#38)       USER Magnification ADF SUB = -3.1"},
        {"rasko", {0xDA, 0x3F}, "(#DA)       USER Magnification ADF SUB = +6.3"},
        {"Arvo-6800", {0x77, 0x05}, "(#77)       Specification for TALQ"},
        {"Arvo-6800", {0x7E, 0x31}, "(#7E)       Country code = ????"},
        {"Arvo-6800", {0x2B, 0x13}, "(#2B,32)    Page Edge Filler(ADF) TOP = 3mm, Bottom = 0mm, Left = 0mm, Right = 0mm"},
        {"Tamor", {0xA6, 0x07}, "(#A6)       Custom Dropout = Invalid, Color1/2/3 = Invalid/Black priority(Default)"},
        {"Tamor", {0xA6, 0x70}, "(#A6)       Custom Dropout = Invalid, Color1/2/3 = Valid, Color1/2/3 = Not black priority"},
        {"Tamor", {0x11D, 0x07}, "(#11D)      Overscan = ???mm"},
        {"rasko", {0x76, 0x88}, "(#76)       Overscan = Edge + 8mm * 8mm"},
        {"trivo", {0x161, 0x03}, "(#161)      Paper Protection Enable(Detection level ??]"},
        {"trivo", {0x167, 0x0F}, "(#167)      Language = English(Default)"},
    };
    for (const RuleCase& c : cases) {
        // A new image for each case, so no byte from an earlier case can influence the row.
        std::vector<std::uint8_t> image(512, 0);
        // This index is not checked, so the addresses in the table must stay below 512.
        image[c.poke.at] = c.poke.value;
        std::string text;
        FormatEepromFields(c.model, image.data(), image.size(), text);
        // The address is printed in decimal: "byte 64" in a failure means #40. A failed case does
        // not stop the ones after it.
        EXPECT_TRUE(InOrder(text, {c.line})) << c.model << " byte " << c.poke.at;
    }
}

TEST(EepromFieldRules, JapaneseChangesOnlyTheRowsThatHaveAJapaneseLine) {
    ResetSettings();
    SetJapaneseMessages(true);
    std::vector<std::uint8_t> image(512, 0);
    // Gives the optical error row a value other than 0, so the check covers the number as well as
    // the Japanese label.
    image[0x56] = 2;
    std::string text;
    // Calls the layout A renderer directly, without the choice by model name.
    FormatEepromFieldsA("Arvo-4990", image.data(), image.size(), text);
    // Switched back as soon as the text is made, since no fixture does it afterwards and later
    // tests expect English.
    SetJapaneseMessages(false);
    // The counter and error rows change language, while the offset row before them and the power
    // saving row after them stay English. Addresses and number columns are the same in both
    // languages.
    EXPECT_TRUE(InOrder(text, {"  +  0: (#002) OFFSET ADF-Front MAIN", "       0: (#2F/2E,26) 総読み取り枚数（ＡＤＦ）",
                               "  2: (#56) 光学系（表）異常回数", "(#40)       Power saving = 14 minutes(default)"}));
}

TEST(EepromFieldRules, TheLayoutChoiceAndAModelOfNone) {
    // A longer name such as Arvo-6870Z still finds its layout. Vemor is written with a capital
    // here and in lower case in the rule table, and both spellings belong to B.
    EXPECT_EQ(EepromLayoutOf("Arvo-6870Z"), EepromLayout::kA);
    EXPECT_EQ(EepromLayoutOf("Vemor"), EepromLayout::kB);
    EXPECT_EQ(EepromLayoutOf("Compa-i"), EepromLayout::kC);
    EXPECT_EQ(EepromLayoutOf("Pelvo"), EepromLayout::kD);
    EXPECT_EQ(EepromLayoutOf("KH Hesko"), EepromLayout::kE);
    EXPECT_EQ(EepromLayoutOf("SIMSCAN DX100"), EepromLayout::kNone);
    // No byte is 0 here, so a renderer run by mistake would have plenty to print.
    const std::vector<std::uint8_t> image(512, 0x5A);
    std::string text = "old";
    FormatEepromFields("SIMSCAN DX100", image.data(), image.size(), text);
    // A model without a layout must lose the old text and get nothing in return, not even the
    // section headings.
    EXPECT_EQ(text, "");
}

// A short image renders the rows whose bytes it holds and says it is damaged.
TEST(EepromFieldRules, AShortImageIsRenderedAsFarAsItGoes) {
    ResetSettings();
    SetJapaneseMessages(false);
    // 256 bytes are 90 short of the 346 this model needs. With 346 bytes the last address is #159,
    // which the paper protection row (#151,159) uses.
    std::vector<std::uint8_t> image(0x100, 0);
    image[0x02] = 3;
    std::string text;
    FormatEepromFieldsA("Arvo-5900", image.data(), image.size(), text);
    // #7E lies inside the short image, so its row is still rendered. The note comes at the end,
    // after a blank line, and names both sizes.
    EXPECT_TRUE(InOrder(text, {"  +  3: (#002) OFFSET ADF-Front MAIN", "(#7E)       Country code = Other", "",
                               "*** The data is damaged: 256 of 346 bytes were received. ***"}));
    EXPECT_FALSE(HasLineStarting(text, "(#142)"));
    // The bytes #2E, #2F and #26 of this counter are present but #126 is not. The row is left out
    // whole, because a sum of some of its parts would look like a real count.
    EXPECT_FALSE(HasLineStarting(text, "       0: (#2F/2E,26,126)"));
    // Emptied so that lines from the first image cannot satisfy the checks of the second.
    text.clear();
    // A null pointer with size 0 is valid input: the size decides what is read, so the pointer
    // must not be followed. The section headings appear all the same, with no rows that need a
    // byte.
    FormatEepromFieldsB("trivo", nullptr, 0, text);
    EXPECT_TRUE(InOrder(text, {"Value : (Address) Content", "(Address)   Setting"}));
    // The needed size is left out of the search, so this check holds whatever size the model's
    // class has.
    EXPECT_NE(text.find("*** The data is damaged: 0 of"), std::string::npos);
}

}  // namespace
}  // namespace fwlogtool::rendertest
