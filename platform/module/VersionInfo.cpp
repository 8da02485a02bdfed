#include "platform/module/VersionInfo.h"

#include "platform/base/Errors.h"
#include "platform/base/Text.h"
#include "platform/module/Module.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace plat {

namespace {

// The block handed to callers: a header, then one entry per sub-block. An
// entry is its key length in characters with the NUL, its kind, its value
// length in bytes, the key (UTF-16, NUL-terminated) and the value, each
// padded to four bytes.
constexpr std::uint32_t kBlockMagic = 0x4256564B;  // "KVVB"
struct BlockHeader {
    std::uint32_t magic;
    std::uint32_t size;
    std::uint32_t count;
};
struct EntryHeader {
    std::uint16_t keyChars;
    std::uint16_t kind;  // 0 binary, 1 text
    std::uint32_t valueBytes;
};
constexpr std::size_t Pad4(std::size_t n) { return (n + 3) / 4 * 4; }

// Notes of a module are small; a larger segment is no module of ours.
constexpr std::uint64_t kMaxNoteBytes = 1u << 20;

template <class T>
bool ReadAt(std::ifstream& f, std::uint64_t offset, T* out, std::size_t count = 1) {
    f.seekg(static_cast<std::streamoff>(offset));
    f.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(sizeof(T) * count));
    return static_cast<bool>(f);
}

// The version text in one note area, if it holds our note.
bool FindInNotes(const std::string& notes, std::string& text) {
    std::size_t at = 0;
    while (at + 12 <= notes.size()) {
        std::uint32_t nameSize, descSize, type;
        std::memcpy(&nameSize, notes.data() + at, 4);
        std::memcpy(&descSize, notes.data() + at + 4, 4);
        std::memcpy(&type, notes.data() + at + 8, 4);
        const std::size_t nameAt = at + 12;
        const std::size_t descAt = nameAt + Pad4(nameSize);
        if (descAt > notes.size() || Pad4(descSize) > notes.size() - descAt) return false;
        if (type == version_detail::kNoteType && nameSize == sizeof version_detail::kNoteName &&
            std::memcmp(notes.data() + nameAt, version_detail::kNoteName, nameSize) == 0) {
            text.assign(notes.data() + descAt, descSize);
            if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
            return true;
        }
        at = descAt + Pad4(descSize);
    }
    return false;
}

