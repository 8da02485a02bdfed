// The pattern-file readers and the built-in gamma table.
#include "vazazu/scanctl/settings/PatternFiles.h"

#include "vazazu/scanctl/binding/SupportBinding.h"

#include "platform/base/GlobalMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr long kMaxPatternFileBytes = 65536;
// For a look-up table only the entry count sizes the block; the level count is merely checked
// against the second header.
constexpr DWORD kLutEntries = 4096;
constexpr DWORD kLutLevels = 256;
constexpr DWORD kDropoutSide = 128;
constexpr SIZE_T kGammaBlockBytes = 65536;

// Holds the global handle, not a locked address. Storing a new handle frees nothing, so an earlier
// block still belongs to the caller that received it.
void* g_currentBlock = nullptr;

void KeepAsCurrent(void* block) { g_currentBlock = block; }

// The three forms of pattern text.
enum class Form { Gamma, Dither, Lut, Dropout };

// Reads the whole file; 0 with the text, else the reader's result.
int ReadWholeFile(const char* path, std::vector<char>* text) {
    if (!path || !*path) return kPatternCannotOpen;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return kPatternCannotOpen;
    int result = kPatternOk;
    // Starting at -1 lets a failed seek or ftell fall into the same rejection as an empty or
    // oversized file.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size <= 0 || size > kMaxPatternFileBytes || std::fseek(f, 0, SEEK_SET) != 0) {
        result = kPatternBad;
    } else {
        text->assign(static_cast<size_t>(size), '\0');
        if (std::fread(text->data(), 1, text->size(), f) != text->size()) result = kPatternBad;
    }
    std::fclose(f);
    return result;
}

// Numbers of a text, one after another; a number too large for 32 bits
// reads as 0xFFFFFFFF (beyond every allowed value).
class NumberScanner {
public:
    explicit NumberScanner(const std::vector<char>& text) : p_(text.data()), end_(text.data() + text.size()) {}
    // Leaves *value untouched when no digits remain. Signs and points only separate, so "-5" reads
    // as 5 and "1.5" as 1 and then 5.
    bool Next(DWORD* value) {
        while (p_ < end_ && (*p_ < '0' || *p_ > '9')) ++p_;
        if (p_ >= end_) return false;
        uint64_t v = 0;
        // Clamping after every digit keeps v * 10 + 9 within 64 bits, so a very long run of digits
        // cannot wrap round to a small, acceptable value.
        for (; p_ < end_ && *p_ >= '0' && *p_ <= '9'; ++p_) v = std::min<uint64_t>(v * 10 + (*p_ - '0'), 0xFFFFFFFFu);
        *value = static_cast<DWORD>(v);
        return true;
    }

private:
    const char* p_;
    const char* end_;
};

// Takes the full DWORD so that a header such as 65537 is rejected instead of being cut to 1 first.
bool PatternFilesInRange(DWORD v, WORD low, WORD high) { return v >= low && v <= high; }

// Runs the header, allocation and value states of one form over a file.
int ReadForm(Form form, const char* path, WORD* width, WORD* height, void** block) {
    if (block) *block = nullptr;
    std::vector<char> text;
    const int read = ReadWholeFile(path, &text);
    if (read != kPatternOk) return read;
    NumberScanner numbers(text);
    DWORD header[2] = {};
    for (DWORD& h : header)
        if (!numbers.Next(&h)) return kPatternBad;  // the scan never reached the values
    DWORD expected = 0;
    switch (form) {
    case Form::Gamma:
        // Each header is checked on its own, so 768 and 256 are accepted together and call for 768
        // values.
        for (DWORD h : header)
            if (h != 256 && h != 768) return kPatternBad;
        expected = header[0];
        break;
    case Form::Dither: {
        const DitherPatternLimits limits = CurrentDitherPatternLimits();
        if (!PatternFilesInRange(header[0], limits.minWidth, limits.maxWidth) ||
            !PatternFilesInRange(header[1], limits.minHeight, limits.maxHeight))
            return kPatternBad;
        // Both factors fit in a WORD by now, so the product is at most 65535 x 65535 = 4294836225,
        // which still fits in a DWORD.
        expected = header[0] * header[1];
        break;
    }
    case Form::Lut:
        if (header[0] != kLutEntries || header[1] != kLutLevels) return kPatternBad;
        expected = kLutEntries;
        break;
    case Form::Dropout:
        if (header[0] != kDropoutSide || header[1] != kDropoutSide) return kPatternBad;
        expected = kDropoutSide;
        break;
    }
    void* handle = plat::GlobalAlloc(plat::GHND, expected);
    auto* bytes = handle ? static_cast<BYTE*>(plat::GlobalLock(handle)) : nullptr;
    if (!bytes) {
        if (handle) plat::GlobalFree(handle);
        return kPatternBad;
    }
    DWORD count = 0;
    DWORD value = 0;
    bool bad = false;
    // Counting goes on past the end of the block while storing stops. A 4 x 4 dither file with 17
    // numbers stores 16, ends with count 17 and is refused below.
    while (numbers.Next(&value)) {
        // The look-up table ignores values beyond its 4096 entries.
        if (form == Form::Lut && count >= expected) break;
        // Tested after the look-up table's early exit, so a number following its 4096th entry may
        // exceed 255 without harm.
        if (value > 255) {
            bad = true;
            break;
        }
        if (count < expected) bytes[count] = static_cast<BYTE>(value);
        ++count;
    }
    plat::GlobalUnlock(handle);
    if (bad || (form != Form::Lut && count != expected)) {
        plat::GlobalFree(handle);
        return kPatternBad;
    }
    if (width) *width = static_cast<WORD>(header[0]);
    if (height) *height = static_cast<WORD>(header[1]);
    KeepAsCurrent(handle);
    if (block) *block = handle;
    return kPatternOk;
}

}  // namespace

