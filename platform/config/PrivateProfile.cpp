// The Win32 private-profile functions over IniFile.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/config/IniText.h"

#include <cstring>

namespace plat {

namespace {

// Copies a value into buf, cut to size-1 characters; returns the characters
// copied. Works on narrow and UTF-16 buffers alike.
template <class C>
DWORD CopyValue(std::basic_string_view<C> v, C* buf, DWORD size) {
    // size must be at least 1, or size - 1 would wrap; the callers return early on 0. With size 4,
    // "hello" is cut to "hel" and the return is 3, the NUL not counted.
    size_t n = std::min<size_t>(v.size(), size - 1);
    std::memcpy(buf, v.data(), n * sizeof(C));
    buf[n] = 0;
    if (n < v.size()) SetLastError(ERROR_MORE_DATA);
    return static_cast<DWORD>(n);
}

// Copies a list of names as NUL-terminated texts followed by one more NUL.
// A list that does not fit is cut and ends in two NULs; the return is then size-2.
template <class C>
DWORD CopyList(const std::vector<std::basic_string<C>>& items, C* buf, DWORD size) {
    std::basic_string<C> all;
    for (const auto& s : items) {
        all += s;
        all += C(0);
    }
    // One character has no room for the two closing NULs, and size - 2 below would wrap.
    if (size < 2) {
        buf[0] = 0;
        return 0;
    }
    // "ab" and "c" make 5 characters with their NULs, so the list needs a buffer of 6 for the
    // final one.
    if (all.size() + 1 <= size) {
        std::memcpy(buf, all.data(), all.size() * sizeof(C));
        buf[all.size()] = 0;
        // An empty list has no item NUL of its own, so the second one is added here; size is at
        // least 2 by now.
        if (all.empty()) buf[1] = 0;
        return static_cast<DWORD>(all.size());
    }
    // With size 5 the list of "ab" and "c" keeps 3 characters, gets NULs at 3 and 4, and returns
    // 3.
    std::memcpy(buf, all.data(), (size - 2) * sizeof(C));
    buf[size - 2] = 0;
    buf[size - 1] = 0;
    SetLastError(ERROR_MORE_DATA);
    return size - 2;
}

// The result of Load is dropped on purpose of the lookup: a missing or unreadable file, like a
// null name, acts as an empty document and leads the readers to their defaults.
IniFile LoadProfile(const char* fileName) {
    IniFile f;
    if (fileName && *fileName) f.Load(ResolveProfilePath(fileName));
    return f;
}

// Turns an error code into the Win32 form of BOOL plus last error; on success the last error is
// left alone.
BOOL Finish(DWORD error) {
    if (error == ERROR_SUCCESS) return TRUE;
    SetLastError(error);
    return FALSE;
}

// The documents hold code page 932 bytes, so wide text passes through UTF-8 on its way in and out.
std::string ToCp932(const WCHAR* s) { return Utf8ToCp932(Utf16ToUtf8(s)); }
std::u16string FromCp932(std::string_view s) { return Utf8ToUtf16(Cp932ToUtf8(s)); }

}  // namespace

// A name without any folder part, such as "app.ini", is placed in the "Windows" state folder. The
// test follows ToNativePath so that it only has to look for '/'.
std::string ResolveProfilePath(std::string_view fileName) {
    std::string native = ToNativePath(fileName);
    if (native.find('/') != std::string::npos) return native;
    std::string windows = StateFolder("Windows");
    return JoinPath(windows, native);
}

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buf,
                              DWORD size, const char* fileName) {
    if (!buf || size == 0) return 0;
    IniFile f = LoadProfile(fileName);
    // Only a null pointer asks for a list; an empty string is looked up as a name.
    if (!section) {
        return CopyList(f.SectionNames(), buf, size);
    }
    if (!key) {
        return CopyList(f.KeyNames(section), buf, size);
    }
    if (auto v = f.Get(section, key)) return CopyValue(std::string_view(*v), buf, size);
    // Set before the copy, so a default that has to be cut ends with ERROR_MORE_DATA as the last
    // error instead.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyValue(config::TrimTrailingBlanks(defaultValue ? defaultValue : ""), buf, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue, const char* fileName) {
    if (!section || !key) return static_cast<UINT>(defaultValue);
    return LoadProfile(fileName).GetInt(section, key, defaultValue);
}

DWORD GetPrivateProfileSection(const char* section, char* buf, DWORD size, const char* fileName) {
    if (!buf || size == 0) return 0;
    if (!section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        buf[0] = 0;
        return 0;
    }
    return CopyList(LoadProfile(fileName).SectionLines(section), buf, size);
}

