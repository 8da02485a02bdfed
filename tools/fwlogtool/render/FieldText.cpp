#include "tools/fwlogtool/render/FieldText.h"
#include "platform/base/Text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace fwlogtool::fields {

namespace field_text_detail {

constexpr const char* kDash = "-------------------------\r\n";
// The colour of a 3-bit dropout value.
constexpr const char* kColours[8] = {"Green", "Red", "Green", "Red/Green", "Blue", "Red/Blue", "Green/Blue", "None"};

std::string Replace(const char* literal, const char* what, const char* with) {
    std::string s = literal;
    const auto at = s.find(what);
    if (at != std::string::npos) s.replace(at, std::strlen(what), with);
    return s;
}

}  // namespace field_text_detail

std::string MinusForm(const char* plus) {
    using namespace field_text_detail;
    std::string s = plus;
    const auto percent = s.find('%');
    const auto sign = s.rfind('+', percent);
    if (sign != std::string::npos) s[sign] = '-';
    return s;
}

FieldText::FieldText(const std::uint8_t* image, std::size_t size, std::string& out, Show classBit, bool flatbed)
    : image_(image), size_(image ? size : 0), out_(out), class_(classBit), flatbed_(flatbed), japanese_(RenderJapanese()) {
    out_.clear();
}

bool FieldText::Shown(Show show) const {
    using namespace field_text_detail;
    if ((show & kFbOnly) && !flatbed_) return false;
    return (show & class_ & kAllClasses) != 0;
}

bool FieldText::Has(std::initializer_list<std::size_t> addresses) {
    using namespace field_text_detail;
    bool whole = true;
    for (std::size_t a : addresses)
        if (a >= size_) {
            whole = false;
            if (a + 1 > need_) need_ = a + 1;
        }
    return whole;
}

void FieldText::ValuesHeader() {
    using namespace field_text_detail;
    out_ += "Value : (Address) Content\r\n";
    out_ += kDash;
}
void FieldText::CountersHeader() {
    using namespace field_text_detail;
    out_ += "\r\nCounter : (Address) Content\r\n";
    out_ += kDash;
}
void FieldText::ErrorCountersHeader() {
    using namespace field_text_detail;
    out_ += "\r\nCounter : (Address) Content (Error Log Information)\r\n";
    out_ += kDash;
}
void FieldText::SettingsHeader() {
    using namespace field_text_detail;
    out_ += "\r\n(Address)   Setting\r\n";
    out_ += kDash;
}
void FieldText::Finish() {
    using namespace field_text_detail;
    out_ += "\r\n";
    if (need_) AppendDamaged(out_, size_, need_);
}

void FieldText::Printf(const char* literal, ...) {
    using namespace field_text_detail;
    char line[512];
    va_list args;
    va_start(args, literal);
    const int n = std::vsnprintf(line, sizeof line, literal, args);
    va_end(args);
    if (n > 0) out_.append(line, static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : sizeof line - 1);
}

void FieldText::Rows(const ValueRow* rows, std::size_t count) {
    using namespace field_text_detail;
    for (std::size_t i = 0; i < count; ++i) Row(rows[i]);
}

void FieldText::Row(const ValueRow& r) {
    using namespace field_text_detail;
    if (!Shown(r.show)) return;
    const bool pair = r.rule == Rule::kXW || r.rule == Rule::kRoller;
    if (pair ? !Has({r.at, r.at2}) : !Has({r.at})) return;
    const std::uint8_t b = B(r.at);
    const char* en = L(r.en, r.ja);
    switch (r.rule) {
        case Rule::kU: Printf(en, b); break;
        case Rule::kSM:
            if (b & 0x80) Printf(MinusForm(en).c_str(), b - 128);
            else Printf(en, b);
            break;
        case Rule::kSD:
            if (b == 0x80) Text(Replace(MinusForm(en).c_str(), "%3d", "128").c_str());
            else if (b & 0x80) Printf(MinusForm(en).c_str(), b - 128);
            else Printf(en, b);
            break;
        case Rule::kMG1: {
            const int m = ((b >> 1) & 0x70) | (b & 0x0F);
            Printf((b & 0x10) ? MinusForm(en).c_str() : en, m * r.step);
            break;
        }
        case Rule::kMG2: Printf((b & 0x80) ? MinusForm(en).c_str() : en, (b & 0x3F) * 0.01); break;
        case Rule::kXW: {
            const std::uint8_t e = B(r.at2);
            if (e == 1) Printf(en, b);
            else if (e == 0x80) Printf(r.down ? r.down : Replace(en, "Extended Up", "Extended Down").c_str(), b);
            else Printf(r.off ? r.off : Replace(en, "Extended Up", "Extended Off").c_str(), b);
            break;
        }
        case Rule::kRoller: {
            const int magnitude = (b & 0x7F) << 8 | B(r.at2);
            Printf((b & 0x80) ? MinusForm(en).c_str() : en, magnitude * 0.1);
            break;
        }
        case Rule::kCounter: break;  // counters go through Counter()
    }
}

