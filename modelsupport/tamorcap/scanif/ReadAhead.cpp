#include "modelsupport/tamorcap/scanif/ReadAhead.h"
#include "modelsupport/tamorcap/scanif/ReadPathForms.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/image/TempBuffer.h"
#include "modelsupport/tamorcap/scanif/ScanIFAPI.h"
#include "modelsupport/tamorcap/scanif/ScanState.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/transport/Aspi32.h"
#include "platform/base/Time.h"

namespace tamorcap {
namespace {

// A device that keeps answering "data not ready" is given the READ time-out
// before the read is given up as a time-out.
constexpr DWORD kNotReadyWaitMs = 10;
constexpr DWORD kNotReadyTries = 120000 / kNotReadyWaitMs;

bool IsJpegKind(uint32_t kind) { return kind >= 128 && kind <= 132; }

// Byte positions of the three colour components per colour order code.
constexpr BYTE kOrderPositions[7][3] = {
    {2, 0, 1}, {2, 0, 1}, {1, 0, 2}, {2, 1, 0}, {1, 2, 0}, {0, 1, 2}, {0, 2, 1},
};
const BYTE* Positions(int code) { return kOrderPositions[code >= 1 && code <= 6 ? code : 1]; }

// Scratch of the other side's reads.
std::vector<BYTE>& Scratch() {
    static std::vector<BYTE> scratch;
    return scratch;
}

bool Reserve(std::vector<BYTE>& v, size_t n) {
    try {
        if (v.size() < n) {
            v.resize(n);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// One image READ of a side (1 front, 0 back); the bytes read (0 on a
// failure) and the result code: 0, 8, 0x8003 or an ScError.
ScError ReadSide(CScanFunc* scanner, int side, BYTE* out, DWORD length, DWORD* got) {
    scanner->SetLastSense(0, 0);
    const int32_t n = scanner->ReadImageData(side, out, length, CurrentScan().invert);
    *got = n > 0 ? static_cast<DWORD>(n) : 0;
    ScError r = GetScErrorOfLastCommand(scanner);
    if (n < 0 && r == sc::kOk) {
        r = sc::kIoError;
    }
    return r;
}

// Serves bytes of the read buffer; true when the call is finished with *result.
bool ServeReadBuffer(BYTE* buffer, DWORD size, DWORD* delivered, ScError* result) {
    ScanState& s = CurrentScan();
    if (s.leftoverPos >= s.leftover.size()) {
        return false;
    }
    const size_t n = std::min<size_t>(size, s.leftover.size() - s.leftoverPos);
    if (buffer != nullptr) {
        std::memcpy(buffer, s.leftover.data() + s.leftoverPos, n);
    }
    s.leftoverPos += n;
    *delivered = static_cast<DWORD>(n);
    *result = sc::kOk;
    if (s.leftoverPos >= s.leftover.size()) {
        s.leftover.clear();
        s.leftoverPos = 0;
        if (s.endReached != 0 || s.drainDone != 0) {
            *result = sc::kEndOfMedium;
            return true;
        }
    }
    return n == size;
}

class MutexHold {
public:
    MutexHold() : ok_(WaitScMutex() == sc::kOk) {}
    ~MutexHold() {
        if (ok_) {
            ReleaseScMutex();
        }
    }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

}  // namespace

ReadChunkSettings& ReadChunks() {
    static ReadChunkSettings chunks;
    return chunks;
}

DWORD ReadChunkForDepth(WORD depth) {
    ReadChunkSettings& c = ReadChunks();
    if (depth == 0) {
        depth = c.lastDepth;
    } else {
        c.lastDepth = depth;
    }
    if (c.override64k != 0) {
        return 65536;
    }
    switch (depth) {
    case 8: return c.chunk8;
    case 24: return c.chunk24;
    default: return c.chunk1;
    }
}

JpegSplitter& Splitter() {
    static JpegSplitter splitter;
    return splitter;
}

void JpegSplitter::Reset() { *this = JpegSplitter{}; }

void JpegSplitter::Split(BYTE* blk, DWORD len, BYTE* front, DWORD* frontCount, BYTE* back, DWORD* backCount) {
    DWORD f = 0, b = 0, cut = 0;
    bool frontCutHere = false;
    auto copyTo = [&](BYTE* out, DWORD* count, DWORD end) {
        std::memcpy(out + *count, blk + cut, end - cut);
        *count += end - cut;
    };
    // Handles the marker byte at k (its 0xFF just before, or at the end of
    // the previous block); the index to continue from.
    auto marker = [&](DWORD k) -> DWORD {
        const BYTE m = blk[k];
        if (!inScan_) {
            if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7) || m == 0x00 || m == 0xFF) {
                return m == 0xFF ? k : k + 1;
            }
            if (k + 2 >= len) {
                return len;
            }
            const DWORD segEnd = k + 1 + ((DWORD(blk[k + 1]) << 8) | blk[k + 2]);
            if ((m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC && k + 7 < len) {
                // Frame header: the samples per line (bytes 7-8 of the segment) halved.
                const DWORD x = ((DWORD(blk[k + 6]) << 8) | blk[k + 7]) / 2;
                blk[k + 6] = static_cast<BYTE>(x >> 8);
                blk[k + 7] = static_cast<BYTE>(x);
            }
            if (m == 0xDA) {
                const DWORD end = std::min(segEnd, len);
                std::memcpy(front + f, blk + cut, end - cut);
                f += end - cut;
                copyTo(back, &b, end);
                cut = end;
                inScan_ = true;
                lastWasEven_ = false;
            }
            return std::min(segEnd, len);
        }
        if (m >= 0xD0 && m <= 0xD7) {
            const bool even = ((m - 0xD0) & 1) == 0;
            if (even) {
                blk[k] = static_cast<BYTE>(0xD0 + nextFront_);
                nextFront_ = (nextFront_ + 1) & 7;
                copyTo(front, &f, k + 1);
                frontCutHere = true;
            } else {
                blk[k] = static_cast<BYTE>(0xD0 + nextBack_);
                nextBack_ = (nextBack_ + 1) & 7;
                copyTo(back, &b, k + 1);
            }
            cut = k + 1;
            lastWasEven_ = even;
        } else if (m == 0xD9) {
            copyTo(back, &b, k + 1);
            cut = k + 1;
            if (frontCutHere) {
                front[f - 1] = 0xD9;
            } else {
                // The front's last restart marker went out with an earlier
                // block: its stream gets an end marker of its own.
                front[f++] = 0xFF;
                front[f++] = 0xD9;
            }
            inScan_ = false;
            lastWasEven_ = true;
        }
        return m == 0xFF ? k : k + 1;
    };

    DWORD i = 0;
    if (pendingFF_ && len > 0) {
        pendingFF_ = false;
        i = marker(0);
    }
    while (i < len) {
        if (blk[i] != 0xFF) {
            ++i;
            continue;
        }
        if (i + 1 == len) {
            pendingFF_ = true;
            break;
        }
        i = marker(i + 1);
    }
    // The bytes after the last cut belong to the next interval.
    if (cut < len) {
        if (lastWasEven_) {
            copyTo(back, &b, len);
        } else {
            copyTo(front, &f, len);
        }
    }
    *frontCount = f;
    *backCount = b;
}

ScError AppendToTempBuffer(DWORD length, const BYTE* data) {
    if (length == 0) {
        return sc::kOk;
    }
    CTempBuffer& t = TempBuffer();
    if (t.chunkSize == 0) {
        t.chunkSize = Settings().readBufferSize;
    }
    return t.Append(length, data) ? sc::kOk : sc::kNoMemory;
}

ScError ReadFromTempBuffer(BYTE* buffer, DWORD length, DWORD* count) {
    CTempBuffer& t = TempBuffer();
    // The stored side is served once: the read that reaches its end reports
    // the end of the page, and the cursor stays at the end so that a further
    // read does not start over from the first byte. The next sheet's scan
    // start rewinds the store.
    const uint32_t n = length != 0 && t.cursor < t.end ? t.Read(buffer, length) : 0;
    *count = n;
    return n < length || t.cursor >= t.end ? sc::kEndOfMedium : sc::kOk;
}

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Five pixels at a time with one byte shuffle: each 16-byte load holds five
// whole pixels and the first byte of the next, which is stored back as it
// was and taken again by the next step. Each load is made before the store
// that overlaps it, so no load waits for a store. Returns where the pixels
// left for the plain loop begin.
template <int A, int B, int C>
__attribute__((target("ssse3"))) BYTE* ShufflePixels(BYTE* p, const BYTE* end) {
    if (end - p < 16) return p;
    const __m128i order = _mm_setr_epi8(A, B, C, 3 + A, 3 + B, 3 + C, 6 + A, 6 + B, 6 + C, 9 + A, 9 + B, 9 + C,
                                        12 + A, 12 + B, 12 + C, 15);
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    for (; end - p >= 31; p += 15) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 15));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(v, order));
        v = next;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(v, order));
    return p + 15;
}

