// File transfer: a finished image of the output queue written to the file
// the application named, as TIFF (single page or appended to a multi-page
// file; uncompressed, PackBits, LZW, CCITT or JPEG), JFIF or BMP. Every file
// is first written under a temporary name in its own folder and renamed
// over the target only when it is complete, so a failed write never leaves
// a truncated file (nor damages the pages of a multi-page file).
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ImageTransfer.h"
#include "source/engine/ImageTransferInternal.h"
#include "source/engine/JpegStreamScan.h"
#include "source/engine/ScanEngine.h"

#include <tiffio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace xfer;

namespace {

constexpr uint32_t kWritePiece = 50000000;  // bytes per write call
constexpr uint16_t kInternalErrorFileWrite = 289;
constexpr TW_UINT16 kCapTiffJpegLayout = 0xA068;  // 1: libtiff JPEG, else the older layout

// A file written under a temporary name beside its target and renamed over
// it by Commit; the temporary file is removed when not committed.
class StagedFile {
public:
    // The temporary file lies in the target's own folder so that the rename stays within one file
    // system. For /a/b.tif the pattern is /a/.b.tif.XXXXXX, for a bare b.tif it is
    // ./.b.tif.XXXXXX, and for /b.tif the folder is the root itself.
    explicit StagedFile(const std::string& target) : target_(target) {
        const size_t slash = target.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
        const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
        std::string pattern = dir + (dir == "/" ? "" : "/") + "." + base + ".XXXXXX";
        // A target that ends in a slash has no file name: the descriptor stays -1, temp_ stays
        // empty and Ok() is false. mkstemp puts the real name into pattern, which is why temp_ is
        // taken from it afterwards.
        fd_ = base.empty() ? -1 : mkstemp(pattern.data());
        if (fd_ < 0) return;
        temp_ = pattern;
        // The mask can be read only by setting it, so it is set to 0 and put back at once. mkstemp
        // makes the file private to its owner; fchmod gives it the mode of an ordinarily created
        // file, for example 0644 with a mask of 022.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd_, 0666 & ~mask);
    }
    ~StagedFile() {
        Close();
        // temp_ is empty when the file could not be made, so there is nothing to remove then.
        // After a commit the temporary name no longer exists.
        if (!committed_ && !temp_.empty()) unlink(temp_.c_str());
    }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Judged by the name and not by the descriptor, so it stays true after Close, when a TIFF page
    // is written through the path.
    bool Ok() const { return !temp_.empty(); }
    const std::string& Path() const { return temp_; }
    int Fd() const { return fd_; }
    // May be called repeatedly: the descriptor is set to -1, which Commit also reads as the sign
    // that it must open the file again.
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // The bytes of the existing target first (a page is appended to it).
    bool CopyExisting() {
        const int in = ::open(target_.c_str(), O_RDONLY);
        // A target that does not exist yet counts as success with nothing copied; any other open
        // error is a failure, since its pages would be lost by the rename.
        if (in < 0) return errno == ENOENT;
        char buffer[65536];
        bool ok = true;
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0 || !Write(buffer, static_cast<size_t>(n))) {
                ok = false;
                break;
            }
        }
        ::close(in);
        return ok;
    }
    // Loops until all bytes are written, since write may take fewer than asked. A size of 0
    // succeeds without a call.
    bool Write(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        while (size > 0) {
            const size_t piece = size < kWritePiece ? size : kWritePiece;
            const ssize_t n = ::write(fd_, p, piece);
            if (n <= 0) {
                // An interrupted call is repeated with the same piece. A return of 0 sets no
                // errno, so ENOSPC is filled in for callers that pass errno on to the error
                // message.
                if (n < 0 && errno == EINTR) continue;
                if (n == 0) errno = ENOSPC;
                return false;
            }
            p += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    // Flushes the data to the disk and renames the file over the target.
    bool Commit() {
        // WriteTiffPage closes the descriptor before libtiff opens the path, so the file is opened
        // again here to have something to sync.
        if (fd_ < 0) fd_ = ::open(temp_.c_str(), O_RDWR);
        // The data must be on the disk before the rename: otherwise a crash could leave the
        // target's name on a file whose contents were not yet written. On failure committed_ stays
        // false and the destructor removes the temporary file.
        if (fd_ < 0 || ::fsync(fd_) != 0) return false;
        Close();
        if (std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
        committed_ = true;
        return true;
    }

private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool committed_ = false;
};

// True for whatever stat can reach, folders included; a stat failure of any kind counts as absent.
bool FileExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

void SetInternalError(CScanEngine& engine, uint16_t value) {
    // Replaces the first two bytes of the engine's record and leaves the others as they are.
    std::memcpy(engine.internalError, &value, sizeof value);
}

// One TIFF page through libtiff, new file or appended. 0, or 1 with the
// condition code set (1 no pixel flavour, open failure or unknown code; 2
// write failure while libtiff is out of memory; 5 other write failures).
int WriteTiffPage(CTWAINDS_Vondra* ds, const void* pixels, const TW_IMAGEINFO& info, uint32_t dataLength,
                  const std::string& fileName, bool raw, TW_UINT16 code, uint32_t resolution, uint8_t kind,
                  bool append) {
    InstallTiffHandlers();
    // A raw call passes a finished JPEG stream, whose length is the caller's; otherwise the byte
    // count follows from the image's dimensions. The result of the strip write is compared with
    // this count.
    const uint32_t bytes = raw ? dataLength : TiffImageBytes(info);
    uint32_t flavor = 0;
    if (!ReadCap(ds, ICAP_PIXELFLAVOR, &flavor)) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return 1;
    }
    StagedFile file(fileName);
    if (!file.Ok()) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return 1;
    }
    // The first page of a multi-page file finds no target and is opened with "w"; later pages are
    // appended to a copy of what is there, so the target itself stays untouched until Commit.
    const bool appending = append && FileExists(fileName);
    if (appending && !file.CopyExisting()) {
        CTWAINDS_Vondra::setConditionCode(TWCC_OPERATIONERROR);
        return 1;
    }
    // libtiff opens the file by its path, so this descriptor is given up first.
    file.Close();
    TIFF* tif = TIFFOpen(file.Path().c_str(), appending ? "a" : "w");
    if (!tif) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return 1;
    }
    // CCITT data has 0 for white: a chocolate image is written inverted.
    const bool invert = code >= TWCP_GROUP31D && code <= TWCP_GROUP4 && flavor == TWPF_CHOCOLATE;
    // Done in the caller's own buffer to avoid a second image in memory. Every way out after this
    // point must therefore invert the same bytes once more, as the two exits below do. A JPEG page
    // does not come here, as its code lies above TWCP_GROUP4.
    if (invert) InvertBytes(const_cast<void*>(pixels), bytes);
    if (!SetTiffTags(tif, info, code, resolution, flavor, kind, appending)) {
        if (invert) InvertBytes(const_cast<void*>(pixels), bytes);
        TIFFClose(tif);
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return 1;
    }
    void* data = const_cast<void*>(pixels);
    // The whole image is one strip. A raw strip goes to the file unchanged, while an encoded strip
    // is compressed by libtiff according to the tags set above.
    const tmsize_t written = raw ? TIFFWriteRawStrip(tif, 0, data, bytes) : TIFFWriteEncodedStrip(tif, 0, data, bytes);
    // TIFFClose returns nothing, so the directory and the flush are done explicitly while a
    // failure can still be seen. The && also keeps a short strip from getting a directory.
    const bool ok = written == static_cast<tmsize_t>(bytes) && TIFFWriteDirectory(tif) && TIFFFlush(tif);
    TIFFClose(tif);
    if (invert) InvertBytes(const_cast<void*>(pixels), bytes);
    // Commit runs after TIFFClose, when libtiff has finished with the file. If either part fails
    // the target keeps its former contents.
    if (!ok || !file.Commit()) {
        CTWAINDS_Vondra::setConditionCode(TiffOutOfMemory() ? TWCC_LOWMEMORY : TWCC_OPERATIONERROR);
        return 1;
    }
    return 0;
}

