// The OCR engine binding of the orientation plug-in: the process-wide
// OrientationContext (engine, cascade model, line-direction model), created
// by the first page step under the unit lock, and the two recognition calls
// of the orientation trial, serialised by the engine lock.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace orient {

struct TextCascadeModel;
struct LineDirectionModel;

inline constexpr size_t kPathChars = 260;

// The engine library and its eight entry points, bound by name (a missing
// name leaves its slot null).
struct OcrEngineBinding {
    void* module = nullptr;
    uint32_t (*init)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                     const char*, const char*, const char*, uint32_t) = nullptr;
    uint32_t (*end)() = nullptr;
    uint32_t (*text3_auto_orientation)(OcrBitImage, uint32_t, uint32_t, uint32_t, int (*)(int, void*),
                                       OcrTextCounts*, const uint16_t*, uint32_t) = nullptr;
    void (*char_)() = nullptr;  // bound, not called
    uint32_t (*result)(OcrResultSet*) = nullptr;
    void (*extract_text_para)() = nullptr;      // bound, not called
    void (*gray_to_text_img)() = nullptr;       // bound, not called
    void (*bitmap_to_text_img)() = nullptr;     // bound, not called
    // The thread every engine call runs on (start, recognitions, end): the
    // engine keeps a record per calling thread that only its end releases,
    // so calls from the pipeline's worker threads would leave one behind for
    // each of them. Null: calls run on the calling thread.
    struct EngineThread* thread = nullptr;
};

// The dictionary folder and the eight dictionary file names.
struct OcrDictionaryPaths {
    char field[9][kPathChars];
};

struct OrientationContext {
    OcrEngineBinding* engine = nullptr;
    TextCascadeModel* cascade = nullptr;
    LineDirectionModel* lang = nullptr;
};

// The unit lock: lazy creation and release of the context and of the
// OnxHelper binding.
std::mutex& unit_lock();

// The end of the log line that tells a scan its pages are left unturned
// (twainapp quotes such lines to the user).
inline constexpr const char* kPagesAsScanned = "the pages are left as scanned";

// Creates the context once (the models and the engine from the plug-in's
// "dic" folder); 0, or 53 when the context cannot be allocated. A context
// without its engine or a model is logged once, with the reason.
int32_t init_ocr_context();
// Releases the context and everything it holds (the caller holds the unit
// lock, as the shutdown callback does).
void free_ocr_context();
// The context, or null before init_ocr_context.
OrientationContext* ocr_context();

// Loads orientocr from the dictionary folder and starts it with the
// dictionary set: the binding, or null when the library cannot be loaded or
// the engine does not start (its status is logged).
OcrEngineBinding* ocr_engine_open(const char* dictionaryFolder);
OcrEngineBinding* load_ocr_engine(OcrDictionaryPaths paths);
void ocr_engine_close(OcrEngineBinding* binding);

// Recognises a 1-bit image (rows padded to 32 bits, bit 7 leftmost, 1 black)
// under the engine lock into set, whose arrays are allocated here from the
// engine's counts and freed by the caller (free_result_set): -1 when the
// recognition fails, 1 when the arrays cannot be allocated, else the
// result of the engine's hand-over (0 on success).
int32_t ocr_recognize_bitimage(const OcrEngineBinding* binding, OcrResultSet* set, const uint8_t* pixels,
                               int32_t width, int32_t height, int32_t mode);
// The same for an 8-bit grey image (rows of width bytes; below 128 is black).
int32_t ocr_recognize_grayimage(const OcrEngineBinding* binding, const uint8_t* pixels, int32_t width,
                                int32_t height, int32_t mode, OcrResultSet* set);
void free_result_set(OcrResultSet* set);

// The row bytes of a 1-bit image of the width.
inline int32_t bit_row_bytes(int32_t width) { return (width + 31) / 32 * 4; }

}  // namespace orient
