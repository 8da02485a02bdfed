// Exports of the OCR engine library are plain C functions with default
// visibility; everything else in the library is hidden.
#pragma once

#define OCR_EXPORT extern "C" __attribute__((visibility("default")))