// The byte shuffles that rewrite 16 pixels (48 bytes, three 16-byte
// vectors) as their bytes A, B, C: output vector o takes from input vector
// i the bytes its mask [o][i] names (-1: none), and ORs the parts.
template <int A, int B, int C>
struct TripletMasks {
    alignas(16) signed char bytes[3][3][16];
    constexpr TripletMasks() : bytes{} {
        constexpr int from[3] = {A, B, C};
        for (int o = 0; o < 3; ++o)
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 16; ++k) {
                    const int out = 16 * o + k, in = 3 * (out / 3) + from[out % 3];
                    bytes[o][i][k] = static_cast<signed char>(in / 16 == i ? in % 16 : -1);
                }
    }
    // Whether output vector o takes any byte of input vector i.
    constexpr bool Takes(int o, int i) const {
        for (int k = 0; k < 16; ++k)
            if (bytes[o][i][k] >= 0) return true;
        return false;
    }
};

// Output vector O of 16 pixels from the input vectors v[0..2], by the
// shuffles the masks need only.
template <int A, int B, int C, int O>
__attribute__((target("avx2"))) inline __m256i TripletVector(const __m256i* v, const __m256i (*m)[3]) {
    static constexpr TripletMasks<A, B, C> kMasks;
    __m256i out = _mm256_setzero_si256();
    if constexpr (kMasks.Takes(O, 0)) out = _mm256_or_si256(out, _mm256_shuffle_epi8(v[0], m[O][0]));
    if constexpr (kMasks.Takes(O, 1)) out = _mm256_or_si256(out, _mm256_shuffle_epi8(v[1], m[O][1]));
    if constexpr (kMasks.Takes(O, 2)) out = _mm256_or_si256(out, _mm256_shuffle_epi8(v[2], m[O][2]));
    return out;
}

