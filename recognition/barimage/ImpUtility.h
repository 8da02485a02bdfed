// Services of the recognition image library that are not about pixels: the
// thread count an operation may use, interval timing, an owned loaded module
// and the library's random generator.
#pragma once

#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

// Process-wide thread settings; set them before the threads that read them start.
BARIMAGE_API DWORD GetNumberOfProcessors();
// The settled thread count: the processors, lowered to the limit when one is set.
BARIMAGE_API DWORD GetMaxThread();
// The settled count, lowered to lines / the minimum line length (lines > 0)
// and to max (max > 0); at least 1.
BARIMAGE_API DWORD GetMaxThread(LONG lines, DWORD max);
// Store a count (0 settles again) / a limit; both return the value before.
BARIMAGE_API DWORD SetMaxThread(DWORD n);
BARIMAGE_API DWORD SetMaxThreadLimit(DWORD n);
BARIMAGE_API LONG GetMinLineLength();
BARIMAGE_API LONG SetMinLineLength(LONG n);

// Measures intervals with the high-resolution counter.
class BARIMAGE_API CPmCounter {
public:
    CPmCounter();
    CPmCounter& operator=(const CPmCounter& other) = default;
    void reset();
    double getSec() const;        // seconds since the start, 0.0 without a counter
    int64_t getTick() const;      // counter ticks since the start
    int64_t getFreq() const { return freq; }

private:
    int64_t start = 0;
    int64_t freq = 0;
};

// Owns a loaded module; the copies share the handle.
class BARIMAGE_API DllLoader {
public:
    DllLoader();
    DllLoader(const DllLoader& other);
    DllLoader& operator=(const DllLoader& other);
    virtual ~DllLoader();
    // 1 when the module loaded (a module loaded before is not freed), else 0.
    virtual int Load(const char* name);
    virtual int LoadEx(const char* name, DWORD flags);
    // The entry point, or null without a module or when it is missing.
    virtual void* GetProcAddress(const char* name);
    void* Handle() const { return module; }

private:
    void* module = nullptr;
};

// The library's random generator (an additive feedback generator of degree 31).
extern "C" BARIMAGE_API unsigned imp_srand(int seed);
// The next value, 0 .. 2^31 - 1.
extern "C" BARIMAGE_API int imp_rand();
