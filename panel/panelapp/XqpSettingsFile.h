// The ".xqp" settings files: the scanner's settings block exactly as it
// hands it out (its 4-byte length record, then the data), optionally
// followed by the tag "QMFS" and the stored multifeed pattern block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class QWidget;

// Where the parts of a file read for a restore lie. A file whose lengths
// claim more bytes than it holds is malformed.
struct XqpFileLayout {
    size_t settingsLength = 0;  // H: record + settings data, sent first
    size_t patternLength = 0;   // P: record + pattern data at H + 4; 0 = none
    int patternCount = 0;       // stored patterns named by the pattern block
};

// Parses a file of `size` bytes. withPatterns: the pattern part is searched
// for (a file without it restores the settings only). False for a
// malformed file (shorter than its record, or lengths past its end).
bool ParseXqpFile(const uint8_t* data, size_t size, bool withPatterns, XqpFileLayout& out);

// Whether a parsed file fits the scanner it is to be restored to, checked
// before anything is written: the file's length record (bytes 0-3) is the
// scanner's own (a block of another model, or of length 0, is not), the file
// is exactly its parts (no byte after the block, the tag right after it),
// and a pattern block's record is the scanner's. patternRecord is null for a
// restore without patterns.
enum class XqpFit { Fits, Damaged, OtherScanner };
XqpFit CheckXqpRestore(const uint8_t* data, size_t size, const XqpFileLayout& layout, const uint8_t settingsRecord[4],
                       const uint8_t* patternRecord);

// The file dialog of the settings files: the chosen path or "" (cancelled).
// The dialog is a QFileDialog named "xqpFileDialog".
std::string ChooseXqpFile(QWidget* owner, bool save);
