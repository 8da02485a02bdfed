/*
 * Keeps the module's single state object and fills it from files: two settings from an ini file,
 * and a sine and cosine table that is read from disk or, failing that, computed. Nothing here
 * locks the state.
 */
#include "imaging/Tz4Crppr/CropState.h"

#include "platform/base/GlobalMemory.h"
#include "platform/config/FileStore.h"
#include "platform/config/Ini.h"

#include <cmath>
#include <cstring>

namespace tz4 {

namespace {

// A file larger than this is not taken for the table.
constexpr size_t kMaxTableFileBytes = size_t{1} << 20;

}  // namespace

CropState& State() {
    static CropState state;
    return state;
}

void ReadSettings(const std::string& folder) {
    CropState& s = State();
    if (folder.empty()) return;
    const std::string path = folder + "/Tz4Crppr.ini";
    const uint32_t level = plat::GetPrivateProfileIntA("Common", "EdgeBckLevel", -32, path.c_str());
    // Only the low byte counts, read as signed: 200 becomes -56, and the default -32 survives the
    // trip through unsigned.
    s.edgeBackgroundLevel = static_cast<int8_t>(level & 0xFF);
    const uint32_t range = plat::GetPrivateProfileIntA("Common", "ShadowCheckEdgeRange", 10, path.c_str());
    s.shadowRangeMm = range / 10.0;
}

void ComputeSinCosTable(double* table) {
    for (int32_t i = 0; i < kSinCosEntries; ++i) {
        const double theta = i * 3.141592654 / 1800;
        // Sine sits at the even index and cosine right after it: i = 900 (90 degrees) fills slots
        // 1800 and 1801.
        table[2 * i] = std::sin(theta);
        table[2 * i + 1] = std::cos(theta);
    }
}

bool EnsureSinCosTable() {
    CropState& s = State();
    if (s.sinCos) return true;
    auto* table = static_cast<double*>(plat::GlobalAlloc(plat::GPTR, kSinCosBytes));
    if (!table) return false;
    std::string bytes;
    const std::string path = s.moduleFolder + "/SinCos.bin";
    if (!s.moduleFolder.empty() && plat::config::ReadWholeFile(path, bytes, kMaxTableFileBytes) == 0 &&
        bytes.size() >= kSinCosBytes) {
        std::memcpy(table, bytes.data(), kSinCosBytes);
    } else {
        ComputeSinCosTable(table);
    }
    // Published only once filled, so a non-null pointer means a complete table.
    s.sinCos = table;
    return true;
}

void FreeSinCosTable() {
    CropState& s = State();
    if (s.sinCos) plat::GlobalFree(s.sinCos);
    s.sinCos = nullptr;
}

}  // namespace tz4
