// Response files for silent setups: a copy of a template with the user's
// language written into it.
#pragma once

#include <string>

namespace kvrsetup {

// The language code as the response file takes it: a code whose second
// character is '4' gets '0' there ("0411" -> "0011"); others pass. The code
// is taken up to 127 characters.
std::string ResponseLanguage(const char* code);

// Copies the template over the response file (replacing it unless it is
// read-only), gives it normal attributes and writes "Lang" into section
// "Application". 0 when done; 1 when the copy failed, 2 when the write
// failed (nothing is rolled back).
int WriteResponseFile(const std::string& templatePath, const std::string& responsePath, const char* language);

}  // namespace kvrsetup