// 32 pixels per step: each 256-bit register holds the same 16-byte vector
// of two runs of 16 pixels, one per lane, so the in-lane shuffles serve
// both; the step's six loads come before its stores, all whole and none
// overlapping the next step's. Returns where the pixels left for the
// shorter steps begin.
template <int A, int B, int C>
__attribute__((target("avx2"))) BYTE* ShuffleTripletRuns(BYTE* p, const BYTE* end) {
    static constexpr TripletMasks<A, B, C> kMasks;
    __m256i m[3][3];
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 3; ++i)
            m[o][i] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.bytes[o][i])));
    for (; end - p >= 96; p += 96) {
        auto* q = reinterpret_cast<__m128i*>(p);
        const __m256i v[3] = {_mm256_loadu2_m128i(q + 3, q), _mm256_loadu2_m128i(q + 4, q + 1),
                              _mm256_loadu2_m128i(q + 5, q + 2)};
        const __m256i o0 = TripletVector<A, B, C, 0>(v, m);
        const __m256i o1 = TripletVector<A, B, C, 1>(v, m);
        const __m256i o2 = TripletVector<A, B, C, 2>(v, m);
        _mm256_storeu2_m128i(q + 3, q, o0);
        _mm256_storeu2_m128i(q + 4, q + 1, o1);
        _mm256_storeu2_m128i(q + 5, q + 2, o2);
    }
    return p;
}

