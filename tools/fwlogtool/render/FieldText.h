// The rendering rules the EEPROM layouts share: a field text under
// construction over one image, with one call per rule of the layouts'
// tables. Reads are bounded by the image: a row whose bytes are not all there
// is left out and the text is closed with the damaged note.
#pragma once

#include "tools/fwlogtool/render/ResultText.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace fwlogtool::fields {

// Which classes a row is shown for: one bit per class of the layout, and
// kFbOnly for rows that need the flatbed flag.
using Show = std::uint32_t;
inline constexpr Show kFbOnly = 1u << 31;
inline constexpr Show kAllClasses = 0x7FFFFFFFu;

// The rules of the layouts' value rows.
enum class Rule : std::uint8_t {
    kU,       // plain byte
    kSM,      // sign-magnitude
    kSD,      // density level (0x80 prints 128)
    kMG1,     // magnification, split magnitude, step per row
    kMG2,     // magnification, low six bits x 0.01
    kXW,      // extended white adjustment: value byte at, extension byte at2
    kRoller,  // roller value: high byte at, low byte at2, x 0.1
    kCounter, // counter: value of the row's formula, "%8d"
};

// One row of a layout's table. For kXW, down and off are the "(Extended
// Down)" and "(Extended Off)" literals when they differ from the derived ones.
struct ValueRow {
    std::uint16_t at;
    std::uint16_t at2;
    Show show;
    Rule rule;
    double step;
    const char* en;
    const char* ja = nullptr;
    const char* down = nullptr;
    const char* off = nullptr;
};

class FieldText {
public:
    // The class bit and the flatbed flag decide which rows are shown.
    FieldText(const std::uint8_t* image, std::size_t size, std::string& out, Show classBit, bool flatbed);

    bool Shown(Show show) const;
    // True when every address lies inside the image; else notes the damage.
    bool Has(std::initializer_list<std::size_t> addresses);
    std::uint8_t B(std::size_t a) const { return a < size_ ? image_[a] : 0; }
    std::uint32_t W(std::size_t a) const { return B(a) | std::uint32_t(B(a + 1)) << 8; }
    std::uint32_t BE32(std::size_t a) const {
        return std::uint32_t(B(a)) << 24 | std::uint32_t(B(a + 1)) << 16 | std::uint32_t(B(a + 2)) << 8 | B(a + 3);
    }
    std::uint32_t LE32(std::size_t a) const { return W(a) | W(a + 2) << 16; }
    bool Japanese() const { return japanese_; }
    // The row's Japanese literal under a Japanese user interface, else English.
    const char* L(const char* en, const char* ja) const { return japanese_ && ja ? ja : en; }

    // The section headers of the field text.
    void ValuesHeader();
    void CountersHeader();
    void ErrorCountersHeader();
    void SettingsHeader();
    // The final empty line and, when a row was left out, the damaged note.
    void Finish();

    void Text(const char* literal) { out_ += literal; }
    void Printf(const char* literal, ...);

    // The value rows of a table, each when shown and whole.
    void Rows(const ValueRow* rows, std::size_t count);
    void Row(const ValueRow& row);
    // A counter line: literal with value (shown rows only, addresses whole).
    void Counter(Show show, std::initializer_list<std::size_t> at, std::uint32_t value, const char* en, const char* ja);

    // The rules of the settings, each named as in the layouts' tables.
    void UserOffset(std::size_t a, const char* prefix, bool withDefault, bool threeMm);
    void UserMagnification(std::size_t a, const char* withDefault, const char* plus, const char* minus, std::uint8_t mask);
    void PowerSaving(std::size_t a, const char* prefix, const char* defaultLine);
    void DropoutAdf(std::size_t a, const char* prefix);
    void DropoutFb(std::size_t a, int shift, const char* prefix);
    void IntelligentMultifeed(std::size_t a, const char* prefix);
    void MultifeedArea(std::size_t flag, std::uint8_t bit, std::size_t start, std::size_t end, const char* whole,
                       const char* enable, const char* disable);
    void PageEdge(std::size_t x, std::size_t y, const char* withDefault, const char* value);
    void Date(std::size_t a, const char* literal);
    void Serial(const char* literal);
    void Specification();
    void Country(const char* prefix);
    void MfFull(std::size_t a, const char* prefix);
    void MfLength(std::size_t a, const char* prefix);
    void ManualTimeout4(std::size_t a, const char* prefix, const char* defaultLine);
    void ManualTimeout5(std::size_t a, const char* prefix, const char* defaultLine);
    void FeedRetries(std::size_t a, const char* prefix, const char* defaultLine, int limit);
    void CustomDropout(std::size_t a);
    void LifeAlarm(std::size_t a, const char* defaultLine, const char* value);
    // Bit test: the set or the clear literal by the byte's mask.
    void Bit(std::size_t a, std::uint8_t mask, const char* set, const char* clear);

private:
    const std::uint8_t* image_;
    std::size_t size_;
    std::string& out_;
    Show class_;
    bool flatbed_;
    bool japanese_;
    std::size_t need_ = 0;  // past the last byte a left-out row wanted
};

// The literal with the sign before its first conversion made a minus.
std::string MinusForm(const char* plus);

}  // namespace fwlogtool::fields
