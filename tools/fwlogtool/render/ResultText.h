// What every renderer of the collector's result text shares: the section
// header, the hexadecimal tables, the output-mode and language switches, the
// model-name lists and the note on a damaged object.
//
// Renderers read device data: every one is given the number of bytes it
// holds, renders what is whole and says when the object is shorter than its
// kind's size, never reading past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace fwlogtool {

// The rule of 56 hyphens around a section title.
inline constexpr const char* kSectionRule = "--------------------------------------------------------";
// The column header of a hexadecimal table.
inline constexpr const char* kHexColumnHeader = "     00    02    04    06    08    0A    0C    0E\r\n";

// A named list of model-name substrings; a model name matches when any entry
// occurs anywhere in it (case-sensitive).
struct ModelNameList {
    std::initializer_list<const char*> names;
};
bool NameMatches(const char* model, const ModelNameList& list);
bool NameContains(const char* model, const char* text);

// The switches of the renderers, read from the collection's settings: text
// mode (render, else write object files), terse mode ("-t") and a Japanese
// user interface.
bool RenderTextMode();
bool RenderTerse();
bool RenderJapanese();

// Replaces out with the section header of model and title. With a tag (terse
// mode) the text starts "\r\n<tag>=\r\n" and then the rule.
void SectionHeader(std::string& out, const char* model, const char* title, const char* tag = nullptr);
// Appends the section header (the later sections of a renderer).
void AppendSectionHeader(std::string& out, const char* model, const char* title);

// Appends rows of 16 bytes from data (offsets counted from data), full rows
// or terse ones. When size is short of rows * 16 the whole rows are shown,
// then the bytes of a started row as a partial row, then the damaged note.
void AppendHexRows(std::string& out, const std::uint8_t* data, std::size_t size, std::size_t rows, bool terse);
// Appends one partial row of count (1-15) bytes at offset.
void AppendPartialRow(std::string& out, const std::uint8_t* data, std::size_t offset, std::size_t count);

// The line that says an object is damaged: it holds have of the need bytes
// its kind has.
void AppendDamaged(std::string& out, std::size_t have, std::size_t need);
std::string DamagedLine(std::size_t have, std::size_t need);

// Appends the printf-style literal filled with the arguments (the literals
// are the renderers' own, never outside text).
void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same with a literal chosen at run time from the renderers' tables.
void AppendChosen(std::string& out, const char* format, ...);

}  // namespace fwlogtool
