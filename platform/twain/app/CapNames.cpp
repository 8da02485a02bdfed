/*
 * Translates TWAIN numbers into the names twainapp prints, and typed text back into numbers.
 * Standard names come from the tables in plat::twain, vendor names from those in twsource. Where
 * no name is found, most functions fall back on Hex, but ValueName usually returns an empty
 * string, so its callers have to cope with that. One flag shared by the whole process, set through
 * UseVendorNames, decides whether CapName names vendor ids; ParseCap and NearestCapName search
 * both tables whatever the flag says.
 */
#include "platform/twain/app/CapNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/twain/Twain.h"
#include "platform/twain/TwainNames.h"
#include "source/core/CustomVocabulary.h"

namespace twainapp {
namespace {

// Only CapName reads this, so it changes what is printed, not what is parsed; ValueName feels it
// through CapName for the items of capability lists.
bool g_vendorNames = false;

std::string Hex(unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", value);
  return buf;
}

std::string NameOr(const char* name, unsigned value) {
  return name != nullptr ? std::string(name) : Hex(value);
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Edits (insert, delete, replace) from a to b.
size_t Distance(const std::string& a, const std::string& b) {
  // A single row of the edit table is kept: after pass i, row[j] is the distance from the first i
  // characters of a to the first j of b.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      // Here row[j] is still the previous pass's value (a delete), row[j - 1] is already this
      // pass's (an insert), and diagonal holds the previous pass's row[j - 1], saved before it was
      // overwritten (a replace, free when the characters match).
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Every capability name twainapp reads, with its id.
template <typename F>
void ForEachCapName(F&& f) {
  // Standard names go first, which settles ties: ParseCap takes the first exact match and
  // NearestCapName the first of equally near names.
  for (const plat::twain::TwainName& nv : plat::twain::CapabilityNames()) f(nv.id, nv.name);
  for (const twsource::VocabularyEntry& e : twsource::customCapabilityTable()) f(e.id, e.name);
}

}  // namespace

void UseVendorNames(bool on) { g_vendorNames = on; }

std::string CapName(TW_UINT16 cap) {
  if (const char* name = plat::twain::CapabilityName(cap)) return name;
  if (g_vendorNames && cap >= 0x8000) {
    if (const char* name = twsource::customCapabilityName(cap)) return name;
  }
  return Hex(cap);
}

bool ParseCap(const std::string& text, TW_UINT16& cap) {
  bool found = false;
  ForEachCapName([&](TW_UINT16 id, const char* name) {
    if (!found && text == name) {
      cap = id;
      found = true;
    }
  });
  if (found) return true;
  // strtoul would skip spaces and accept a sign, so the text must begin with a digit.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  // Base 10 is forced without "0x", so "010" is ten and not octal.
  const unsigned long v = std::strtoul(text.c_str(), &end, text.rfind("0x", 0) == 0 ? 16 : 10);
  if (end == nullptr || *end != '\0' || v > 0xFFFF) return false;
  cap = static_cast<TW_UINT16>(v);
  return true;
}

std::string NearestCapName(const std::string& text) {
  const std::string want = Upper(text);
  std::string best;
  // The comparison below is strict, so this is one more than the largest distance accepted:
  // "ICAP_XRESOLUTON" has 15 characters, 15 / 4 is 3, and up to 3 edits pass.
  size_t bestDistance = std::max<size_t>(2, want.size() / 4) + 1;
  ForEachCapName([&](TW_UINT16, const char* name) {
    const size_t d = Distance(want, name);
    if (d < bestDistance) {
      bestDistance = d;
      best = name;
    }
  });
  return best;
}

std::string ValueName(TW_UINT16 cap, TW_INT32 value) {
  if (cap == CAP_SUPPORTEDCAPS || cap == CAP_EXTENDEDCAPS) return CapName(static_cast<TW_UINT16>(value));
  if (cap == ICAP_SUPPORTEDEXTIMAGEINFO) return ExtImageInfoIdName(static_cast<TW_UINT16>(value));
  if (cap == CAP_SUPPORTEDDATS) {
    // DG << 16 | DAT.
    const auto v = static_cast<TW_UINT32>(value);
    // For example 0x00020104 splits into group 2 (DG_IMAGE) and DAT 0x0104.
    const auto dat = static_cast<TW_UINT16>(v & 0xFFFF);
    const TW_UINT32 group = v >> 16;
    const char* dg = group == DG_CONTROL ? "DG_CONTROL" : group == DG_IMAGE ? "DG_IMAGE" : group == DG_AUDIO ? "DG_AUDIO" : nullptr;
    const char* name = plat::twain::DatName(dat);
    if (name == nullptr && dat >= 0x8000) name = twsource::vendorDatName(dat);
    if (dg == nullptr || name == nullptr) return "";
    return std::string(dg) + "/" + name;
  }
  const char* name = plat::twain::CapabilityValueName(cap, value);
  if (name != nullptr) return name;
  // A vendor value (0x8000 and up of a 16-bit item, read as a negative
  // number) of a capability whose standard values have names.
  if (HasValueNames(cap) && value < 0 && value >= -32768) return Hex(static_cast<TW_UINT16>(value));
  return "";
}

std::string ExtImageInfoIdName(TW_UINT16 id) { return NameOr(plat::twain::ExtImageInfoName(id), id); }

bool HasValueNames(TW_UINT16 cap) { return !plat::twain::CapabilityValueNames(cap).empty(); }

bool ParseValueName(TW_UINT16 cap, const std::string& text, TW_INT32& value) {
  for (const plat::twain::TwainValueName& v : plat::twain::CapabilityValueNames(cap)) {
    if (text == v.name) {
      value = v.value;
      return true;
    }
  }
  // A vendor value as caps shows it ("0x8001").
  if (HasValueNames(cap) && text.size() == 6 && text.rfind("0x", 0) == 0) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str() + 2, &end, 16);
    if (end != nullptr && *end == '\0' && v >= 0x8000 && v <= 0xFFFF) {
      // Sign-extended to match what ValueName expects: "0x8001" is stored as -32767, which
      // ValueName turns back into "0x8001".
      value = static_cast<TW_INT16>(v);
      return true;
    }
  }
  return false;
}

std::string ReturnCodeName(TW_UINT16 rc) { return NameOr(plat::twain::ReturnCodeName(rc), rc); }
std::string ConditionCodeName(TW_UINT16 cc) { return NameOr(plat::twain::ConditionCodeName(cc), cc); }
std::string ItemTypeName(TW_UINT16 type) { return NameOr(plat::twain::ItemTypeName(type), type); }

}  // namespace twainapp