// ---- the older TIFF JPEG layout ----

constexpr char kOldJpegSoftware[] = "Korvane Drevin IP";

// Both helpers store the low byte first, as the "II" header demands: 0x0112 becomes 12 01. They do
// not grow the vector, so the block must have its full size beforehand.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Writes newOffset into the next-directory field of the last directory of
// the little-endian TIFF file open as fd. False for a file that is not
// such a TIFF file or a failed read or write.
bool LinkTiffNextIfd(int fd, uint32_t newOffset) {
    uint8_t header[8];
    if (::pread(fd, header, 8, 0) != 8 || header[0] != 'I' || header[1] != 'I' || header[2] != 42 || header[3] != 0)
        return false;
    uint32_t field = 4;  // where the offset of the next directory is kept
    uint32_t next = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 |
                    uint32_t(header[7]) << 24;
    // Follows the chain until a link is 0; field is then the place of that link. A file whose
    // header names no directory keeps field at 4, so the new offset goes into the header itself.
    for (int guard = 0; next != 0; ++guard) {
        if (guard > 65535) return false;  // a directory chain that loops
        uint8_t count[2];
        if (::pread(fd, count, 2, next) != 2) return false;
        // A directory is a 2-byte count, 12 bytes per entry and a 4-byte link. One at offset 8
        // with 22 entries has its link at 8 + 2 + 264 = 274.
        field = next + 2 + 12 * (uint32_t(count[0]) | uint32_t(count[1]) << 8);
        uint8_t link[4];
        if (::pread(fd, link, 4, field) != 4) return false;
        next = uint32_t(link[0]) | uint32_t(link[1]) << 8 | uint32_t(link[2]) << 16 | uint32_t(link[3]) << 24;
    }
    const uint8_t value[4] = {uint8_t(newOffset), uint8_t(newOffset >> 8), uint8_t(newOffset >> 16),
                              uint8_t(newOffset >> 24)};
    // pread and pwrite leave the file position alone, so after CopyExisting it is still at the
    // end, where the caller's next Write must land.
    return ::pwrite(fd, value, 4, field) == 4;
}

}  // namespace

