// Layout C: the small sheet-fed personal models of the third family.
#include "tools/fwlogtool/render/EepromFields.h"
#include "tools/fwlogtool/render/EepromModels.h"
#include "tools/fwlogtool/render/FieldText.h"

#include <iterator>

namespace fwlogtool {

namespace eeprom_layout_c_detail {

using namespace fields;

constexpr Show k1 = 1, k2 = 2, k3 = 4, k0 = 8;
constexpr Show kAll = kAllClasses;

const ValueRow kValues[] = {
    {0x02, 0, kAll, Rule::kSM, 0, "  +%3d: (#002) OFFSET ADF-Front MAIN\r\n"},
    {0x03, 0, kAll, Rule::kSM, 0, "  +%3d: (#003) OFFSET ADF-Front SUB\r\n"},
    {0x07, 0, kAll, Rule::kSM, 0, "  +%3d: (#007) OFFSET ADF-Back MAIN\r\n"},
    {0x08, 0, kAll, Rule::kSM, 0, "  +%3d: (#008) OFFSET ADF-Back SUB\r\n"},
    {0x0A, 0, kAll, Rule::kMG1, 0.05, "+%3.2f%%: (#00A) Magnification ADF SUB\r\n"},
    {0x0C, 0, kAll, Rule::kMG1, 0.05, "+%3.2f%%: (#00C) Magnification ADF-Front MAIN\r\n"},
    {0x0E, 0, kAll, Rule::kMG1, 0.05, "+%3.2f%%: (#00E) Magnification ADF-Back MAIN\r\n"},
    {0x09, 0, kAll, Rule::kU, 0, "%2ddegC: (#009) Temperature of thermistor when sub-scanning magnification is adjusted.\r\n"},
    {0xA0, 0, k1, Rule::kSM, 0, "  +%3d: (#0A0) ADF-Front-BW White adjustment value(R)\r\n"},
    {0xA1, 0, k1, Rule::kSM, 0, "  +%3d: (#0A1) ADF-Front-BW White adjustment value(G)\r\n"},
    {0xA2, 0, k1, Rule::kSM, 0, "  +%3d: (#0A2) ADF-Front-BW White adjustment value(B)\r\n"},
    {0xA3, 0, kAll, Rule::kSM, 0, "  +%3d: (#0A3) ADF-Front-Color White adjustment value(R)\r\n"},
    {0xA4, 0, kAll, Rule::kSM, 0, "  +%3d: (#0A4) ADF-Front-Color White adjustment value(G)\r\n"},
    {0xA5, 0, kAll, Rule::kSM, 0, "  +%3d: (#0A5) ADF-Front-Color White adjustment value(B)\r\n"},
    {0xB0, 0, k1, Rule::kSM, 0, "  +%3d: (#0B0) ADF-Back-BW White adjustment value(R)\r\n"},
    {0xB1, 0, k1, Rule::kSM, 0, "  +%3d: (#0B1) ADF-Back-BW White adjustment value(G)\r\n"},
    {0xB2, 0, k1, Rule::kSM, 0, "  +%3d: (#0B2) ADF-Back-BW White adjustment value(B)\r\n"},
    {0xB3, 0, kAll, Rule::kSM, 0, "  +%3d: (#0B3) ADF-Back-Color White adjustment value(R)\r\n"},
    {0xB4, 0, kAll, Rule::kSM, 0, "  +%3d: (#0B4) ADF-Back-Color White adjustment value(G)\r\n"},
    {0xB5, 0, kAll, Rule::kSM, 0, "  +%3d: (#0B5) ADF-Back-Color White adjustment value(B)\r\n"},
};

const ValueRow kErrors[] = {
    {0x56, 0, kAll, Rule::kU, 0, "%3d: (#56) ADF-Front Optical error outbreak number of times\r\n", "%3d: (#56) 光学系（表）異常回数\r\n"},
    {0x57, 0, kAll, Rule::kU, 0, "%3d: (#57) ADF-Back Optical error outbreak number of times\r\n", "%3d: (#57) 光学系（裏）異常回数\r\n"},
    {0x58, 0, kAll, Rule::kU, 0, "%3d: (#58) Feed error outbreak number of times\r\n", "%3d: (#58) 駆動系異常回数\r\n"},
    {0x59, 0, kAll, Rule::kU, 0, "%3d: (#59) Flash error outbreak number of times\r\n", "%3d: (#59) フラッシュ異常回数\r\n"},
    {0x5A, 0, kAll, Rule::kU, 0, "%3d: (#5A) Motor error outbreak number of times\r\n", "%3d: (#5A) モータ系異常回数\r\n"},
    {0x5B, 0, kAll, Rule::kU, 0, "%3d: (#5B) Feed error\r\n", "%3d: (#5B) 駆動系異常\r\n"},
    {0x5C, 0, kAll, Rule::kU, 0, "%3d: (#5C) Image transfer error outbreak number of times\r\n", "%3d: (#5C) イメージ転送異常回数\r\n"},
    {0x5D, 0, kAll, Rule::kU, 0, "%3d: (#5D) Memory error outbreak number of times\r\n", "%3d: (#5D) メモリ異常回数\r\n"},
    {0x5E, 0, kAll, Rule::kU, 0, "%3d: (#5E) Data transfer timeout\r\n", "%3d: (#5E) 転送タイムアウト\r\n"},
    {0x5F, 0, kAll, Rule::kU, 0, "%3d: (#5F) EEPROM(1K) error\r\n", "%3d: (#5F) ＥＥＰＲＯＭ（１Ｋ）エラー\r\n"},
    {0x74, 0, k1, Rule::kU, 0, "%3d: (#74) US Sensor error outbreak number of times\r\n", "%3d: (#74) 超音波センサ異常回数\r\n"},
};

Show ClassBit(int cls) { return cls == 1 ? k1 : cls == 2 ? k2 : cls == 3 ? k3 : k0; }

}  // namespace eeprom_layout_c_detail

void FormatEepromFieldsC(const char* model, const std::uint8_t* image, std::size_t size, std::string& text) {
    using namespace eeprom_layout_c_detail;
    const Show cls = ClassBit(EepromClassC(model));
    FieldText f(image, size, text, cls, false);
    f.ValuesHeader();
    f.Rows(kValues, std::size(kValues));
    if ((cls & (k2 | k3)) && f.Has({0x63, 0x6D, 0x6E})) {
        const bool none = (f.B(0x63) & 3) == 0;
        if (cls & k2) f.Text(none ? "******: (#063) EEPROM Specification = all area mirror\r\n" : "******: (#063) EEPROM Specification = part of area mirror\r\n");
        else f.Text(none ? "******: (#063) PRNU = There is no memory\r\n" : "******: (#063) PRNU = There is memory\r\n");
        f.Printf("*%5d: (#6E,6D) ADF-Front Dust removing slice\r\n", static_cast<int>(f.W(0x6D)));
        if ((cls & k2) && f.Has({0x6F, 0x70})) f.Printf("*%5d: (#70,6F) ADF-Back Dust removing slice\r\n", static_cast<int>(f.W(0x6F)));
        if ((cls & k3) && f.Has({0xB0, 0xB1, 0xB2})) {
            f.Printf("***%3d: (#0B0) ADF-Front CIS Current adjustment value(R)\r\n", f.B(0xB0));
            f.Printf("***%3d: (#0B1) ADF-Front CIS Current adjustment value(G)\r\n", f.B(0xB1));
            f.Printf("***%3d: (#0B2) ADF-Front CIS Current adjustment value(B)\r\n", f.B(0xB2));
        }
    }

    f.CountersHeader();
    f.Counter(kAll, {0x26, 0x27, 0x28, 0x29}, f.LE32(0x26), "%8d: (#26-29) Total Page Counter\r\n", "%8d: (#26-29) 総読み取り枚数\r\n");
    f.Counter(kAll, {0x7D, 0x7C, 0x3D}, f.B(0x7D) * 65536u + f.B(0x7C) * 256u + f.B(0x3D), "%8d: (#7D/7C/3D) Pad Counter\r\n", "%8d: (#7D/7C/3D) ページカウンタ（パッド）\r\n");
    f.Counter(kAll, {0x3C, 0x31, 0x30}, f.B(0x3C) * 65536u + f.B(0x31) * 256u + f.B(0x30), "%8d: (#3C/31/30) Pick Roller Counter\r\n", "%8d: (#3C/31/30) ページカウンタ（ピックローラ）\r\n");

    f.ErrorCountersHeader();
    f.Rows(kErrors, std::size(kErrors));

    f.SettingsHeader();
    f.Date(0x53, "(#53-55)    Date of shipment = 20%02d/%02d/%02d\r\n");
    f.Date(0x60, "(#60-62)    Scanner use start date = 20%02d/%02d/%02d\r\n");
    f.Serial("(#64-66)    Serial number = %d\r\n");
    f.Specification();
    f.Country("(#7E)       Country code = ");
    if (!(cls & k1)) f.MfLength(0x1D, "(#1D)       MF Setting = ");
    if (cls & k2) f.PageEdge(0x2B, 0x32, nullptr, "(#2B,32)    Page Edge Filler(ADF) TOP = %dmm, Bottom = %dmm, Left = %dmm, Right = %dmm\r\n");
    if (!(cls & k1)) f.PowerSaving(0x40, "(#40)       Power saving = ", "(#40)       Power saving = 1 minutes(default)\r\n");
    f.UserOffset(0x35, "(#35)       USER OFFSET ADF-Front MAIN = ", false, false);
    f.UserOffset(0x36, "(#36)       USER OFFSET ADF-Back  MAIN = ", false, false);
    f.UserMagnification(0x38, nullptr, "(#38)       USER Magnification ADF SUB = +%1.1f\r\n", "(#38)       USER Magnification ADF SUB = -%1.1f\r\n", 0x1F);
    f.Finish();
}

}  // namespace fwlogtool
