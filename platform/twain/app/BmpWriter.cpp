#include "platform/twain/app/BmpWriter.h"

#include <algorithm>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace twainapp {
namespace {

#pragma pack(push, 2)
struct BitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
struct BitmapFileHeader {
  uint16_t bfType;
  uint32_t bfSize;
  uint16_t bfReserved1;
  uint16_t bfReserved2;
  uint32_t bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40 && sizeof(BitmapFileHeader) == 14);

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

size_t Stride(int32_t width, int bpp) { return ((static_cast<size_t>(width) * bpp + 31) / 32) * 4; }

// Colour-table bytes after the header.
size_t ColorTableBytes(const BitmapInfoHeader& h) {
  size_t entries = h.biClrUsed;
  if (entries == 0 && h.biBitCount <= 8) entries = size_t{1} << h.biBitCount;
  size_t bytes = entries * 4;
  if (h.biCompression == kBiBitfields && h.biSize == 40) bytes += 12;  // the three masks
  return bytes;
}

#if defined(__x86_64__) || defined(__i386__)
// Five pixels per byte shuffle: each 16-byte load holds five whole pixels
// and the first byte of the next, which the store leaves for the next step
// to write. Returns how many pixels it turned; the last ones are the caller's.
__attribute__((target("ssse3"))) size_t SwapRedBlueSsse3(const unsigned char* in, unsigned char* out, size_t pixels) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  size_t x = 0;
  // Each store writes 16 bytes: the last byte belongs to the pixel after
  // the five, which must exist in both rows.
  for (; x + 6 <= pixels; x += 5) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(v, order));
  }
  return x;
}

// The byte shuffles that turn 16 red-green-blue pixels (48 bytes, three
// 16-byte vectors) into blue-green-red: output vector o takes from input
// vector i the bytes its mask [o][i] names (-1: none), and ORs the parts.
struct SwapMasksBmpWriter {
  alignas(16) signed char bytes[3][3][16];
  constexpr SwapMasksBmpWriter() : bytes{} {
    for (int o = 0; o < 3; ++o)
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 16; ++k) {
          const int out = 16 * o + k, in = 3 * (out / 3) + 2 - out % 3;  // a pixel's bytes the other way round
          bytes[o][i][k] = static_cast<signed char>(in / 16 == i ? in % 16 : -1);
        }
  }
};
constexpr SwapMasksBmpWriter kSwapMasksBmpWriter;

// 32 pixels per step: each 256-bit register holds the same 16-byte vector
// of two runs of 16 pixels, one per lane, so the in-lane shuffles serve
// both; every load and store is whole and none overlaps the next. Returns
// how many pixels it turned; the last ones are the caller's.
__attribute__((target("avx2"))) size_t SwapRedBlueAvx2(const unsigned char* in, unsigned char* out, size_t pixels) {
  __m256i m[3][3];
  for (int o = 0; o < 3; ++o)
    for (int i = 0; i < 3; ++i)
      m[o][i] = _mm256_broadcastsi128_si256(
          _mm_load_si128(reinterpret_cast<const __m128i*>(kSwapMasksBmpWriter.bytes[o][i])));
  size_t x = 0;
  for (; x + 32 <= pixels; x += 32) {
    const unsigned char* p = in + 3 * x;
    const __m256i v0 = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 48), reinterpret_cast<const __m128i*>(p));
    const __m256i v1 =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 64), reinterpret_cast<const __m128i*>(p + 16));
    const __m256i v2 =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 80), reinterpret_cast<const __m128i*>(p + 32));
    const __m256i o0 = _mm256_or_si256(_mm256_shuffle_epi8(v0, m[0][0]), _mm256_shuffle_epi8(v1, m[0][1]));
    const __m256i o1 = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(v0, m[1][0]), _mm256_shuffle_epi8(v1, m[1][1])),
                                       _mm256_shuffle_epi8(v2, m[1][2]));
    const __m256i o2 = _mm256_or_si256(_mm256_shuffle_epi8(v1, m[2][1]), _mm256_shuffle_epi8(v2, m[2][2]));
    unsigned char* q = out + 3 * x;
    _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(q + 48), reinterpret_cast<__m128i*>(q), o0);
    _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(q + 64), reinterpret_cast<__m128i*>(q + 16), o1);
    _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(q + 80), reinterpret_cast<__m128i*>(q + 32), o2);
  }
  return x;
}
#endif

}  // namespace

