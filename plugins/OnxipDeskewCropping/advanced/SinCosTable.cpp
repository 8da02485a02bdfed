/*
 * Holds one block of sine/cosine pairs behind an atomic pointer, which stays null until the table
 * is filled and returns to null when it is freed.
 */
#include "plugins/OnxipDeskewCropping/advanced/SinCosTable.h"

#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/EngineMath.h"

#include <atomic>
#include <numbers>

namespace advanced {

namespace {

std::atomic<double*> g_table{nullptr};

}  // namespace

int32_t BuildSinCosTable() {
    if (g_table.load()) return ONXIP_OK;
    void* block = nullptr;
    if (OnxipCommonAllocMem(&block, sizeof(double) * 2 * kSinCosEntries) != ONXIP_OK || !block)
        return ONXIP_ERR_NO_MEMORY;
    auto* table = static_cast<double*>(block);
    onxdc::FillSinCosPairs(table, kSinCosEntries, std::numbers::pi / 1800.0);
    // Published after the fill, so a reader never gets a half-written table.
    g_table.store(table);
    return ONXIP_OK;
}

const double* SinCosTable() { return g_table.load(); }

void FreeSinCosTable() {
    // The exchange clears the pointer first, so a second call frees nothing.
    if (double* table = g_table.exchange(nullptr)) OnxipCommonFreeMem(table);
}

}  // namespace advanced