// Writes the JPEG stream unchanged behind one block that holds the directory and its outlying
// values, so all offsets are computed before anything is written. The quantization and Huffman
// tables are not copied: the directory points at them inside the stream.
int WriteOldJpegTiff(const uint8_t* jpeg, uint32_t length, const std::string& fileName) {
    const std::vector<JpegRange> ranges = FindJpegAppSegments(jpeg, length);
    uint32_t width = 0, height = 0, xDensity = 72, yDensity = 72;
    bool colour = false;
    uint32_t q[2] = {}, dc[2] = {}, ac[2] = {};
    // The stream is searched before the temporary file is made, so one without a frame size or the
    // needed tables fails without touching the disk.
    if (!FindJpegFrameSize(jpeg, length, ranges, &width, &height, &colour) ||
        !FindJpegQuantTables(jpeg, length, ranges, colour, q) ||
        !FindJpegHuffmanTables(jpeg, length, ranges, colour, dc, ac)) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return 1;
    }
    ReadJfifDensity(jpeg, length, ranges, &xDensity, &yDensity);
    StagedFile file(fileName);
    if (!file.Ok()) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return 1;
    }
    const bool appending = FileExists(fileName);
    uint32_t b = 8;  // the block's offset: after the header of a new file
    if (appending) {
        struct stat st{};
        // TIFF offsets have 32 bits, so the old size, the stream and the block must stay below 4
        // GB together; 512 covers the block, which takes at most 345 bytes. The last directory is
        // linked to the old end of the file, where the block will be written.
        if (!file.CopyExisting() || ::fstat(file.Fd(), &st) != 0 || st.st_size > 0xFFFFFFFFll - length - 512 ||
            !LinkTiffNextIfd(file.Fd(), uint32_t(st.st_size))) {
            CTWAINDS_Vondra::setConditionCode(TWCC_OPERATIONERROR);
            return 1;
        }
        b = uint32_t(st.st_size);
    }
    // The fixed offsets below rest on this count: 2 + 22 * 12 = 266 is the link, 270 and 278 are
    // the two resolutions, and 286 is the text. Adding an entry means moving all of them.
    constexpr uint32_t kEntries = 22;
    const uint32_t softwareLength = sizeof kOldJpegSoftware - 1;
    // h is where the colour values start and d where the JPEG stream starts. The text has 17
    // bytes, so in a new file h is 8 + 286 + 17 = 311; d is 353 for colour, after 42 more bytes,
    // and 311 for grey.
    const uint32_t h = b + 286 + softwareLength;
    const uint32_t d = colour ? h + 42 : h;
    std::vector<uint8_t> block(286 + softwareLength + (colour ? 42 : 0), 0);
    Put16(block, 0, kEntries);
    size_t at = 2;
    // Fills the next 12 bytes of the directory. The last field holds the value itself when that
    // fits in four bytes and otherwise a file offset, which the caller has to pass. TIFF wants the
    // tags in ascending order, so the calls below keep it.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        Put16(block, at, tag);
        Put16(block, at + 2, type);
        Put32(block, at + 4, count);
        if (type == 3 && count == 1) Put16(block, at + 8, value);
        else Put32(block, at + 8, value);
        at += 12;
    };
    constexpr uint16_t kShort = 3, kLong = 4, kRational = 5, kAscii = 2;
    const uint32_t tables = colour ? 3 : 1;
    entry(254, kLong, 1, 0);
    entry(256, kLong, 1, width);
    entry(257, kLong, 1, height);
    entry(258, kShort, colour ? 3 : 1, colour ? h : 8);
    // Three 2-byte depths take 6 bytes and do not fit in the entry, so colour points to h; the
    // single grey depth of 8 is stored in place.
    entry(259, kShort, 1, 6);
    entry(262, kShort, 1, colour ? 6 : 1);
    // The strip here and the interchange stream of tag 513 are the same bytes: both start at d and
    // have the length of the whole JPEG stream.
    entry(273, kLong, 1, d);
    entry(274, kShort, 1, 1);
    entry(277, kShort, 1, colour ? 3 : 1);
    entry(278, kLong, 1, height);
    entry(279, kLong, 1, length);
    entry(282, kRational, 1, b + 270);
    entry(283, kRational, 1, b + 278);
    entry(284, kShort, 1, 1);
    entry(296, kShort, 1, 2);
    entry(305, kAscii, softwareLength, b + 286);
    entry(512, kLong, 1, 1);
    entry(513, kLong, 1, d);
    entry(514, kLong, 1, length);
    // For grey the single table offset is the value itself. For colour three 4-byte offsets need
    // 12 bytes, so the entry points to a list; the three lists follow each other at h + 6, h + 18
    // and h + 30.
    entry(519, kLong, tables, colour ? h + 6 : d + q[0]);
    entry(520, kLong, tables, colour ? h + 18 : d + dc[0]);
    entry(521, kLong, tables, colour ? h + 30 : d + ac[0]);
    // A 0 ends the chain. It is the field that LinkTiffNextIfd overwrites when another page is
    // appended.
    Put32(block, 266, 0);  // the next directory: none
    Put32(block, 270, xDensity);
    Put32(block, 274, 1);
    Put32(block, 278, yDensity);
    Put32(block, 282, 1);
    std::memcpy(block.data() + 286, kOldJpegSoftware, softwareLength);
    if (colour) {
        const size_t bits = 286 + softwareLength;
        for (int i = 0; i < 3; ++i) Put16(block, bits + 2 * i, 8);
        // The second and third components share table 1, hence the repeated entries. The found
        // offsets count from the start of the stream, so d is added to make them file offsets.
        // Three depths and nine offsets make 6 + 36 = 42 bytes.
        const uint32_t offsets[9] = {q[0], q[1], q[1], dc[0], dc[1], dc[1], ac[0], ac[1], ac[1]};
        for (int i = 0; i < 9; ++i) Put32(block, bits + 6 + 4 * i, d + offsets[i]);
    }
    static const uint8_t kHeader[8] = {'I', 'I', 42, 0, 8, 0, 0, 0};
    // An appended page already has a header in the copied bytes. A new file gets one whose first
    // directory is at 8, the value b starts with.
    if ((!appending && !file.Write(kHeader, sizeof kHeader)) || !file.Write(block.data(), block.size()) ||
        !file.Write(jpeg, length) || !file.Commit()) {
        CTWAINDS_Vondra::setConditionCode(TWCC_OPERATIONERROR);
        return 1;
    }
    return 0;
}

