/*
 * Defines the process-wide engine state, all zero until start-up sets it.
 */
#include "ocr/base/EngineState.h"

uint32_t engine_initialised = 0;
uint32_t code_page_bits = 0;
uint32_t lang_model_enabled = 0;