int ReadPatternTextFile(int gamma, const char* path, WORD* width, WORD* height, void** block) {
    return ReadForm(gamma ? Form::Gamma : Form::Dither, path, width, height, block);
}

int LoadPatternFile(const char* path, WORD* width, WORD* height, void** block) {
    return ReadForm(Form::Lut, path, width, height, block);
}

int ReadDropoutPatternFile(const char* path, void** block) { return ReadForm(Form::Dropout, path, nullptr, nullptr, block); }

// Fills only the first 256 bytes; the rest of the block stays zero from the allocation. With gamma
// 2, entry 64 is 255 x sqrt(64 / 255) = 127.75, stored as 127.
int BuildGammaTable(WORD* width, WORD* height, void** block, double gamma) {
    if (block) *block = nullptr;
    void* handle = plat::GlobalAlloc(plat::GHND, kGammaBlockBytes);
    if (!handle) return 1;
    if (gamma == 0) {
        plat::GlobalFree(handle);
        return 1;
    }
    auto* bytes = static_cast<BYTE*>(plat::GlobalLock(handle));
    if (!bytes) {
        plat::GlobalFree(handle);
        return 1;
    }
    for (int i = 0; i < 256; ++i) {
        const double v = 255.0 * std::pow(i / 255.0, 1.0 / gamma);
        // The clamp must precede the cast: a negative gamma makes entry 0 infinite, which becomes
        // 255 here.
        bytes[i] = static_cast<BYTE>(std::clamp(std::trunc(v), 0.0, 255.0));
    }
    plat::GlobalUnlock(handle);
    if (width) *width = 256;
    if (height) *height = 256;
    KeepAsCurrent(handle);
    if (block) *block = handle;
    return 0;
}

void* CurrentPatternBlock() { return g_currentBlock; }

void FreeCurrentPatternBlock() {
    if (g_currentBlock) plat::GlobalFree(g_currentBlock);
    // Clearing the handle makes a second call do nothing.
    g_currentBlock = nullptr;
}

// Consumes the block even if it cannot be locked, in which case the result is empty. The copy
// never runs past the allocated size.
std::vector<BYTE> TakePatternBlock(void* block, size_t count) {
    std::vector<BYTE> out;
    if (!block) return out;
    if (const auto* bytes = static_cast<const BYTE*>(plat::GlobalLock(block))) {
        out.assign(bytes, bytes + std::min<size_t>(count, plat::GlobalSize(block)));
        plat::GlobalUnlock(block);
    }
    // Forgetting the handle before it is freed keeps FreeCurrentPatternBlock from freeing it a
    // second time.
    if (block == g_currentBlock) g_currentBlock = nullptr;
    plat::GlobalFree(block);
    return out;
}

int ReadPatternTextFileInto(int gamma, const char* path, std::vector<BYTE>* values, WORD* width, WORD* height) {
    WORD w = 0, h = 0;
    void* block = nullptr;
    const int r = ReadPatternTextFile(gamma, path, &w, &h, &block);
    // On failure *values keeps its old content, while the width and height below are still
    // written, as 0.
    if (r == kPatternOk) *values = TakePatternBlock(block, gamma ? size_t{w} : size_t{w} * h);
    if (width) *width = w;
    if (height) *height = h;
    return r;
}

int LoadPatternFileInto(const char* path, std::vector<BYTE>* values) {
    void* block = nullptr;
    const int r = LoadPatternFile(path, nullptr, nullptr, &block);
    if (r == kPatternOk) *values = TakePatternBlock(block, kLutEntries);
    return r;
}

// Read afresh on each call, so the limits follow whichever model record is current. The four words
// are in the order minimum width, minimum height, maximum width, maximum height.
DitherPatternLimits CurrentDitherPatternLimits() {
    WORD w[4];
    std::memcpy(w, CurrentModelRecord.Words82, sizeof w);
    return {w[0], w[1], w[2], w[3]};
}