size_t PackedDibSize(const void* dib, size_t available) {
  if (dib == nullptr || available < sizeof(BitmapInfoHeader)) return 0;
  BitmapInfoHeader h;
  std::memcpy(&h, dib, sizeof h);
  if (h.biSize < 40 || h.biSize > 1024 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN ||
      h.biPlanes != 1 || h.biClrUsed > 256)
    return 0;
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  const size_t height = static_cast<size_t>(h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight);
  size_t pixels = 0;
  if (h.biCompression == kBiRgb || h.biCompression == kBiBitfields) {
    pixels = Stride(h.biWidth, bpp) * height;
  } else {
    pixels = h.biSizeImage;
  }
  const size_t total = h.biSize + ColorTableBytes(h) + pixels;
  return total <= available ? total : 0;
}

bool WriteDibAsBmp(const std::string& path, const void* dib, size_t available, std::string& error) {
  const size_t size = PackedDibSize(dib, available);
  if (size == 0) {
    error = "the transferred image is not a bitmap this program can write";
    return false;
  }
  BitmapInfoHeader h;
  std::memcpy(&h, dib, sizeof h);
  BitmapFileHeader fh{};
  fh.bfType = 0x4D42;  // "BM"
  fh.bfSize = static_cast<uint32_t>(sizeof fh + size);
  fh.bfOffBits = static_cast<uint32_t>(sizeof fh + h.biSize + ColorTableBytes(h));
  return WritePageFile(path, {{&fh, sizeof fh}, {dib, size}}, error);
}

std::string CannotWriteMessage(const std::string& path, int errnoValue) {
  std::string message = "cannot write " + path;
  if (errnoValue == ENOSPC || errnoValue == EDQUOT) return message + ": the disk is full";
  if (errnoValue != 0) return message + ": " + std::strerror(errnoValue);
  return message;
}

bool WritePageFile(const std::string& path, std::initializer_list<std::pair<const void*, size_t>> parts,
                   std::string& error) {
  const std::string partial = path + ".part";
  errno = 0;
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(partial.c_str(), "wb"), &std::fclose);
  bool ok = f != nullptr;
  int cause = ok ? 0 : errno;
  for (const auto& [bytes, size] : parts) {
    if (ok && size != 0) {
      ok = std::fwrite(bytes, size, 1, f.get()) == 1;
      if (!ok) cause = errno;
    }
  }
  if (f) {
    errno = 0;
    const bool closed = std::fclose(f.release()) == 0;
    if (ok && !closed) cause = errno;
    ok = closed && ok;
  }
  if (ok && std::rename(partial.c_str(), path.c_str()) != 0) {
    ok = false;
    cause = errno;
  }
  if (!ok) {
    std::remove(partial.c_str());
    error = CannotWriteMessage(path, cause);
  }
  return ok;
}

namespace {

// Red-green-blue pixels into blue-green-red.
void SwapRedBlue(const unsigned char* in, unsigned char* out, size_t pixels) {
  size_t x = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx2")) x = SwapRedBlueAvx2(in, out, pixels);
  if (__builtin_cpu_supports("ssse3")) x += SwapRedBlueSsse3(in + 3 * x, out + 3 * x, pixels - x);
#endif
  for (in += 3 * x, out += 3 * x; x < pixels; ++x, in += 3, out += 3) {
    const unsigned char r = in[0];
    out[0] = in[2];
    out[1] = in[1];
    out[2] = r;
  }
}

// The header and colour table of a bitmap of top-down rows of that size
// and depth (false when it is not one of those DibPage takes), with its row
// stride.
bool DibHeader(int32_t width, int32_t height, int bitsPerPixel, int pixelFlavor, double xDpi, double yDpi,
               std::vector<unsigned char>& out, size_t& stride) {
  if (width <= 0 || height <= 0 || (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24)) return false;
  BitmapInfoHeader h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<uint16_t>(bitsPerPixel);
  h.biCompression = kBiRgb;
  stride = Stride(width, bitsPerPixel);
  h.biSizeImage = static_cast<uint32_t>(stride * static_cast<size_t>(height));
  // Pixels per metre: an inch is 0.0254 m.
  h.biXPelsPerMeter = static_cast<int32_t>(std::lround(std::max(xDpi, 0.0) / 0.0254));
  h.biYPelsPerMeter = static_cast<int32_t>(std::lround(std::max(yDpi, 0.0) / 0.0254));
  const size_t table = ColorTableBytes(h);
  out.resize(sizeof h + table);
  std::memcpy(out.data(), &h, sizeof h);
  unsigned char* pal = out.data() + sizeof h;
  const size_t entries = table / 4;
  for (size_t i = 0; i < entries; ++i) {
    // Grey ramp; for 1-bit, pixel flavour 0 means 0 is black.
    unsigned char g = bitsPerPixel == 1 ? static_cast<unsigned char>((i == 0) == (pixelFlavor == 0) ? 0 : 255)
                                        : static_cast<unsigned char>(i);
    pal[i * 4] = pal[i * 4 + 1] = pal[i * 4 + 2] = g;
    pal[i * 4 + 3] = 0;
  }
  return true;
}

// One top-down row into its bitmap row: colour turned into blue-green-red,
// the padding cleared.
void PutRow(const unsigned char* in, unsigned char* out, int32_t width, int bits, size_t stride) {
  const size_t needRow = (static_cast<size_t>(width) * bits + 7) / 8;
  if (bits == 24)
    SwapRedBlue(in, out, static_cast<size_t>(width));
  else
    std::memcpy(out, in, needRow);
  std::memset(out + needRow, 0, stride - needRow);
}

}  // namespace