// The version text of a module file; the Win32 error when there is none.
DWORD ReadVersionText(const WCHAR* fileName, std::string& text) {
    if (!fileName || !*fileName) return ERROR_INVALID_PARAMETER;
    std::ifstream f(MapModuleName(Utf16ToUtf8(fileName)), std::ios::binary);
    if (!f) return ERROR_FILE_NOT_FOUND;
    Elf64_Ehdr eh{};
    if (!ReadAt(f, 0, &eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
        return ERROR_BAD_FORMAT;
    auto scan = [&](std::uint64_t offset, std::uint64_t size) {
        if (size == 0 || size > kMaxNoteBytes) return false;
        std::string notes(size, '\0');
        return ReadAt(f, offset, notes.data(), notes.size()) && FindInNotes(notes, text);
    };
    // The loaded note segments first; the section table serves a file
    // linked without them.
    if (eh.e_phentsize == sizeof(Elf64_Phdr) && eh.e_phnum > 0 && eh.e_phnum <= 512) {
        std::vector<Elf64_Phdr> ph(eh.e_phnum);
        if (ReadAt(f, eh.e_phoff, ph.data(), ph.size()))
            for (const auto& p : ph)
                if (p.p_type == PT_NOTE && scan(p.p_offset, p.p_filesz)) return ERROR_SUCCESS;
    }
    f.clear();
    if (eh.e_shentsize == sizeof(Elf64_Shdr) && eh.e_shnum > 0 && eh.e_shnum <= 4096) {
        std::vector<Elf64_Shdr> sh(eh.e_shnum);
        if (ReadAt(f, eh.e_shoff, sh.data(), sh.size()))
            for (const auto& s : sh)
                if (s.sh_type == SHT_NOTE && scan(s.sh_offset, s.sh_size)) return ERROR_SUCCESS;
    }
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

bool IsTranslationKey(std::string_view key) { return EqualsNoCase(key, "\\VarFileInfo\\Translation"); }

// A translation list "040904B0 041104B0" as 16-bit language and code-page
// values; false when a pair is not eight hex digits.
bool TranslationBytes(std::string_view value, std::string& out) {
    std::size_t at = 0;
    while (at < value.size()) {
        if (value[at] == ' ') {
            ++at;
            continue;
        }
        if (value.size() - at < 8) return false;
        std::uint32_t pair = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            const char c = value[at + i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            pair = pair << 4 | static_cast<std::uint32_t>(digit);
        }
        const std::uint16_t words[2] = {static_cast<std::uint16_t>(pair >> 16), static_cast<std::uint16_t>(pair)};
        out.append(reinterpret_cast<const char*>(words), sizeof words);
        at += 8;
    }
    return true;
}

void Append(std::string& block, const void* data, std::size_t n) {
    block.append(static_cast<const char*>(data), n);
    block.append(Pad4(n) - n, '\0');
}

// "2.1.3.7" (or "2, 1, 3, 7") as the two words of a fixed version; false
// for any other text.
bool FixedVersion(std::string_view text, DWORD& ms, DWORD& ls) {
    std::uint32_t parts[4] = {};
    std::size_t count = 0, at = 0;
    while (true) {
        if (count == 4 || at >= text.size() || text[at] < '0' || text[at] > '9') return false;
        std::uint32_t v = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            v = v * 10 + static_cast<std::uint32_t>(text[at++] - '0');
            if (v > 0xFFFF) return false;
        }
        parts[count++] = v;
        if (at == text.size()) break;
        if (text[at] == '.') ++at;
        else if (text.compare(at, 2, ", ") == 0) at += 2;
        else return false;
    }
    ms = parts[0] << 16 | parts[1];
    ls = parts[2] << 16 | parts[3];
    return true;
}

// The value of the line "<key>=" of a version text, compared without case.
std::optional<std::string_view> TextValue(const std::string& text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && EqualsNoCase(line.substr(0, eq), key)) return line.substr(eq + 1);
    }
    return std::nullopt;
}

// The fixed part from the texts of the first translation; false when its
// FileVersion is missing or no version number.
bool BuildFixedPart(const std::string& text, VS_FIXEDFILEINFO& fixed) {
    const auto translations = TextValue(text, "\\VarFileInfo\\Translation");
    if (!translations || translations->size() < 8) return false;
    const std::string prefix = "\\StringFileInfo\\" + std::string(translations->substr(0, 8)) + "\\";
    const auto file = TextValue(text, prefix + "FileVersion");
    fixed = VS_FIXEDFILEINFO{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = 0x00010000;
    fixed.dwFileFlagsMask = 0x3F;
    fixed.dwFileOS = 0x00040004;  // VOS_NT_WINDOWS32
    fixed.dwFileType = 2;         // VFT_DLL
    if (!file || !FixedVersion(*file, fixed.dwFileVersionMS, fixed.dwFileVersionLS)) return false;
    const auto product = TextValue(text, prefix + "ProductVersion");
    if (!product || !FixedVersion(*product, fixed.dwProductVersionMS, fixed.dwProductVersionLS)) {
        fixed.dwProductVersionMS = fixed.dwFileVersionMS;
        fixed.dwProductVersionLS = fixed.dwFileVersionLS;
    }
    return true;
}

// The caller's block built from the version text: the fixed part first (as
// Windows places it), then the sub-blocks in the order of the text.
std::string BuildBlock(const std::string& text) {
    std::string entries;
    std::uint32_t count = 0;
    if (VS_FIXEDFILEINFO fixed; BuildFixedPart(text, fixed)) {
        const char16_t root[] = u"\\";
        const EntryHeader h{2, 0, static_cast<std::uint32_t>(sizeof fixed)};
        entries.append(reinterpret_cast<const char*>(&h), sizeof h);
        Append(entries, root, sizeof root);
        Append(entries, &fixed, sizeof fixed);
        ++count;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) continue;
        const std::u16string key = Utf8ToUtf16(line.substr(0, eq));
        const std::string_view value = line.substr(eq + 1);
        std::string bytes;
        std::uint16_t kind = 1;
        if (IsTranslationKey(line.substr(0, eq))) {
            if (!TranslationBytes(value, bytes)) continue;
            kind = 0;
        } else {
            const std::u16string wide = Utf8ToUtf16(value);
            bytes.assign(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * sizeof(char16_t));
        }
        if (key.size() + 1 > 0xFFFF) continue;
        const EntryHeader h{static_cast<std::uint16_t>(key.size() + 1), kind, static_cast<std::uint32_t>(bytes.size())};
        entries.append(reinterpret_cast<const char*>(&h), sizeof h);
        Append(entries, key.c_str(), (key.size() + 1) * sizeof(char16_t));
        Append(entries, bytes.data(), bytes.size());
        ++count;
    }
    const BlockHeader header{kBlockMagic, static_cast<std::uint32_t>(sizeof(BlockHeader) + entries.size()), count};
    std::string block(reinterpret_cast<const char*>(&header), sizeof header);
    return block + entries;
}

