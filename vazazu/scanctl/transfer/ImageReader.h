// The image reader: reads the page of the sheet the device is scanning
// into its page buffer (a named page-file mapping that the double-feed
// window can open) through the support library, and hands it out in strips
// of padded rows or as a byte stream. Module-wide work buffers are shared by
// all readers and kept from page to page.
#pragma once

#include "platform/base/Types.h"
#include "vazazu/scanctl/params/ScanWindow.h"

#include <memory>

struct ImageBuffer;
struct ImageSlotParam;
struct ImageSlotParamEx;
class MappedView;
struct PageRecord;

class CImageReader {
public:
    CImageReader();
    CImageReader(const CImageReader&) = delete;
    CImageReader& operator=(const CImageReader&) = delete;

    // Reads the whole page from the device into the page buffer, view by
    // view (growing the buffer when the device delivers more than the page
    // geometry promised). 0 or 8 when the page was read, 9 when stopped,
    // 265 when the buffer cannot be made or mapped, else the device's code.
    virtual WORD ReadPageToBuffer();
    // Asks the device for the coming page's size (bytes and lines) until it
    // answers something other than 0x8004 or the bound passes; the answer.
    virtual WORD GetReadInfo(DWORD* bytes, DWORD* lines, int back);
    // Closes the mapping of the page buffer.
    virtual void CloseBufferMapping();
    // CloseBufferMapping, then the mapping of work buffer 4.
    virtual void CloseAllMappings();
    // The release sequence of the destructor, without deleting the reader.
    virtual void ReleaseBuffers();
    // Reads `count` bytes from the device into `destination` in steps of the
    // device's block size (multiples of 6 bytes for uncompressed 24-bit
    // data); stops on a short step, an error, a stop on a model that allows
    // it, or when all is read. The last result; *got the bytes read.
    virtual WORD ReadDeviceBlock(BYTE* destination, DWORD count, DWORD* got);
    // Makes the side-image buffers of a carrier sheet for one side's read
    // window in the module-wide side-image list, named by the side of the
    // reader's page. 1 on success; 0 when a buffer cannot be made (those
    // made before stay listed for FreeSideImageBuffers).
    virtual int AllocateSideImageBuffers();
    // Closes and frees every buffer of the side-image list and empties it. 1.
    virtual int FreeSideImageBuffers();
    virtual ~CImageReader();

    // The read step of the transfers: ReadPageToBuffer, then the device's
    // read information after the page and its two queries for the side
    // (back: the back image), the measured length and the state word. 8
    // when the page was read, else the failing code (not reported here).
    WORD ReadImageFromDevice(int back = 0);
    // Lends the support library this reader's page buffer for the side that
    // it keeps while the sheet's other side is read, so that the kept side is
    // written where this reader reads it and its read copies nothing. True
    // when lent (the library takes it only where it keeps a side).
    bool LendPageToLibrary();
    // Takes a lent page buffer back; the library keeps what it has not
    // handed out yet. Done before the page buffer is freed or remade.
    void EndPageLend();
    // Hands out the next rows of the page, `length` bytes at most, each row
    // padded to `rowBytes`. A page held whole (read and converted, or one
    // half of a split page) is copied from the current image; otherwise the
    // page is read whole first in processing mode, and in direct mode the
    // rows come from the device as it delivers them, without a page buffer,
    // the device's read information being taken at the page end. 0 while
    // more follows, 8 with the page's last rows, 9 when stopped, 11 with no
    // rows for a page whose reading or processing reports 11 (marked
    // Discard: it is not delivered), else the device's code (not reported
    // here).
    WORD ReadData(BYTE* out, DWORD length, DWORD rowBytes, DWORD* written);
    // Reads the whole page from the device (the side of `back`) and makes
    // it the image to hand out; for a page split in two, the first half,
    // and at the next call the second half without a device read
    // (SplitHalfPending flips). 8 when an image is ready, else the failing
    // code (not reported here).
    WORD ReadAndConvertPage(int back);
    // Copies up to `length` bytes of a compressed page's stream; 0 while
    // more follows, 8 with the stream's last bytes.
    WORD ReadBytes(BYTE* out, DWORD length, DWORD* written);
    // Turns the page read into a JPEG stream of `quality` (1 to 100) at the
    // resolution given, held in the page buffer: the software step for a
    // page the device reads uncompressed but the caller takes as JPEG. 0 on
    // success, 265 when memory fails, 272 for a page that cannot be coded.
    WORD CompressToJpeg(int bitsPerPixel, int quality, WORD xResolution, WORD yResolution);
    // Whether the reader has a page: held whole, or read through to its end
    // as the device delivered it (then only its description is held).
    bool HasPage() const { return hasPage_; }
    // Marks the page buffer's image as the page held (an image taken over
    // from another buffer).
    void SetPageHeld(bool held) { hasPage_ = held; }
    // A view of the whole page read (for the double-feed window); empty
    // without a page.
    std::unique_ptr<MappedView> MapPage() const;
    // Copies `length` bytes of the current image from ReadPosition; 1 when
    // copied, 0 when the range lies outside it.
    int ReadMappedImage(BYTE* out, DWORD length);
    // Forgets the page held (before the reader reads the next one).
    void ClearPage();
    // Makes a page of the RAM cache's list the page held: ReadData hands
    // out its rows as the read-ahead left them, under the page lock, until
    // ClearPage. The page stays the list's.
    void HoldCachedPage(const PageRecord* page);
    // Starts handing out the current image from its first row or byte (the
    // second half of a split page, held without a new read).
    void RestartHandOut() {
        rowsHandedOut_ = 0;
        bytesHandedOut_ = 0;
        ReadPosition = 0;
        EndReached = 0;
    }