bool DibPage::Start(int32_t width, int32_t height, int bitsPerPixel, int pixelFlavor, double xDpi, double yDpi) {
  size_ = 0;
  std::vector<unsigned char> header;
  if (!DibHeader(width, height, bitsPerPixel, pixelFlavor, xDpi, yDpi, header, stride_)) return false;
  pixels_ = header.size();
  size_ = pixels_ + stride_ * static_cast<size_t>(height);
  if (block_.size() < size_) block_.resize(size_);
  written_.assign(static_cast<size_t>(height), false);
  std::memcpy(block_.data(), header.data(), header.size());
  width_ = width;
  height_ = height;
  bits_ = bitsPerPixel;
  return true;
}

bool DibPage::PutRows(uint32_t y, uint32_t rows, const unsigned char* src, size_t bytesPerRow) {
  const size_t needRow = (static_cast<size_t>(width_) * bits_ + 7) / 8;
  if (size_ == 0 || bytesPerRow < needRow) return false;
  for (uint32_t k = 0; k < rows && y + k < static_cast<uint32_t>(height_); ++k) {
    unsigned char* out = block_.data() + pixels_ + static_cast<size_t>(height_ - 1 - (y + k)) * stride_;  // bottom-up
    PutRow(src + static_cast<size_t>(k) * bytesPerRow, out, width_, bits_, stride_);
    written_[y + k] = true;
  }
  return true;
}

void DibPage::Finish() {
  for (int32_t y = 0; y < height_; ++y) {
    if (written_[static_cast<size_t>(y)]) continue;
    std::memset(block_.data() + pixels_ + static_cast<size_t>(height_ - 1 - y) * stride_, 0, stride_);
    written_[static_cast<size_t>(y)] = true;
  }
}

namespace {

// A page's partial file, made new (its descriptor, or -1 with errno).
int OpenPartialPageFile(const std::string& partial) {
  return ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}
// About this many bytes of rows go to the file at a time: the four blocks
// stay in the processor's caches between the turn that fills them and the
// kernel's copy out of them, where blocks of 1 MB went through memory.
constexpr size_t kFileBlockBytes = 256 << 10;
constexpr size_t kFileHeaderBytes = sizeof(BitmapFileHeader);

// Gives a new file its whole size. On a disk's file system its blocks are
// taken at once where it can (they read as zeros until written): the rows'
// writes then fill blocks in place instead of reserving them write by write,
// a fifth less of the kernel's time for a page's file on ext4, and a full
// disk fails here rather than midway. A file in memory (tmpfs, ramfs) is only
// extended: there the blocks are memory pages, which taking them at once
// would clear before the rows overwrite them.
bool SizeBmpFile(int fd, off_t size) {
  struct statfs fs {};
  const bool inMemory =
      ::fstatfs(fd, &fs) == 0 && (fs.f_type == TMPFS_MAGIC || fs.f_type == static_cast<decltype(fs.f_type)>(RAMFS_MAGIC));
  if (!inMemory) {
    if (::fallocate(fd, 0, 0, size) == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) return false;
  }
  errno = 0;
  return ::ftruncate(fd, size) == 0;
}
}  // namespace