void FieldText::Counter(Show show, std::initializer_list<std::size_t> at, std::uint32_t value, const char* en,
                        const char* ja) {
    using namespace field_text_detail;
    if (!Shown(show) || !Has(at)) return;
    Printf(L(en, ja), static_cast<int>(value));
}

void FieldText::UserOffset(std::size_t a, const char* prefix, bool withDefault, bool threeMm) {
    using namespace field_text_detail;
    if (!Has({a})) return;
    const std::uint8_t b = B(a);
    const std::string p = prefix;
    if (withDefault && b == 0) {
        out_ += p + "+0.0mm, SUB = +0.0mm (Default)\r\n";
        return;
    }
    const int n = b & 0x0F, h = b >> 4;
    if (n == 8) out_ += p + "+0.0mm, ";
    else if (threeMm ? n <= 5 : n <= 3) Printf((p + "+%1.1f, ").c_str(), n * 0.5);
    else if (n <= 7) out_ += p + (threeMm ? "+3.0mm, " : "+2.0mm, ");
    else if (threeMm && n >= 12) out_ += p + "-2.0mm, ";
    else Printf((p + "-%1.1f, ").c_str(), (n - 8) * 0.5);
    if (h >= 12) out_ += "SUB = -2.0mm\r\n";
    else if (h >= 9) Printf("SUB = -%1.1f\r\n", (h - 8) * 0.5);
    else if (h == 8) out_ += "SUB = +0.0mm\r\n";
    else if (threeMm && h >= 6) out_ += "SUB = +3.0mm\r\n";
    else Printf("SUB = +%1.1f\r\n", h * 0.5);
}

void FieldText::UserMagnification(std::size_t a, const char* withDefault, const char* plus, const char* minus,
                                  std::uint8_t mask) {
    using namespace field_text_detail;
    if (!Has({a})) return;
    const std::uint8_t b = B(a);
    if (withDefault && b == 0) Text(withDefault);
    else Printf((b & 0x80) ? minus : plus, (b & mask) * 0.1);
}

void FieldText::PowerSaving(std::size_t a, const char* prefix, const char* defaultLine) {
    using namespace field_text_detail;
    if (!Has({a})) return;
    const std::uint8_t b = B(a);
    const std::string p = prefix;
    const std::string minutes = p + "%d minutes\r\n", prohibited = p + "%d minutes(Set prohibition!!!)\r\n";
    if (b & 0x80) {
        const int m = b & 0x7F;
        if (m == 0) out_ += p + "5 minutes\r\n";
        else if (m <= 96) Printf(minutes.c_str(), m * 5);
        else Printf(prohibited.c_str(), b & 0x3F);
        return;
    }
    const int u = b & 0x3F;
    if (u == 0) Text(defaultLine);
    else if (u <= 5 || u >= 61) Printf(prohibited.c_str(), u);
    else Printf(minutes.c_str(), u);
}

void FieldText::DropoutAdf(std::size_t a, const char* prefix) {
    using namespace field_text_detail;
    if (!Has({a})) return;
    const std::uint8_t b = B(a);
    const std::string p = prefix;
    if ((b & 0x77) == 0) out_ += p + "(ADF) = Green(default)\r\n";
    else if ((b & 0x77) == 0x77) out_ += p + "(ADF) = None\r\n";
    else {
        out_ += p + " ADF-Front = " + kColours[b & 7] + ", ";
        out_ += std::string("ADF-Back = ") + kColours[(b & 0x70) >> 4] + "\r\n";
    }
}

