// Layout D: the newer scanners of the fourth family (32-bit big-endian
// counters, settable life-counter alarms).
#include "tools/fwlogtool/render/EepromFields.h"
#include "tools/fwlogtool/render/EepromModels.h"
#include "tools/fwlogtool/render/FieldText.h"

#include <iterator>

namespace fwlogtool {

namespace eeprom_layout_d_detail {

using namespace fields;

constexpr Show k1 = 1, k2 = 2, k3 = 4, k0 = 8;
constexpr Show kAll = kAllClasses;
constexpr Show kFB = kAll | kFbOnly;

const ValueRow kValues[] = {
    {0x00, 0, kFB, Rule::kSM, 0, "   +%3d: (#00) OFFSET FB MAIN\r\n"},
    {0x01, 0, kFB, Rule::kSM, 0, "   +%3d: (#01) OFFSET FB SUB\r\n"},
    {0x02, 0, kAll, Rule::kSM, 0, "   +%3d: (#02) OFFSET ADF-Front MAIN\r\n"},
    {0x03, 0, kAll, Rule::kSM, 0, "   +%3d: (#03) OFFSET ADF-Front SUB\r\n"},
    {0x04, 0, kAll, Rule::kSM, 0, "   +%3d: (#04) OFFSET ADF-Back MAIN\r\n"},
    {0x05, 0, kAll, Rule::kSM, 0, "   +%3d: (#05) OFFSET ADF-Back SUB\r\n"},
    {0x07, 0, kAll, Rule::kMG2, 0, " +%3.2f%%: (#07) Magnification ADF SUB\r\n"},
    {0x08, 0, kAll, Rule::kMG2, 0, " +%3.2f%%: (#08) Magnification ADF-Front MAIN\r\n"},
    {0x09, 0, kAll, Rule::kMG2, 0, " +%3.2f%%: (#09) Magnification ADF-Back MAIN\r\n"},
    {0x0A, 0, kAll, Rule::kMG2, 0, " +%3.2f%%: (#0A) Magnification ADF-TOP SUB\r\n"},
    {0x0C, 0, kFB, Rule::kMG2, 0, " +%3.2f%%: (#0C) Magnification FB MAIN\r\n"},
    {0x0D, 0, kFB, Rule::kMG2, 0, " +%3.2f%%: (#0D) Magnification FB SUB\r\n"},
    {0x0E, 0x3E, kAll, Rule::kXW, 0, "   0x%02X: (#0E,3E) ADF-Front(R) White adjustment value(Extended Up)\r\n"},
    {0x0F, 0x3F, kAll, Rule::kXW, 0, "   0x%02X: (#0F,3F) ADF-Front(G) White adjustment value(Extended Up)\r\n"},
    {0x10, 0x40, kAll, Rule::kXW, 0, "   0x%02X: (#10,40) ADF-Front(B) White adjustment value(Extended Up)\r\n"},
    {0x11, 0x41, kAll, Rule::kXW, 0, "   0x%02X: (#11,41) ADF-Back(R)  White adjustment value(Extended Up)\r\n"},
    {0x12, 0x42, kAll, Rule::kXW, 0, "   0x%02X: (#12,42) ADF-Back(G)  White adjustment value(Extended Up)\r\n"},
    {0x13, 0x43, kAll, Rule::kXW, 0, "   0x%02X: (#13,43) ADF-Back(B)  White adjustment value(Extended Up)\r\n"},
    {0x32, 0x3B, kFB, Rule::kXW, 0, "   0x%02X: (#32,3B) FB(R)        White adjustment value(Extended Up)\r\n"},
    {0x33, 0x3C, kFB, Rule::kXW, 0, "   0x%02X: (#33,3C) FB(G)        White adjustment value(Extended Up)\r\n"},
    {0x34, 0x3D, kFB, Rule::kXW, 0, "   0x%02X: (#34,3D) FB(B)        White adjustment value(Extended Up)\r\n"},
    {0x1D, 0, kFB, Rule::kSM, 0, "   +%3d: (#01D) FB-BW        White adjustment value(R)\r\n"},
    {0x1E, 0, kFB, Rule::kSM, 0, "   +%3d: (#01E) FB-BW        White adjustment value(G)\r\n"},
    {0x1F, 0, kFB, Rule::kSM, 0, "   +%3d: (#01F) FB-BW        White adjustment value(B)\r\n"},
    {0x24, 0, kAll, Rule::kSM, 0, "   +%3d: (#024) ADF-Front-BW White adjustment value(R)\r\n"},
    {0x25, 0, kAll, Rule::kSM, 0, "   +%3d: (#025) ADF-Front-BW White adjustment value(G)\r\n"},
    {0x26, 0, kAll, Rule::kSM, 0, "   +%3d: (#026) ADF-Front-BW White adjustment value(B)\r\n"},
    {0x2B, 0, kAll, Rule::kSM, 0, "   +%3d: (#02B) ADF-Back-BW  White adjustment value(R)\r\n"},
    {0x2C, 0, kAll, Rule::kSM, 0, "   +%3d: (#02C) ADF-Back-BW  White adjustment value(G)\r\n"},
    {0x2D, 0, kAll, Rule::kSM, 0, "   +%3d: (#02D) ADF-Back-BW  White adjustment value(B)\r\n"},
    {0x15, 0, kAll, Rule::kU, 0, "    %3d: (#015) Brake power adjustment value(H)\r\n"},
    {0x16, 0, kAll, Rule::kU, 0, "    %3d: (#016) Brake power for adjustment(L)\r\n"},
    {0x19, 0, kAll, Rule::kU, 0, "    %3d: (#019) Forced black domain(Front-Left)\r\n"},
    {0x1A, 0, kAll, Rule::kU, 0, "    %3d: (#01A) Forced black domain(Front-Right)\r\n"},
    {0x1B, 0, kAll, Rule::kU, 0, "    %3d: (#01B) Forced black domain(Back-Left)\r\n"},
    {0x1C, 0, kAll, Rule::kU, 0, "    %3d: (#01C) Forced black domain(Back-Right)\r\n"},
    {0x20, 0, kFB, Rule::kSD, 0, "   +%3d: (#020) Density revision level(R) FB\r\n"},
    {0x21, 0, kFB, Rule::kSD, 0, "   +%3d: (#021) Density revision level(G) FB\r\n"},
    {0x22, 0, kFB, Rule::kSD, 0, "   +%3d: (#022) Density revision level(B) FB\r\n"},
    {0x23, 0, kFB, Rule::kSD, 0, "   +%3d: (#023) Density revision level(W) FB\r\n"},
    {0x27, 0, kAll, Rule::kSD, 0, "   +%3d: (#027) Density revision level(R) ADF-Front\r\n"},
    {0x28, 0, kAll, Rule::kSD, 0, "   +%3d: (#028) Density revision level(G) ADF-Front\r\n"},
    {0x29, 0, kAll, Rule::kSD, 0, "   +%3d: (#029) Density revision level(B) ADF-Front\r\n"},
    {0x2A, 0, kAll, Rule::kSD, 0, "   +%3d: (#02A) Density revision level(W) ADF-Front\r\n"},
    {0x2E, 0, kAll, Rule::kSD, 0, "   +%3d: (#02E) Density revision level(R) ADF-Back\r\n"},
    {0x2F, 0, kAll, Rule::kSD, 0, "   +%3d: (#02F) Density revision level(G) ADF-Back\r\n"},
    {0x30, 0, kAll, Rule::kSD, 0, "   +%3d: (#030) Density revision level(B) ADF-Back\r\n"},
    {0x31, 0, kAll, Rule::kSD, 0, "   +%3d: (#031) Density revision level(W) ADF-Back\r\n"},
    {0xDB, 0, kAll, Rule::kU, 0, " %2ddegC: (#0DB) Temperature of thermistor when ADF white is adjusted.\r\n"},
    {0xDD, 0, kAll, Rule::kU, 0, " %2ddegC: (#0DD) Temperature of thermistor when sub-scanning magnification is adjusted.\r\n"},
};

struct Counter32 {
    Show show;
    std::uint16_t at;
    const char* en;
    const char* ja;
};
const Counter32 kCounters[] = {
    {k0 | k2 | k3, 0x19C, "%8d: (#19C-19F) Total Page Counter(ADF)\r\n", "%8d: (#19C-19F) 総読み取り枚数（ＡＤＦ）\r\n"},
    {kFB, 0x1A4, "%8d: (#1A4-1A7) Total Page Counter(FB)\r\n", "%8d: (#1A4-1A7) 総読み取り枚数（ＦＢ）\r\n"},
    {kAll, 0x1A8, "%8d: (#1A8-1AB) Cycle Counter after cleaning\r\n", "%8d: (#1A8-1AB) 清掃後の読み取り枚数\r\n"},
    {k0, 0x180, "%8d: (#180-183) Feed Roller Counter\r\n", "%8d: (#180-183) ページカウンタ（フィードローラ）\r\n"},
    {k0, 0x184, "%8d: (#184-187) Pad Counter\r\n", "%8d: (#184-187) ページカウンタ（パッド）\r\n"},
    {k0, 0x188, "%8d: (#188-18B) Assist Roller Counter\r\n", "%8d: (#188-18B) ページカウンタ（アシストローラ）\r\n"},
    {k0, 0x18C, "%8d: (#18C-18F) Separator Roller Counter\r\n", "%8d: (#18C-18F) ページカウンタ（セパレーターローラ）\r\n"},
    {k0 | k3, 0x190, "%8d: (#190-193) Brake Roller Counter\r\n", "%8d: (#190-193) ページカウンタ（ブレーキローラ）\r\n"},
    {k0 | k2 | k3, 0x194, "%8d: (#194-197) Pick Roller Counter\r\n", "%8d: (#194-197) ページカウンタ（ピックローラ）\r\n"},
};

struct Alarm {
    std::uint16_t at;
    const char* name;
};
const Alarm kAlarms[] = {{0x1C0, "(#1C0-1C3)  Feed Roller Life Counter"}, {0x1C4, "(#1C4-1C7)  Pad Life Counter"},
                         {0x1C8, "(#1C8-1CB)  Assist Roller Life Counter"}, {0x1CC, "(#1CC-1CF)  Separator Roller Life Counter"},
                         {0x1D0, "(#1D0-1D3)  Brake Roller Life Counter"}, {0x1D4, "(#1D4-1D7)  Pick Roller Life Counter"},
                         {0x1D8, "(#1D8-1DB)  Cycle Counter after cleaning"}};

Show ClassBit(int cls) { return cls == 1 ? k1 : cls == 2 ? k2 : cls == 3 ? k3 : k0; }

void DriverMagnification(FieldText& f, std::size_t a, const char* plus, const char* minus) {
    if (f.Has({a})) f.Printf((f.B(a) & 0x80) ? minus : plus, (f.B(a) & 0x7F) * 0.1);
}

}  // namespace eeprom_layout_d_detail

void FormatEepromFieldsD(const char* model, const std::uint8_t* image, std::size_t size, std::string& text) {
    using namespace eeprom_layout_d_detail;
    const ModelClass mc = EepromClassD(model);
    const Show cls = ClassBit(mc.cls);
    const bool fb = mc.flatbed;
    FieldText f(image, size, text, cls, fb);
    f.ValuesHeader();
    f.Rows(kValues, std::size(kValues));

    f.CountersHeader();
    for (const Counter32& c : kCounters) f.Counter(c.show, {c.at, c.at + 3u}, f.BE32(c.at), c.en, c.ja);
    if ((cls & k3) && f.Has({0x19B})) {
        if (f.B(0x19B) == 0)
            f.Printf(f.L("       %%: (#19B) Post-Imprinter(Back) unconnected\r\n", "       %%: (#19B) ポストインプリンタ（裏）未接続\r\n"));
        else
            f.Printf(f.L("    %3d%%: (#19B) Post-Imprinter(Back) Ink residual quantity\r\n", "    %3d%%: (#19B) ポストインプリンタ（裏）インク残量\r\n"),
                     f.B(0x19B));
    }
    f.ErrorCountersHeader();
    f.Counter(kAll, {0x1F0}, f.B(0x1F0), "%3d: (#1F0) Flash Error outbreak number of times\r\n", "%3d: (#1F0) FLASH異常検出回数\r\n");

    f.SettingsHeader();
    f.Bit(0x14, 0x80, "(#14)       For domestic\r\n", "(#14)       For overseas\r\n");
    f.UserOffset(0x35, "(#35)       USER OFFSET ADF-Front MAIN = ", true, false);
    f.UserOffset(0x36, "(#36)       USER OFFSET ADF-Back  MAIN = ", true, false);
    if (fb) f.UserOffset(0x37, "(#37)       USER OFFSET FB        MAIN = ", true, false);
    f.UserMagnification(0x38, "(#38)       USER Magnification ADF SUB = +0.0(Default)\r\n", "(#38)       USER Magnification ADF SUB = +%1.1f\r\n", "(#38)       USER Magnification ADF SUB = -%1.1f\r\n", 0x1F);
    if (fb) {
        f.UserMagnification(0x39, "(#39)       USER Magnification FB  SUB = +0.0(Default)\r\n", "(#39)       USER Magnification FB  SUB = +%1.1f\r\n", "(#39)       USER Magnification FB  SUB = -%1.1f\r\n", 0x1F);
        DriverMagnification(f, 0x44, "(#44)       Driver Magnification FB MAIN = +%4.1f%%:\r\n", "(#44)       Driver Magnification FB MAIN = -%4.1f%%:\r\n");
        DriverMagnification(f, 0x45, "(#45)       USER Magnification FB MAIN  = +%4.1f%%:\r\n", "(#45)       USER Magnification FB MAIN  = -%4.1f%%:\r\n");
    }
    f.Date(0x53, "(#53-55)    Date of shipment = 20%02d/%02d/%02d\r\n");
    f.Date(0x60, "(#60-62)    Scanner use start date = 20%02d/%02d/%02d\r\n");
    f.Serial("(#64-66)    Serial number = %d\r\n");
    f.Specification();
    f.Country("(#7E)       Country code = ");
    f.CustomDropout(0xA6);
    f.PageEdge(0x107, 0x108, "(#107,108)  Page Edge Filler(ADF) TOP = 0mm, Bottom = 0mm, Left = 0mm, Right = 0mm (Default)\r\n", "(#107,108)  Page Edge Filler(ADF) TOP = %dmm, Bottom = %dmm, Left = %dmm, Right = %dmm\r\n");
    if (fb) f.PageEdge(0x109, 0x10A, "(#109,10A)  Page Edge Filler(FB)  TOP = 0mm, Bottom = 0mm, Left = 0mm, Right = 0mm (Default)\r\n", "(#109,10A)  Page Edge Filler(FB)  TOP = %dmm, Bottom = %dmm, Left = %dmm, Right = %dmm\r\n");
    f.FeedRetries(0x10E, "(#10E)      Number of paper feeding retries = ", "(#10E)      Number of paper feeding retries = default\r\n", 12);
    f.MfLength(0x10F, "(#10F)      MF Setting = ");
    f.MultifeedArea(0x11C, 0x40, 0x110, 0x116, "(#116=0x00) Multifeed detection is all of area.(Left US-Sensor) (Default)\r\n",
                    "(#11C,110,116) Document check enable area(Left US-Sensor) specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n",
                    "(#11C,110,116) Document check disable area(Left US-Sensor) specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n");
    f.MultifeedArea(0x11C, 0x20, 0x112, 0x118, "(#118=0x00) Multifeed detection is all of area.(Center US-Sensor) (Default)\r\n",
                    "(#11C,112,118) Document check enable area(Center US-Sensor) specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n",
                    "(#11C,112,118) Document check disable area(Center US-Sensor) specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n");
    f.MultifeedArea(0x11C, 0x10, 0x114, 0x11A, "(#11A=0x00) Multifeed detection is all of area.(Right US-Sensor) (Default)\r\n",
                    "(#11C,114,11A) Document check enable area(Right US-Sensor) specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n",
                    "(#11C,114,11A) Document check disable area(Right US-Sensor) specification for Multifeed Detection, Start = %dmm, End = %dmm\r\n");
    if (f.Has({0x11D})) {
        const std::uint8_t b = f.B(0x11D);
        f.Text(b == 0   ? "(#11D)      Overscan = 16mm(Default)\r\n"
               : b == 2 ? "(#11D)      Overscan = Edge + 10mm\r\n"
               : b == 3 ? "(#11D)      Overscan = Edge + 15mm\r\n"
               : b == 4 ? "(#11D)      Overscan = Edge + 20mm\r\n"
                        : "(#11D)      Overscan = ???mm\r\n");
    }
    f.Bit(0x11E, 0x01, "(#11E)      Soft-Pick = Enable(Default)\r\n", "(#11E)      Soft-Pick = Disable\r\n");
    if (f.Has({0x121, 0x122})) {
        if (f.B(0x121) & 2) f.Text("(#121)      Paper Protection Disable\r\n");
        else {
            const int level = f.B(0x122) & 3;
            f.Text(level == 0   ? "(#121,122)  Paper Protection Enable(Detection level Normal) (Default)\r\n"
                   : level == 1 ? "(#121,122)  Paper Protection Enable(Detection level Low)\r\n"
                                : "(#121,122)  Paper Protection Enable(Detection level High)\r\n");
        }
    }
    if (f.Has({0x12E}))
        f.Text(f.B(0x12E) == 9 ? "(#12E)      Staple Disable(Default)\r\n" : "(#12E)      Staple is un-supporting. Not Change!!!\r\n");
    f.Bit(0x124, 0x80, "(#124)      Boundary at the time of Auto Crop = Optimization\r\n", "(#124)      Boundary at the time of Auto Crop = Normal(Default)\r\n");
    f.ManualTimeout5(0x127, "(#127)      Manual-feed timeout = ", "(#127)      Manual-feed timeout = Disable(Default)\r\n");
    f.DropoutAdf(0x128, "(#128)      Dropout color");
    if (fb) f.DropoutFb(0x129, 0, "(#129)      Dropout color");
    f.PowerSaving(0x12A, "(#12A)      Power saving = ", "(#12A)      Power saving = 1 minutes(default)\r\n");
    f.IntelligentMultifeed(0x12B, "(#12B)      Intelligent Multifeed Function = ");
    if (f.Has({0x14A}) && f.B(0x14A)) f.Text("(#14A)      Emulation!!!");
    for (const Alarm& a : kAlarms) {
        if (!f.Has({a.at, a.at + 3u})) continue;
        const std::uint32_t v = f.BE32(a.at);
        if (v == 0) f.Printf("%s Alarm Setting = Default\r\n", a.name);
        else f.Printf("%s Alarm Setting = %08d\r\n", a.name, static_cast<int>(v));
    }
    f.Finish();
}

}  // namespace fwlogtool
