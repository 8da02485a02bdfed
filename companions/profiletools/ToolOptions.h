// The command lines of the profile tools:
//   profimport [-f archive] [-i] [-l] [-h] [-a] [-m] [-p password] [-z]
//   profexport [-f archive] [-c description] [-o] [-m] [-p password] [-z]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace profiletools {

// What GetWideOpt answers besides an option character.
inline constexpr char16_t kOptNotAnOption = 0xFFFE;  // an argument that is no option
inline constexpr char16_t kOptEnd = 0xFFFF;          // every argument used
inline constexpr char16_t kOptUnknown = u'?';        // not in the option string, or its argument missing

// The scanner's place in the arguments and the argument of the last option
// (the shared state of GetWideOpt).
struct WideOptState {
    int index = 1;     // the argument being read
    int position = 1;  // the character within it
    std::u16string argument;
    // Where the last option argument stands: its word and first character.
    int argumentIndex = 0;
    std::size_t argumentOffset = 0;
};
extern WideOptState g_WideOpt;

// Starts the scan of a new command line.
void ResetWideOpt();

// The next option of the arguments after the program name, as the option
// string ("lhaimzp:f:": a ':' after an option takes an argument) says; the
// option's argument is left in g_WideOpt.argument.
char16_t GetWideOpt(int argc, const char16_t* const* argv, const char16_t* optString);

// The option strings of the two tools.
inline constexpr char16_t kImportOptionString[] = u"lhaimzp:f:";
inline constexpr char16_t kExportOptionString[] = u"c:omp:zf:";

// Import mode by the archive's driver version: 1 same version only, 2 also
// older, 3 also newer, 4 any.
struct ImportOptions {
    std::optional<std::u16string> archivePath;
    int mode = 1;
    bool information = false;
    bool messageBoxes = true;
    std::optional<std::u16string> password;
    bool permissionCheck = true;
};

struct ExportOptions {
    std::optional<std::u16string> archivePath;
    std::optional<std::u16string> description;
    bool overwrite = false;
    bool messageBoxes = true;
    std::optional<std::u16string> password;
    bool permissionCheck = true;
};

// Fill the options from the arguments; a result code (7 for an unknown
// option or a missing argument, 2 for an archive path of 260 characters or
// more). Options read before an error stay in the record.
int ParseImportOptions(int argc, const char16_t* const* argv, ImportOptions& options);
int ParseExportOptions(int argc, const char16_t* const* argv, ExportOptions& options);

// Blanks the password of every -p option in the process's own argument
// memory, which the process lists of other users show; the command reads
// the options from a copy made before.
void HidePasswordArguments(int argc, char** argv, const char16_t* optString);

// The process arguments as UTF-16 texts (an invalid UTF-8 sequence becomes
// U+FFFD) and the pointers to them that the parsers take.
struct WideArguments {
    std::vector<std::u16string> texts;
    std::vector<const char16_t*> pointers;
    explicit WideArguments(int argc, const char* const* argv);
    WideArguments(const WideArguments&) = delete;
    WideArguments& operator=(const WideArguments&) = delete;
    int count() const { return static_cast<int>(pointers.size()); }
};

}  // namespace profiletools
