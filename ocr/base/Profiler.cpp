/*
 * Measures named sections per thread and adds each finished one to shared totals, which can be
 * read by name or written as CSV. A thread's open sections sit in its own record, reached through
 * g_profiler_key, while the totals are one map that profile_end updates under g_mutex. A non-null
 * g_totals is the on switch that the begin, end and query functions test. Begin and end calls must
 * pair by name on the same thread. The last part loads an optional debug-window library and
 * forwards calls to it by name; it shares no state with the profiler.
 */
#include "ocr/base/Profiler.h"

#include "ocr/base/OcrExport.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/module/Module.h"

#include <cstdio>
#include <map>
#include <new>
#include <string>

namespace {

// Standard containers of the profiler allocate through the engine's allocator.
template <typename T>
struct TrackedStd {
    using value_type = T;
    TrackedStd() = default;
    // The map rebinds the allocator to its own node type and needs this conversion; there is no
    // state to carry over.
    template <typename U>
    TrackedStd(const TrackedStd<U>&) {}
    T* allocate(size_t n) {
        if (void* p = OCR_MALLOC(n * sizeof(T))) return static_cast<T*>(p);
        // A standard container expects an exception here, not null. profile_begin and profile_end
        // catch it, so a lack of memory costs a measurement and not the engine's run.
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) { OCR_FREE(p); }
    template <typename U>
    bool operator==(const TrackedStd<U>&) const { return true; }
};

using Name = std::basic_string<char, std::char_traits<char>, TrackedStd<char>>;

struct Total {
    uint64_t count = 0;
    uint64_t ticks = 0;
};
using Totals = std::map<Name, Total, std::less<>, TrackedStd<std::pair<const Name, Total>>>;

struct Active {
    // Counter value at the start, moved forward by the profiler's own time while the section is
    // open.
    uint64_t start = 0;
    // Begins of this name still open on the thread; only the outermost pair is timed.
    uint64_t depth = 0;
    // The section opened before this one. The links point into map nodes, which stay in place when
    // other entries are inserted or erased.
    Active* next = nullptr;
};
struct ThreadProfile {
    std::map<Name, Active, std::less<>, TrackedStd<std::pair<const Name, Active>>> sections;
    Active* head = nullptr;
};

Totals* g_totals = nullptr;
DynKey g_profiler_key = 0;
DynMutex g_mutex = nullptr;
bool g_mutexMade = false;

bool Now(uint64_t* t) {
    plat::LONGLONG v = 0;
    if (!plat::QueryPerformanceCounter(&v)) return false;
    *t = static_cast<uint64_t>(v);
    return true;
}

// Holds g_mutex for a scope, or does nothing when no mutex was made. Both ends test g_mutexMade,
// so the flag must not change while a guard lives.
struct TotalsLock {
    TotalsLock() {
        if (g_mutexMade) dyn_pthread_mutex_lock(&g_mutex);
    }
    ~TotalsLock() {
        if (g_mutexMade) dyn_pthread_mutex_unlock(&g_mutex);
    }
};

// Gets the calling thread's record. Without create, a missing record stays missing, so an end
// without a begin allocates nothing.
ThreadProfile* Profile(bool create) {
    auto* p = static_cast<ThreadProfile*>(dyn_pthread_getspecific(g_profiler_key));
    if (p || !create) return p;
    void* room = OCR_MALLOC(sizeof(ThreadProfile));
    if (!room) return nullptr;
    p = new (room) ThreadProfile;
    if (dyn_pthread_setspecific(g_profiler_key, p) != 0) {
        p->~ThreadProfile();
        OCR_FREE(room);
        return nullptr;
    }
    return p;
}

// The key is created without a destructor, so a thread's record is freed here, once profile_end
// has closed its last open section. The slot is cleared first, so that the next begin makes a new
// record.
void ReleaseProfile(ThreadProfile* p) {
    dyn_pthread_setspecific(g_profiler_key, nullptr);
    p->~ThreadProfile();
    OCR_FREE(p);
}

// Works in double because ticks x 1000000 could overflow 64 bits. With 10000000 ticks a second,
// 5000000 ticks give 0.5 x 1000000 = 500000. The fraction is cut off, and an unavailable frequency
// gives 0.
uint64_t Microseconds(uint64_t ticks) {
    plat::LONGLONG f = 0;
    if (!plat::QueryPerformanceFrequency(&f) || f <= 0) return 0;
    return static_cast<uint64_t>(static_cast<double>(ticks) / static_cast<double>(f) * 1000000.0);
}

const Total* Find(const char* name) {
    if (!g_totals || !name) return nullptr;
    // The transparent comparison takes a string_view, so a lookup builds no Name and allocates
    // nothing.
    auto it = g_totals->find(std::string_view(name));
    return it == g_totals->end() ? nullptr : &it->second;
}

plat::HMODULE g_debugWindow = nullptr;

// The debug-window library's functions with their argument counts.
constexpr struct {
    const char* name;
    int argc;
} kWindowFunctions[] = {
    {"dbgocr_CreateBinBitImgWnd", 5}, {"dbgocr_CreateBinImgWnd", 5}, {"dbgocr_CreateBinRectImgWnd", 8},
    {"dbgocr_CreateDIBImgWnd", 3},    {"dbgocr_CreatePbmImgWnd", 4}, {"dbgocr_CreatePgmImgWnd", 4},
    {"dbgocr_CreatePpmImgWnd", 4},    {"dbgocr_CreateDbgImgWnd", 3}, {"dbgocr_DestroyDbgImgWnd", 1},
    {"dbgocr_ScrollWindow", 3},       {"dbgocr_DispRectangle", 10},  {"dbgocr_DeleteRectangle", 5},
    {"dbgocr_DispDot", 4},            {"dbgocr_DeleteDot", 3},       {"dbgocr_DispLine", 8},
    {"dbgocr_DeleteLine", 5},         {"dbgocr_DispCircle", 10},     {"dbgocr_DeleteCircle", 5},
    {"dbgocr_DispString", 6},         {"dbgocr_DispFontString", 7},  {"dbgocr_DispInputDialog", 8},
    {"dbgocr_ShowExternal", 1},       {"dbgocr_SetDbgPrm", 2},
};

// The count must match as well as the name, because debug_window_call picks the function type it
// calls through from argc alone.
bool KnownWindowFunction(const char* name, int argc) {
    for (const auto& f : kWindowFunctions)
        if (name && std::string_view(name) == f.name) return f.argc == argc;
    return false;
}

}  // namespace