// The byte positions of 21 whole pixels rewritten as their bytes A, B, C,
// and the 64th byte (the next pixel's first) in place.
template <int A, int B, int C>
struct WidePixelOrder {
    alignas(64) uint8_t index[64];
    constexpr WidePixelOrder() : index() {
        for (int k = 0; k < 21; ++k) {
            index[3 * k] = static_cast<uint8_t>(3 * k + A);
            index[3 * k + 1] = static_cast<uint8_t>(3 * k + B);
            index[3 * k + 2] = static_cast<uint8_t>(3 * k + C);
        }
        index[63] = 63;
    }
};

// The 64-byte permute of v by order. GCC 12's _mm512_permutexvar_epi8 hands
// its builtin a pass-through operand made by _mm512_undefined_epi32 (a
// self-initialised variable), which -Wuninitialized reports though the
// all-ones mask never reads it; the zero-masking form with an all-ones mask
// is the same instruction with a defined pass-through.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i PermuteBytes(__m512i order, __m512i v) {
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, v);
}

// Twenty-one pixels at a time with one byte permute over 64 bytes, as the
// five-pixel shuffle above does it, and the last pixels (fewer than 22)
// under a byte mask: all of [p, end), which holds whole pixels only.
template <int A, int B, int C>
__attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2"))) void PermuteWidePixels(BYTE* p, const BYTE* end) {
    static constexpr WidePixelOrder<A, B, C> kOrder;
    const __m512i order = _mm512_load_si512(kOrder.index);
    if (end - p >= 64) {
        __m512i v = _mm512_loadu_si512(p);
        for (; end - p >= 127; p += 63) {
            const __m512i next = _mm512_loadu_si512(p + 63);
            _mm512_storeu_si512(p, PermuteBytes(order, v));
            v = next;
        }
        _mm512_storeu_si512(p, PermuteBytes(order, v));
        p += 63;
    }
    const __mmask64 rest = _bzhi_u64(~0ULL, static_cast<unsigned>(end - p));
    const __m512i v = _mm512_maskz_loadu_epi8(rest, p);
    _mm512_mask_storeu_epi8(p, rest, PermuteBytes(order, v));
}
#endif

// Each pixel's bytes rewritten as its bytes A, B, C. The order is fixed at
// compile time; where the processor has a 64-byte permute, runs of 21
// pixels take one each, else with AVX2 runs of 32 and then with a byte
// shuffle runs of five; the plain loop does the rest and is the reference.
template <int A, int B, int C>
void PermutePixels(BYTE* p, const BYTE* end) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool wide = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("bmi2");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (wide) {
        PermuteWidePixels<A, B, C>(p, end);
        return;
    }
    if (avx2) p = ShuffleTripletRuns<A, B, C>(p, end);
    if (shuffle) p = ShufflePixels<A, B, C>(p, end);
#endif
    for (; p < end; p += 3) {
        const BYTE c0 = p[A], c1 = p[B], c2 = p[C];
        p[0] = c0;
        p[1] = c1;
        p[2] = c2;
    }
}

}  // namespace

