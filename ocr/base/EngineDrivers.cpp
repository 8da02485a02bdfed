/*
 * Keeps the one driver table in a function-local static, so a binder running during static
 * initialisation already finds it constructed.
 */
#include "ocr/base/EngineDrivers.h"

EngineDrivers& engine_drivers() {
    static EngineDrivers drivers{};
    return drivers;
}