namespace {

// ---- the writers: 6 (TWRC_XFERDONE), or 1 with the record failed and the scan cancelled ----

struct WriterLocations {
    // The location shown with each kind of failure; TiffWriterFailed picks one by the condition
    // code.
    uint32_t memory, disk, other;
};

TW_UINT16 TiffWriterFailed(CTWAINDS_Vondra* ds, CScanEngine& engine, _VD_IMAGEDATAVIP* record,
                           const WriterLocations& at) {
    // Read first and set again after the message, so that the caller gets the writer's own code
    // whatever the display does to it.
    const short condition = CTWAINDS_Vondra::getConditionCode();
    if (condition == TWCC_LOWMEMORY) {
        ds->displayErrMsg(3, errno, static_cast<int>(at.memory), 0xC0000BB8);
    } else if (condition == TWCC_OPERATIONERROR) {
        SetInternalError(engine, kInternalErrorFileWrite);
        ds->displayErrMsg(3, errno, static_cast<int>(at.disk), 0xC0000BBA);
    } else {
        ds->displayErrMsg(6, static_cast<int>(0xC0000FA0), static_cast<int>(at.other), 0xC0000FA0);
    }
    CTWAINDS_Vondra::setConditionCode(condition);
    FailRecord(engine, record);
    return TWRC_FAILURE;
}

TW_UINT16 SaveTiff(CTWAINDS_Vondra* ds, CScanEngine& engine, TransferSession& session, _VD_IMAGEDATAVIP* record,
                   TW_UINT16 code, bool multi) {
    // Both tables are indexed by the compression code, 0 to 7. CheckOutputFormatForFile refuses
    // codes above TWCP_LZW, and the slot of TWCP_JPEG is empty because JPEG pages go to
    // SaveTiffJpeg or are stored uncompressed.
    static const WriterLocations kSingle[8] = {{0xA01FE, 0xA0205, 0xA020B}, {0xA024B, 0xA0252, 0xA0258},
                                               {0xA08D6, 0xA08DD, 0xA08E3}, {0xA08D6, 0xA08DD, 0xA08E3},
                                               {0xA08D6, 0xA08DD, 0xA08E3}, {0xA08D6, 0xA08DD, 0xA08E3},
                                               {}, {0xA02E5, 0xA02EC, 0xA02F2}};
    static const WriterLocations kMulti[8] = {{0xA0380, 0xA0387, 0xA038D}, {0xA0298, 0xA029F, 0xA02A5},
                                              {0xA0423, 0xA042A, 0xA0430}, {0xA0423, 0xA042A, 0xA0430},
                                              {0xA0423, 0xA042A, 0xA0430}, {0xA0423, 0xA042A, 0xA0430},
                                              {}, {0xA0332, 0xA0339, 0xA033F}};
    if (WriteTiffPage(ds, record->pixels, record->imageInfo, record->dataSize, session.fileName, false, code,
                      record->resolution, 0, multi) != 0)
        return TiffWriterFailed(ds, engine, record, (multi ? kMulti : kSingle)[code]);
    // Set after the file is complete, so the record names the compression really written, which
    // may differ from the negotiated one.
    record->imageInfo.Compression = code;
    engine.ReleaseImageData(record);
    return TWRC_XFERDONE;
}

TW_UINT16 SaveTiffJpeg(CTWAINDS_Vondra* ds, CScanEngine& engine, TransferSession& session, _VD_IMAGEDATAVIP* record,
                       bool multi) {
    TW_HANDLE h = nullptr;
    uint32_t size = 0;
    uint8_t kind = 0;
    if (EncodeImageJpeg(ds, record->pixels, record->imageInfo, record->dataSize, record->resolution, &h, &size,
                        &kind) != 0) {
        FailRecord(engine, record);
        return TWRC_FAILURE;
    }
    uint32_t layout = 0;
    // Starts as a failure: the lock and capability branches just set a condition code, and the
    // common failure path below turns it into the message and the failed record.
    int rc = 1;
    const auto* stream = static_cast<const uint8_t*>(_DSM_LockMemory(h));
    if (!stream) {
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
    } else if (!ReadCap(ds, kCapTiffJpegLayout, &layout)) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
    } else if (layout == 1) {
        // The stream is already encoded, so it is passed as raw with its own length in place of
        // the image size.
        rc = WriteTiffPage(ds, stream, record->imageInfo, size, session.fileName, true, TWCP_JPEG, record->resolution,
                           kind, multi);
    } else {
        rc = WriteOldJpegTiff(stream, size, session.fileName);
    }
    if (stream) _DSM_UnlockMemory(h);
    _DSM_Free(h);
    if (rc != 0) {
        const WriterLocations at = multi ? WriterLocations{0xA0BBC, 0xA0BC5, 0xA0BCD}
                                         : WriterLocations{0xA0A46, 0xA0A4F, 0xA0A57};
        return TiffWriterFailed(ds, engine, record, at);
    }
    record->imageInfo.Compression = TWCP_JPEG;
    engine.ReleaseImageData(record);
    return TWRC_XFERDONE;
}