void ReorderColorComponents(BYTE* p, DWORD byteCount, int deviceOrder, int transferOrder) {
    const BYTE* from = Positions(deviceOrder);
    const BYTE* to = Positions(transferOrder);
    // The byte of the device pixel that lands at each transfer position.
    BYTE source[3];
    for (int k = 0; k < 3; ++k) {
        source[to[k]] = from[k];
    }
    const BYTE* end = p + byteCount / 3 * 3;
    switch (source[0] * 9 + source[1] * 3 + source[2]) {
        case 0 * 9 + 2 * 3 + 1: PermutePixels<0, 2, 1>(p, end); break;
        case 1 * 9 + 0 * 3 + 2: PermutePixels<1, 0, 2>(p, end); break;
        case 1 * 9 + 2 * 3 + 0: PermutePixels<1, 2, 0>(p, end); break;
        case 2 * 9 + 0 * 3 + 1: PermutePixels<2, 0, 1>(p, end); break;
        case 2 * 9 + 1 * 3 + 0: PermutePixels<2, 1, 0>(p, end); break;
        default: break;  // the same order
    }
}

bool ColorReorderApplies() {
    const WORD type = Settings().readPixelType;
    return (CurrentModelHasFunction(0x80000024) || CurrentModelHasFunction(0x8000002D)) &&
           CurrentScan().transferKind == 0 && (type == 2 || type == 3);
}

int CurrentSide() { return CurrentScan().backPhase != 0 ? 1 : 0; }

JfifRead PrepareJfifHeader(BYTE* buffer, DWORD size) {
    const ScanState& s = CurrentScan();
    if (IsJpegKind(s.transferKind) && s.sideBytes[CurrentSide()] <= 20 && buffer != nullptr && size > 20) {
        return {buffer + 18, size - 18, true};
    }
    return {buffer, size, false};
}

void FinishJfifHeader(const JfifRead& read, BYTE* buffer, DWORD* delivered) {
    ScanState& s = CurrentScan();
    if (read.header && *delivered >= 2) {
        const BYTE head[18] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x02, 0x01,
                               static_cast<BYTE>(s.xResolution >> 8), static_cast<BYTE>(s.xResolution),
                               static_cast<BYTE>(s.yResolution >> 8), static_cast<BYTE>(s.yResolution)};
        std::memcpy(buffer, head, sizeof head);
        buffer[18] = 0;  // thumbnail size in place of the device's start marker
        buffer[19] = 0;
        *delivered += 18;
    }
    s.sideBytes[CurrentSide()] += *delivered;
}

ScError DrainOtherSide(CScanFunc* scanner) {
    ScanState& s = CurrentScan();
    if (scanner == nullptr) {
        return sc::kCommunication;
    }
    MutexHold hold;
    if (!hold.ok()) {
        return sc::kInUse;
    }
    const bool reorder = ColorReorderApplies();
    DWORD chunk = ScanReadLength(ReadChunkForDepth(0));
    if (reorder) {
        chunk -= chunk % 6;
    }
    chunk = std::max<DWORD>(chunk, 6);
    std::vector<BYTE>& scratch = Scratch();
    if (!Reserve(scratch, chunk)) {
        return sc::kNoMemory;
    }
    CScanIFAPI_Ferrul3& multi = ScanInterface();
    const bool multiCode = (s.modeCode & 0x3FFF) >= 3;
    const int backSide = multiCode ? multi.WindowIdToQualifier(multi.GetCurrentWindowId()) : 0;

    DWORD notReady = 0;
    for (;;) {
        DWORD got = 0;
        const ScError r = ReadSide(scanner, 1, scratch.data(), chunk, &got);
        // A read that brings nothing ends the drain in every form.
        if (r == sc::kEndOfMedium || (r == sc::kOk && got < chunk && (got == 0 || DrainEndsOnShortRead()))) {
            break;
        }
        if (r == sc::kDataNotReady) {
            if (++notReady >= kNotReadyTries) {
                return sc::kScannerTimeout;
            }
            plat::Sleep(kNotReadyWaitMs);
            continue;
        }
        if (r != sc::kOk) {
            return r;
        }
    }
    notReady = 0;
    for (;;) {
        scanner->SetLastSense(0, 0);
        // Straight into the temporary buffer where the chunk at its cursor
        // holds the read, else through the scratch buffer.
        CTempBuffer& store = TempBuffer();
        if (store.chunkSize == 0) {
            store.chunkSize = Settings().readBufferSize;
        }
        BYTE* const inPlace = store.SpaceAtCursor(chunk);
        BYTE* const back = inPlace != nullptr ? inPlace : scratch.data();
        const int32_t n = scanner->ReadImageData(backSide, back, chunk, s.invert);
        const ScError r = GetScErrorOfLastCommand(scanner);
        if (n < 0) {
            if (r == sc::kEndOfMedium) {
                s.drainDone = 1;
                TempBuffer().cursor = 0;
            }
            return r != sc::kOk ? r : sc::kIoError;
        }
        const DWORD got = static_cast<DWORD>(n);
        if (reorder) {
            ReorderColorComponents(back, got, s.deviceColorOrder, Settings().colorXferOrder);
        }
        if (inPlace != nullptr) {
            if (got != 0) {
                store.Commit(got);
            }
        } else if (const ScError a = AppendToTempBuffer(got, back); a != sc::kOk) {
            return a;
        }
        if (got < chunk) {
            if (r == sc::kEndOfMedium) {
                s.drainDone = 1;
                TempBuffer().cursor = 0;
                return sc::kOk;
            }
            if (r == sc::kDataNotReady) {
                if (++notReady >= kNotReadyTries) {
                    return sc::kScannerTimeout;
                }
                plat::Sleep(kNotReadyWaitMs);
                continue;
            }
            return r;
        }
    }
}

