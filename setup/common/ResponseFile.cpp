/*
 * Makes a response file in three steps whose order matters: copy the template, make the copy
 * writable, write the language.
 */
#include "setup/common/ResponseFile.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "setup/common/FileOps.h"

namespace kvrsetup {

std::string ResponseLanguage(const char* code) {
    // A null code becomes an empty text.
    std::string text = code ? std::string(code).substr(0, 127) : std::string();
    if (text.size() >= 2 && text[1] == '4') text[1] = '0';
    return text;
}

int WriteResponseFile(const std::string& templatePath, const std::string& responsePath, const char* language) {
    const std::string target = plat::ToNativePath(responsePath);
    if (!CopyFileWin(plat::ToNativePath(templatePath), target, false)) return 1;
    // A copy of a read-only template can be read-only itself, which would keep the language from
    // being written.
    SetNormalAttributes(target);
    const std::string lang = ResponseLanguage(language);
    return plat::WritePrivateProfileString("Application", "Lang", lang.c_str(), target.c_str()) ? 0 : 2;
}

}  // namespace kvrsetup
