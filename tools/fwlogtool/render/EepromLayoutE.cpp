// Layout E: the flatbed-only models (256-byte image, no model classes).
#include "tools/fwlogtool/render/EepromFields.h"
#include "tools/fwlogtool/render/FieldText.h"

#include <iterator>

namespace fwlogtool {

namespace eeprom_layout_e_detail {

using namespace fields;

constexpr Show kAll = kAllClasses;

const ValueRow kValues[] = {
    {0x00, 0, kAll, Rule::kSM, 0, "  +%3d: (#00) OFFSET MAIN\r\n"},
    {0x01, 0, kAll, Rule::kSM, 0, "  +%3d: (#01) OFFSET SUB\r\n"},
    {0x0B, 0, kAll, Rule::kMG1, 0.05, "+%3.2f%%: (#0B) Magnification SUB\r\n"},
    {0x0D, 0, kAll, Rule::kMG1, 0.05, "+%3.2f%%: (#0D) Magnification MAIN\r\n"},
    {0xA0, 0, kAll, Rule::kU, 0, "   %3d: (#A0) BW White adjustment value(R) 300dpi\r\n"},
    {0xA1, 0, kAll, Rule::kU, 0, "   %3d: (#A1) BW White adjustment value(G) 300dpi\r\n"},
    {0xA2, 0, kAll, Rule::kU, 0, "   %3d: (#A2) BW White adjustment value(B) 300dpi\r\n"},
    {0xA3, 0, kAll, Rule::kU, 0, "   %3d: (#A3) BW White adjustment value(W) 300dpi\r\n"},
    {0xA4, 0, kAll, Rule::kU, 0, "   %3d: (#A4) BW White adjustment value(R) 600dpi\r\n"},
    {0xA5, 0, kAll, Rule::kU, 0, "   %3d: (#A5) BW White adjustment value(G) 600dpi\r\n"},
    {0xA6, 0, kAll, Rule::kU, 0, "   %3d: (#A6) BW White adjustment value(B) 600dpi\r\n"},
    {0xA7, 0, kAll, Rule::kU, 0, "   %3d: (#A7) BW White adjustment value(W) 600dpi\r\n"},
    {0xA8, 0, kAll, Rule::kU, 0, "   %3d: (#A8) Color White adjustment value(R)\r\n"},
    {0xA9, 0, kAll, Rule::kU, 0, "   %3d: (#A9) Color White adjustment value(G)\r\n"},
    {0xAA, 0, kAll, Rule::kU, 0, "   %3d: (#AA) Color White adjustment value(B)\r\n"},
};

const ValueRow kErrors[] = {
    {0x75, 0, kAll, Rule::kU, 0, "%3d: (#75) Carrier error outbreak number of times\r\n", "%3d: (#75) 走行系異常回数\r\n"},
    {0x76, 0, kAll, Rule::kU, 0, "%3d: (#76) Motor error outbreak number of times\r\n", "%3d: (#76) モータ系異常回数\r\n"},
    {0x77, 0, kAll, Rule::kU, 0, "%3d: (#77) Image transfer error outbreak number of times\r\n", "%3d: (#77) イメージ転送異常回数\r\n"},
    {0x78, 0, kAll, Rule::kU, 0, "%3d: (#78) Data transfer error outbreak number of times\r\n", "%3d: (#78) データ転送異常回数\r\n"},
};

}  // namespace eeprom_layout_e_detail

void FormatEepromFieldsE(const char*, const std::uint8_t* image, std::size_t size, std::string& text) {
    using namespace eeprom_layout_e_detail;
    FieldText f(image, size, text, 1, false);
    f.ValuesHeader();
    f.Rows(kValues, std::size(kValues));
    f.CountersHeader();
    f.Counter(kAll, {0x27, 0x2C, 0x2D}, (f.W(0x2C) * 50 + f.B(0x27)) * 10, "%8d: (#2D/2C,27) Total Page Counter\r\n", "%8d: (#2D/2C,27) 総読み取り枚数\r\n");
    f.ErrorCountersHeader();
    f.Rows(kErrors, std::size(kErrors));
    f.SettingsHeader();
    f.Date(0x53, "(#53-55)   Date of shipment = 20%02d/%02d/%02d\r\n");
    f.Date(0x60, "(#60-62)   Scanner use start date = 20%02d/%02d/%02d\r\n");
    f.Serial("(#64-66)   Serial number = %d\r\n");
    f.Country("(#7E)      Country code = ");
    f.PageEdge(0x1B, 0x1C, nullptr, "(#1B,1C)   Page Edge Filler  TOP = %dmm, Bottom = %dmm, Left = %dmm, Right = %dmm\r\n");
    f.UserOffset(0x37, "(#37)      USER OFFSET MAIN = ", false, false);
    f.Finish();
}

}  // namespace fwlogtool
