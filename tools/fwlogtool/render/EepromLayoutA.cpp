// Layout A: the production document scanners of the first family.
#include "tools/fwlogtool/render/EepromFields.h"
#include "tools/fwlogtool/render/EepromModels.h"
#include "tools/fwlogtool/render/FieldText.h"

#include <iterator>

namespace fwlogtool {

namespace eeprom_layout_a_detail {

using namespace fields;

// Class bits of this layout.
constexpr Show k4 = 1, k3 = 2, k2 = 4, k1 = 8, k12 = 16, k11 = 32, k22 = 64, k21 = 128, k0 = 256;
constexpr Show kAll = kAllClasses;
// kFbOnly is added to the class bits and does not replace them, so a flatbed row still names the
// classes it belongs to.
constexpr Show kFB = kAll | kFbOnly;

// Each row gives an address, the classes that show it, a rule for the value, a scale and the text.
// The scale and the format go together: 0.05 is paired with two decimals and 0.1 with one, so
// change them as a pair. The rear end offsets at 0x4A and 0x4B belong to classes 0x22 and 0x21
// only.
const ValueRow kValues[] = {
    {0x00, 0, kFB, Rule::kSM, 0, "  +%3d: (#000) OFFSET FB MAIN\r\n"},
    {0x01, 0, kFB, Rule::kSM, 0, "  +%3d: (#001) OFFSET FB SUB\r\n"},
    {0x02, 0, kAll, Rule::kSM, 0, "  +%3d: (#002) OFFSET ADF-Front MAIN\r\n"},
    {0x03, 0, kAll, Rule::kSM, 0, "  +%3d: (#003) OFFSET ADF-Front SUB\r\n"},
    {0x07, 0, kAll, Rule::kSM, 0, "  +%3d: (#007) OFFSET ADF-Back MAIN\r\n"},
    {0x08, 0, kAll, Rule::kSM, 0, "  +%3d: (#008) OFFSET ADF-Back SUB\r\n"},
    {0x4A, 0, k22 | k21, Rule::kSM, 0, "  +%3d: (#074) OFFSET ADF(Rear end) MAIN\r\n"},
    {0x4B, 0, k22 | k21, Rule::kSM, 0, "  +%3d: (#075) OFFSET ADF(Rear end) SUB\r\n"},
    {0x0A, 0, kAll, Rule::kMG1, 0.05, "+%4.2f%%: (#00A) Magnification ADF SUB\r\n"},
    {0x0B, 0, kFB, Rule::kMG1, 0.05, "+%4.2f%%: (#00B) Magnification FB SUB\r\n"},
    {0x0C, 0, kAll, Rule::kMG1, 0.1, "+%4.1f%%: (#00C) Magnification ADF-Front MAIN\r\n"},
    {0x0D, 0, kFB, Rule::kMG1, 0.1, "+%4.1f%%: (#00D) Magnification FB MAIN\r\n"},
    {0x0E, 0, kAll, Rule::kMG1, 0.1, "+%4.1f%%: (#00E) Magnification ADF-Back MAIN\r\n"},
    {0x09, 0, kAll, Rule::kU, 0, "%2ddegC: (#009) Temperature of thermistor when sub-scanning magnification is adjusted.\r\n"},
    {0x90, 0, kFB, Rule::kSM, 0, "  +%3d: (#090) FB-BW White adjustment value(R)\r\n"},
    {0x91, 0, kFB, Rule::kSM, 0, "  +%3d: (#091) FB-BW White adjustment value(G)\r\n"},
    {0x92, 0, kFB, Rule::kSM, 0, "  +%3d: (#092) FB-BW White adjustment value(B)\r\n"},
    {0x93, 0, kFB, Rule::kSM, 0, "  +%3d: (#093) FB-Color White adjustment value(R)\r\n"},
    {0x94, 0, kFB, Rule::kSM, 0, "  +%3d: (#094) FB-Color White adjustment value(G)\r\n"},
    {0x95, 0, kFB, Rule::kSM, 0, "  +%3d: (#095) FB-Color White adjustment value(B)\r\n"},
    {0xA0, 0, kAll, Rule::kSM, 0, "  +%3d: (#0A0) ADF-Front-BW White adjustment value(R)\r\n"},
    {0xA1, 0, kAll, Rule::kSM, 0, "  +%3d: (#0A1) ADF-Front-BW White adjustment value(G)\r\n"},
    {0xA2, 0, kAll, Rule::kSM, 0, "  +%3d: (#0A2) ADF-Front-BW White adjustment value(B)\r\n"},
    {0xA3, 0, kAll, Rule::kSM, 0, "  +%3d: (#0A3) ADF-Front-Color White adjustment value(R)\r\n"},
    {0xA4, 0, kAll, Rule::kSM, 0, "  +%3d: (#0A4) ADF-Front-Color White adjustment value(G)\r\n"},
    {0xA5, 0, kAll, Rule::kSM, 0, "  +%3d: (#0A5) ADF-Front-Color White adjustment value(B)\r\n"},
    {0xB0, 0, kAll, Rule::kSM, 0, "  +%3d: (#0B0) ADF-Back-BW White adjustment value(R)\r\n"},
    {0xB1, 0, kAll, Rule::kSM, 0, "  +%3d: (#0B1) ADF-Back-BW White adjustment value(G)\r\n"},
    {0xB2, 0, kAll, Rule::kSM, 0, "  +%3d: (#0B2) ADF-Back-BW White adjustment value(B)\r\n"},
    {0xB3, 0, kAll, Rule::kSM, 0, "  +%3d: (#0B3) ADF-Back-Color White adjustment value(R)\r\n"},
    {0xB4, 0, kAll, Rule::kSM, 0, "  +%3d: (#0B4) ADF-Back-Color White adjustment value(G)\r\n"},
    {0xB5, 0, kAll, Rule::kSM, 0, "  +%3d: (#0B5) ADF-Back-Color White adjustment value(B)\r\n"},
};

// Plain one-byte counts with an English and a Japanese text. Most rows apply to all classes; the
// switch background count leaves out classes 0x22 and 0x21, and the two electromagnetic clutch
// counts are for class 2 alone.
const ValueRow kErrors[] = {
    {0x56, 0, kAll, Rule::kU, 0, "%3d: (#56) ADF-Front Optical error outbreak number of times\r\n", "%3d: (#56) 光学系（表）異常回数\r\n"},
    {0x57, 0, kAll, Rule::kU, 0, "%3d: (#57) ADF-Back Optical error outbreak number of times\r\n", "%3d: (#57) 光学系（裏）異常回数\r\n"},
    {0x58, 0, kAll, Rule::kU, 0, "%3d: (#58) Feed error outbreak number of times\r\n", "%3d: (#58) ＦＢ駆動系異常回数\r\n"},
    {0x59, 0, kFB, Rule::kU, 0, "%3d: (#59) FB Optical error outbreak number of times\r\n", "%3d: (#59) 光学系（ＦＢ）異常回数\r\n"},
    {0x5A, 0, kAll, Rule::kU, 0, "%3d: (#5A) Motor error outbreak number of times\r\n", "%3d: (#5A) モータ系異常回数\r\n"},
    {0x5C, 0, kAll, Rule::kU, 0, "%3d: (#5C) Image transfer error outbreak number of times\r\n", "%3d: (#5C) イメージ転送異常回数\r\n"},
    {0x5D, 0, kAll, Rule::kU, 0, "%3d: (#5D) Memory error outbreak number of times\r\n", "%3d: (#5D) メモリ異常回数\r\n"},
    {0x5E, 0, kAll, Rule::kU, 0, "%3d: (#5E) SCSI error outbreak number of times\r\n", "%3d: (#5E) ＳＣＳＩ系異常回数\r\n"},
    {0x5F, 0, kAll, Rule::kU, 0, "%3d: (#5F) Imprinter error outbreak number of times\r\n", "%3d: (#5F) インプリンタ異常回数\r\n"},
    {0x75, 0, kAll & ~(k22 | k21), Rule::kU, 0, "%3d: (#75) Switch background error outbreak number of times\r\n", "%3d: (#75) 裏当て切替え異常回数\r\n"},
    {0xEC, 0, kAll, Rule::kU, 0, "%3d: (#EC) Background motor abnormality feeding outbreak number of times\r\n", "%3d: (#EC) 裏当てモータ異常給電回数\r\n"},
    {0xED, 0, kAll, Rule::kU, 0, "%3d: (#ED) Power supply cutting outbreak number of times after background motor abnormality feeding\r\n", "%3d: (#ED) 裏当てモータ異常給電後の装置電源切断回数\r\n"},
    {0xEE, 0, k2, Rule::kU, 0, "%3d: (#EE) Electromagnetic clutch abnormality feeding outbreak number of times\r\n", "%3d: (#EE) 電磁クラッチ異常給電回数\r\n"},
    {0xEF, 0, k2, Rule::kU, 0, "%3d: (#EF) Power supply cutting outbreak number of times after electromagnetic clutch abnormality feeding\r\n", "%3d: (#EF) 電磁クラッチ異常給電後の装置電源切断回数\r\n"},
};

// Translates a class number into its single mask bit. The numbers cannot serve as masks
// themselves: class 3 used as a mask would select the bits of k4 and k3 together. The two-digit
// classes are hexadecimal, so 0x12 is 18, and a number not listed falls to k0.
Show ClassBit(int cls) {
    switch (cls) {
        case 4: return k4;
        case 3: return k3;
        case 2: return k2;
        case 1: return k1;
        case 0x12: return k12;
        case 0x11: return k11;
        case 0x22: return k22;
        case 0x21: return k21;
        default: return k0;
    }
}

}  // namespace eeprom_layout_a_detail

// Builds the text in four blocks through one FieldText: adjustment values, page counters, error
// counters and settings. The class bit decides which lines a model gets, and the flatbed flag is a
// separate condition on top of it. The blocks are written straight into the report, so the order
// of the calls is the order of the text.
void FormatEepromFieldsA(const char* model, const std::uint8_t* image, std::size_t size, std::string& text) {
    using namespace eeprom_layout_a_detail;
    const ModelClass mc = EepromClassA(model);
    FieldText f(image, size, text, ClassBit(mc.cls), mc.flatbed);
    const bool fb = mc.flatbed;
    const Show cls = ClassBit(mc.cls);
    f.ValuesHeader();
    f.Rows(kValues, std::size(kValues));
    // This byte is handled outside the table because two of its values are not temperatures. 0xFE
    // prints asterisks and says that no correction is made, 0xFF prints as 0, and the rest print
    // as they are, so 0x19 gives 25degC. Classes outside 1 to 4 get no line.
    if ((cls & (k4 | k3 | k2 | k1)) && f.Has({0x05})) {
        const std::uint8_t t = f.B(0x05);
        if (t == 0xFE) f.Text("**degC: (#005) Temperature of thermistor when ADF white is adjusted. (The temperature is not corrected.)\r\n");
        else if (t == 0xFF) f.Text(" 0degC: (#005) Temperature of thermistor when ADF white is adjusted\r\n");
        else f.Printf("%2ddegC: (#005) Temperature of thermistor when ADF white is adjusted\r\n", t);
    }

    f.CountersHeader();
    // The word counts blocks of 500 pages and the byte counts tens. With a word of 3 and a byte of
    // 7 the total is (3 * 50 + 7) * 10 = 1570 pages. Both sums are made before a Counter call sees
    // its address list, so each list has to name every byte its sum uses.
    const std::uint32_t adf = (f.W(0x2E) * 50 + f.B(0x26)) * 10, flat = (f.W(0x2C) * 50 + f.B(0x27)) * 10;
    // These classes have a total that moves in steps of ten. The others add a byte of single pages
    // from 0x126 or 0x127, so 1570 with 4 in that byte becomes 1574. The masks below are
    // complements within kAll, which gives a class one form of each total and not both.
    const Show plain = k2 | k12 | k21;
    f.Counter(plain, {0x26, 0x2E, 0x2F}, adf, "%8d: (#2F/2E,26) Total Page Counter(ADF)\r\n", "%8d: (#2F/2E,26) 総読み取り枚数（ＡＤＦ）\r\n");
    f.Counter(plain | kFbOnly, {0x27, 0x2C, 0x2D}, flat, "%8d: (#2D/2C,27) Total Page Counter(FB)\r\n", "%8d: (#2D/2C,27) 総読み取り枚数（ＦＢ）\r\n");
    f.Counter(kAll & ~plain, {0x26, 0x2E, 0x2F, 0x126}, f.B(0x126) + adf, "%8d: (#2F/2E,26,126) Total Page Counter(ADF)\r\n", "%8d: (#2F/2E,26,126) 総読み取り枚数（ＡＤＦ）\r\n");
    f.Counter((kAll & ~plain) | kFbOnly, {0x27, 0x2C, 0x2D, 0x127}, f.B(0x127) + flat, "%8d: (#2D/2C,27,127) Total Page Counter(FB)\r\n", "%8d: (#2D/2C,27,127) 総読み取り枚数（ＦＢ）\r\n");
    // The roller counters are stored in units of 500 pages, so a stored 12 is shown as 6000.
    f.Counter(kAll, {0x7C, 0x7D}, f.W(0x7C) * 500, "%8d: (#7D/7C) Brake Roller Counter\r\n", "%8d: (#7D/7C) ページカウンタ（ブレーキローラ）\r\n");
    f.Counter(kAll, {0x3C, 0x3D}, f.W(0x3C) * 500, "%8d: (#3D/3C) Pick Roller Counter\r\n", "%8d: (#3D/3C) ページカウンタ（ピックローラ）\r\n");

    f.ErrorCountersHeader();
    f.Rows(kErrors, std::size(kErrors));

    f.SettingsHeader();
    // The classes that have the roller alarms, the dropout colours, the feed retries and the paper
    // protection settings. The same test is used three times below because lines for other classes
    // come in between.
    const Show main3 = k4 | k3 | k22;
    const bool m3 = (cls & main3) != 0;
    if (f.Has({0x16}) && f.B(0x16)) f.Text("(#16)       Emulation!!!");
    f.MfFull(0x1D, "(#1D)       MF Setting = ");
    if (fb) f.PageEdge(0x1B, 0x1C, "(#1B,1C)    Page Edge Filler(FB)  TOP = 0mm, Bottom = 0mm, Left = 0mm, Right = 0mm (Default)\r\n", "(#1B,1C)    Page Edge Filler(FB)  TOP = %dmm, Bottom = %dmm, Left = %dmm, Right = %dmm\r\n");
    f.PageEdge(0x2B, 0x32, "(#2B,32)    Page Edge Filler(ADF) TOP = 0mm, Bottom = 0mm, Left = 0mm, Right = 0mm (Default)\r\n", "(#2B,32)    Page Edge Filler(ADF) TOP = %dmm, Bottom = %dmm, Left = %dmm, Right = %dmm\r\n");
    if (m3) {
        // The format supplies the last four zeros itself, so its argument is in units of ten
        // thousand: 20 prints as 200,000.
        f.LifeAlarm(0x29, "(#29)       Life Counter Alarm Setting(Pick Rollers)  = 200,000 paper(default)\r\n", "(#29)       Life Counter Alarm Setting(Pick Rollers)  = %2d0,000 paper\r\n");
        f.LifeAlarm(0x2A, "(#2A)       Life Counter Alarm Setting(Brake Rollers) = 200,000 paper(default)\r\n", "(#2A)       Life Counter Alarm Setting(Brake Rollers) = %2d0,000 paper\r\n");
        f.Bit(0x34, 0x10, "(#34)       Pre-Pick = NO\r\n", "(#34)       Pre-Pick = YES(Default)\r\n");
    }
    f.UserOffset(0x35, "(#35)       USER OFFSET ADF-Front MAIN = ", true, false);
    f.UserOffset(0x36, "(#36)       USER OFFSET ADF-Back  MAIN = ", true, false);
    // One address with two meanings. Classes 0x22 and 0x21 keep the rear end offset here, and the
    // flatbed offset is shown only for other classes. The class test therefore comes first, and a
    // model of those two classes gets the rear end line even when its flatbed flag is set.
    if (cls & (k22 | k21)) f.UserOffset(0x37, "(#37)       USER OFFSET(Rear end) MAIN = ", true, false);
    else if (fb) f.UserOffset(0x37, "(#37)       USER OFFSET FB        MAIN = ", true, false);
    f.UserMagnification(0x38, "(#38)       USER Magnification ADF SUB = +0.0(Default)\r\n", "(#38)       USER Magnification ADF SUB = +%1.1f\r\n", "(#38)       USER Magnification ADF SUB = -%1.1f\r\n", 0x1F);
    if (fb) f.UserMagnification(0x39, "(#39)       USER Magnification FB  SUB = +0.0(Default)\r\n", "(#39)       USER Magnification FB  SUB = +%1.1f\r\n", "(#39)       USER Magnification FB  SUB = -%1.1f\r\n", 0x1F);
    f.PowerSaving(0x40, "(#40)       Power saving = ", "(#40)       Power saving = 14 minutes(default)\r\n");
    // The century is fixed in the format and the stored year fills two digits, so a 7 prints as
    // 2007.
    f.Date(0x53, "(#53-55)    Date of shipment = 20%02d/%02d/%02d\r\n");
    f.Date(0x60, "(#60-62)    Scanner use start date = 20%02d/%02d/%02d\r\n");
    f.Serial("(#64-66)    Serial number = %d\r\n");
    f.Specification();
    f.Country("(#7E)       Country code = ");
    // The first pair is the address and the bit that tells an enabled area from a disabled one;
    // the next two are the start and end addresses. Class 0x21 gets no such line.
    if (!(cls & k21))
        f.MultifeedArea(0xE0, 0x80, 0xE1, 0xE3, "(#E3=0x00)  Multifeed detection is all of area.(Default)\r\n",
                        "(#E0,E1,E3) Document check enable area specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n",
                        "(#E0,E1,E3) Document check disable area specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n");
    // Only class 3 reads this byte, and a value other than 1 or 2 prints nothing.
    if ((cls & k3) && f.Has({0x111})) {
        if (f.B(0x111) == 1) f.Text("(#111)      T-Model\r\n");
        else if (f.B(0x111) == 2) f.Text("(#111)      LA-Model\r\n");
    }
    if (m3) {
        f.DropoutAdf(0x142, "(#142)      Dropout color");
        if (fb) f.DropoutFb(0x143, 0, "(#143)      Dropout color");
        f.IntelligentMultifeed(0x148, "(#148)      Intelligent Multifeed Function = ");
        // The default wording depends on the class: 3 times for class 0x22, 7 times for the other
        // two classes that reach this block.
        f.FeedRetries(0x149, "(#149)      Number of paper feeding retries = ",
                      (cls & k22) ? "(#149)      Number of paper feeding retries = 3 times(default)\r\n"
                                  : "(#149)      Number of paper feeding retries = 7 times(default)\r\n",
                      12);
    }
    if (cls & k4) f.Bit(0x150, 0x80, "(#150)      Thick card transportation = Enable\r\n", "(#150)      Thick card transportation = Disable(Default)\r\n");
    if (m3) {
        // Bit 1 of 0x151 switches the protection off and wins over the level. When it is clear,
        // the two low bits of 0x159 give the level: 0 is Normal, 1 is Low, and both 2 and 3 read
        // as High. Both addresses must be present even for the disabled text.
        if (f.Has({0x151, 0x159})) {
            if (f.B(0x151) & 2) f.Text("(#151)      Paper Protection Disable\r\n");
            else {
                const int level = f.B(0x159) & 3;
                f.Text(level == 0   ? "(#151,159)  Paper Protection Enable(Detection level Normal) (Default)\r\n"
                       : level == 1 ? "(#151,159)  Paper Protection Enable(Detection level Low)\r\n"
                                    : "(#151,159)  Paper Protection Enable(Detection level High)\r\n");
            }
        }
        f.Bit(0x152, 0x80, "(#152)      Boundary at the time of the automatic paper size detection = Optimization(Default)\r\n",
              "(#152)      Boundary at the time of the automatic paper size detection = Cutting off\r\n");
        f.ManualTimeout4(0x158, "(#158)      Manual-feed timeout = ", "(#158)      Manual-feed timeout = Disable(Default)\r\n");
    }
    // This call must stay last, since it ends the text with the damaged note when rows were left
    // out for a short image.
    f.Finish();
}

}  // namespace fwlogtool
