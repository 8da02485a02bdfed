#include "companions/luttool/LutFile.h"

#include "companions/luttool/LutRecords.h"

#include "platform/base/Errors.h"
#include "platform/config/FileStore.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr size_t kMaxLutFileBytes = 65536;
constexpr unsigned kSharedFileRights = 0666;
constexpr int kGroupSize = 6;

// Fields of one colour group in file order.
void StoreGroupValue(LUT_PARAM& p, int field, uint16_t v) {
    switch (field) {
    case 0: p.red = static_cast<uint8_t>(v); break;
    case 1: p.green = static_cast<uint8_t>(v); break;
    case 2: p.blue = static_cast<uint8_t>(v); break;
    case 3: p.priorityBlack = static_cast<uint8_t>(v); break;
    case 4: p.sensitivity = static_cast<uint8_t>(v); break;
    default: p.dropout = v != 0 ? 1 : 0; break;
    }
}

int ReadLutFileImpl(const std::string& path, LutBlock* block) {
    // A regular file only: a FIFO or device in its place is not waited on.
    std::string data;
    if (plat::config::ReadWholeFile(path, data, kMaxLutFileBytes) != plat::ERROR_SUCCESS) return kLutReadMalformed;
    if (data.empty()) return kLutReadMalformed;

    LutBlock work{};
    for (LUT_PARAM& p : work.params) p.sensitivity = 15;
    work.params[0].dropout = 1;

    long numbers = 0;     // numbers taken so far
    uint16_t value = 0;   // the number being accumulated (wraps at 65536)
    bool inNumber = false;
    auto take = [&](uint16_t v) -> bool {
        if (numbers == 0 && v != kLutTableSize) return false;
        if (numbers == 1 && v != 256) return false;
        if (numbers >= 2 && numbers < 2 + kLutTableSize) {
            if (v > 255) return false;
            work.table[numbers - 2] = static_cast<uint8_t>(v);
        } else if (numbers >= 2 + kLutTableSize) {
            const long n = numbers - 2 - kLutTableSize;
            const long group = n / kGroupSize;
            // A fourth group has no entry to go to and is ignored.
            if (group < kLutColours) StoreGroupValue(work.params[group], static_cast<int>(n % kGroupSize), v);
        }
        ++numbers;
        return true;
    };
    for (const char* p = data.c_str();; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            value = static_cast<uint16_t>(value * 10 + (c - '0'));
            inNumber = true;
            continue;
        }
        if (inNumber && !take(value)) return kLutReadMalformed;
        inNumber = false;
        value = 0;
        if (c == '\0') break;
    }
    if (numbers < 2) return kLutReadMalformed;
    *block = work;
    // The table and the first colour up to its sensitivity make a whole file.
    return numbers >= 2 + kLutTableSize + 5 ? kLutReadComplete : kLutReadIncomplete;
}

}  // namespace

int ReadLutFile(const std::string& path, LutBlock* block) {
    try {
        return ReadLutFileImpl(path, block);
    } catch (const std::bad_alloc&) {
        return kLutReadNoMemory;
    }
}

namespace {

// Appends the numbers, each followed by a comma, and a CR LF.
void AppendLine(std::string& out, const int* values, int count) {
    char buffer[16];
    for (int i = 0; i < count; ++i) {
        const int n = std::snprintf(buffer, sizeof buffer, "%d,", values[i]);
        out.append(buffer, static_cast<size_t>(n));
    }
    out += "\r\n";
}

std::string LutFileText(const LutBlock& block, uint16_t colourCount) {
    std::string text;
    text.reserve(20000);
    const int header[2] = {kLutTableSize, 256};
    AppendLine(text, header, 2);
    for (int line = 0; line < kLutTableSize / 16; ++line) {
        int v[16];
        for (int i = 0; i < 16; ++i) v[i] = block.table[line * 16 + i];
        AppendLine(text, v, 16);
    }
    for (int i = 0; i < colourCount; ++i) {
        const LUT_PARAM& p = block.params[i];
        const int group[6] = {p.red, p.green, p.blue, p.priorityBlack, p.sensitivity, p.dropout != 0 ? 1 : 0};
        for (int v : group) AppendLine(text, &v, 1);
    }
    return text;
}

}  // namespace

int WriteLutFile(const std::string& path, LutBlock block, uint16_t colourCount) {
    if (colourCount < 1) colourCount = 1;
    if (colourCount > kLutColours) colourCount = kLutColours;
    std::string text;
    try {
        text = LutFileText(block, colourCount);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The file lies in a folder that every user's scans share, and another
    // user may rewrite it: every user may read and rewrite it (the umask
    // does not apply), and it is rewritten in place, never through a link
    // and never emptied before the new table can be written whole. A file
    // that cannot get those rights is left as it was.
    return plat::config::RewriteFileInPlace(path, text, kSharedFileRights) == plat::ERROR_SUCCESS ? 1 : 0;
}
