#include "platform/twain/dsm/ElfExports.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace plat::twain {
namespace {

// Owns a read-only file descriptor.
class File {
 public:
  explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool ok() const { return fd_ >= 0; }
  off_t size() const { return ::lseek(fd_, 0, SEEK_END); }
  bool read(void* buf, size_t len, uint64_t off) const {
    auto* p = static_cast<char*>(buf);
    while (len > 0) {
      ssize_t n = ::pread(fd_, p, len, static_cast<off_t>(off));
      if (n <= 0) return false;
      p += n;
      off += static_cast<uint64_t>(n);
      len -= static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

// Symbol tables of libraries are small; a bound keeps a corrupt header from
// asking for gigabytes.
constexpr uint64_t kMaxTableBytes = 64u << 20;

}  // namespace

bool ElfExportsFunction(const std::string& path, const char* name) {
  File file(path);
  if (!file.ok() || name == nullptr) return false;
  const off_t fileSize = file.size();
  if (fileSize < static_cast<off_t>(sizeof(Elf64_Ehdr))) return false;
  const auto inFile = [&](uint64_t off, uint64_t len) {
    return off <= static_cast<uint64_t>(fileSize) && len <= static_cast<uint64_t>(fileSize) - off;
  };

  Elf64_Ehdr eh;
  if (!file.read(&eh, sizeof eh, 0)) return false;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_type != ET_DYN)
    return false;
#if defined(__x86_64__)
  if (eh.e_machine != EM_X86_64) return false;
#elif defined(__aarch64__)
  if (eh.e_machine != EM_AARCH64) return false;
#endif
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0) return false;
  const uint64_t shBytes = uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr);
  if (shBytes > kMaxTableBytes || !inFile(eh.e_shoff, shBytes)) return false;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!file.read(sections.data(), shBytes, eh.e_shoff)) return false;

  for (const Elf64_Shdr& sh : sections) {
    if (sh.sh_type != SHT_DYNSYM || sh.sh_entsize != sizeof(Elf64_Sym)) continue;
    if (sh.sh_link >= sections.size()) return false;
    const Elf64_Shdr& strSh = sections[sh.sh_link];
    if (sh.sh_size > kMaxTableBytes || strSh.sh_size > kMaxTableBytes || !inFile(sh.sh_offset, sh.sh_size) ||
        !inFile(strSh.sh_offset, strSh.sh_size))
      return false;
    std::vector<Elf64_Sym> syms(sh.sh_size / sizeof(Elf64_Sym));
    std::vector<char> strings(strSh.sh_size + 1, '\0');
    if (!file.read(syms.data(), syms.size() * sizeof(Elf64_Sym), sh.sh_offset) ||
        !file.read(strings.data(), strSh.sh_size, strSh.sh_offset))
      return false;
    for (const Elf64_Sym& s : syms) {
      if (s.st_name >= strSh.sh_size || s.st_shndx == SHN_UNDEF) continue;
      const unsigned bind = ELF64_ST_BIND(s.st_info);
      const unsigned type = ELF64_ST_TYPE(s.st_info);
      const unsigned vis = ELF64_ST_VISIBILITY(s.st_other);
      if ((bind != STB_GLOBAL && bind != STB_WEAK) || type != STT_FUNC ||
          (vis != STV_DEFAULT && vis != STV_PROTECTED))
        continue;
      if (std::strcmp(strings.data() + s.st_name, name) == 0) return true;
    }
    return false;
  }
  return false;
}

}  // namespace plat::twain