ScError ReadImageBuffered2(CScanFunc* scanner, DWORD size, BYTE* buffer, DWORD* delivered) {
    ScanState& s = CurrentScan();
    *delivered = 0;
    MutexHold hold;
    if (!hold.ok()) {
        return sc::kInUse;
    }
    ScError result = sc::kOk;
    if (ServeReadBuffer(buffer, size, delivered, &result)) {
        return result;
    }
    if (s.frontPhase == 0) {
        DWORD n = 0;
        const ScError r = ReadFromTempBuffer(buffer + *delivered, size - *delivered, &n);
        *delivered += n;
        return r;
    }
    const bool reorder = ColorReorderApplies();
    const WORD readPhase = scanner->Transport() != nullptr ? scanner->Transport()->GetReadPhase() : 0;
    DWORD notReady = 0;
    while (*delivered < size) {
        const DWORD want = size - *delivered;
        DWORD got = 0;
        const ScError r = ReadSide(scanner, 1, buffer + *delivered, want, &got);
        if (reorder) {
            ReorderColorComponents(buffer + *delivered, got, s.deviceColorOrder, Settings().colorXferOrder);
        }
        *delivered += got;
        if (r == sc::kDataNotReady) {
            if (++notReady >= kNotReadyTries) {
                s.endReached = s.drainDone = 1;
                return sc::kScannerTimeout;
            }
            plat::Sleep(kNotReadyWaitMs);
            continue;
        }
        if (r != sc::kOk && r != sc::kEndOfMedium) {
            s.endReached = s.drainDone = 1;
            return r;
        }
        // The other side's data of the same length goes to the temporary
        // buffer: read straight into it where it fits in the chunk at the
        // store's cursor, else through the scratch buffer.
        DWORD backNotReady = 0;
        for (;;) {
            DWORD backGot = 0;
            CTempBuffer& store = TempBuffer();
            if (store.chunkSize == 0) {
                store.chunkSize = Settings().readBufferSize;
            }
            BYTE* const inPlace = store.SpaceAtCursor(want);
            if (inPlace == nullptr && !Reserve(Scratch(), want)) {
                s.endReached = s.drainDone = 1;
                return sc::kNoMemory;
            }
            BYTE* const back = inPlace != nullptr ? inPlace : Scratch().data();
            ScError br = ReadSide(scanner, 0, back, want, &backGot);
            if (reorder) {
                ReorderColorComponents(back, backGot, s.deviceColorOrder, Settings().colorXferOrder);
            }
            if (inPlace != nullptr) {
                if (backGot != 0) {
                    store.Commit(backGot);
                }
            } else if (AppendToTempBuffer(backGot, back) != sc::kOk) {
                s.endReached = s.drainDone = 1;
                return sc::kNoMemory;
            }
            if (br == sc::kDataNotReady) {
                if (BufferedReturnsWhenFilledOnBusy() && IsJpegKind(s.transferKind) && *delivered >= size) {
                    // The JPEG request is filled: the rest of the back side
                    // is read ahead by a later call.
                    return sc::kOk;
                }
                if (++backNotReady >= kNotReadyTries) {
                    s.endReached = s.drainDone = 1;
                    return sc::kScannerTimeout;
                }
                plat::Sleep(kNotReadyWaitMs);
                continue;
            }
            if (br != sc::kOk && br != sc::kEndOfMedium) {
                s.endReached = s.drainDone = 1;
                return br;
            }
            break;
        }
        if (readPhase == 1) {
            return sc::kOk;
        }
        if (got < want) {
            // The front side ended: read the rest of the back side.
            const ScError d = DrainOtherSide(scanner);
            s.endReached = 1;
            if (d != sc::kOk) {
                return d;
            }
            return s.leftover.empty() ? sc::kEndOfMedium : sc::kOk;
        }
    }
    return sc::kOk;
}