TW_UINT16 FileWriteFailed(CTWAINDS_Vondra* ds, CScanEngine& engine, _VD_IMAGEDATAVIP* record, uint32_t location) {
    SetInternalError(engine, kInternalErrorFileWrite);
    ds->displayErrMsg(3, errno, static_cast<int>(location), 0xC0000BBA);
    // Set after the message, so this is the code in force when the record is failed.
    CTWAINDS_Vondra::setConditionCode(TWCC_OPERATIONERROR);
    FailRecord(engine, record);
    return TWRC_FAILURE;
}

TW_UINT16 SaveJfif(CTWAINDS_Vondra* ds, CScanEngine& engine, TransferSession& session, _VD_IMAGEDATAVIP* record) {
    TW_HANDLE h = nullptr;
    uint32_t size = record->dataSize;
    const void* stream = record->pixels;
    // With a format other than 0 the record's bytes go to the file as they are; with 0 they are
    // pixels and are encoded first.
    const bool deviceJpeg = record->format != 0;
    if (!deviceJpeg) {
        if (EncodeImageJpeg(ds, record->pixels, record->imageInfo, record->dataSize, record->resolution, &h, &size,
                            nullptr) != 0) {
            FailRecord(engine, record);
            return TWRC_FAILURE;
        }
        stream = _DSM_LockMemory(h);
        if (!stream) {
            _DSM_Free(h);
            CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
            FailRecord(engine, record);
            return TWRC_FAILURE;
        }
    }
    // h stays null when the record's own stream is written, and then there is nothing to unlock or
    // free. The exits below call this once each.
    const auto release = [&] {
        if (h) {
            _DSM_UnlockMemory(h);
            _DSM_Free(h);
        }
    };
    StagedFile file(session.fileName);
    if (!file.Ok()) {
        release();
        return FileWriteFailed(ds, engine, record, deviceJpeg ? 0xA081B : 0xA07D3);
    }
    if (!file.Write(stream, size) || !file.Commit()) {
        release();
        return FileWriteFailed(ds, engine, record, deviceJpeg ? 0xA083E : 0xA07FA);
    }
    release();
    if (!deviceJpeg) record->imageInfo.Compression = TWCP_JPEG;
    engine.ReleaseImageData(record);
    return TWRC_XFERDONE;
}

