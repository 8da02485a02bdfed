#include "ocr/base/CompanionModules.h"

BinarizerBinding binarizer_binding{};
plat::HMODULE tableocr_module = nullptr;
plat::HMODULE cutter_module = nullptr;
uint32_t cutter_available = 0;

std::mutex& cutter_lock() {
    static std::mutex lock;
    return lock;
}
