// Start-up and shut-down of the engine, the attach and detach of the library,
// the companion libraries (binarizer, tableocr) and the outside character
// cutter.
#pragma once

#include "ocr/base/CompanionModules.h"
#include "platform/module/Module.h"

#include <cstdint>
#include <string>

// The option record of yobl_ocr_init_globalization.
struct InitOptions {
    uint32_t size;   // at least 8
    uint32_t value;  // bits 0-3: 0 no language model, 1 the language-model library
};

// Process attach: binds the thread library and the cutter from the module's
// folder, then makes the thread key and the engine mutexes (once more
// without the thread library when that fails). False when both fail.
bool engine_attach(plat::HMODULE module);
// The same from the path of the engine's library file: the attach at load,
// which has no handle of the project's loader.
bool engine_attach_from(const std::string& module_path);
void engine_detach();

// The argument check of the start-up: 0 or its status.
uint32_t check_init_args(const char* const paths[10], const char* code_page, const InitOptions* options);
// 1 when the processor has SSE2.
uint32_t cpu_has_sse2();
