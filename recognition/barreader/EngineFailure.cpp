/*
 * Sorts the exception being handled into a return code: one for exhausted memory, another for
 * everything else.
 */
#include "recognition/barreader/EngineFailure.h"

#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpStatus.h"
#include "recognition/barreader/BarReader.h"

#include <new>

namespace barreader {

namespace {

constexpr uint32_t kEngineFailure = 0xE6013404u;

uint32_t StatusOf(DWORD status) { return status == IMP_E_NOMEMORY ? BAR_RC_NO_MEMORY : kEngineFailure; }

}  // namespace

uint32_t StatusOfCurrentFailure() {
    try {
        // Rethrows the current exception to find its type; with none being handled, this would
        // call std::terminate.
        throw;
    } catch (const std::bad_alloc&) {
        return BAR_RC_NO_MEMORY;
    } catch (const CImpException& e) {
        return StatusOf(e.errcd);
    } catch (LONG status) {
        return StatusOf(static_cast<DWORD>(status));
    } catch (...) {
        return kEngineFailure;
    }
}

}  // namespace barreader
