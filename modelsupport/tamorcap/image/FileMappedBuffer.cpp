#include "modelsupport/tamorcap/image/FileMappedBuffer.h"

#include <cstring>
#include <new>

#include "platform/base/Paths.h"

CFileMappedMemory::~CFileMappedMemory() { Close(); }

BYTE* CFileMappedMemory::Open(uint32_t wanted, const char* filePath) {
    Close();
    if (filePath == nullptr || *filePath == '\0') {
        return nullptr;
    }
    if (!tamorcap::tempfile::CreateAndMap(filePath, wanted, &mapping)) {
        return nullptr;
    }
    size = static_cast<uint32_t>(mapping.size);
    path = filePath;
    return static_cast<BYTE*>(mapping.view);
}

void CFileMappedMemory::Close() {
    tamorcap::tempfile::Unmap(&mapping);
    size = 0;
    path.clear();
}

BYTE* CFileMappedMemory::GetView() { return static_cast<BYTE*>(mapping.view); }

CImageFileMappedBuffer::~CImageFileMappedBuffer() { ReleaseMapping(); }

BYTE* CImageFileMappedBuffer::Allocate() { return CreateMapping() ? data : nullptr; }

BOOL CImageFileMappedBuffer::Free() { return ReleaseMapping(); }

BOOL CImageFileMappedBuffer::CreateMapping() {
    ReleaseMapping();
    if (capacity == 0 || fileName.empty()) {
        return 0;
    }
    auto* m = new (std::nothrow) CFileMappedMemory;
    if (m == nullptr) {
        return 0;
    }
    BYTE* view = m->Open(capacity, fileName.c_str());
    if (view == nullptr) {
        delete m;
        return 0;
    }
    mapping = m;
    data = view;
    ownsData = 0;
    return 1;
}

BOOL CImageFileMappedBuffer::ReleaseMapping() {
    delete mapping;
    mapping = nullptr;
    data = nullptr;
    return 1;
}

BOOL CImageFileMappedBuffer::ReleaseAndDeleteFile() {
    ReleaseMapping();
    if (fileName.empty()) {
        return 1;
    }
    return tamorcap::tempfile::Delete(fileName) ? 1 : 0;
}

BOOL CImageFileMappedBuffer::MakeTempFileName(const char* folder) {
    const std::string dir = folder != nullptr ? std::string(folder) : plat::GetTempPath();
    std::string name = tamorcap::tempfile::CreateUnique(dir, "~RZ");
    if (name.empty()) {
        return 0;
    }
    fileName = std::move(name);
    return 1;
}

BOOL CImageFileMappedBuffer::SetFileName(const char* name) {
    if (name == nullptr) {
        return 0;
    }
    fileName = name;
    return 1;
}

BOOL CImageFileMappedBuffer::GetFileName(char* destination) {
    if (destination == nullptr) {
        return 0;
    }
    destination[0] = '\0';
    if (fileName.empty()) {
        return 0;
    }
    const size_t n = std::min<size_t>(fileName.size(), plat::MAX_PATH - 1);
    std::memcpy(destination, fileName.data(), n);
    destination[n] = '\0';
    return 1;
}