// Why a BMP file was not written; kBmpWritten when it was.
enum BmpFailure { kBmpWritten, kBmpNoData, kBmpNoFlavor, kBmpTooLarge, kBmpCreate, kBmpHeader, kBmpRow };

// The BMP file of an image, written row by row (bottom-up, 24-bit pixels as
// B, G, R, rows padded with zeros) under a temporary name and renamed whole.
// The condition code is set on failure (2 no data, 1 no pixel flavour, 5
// the file).
BmpFailure WriteBmpFile(CTWAINDS_Vondra* ds, const void* pixels, uint32_t dataSize, const TW_IMAGEINFO& info,
                        uint32_t xDpi, uint32_t yDpi, const std::string& fileName) {
    const uint32_t width = static_cast<uint32_t>(info.ImageWidth), length = static_cast<uint32_t>(info.ImageLength);
    const uint32_t bpp = static_cast<uint32_t>(info.BitsPerPixel);
    const uint32_t rowBytes = RowBytes(info), stride = PaddedRowBytes(info);
    const uint32_t entries = bpp == 1 ? 2 : bpp == 8 ? 256 : 0;
    // The row loop reads rowBytes times length bytes, so a shorter buffer is refused here. The
    // product is formed in 64 bits, as it could wrap in 32.
    if (!pixels || static_cast<uint64_t>(rowBytes) * length > dataSize) {
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
        return kBmpNoData;
    }
    uint32_t flavor = 0;
    // The flavour decides the two palette colours, so other depths do not ask for it.
    if (entries == 2 && !ReadCap(ds, ICAP_PIXELFLAVOR, &flavor)) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return kBmpNoFlavor;
    }
    const uint64_t imageSize = static_cast<uint64_t>(stride) * length;
    // The 14-byte file header, the 40-byte information header, the palette and the rows. A 1-bit
    // image of 3300 rows with a stride of 320 gives 14 + 40 + 8 + 1056000 = 1056062. The file's
    // size field has 32 bits, hence the check that follows.
    const uint64_t fileSize = 14 + 40 + 4ull * entries + imageSize;
    if (fileSize > 0xFFFFFFFFu) {
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
        return kBmpTooLarge;
    }
    auto failed = [](BmpFailure why) {
        CTWAINDS_Vondra::setConditionCode(TWCC_OPERATIONERROR);
        return why;
    };
    StagedFile file(fileName);
    if (!file.Ok()) return failed(kBmpCreate);
    uint8_t header[14 + 40 + 4 * 256] = {};
    header[0] = 'B';
    header[1] = 'M';
    // The pixels start right after the palette: at 62 for 1 bit, 1078 for 8 bits and 54 for 24
    // bits. Just this much of the header buffer is written, which is sized for the largest
    // palette.
    const uint32_t offset = 54 + 4 * entries;
    for (int i = 0; i < 4; ++i) {
        header[2 + i] = static_cast<uint8_t>(fileSize >> (8 * i));
        header[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    WriteDibHeader(header + 14, width, length, bpp, static_cast<uint32_t>(imageSize), entries, xDpi, yDpi, flavor);
    if (!file.Write(header, offset)) return failed(kBmpHeader);
    // Filled with zeros once; the loop overwrites the pixel bytes alone, so the padding at the end
    // stays zero in every row.
    std::string row(stride, '\0');
    const auto* src = static_cast<const uint8_t*>(pixels);
    // Counts from length - 1 down to 0, since BMP keeps the bottom row first. An image of length 0
    // writes no rows.
    for (uint32_t y = length; y-- > 0;) {
        const uint8_t* from = src + static_cast<size_t>(y) * rowBytes;
        auto* to = reinterpret_cast<uint8_t*>(row.data());
        if (bpp == 24) {
            for (uint32_t x = 0; x < width; ++x, from += 3, to += 3) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
        } else {
            std::memcpy(to, from, rowBytes);
        }
        if (!file.Write(row.data(), stride)) return failed(kBmpRow);
    }
    if (!file.Commit()) return failed(kBmpRow);
    return kBmpWritten;
}

TW_UINT16 SaveBmp(CTWAINDS_Vondra* ds, CScanEngine& engine, TransferSession& session, _VD_IMAGEDATAVIP* record) {
    switch (WriteBmpFile(ds, record->pixels, record->dataSize, record->imageInfo, record->resolution,
                         record->resolution, session.fileName)) {
    case kBmpWritten:
        record->imageInfo.Compression = TWCP_NONE;
        engine.ReleaseImageData(record);
        return TWRC_XFERDONE;
    case kBmpNoData:
        // Nothing was opened: the record is neither marked nor the scan cancelled.
        ds->displayErrMsg(3, 0, 0xA050E, 0xC0000BB8);
        return TWRC_FAILURE;
    case kBmpNoFlavor:
    // These two show no message and leave the condition code that WriteBmpFile set.
    case kBmpTooLarge: FailRecord(engine, record); return TWRC_FAILURE;
    case kBmpCreate: return FileWriteFailed(ds, engine, record, 0xA052A);
    case kBmpHeader: return FileWriteFailed(ds, engine, record, 0xA0541);
    // A failed row and a failed commit both arrive here and share the location below.
    case kBmpRow: break;
    }
    return FileWriteFailed(ds, engine, record, 0xA05A2);
}

// The writer by the image, its stream's compression and the file format.
TW_UINT16 CheckOutputFormatForFile(CTWAINDS_Vondra* ds, CScanEngine& engine, TransferSession& session,
                                   _VD_IMAGEDATAVIP* record) {
    const TW_INT16 pixelType = record->imageInfo.PixelType;
    uint32_t compression = 0, format = 0, flavor = 0;
    {
        // The block limits the life of the context to these capability reads; the writer is chosen
        // after it has ended.
        ImageCapContext context(ds, *record, pixelType);
        if (pixelType == TWPT_BW) {
            if (!ReadCap(ds, ICAP_PIXELFLAVOR, &flavor)) {
                CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
                return TWRC_FAILURE;
            }
        }
        if (!ReadCap(ds, ICAP_COMPRESSION, &compression) || !ReadCap(ds, ICAP_IMAGEFILEFORMAT, &format)) {
            CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
            return TWRC_FAILURE;
        }
    }
    // 0xFFFF means that the session names no format, and the capability's value stands.
    if (session.fileFormat != 0xFFFF) format = session.fileFormat;
    if (compression > TWCP_LZW) return TWRC_FAILURE;
    if (format != TWFF_TIFF && format != TWFF_TIFFMULTI && format != TWFF_BMP && format != TWFF_JFIF)
        return TWRC_FAILURE;
    const bool bitonal = pixelType == TWPT_BW;
    // Inverts in place. WriteTiffPage inverts chocolate images alone, so a page is not turned
    // twice on its way to a CCITT file.
    if (bitonal && flavor == TWPF_VANILLA && record->pixels) InvertBytes(record->pixels, record->dataSize);
    // JPEG has no 1-bit form, so a bitonal page asked for as JFIF is written as BMP.
    if (format == TWFF_BMP || (format == TWFF_JFIF && bitonal)) return SaveBmp(ds, engine, session, record);
    if (format == TWFF_JFIF) return SaveJfif(ds, engine, session, record);
    const bool multi = format == TWFF_TIFFMULTI;
    TW_UINT16 code = static_cast<TW_UINT16>(compression);
    // JPEG compression of a bitonal page becomes an uncompressed TIFF for the same reason; grey
    // and colour pages take the JPEG writer.
    if (code == TWCP_JPEG) {
        if (!bitonal) return SaveTiffJpeg(ds, engine, session, record, multi);
        code = TWCP_NONE;
    }
    // The CCITT codes work on 1-bit pixels, so a grey page with TWCP_GROUP4 set is stored
    // uncompressed.
    if (code >= TWCP_GROUP31D && code <= TWCP_GROUP4 && !bitonal) code = TWCP_NONE;
    return SaveTiff(ds, engine, session, record, code, multi);
}

}  // namespace

