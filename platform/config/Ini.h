// Private-profile (INI) files with the Win32 read and write semantics: the
// GetPrivateProfile* / WritePrivateProfile* functions and IniFile, the
// document class behind them for callers that read many keys at once.
//
// Files are byte strings: values in code page 932 or any other encoding pass
// through unchanged. Section and key names compare without regard to ASCII
// case (the trail bytes of CP932 characters are never folded). A file name
// without a folder names a file in the state root's "Windows" folder, as a
// bare name names one in the Windows folder; backslashes are folder separators.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// ---- Win32 functions (narrow: bytes as they stand in the file) ----

// Copies the value of key in section into buf (size bytes) and returns the
// characters copied without the NUL. Missing file, section or key: the
// default (null means "") with trailing blanks removed, last error
// ERROR_FILE_NOT_FOUND. Surrounding quotes of a value are removed. A value
// too long for buf is cut to size-1 characters (return size-1, ERROR_MORE_DATA).
// A null key gives the key names of the section, a null section the section
// names, each NUL-terminated with one more NUL at the end; a list cut short
// returns size-2. Returns 0 when buf is null or size is 0.
PLAT_API DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                       char* buf, DWORD size, const char* fileName);

// The value of key as an unsigned integer: leading blanks, an optional sign,
// decimal digits (or hexadecimal after "0x") up to the first other character.
// The default when the file, section or key is missing or the value is empty;
// 0 when the value does not begin with a number.
PLAT_API UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue, const char* fileName);

// The entries of a section as "key=value" texts, each NUL-terminated, one
// more NUL at the end; returns the characters copied without the final NUL
// (size-2 when the list was cut short; 0 when the section is missing).
PLAT_API DWORD GetPrivateProfileSection(const char* section, char* buf, DWORD size, const char* fileName);

// The section names as a NUL-separated list ending in two NULs (see above).
PLAT_API DWORD GetPrivateProfileSectionNames(char* buf, DWORD size, const char* fileName);

// Sets key in section to value, creating the file and the section when
// missing; an existing key keeps its place. A null value deletes the key, a
// null key deletes the section. FALSE with the last error set when the
// folder does not exist (ERROR_PATH_NOT_FOUND), the file cannot be written,
// or section is null. A name or value the file cannot hold as written (see
// IniFile::CanHoldSection and CanHoldKey) gives ERROR_INVALID_PARAMETER and
// leaves the file as it was.
PLAT_API BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                                        const char* fileName);

// Replaces the entries of a section by a list of "key=value" texts, each
// NUL-terminated, ending in an empty text; a null list deletes the section.
// FALSE with the last error set on failure, as WritePrivateProfileString; a
// text that would read as a section header or holds CR or LF gives
// ERROR_INVALID_PARAMETER.
PLAT_API BOOL WritePrivateProfileSection(const char* section, const char* entries, const char* fileName);

// The same functions under their Win32 "A" names.
inline DWORD GetPrivateProfileStringA(const char* s, const char* k, const char* d, char* b, DWORD n, const char* f) {
    return GetPrivateProfileString(s, k, d, b, n, f);
}
inline UINT GetPrivateProfileIntA(const char* s, const char* k, INT d, const char* f) {
    return GetPrivateProfileInt(s, k, d, f);
}
inline DWORD GetPrivateProfileSectionA(const char* s, char* b, DWORD n, const char* f) {
    return GetPrivateProfileSection(s, b, n, f);
}
inline DWORD GetPrivateProfileSectionNamesA(char* b, DWORD n, const char* f) {
    return GetPrivateProfileSectionNames(b, n, f);
}
inline BOOL WritePrivateProfileStringA(const char* s, const char* k, const char* v, const char* f) {
    return WritePrivateProfileString(s, k, v, f);
}
inline BOOL WritePrivateProfileSectionA(const char* s, const char* e, const char* f) {
    return WritePrivateProfileSection(s, e, f);
}

// ---- Wide-character forms: the file holds code page 932 text, names and
// values are converted to and from UTF-16; the file name is UTF-16. Same
// results as the narrow forms, counted in UTF-16 units.
PLAT_API DWORD GetPrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue,
                                        WCHAR* buf, DWORD size, const WCHAR* fileName);
PLAT_API UINT GetPrivateProfileIntW(const WCHAR* section, const WCHAR* key, INT defaultValue,
                                    const WCHAR* fileName);
PLAT_API BOOL WritePrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* value,
                                         const WCHAR* fileName);

// The path a profile file name stands for here (see the head of this file).
PLAT_API std::string ResolveProfilePath(std::string_view fileName);

// ---- The document ----

// An INI document kept line by line, so that a rewrite changes only the
// lines it edits: comments (';'), blank lines and lines without '=' stay as
// they are, as do the line-ending style and a UTF-8 byte-order mark. The
// first section of a name wins when a file repeats it, as does the first key.
class PLAT_API IniFile {
public:
    IniFile();
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    IniFile(const IniFile&);
    IniFile& operator=(const IniFile&);

    // Parses bytes; never fails (malformed lines are kept and ignored).
    static IniFile Parse(std::string_view bytes);

    // Loads a file: ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND / another Win32
    // code with an empty document.
    DWORD Load(const std::string& path);

    // The file content, with the line endings of the source (CRLF for a new document).
    std::string Serialize() const;

    bool HasSection(std::string_view section) const;
    // The value (quotes stripped, blanks trimmed), or nothing when missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // GetPrivateProfileInt's rules on the value.
    UINT GetInt(std::string_view section, std::string_view key, INT defaultValue) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;
    // The keys of a section with their values as Get gives them, in file order.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;
    // The section's lines as GetPrivateProfileSection lists them: "key=value"
    // with blanks around both trimmed and quotes kept, lines without '='
    // trimmed; comments and blank lines left out.
    std::vector<std::string> SectionLines(std::string_view section) const;

    // Whether the file holds a name or line as written, so that it reads back
    // the same: no CR, LF or NUL anywhere, no blanks at the ends of a name, no
    // ']' in a section name, no '=' and no leading ';' or '[' in a key name,
    // and no line of a section body that reads as a section header.
    static bool CanHoldSection(std::string_view section);
    static bool CanHoldKey(std::string_view key, std::string_view value);
    static bool CanHoldSectionLine(std::string_view line);

    // Edits; each returns true when the document changed. Set and
    // ReplaceSection refuse (and change nothing) what the file cannot hold.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);
    // Replaces the whole content of a section by "key=value" lines (created when missing).
    bool ReplaceSection(std::string_view section, const std::vector<std::string>& lines);

    // Reads the file afresh under the cross-process write lock, applies edit
    // and, when it returns true, replaces the file atomically. Returns
    // ERROR_SUCCESS, ERROR_PATH_NOT_FOUND when the folder is missing, or the
    // Win32 code of the failed read, lock or write.
    static DWORD Update(const std::string& path, const std::function<bool(IniFile&)>& edit);

private:
    struct Doc;
    std::unique_ptr<Doc> doc_;
};

}  // namespace plat