void FieldText::DropoutFb(std::size_t a, int shift, const char* prefix) {
    using namespace field_text_detail;
    if (!Has({a})) return;
    const int c = (B(a) >> shift) & 7;
    const std::string p = prefix;
    if (c == 0) out_ += p + "(FB) = Green(default)\r\n";
    else if (c == 7) out_ += p + "(FB) = None\r\n";
    else out_ += p + " FB = " + kColours[c] + ", ";
}

void FieldText::IntelligentMultifeed(std::size_t a, const char* prefix) {
    using namespace field_text_detail;
    if (!Has({a})) return;
    const std::uint8_t b = B(a);
    const std::string p = prefix;
    if (b == 0) {
        out_ += p + "Manual mode(Remember multifeed pattern at power-off) (Default)\r\n";
        return;
    }
    out_ += p + ((b & 4) == 0 ? "Manual mode" : (b & 6) == 4 ? "Auto mode 1" : "Auto mode 2");
    out_ += (b & 0x80) ? "(Do not remember multifeed pattern at power-off)\r\n" : "(Remember multifeed pattern at power-off)\r\n";
}

void FieldText::MultifeedArea(std::size_t flag, std::uint8_t bit, std::size_t start, std::size_t end, const char* whole,
                              const char* enable, const char* disable) {
    using namespace field_text_detail;
    if (!Has({flag, start, end})) return;
    if (B(end) == 0) Text(whole);
    else Printf((B(flag) & bit) ? enable : disable, B(start) * 2, B(end) * 2);
}

void FieldText::PageEdge(std::size_t x, std::size_t y, const char* withDefault, const char* value) {
    using namespace field_text_detail;
    if (!Has({x, y})) return;
    if (withDefault && B(x) == 0 && B(y) == 0) Text(withDefault);
    else Printf(value, B(x) & 0x0F, 0, B(y) & 0x0F, 0);
}

void FieldText::Date(std::size_t a, const char* literal) {
    using namespace field_text_detail;
    if (Has({a, a + 1, a + 2})) Printf(literal, B(a), B(a + 1), B(a + 2));
}

void FieldText::Serial(const char* literal) {
    using namespace field_text_detail;
    if (Has({0x64, 0x65, 0x66})) Printf(literal, static_cast<int>(B(0x64) << 16 | B(0x65) << 8 | B(0x66)));
}

void FieldText::Specification() {
    using namespace field_text_detail;
    if (!Has({0x77})) return;
    static const char* const kSpec[16] = {nullptr, "Europe", "North America", "Japan", nullptr, "TALQ", nullptr, "JVN"};
    const char* which = kSpec[B(0x77) & 0x0F];
    out_ += "(#77)       Specification for ";
    out_ += which ? which : "?????";
    out_ += "\r\n";
}

void FieldText::Country(const char* prefix) {
    using namespace field_text_detail;
    if (!Has({0x7E})) return;
    const std::uint8_t b = B(0x7E);
    out_ += prefix;
    out_ += b == 0 ? "Other\r\n" : b == 0x30 ? "JVN\r\n" : "????\r\n";
}

namespace field_text_detail {
const char* LengthWord(std::uint8_t b) { return (b & 3) == 0 ? "(10mm)\r\n" : (b & 3) == 1 ? "(15mm)\r\n" : "(20mm)\r\n"; }
}  // namespace field_text_detail

void FieldText::MfFull(std::size_t a, const char* prefix) {
    using namespace field_text_detail;
    if (!Has({a})) return;
    const std::uint8_t b = B(a);
    out_ += prefix;
    switch (b & 0x18) {
        case 0x08: out_ += "Check Overlapping(Ultrasonic)\r\n"; break;
        case 0x10: out_ += plat::Cat({"Check Length", LengthWord(b)}); break;
        case 0x18: out_ += plat::Cat({"Check Overlapping and Length", LengthWord(b)}); break;
        default: out_ += b == 0 ? "None(Default)\r\n" : "None\r\n";
    }
}

