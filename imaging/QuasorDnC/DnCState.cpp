/*
 * Keeps the process-wide measurement state and supplies the image memory, row sizes and sine table
 * used by the other steps. State() hands out one static object, so all callers share its edge
 * points and table. LoadSinCosTable has to succeed before DetectLines, which reports 0 edges while
 * the table is null; FreeSinCosTable releases the table and makes a later load possible.
 */
#include "imaging/QuasorDnC/DnC.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"

#include <cstdio>

namespace dnc {

namespace {

// The longest module path the library takes.
constexpr size_t kMaxModulePath = 260;

}  // namespace

DnCState& State() {
    static DnCState state;
    return state;
}

GlobalImage::~GlobalImage() {
    if (px) plat::GlobalFree(px);
}

uint8_t* AllocImage(size_t bytes) {
    return static_cast<uint8_t*>(plat::GlobalAlloc(plat::GPTR, bytes == 0 ? 1 : bytes));
}

size_t RowBytes(const DnCImageInfo& info) {
    // Rounds up to whole bytes: 10 pixels of 1 bit take 2.
    return (static_cast<size_t>(info.bitsPerPixel) * info.width + 7) / 8;
}

std::string MakeModulePath(const char* name) {
    const std::string module = plat::ThisModulePath();
    if (module.empty() || module.size() > kMaxModulePath) return {};
    const std::string folder = plat::ThisModuleFolder();
    if (folder.empty()) return {};
    return folder + "/" + name;
}

void LoadSinCosTable() {
    DnCState& s = State();
    if (s.sinCos) return;
    const std::string path = MakeModulePath("SinCos.bin");
    if (path.empty()) return;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    auto* table = static_cast<double*>(plat::GlobalAlloc(plat::GPTR, kSinCosBytes));
    if (table) {
        // A short file leaves sinCos null, so a partial table is not published.
        if (std::fread(table, 1, kSinCosBytes, f) == kSinCosBytes)
            s.sinCos = table;
        else
            plat::GlobalFree(table);
    }
    std::fclose(f);
}

void FreeSinCosTable() {
    DnCState& s = State();
    if (s.sinCos) plat::GlobalFree(const_cast<double*>(s.sinCos));
    s.sinCos = nullptr;
}

}  // namespace dnc