bool profile_enabled() { return g_totals != nullptr; }

void profile_set_enabled(int on) {
    if (on && g_totals) return;
    // Off (also before switching on anew).
    if (g_mutexMade) dyn_pthread_mutex_destroy(&g_mutex);
    g_mutexMade = false;
    g_mutex = nullptr;
    if (g_profiler_key) dyn_pthread_key_delete(g_profiler_key);
    g_profiler_key = 0;
    if (g_totals) {
        g_totals->~Totals();
        OCR_FREE(g_totals);
        g_totals = nullptr;
    }
    if (!on) return;
    void* room = OCR_MALLOC(sizeof(Totals));
    if (!room) return;
    if (dyn_pthread_key_create(&g_profiler_key, nullptr) != 0) {
        g_profiler_key = 0;
        OCR_FREE(room);
        return;
    }
    // Set only after the key exists: a non-null g_totals lets profile_begin and profile_end use
    // the key.
    g_totals = new (room) Totals;
    if (dyn_pthread_available()) g_mutexMade = dyn_pthread_mutex_init(&g_mutex, nullptr) == 0;
}

void profile_begin(const char* name) {
    uint64_t t0;
    if (!name || !Now(&t0) || !g_totals) return;
    try {
        ThreadProfile* p = Profile(true);
        if (!p) return;
        Active& a = p->sections.try_emplace(Name(name)).first->second;
        // Re-entry of an open section only counts the level; its start and its place in the list
        // stay as they are.
        if (a.depth > 0) {
            ++a.depth;
            return;
        }
        uint64_t t1;
        if (!Now(&t1)) t1 = t0;
        // Takes the time from t0 to t1 out of the enclosing sections. If an outer section started
        // at 100 and this call runs from 200 to 205, the outer start becomes 105 and the new
        // section starts at 205. This one is not yet in the list, so it is not shifted.
        for (Active* s = p->head; s; s = s->next) s->start += t1 - t0;
        a.start = t1;
        a.depth = 1;
        a.next = p->head;
        p->head = &a;
    } catch (const std::bad_alloc&) {
    }
}

void profile_end(const char* name) {
    uint64_t t0;
    if (!name || !Now(&t0) || !g_totals) return;
    ThreadProfile* p = Profile(false);
    if (!p) return;
    auto it = p->sections.find(std::string_view(name));
    if (it == p->sections.end() || it->second.start == 0 || it->second.depth == 0) return;
    Active& a = it->second;
    if (a.depth > 1) {
        --a.depth;
        return;
    }
    // If a new total cannot be allocated, this measurement is dropped, but the section is still
    // closed below.
    try {
        TotalsLock lock;
        Total& t = g_totals->try_emplace(Name(name)).first->second;
        // Uses t0, read on entry, so the lookup and the wait for the lock are not counted.
        t.ticks += t0 - a.start;
        ++t.count;
    } catch (const std::bad_alloc&) {
    }
    // Must come before the erase, which destroys the node a refers to. Sections may close in any
    // order, so the list is searched and not just its head.
    for (Active** link = &p->head; *link; link = &(*link)->next)
        if (*link == &a) {
            *link = a.next;
            break;
        }
    p->sections.erase(it);
    uint64_t t2;
    if (!Now(&t2)) t2 = t0;
    // Continues the example of profile_begin: if this end runs from 300 to 308, the outer start
    // moves from 105 to 113. An outer end at 400 then counts 287 ticks, which is 300 less the 5
    // and 8 spent in the profiler.
    for (Active* s = p->head; s; s = s->next) s->start += t2 - t0;
    if (p->sections.empty() && !p->head) ReleaseProfile(p);
}