DWORD GetPrivateProfileSectionNames(char* buf, DWORD size, const char* fileName) {
    if (!buf || size == 0) return 0;
    return CopyList(LoadProfile(fileName).SectionNames(), buf, size);
}

// Null pointers choose the action: a null key deletes the section, a null value deletes the key,
// otherwise the value is set.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName) {
    if (!fileName || !*fileName) return Finish(ERROR_INVALID_PARAMETER);
    if (!section) {
        // All three null asks Windows to flush its cache: nothing is cached here.
        return Finish(!key && !value ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER);
    }
    // Checked before the update because a refusal by Set returns false, which Update would report
    // as success with nothing to write.
    if (!IniFile::CanHoldSection(section) || (key && !IniFile::CanHoldKey(key, value ? value : "")))
        return Finish(ERROR_INVALID_PARAMETER);
    std::string path = ResolveProfilePath(fileName);
    return Finish(IniFile::Update(path, [&](IniFile& f) {
        // The lambda passes on whether anything changed, so deleting a missing section or key
        // succeeds without a write.
        if (!key) return f.DeleteSection(section);
        if (!value) return f.DeleteKey(section, key);
        return f.Set(section, key, value);
    }));
}

BOOL WritePrivateProfileSection(const char* section, const char* entries, const char* fileName) {
    if (!fileName || !*fileName || !section) return Finish(ERROR_INVALID_PARAMETER);
    std::vector<std::string> lines;
    // entries is a run of NUL-terminated lines closed by an empty one: "a=1\0b=2\0\0" gives two
    // lines. An empty line therefore cannot be passed.
    for (const char* p = entries; p && *p; p += std::strlen(p) + 1) lines.emplace_back(p);
    if (!IniFile::CanHoldSection(section)) return Finish(ERROR_INVALID_PARAMETER);
    for (const auto& l : lines)
        if (!IniFile::CanHoldSectionLine(l)) return Finish(ERROR_INVALID_PARAMETER);
    return Finish(IniFile::Update(ResolveProfilePath(fileName), [&](IniFile& f) {
        // A null block deletes the section, while an empty block keeps the header with nothing
        // under it.
        return entries ? f.ReplaceSection(section, lines) : f.DeleteSection(section);
    }));
}

// Does its own lookup instead of calling the narrow function, because buffer size and return value
// count UTF-16 units: a kanji takes two bytes in code page 932 but one unit here.
DWORD GetPrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue, WCHAR* buf,
                               DWORD size, const WCHAR* fileName) {
    if (!buf || size == 0) return 0;
    IniFile f;
    if (fileName && *fileName) f.Load(ResolveProfilePath(Utf16ToUtf8(fileName)));
    auto convert = [](const std::vector<std::string>& names) {
        std::vector<std::u16string> out;
        for (const auto& n : names) out.push_back(FromCp932(n));
        return out;
    };
    if (!section) return CopyList(convert(f.SectionNames()), buf, size);
    if (!key) return CopyList(convert(f.KeyNames(ToCp932(section))), buf, size);
    if (auto v = f.Get(ToCp932(section), ToCp932(key))) {
        std::u16string w = FromCp932(*v);
        return CopyValue(std::u16string_view(w), buf, size);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    // A view must not be made from a null pointer, so a null default becomes an empty view.
    std::u16string_view def = defaultValue ? std::u16string_view(defaultValue) : std::u16string_view();
    while (!def.empty() && (def.back() == u' ' || def.back() == u'\t')) def.remove_suffix(1);
    return CopyValue(def, buf, size);
}

UINT GetPrivateProfileIntW(const WCHAR* section, const WCHAR* key, INT defaultValue, const WCHAR* fileName) {
    if (!section || !key || !fileName) return static_cast<UINT>(defaultValue);
    std::string file = Utf16ToUtf8(fileName);
    // The converted temporaries live until the end of this statement, which covers the whole call.
    return GetPrivateProfileInt(ToCp932(section).c_str(), ToCp932(key).c_str(), defaultValue, file.c_str());
}

BOOL WritePrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* fileName) {
    if (!fileName) return Finish(ERROR_INVALID_PARAMETER);
    std::string s = section ? ToCp932(section) : std::string();
    std::string k = key ? ToCp932(key) : std::string();
    std::string v = value ? ToCp932(value) : std::string();
    std::string file = Utf16ToUtf8(fileName);
    // Null is decided by the original pointers, not by the converted strings: a null key deletes
    // the section, while an empty one names a key.
    return WritePrivateProfileString(section ? s.c_str() : nullptr, key ? k.c_str() : nullptr,
                                     value ? v.c_str() : nullptr, file.c_str());
}

}  // namespace plat