TW_UINT16 TransferImageFile(CTWAINDS_Vondra* ds, TransferSession& session, int callerKind) {
    CScanEngine* engine = ds ? ds->getScanEngine() : nullptr;
    if (!engine) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }
    // The transferring flag is set by a finished transfer below, so a second call is a sequence
    // error until that flag is cleared.
    if (ds->getState() != DS_STATE_XFER_READY || session.transferring) {
        if (GetMessageLevel() == 2) ds->displayErrMsg(9, static_cast<int>(0xC00003F6), 0xA005C, 0xC00003F6);
        CTWAINDS_Vondra::setConditionCode(TWCC_SEQERROR);
        return TWRC_FAILURE;
    }
    BeginTransfer(ds, *engine);
    if (callerKind == 2) engine->fileMode = true;
    _VD_IMAGEDATAVIP* record = nullptr;
    const int waited = engine->WaitOutputPage(&record, DAT_IMAGEFILEXFER);
    if (record) ds->countUpIndicator(record);
    // Looked at after the wait, because the user may cancel while it lasts, and before the result
    // is judged, so that a cancel is not reported as a failure.
    if (ds->getCancelFlg() || session.scanModeCancelled) return CancelledTransfer(ds, session, *engine);
    // No record at the end of a run is the normal end of the pages. It must be sorted out before
    // the next test, which takes a missing record as a memory failure.
    if (!record && engine->RunEndedWithoutOutput()) return NoPageLeft(ds, session);
    if (waited != 0 || !record) {
        ds->displayErrMsg(7, 1, 0xA0098, 0xC0000BB8);
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
        session.transferFailed = true;
        return TWRC_FAILURE;
    }
    // A record from the queue may stand for an error instead of a page; its code is returned
    // before the image is touched.
    if (const TW_UINT16 q = ds->checkQueueErrCode(record)) {
        session.transferFailed = true;
        return q;
    }
    const TW_UINT16 rc = CheckOutputFormatForFile(ds, *engine, session, record);
    if (rc == TWRC_XFERDONE) {
        // The counters move after the file is complete, and for this caller kind alone. A count of
        // 0 or below is not decremented, so a negative one stays as it is.
        if (callerKind == 1) {
            engine->AdvanceEndorserCounters(record);
            if (session.xferCount > 0) --session.xferCount;
        }
        session.transferring = true;
        engine->transferActive = false;
    } else {
        session.transferFailed = true;
    }
    return rc;
}