void profile_write_csv(const char* path) {
    if (!g_totals || !path) return;
    // Held for the whole file, so no profile_end can change the map during the iteration.
    TotalsLock lock;
    std::FILE* f = std::fopen(path, "w");
    if (!f) return;
    static const std::string header =
        plat::Utf8ToCp932("\"\u533a\u9593\u540d\",\"\u7dcf\u6642\u9593[\u03bcs]\",\"\u8a18\u9332\u56de\u6570\","
                          "\"\u5e73\u5747\u6642\u9593[\u03bcs]\"\n");
    std::fputs(header.c_str(), f);
    for (const auto& [name, total] : *g_totals) {
        const uint64_t us = Microseconds(total.ticks);
        const uint64_t average = total.count ? us / total.count : 0;
        std::fprintf(f, "\"%s\",%lld,%lld,%lld\n", name.c_str(), static_cast<long long>(us),
                     static_cast<long long>(total.count), static_cast<long long>(average));
    }
    std::fclose(f);
}

uint64_t profile_count(const char* name) {
    const Total* t = Find(name);
    return t ? t->count : 0;
}

uint64_t profile_total_us(const char* name) {
    const Total* t = Find(name);
    return t ? Microseconds(t->ticks) : 0;
}

uint64_t profile_average_us(const char* name) {
    const Total* t = Find(name);
    // Divides the already truncated microseconds, as the CSV does, so both show the same average.
    return t && t->count ? Microseconds(t->ticks) / t->count : 0;
}

int debug_window_load(int value) {
    debug_window_release();
    g_debugWindow = plat::LoadLibraryA("DebugOcr.dll");
    if (!g_debugWindow) return 0;
    if (value == 0) return 1;
    auto init = reinterpret_cast<int (*)(int)>(plat::GetProcAddress(g_debugWindow, "dbgocr_Initialize"));
    return init ? init(value) : 0;
}

void debug_window_release() {
    if (g_debugWindow) plat::FreeLibrary(g_debugWindow);
    g_debugWindow = nullptr;
}

bool debug_window_loaded() { return g_debugWindow != nullptr; }

int debug_window_call(const char* function, int argc, const uintptr_t* a) {
    if (!g_debugWindow || !KnownWindowFunction(function, argc)) return 0;
    // Looked up at each call and not kept, so no function pointer outlives a released library.
    plat::FARPROC f = plat::GetProcAddress(g_debugWindow, function);
    if (!f) return 0;
    using U = uintptr_t;
    // Every window function takes word-sized arguments; the call passes as
    // many as the function has.
    switch (argc) {
        case 1: return reinterpret_cast<int (*)(U)>(f)(a[0]);
        case 2: return reinterpret_cast<int (*)(U, U)>(f)(a[0], a[1]);
        case 3: return reinterpret_cast<int (*)(U, U, U)>(f)(a[0], a[1], a[2]);
        case 4: return reinterpret_cast<int (*)(U, U, U, U)>(f)(a[0], a[1], a[2], a[3]);
        case 5: return reinterpret_cast<int (*)(U, U, U, U, U)>(f)(a[0], a[1], a[2], a[3], a[4]);
        case 6: return reinterpret_cast<int (*)(U, U, U, U, U, U)>(f)(a[0], a[1], a[2], a[3], a[4], a[5]);
        case 7: return reinterpret_cast<int (*)(U, U, U, U, U, U, U)>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        case 8:
            return reinterpret_cast<int (*)(U, U, U, U, U, U, U, U)>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6],
                                                                       a[7]);
        case 10:
            return reinterpret_cast<int (*)(U, U, U, U, U, U, U, U, U, U)>(f)(a[0], a[1], a[2], a[3], a[4], a[5],
                                                                             a[6], a[7], a[8], a[9]);
        default: return 0;
    }
}

OCR_EXPORT int yobl_ocr_debug_set(int) { return 0; }
OCR_EXPORT int yobl_ocr_debug_gettime(int) { return 0; }
OCR_EXPORT int yobl_ocr_debug_getlangout(int) { return 0; }