ScError ReadImageBuffered(DWORD* delivered, DWORD size, CScanFunc* scanner, BYTE* buffer) {
    ScanState& s = CurrentScan();
    *delivered = 0;
    MutexHold hold;
    if (!hold.ok()) {
        return sc::kInUse;
    }
    const size_t rbs = Settings().readBufferSize;
    if (!Reserve(s.splitIn, std::max<size_t>(2 * rbs, size_t(size) + 2)) ||
        !Reserve(s.splitBack, std::max<size_t>(rbs, size_t(size) + 2))) {
        s.splitIn.clear();
        s.splitBack.clear();
        return sc::kNoMemory;
    }
    auto freeSplit = [&] {
        s.splitIn = {};
        s.splitBack = {};
    };
    ScError result = sc::kOk;
    if (ServeReadBuffer(buffer, size, delivered, &result)) {
        if (result == sc::kEndOfMedium) {
            freeSplit();
        }
        return result;
    }
    if (s.frontPhase == 0) {
        DWORD n = 0;
        const ScError r = ReadFromTempBuffer(buffer + *delivered, size - *delivered, &n);
        *delivered += n;
        if (r == sc::kEndOfMedium) {
            freeSplit();
        }
        return r;
    }
    if (s.endReached != 0) {
        return sc::kEndOfMedium;
    }
    // The front part of a block is never longer than the block, so the
    // caller's buffer holds it; the front's own end marker may add 2 bytes.
    const DWORD want = size - *delivered >= 2 ? size - *delivered - 2 : 0;
    DWORD got = 0;
    const ScError r = ReadSide(scanner, 1, s.splitIn.data(), want, &got);
    DWORD frontCount = 0, backCount = 0;
    if (got > 0) {
        Splitter().Split(s.splitIn.data(), got, buffer + *delivered, &frontCount, s.splitBack.data(), &backCount);
        *delivered += frontCount;
        if (AppendToTempBuffer(backCount, s.splitBack.data()) != sc::kOk) {
            s.endReached = s.drainDone = 1;
            freeSplit();
            return sc::kNoMemory;
        }
    }
    if (r == sc::kEndOfMedium) {
        s.endReached = 1;
        TempBuffer().cursor = 0;
        freeSplit();
        return sc::kEndOfMedium;
    }
    if (r == sc::kDataNotReady) {
        plat::Sleep(kNotReadyWaitMs);
        return sc::kOk;
    }
    if (r != sc::kOk) {
        s.endReached = 1;
        freeSplit();
    }
    return r;
}

}  // namespace tamorcap