bool BmpFileWriter::Start(const std::string& path, int32_t width, int32_t height, int bitsPerPixel, int pixelFlavor,
                          double xDpi, double yDpi, std::string& error, int made) {
  Abandon();
  error.clear();
  std::vector<unsigned char> header;
  if (!DibHeader(width, height, bitsPerPixel, pixelFlavor, xDpi, yDpi, header, stride_)) {
    if (made >= 0) {
      ::close(made);
      std::remove((path + ".part").c_str());
    }
    return false;
  }
  BitmapFileHeader fh{};
  fh.bfType = 0x4D42;  // "BM"
  const size_t image = stride_ * static_cast<size_t>(height);
  fh.bfSize = static_cast<uint32_t>(kFileHeaderBytes + header.size() + image);
  fh.bfOffBits = static_cast<uint32_t>(kFileHeaderBytes + header.size());
  path_ = path;
  partial_ = path + ".part";
  fd_ = made >= 0 ? made : OpenPartialPageFile(partial_);
  if (fd_ < 0) {
    error = CannotWriteMessage(path, errno);
    return false;
  }
  // The file has its whole size at once: rows that never come read as
  // zeros. The headers go first.
  std::vector<unsigned char> head(kFileHeaderBytes + header.size());
  std::memcpy(head.data(), &fh, kFileHeaderBytes);
  std::memcpy(head.data() + kFileHeaderBytes, header.data(), header.size());
  errno = 0;
  if (!SizeBmpFile(fd_, static_cast<off_t>(fh.bfSize)) ||
      ::pwrite(fd_, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size())) {
    const int cause = errno;
    ::close(fd_);
    fd_ = -1;
    std::remove(partial_.c_str());
    error = CannotWriteMessage(path, cause);
    return false;
  }
  width_ = width;
  height_ = height;
  bits_ = bitsPerPixel;
  pixels_ = fh.bfOffBits;
  rowBytes_ = (static_cast<size_t>(width) * bitsPerPixel + 7) / 8;
  blockRows_ = std::max<size_t>(1, kFileBlockBytes / stride_);
  for (Block& b : blocks_)
    if (b.bytes.size() < blockRows_ * stride_) b.bytes.resize(blockRows_ * stride_);
  current_ = -1;
  free_ = {0, 1, 2, 3};
  queued_.clear();
  ending_ = false;
  cause_ = 0;
  dropBehind_ = true;
  carryLength_ = 0;
  thread_ = std::thread([this] { WriteBlocks(); });
  return true;
}

bool BmpFileWriter::PutRows(uint32_t y, uint32_t rows, const unsigned char* src, size_t bytesPerRow) {
  if (fd_ < 0 || bytesPerRow < rowBytes_) return false;
  for (uint32_t k = 0; k < rows && y + k < static_cast<uint32_t>(height_); ++k) {
    const uint32_t row = y + k;
    // A block holds rows that follow one another, the first at its end: in
    // the bottom-up file they are one stretch.
    if (current_ >= 0 && row != firstRow_ + rowsIn_) Flush();
    if (current_ < 0) {
      std::unique_lock<std::mutex> g(lock_);
      changed_.wait(g, [this] { return !free_.empty(); });
      current_ = free_.back();
      free_.pop_back();
      firstRow_ = row;
      rowsIn_ = 0;
    }
    unsigned char* out = blocks_[current_].bytes.data() + (blockRows_ - 1 - rowsIn_) * stride_;
    PutRow(src + static_cast<size_t>(k) * bytesPerRow, out, width_, bits_, stride_);
    if (++rowsIn_ == blockRows_) Flush();
  }
  return true;
}

namespace {
// Rows of a strip written by one vectored write at most (one more piece
// takes the bytes carried over from the strip before).
constexpr size_t kRowsPerWriteBmpFile = 64;
constexpr size_t kFilePageBmpFile = 4096;

// The kernel's flag for a buffered write whose pages leave the page cache
// once written out (Linux 6.14 on); older kernels and file systems without
// it refuse the write with EOPNOTSUPP.
#ifdef RWF_DONTCACHE
constexpr int kDropBehindBmpFile = RWF_DONTCACHE;
#else
constexpr int kDropBehindBmpFile = 0x00000080;
#endif

// Writes the pieces whole, one after the other from `offset`; 0, or the
// errno of the write that failed. With `dropBehind` the pages go out of the
// page cache once on disk; where that is refused, it is cleared and the
// write made as usual.
int WritePiecesAt(int fd, iovec* pieces, int count, off_t offset, bool& dropBehind) {
  while (count > 0) {
    errno = 0;
    const ssize_t n = ::pwritev2(fd, pieces, count, offset, dropBehind ? kDropBehindBmpFile : 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && dropBehind && (errno == EOPNOTSUPP || errno == EINVAL)) {
      dropBehind = false;
      continue;
    }
    if (n <= 0) return errno != 0 ? errno : EIO;
    offset += n;
    size_t left = static_cast<size_t>(n);
    for (; count > 0 && left >= pieces->iov_len; ++pieces, --count) left -= pieces->iov_len;
    if (count > 0) {
      pieces->iov_base = static_cast<unsigned char*>(pieces->iov_base) + left;
      pieces->iov_len -= left;
    }
  }
  return 0;
}
}  // namespace

