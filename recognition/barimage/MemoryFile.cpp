#include "recognition/barimage/MemoryFile.h"

#include "recognition/barimage/ImpStatus.h"
#include "recognition/barimage/MemBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr long long kMaxLoad = 134217728;  // 128 MiB
constexpr LONG kInitialRoom = 16384;

[[noreturn]] void Throw(DWORD status) { throw static_cast<LONG>(status); }

struct MemoryFileFileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

}  // namespace

struct CMemoryFile::Content : MEM_BUFFER<char> {
    unsigned int pos = 0;
};

CMemoryFile::CMemoryFile() : content(new Content) {
    content->resize(kInitialRoom);
    content->size = 0;
}

CMemoryFile::CMemoryFile(const char* path) : CMemoryFile() {
    try {
        load(path);
    } catch (...) {
        delete content;
        throw;
    }
}

CMemoryFile::CMemoryFile(const void* data, unsigned int n) : CMemoryFile() {
    try {
        write(data, n);
    } catch (...) {
        delete content;
        throw;
    }
}

CMemoryFile::~CMemoryFile() { delete content; }

void CMemoryFile::load(const char* path) {
    if (path == nullptr || *path == '\0') Throw(IMP_E_PARAM);
    std::unique_ptr<std::FILE, MemoryFileFileCloser> f(std::fopen(path, "rb"));
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) Throw(IMP_E_READ);
    const long long n = std::ftell(f.get());
    if (n < 0 || n >= kMaxLoad || std::fseek(f.get(), 0, SEEK_SET) != 0) Throw(IMP_E_READ);
    content->resize(static_cast<LONG>(n));
    content->pos = 0;
    if (n > 0 && std::fread(content->data, 1, static_cast<size_t>(n), f.get()) != static_cast<size_t>(n)) {
        content->size = 0;
        Throw(IMP_E_READ);
    }
}

void CMemoryFile::save(const char* path) const {
    if (content->size == 0 || path == nullptr || *path == '\0') Throw(IMP_E_PARAM);
    std::unique_ptr<std::FILE, MemoryFileFileCloser> f(std::fopen(path, "wb"));
    if (!f) Throw(IMP_E_WRITE);
    const size_t n = static_cast<size_t>(content->size);
    if (std::fwrite(content->data, 1, n, f.get()) != n || std::fflush(f.get()) != 0) Throw(IMP_E_WRITE);
}

unsigned int CMemoryFile::write(const void* data, unsigned int n) {
    if (data == nullptr) Throw(IMP_E_PARAM);
    const unsigned int at = content->pos;
    content->resize(static_cast<LONG>(at + n));
    if (n > 0) std::memcpy(content->data + at, data, n);
    content->pos = at + n;
    return n;
}

unsigned int CMemoryFile::read(void* out, unsigned int n) {
    if (out == nullptr) Throw(IMP_E_PARAM);
    if (eof() || n == 0) return 0;
    const unsigned int count = std::min<unsigned int>(n, static_cast<unsigned int>(content->size) - content->pos);
    std::memcpy(out, content->data + content->pos, count);
    content->pos += count;
    return count;
}

int CMemoryFile::puts(const char* text) {
    write(text, static_cast<unsigned int>(std::strlen(text)));
    return 0;
}

char* CMemoryFile::gets(char* out, unsigned int n) {
    if (out == nullptr || n == 0) Throw(IMP_E_PARAM);
    if (eof()) return nullptr;
    unsigned int k = 0;
    while (k + 1 < n && !eof()) {
        const char c = content->data[content->pos++];
        out[k++] = c;
        if (c == '\n') break;
    }
    out[k] = '\0';
    return out;
}

LONG CMemoryFile::seek(LONG position) {
    if (position < 0 || position > content->size) return -1;
    content->pos = static_cast<unsigned int>(position);
    return position;
}

void CMemoryFile::push_back(char c) { content->append(c); }

void CMemoryFile::clear() {
    content->size = 0;
    content->pos = 0;
}

char* CMemoryFile::begin() { return content->data; }
const char* CMemoryFile::begin() const { return content->data; }
unsigned int CMemoryFile::size() const { return static_cast<unsigned int>(content->size); }

void CMemoryFile::dismiss() { content->attached = 1; }

void CMemoryFile::release(char* data) { std::free(data); }

int CMemoryFile::test() {
    // "CMemoryFile は Release 版です。CMemoryFile のテストは行いません" in code page 932.
    std::fputs("CMemoryFile \x82\xcd Release \x94\xc5\x82\xc5\x82\xb7\x81\x42" "CMemoryFile \x82\xcc\x83\x65\x83\x58\x83"
               "\x67\x82\xcd\x8d\x73\x82\xa2\x82\xdc\x82\xb9\x82\xf1\n",
               stdout);
    return 1;
}

int CMemoryFile::eof() const { return content->pos >= static_cast<unsigned int>(content->size) ? 1 : 0; }
