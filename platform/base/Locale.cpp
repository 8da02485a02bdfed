#include "platform/base/Locale.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace plat {

namespace {

struct LocaleLanguage {
    std::string_view language;  // ISO 639 code
    std::string_view region;    // ISO 3166 code; empty for the language's default
    LANGID id;
};

// Region rows come before the language's default row.
constexpr LocaleLanguage kLanguages[] = {
    {"ar", "", 0x0401}, {"cs", "", 0x0405}, {"da", "", 0x0406}, {"de", "", 0x0407},
    {"el", "", 0x0408}, {"en", "GB", 0x0809}, {"en", "", 0x0409}, {"es", "", 0x0C0A},
    {"fi", "", 0x040B}, {"fr", "CA", 0x0C0C}, {"fr", "", 0x040C}, {"he", "", 0x040D},
    {"hu", "", 0x040E}, {"is", "", 0x040F}, {"it", "", 0x0410}, {"ja", "", 0x0411},
    {"ko", "", 0x0412}, {"nl", "", 0x0413}, {"nb", "", 0x0414}, {"no", "", 0x0414},
    {"nn", "", 0x0814}, {"pl", "", 0x0415}, {"pt", "BR", 0x0416}, {"pt", "", 0x0816},
    {"ru", "", 0x0419}, {"sv", "", 0x041D}, {"tr", "", 0x041F}, {"zh", "TW", 0x0404},
    {"zh", "HK", 0x0C04}, {"zh", "", 0x0804},
};

std::string_view UserLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return {};
}

LANGID LanguageOfLocale(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    const size_t underscore = locale.find('_');
    const std::string_view language = locale.substr(0, underscore);
    const std::string_view region = underscore == std::string_view::npos ? std::string_view{} : locale.substr(underscore + 1);
    for (const auto& l : kLanguages)
        if (l.language == language && (l.region.empty() || l.region == region)) return l.id;
    return 0x0409;  // English (US)
}

}  // namespace

LANGID GetUserDefaultLangID() { return LanguageOfLocale(UserLocale()); }

LANGID GetSystemDefaultLangID() {
    std::ifstream in("/etc/default/locale");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("LANG=", 0) != 0) continue;
        std::string value = line.substr(5);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (!value.empty()) return LanguageOfLocale(value);
    }
    return GetUserDefaultLangID();
}

}  // namespace plat