bool BmpFileWriter::PutRowsInPlace(uint32_t y, uint32_t rows, unsigned char* src, size_t bytesPerRow) {
  if (fd_ < 0 || bytesPerRow < rowBytes_) return false;
  if (bytesPerRow != stride_ || rowBytes_ != stride_ || (bits_ != 24 && bits_ != 8))
    return PutRows(y, rows, src, bytesPerRow);
  if (y >= static_cast<uint32_t>(height_)) return true;
  rows = std::min(rows, static_cast<uint32_t>(height_) - y);
  if (bits_ == 24) SwapRedBlue(src, src, static_cast<size_t>(width_) * rows);
  // Rows the thread may still write are written before these, which may
  // cover them.
  Flush();
  WaitForBlocks();
  {
    std::lock_guard<std::mutex> g(lock_);
    if (cause_ != 0) return true;
  }
  // Top-down rows, bottom-up in the file: each run of rows is one stretch
  // of the file in the other order.
  iovec pieces[kRowsPerWriteBmpFile + 1];
  for (uint32_t done = 0; done < rows;) {
    const uint32_t n = std::min<uint32_t>(kRowsPerWriteBmpFile, rows - done);
    for (uint32_t k = 0; k < n; ++k) pieces[k] = {src + static_cast<size_t>(done + n - 1 - k) * stride_, stride_};
    const uint32_t last = y + done + n - 1;  // top-down: lowest in the file
    const int64_t at = static_cast<int64_t>(pixels_ + static_cast<size_t>(height_ - 1 - static_cast<int32_t>(last)) * stride_);
    if (const int cause = WriteDown(pieces, static_cast<int>(n), at); cause != 0) {
      std::lock_guard<std::mutex> g(lock_);
      if (cause_ == 0) cause_ = cause;
      return true;
    }
    done += n;
  }
  return true;
}

int BmpFileWriter::WriteCarry() {
  if (carryLength_ == 0) return 0;
  iovec piece{carry_[carryIndex_].data(), carryLength_};
  carryLength_ = 0;
  return WritePiecesAt(fd_, &piece, 1, static_cast<off_t>(carryAt_), dropBehind_);
}

int BmpFileWriter::WriteDown(iovec* pieces, int count, int64_t at) {
  size_t length = 0;
  for (int k = 0; k < count; ++k) length += pieces[k].iov_len;
  if (length == 0) return 0;
  // The bytes carried over follow this stretch, or go first on their own.
  if (carryLength_ != 0) {
    if (at + static_cast<int64_t>(length) == carryAt_) {
      pieces[count++] = {carry_[carryIndex_].data(), carryLength_};
      length += carryLength_;
      carryLength_ = 0;
    } else if (const int cause = WriteCarry(); cause != 0) {
      return cause;
    }
  }
  // What lies below the first page boundary (all of a stretch within one
  // page) waits for the stretch below, except in the file's first page,
  // whose header is in the page cache already.
  const int64_t page = static_cast<int64_t>(kFilePageBmpFile);
  const int64_t end = at + static_cast<int64_t>(length);
  const size_t keep = at < page ? 0 : static_cast<size_t>(std::min((at + page - 1) / page * page, end) - at);
  if (keep != 0) {
    std::vector<unsigned char>& carry = carry_[carryIndex_ ^ 1];
    if (carry.size() < kFilePageBmpFile) carry.resize(kFilePageBmpFile);
    size_t taken = 0;
    while (taken < keep) {
      const size_t part = std::min(keep - taken, pieces->iov_len);
      std::memcpy(carry.data() + taken, pieces->iov_base, part);
      taken += part;
      pieces->iov_base = static_cast<unsigned char*>(pieces->iov_base) + part;
      pieces->iov_len -= part;
      if (pieces->iov_len == 0) {
        ++pieces;
        --count;
      }
    }
    carryIndex_ ^= 1;
    carryLength_ = keep;
    carryAt_ = at;
    if (keep == length) return 0;
  }
  return WritePiecesAt(fd_, pieces, count, static_cast<off_t>(at + static_cast<int64_t>(keep)), dropBehind_);
}

