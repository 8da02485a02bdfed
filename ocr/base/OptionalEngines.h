// The optional outside recognition libraries: the language model, the ANKS
// engine, the alphanumeric engine with its online lexicon, the handwriting
// recogniser and the form-recognition library. Each is bound at start-up
// with all its entries or not at all; a missing one only switches its
// feature off, and every call then answers its "absent" result.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

// Language model ("Onxipq9alocrl.dll" in the engine folder).

// The line lattice the language model rewrites: character records and count.
struct LangLattice {
    OcrCharResult* chars;
    uint16_t count;
};
// The context values a line passes: its first byte, its 16-bit value and
// its mode byte (& 3 is used).
struct LangLine {
    uint8_t first;
    uint16_t value;
    uint8_t mode;
};

// 0, 7 library or entry missing, 1 out of memory, 0x2000D the library
// refused to initialise (it is then released).
uint32_t lang_model_bind(const char* engine_folder, const char* data_path1, const char* data_path2);
uint32_t lang_model_unbind();
bool lang_model_bound();
// 0, 13 the library reported an error, 1 no characters returned or out of
// memory. On success the lattice holds the library's characters.
uint32_t lang_path_process(const LangLine& line, LangLattice* lattice, void* p1, void* p2, void* p3, uint8_t flag);
// The selection variant: 0 without work for a null selection, a first word
// of 0 or a third 16-bit value of 0; else 0, the library's code or 1.
uint32_t lang_path_process2(const LangLine& line, LangLattice* lattice, void* p1, void* p2, void* p3, uint8_t flag,
                            uint16_t* selection, void* extra);
uint32_t lang_path_run(const LangLine& line, LangLattice* lattice, uint16_t* selection, void* extra, void* p1,
                       void* p2, void* p3, uint8_t flag);
uint32_t lang_path_evaluate(void* evaluation, const LangLine& line, LangLattice* lattice, void* p1, void* p2,
                            void* p3, uint8_t flag);

// ANKS engine ("ANKSEngine.dll", normal search).
// 0, 4 library or entry missing, or the engine's refusal code.
uint32_t anks_bind(const char* dictionary_folder);
int anks_available();
// The engine's result, 2 when not bound.
int call_recog_anks(const uintptr_t values[10]);
void call_free_anks_result(void* result, uintptr_t value);
int anks_end();

// Alphanumeric engine and online lexicon (code page ASCII only).
// The engine's non-negative init result, -1 when a library or entry is
// missing, or its negative init result (both libraries then released).
int alnum_bind();
bool alnum_bound();
// 0 when the code page is not ASCII, -1 when not bound, else the result.
int call_AlphaNumericCharStringNN(const uintptr_t values[12]);
int call_nProcessLineCPP(const uintptr_t values[10]);
void call_FreeMemInDLL(void* block);
void alnum_end();

// Handwriting recogniser ("Q9cufoil.dll").
int handwriting_bind();
int handwriting_available();
int handwriting_end();
// Recognises the region of the image as handwriting: 1 with a new array of
// *count records (the last the end record 0xFFFE) that the caller releases
// with tracked_free, 0 without results (not bound, RecognizeHandText off,
// the library failed or memory ran out).
int hand_write_recognize(const OcrBitImage& image, int* count, OcrCharResult** chars);

// Form recognition ("VATFormRecognition.dll"): loaded at start-up, entries
// looked up at each call; 4 when the library or the entry is missing.
void form_recognition_load();
void form_recognition_release();
bool form_recognition_loaded();
int call_ExtractTextPattern(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d);
int call_ExtractStamp(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e);
int call_FreeEstimatedOutput(void* output);

// Sizes of the handwriting records.
inline constexpr int kHandResultBytes = 7156;
inline constexpr int kHandItemBytes = 52;
inline constexpr int kHandItemsOffset = 32;
