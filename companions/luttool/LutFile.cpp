#include "companions/luttool/LutFile.h"

#include "companions/luttool/LutRecords.h"

#include "platform/base/Security.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <vector>

namespace {

constexpr long kMaxLutFileBytes = 65536;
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
    std::ifstream in(path, std::ios::binary);
    if (!in) return kLutReadMalformed;
    in.seekg(0, std::ios::end);
    const long length = static_cast<long>(in.tellg());
    if (length < 1 || length > kMaxLutFileBytes) return kLutReadMalformed;
    in.seekg(0);
    std::vector<char> data(static_cast<size_t>(length) + 1, 0);
    if (!in.read(data.data(), length)) return kLutReadMalformed;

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
    for (const char* p = data.data();; ++p) {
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

int WriteLutFile(const std::string& path, LutBlock block, uint16_t colourCount) {
    if (colourCount < 1) colourCount = 1;
    if (colourCount > kLutColours) colourCount = kLutColours;
    FILE* f = std::fopen(path.c_str(), "w+b");
    if (!f) return 0;
    // Every user may read and rewrite the file (the umask does not apply): a
    // descriptor without an access list. A file that keeps narrower rights
    // is not the file the caller asked for, so that counts as a failure.
    plat::SECURITY_DESCRIPTOR everyone{};
    plat::InitializeSecurityDescriptor(&everyone, plat::SECURITY_DESCRIPTOR_REVISION);
    plat::SetSecurityDescriptorDacl(&everyone, plat::TRUE, nullptr, plat::FALSE);
    if (!plat::SetFileSecurityA(path.c_str(), plat::DACL_SECURITY_INFORMATION, &everyone)) {
        std::fclose(f);
        return 0;
    }
    bool ok = std::fprintf(f, "%d,%d,\r\n", kLutTableSize, 256) > 0;
    for (int line = 0; ok && line < kLutTableSize / 16; ++line) {
        const uint8_t* v = block.table + line * 16;
        ok = std::fprintf(f, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,\r\n", v[0], v[1], v[2], v[3], v[4], v[5],
                          v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15]) > 0;
    }
    for (int i = 0; ok && i < colourCount; ++i) {
        const LUT_PARAM& p = block.params[i];
        ok = std::fprintf(f, "%d,\r\n%d,\r\n%d,\r\n%d,\r\n%d,\r\n%d,\r\n", p.red, p.green, p.blue, p.priorityBlack,
                          p.sensitivity, static_cast<int>(p.dropout)) > 0;
    }
    ok = std::fclose(f) == 0 && ok;
    return ok ? 1 : 0;
}