bool KeyEquals(const char16_t* key, std::size_t chars, const WCHAR* wanted) {
    std::size_t i = 0;
    for (; i < chars && key[i]; ++i) {
        char16_t a = key[i], b = wanted[i];
        if (!b) return false;
        if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
        if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
        if (a != b) return false;
    }
    return wanted[i] == 0;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(const WCHAR* fileName, DWORD* handle) {
    if (handle) *handle = 0;
    std::string text;
    if (const DWORD e = ReadVersionText(fileName, text)) {
        SetLastError(e);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(BuildBlock(text).size());
}

BOOL GetFileVersionInfoW(const WCHAR* fileName, DWORD /*handle*/, DWORD size, void* data) {
    if (!data || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string text;
    if (const DWORD e = ReadVersionText(fileName, text)) {
        SetLastError(e);
        return FALSE;
    }
    std::string block = BuildBlock(text);
    if (block.size() > size) {
        // A cut block says how much it really holds.
        block.resize(size);
        if (size >= sizeof(BlockHeader)) {
            const auto cut = static_cast<std::uint32_t>(size);
            std::memcpy(block.data() + offsetof(BlockHeader, size), &cut, sizeof cut);
        }
    }
    std::memcpy(data, block.data(), block.size());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL VerQueryValueW(const void* block, const WCHAR* subBlock, void** buffer, UINT* length) {
    if (length) *length = 0;
    if (buffer) *buffer = nullptr;
    if (!block || !subBlock || !buffer || !length) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* base = static_cast<const std::uint8_t*>(block);
    BlockHeader h;
    std::memcpy(&h, base, sizeof h);
    if (h.magic != kBlockMagic || h.size < sizeof h) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    std::size_t at = sizeof h;
    for (std::uint32_t i = 0; i < h.count && at + sizeof(EntryHeader) <= h.size; ++i) {
        EntryHeader e;
        std::memcpy(&e, base + at, sizeof e);
        const std::size_t keyAt = at + sizeof e;
        const std::size_t valueAt = keyAt + Pad4(e.keyChars * sizeof(char16_t));
        if (valueAt > h.size || Pad4(e.valueBytes) > h.size - valueAt) break;
        if (KeyEquals(reinterpret_cast<const char16_t*>(base + keyAt), e.keyChars, subBlock)) {
            *buffer = const_cast<std::uint8_t*>(base + valueAt);
            *length = e.kind == 1 ? e.valueBytes / sizeof(char16_t) : e.valueBytes;
            SetLastError(ERROR_SUCCESS);
            return TRUE;
        }
        at = valueAt + Pad4(e.valueBytes);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return FALSE;
}

}  // namespace plat
