// The engine's companion libraries as the stages reach them: the binarizer
// entries, the table library's module and the outside character cutter. The
// engine's start-up (Lifecycle) loads and frees them; the stages only read
// what it bound.
#pragma once

#include "platform/module/Module.h"

#include <cstdint>
#include <mutex>

// The binarizer entries the text-image conversions call.
struct BinarizerBinding {
    plat::HMODULE module;
    plat::FARPROC niblack_noise_remove_fast;
    plat::FARPROC niblack_noise_remove_tensen_fast;
    plat::FARPROC ndg_spnib_fast;
    plat::FARPROC free_bin_img;
};
extern BinarizerBinding binarizer_binding;
extern plat::HMODULE tableocr_module;

// The outside cutter: its users look its entries up under cutter_lock.
extern plat::HMODULE cutter_module;
extern uint32_t cutter_available;
std::mutex& cutter_lock();
