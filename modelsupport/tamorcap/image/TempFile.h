// Temporary files that back the file-mapped image buffers: unique names in
// a folder, and files created at a given size and mapped read-write.
//
// The platform layer offers mappings of the paging file only; these few
// calls are the file-backed counterpart the image buffers need.
#pragma once

#include <cstddef>
#include <string>

namespace tamorcap::tempfile {

// Creates a new empty file "<prefix>XXXXXX.tmp" in `folder` (which must
// exist) and returns its path; "" when none can be made.
std::string CreateUnique(const std::string& folder, const char* prefix);

// A mapped view of a whole file.
struct MappedView {
    int fd = -1;
    void* view = nullptr;
    size_t size = 0;
};

// Creates or truncates the file at `path`, reserves `size` bytes of disk
// for it (so that a full disk fails here, not while the page is written)
// and maps it read-write. A size of 0 maps the file's current size. False
// on any failure, with nothing left open.
bool CreateAndMap(const std::string& path, size_t size, MappedView* out);

// Unmaps the view and closes the file.
void Unmap(MappedView* view);

// Deletes the file; true when it is gone.
bool Delete(const std::string& path);

bool Exists(const std::string& path);

}  // namespace tamorcap::tempfile
