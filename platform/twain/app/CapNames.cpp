#include "platform/twain/app/CapNames.h"

#include <cstdlib>
#include <cstdio>

#include "platform/twain/Twain.h"
#include "platform/twain/TwainNames.h"

namespace twainapp {
namespace {

std::string Hex(unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", value);
  return buf;
}

std::string NameOr(const char* name, unsigned value) {
  return name != nullptr ? std::string(name) : Hex(value);
}

}  // namespace

std::string CapName(TW_UINT16 cap) { return NameOr(plat::twain::CapabilityName(cap), cap); }

bool ParseCap(const std::string& text, TW_UINT16& cap) {
  for (const plat::twain::TwainName& nv : plat::twain::CapabilityNames()) {
    if (text == nv.name) {
      cap = nv.id;
      return true;
    }
  }
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 0);
  if (end == nullptr || *end != '\0' || text[0] == '-' || v > 0xFFFF) return false;
  cap = static_cast<TW_UINT16>(v);
  return true;
}

std::string ReturnCodeName(TW_UINT16 rc) { return NameOr(plat::twain::ReturnCodeName(rc), rc); }
std::string ConditionCodeName(TW_UINT16 cc) { return NameOr(plat::twain::ConditionCodeName(cc), cc); }
std::string ItemTypeName(TW_UINT16 type) { return NameOr(plat::twain::ItemTypeName(type), type); }

}  // namespace twainapp