    DWORD ProcessingMode = 0;       // 0 direct, 2 processing
    ImageBuffer* PageBuffer = nullptr;  // buffer kind 0
    DWORD PageBytes = 0;
    DWORD PerPageWord = 0;
    DWORD BytesRead = 0;
    DWORD ReadPosition = 0;
    DWORD ImageBytes = 0;
    ReadParamRecord ReadSide{};
    ReadParamRecord OutputSide{};
    RotationRecord Rotation{};
    int EndReached = 0;
    LONG ResultWidth = -1, ResultLength = -1;
    LONG ReportedWidth = 0, ReportedLength = 0;
    // The document's x and y position, its detected width and length, and
    // the length of the device query after the page.
    DWORD DetectedValues[5] = {};
    int Discard = 0;
    WORD DeviceStateWord = 0;
    WORD MarkWord = 0;
    DWORD MarkValue = 0;
    DWORD ColorOrder = 0;
    WORD CheckState = 0;             // bit 1: the sheet was double-fed
    // The skew of the sheet this page was read from (tenths of a degree, as
    // the device's status told it once the page was read); 3600 when the
    // device told none.
    LONG SheetSkewAngle = 3600;
    ImageBuffer* CurrentImage = nullptr;
    const ImageSlotParam* SlotRecord = nullptr;
    const ImageSlotParamEx* SlotRecordEx = nullptr;
    LONG DetectedWidth = -1, DetectedLength = -1;
    WORD ReadCompression = 0, ReadCompressionArg = 0;
    WORD XferCompression = 0, XferCompressionArg = 0;
    DWORD ReadStarted = 0;
    WORD DetectionFlags = 1;
    LONG TruncationWord = 0;
    DWORD LineBytes = 0;             // bytes per line as the device delivered them
    DWORD SideLineBytes = 0;         // bytes per line of a multi-image side's read

private:
    // What the device reports of a page after its read: the document's
    // position, its detected size and the detection flags.
    struct PageEndFacts {
        DWORD x = 0, y = 0, detectedWidth = 0, detectedLength = 0, flags = 0;
    };
    // Asks the device for the read information after the page (the back
    // image's own question for `back`): the read width and lines, and the
    // end facts. The device's answer.
    WORD AskPageEndFacts(int back, DWORD* width, DWORD* lines, PageEndFacts* end);
    // Takes the page's end facts for the page laid out at DetectedWidth x
    // DetectedLength (the result and reported sizes follow it), then asks
    // the device's two queries after the page (side `back`): the measured
    // length and the state word. 8, or the failing query's code.
    WORD TakePageEndFacts(const PageEndFacts& end, int back);
    // Bytes of one line when the device is to be asked for whole lines
    // only (byte 324 bit 1, or a 24-bit uncompressed read on a model with
    // extended capability 0x80000024); 0 otherwise.
    DWORD WholeLineBytes() const;
    // The read and transfer compressions (with their arguments) of the
    // reader's settings, as the page was read.
    void StorePageCompressions();
    // The direct read of a page as the device delivers it.
    WORD ReadDirect(BYTE* out, DWORD length, DWORD rowBytes, DWORD* written);
    WORD FinishDirectRead();