void BmpFileWriter::WaitForBlocks() {
  std::unique_lock<std::mutex> g(lock_);
  changed_.wait(g, [this] { return queued_.empty() && free_.size() == std::size(blocks_); });
}

void BmpFileWriter::Flush() {
  if (current_ < 0) return;
  Block& b = blocks_[current_];
  const uint32_t last = firstRow_ + rowsIn_ - 1;  // top-down: lowest in the file
  b.offset = pixels_ + static_cast<size_t>(height_ - 1 - static_cast<int32_t>(last)) * stride_;
  b.length = rowsIn_ * stride_;
  {
    std::lock_guard<std::mutex> g(lock_);
    queued_.push_back(current_);
  }
  changed_.notify_all();
  current_ = -1;
}

void BmpFileWriter::WriteBlocks() {
  for (;;) {
    int index;
    int cause;
    {
      std::unique_lock<std::mutex> g(lock_);
      changed_.wait(g, [this] { return !queued_.empty() || ending_; });
      if (queued_.empty()) return;
      index = queued_.front();
      queued_.erase(queued_.begin());
      cause = cause_;
    }
    Block& b = blocks_[index];
    // The block's filled rows are its last ones.
    iovec piece[2] = {{b.bytes.data() + (blockRows_ * stride_ - b.length), b.length}, {}};
    if (cause == 0) cause = WriteDown(piece, 1, static_cast<int64_t>(b.offset));
    {
      std::lock_guard<std::mutex> g(lock_);
      if (cause_ == 0) cause_ = cause;
      free_.push_back(index);
    }
    changed_.notify_all();
  }
}

bool BmpFileWriter::Stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> g(lock_);
      ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  return cause_ == 0;
}

bool BmpFileWriter::Finish(std::string& error) {
  if (fd_ < 0) {
    error = "the source transferred no rows";
    return false;
  }
  Flush();
  int cause = Stop() ? 0 : cause_;
  if (cause == 0) cause = WriteCarry();
  errno = 0;
  if (::close(fd_) != 0 && cause == 0) cause = errno != 0 ? errno : EIO;
  fd_ = -1;
  if (cause == 0 && std::rename(partial_.c_str(), path_.c_str()) != 0) cause = errno;
  if (cause == 0) return true;
  std::remove(partial_.c_str());
  error = CannotWriteMessage(path_, cause);
  return false;
}

void BmpFileWriter::Abandon() {
  current_ = -1;
  Stop();
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  std::remove(partial_.c_str());
}

void PageFileAhead::Open(const std::string& path) {
  const std::string partial = path + ".part";
  for (const auto& m : made_)
    if (m->partial == partial) return;
  auto m = std::make_unique<Made>();
  m->partial = partial;
  Made* made = m.get();
  made->thread = std::thread([made] { made->fd = OpenPartialPageFile(made->partial); });
  made_.push_back(std::move(m));
}

int PageFileAhead::Take(const std::string& path) {
  const std::string partial = path + ".part";
  auto it = std::find_if(made_.begin(), made_.end(), [&](const auto& m) { return m->partial == partial; });
  if (it == made_.end()) return -1;
  for (auto before = made_.begin(); before != it; ++before) Remove(**before);
  Made& m = **it;
  if (m.thread.joinable()) m.thread.join();
  const int fd = m.fd;
  made_.erase(made_.begin(), it + 1);
  return fd;
}

void PageFileAhead::Remove(Made& m) {
  if (m.thread.joinable()) m.thread.join();
  if (m.fd >= 0) {
    ::close(m.fd);
    std::remove(m.partial.c_str());
  }
  m.fd = -1;
}

void PageFileAhead::Drop() {
  for (auto& m : made_) Remove(*m);
  made_.clear();
}

std::vector<unsigned char> DibFromRows(int32_t width, int32_t height, int bitsPerPixel, int pixelFlavor,
                                       const std::vector<unsigned char>& rows, size_t bytesPerRow, double xDpi,
                                       double yDpi) {
  DibPage page;
  if (height <= 0 || rows.size() < bytesPerRow * static_cast<size_t>(height) ||
      !page.Start(width, height, bitsPerPixel, pixelFlavor, xDpi, yDpi) ||
      !page.PutRows(0, static_cast<uint32_t>(height), rows.data(), bytesPerRow))
    return {};
  return std::vector<unsigned char>(page.data(), page.data() + page.size());
}

}  // namespace twainapp