TW_UINT16 saveImageFileAsBMPNoMemoryForAssistImage(CTWAINDS_Vondra* ds, const std::string& fileName,
                                                   _VD_ASSISTIMAGEIP* record) {
    CScanEngine* engine = ds ? ds->getScanEngine() : nullptr;
    if (!engine || !record) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }
    const TW_IMAGEINFO info = record->imageInfo;
    // Takes the whole part and drops the fraction: 200.5 gives 200, and a negative resolution
    // gives 0.
    const auto dpi = [](const TW_FIX32& f) { return static_cast<uint32_t>(f.Whole > 0 ? f.Whole : 0); };
    const BmpFailure why =
        WriteBmpFile(ds, record->pixels, record->dataSize, info, dpi(info.XResolution), dpi(info.YResolution), fileName);
    if (why == kBmpWritten) {
        record->imageInfo.Compression = TWCP_NONE;
        engine->ReleaseAssistImageData(record);
        return TWRC_XFERDONE;
    }
    // Kept before the calls below and set again at the end, so that the caller sees the reason of
    // the write failure.
    const short condition = CTWAINDS_Vondra::getConditionCode();
    if (why == kBmpNoData) {
        // Only memory failures are shown; the record stays as it is.
        ds->displayErrMsg(3, 0, 0xA05F3, 0xC0000BB8);
        return TWRC_FAILURE;
    }
    // A missing pixel flavour and an image too large are no file errors, so they leave the
    // internal error alone. They still mark the record and cancel the scan.
    if (condition == TWCC_OPERATIONERROR) SetInternalError(*engine, kInternalErrorFileWrite);
    engine->MarkAssistImageFailed(record);
    engine->CancelAll();
    CTWAINDS_Vondra::setConditionCode(condition);
    return TWRC_FAILURE;
}

TW_UINT16 saveImageFileAsBMPForAssistImage(CTWAINDS_Vondra* ds, const std::string& fileName,
                                           _VD_ASSISTIMAGEIP* record) {
    // The rows are written straight from the image: no DIB copy is made.
    return saveImageFileAsBMPNoMemoryForAssistImage(ds, fileName, record);
}
