#include "platform/twain/app/Containers.h"

#include <cerrno>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/twain/Twain.h"
#include "platform/twain/app/CapNames.h"

namespace twainapp {
namespace {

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

std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

bool ParseInteger(const std::string& text, long long lo, long long hi, long long& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (errno != 0 || end == nullptr || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseReal(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(out) && out >= -32768.0 && out < 32768.0;
}

// A range's values are 32-bit fields; small item types sit in their low bytes.
std::string FormatRangeValue(TW_UINT16 itemType, TW_UINT32 v) { return FormatItem(itemType, &v); }

}  // namespace

TW_FIX32 ToFix32(double value) {
  const auto v = static_cast<TW_INT32>(std::lround(value * 65536.0));
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(v >> 16);
  f.Frac = static_cast<TW_UINT16>(v & 0xFFFF);
  return f;
}

double FromFix32(TW_FIX32 value) { return value.Whole + value.Frac / 65536.0; }

std::string FormatItem(TW_UINT16 itemType, const void* p) {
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
      const auto* s = static_cast<const char*>(p);
      return "\"" + std::string(s, strnlen(s, TwainItemSize(itemType))) + "\"";
    }
    default: return "?";
  }
}

std::string FormatContainer(TW_UINT16 conType, const void* container, size_t size) {
  if (container == nullptr) return "(no container)";
  const auto* bytes = static_cast<const unsigned char*>(container);
  switch (conType) {
    case TWON_ONEVALUE: {
      if (size < sizeof(TW_UINT16)) return "(short container)";
      const TW_UINT16 type = Load<TW_UINT16>(bytes);
      const size_t need = offsetof(TW_ONEVALUE, Item) + TwainItemSize(type);
      if (TwainItemSize(type) == 0 || size < need) return "(bad one-value)";
      return FormatItem(type, bytes + offsetof(TW_ONEVALUE, Item));
    }
    case TWON_ENUMERATION: {
      if (size < offsetof(TW_ENUMERATION, ItemList)) return "(short container)";
      const auto e = LoadHead<TW_ENUMERATION>(bytes);
      const size_t item = TwainItemSize(e.ItemType);
      if (item == 0 || e.NumItems > (size - offsetof(TW_ENUMERATION, ItemList)) / item) return "(bad enumeration)";
      std::string out = "enumeration " + ItemTypeName(e.ItemType) + " current=";
      const unsigned char* list = bytes + offsetof(TW_ENUMERATION, ItemList);
      out += e.CurrentIndex < e.NumItems ? FormatItem(e.ItemType, list + e.CurrentIndex * item) : "?";
      out += " default=";
      out += e.DefaultIndex < e.NumItems ? FormatItem(e.ItemType, list + e.DefaultIndex * item) : "?";
      out += " items=[";
      for (TW_UINT32 i = 0; i < e.NumItems; ++i) out += (i ? ", " : "") + FormatItem(e.ItemType, list + i * item);
      return out + "]";
    }
    case TWON_ARRAY: {
      if (size < offsetof(TW_ARRAY, ItemList)) return "(short container)";
      const auto a = LoadHead<TW_ARRAY>(bytes);
      const size_t item = TwainItemSize(a.ItemType);
      if (item == 0 || a.NumItems > (size - offsetof(TW_ARRAY, ItemList)) / item) return "(bad array)";
      std::string out = "array " + ItemTypeName(a.ItemType) + " [";
      const unsigned char* list = bytes + offsetof(TW_ARRAY, ItemList);
      for (TW_UINT32 i = 0; i < a.NumItems; ++i) out += (i ? ", " : "") + FormatItem(a.ItemType, list + i * item);
      return out + "]";
    }
    case TWON_RANGE: {
      if (size < sizeof(TW_RANGE)) return "(short container)";
      const auto r = Load<TW_RANGE>(bytes);
      if (TwainItemSize(r.ItemType) == 0 || TwainItemSize(r.ItemType) > 4) return "(bad range)";
      return "range " + ItemTypeName(r.ItemType) + " min=" + FormatRangeValue(r.ItemType, r.MinValue) +
             " max=" + FormatRangeValue(r.ItemType, r.MaxValue) + " step=" + FormatRangeValue(r.ItemType, r.StepSize) +
             " default=" + FormatRangeValue(r.ItemType, r.DefaultValue) +
             " current=" + FormatRangeValue(r.ItemType, r.CurrentValue);
    }
    default: return "(container type " + std::to_string(conType) + ")";
  }
}

bool ParseItem(TW_UINT16 itemType, const std::string& text, std::vector<unsigned char>& out) {
  const size_t size = TwainItemSize(itemType);
  if (size == 0 || itemType == TWTY_HANDLE || itemType == TWTY_UNI512) return false;
  out.assign(size, 0);
  long long v = 0;
  auto store = [&](auto value) {
    std::memcpy(out.data(), &value, sizeof value);
    return true;
  };
  switch (itemType) {
    case TWTY_INT8: return ParseInteger(text, INT8_MIN, INT8_MAX, v) && store(static_cast<TW_INT8>(v));
    case TWTY_INT16: return ParseInteger(text, INT16_MIN, INT16_MAX, v) && store(static_cast<TW_INT16>(v));
    case TWTY_INT32: return ParseInteger(text, INT32_MIN, INT32_MAX, v) && store(static_cast<TW_INT32>(v));
    case TWTY_UINT8: return ParseInteger(text, 0, UINT8_MAX, v) && store(static_cast<TW_UINT8>(v));
    case TWTY_UINT16: return ParseInteger(text, 0, UINT16_MAX, v) && store(static_cast<TW_UINT16>(v));
    case TWTY_UINT32: return ParseInteger(text, 0, UINT32_MAX, v) && store(static_cast<TW_UINT32>(v));
    case TWTY_BOOL:
      if (text == "1" || text == "TRUE" || text == "true") return store(TW_BOOL{1});
      if (text == "0" || text == "FALSE" || text == "false") return store(TW_BOOL{0});
      return false;
    case TWTY_FIX32: {
      double d = 0;
      return ParseReal(text, d) && store(ToFix32(d));
    }
    case TWTY_FRAME: {
      TW_FRAME f{};
      TW_FIX32* parts[4] = {&f.Left, &f.Top, &f.Right, &f.Bottom};
      size_t start = 0;
      for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', start);
        if ((i < 3) != (comma != std::string::npos)) return false;
        double d = 0;
        if (!ParseReal(text.substr(start, i < 3 ? comma - start : std::string::npos), d)) return false;
        *parts[i] = ToFix32(d);
        start = comma + 1;
      }
      return store(f);
    }
    default:  // strings: the text and its NUL must fit
      if (text.size() >= size) return false;
      std::memcpy(out.data(), text.data(), text.size());
      return true;
  }
}

}  // namespace twainapp
