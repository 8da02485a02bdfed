#include "platform/base/FileSums.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace plat {

namespace {

// Slice-by-8 tables of the reflected polynomial 0xEDB88320: row 0 is the
// byte-wise table, row k advances a byte's remainder by k more zero bytes,
// so eight bytes are folded with eight independent look-ups.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
constexpr CrcTables kCrcTables = [] {
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (size_t k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}();

uint32_t Load32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Continues the running (inverted) remainder c over n bytes.
uint32_t CrcBytes(uint32_t c, const unsigned char* p, size_t n) {
    const auto& t = kCrcTables;
    for (; n >= 8; n -= 8, p += 8) {
        const uint32_t lo = Load32(p) ^ c, hi = Load32(p + 4);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; n > 0; --n, ++p) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c;
}

#if defined(__x86_64__)
// Carry-less multiplication folding: four 16-byte lanes are carried forward
// by 64 bytes at a time (x^(512+-32) mod P), then folded into one lane
// (x^(128+-32) mod P); the 16 bytes left stand for all bytes folded so far and
// finish through the table with the tail. Needs n >= 64.
#define CRC_CLMUL __attribute__((target("pclmul,sse2")))
CRC_CLMUL inline __m128i load(const unsigned char* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); }
CRC_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

CRC_CLMUL uint32_t CrcFolded(uint32_t c, const unsigned char* p, size_t n) {
    const __m128i k512 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i k128 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; n -= 64, p += 64) {
        x0 = fold(x0, k512, load(p));
        x1 = fold(x1, k512, load(p + 16));
        x2 = fold(x2, k512, load(p + 32));
        x3 = fold(x3, k512, load(p + 48));
    }
    x1 = fold(x0, k128, x1);
    x2 = fold(x1, k128, x2);
    x3 = fold(x2, k128, x3);
    for (; n >= 16; n -= 16, p += 16) x3 = fold(x3, k128, load(p));
    unsigned char lane[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lane), x3);
    return CrcBytes(CrcBytes(0, lane, 16), p, n);
}

// The same folding on 512-bit registers where the processor multiplies
// four lane pairs at once: four registers (sixteen 16-byte lanes) carried
// forward by 256 bytes a step (x^(2048+-32) mod P); the sixteen lanes are
// then folded into one in their order and finish as above. Needs n >= 256.
#define CRC_CLMUL512 __attribute__((target("avx512f,vpclmulqdq,pclmul,sse2")))
CRC_CLMUL512 inline __m512i fold512(__m512i x, __m512i k, const unsigned char* next) {
    return _mm512_xor_si512(_mm512_xor_si512(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11)),
                            _mm512_loadu_si512(next));
}

CRC_CLMUL512 uint32_t CrcFolded512(uint32_t c, const unsigned char* p, size_t n) {
    const __m512i k2048 = _mm512_set_epi64(0x1322d1430, 0x11542778a, 0x1322d1430, 0x11542778a, 0x1322d1430,
                                           0x11542778a, 0x1322d1430, 0x11542778a);
    const __m128i k128 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    __m512i z[4];
    z[0] = _mm512_xor_si512(_mm512_loadu_si512(p), _mm512_set_epi64(0, 0, 0, 0, 0, 0, 0, static_cast<int64_t>(c)));
    for (int r = 1; r < 4; ++r) z[r] = _mm512_loadu_si512(p + 64 * r);
    p += 256;
    n -= 256;
    for (; n >= 256; n -= 256, p += 256)
        for (int r = 0; r < 4; ++r) z[r] = fold512(z[r], k2048, p + 64 * r);
    unsigned char lanes[256];
    for (int r = 0; r < 4; ++r) _mm512_storeu_si512(lanes + 64 * r, z[r]);
    __m128i x = load(lanes);
    for (int i = 1; i < 16; ++i) x = fold(x, k128, load(lanes + 16 * i));
    for (; n >= 16; n -= 16, p += 16) x = fold(x, k128, load(p));
    unsigned char lane[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lane), x);
    return CrcBytes(CrcBytes(0, lane, 16), p, n);
}

const bool kHasClmul = __builtin_cpu_supports("pclmul");
const bool kHasClmul512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq");
#endif

uint32_t CrcUpdate(uint32_t c, const unsigned char* p, size_t n) {
#if defined(__x86_64__)
    if (kHasClmul512 && n >= 256) return CrcFolded512(c, p, n);
    if (kHasClmul && n >= 64) return CrcFolded(c, p, n);
#endif
    return CrcBytes(c, p, n);
}

std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut == 0 ? 1 : cut);
}

std::string NameOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

bool FileCrc32(const std::string& path, uint32_t* crc, uint64_t* size) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint32_t c = 0xFFFFFFFFu;
    uint64_t total = 0;
    // A buffer that stays in the cache (a larger one only adds page faults).
    unsigned char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        c = CrcUpdate(c, buffer, n);
        total += n;
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return false;
    *crc = c ^ 0xFFFFFFFFu;
    *size = total;
    return true;
}

bool WriteFileSums(const std::string& folder, const std::string& listName, const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        uint32_t crc = 0;
        uint64_t size = 0;
        if (!FileCrc32(folder + "/" + name, &crc, &size)) return false;
        char line[64];
        std::snprintf(line, sizeof line, "%08x %llu ", crc, static_cast<unsigned long long>(size));
        text += line + name + "\n";
    }
    const std::string path = folder + "/" + listName, work = path + ".part";
    {
        std::ofstream out(work, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush()) return false;
    }
    return std::rename(work.c_str(), path.c_str()) == 0;
}

uint32_t Crc32(const void* data, size_t n) {
    return CrcUpdate(0xFFFFFFFFu, static_cast<const unsigned char*>(data), n) ^ 0xFFFFFFFFu;
}

namespace {

// The checksum of the file or of its content given in memory.
FileSumCheck CheckListed(const std::string& path, const std::string& listName, const void* data, uint64_t dataSize) {
    std::ifstream list(FolderOf(path) + "/" + listName, std::ios::binary);
    if (!list) return FileSumCheck::Unlisted;
    const std::string name = NameOf(path);
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string crcText, sizeText, listed;
        if (!(fields >> crcText >> sizeText >> listed)) return FileSumCheck::Mismatch;
        if (listed != name) continue;
        uint32_t crc = 0;
        uint64_t size = dataSize;
        if (data) {
            crc = Crc32(data, static_cast<size_t>(dataSize));
        } else if (!FileCrc32(path, &crc, &size)) {
            return FileSumCheck::Mismatch;
        }
        char want[32];
        std::snprintf(want, sizeof want, "%08x", crc);
        return crcText == want && sizeText == std::to_string(size) ? FileSumCheck::Match : FileSumCheck::Mismatch;
    }
    return FileSumCheck::Unlisted;
}

}  // namespace

FileSumCheck CheckFileSum(const std::string& path, const std::string& listName) {
    return CheckListed(path, listName, nullptr, 0);
}

FileSumCheck CheckFileSum(const std::string& path, const std::string& listName, const void* data, uint64_t size) {
    static const unsigned char kEmpty = 0;
    return CheckListed(path, listName, data ? data : &kEmpty, size);
}

}  // namespace plat
