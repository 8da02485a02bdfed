/*
 * Converts capability data between the bytes of TWAIN containers and text. FormatContainer checks
 * the declared item type and count against the bytes available before it hands items to
 * FormatItem, which prefers a value's name from CapNames and falls back on the number. ParseItem
 * goes the other way for a single item and yields exactly as many bytes as its type takes, while
 * ItemTypeValues puts into words what ParseItem accepts. Value names are kept under signed
 * numbers, so both directions convert 16-bit items to or from that form.
 */
#include "platform/twain/app/Containers.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/twain/Twain.h"
#include "platform/twain/app/CapNames.h"

namespace twainapp {
namespace {

// Copies instead of casting the pointer, because an item in a container may lie at an address not
// aligned for its type. The caller guarantees sizeof(T) readable bytes.
template <typename T>
T Load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The header of a list container, without its first item: an empty list
// ends where its items would begin.
template <typename T>
T LoadHead(const void* p) {
  T v{};
  std::memcpy(&v, p, offsetof(T, ItemList));
  return v;
}

// %g keeps six significant digits and drops trailing zeros: 200.0 gives "200", 12345.678 gives
// "12345.7". Printed text is therefore not always the exact value.
std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// TWTY_BOOL is left out, so booleans are never looked up among value names and print as TRUE or
// FALSE.
bool IsInteger(TW_UINT16 type) {
  return type == TWTY_INT8 || type == TWTY_INT16 || type == TWTY_INT32 || type == TWTY_UINT8 ||
         type == TWTY_UINT16 || type == TWTY_UINT32;
}

// An integer item as the signed number its names are kept under: 16-bit
// items as TW_INT16 (TWBP_AUTO, TWJQ_LOW), the others as they are.
TW_INT32 NameKey(TW_UINT16 type, const void* p) {
  switch (type) {
    case TWTY_INT8: return Load<TW_INT8>(p);
    case TWTY_UINT8: return Load<TW_UINT8>(p);
    // Both 16-bit types read 0xFFFF as -1, so a name kept under -1 is found whichever of the two
    // the source declares.
    case TWTY_INT16:
    case TWTY_UINT16: return Load<TW_INT16>(p);
    default: return Load<TW_INT32>(p);
  }
}

// Decimal only: "010" is ten, and no hexadecimal or octal guess.
bool ParseDecimal(const std::string& text, long long lo, long long hi, long long& out) {
  // For empty text, text[0] is the terminating NUL, so i is 0 and equals the size, and the next
  // line refuses it. A lone sign is refused the same way.
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  // strtoll reports overflow through errno but does not clear it on success; a value left from an
  // earlier call would make a good number fail.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// A TW_FIX32 from text, in the 16.16 fields' range: -32768 to
// 32767.99998 (0x7FFF.FFFF); a value beyond it is refused, not rounded or
// wrapped into it.
bool ParseFix32(const std::string& text, TW_FIX32& out) {
  // strtod skips leading white space, so it is refused here; this also rejects "8.5, 11" style
  // spacing inside a frame.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan", which isfinite turns away.
  if (end == nullptr || *end != '\0' || !std::isfinite(v)) return false;
  // The upper bound is the largest 32-bit integer over 65536, so the rounded product in ToFix32
  // still fits TW_INT32.
  if (v < -32768.0 || v > static_cast<double>(INT32_MAX) / 65536.0) return false;
  out = ToFix32(v);
  return true;
}

// A range's values are 32-bit fields; small item types sit in their low bytes.
std::string FormatRangeValue(TW_UINT16 itemType, TW_UINT32 v, TW_UINT16 cap) { return FormatItem(itemType, &v, cap); }

}  // namespace

TW_FIX32 ToFix32(double value) {
  // The value is scaled to one 32-bit integer and then split, which gives negatives a floored
  // whole part: -0.5 becomes -32768, stored as Whole -1 and Frac 32768. The caller keeps the value
  // within the 16.16 range.
  const auto v = static_cast<TW_INT32>(std::lround(value * 65536.0));
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(v >> 16);
  f.Frac = static_cast<TW_UINT16>(v & 0xFFFF);
  return f;
}

// Frac is added for negative numbers too: -1 + 32768 / 65536 is -0.5.
double FromFix32(TW_FIX32 value) { return value.Whole + value.Frac / 65536.0; }

std::string FormatItem(TW_UINT16 itemType, const void* p, TW_UINT16 cap) {
  // A cap of 0 means the capability is not known, and the plain number is printed.
  if (cap != 0 && IsInteger(itemType)) {
    const std::string name = ValueName(cap, NameKey(itemType, p));
    if (!name.empty()) return name;
  }
  switch (itemType) {
    case TWTY_INT8: return std::to_string(Load<TW_INT8>(p));
    case TWTY_INT16: return std::to_string(Load<TW_INT16>(p));
    case TWTY_INT32: return std::to_string(Load<TW_INT32>(p));
    case TWTY_UINT8: return std::to_string(Load<TW_UINT8>(p));
    case TWTY_UINT16: return std::to_string(Load<TW_UINT16>(p));
    case TWTY_UINT32: return std::to_string(Load<TW_UINT32>(p));
    case TWTY_BOOL: return Load<TW_BOOL>(p) != 0 ? "TRUE" : "FALSE";
    case TWTY_FIX32: return Number(FromFix32(Load<TW_FIX32>(p)));
    case TWTY_FRAME: {
      const auto f = Load<TW_FRAME>(p);
      return Number(FromFix32(f.Left)) + "," + Number(FromFix32(f.Top)) + "," + Number(FromFix32(f.Right)) + "," +
             Number(FromFix32(f.Bottom));
    }
    case TWTY_STR32:
    case TWTY_STR64:
    case TWTY_STR128:
    case TWTY_STR255:
    case TWTY_STR1024: {
      // A string may fill its field without a NUL, so the length is bounded by the item's size.
      const auto* s = static_cast<const char*>(p);
      return "\"" + std::string(s, strnlen(s, TwainItemSize(itemType))) + "\"";
    }
    default: return "?";
  }
}

std::string FormatContainer(TW_UINT16 conType, const void* container, size_t size, TW_UINT16 cap) {
  if (container == nullptr) return "(no container)";
  const auto* bytes = static_cast<const unsigned char*>(container);
  switch (conType) {
    case TWON_ONEVALUE: {
      if (size < sizeof(TW_UINT16)) return "(short container)";
      const TW_UINT16 type = Load<TW_UINT16>(bytes);
      // The size needed follows from the item type, not from sizeof(TW_ONEVALUE): a string or a
      // frame reaches well past the Item field. A type of size 0 is unknown and refused.
      const size_t need = offsetof(TW_ONEVALUE, Item) + TwainItemSize(type);
      if (TwainItemSize(type) == 0 || size < need) return "(bad one-value)";
      return FormatItem(type, bytes + offsetof(TW_ONEVALUE, Item), cap);
    }
    case TWON_ENUMERATION: {
      if (size < offsetof(TW_ENUMERATION, ItemList)) return "(short container)";
      const auto e = LoadHead<TW_ENUMERATION>(bytes);
      const size_t item = TwainItemSize(e.ItemType);
      // Dividing the space left avoids multiplying NumItems by the item size, which could wrap for
      // a huge count and pass the check. The test for 0 has to come first, as it guards the
      // division.
      if (item == 0 || e.NumItems > (size - offsetof(TW_ENUMERATION, ItemList)) / item) return "(bad enumeration)";
      const unsigned char* list = bytes + offsetof(TW_ENUMERATION, ItemList);
      // The indexes come from the source and may point past the list; such an index shows as "?",
      // so an empty list prints "? (default ?; one of )".
      auto at = [&](TW_UINT32 i) { return i < e.NumItems ? FormatItem(e.ItemType, list + i * item, cap) : "?"; };
      std::string out = at(e.CurrentIndex) + " (default " + at(e.DefaultIndex) + "; one of ";
      for (TW_UINT32 i = 0; i < e.NumItems; ++i) out += (i ? ", " : "") + at(i);
      return out + ")";
    }
    case TWON_ARRAY: {
      if (size < offsetof(TW_ARRAY, ItemList)) return "(short container)";
      const auto a = LoadHead<TW_ARRAY>(bytes);
      const size_t item = TwainItemSize(a.ItemType);
      if (item == 0 || a.NumItems > (size - offsetof(TW_ARRAY, ItemList)) / item) return "(bad array)";
      std::string out = "[";
      const unsigned char* list = bytes + offsetof(TW_ARRAY, ItemList);
      for (TW_UINT32 i = 0; i < a.NumItems; ++i) out += (i ? ", " : "") + FormatItem(a.ItemType, list + i * item, cap);
      return out + "]";
    }
    case TWON_RANGE: {
      if (size < sizeof(TW_RANGE)) return "(short container)";
      const auto r = Load<TW_RANGE>(bytes);
      // Range fields are 32 bits wide, so for a larger item type FormatItem would read beyond the
      // field it is given.
      if (TwainItemSize(r.ItemType) == 0 || TwainItemSize(r.ItemType) > 4) return "(bad range)";
      auto v = [&](TW_UINT32 x) { return FormatRangeValue(r.ItemType, x, cap); };
      return v(r.CurrentValue) + " (default " + v(r.DefaultValue) + "; " + v(r.MinValue) + " to " + v(r.MaxValue) +
             " in steps of " + v(r.StepSize) + ")";
    }
    default: return "(container type " + std::to_string(conType) + ")";
  }
}

std::string ItemTypeValues(TW_UINT16 itemType, TW_UINT16 cap) {
  const std::string names = HasValueNames(cap) ? " or a value's name (caps shows them)" : "";
  switch (itemType) {
    case TWTY_INT8: return "a decimal number from -128 to 127" + names;
    case TWTY_INT16: return "a decimal number from -32768 to 32767" + names;
    case TWTY_INT32: return "a decimal number from -2147483648 to 2147483647" + names;
    case TWTY_UINT8: return "a decimal number from 0 to 255" + names;
    case TWTY_UINT16: return "a decimal number from 0 to 65535" + names;
    case TWTY_UINT32: return "a decimal number from 0 to 4294967295" + names;
    case TWTY_BOOL: return "TRUE or FALSE";
    case TWTY_FIX32: return "a number from -32768 to 32767.99998";
    case TWTY_FRAME: return "left,top,right,bottom, each from -32768 to 32767.99998";
    default: {
      const size_t size = TwainItemSize(itemType);
      // The same types that ParseItem refuses at its start; the two conditions must stay in step.
      if (size == 0 || itemType == TWTY_HANDLE || itemType == TWTY_UNI512) return "nothing this program can set";
      // One byte is kept for the NUL: an item size of 34 allows 33 characters.
      return "text of at most " + std::to_string(size - 1) + " characters";
    }
  }
}

bool ParseItem(TW_UINT16 itemType, const std::string& text, std::vector<unsigned char>& out, TW_UINT16 cap) {
  const size_t size = TwainItemSize(itemType);
  if (size == 0 || itemType == TWTY_HANDLE || itemType == TWTY_UNI512) return false;
  // Zero-filling gives strings their NUL and padding. From here on `out` is changed even if the
  // text is then refused.
  out.assign(size, 0);
  // Copies sizeof value bytes, so each case must pass exactly the item's type; an uncast long long
  // would overrun a two-byte buffer.
  auto store = [&](auto value) {
    std::memcpy(out.data(), &value, sizeof value);
    return true;
  };
  const bool string = itemType == TWTY_STR32 || itemType == TWTY_STR64 || itemType == TWTY_STR128 ||
                      itemType == TWTY_STR255 || itemType == TWTY_STR1024;
  if (text.empty()) return string;  // an empty string, nothing else
  long long v = 0;
  if (IsInteger(itemType)) {
    TW_INT32 named = 0;
    // Names are tried before numbers. For a TWTY_UINT16 item, a name kept as -1 becomes 65535 and
    // is stored as 0xFFFF.
    if (cap != 0 && ParseValueName(cap, text, named)) {
      // Names are kept as signed 16-bit numbers for 16-bit items.
      v = itemType == TWTY_UINT16 ? static_cast<TW_UINT16>(named) : named;
    } else {
      const long long lo = itemType == TWTY_INT8    ? INT8_MIN
                           : itemType == TWTY_INT16 ? INT16_MIN
                           : itemType == TWTY_INT32 ? INT32_MIN
                                                    : 0;
      const long long hi = itemType == TWTY_INT8    ? INT8_MAX
                           : itemType == TWTY_INT16 ? INT16_MAX
                           : itemType == TWTY_INT32 ? INT32_MAX
                           : itemType == TWTY_UINT8 ? UINT8_MAX
                           : itemType == TWTY_UINT16 ? UINT16_MAX
                                                     : UINT32_MAX;
      // The range is checked here, so the narrowing casts below lose nothing of a number given in
      // decimal.
      if (!ParseDecimal(text, lo, hi, v)) return false;
    }
  }
  switch (itemType) {
    case TWTY_INT8: return store(static_cast<TW_INT8>(v));
    case TWTY_INT16: return store(static_cast<TW_INT16>(v));
    case TWTY_INT32: return store(static_cast<TW_INT32>(v));
    case TWTY_UINT8: return store(static_cast<TW_UINT8>(v));
    case TWTY_UINT16: return store(static_cast<TW_UINT16>(v));
    case TWTY_UINT32: return store(static_cast<TW_UINT32>(v));
    case TWTY_BOOL:
      if (text == "1" || text == "TRUE" || text == "true") return store(TW_BOOL{1});
      if (text == "0" || text == "FALSE" || text == "false") return store(TW_BOOL{0});
      return false;
    case TWTY_FIX32: {
      TW_FIX32 f{};
      return ParseFix32(text, f) && store(f);
    }
    case TWTY_FRAME: {
      TW_FRAME f{};
      TW_FIX32* parts[4] = {&f.Left, &f.Top, &f.Right, &f.Bottom};
      size_t start = 0;
      for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', start);
        // Parts 0 to 2 must be followed by a comma and the last must not be: "0,0,8.5" fails at
        // the third part, "0,0,8.5,11,1" at the fourth.
        if ((i < 3) != (comma != std::string::npos)) return false;
        if (!ParseFix32(text.substr(start, i < 3 ? comma - start : std::string::npos), *parts[i])) return false;
        // After the last part comma is npos and start wraps to 0, but the loop ends there and
        // start is not read again.
        start = comma + 1;
      }
      return store(f);
    }
    default:  // strings: the text and its NUL must fit
      // Text as long as the field is refused, because at least one zero byte from the assign above
      // must remain as the NUL.
      if (text.size() >= size) return false;
      std::memcpy(out.data(), text.data(), text.size());
      return true;
  }
}

}  // namespace twainapp
