// The small text tools of the keyword readers: the definitions file read
// line by line, tokens, Shift_JIS codes and their full-width forms.
#pragma once

#include "ocr/base/TrackedAlloc.h"

#include <cstdint>
#include <cstdio>

namespace kwtext {

// The line buffer of the readers: longer lines are read in pieces.
inline constexpr int kLineBytes = 256;

// A definitions file. Every count it reads is checked against the file's
// size: a count cannot exceed the lines that are left.
class LineFile {
public:
    explicit LineFile(const char* path);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;
    bool ok() const { return file_ != nullptr; }
    void Rewind();
    // The next counted line (read_counted_line); false at end of file.
    bool Counted(char* line);
    // The next line whatever it holds; false at end of file.
    bool Plain(char* line);
    // The first white-space-delimited token of the next line (empty for a
    // blank line); 0, or 0x10000 at end of file.
    int PlainToken(char* token);
    // A counted line holding a count; 0, or 0x10000 at end of file or for a
    // count below 0 or beyond the file.
    int Count(int32_t* n);
    // The decimal number at the start of text (0 when there is none); false
    // when it is below 0 or beyond the file.
    bool Number(const char* text, int32_t* n) const;

private:
    FILE* file_ = nullptr;
    long size_ = 0;
};

// The decimal number at the start of text as atoi reads it, held to the
// 32-bit range.
int32_t Decimal(const char* text);
// The first white-space-delimited token of a line, into token (kLineBytes).
void Token(const char* line, char* token);
// The Shift_JIS code of the first character of text (0 for an empty text).
uint16_t FirstCode(const char* text);
// The next character of text at *pos as its Shift_JIS code; 0 at the end.
uint16_t NextCode(const char* text, int* pos);
// A tracked copy of text; null without memory.
char* CopyText(const char* text);
// The full-width form of a code (to_fullwidth_char).
uint16_t FullWidth(uint16_t code);
// The half-width form of a full-width code (to_halfwidth_char).
uint16_t HalfWidth(uint16_t code);

// A tracked block released with its scope.
struct Held {
    void* block;
    explicit Held(void* b) : block(b) {}
    ~Held() { OCR_FREE(block); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

}  // namespace kwtext
