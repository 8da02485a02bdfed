// The image buffer placed in a memory-mapped temporary file, used when a
// colour image cannot get its planes from memory, and the file mapping it
// owns.
#pragma once

#include <string>

#include "modelsupport/tamorcap/image/ImageBuffer.h"
#include "modelsupport/tamorcap/image/TempFile.h"

// One read-write mapping of a whole file.
class CFileMappedMemory {
public:
    CFileMappedMemory() = default;
    virtual ~CFileMappedMemory();
    // 0: creates (or empties) the file, gives it `size` bytes (0: its current
    // size) and maps all of it; the view, or null with nothing left open.
    virtual BYTE* Open(uint32_t size, const char* path);
    // 1: unmaps the view, closes the file, forgets the path.
    virtual void Close();
    // 2
    virtual BYTE* GetView();

    uint32_t size = 0;
    tamorcap::tempfile::MappedView mapping;
    std::string path;
};

class CImageFileMappedBuffer : public CImageBuffer {
public:
    CImageFileMappedBuffer() = default;
    // Releases the mapping; the file itself stays (its owner deletes it).
    ~CImageFileMappedBuffer() override;

    // 1: CreateMapping; the data pointer, or null.
    BYTE* Allocate() override;
    // 2: ReleaseMapping; 1.
    BOOL Free() override;
    // 27: maps `fileName` with `capacity` bytes; 0 when it cannot be made.
    virtual BOOL CreateMapping();
    // 28: closes and deletes the mapping; 1.
    virtual BOOL ReleaseMapping();
    // 29: ReleaseMapping, then deletes the file; 1 when there is no name or
    // the file is gone, else 0.
    virtual BOOL ReleaseAndDeleteFile();
    // 30: a unique "~RZ" file in `folder` (null: the temporary folder of the
    // state root) becomes the file name; 0 when none can be made.
    virtual BOOL MakeTempFileName(const char* folder);
    // 31
    virtual BOOL SetFileName(const char* name);
    // 32: copies the name (destination of at least 260 bytes, always
    // terminated); 0 and an empty text when there is none.
    virtual BOOL GetFileName(char* destination);

    CFileMappedMemory* mapping = nullptr;
    std::string fileName;
};
