// Layout B: the large production scanners of the second family.
#include "tools/fwlogtool/render/EepromFields.h"
#include "tools/fwlogtool/render/EepromModels.h"
#include "tools/fwlogtool/render/FieldText.h"

#include <cstdio>
#include <iterator>

namespace fwlogtool {

namespace eeprom_layout_b_detail {

using namespace fields;

// The class bits are private to this layout. k1 is 1 here but 8 in layout A, so masks must not be
// carried from one layout to the other.
constexpr Show k1 = 1, k11 = 2, k21 = 4, k0 = 8;
constexpr Show kAll = kAllClasses;
constexpr Show kFB = kAll | kFbOnly;

// Rows with a second address build one value from two bytes and name both in their text; the
// roller pulses and the white adjustment values are of this kind. A zero in the second column
// marks a row that uses one byte. The roller rows are for class 0x21 only, while most of the white
// adjustment and density rows apply to all classes.
const ValueRow kValues[] = {
    {0x00, 0, kFB, Rule::kSM, 0, "   +%3d: (#000) OFFSET FB MAIN\r\n"},
    {0x01, 0, kFB, Rule::kSM, 0, "   +%3d: (#001) OFFSET FB SUB\r\n"},
    {0x02, 0, kAll, Rule::kSM, 0, "   +%3d: (#002) OFFSET ADF-Front MAIN\r\n"},
    {0x03, 0, kAll, Rule::kSM, 0, "   +%3d: (#003) OFFSET ADF-Front SUB\r\n"},
    {0x07, 0, kAll, Rule::kSM, 0, "   +%3d: (#007) OFFSET ADF-Back MAIN\r\n"},
    {0x08, 0, kAll, Rule::kSM, 0, "   +%3d: (#008) OFFSET ADF-Back SUB\r\n"},
    {0x0A, 0, kAll, Rule::kMG2, 0, " +%3.2f%%: (#00A) Magnification ADF SUB\r\n"},
    {0x0B, 0, kFB, Rule::kMG2, 0, " +%3.2f%%: (#00B) Magnification FB SUB\r\n"},
    {0x0C, 0, k21, Rule::kMG2, 0, " +%3.2f%%: (#00C) Magnification ADF-Front MAIN\r\n"},
    {0x0E, 0, k21, Rule::kMG2, 0, " +%3.2f%%: (#00E) Magnification ADF-Back MAIN\r\n"},
    {0x17C, 0x1D7, k21, Rule::kRoller, 0, "+%6.1f: (#17C,1D7) Feed Roller Standard value(pulse)\r\n"},
    {0x1D6, 0, k21, Rule::kMG2, 0, " +%3.2f%%: (#1D6)     Feed Roller Correction factor\r\n"},
    {0x14D, 0x14C, k21, Rule::kRoller, 0, "+%6.1f: (#14D,14C) Feed Roller Grand total data(Pulse difference)\r\n"},
    {0x14E, 0, k21, Rule::kU, 0, "    %3d: (#14E)     Feed Roller Grand total data(Number)\r\n"},
    {0x17D, 0x1DF, k21, Rule::kRoller, 0, "+%6.1f: (#17D,1DF) Assist Roller Standard value(pulse)\r\n"},
    {0x1DA, 0, k21, Rule::kMG2, 0, " +%3.2f%%: (#1DA)     Assist Roller Correction factor\r\n"},
    {0x14F, 0x150, k21, Rule::kRoller, 0, "+%6.1f: (#14F,150) Assist Roller Grand total data(Pulse difference)\r\n"},
    {0x151, 0, k21, Rule::kU, 0, "    %3d: (#151)     Assist Roller Grand total data(Number)\r\n"},
    {0xEC, 0xF5, kFB, Rule::kXW, 0, "   0x%02X: (#EC,F5) FB(R) White adjustment value(Extended Up)\r\n"},
    {0xED, 0xF6, kFB, Rule::kXW, 0, "   0x%02X: (#ED,F6) FB(G) White adjustment value(Extended Up)\r\n"},
    {0xEE, 0xF7, kFB, Rule::kXW, 0, "   0x%02X: (#EE,F7) FB(B) White adjustment value(Extended Up)\r\n"},
    {0xEF, 0xF8, kAll, Rule::kXW, 0, "   0x%02X: (#EF,F8) ADF-Front(R) White adjustment value(Extended Up)\r\n"},
    {0xF0, 0xF9, kAll, Rule::kXW, 0, "   0x%02X: (#F0,F9) ADF-Front(G) White adjustment value(Extended Up)\r\n"},
    {0xF1, 0xFA, kAll, Rule::kXW, 0, "   0x%02X: (#F1,FA) ADF-Front(B) White adjustment value(Extended Up)\r\n"},
    {0xF2, 0xFB, kAll, Rule::kXW, 0, "   0x%02X: (#F2,FB) ADF-Back(R) White adjustment value(Extended Up)\r\n", nullptr,
     "   0x%02X: (#E2,FB) ADF-Back(R) White adjustment value(Extended Down)\r\n",
     "   0x%02X: (#E2,FB) ADF-Back(R) White adjustment value(Extended Off)\r\n"},
    {0xF3, 0xFC, kAll, Rule::kXW, 0, "   0x%02X: (#F3,FC) ADF-Back(G) White adjustment value(Extended Up)\r\n"},
    {0xF4, 0xFD, kAll, Rule::kXW, 0, "   0x%02X: (#F4,FD) ADF-Back(B) White adjustment value(Extended Up)\r\n"},
    {0x5A, 0, k1 | k21, Rule::kU, 0, "    %3d: (#05A) Forced black domain(Front-Left)\r\n"},
    {0x5B, 0, k1 | k21, Rule::kU, 0, "    %3d: (#05B) Forced black domain(Front-Right)\r\n"},
    {0x5C, 0, k1 | k21, Rule::kU, 0, "    %3d: (#05C) Forced black domain(Back-Left)\r\n"},
    {0x5D, 0, k1 | k21, Rule::kU, 0, "    %3d: (#05D) Forced black domain(Back-Right)\r\n"},
    {0xE0, 0, kFB, Rule::kSD, 0, "   +%3d: (#0E0) Density revision level(R) FB\r\n"},
    {0xE1, 0, kFB, Rule::kSD, 0, "   +%3d: (#0E1) Density revision level(G) FB\r\n"},
    {0xE2, 0, kFB, Rule::kSD, 0, "   +%3d: (#0E2) Density revision level(B) FB\r\n"},
    {0xE3, 0, kFB, Rule::kSD, 0, "   +%3d: (#0E3) Density revision level(W) FB\r\n"},
    {0xE4, 0, kAll, Rule::kSD, 0, "   +%3d: (#0E4) Density revision level(R) ADF-Front\r\n"},
    {0xE5, 0, kAll, Rule::kSD, 0, "   +%3d: (#0E5) Density revision level(G) ADF-Front\r\n"},
    {0xE6, 0, kAll, Rule::kSD, 0, "   +%3d: (#0E6) Density revision level(B) ADF-Front\r\n"},
    {0xE7, 0, kAll, Rule::kSD, 0, "   +%3d: (#0E7) Density revision level(W) ADF-Front\r\n"},
    {0xE8, 0, kAll, Rule::kSD, 0, "   +%3d: (#0E8) Density revision level(R) ADF-Back\r\n"},
    {0xE9, 0, kAll, Rule::kSD, 0, "   +%3d: (#0E9) Density revision level(G) ADF-Back\r\n"},
    {0xEA, 0, kAll, Rule::kSD, 0, "   +%3d: (#0EA) Density revision level(B) ADF-Back\r\n"},
    {0xEB, 0, kAll, Rule::kSD, 0, "   +%3d: (#0EB) Density revision level(W) ADF-Back\r\n"},
};

// These rows are apart from kValues because the gradation lines are printed between the two
// tables. The ultrasonic sensor has three values for classes 1 and 0x21, and a single one at
// another address for class 0x11.
const ValueRow kLateValues[] = {
    {0x11, 0, k21, Rule::kU, 0, "    %3d: (#011) Brake power adjustment value\r\n"},
    {0x1D1, 0, k1 | k21, Rule::kU, 0, "    %3d: (#1D1) US Sensor adjustment value 1\r\n"},
    {0x1D2, 0, k1 | k21, Rule::kU, 0, "    %3d: (#1D2) US Sensor adjustment value 2\r\n"},
    {0x1D3, 0, k1 | k21, Rule::kU, 0, "    %3d: (#1D3) US Sensor adjustment value 3\r\n"},
    {0x8F, 0, k11, Rule::kU, 0, "    %3d: (#08F) US Sensor adjustment value\r\n"},
    {0xA7, 0, k1 | k21, Rule::kU, 0, "    %3d: (#0A7) KQV Crop OFFSET\r\n"},
    {0xA8, 0, k1 | k21, Rule::kU, 0, "    %3d: (#0A8) KQV Crop OFFSET\r\n"},
    {0xA9, 0, k1 | k21, Rule::kU, 0, "    %3d: (#0A9) KQV Crop OFFSET\r\n"},
    {0xAA, 0, k1 | k21, Rule::kU, 0, "    %3d: (#0AA) KQV Crop OFFSET\r\n"},
};

// One byte that holds the revision for both sides of the sheet, the front in the low nibble and
// the back in the high one. The tag names the colour and the resolution.
struct Gradation {
    std::uint16_t at;
    const char* tag;
};
// The addresses are listed and not computed because they do not run on: the 600dpi bytes start at
// 0x140, not right after 0x108.
const Gradation kGradations[] = {{0x100, "R-200dpi"}, {0x101, "G-200dpi"}, {0x102, "B-200dpi"}, {0x103, "R-300dpi"},
                                 {0x104, "G-300dpi"}, {0x105, "B-300dpi"}, {0x106, "R-400dpi"}, {0x107, "G-400dpi"},
                                 {0x108, "B-400dpi"}, {0x140, "R-600dpi"}, {0x141, "G-600dpi"}, {0x142, "B-600dpi"}};

// Prints two lines for one byte, front first. In each nibble the low three bits count steps of
// 0.5% and bit 3 is the sign, so the range is -3.5% to +3.5%. The byte 0xA3 gives +1.5% for the
// front (3 * 0.5) and -1.0% for the back (nibble 0xA, sign set, 2 * 0.5).
void GradationLines(FieldText& f, const Gradation& g) {
    if (!f.Has({g.at})) return;
    const std::uint8_t b = f.B(g.at);
    // The longest label with the present tags is 74 characters and the terminator. snprintf would
    // cut a label that did not fit, and the line end would be the first thing lost.
    char label[96];
    for (int side = 0; side < 2; ++side) {
        const int nibble = side ? b >> 4 : b & 0x0F;
        std::snprintf(label, sizeof label, "(#%X) Right and left gradation differences revision(%s %s)\r\n", g.at,
                      side ? "ADF-Back " : "ADF-Front", g.tag);
        // The sign bit is left out of this test, so a nibble of 8 prints a plain 0 and not a
        // negative zero.
        if ((nibble & 7) == 0) f.Printf("      0: %s", label);
        else f.Printf((nibble & 8) ? "  -%3.1f%%: %s" : "  +%3.1f%%: %s", (nibble & 7) * 0.5, label);
    }
}

// The error counts of this layout lie above 0xFF, so an image of 256 bytes holds none of them.
const ValueRow kErrors[] = {
    {0x15F, 0, kFB, Rule::kU, 0, "%3d: (#15F) FB Optical error outbreak number of times\r\n", "%3d: (#15F) 光学系（ＦＢ）異常回数\r\n"},
    {0x160, 0, kAll, Rule::kU, 0, "%3d: (#160) ADF-Front Optical error outbreak number of times\r\n", "%3d: (#160) 光学系（ＡＤＦ表）異常回数\r\n"},
    {0x161, 0, kAll, Rule::kU, 0, "%3d: (#161) ADF-Back Optical error outbreak number of times\r\n", "%3d: (#161) 光学系（ＡＤＦ裏）異常回数\r\n"},
    {0x162, 0, kAll, Rule::kU, 0, "%3d: (#162) Feed error outbreak number of times\r\n", "%3d: (#162) 駆動系異常回数\r\n"},
    {0x163, 0, kAll, Rule::kU, 0, "%3d: (#163) Fan error outbreak number of times\r\n", "%3d: (#163) ＦＡＮ異常回数\r\n"},
    {0x164, 0, kAll, Rule::kU, 0, "%3d: (#164) Motor error outbreak number of times\r\n", "%3d: (#164) モータ系異常回数\r\n"},
    {0x165, 0, kAll, Rule::kU, 0, "%3d: (#165) Lamp error outbreak number of times\r\n", "%3d: (#165) ランプ系異常回数\r\n"},
    {0x166, 0, kAll, Rule::kU, 0, "%3d: (#166) Image transfer error outbreak number of times\r\n", "%3d: (#166) イメージ転送異常回数\r\n"},
    {0x167, 0, kAll, Rule::kU, 0, "%3d: (#167) Memory error outbreak number of times\r\n", "%3d: (#167) メモリ異常回数\r\n"},
    {0x168, 0, kAll, Rule::kU, 0, "%3d: (#168) SCSI error outbreak number of times\r\n", "%3d: (#168) ＳＣＳＩ系異常回数\r\n"},
    {0x169, 0, kAll, Rule::kU, 0, "%3d: (#169) IPC error outbreak number of times\r\n", "%3d: (#169) ＩＰＣ異常回数\r\n"},
    {0x16A, 0, kAll, Rule::kU, 0, "%3d: (#16A) Imprinter error outbreak number of times\r\n", "%3d: (#16A) インプリンタ異常回数\r\n"},
    {0x16B, 0, kAll, Rule::kU, 0, "%3d: (#16B) Switch background error outbreak number of times\r\n", "%3d: (#16B) 裏当て切替え異常回数\r\n"},
};

// One imprinter line for one class. All four strings go through Printf: the absent texts take no
// argument and the level texts take one int, and a percent sign has to be doubled in both kinds.
struct Ink {
    Show show;
    std::uint16_t at;
    const char* absent;
    const char* level;
    const char* absentJa;
    const char* levelJa;
};
// 0xCC appears three times because each class has its own name for the imprinter at that address.
// The class masks of those rows do not overlap, so a model prints at most one line per address.
// Class bit k0 has no row.
const Ink kInks[] = {
    {k1, 0xCC, "       %%: (#CC) Pre-Imprinter unconnected\r\n", "    %3d%%: (#CC) Pre-Imprinter Ink residual quantity\r\n",
     "       %%: (#CC) プレインプリンタ未接続\r\n", "    %3d%%: (#CC) プレインプリンタインク残量\r\n"},
    {k1, 0xCD, "       %%: (#CD) Post-Imprinter unconnected\r\n", "    %3d%%: (#CD) Post-Imprinter Ink residual quantity\r\n",
     "       %%: (#CD) ポストインプリンタ未接続\r\n", "    %3d%%: (#CD) ポストインプリンタインク残量\r\n"},
    {k11, 0xCC, "       %%: (#CC) Imprinter unconnected\r\n", "    %3d%%: (#CC) Imprinter Ink residual quantity\r\n",
     "       %%: (#CC) インプリンタ未接続\r\n", "    %3d%%: (#CC) インプリンタインク残量\r\n"},
    {k21, 0xCC, "       %%: (#CC) Front-Imprinter unconnected\r\n", "    %3d%%: (#CC) Front-Imprinter Ink residual quantity\r\n",
     "       %%: (#CC) 表面インプリンタ未接続\r\n", "    %3d%%: (#CC) 表面インプリンタインク残量\r\n"},
    {k21, 0xCD, "       %%: (#CD) Back-Imprinter unconnected\r\n", "    %3d%%: (#CD) Back-Imprinter Ink residual quantity\r\n",
     "       %%: (#CD) 裏面インプリンタ未接続\r\n", "    %3d%%: (#CD) 裏面インプリンタインク残量\r\n"},
};

// A class number other than 1, 0x11 and 0x21 becomes k0, which still gets the rows and settings
// meant for all classes.
Show ClassBit(int cls) { return cls == 1 ? k1 : cls == 0x11 ? k11 : cls == 0x21 ? k21 : k0; }

// Writes the settings block after its header has been printed by the caller. cls holds exactly one
// class bit, so the chains of else-if below pick one wording per model. Several bytes are read
// differently from class to class; check all branches of an address before changing one. fb adds
// the lines of the flatbed unit.
void Settings(FieldText& f, Show cls, bool fb) {
    f.Bit(0x10, 0x80, "(#10)       For domestic\r\n", "(#10)       For overseas\r\n");
    if (f.Has({0x16}) && f.B(0x16)) f.Text("(#16)       Emulation!!!");
    f.Date(0x53, "(#53-55)    Date of shipment = 20%02d/%02d/%02d\r\n");
    f.Date(0x60, "(#60-62)    Scanner use start date = 20%02d/%02d/%02d\r\n");
    f.Serial("(#64-66)    Serial number = %d\r\n");
    if (f.Has({0x76})) {
        const std::uint8_t b = f.B(0x76);
        f.Text(b == 0      ? "(#76)       Overscan = 16mm(Default)\r\n"
               : b == 0x80 ? "(#76)       Overscan = Edge + 8mm\r\n"
               : b == 0x84 ? "(#76)       Overscan = Edge + 8mm + 4mm\r\n"
               : b == 0x88 ? "(#76)       Overscan = Edge + 8mm * 8mm\r\n"
                           : "(#76)       Overscan = ???mm\r\n");
    }
    f.Specification();
    f.Country("(#7E)       Country code = ");
    if (cls & k21) {
        f.CustomDropout(0xA6);
        if (f.Has({0xB1, 0xB2})) {
            // Zero in both bytes means that no button is locked. One set bit in either byte leads
            // to the other branch.
            if (f.B(0xB1) == 0 && f.B(0xB2) == 0) {
                f.Text("(#B1,B2)    All buttons effective(Default)\r\n");
            } else {
                // The index is the bit number in 0xB1, so the order of the names is fixed by the
                // stored format.
                static const char* const kB1[8] = {"Scan button Invalid, ", "Stop button Invalid, ", "Down button Invalid, ",
                                                   "Up button Invalid, ", "Clear/Back button Invalid, ", "Send to/Pause button Invalid, ",
                                                   "Function/Enter button Invalid, ", "Menu button Invalid, "};
                // Only bits 5 to 7 of 0xB2 have names, so the index is the bit number less 5.
                static const char* const kB2[3] = {"Eject button Invalid, ", "CounterReset button Invalid, ", "qMFS button Invalid, "};
                const char* name = nullptr;
                // The search runs from bit 7 down and stops at the first hit, and 0xB2 is looked
                // at only if 0xB1 gave no name. One name at most is printed: with 0xB1 = 0x22 it
                // is bit 5, the Send to/Pause button, and bit 1 is not mentioned. With 0xB1 = 0
                // and 0xB2 = 0x60 it is bit 6, CounterReset.
                for (int bit = 7; bit >= 0 && !name; --bit)
                    if (f.B(0xB1) & (1 << bit)) name = kB1[bit];
                for (int bit = 7; bit >= 5 && !name; --bit)
                    if (f.B(0xB2) & (1 << bit)) name = kB2[bit - 5];
                f.Text("(#B1,B2)    ");
                // The name is still null when only bits 0 to 4 of 0xB2 are set. The line then ends
                // after its address part.
                if (name) f.Text(name);
                f.Text("\r\n");
            }
        }
    }
    f.Bit(0xB4, 0x01, "(#B4)       Soft-Pick = Enable(Default)\r\n", "(#B4)       Soft-Pick = Disable\r\n");
    constexpr const char* kOptimised = "(#B6)       Boundary at the time of Auto Crop = Optimization\r\n";
    constexpr const char* kWhole = "(#B6)       Boundary at the time of Auto Crop = Counting a fraction as a whole\r\n";
    constexpr const char* kCut = "(#B6)       Boundary at the time of Auto Crop = Cutting off(Default)\r\n";
    // The bits of this byte mean different things per class. 0x80 reads as counting a fraction as
    // a whole for classes 1 and 0x11, but as optimization for class 0x21. Class 1 also has bit 1
    // for optimization and tests it first, so 0x82 is optimization there. The remaining class gets
    // no line.
    if (f.Has({0xB6})) {
        const std::uint8_t b = f.B(0xB6);
        if (cls & k1) f.Text((b & 2) ? kOptimised : (b & 0x80) ? kWhole : kCut);
        else if (cls & k21) f.Text((b & 0x80) ? kOptimised : "(#B6)       Boundary at the time of Auto Crop = Normal(Default)\r\n");
        else if (cls & k11) f.Text((b & 0x80) ? kWhole : kCut);
    }
    // Class 0x11 is the one left out here; k0 is included, unlike in most of the class tests of
    // this function.
    if (cls & (k1 | k21 | k0)) {
        // One ultrasonic sensor: its bit in the shared byte 0xC0, the addresses of the start and
        // end of its area, and three texts. The enable and disable texts are formats for start and
        // end in millimetres, in that order.
        struct Sensor {
            std::uint8_t bit;
            std::uint16_t start, end;
            const char *whole, *enable, *disable;
        };
        static const Sensor kSensors[] = {
            {0x40, 0xBA, 0xBD, "(#BD=0x00)  Multifeed detection is all of area.(Left US-Sensor) (Default)\r\n",
             "(#C0,BA,BD) Document check enable area(Left US-Sensor) specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n",
             "(#C0,BA,BD) Document check disable area(Left US-Sensor) specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n"},
            {0x20, 0xBB, 0xBE, "(#BE=0x00)  Multifeed detection is all of area.(Center US-Sensor) (Default)\r\n",
             "(#C0,BB,BE) Document check enable area(Center US-Sensor) specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n",
             "(#C0,BB,BE) Document check disable area(Center US-Sensor) specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n"},
            {0x10, 0xBC, 0xBF, "(#BF=0x00)  Multifeed detection is all of area.(Right US-Sensor) (Default)\r\n",
             "(#C0,BC,BF) Document check enable area(Right US-Sensor) specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n",
             "(#C0,BC,BF) Document check disable area(Right US-Sensor) specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n"},
        };
        // The three sensors share 0xC0 but have their own bits and area bytes, so each gets its
        // own line.
        for (const Sensor& s : kSensors) f.MultifeedArea(0xC0, s.bit, s.start, s.end, s.whole, s.enable, s.disable);
    }
    constexpr const char* kRetries = "(#C5)       Number of paper feeding retries = ";
    // The byte is the same for all classes, but the default wording is 12, 3 or 6 times, and the
    // last argument is 8 for class 0x11 against 12 for the others. k0 has no branch and prints no
    // line.
    if (cls & k1) f.FeedRetries(0xC5, kRetries, "(#C5)       Number of paper feeding retries = 12 times(default)\r\n", 12);
    else if (cls & k21) f.FeedRetries(0xC5, kRetries, "(#C5)       Number of paper feeding retries = 3 times(default)\r\n", 12);
    else if (cls & k11) f.FeedRetries(0xC5, kRetries, "(#C5)       Number of paper feeding retries = 6 times(default)\r\n", 8);
    if (cls & (k1 | k21)) {
        f.LifeAlarm(0xC6, "(#C6)       Life Counter Alarm Setting(Pick Rollers)  = 600,000 paper(default)\r\n", "(#C6)       Life Counter Alarm Setting(Pick Rollers)  = %2d0,000 paper\r\n");
        f.LifeAlarm(0xC7, "(#C7)       Life Counter Alarm Setting(Brake Rollers) = 600,000 paper(default)\r\n", "(#C7)       Life Counter Alarm Setting(Brake Rollers) = %2d0,000 paper\r\n");
        // Only class 1 has a pad, which matches the Pad Counter line among the page counters.
        if (cls & k1) f.LifeAlarm(0xC8, "(#C8)       Life Counter Alarm Setting(Pad) = 600,000 paper(default)\r\n", "(#C8)       Life Counter Alarm Setting(Pad) = %2d0,000 paper\r\n");
        f.LifeAlarm(0xC9, "(#C9)       Life Counter Alarm Setting(Separator Rollers) = 600,000 paper(default)\r\n", "(#C9)       Life Counter Alarm Setting(Separator Rollers) = %2d0,000 paper\r\n");
    }
    f.IntelligentMultifeed(0xCB, "(#CB)       Intelligent Multifeed Function = ");
    // The default wording follows the class. For k0 no default text is available and a null
    // pointer is passed, so ManualTimeout5 has to accept one.
    f.ManualTimeout5(0xCF, "(#CF)       Manual-feed timeout = ",
                     (cls & (k1 | k21)) ? "(#CF)       Manual-feed timeout = 10 seconds(Default)\r\n"
                     : (cls & k11)      ? "(#CF)       Manual-feed timeout = Disable(Default)\r\n"
                                        : nullptr);
    if (f.Has({0xD0})) {
        const std::uint8_t b = f.B(0xD0);
        // Bits 3 and 4 select the kind of multifeed check: 0x08 is ultrasonic only, 0x10 goes to
        // the length text, both together go to the full text, and neither means None.
        switch (b & 0x18) {
            case 0x08:
                // The default mark needs the whole byte to be 8. A value such as 0x09 selects the
                // same mode but is printed without it.
                f.Text(b == 8 ? "(#D0)       MF Setting = Check Overlapping(Ultrasonic) (Default)\r\n"
                              : "(#D0)       MF Setting = Check Overlapping(Ultrasonic)\r\n");
                break;
            case 0x10: f.MfLength(0xD0, "(#D0)       MF Setting = "); break;
            case 0x18: f.MfFull(0xD0, "(#D0)       MF Setting = "); break;
            default: f.Text("(#D0)       MF Setting = None\r\n");
        }
    }
    f.Bit(0xD2, 0x02, "(#D2)       Pre-Pick = NO\r\n", "(#D2)       Pre-Pick = YES(Default)\r\n");
    // The flatbed dropout colour shares 0xD2 with the Pre-Pick bit above. Layout A keeps it in a
    // byte of its own and passes 0 where this call passes 4.
    if (fb) f.DropoutFb(0xD2, 4, "(#D2)       Dropout color");
    f.DropoutAdf(0xD3, "(#D3)       Dropout color");
    if (fb) f.PageEdge(0xD6, 0xD7, "(#D6,D7)    Page Edge Filler(FB)  TOP = 0mm, Bottom = 0mm, Left = 0mm, Right = 0mm (Default)\r\n", "(#D6,D7)    Page Edge Filler(FB)  TOP = %dmm, Bottom = %dmm, Left = %dmm, Right = %dmm\r\n");
    f.PageEdge(0xD8, 0xD9, "(#D8,D9)    Page Edge Filler(ADF) TOP = 0mm, Bottom = 0mm, Left = 0mm, Right = 0mm (Default)\r\n", "(#D8,D9)    Page Edge Filler(ADF) TOP = %dmm, Bottom = %dmm, Left = %dmm, Right = %dmm\r\n");
    f.UserMagnification(0xDA, "(#DA)       USER Magnification ADF SUB = +0.0(Default)\r\n", "(#DA)       USER Magnification ADF SUB = +%1.1f\r\n", "(#DA)       USER Magnification ADF SUB = -%1.1f\r\n", 0x3F);
    if (fb) f.UserMagnification(0xDB, "(#DB)       USER Magnification FB  SUB = +0.0(Default)\r\n", "(#DB)       USER Magnification FB  SUB = +%1.1f\r\n", "(#DB)       USER Magnification FB  SUB = -%1.1f\r\n", 0x3F);
    f.UserOffset(0xDC, "(#DC)       USER OFFSET ADF-Front MAIN = ", true, true);
    f.UserOffset(0xDD, "(#DD)       USER OFFSET ADF-Back  MAIN = ", true, true);
    if (fb) f.UserOffset(0xDE, "(#DE)       USER OFFSET FB        MAIN = ", true, true);
    f.PowerSaving(0x148, "(#148)      Power saving = ", "(#148)      Power saving = 15 minutes(default)\r\n");
    if (cls & k21) {
        if (f.Has({0x161})) {
            const std::uint8_t b = f.B(0x161);
            // The table has an entry for each value of the two low bits, so the masked index
            // cannot leave it. Bit 3 is tested first and overrides the level: 0x02 reads as High,
            // 0x0A as Disable.
            static const char* const kLevel[4] = {"(#161)      Paper Protection Enable(Detection level Normal) (Default)\r\n",
                                                  "(#161)      Paper Protection Enable(Detection level Low)\r\n",
                                                  "(#161)      Paper Protection Enable(Detection level High)\r\n",
                                                  "(#161)      Paper Protection Enable(Detection level ??]\r\n"};
            f.Text((b & 8) ? "(#161)      Paper Protection Disable\r\n" : kLevel[b & 3]);
        }
        if (f.Has({0x162}))
            f.Text(f.B(0x162) == 9 ? "(#162)      Staple Disable(Default)\r\n" : "(#162)      Staple is un-supporting. Not Change!!!\r\n");
        if (f.Has({0x167})) {
            // Entry 0 is a null placeholder that lets the stored number be used as the index. The
            // range test below keeps it from being printed.
            static const char* const kLanguage[9] = {nullptr, "Japanese", "English", "French", "German", "Italian",
                                                     "Spanish", "Russian", "Chinese(simplified Chinese character)"};
            const int n = f.B(0x167) & 0x0F;
            f.Text("(#167)      Language = ");
            // The mask lets through 0 to 15 but the table ends at 8, so 0 and 9 to 15 fall back to
            // the default text. A stored 2 prints English without the default mark.
            f.Text(n >= 1 && n <= 8 ? kLanguage[n] : "English(Default)");
            f.Text("\r\n");
        }
    }
}

}  // namespace eeprom_layout_b_detail

// Follows the same sequence as layout A, with three additions: gradation lines between the two
// value tables, imprinter ink lines at the end of the counters, and an interval counter after the
// error counts.
void FormatEepromFieldsB(const char* model, const std::uint8_t* image, std::size_t size, std::string& text) {
    using namespace eeprom_layout_b_detail;
    const ModelClass mc = EepromClassB(model);
    const Show cls = ClassBit(mc.cls);
    FieldText f(image, size, text, cls, mc.flatbed);
    f.ValuesHeader();
    f.Rows(kValues, std::size(kValues));
    // Only these two classes show the gradation bytes. For the others the two value tables follow
    // each other directly.
    if (cls & (k1 | k21))
        for (const Gradation& g : kGradations) GradationLines(f, g);
    f.Rows(kLateValues, std::size(kLateValues));

    f.CountersHeader();
    // The page totals have one form for all classes here. With 2 in the word, 5 in 0x26 and 3 in
    // 0x2A the result is 3 + (2 * 50 + 5) * 10 = 1053 pages.
    f.Counter(kAll, {0x26, 0x2A, 0x2E, 0x2F}, f.B(0x2A) + (f.W(0x2E) * 50 + f.B(0x26)) * 10,
              "%8d: (#2F/2E,26,2A) Total Page Counter(ADF)\r\n", "%8d: (#2F/2E,26,2A) 総読み取り枚数（ＡＤＦ）\r\n");
    f.Counter(kAll | kFbOnly, {0x27, 0x2B, 0x2C, 0x2D}, f.B(0x2B) + (f.W(0x2C) * 50 + f.B(0x27)) * 10,
              "%8d: (#2D/2C,27,2B) Total Page Counter(FB)\r\n", "%8d: (#2D/2C,27,2B) 総読み取り枚数（ＦＢ）\r\n");
    // Both bytes are checked here, so the calls below can list 0x31 alone.
    if (f.Has({0x30, 0x31})) {
        // The top bit of 0x31 is the message setting and not part of the count, so it is taken off
        // before the sum. 0x31 = 0x81 and 0x30 = 0x02 give (1 * 256 + 2) * 50 = 12900 with the
        // message text; 0x01 and 0x02 give the same number with the other text.
        if (f.B(0x31) & 0x80)
            f.Counter(kAll, {0x31}, ((f.B(0x31) - 0x80) * 256 + f.B(0x30)) * 50,
                      "%8d: (#31/30) Cycle Counter after cleaning(message display exists)\r\n",
                      "%8d: (#31/30) 清掃後の読み取り枚数（清掃要求メッセージ出力設定あり）\r\n");
        else
            f.Counter(kAll, {0x31}, (f.B(0x31) * 256 + f.B(0x30)) * 50,
                      "%8d: (#31/30) Cycle Counter after cleaning(No message display)\r\n",
                      "%8d: (#31/30) 清掃後の読み取り枚数（清掃要求メッセージ出力設定なし）\r\n");
    }
    // The part counters are two-byte numbers in units of 500 pages. The largest, 65535 * 500 =
    // 32767500, still fits the eight columns of the format.
    f.Counter(kAll, {0x3C, 0x3D}, f.W(0x3C) * 500, "%8d: (#3D/3C) Pick Roller Counter\r\n", "%8d: (#3D/3C) ページカウンタ（ピックローラ）\r\n");
    f.Counter(kAll, {0x3E, 0x3F}, f.W(0x3E) * 500, "%8d: (#3F/3E) Brake Roller Counter\r\n", "%8d: (#3F/3E) ページカウンタ（ブレーキローラ）\r\n");
    f.Counter(k1, {0x40, 0x41}, f.W(0x40) * 500, "%8d: (#41/40) Pad Counter\r\n", "%8d: (#41/40) ページカウンタ（パッド）\r\n");
    f.Counter(k1, {0x42, 0x43}, f.W(0x42) * 500, "%8d: (#43/42) Lamp-Fromt Counter\r\n", "%8d: (#43/42) ページカウンタ（ランプ表）\r\n");
    f.Counter(k1, {0x44, 0x45}, f.W(0x44) * 500, "%8d: (#45/44) Lamp-Back Counter\r\n", "%8d: (#45/44) ページカウンタ（ランプ裏）\r\n");
    f.Counter(k1 | k21, {0x46, 0x47}, f.W(0x46) * 500, "%8d: (#47/46) Separator Roller Counter\r\n", "%8d: (#47/46) ページカウンタ（セパレーターローラ）\r\n");
    f.Counter(k1 | k21, {0x7A, 0x7B}, f.W(0x7A) * 500, "%8d: (#7B/7A) Assist Roller Counter\r\n", "%8d: (#7B/7A) ページカウンタ（アシストローラ）\r\n");
    f.Counter(k21, {0x16C, 0x16D}, f.W(0x16C) * 500, "%8d: (#16D/16C) Feed Roller Counter\r\n", "%8d: (#16D/16C) ページカウンタ（フィードローラ）\r\n");
    f.Counter(k21, {0x17E, 0x17F}, f.W(0x17E) * 500, "%8d: (#17F/17E) Electromagnetic clutch Roller Counter\r\n", "%8d: (#17F/17E) ページカウンタ（電磁クラッチ）\r\n");
    for (const Ink& ink : kInks) {
        if (!(cls & ink.show) || !f.Has({ink.at})) continue;
        const std::uint8_t b = f.B(ink.at);
        // Zero stands for an imprinter that is not connected, so a level of 0% is never printed.
        if (b == 0) f.Printf(f.L(ink.absent, ink.absentJa));
        else f.Printf(f.L(ink.level, ink.levelJa), b);
    }

    // For k0 the whole block is left out, its header included.
    if (cls & (k1 | k11 | k21)) {
        f.ErrorCountersHeader();
        f.Rows(kErrors, std::size(kErrors));
        if ((cls & k21) && f.Has({0x1D4, 0x1D5})) {
            // The top bit of 0x1D5 tells whether the roller's standard value has been calculated,
            // and the other seven bits are the high part of the counter. 0x1D5 = 0x83 and 0x1D4 =
            // 0x10 give 3 * 256 + 16 = 784 with the adjusted text.
            const int value = (f.B(0x1D5) & 0x7F) * 256 + f.B(0x1D4);
            if (f.B(0x1D5) & 0x80)
                f.Printf(f.L("%8d: (#1D5,1D4) Data acquisition interval counter for revision\r\n                     Roller adjustment(standard value calculated)\r\n",
                             "%8d: (#1D5,1D4) 補正用データ取得インターバルカウンタ\r\n                     ローラ調整済（基準値算出済）\r\n"),
                         value);
            else
                f.Printf(f.L("%8d: (#1D5,1D4) Data acquisition interval counter for revision\r\n                     Roller non-adjustment(standard value non-calculation)\r\n",
                             "%8d: (#1D5,1D4) 補正用データ取得インターバルカウンタ\r\n                     ローラ未調整（基準値未算出）\r\n"),
                         value);
        }
    }
    f.SettingsHeader();
    Settings(f, cls, mc.flatbed);
    // Nothing may be written after this call, because the damaged note for a short image has to
    // close the text.
    f.Finish();
}

}  // namespace fwlogtool
