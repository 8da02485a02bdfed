#include "ocr/base/CompanionModules.h"

BinarizerBinding binarizer_binding{};
plat::HMODULE tableocr_module = nullptr;
// Set by the attach, which may run at load before the initialisers of this
// file.
constinit plat::HMODULE cutter_module = nullptr;
constinit uint32_t cutter_available = 0;

std::mutex& cutter_lock() {
    static std::mutex lock;
    return lock;
}