void FieldText::MfLength(std::size_t a, const char* prefix) {
    using namespace field_text_detail;
    if (!Has({a})) return;
    const std::uint8_t b = B(a);
    out_ += prefix;
    out_ += (b & 0x18) == 0x10 ? plat::Cat({"Check Length", LengthWord(b)}) : std::string("None\r\n");
}

void FieldText::ManualTimeout4(std::size_t a, const char* prefix, const char* defaultLine) {
    using namespace field_text_detail;
    if (!Has({a})) return;
    const int n = B(a) & 0x0F;
    const std::string p = prefix;
    if (n == 0) Text(defaultLine);
    else if (n == 1) out_ += p + "5 seconds\r\n";
    else if (n <= 12) Printf((p + "%d seconds\r\n").c_str(), n * 10 - 10);
    else out_ += p + "Reserve\r\n";
}

void FieldText::ManualTimeout5(std::size_t a, const char* prefix, const char* defaultLine) {
    using namespace field_text_detail;
    if (!Has({a})) return;
    const int n = B(a) & 0x1F;
    const std::string p = prefix, seconds = p + "%d seconds\r\n";
    if (n == 0) {
        if (defaultLine) Text(defaultLine);
    } else if (n == 1) out_ += p + "5 seconds\r\n";
    else if (n <= 13) Printf(seconds.c_str(), n * 10 - 10);
    else if (n <= 21) Printf(seconds.c_str(), (n - 11) * 60);
    else if (n <= 25) Printf(seconds.c_str(), (n - 19) * 300);
    else out_ += p + "1999 seconds\r\n";
}

void FieldText::FeedRetries(std::size_t a, const char* prefix, const char* defaultLine, int limit) {
    using namespace field_text_detail;
    if (!Has({a})) return;
    const int n = B(a) & 0x0F;
    const std::string p = prefix;
    if (n == 0) Text(defaultLine);
    else if (n < limit) Printf((p + "%d times\r\n").c_str(), n);
    else Printf((p + "%d times\r\n").c_str(), limit);
}

void FieldText::CustomDropout(std::size_t a) {
    using namespace field_text_detail;
    if (!Has({a})) return;
    const std::uint8_t b = B(a);
    if (b == 7) {
        out_ += "(#A6)       Custom Dropout = Invalid, Color1/2/3 = Invalid/Black priority(Default)\r\n";
        return;
    }
    static const char* const kValid[8] = {"Color1/2/3 = Invalid, ",
                                          "Color1 = Valid, Color2/3 = Invalid, ",
                                          "Color2 = Valid, Color1/3 = Invalid, ",
                                          "Color1/2 = Valid, Color3 = Invalid, ",
                                          "Color3 = Valid, Color1/2 = Invalid, ",
                                          "Color1/3 = Valid, Color2 = Invalid, ",
                                          "Color2/3 = Valid, Color1 = Invalid, ",
                                          "Color1/2/3 = Valid, "};
    static const char* const kBlack[8] = {"Color1/2/3 = Not black priority\r\n",
                                          "Color1 = Black priority, Color2/3 = Not black priority\r\n",
                                          "Color2 = Black priority, Color1/3 = Not black priority\r\n",
                                          "Color1/2 = Black priority, Color3 = Not black priority\r\n",
                                          "Color3 = Black priority, Color1/2 = Not black priority\r\n",
                                          "Color1/3 = Black priority, Color2 = Not black priority\r\n",
                                          "Color2/3 = Black priority, Color1 = Not black priority\r\n",
                                          "Color1/2/3 = Black priority\r\n"};
    out_ += (b & 0x80) ? "(#A6)       Custom Dropout = Valid, " : "(#A6)       Custom Dropout = Invalid, ";
    out_ += kValid[(b & 0x70) >> 4];
    out_ += kBlack[b & 7];
}

void FieldText::LifeAlarm(std::size_t a, const char* defaultLine, const char* value) {
    using namespace field_text_detail;
    if (!Has({a})) return;
    if (B(a) == 0) Text(defaultLine);
    else Printf(value, B(a));
}

void FieldText::Bit(std::size_t a, std::uint8_t mask, const char* set, const char* clear) {
    using namespace field_text_detail;
    if (Has({a})) Text((B(a) & mask) ? set : clear);
}

}  // namespace fwlogtool::fields