    // Whether the page buffer is filled with its mark byte before a read.
    bool FillsPageWithMark() const;

    // The rows of a page held in the RAM cache's list.
    WORD ReadCachedRows(BYTE* out, DWORD length, DWORD rowBytes, DWORD* written);

    const PageRecord* cachedPage_ = nullptr;  // the RAM-cache page held
    std::unique_ptr<MappedView> lentView_;  // the page buffer while lent to the library
    bool hasPage_ = false;
    DWORD rowsHandedOut_ = 0;
    DWORD bytesHandedOut_ = 0;
    // Direct read: the device's bytes per line, the page's lines, the side
    // read, and the stage of a strip whose rows need padding or that
    // carries bytes read ahead.
    DWORD directLine_ = 0;
    DWORD directLines_ = 0;
    int directBack_ = 0;
    bool directPairs_ = false;  // asked in whole 6-byte pixel pairs
    DWORD directCarry_ = 0;     // bytes read ahead of the rows handed out
    std::unique_ptr<BYTE[]> directStage_;
    DWORD directStageBytes_ = 0;
};

// The side-image buffers of the carrier-sheet modes, in the order made.
struct SideImageBufferList;
SideImageBufferList& SideImageList();

// The module-wide work buffers, kinds 1 to 4 (index 0 unused); null while
// not made.
ImageBuffer* WorkBuffer(int kind);
// Bytes held by work buffer kind 4 (0 without one).
extern DWORD WorkBuffer4Bytes;
// Makes work buffer `kind` (1 to 4) hold at least `bytes`: one large
// enough is kept, a smaller one is closed, freed and made anew with its
// mapping. 1 on success, 0 when it cannot be made (the kind is then empty).
int EnsureWorkBuffer(int kind, DWORD bytes);
// Forgets `buffer` as a work buffer without freeing it (its holder does).
void ForgetWorkBuffer(const ImageBuffer* buffer);

// Fills the reader's geometry for the slot and decides ProcessingMode
// (keepDirect forces direct mode); resets the per-page values. The output
// compression code.
WORD BuildPageImageInfo(int keepDirect, int slotIndex, const ImageSlotParam* slot, CImageReader& reader);
// Makes the page buffer and the work buffers the page needs (see
// ProcessingMode.h); reuses work buffers large enough. 1 on success; on
// failure every buffer made so far is closed and freed and 0 is returned.
int PrepareReaderBuffers(CImageReader& reader);
// Makes a reader for the working record with its buffers; null when they
// cannot be made (265 is then reported).
CImageReader* NewImageReader();

// The one image reader of the transfer path (PageReader); null when none.
CImageReader* ImageReader();
// Creates the reader when missing; null when it cannot be made.
CImageReader* EnsureImageReader();
// The reader of a RAM-cache page: the reader (a bufferless holder when
// there is none, the page needing no buffers) holds `page` for ReadData.
// ReleaseCachedPageReader gives the page back and the holder with it.
CImageReader* HoldCachedPageReader(const PageRecord* page);
void ReleaseCachedPageReader();
// Releases and deletes the reader.
void FreeImageReader();
void DeletePageReader();

// Whether a page's lines were cut short (TWEI_DESKEWSTATUS): 0 unless the
// working record's size-detection kind is 4 or 6; for kind 4, 1 when bit 0
// of DetectionFlags is set without bit 7; otherwise TruncationWord == 1.
int IsLinesTruncated(const CImageReader& reader);
// The finishing step: for a JPEG read with size-detection kind 1, 4 or 8,
// clears the reported size (unless a 1-bit output with kind 4 or 6) and
// writes the lines of the current image into the stream's frame header. 0.
WORD OutputStep(const ImageSlotParam& slot, CImageReader& reader, const ImageSlotParamEx& ext);
