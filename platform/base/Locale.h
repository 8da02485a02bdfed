// The user's language, as a language id, from the locale environment.
#pragma once

#include "platform/base/Api.h"

#include "platform/base/Types.h"

namespace plat {

using LANGID = WORD;

// The primary language is the low 10 bits, the sublanguage the rest.
constexpr WORD PRIMARYLANGID(LANGID id) { return static_cast<WORD>(id & 0x3FF); }

inline constexpr WORD LANG_ENGLISH = 0x09;
inline constexpr WORD LANG_JAPANESE = 0x11;

// The language of the first set one of LC_ALL, LC_MESSAGES and LANG
// ("ll[_CC][.codeset][@modifier]"); English (US) when none is set or the
// language is not known.
PLAT_API LANGID GetUserDefaultLangID();

// The system's default language: the language of LANG in the system's
// locale settings (/etc/default/locale), else that of the process's locale
// environment as GetUserDefaultLangID reads it.
PLAT_API LANGID GetSystemDefaultLangID();

}  // namespace plat
