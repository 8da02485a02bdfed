// CMemoryFile: a growable in-memory byte file with a read/write position,
// loaded from and saved to disk. Failures throw a bare status (LONG).
#pragma once

#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

class BARIMAGE_API CMemoryFile {
public:
    CMemoryFile();
    explicit CMemoryFile(const char* path);
    CMemoryFile(const void* data, unsigned int n);
    ~CMemoryFile();
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    // Replaces the content with the file's bytes (below 128 MiB); throws
    // IMP_E_PARAM for a missing path and IMP_E_READ when it cannot be read.
    void load(const char* path);
    // Writes the whole content to a new file; IMP_E_PARAM when there is
    // nothing to write, IMP_E_WRITE when it cannot be written.
    void save(const char* path) const;
    // Writes n bytes at the position; the content ends after them.
    unsigned int write(const void* data, unsigned int n);
    // Reads up to n bytes from the position; 0 at the end.
    unsigned int read(void* out, unsigned int n);
    int puts(const char* text);
    // One line (line feed kept) of at most n - 1 bytes, or null at the end.
    char* gets(char* out, unsigned int n);
    // The new position, or -1 (unchanged) outside 0 .. size.
    LONG seek(LONG position);
    void push_back(char c);
    void clear();
    char* begin();
    const char* begin() const;
    unsigned int size() const;
    // The caller takes the content (begin) and frees it with release.
    void dismiss();
    static void release(char* content);
    int test();

private:
    struct Content;
    int eof() const;
    Content* content;
};
