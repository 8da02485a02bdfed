#include "recognition/barimage/ImpUtility.h"

#include "platform/base/SystemInfo.h"
#include "platform/base/Time.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <bit>

// ---- Thread settings.

namespace {
DWORD g_threadCount = 0;
DWORD g_threadLimit = 0;
LONG g_minLineLength = 16;
}  // namespace

DWORD GetNumberOfProcessors() {
    DWORD n = plat::GetNumberOfProcessors();
    if (n <= 1) return n;
    const ULONGLONG low = n >= 64 ? ~ULONGLONG{0} : ((ULONGLONG{1} << n) - 1);
    const DWORD active = static_cast<DWORD>(std::popcount(plat::GetProcessAffinityMask() & low));
    return std::max<DWORD>(active, 1);
}

DWORD GetMaxThread() {
    if (g_threadCount == 0) {
        DWORD n = GetNumberOfProcessors();
        if (g_threadLimit != 0) n = std::min(n, g_threadLimit);
        g_threadCount = n;
    }
    return g_threadCount;
}

DWORD GetMaxThread(LONG lines, DWORD max) {
    DWORD t = GetMaxThread();
    // A line length below 1 sets no bound by lines (and must not divide by 0).
    if (lines > 0 && g_minLineLength > 0) t = std::min<DWORD>(t, static_cast<DWORD>(lines / g_minLineLength));
    if (max > 0) t = std::min(t, max);
    return t == 0 ? 1 : t;
}

DWORD SetMaxThread(DWORD n) {
    DWORD before = g_threadCount;
    g_threadCount = n;
    return before;
}

DWORD SetMaxThreadLimit(DWORD n) {
    DWORD before = g_threadLimit;
    g_threadLimit = n;
    return before;
}

LONG GetMinLineLength() { return g_minLineLength; }

LONG SetMinLineLength(LONG n) {
    LONG before = g_minLineLength;
    g_minLineLength = n;
    return before;
}

// ---- CPmCounter.

CPmCounter::CPmCounter() {
    LONGLONG f = 0;
    if (plat::QueryPerformanceFrequency(&f) && f > 0) {
        freq = f;
        reset();
    }
}

void CPmCounter::reset() {
    LONGLONG now = 0;
    plat::QueryPerformanceCounter(&now);
    start = now;
}

int64_t CPmCounter::getTick() const {
    LONGLONG now = 0;
    plat::QueryPerformanceCounter(&now);
    return now - start;
}

double CPmCounter::getSec() const { return freq == 0 ? 0.0 : static_cast<double>(getTick()) / freq; }

// ---- DllLoader.

DllLoader::DllLoader() = default;
DllLoader::DllLoader(const DllLoader& other) : module(other.module) {}

DllLoader& DllLoader::operator=(const DllLoader& other) {
    module = other.module;
    return *this;
}

DllLoader::~DllLoader() {
    if (module != nullptr) plat::FreeLibrary(static_cast<plat::HMODULE>(module));
}

int DllLoader::Load(const char* name) { return LoadEx(name, 0); }

int DllLoader::LoadEx(const char* name, DWORD flags) {
    plat::HMODULE m = plat::LoadLibraryEx(name, nullptr, flags);
    if (m == nullptr) return 0;
    module = m;
    return 1;
}

void* DllLoader::GetProcAddress(const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<void*>(plat::GetProcAddress(static_cast<plat::HMODULE>(module), name));
}

// ---- Random generator: degree 31, separation 3, 310 warm-up steps.

namespace {

struct RandomState {
    int index = 3;
    uint32_t word[32] = {
        0,  // words are numbered 1 .. 31
        0x9a319039, 0x32d9c024, 0x9b663182, 0x5da1f342, 0xde3b81e0, 0xdf0a6fb5, 0xf103bc02, 0x48f340fb,
        0x7449e56b, 0xbeb1dbb0, 0xab5c5918, 0x946554fd, 0x8c2e680f, 0xeb3d799f, 0xb11ee0b7, 0x2d436b86,
        0xda672e2a, 0x1588ca88, 0xe369735d, 0x904f35f7, 0xd7158fd6, 0x6fa6f051, 0x616e6b96, 0xac94efdc,
        0x36413f93, 0xc622c298, 0xf5a42ab8, 0x8a88d77b, 0xf5ad9d0e, 0x8999220b, 0x27fb47b9,
    };
};
RandomState g_random;

uint32_t ImpUtilityStep() {
    RandomState& s = g_random;
    s.index = s.index >= 31 ? 1 : s.index + 1;
    const int other = s.index <= 3 ? s.index + 28 : s.index - 3;
    s.word[s.index] += s.word[other];
    return s.word[s.index] >> 1;
}

}  // namespace

unsigned imp_srand(int seed) {
    RandomState& s = g_random;
    s.word[1] = static_cast<uint32_t>(seed);
    for (int k = 2; k <= 31; ++k) s.word[k] = s.word[k - 1] * 1103515245u + 12345u;
    s.index = 3;
    for (int i = 0; i < 310; ++i) ImpUtilityStep();
    return static_cast<unsigned>(seed);
}

int imp_rand() { return static_cast<int>(ImpUtilityStep()); }
