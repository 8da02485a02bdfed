// CScanFunc: the scanner object that every SC_* export receives as its
// handle. One virtual operation per device function (page information,
// image reads, MODE SELECT settings, downloads, endorser, power and panel
// control, EEPROM, counters, device log, motor wait), declared in slot order
// after those of CScanner. It keeps three caches: the last tone tables, the
// last gamma patterns and the EEPROM setting block.
//
// CScanFunc::Open and CScanFunc::AttachTransport (ASPI, kinds 0 and 3) are
// defined in ScanFuncOpen.cpp; the still-image and WIA scanner objects
// derive from this class.
#pragma once

#include "modelsupport/tamorcap/command/Scanner.h"

// The 16 raw bytes of a page-information reply (READ data type 0x80).
class CSCPixelInfo16 {
public:
    CSCPixelInfo16();
    virtual ~CSCPixelInfo16();
    // [0]-[3]: the big-endian 32-bit values at bytes 0, 4, 8 and 12.
    virtual DWORD GetPixelWidth() const;
    virtual DWORD GetPixelHeight() const;
    virtual DWORD GetPixelValue3() const;
    virtual DWORD GetPixelValue4() const;

    BYTE data[16];
};

// The record of MODE SELECT page 0x3B.
struct DataStatisticRecord {
    BYTE flags[5];
    WORD value1;
    WORD value2;
};

// The request record of the pixel-size diagnostic, and its answer.
struct PixelSizeRequest {
    WORD width;
    WORD height;
    BYTE extra[2];
};
struct PixelSizeAnswer {
    BYTE byte0;
    BYTE pad[3];
    DWORD value4;
    DWORD value8;
    DWORD value12;
    DWORD value16;
};
static_assert(sizeof(PixelSizeRequest) == 6);
static_assert(sizeof(PixelSizeAnswer) == 20);

inline constexpr DWORD kToneTableCacheBytes = 6154;
inline constexpr DWORD kGammaCacheBytes = 266;
inline constexpr DWORD kEepromBlockBytes = 240;

class CScanFunc : public CScanner {
public:
    CScanFunc();
    ~CScanFunc() override;

    // 0: kinds 0 and 3 attach a CAspi32 when it reports an adapter.
    BOOL AttachTransport(int kind) override;

    // 47: creates the transport (kind 6 with the use-WIA flag, else 0) and
    // its data slots; 0 or a non-zero code (1: no transport of the kind).
    virtual int Open(int useWia);
    virtual BOOL Reserved48();
    virtual BOOL Reserved49();
    virtual BOOL Reserved50();
    // 51: SET WINDOW with the caller's descriptor; busy retried at once.
    virtual BOOL SetWindowEx(int, const void* descriptor, DWORD length);
    // 52-54: SEND 0x02, 0x03 (cached), 0x90.
    virtual BOOL SendDitherPattern(BYTE number, DWORD length, const void* pattern);
    virtual BOOL SendGammaPattern(BYTE number, DWORD length, const void* pattern);
    virtual BOOL SendEndorserPattern(BYTE number, DWORD length, const void* pattern);
    // 55: ENDORSER with the 6-byte record.
    virtual BOOL SetEndorser(const BYTE* record);
    // 56, 57: SEND 0x96 and 0x95.
    virtual BOOL SendOverScanSize(WORD first, WORD second);
    virtual BOOL SendOverScanSize2(WORD first, WORD second);
    // 58: MODE SELECT page 0x3C, size-detection form (b[0]..b[11]).
    virtual BOOL ModeSelectAutoSizeDetect(const int b[12]);
    // 59
    virtual BOOL ModeSelectPrePick(BYTE value);
    // 60: MODE SELECT page 0x3C, deskew form (a[0]..a[7]).
    virtual BOOL ModeSelectAutoDeskew(const int a[8]);
    // 61: bus device reset, then TEST UNIT READY until ready.
    virtual BOOL ResetDevice();
    // 62: reads image data of a side; bytes read or -1 (medium error).
    virtual int32_t ReadImageData(int side, void* out, DWORD length, BOOL invert);
    // 63: reads into a global memory handle; bytes read or -1.
    virtual int32_t ReadImageHandle(BOOL front, void* handle, DWORD length);
    virtual BOOL Reserved64(int, int);
    // 65: 0 ready, 4 not ready.
    virtual int CheckDeviceReady(int);
    virtual BOOL Reserved66();
    virtual BOOL Reserved67();
    // 68-76: page information and paper reads.
    virtual BOOL GetPageInfo(CSCPixelInfo16* record);
    virtual BOOL GetReadInfo2(DWORD* first, DWORD* second, BOOL back);
    virtual BOOL GetReadInfo(DWORD* first, DWORD* second);
    virtual BOOL GetPageInfoSide(CSCPixelInfo16* record, BOOL back);
    virtual BOOL GetReadSize(DWORD* first, DWORD* second, BOOL back);
    virtual BOOL GetReadSize2(DWORD* first, DWORD* second);
    virtual BOOL GetReadInfoAfter(DWORD* a, DWORD* b, DWORD* c, DWORD* d, BYTE* byte16, BOOL back);
    virtual BOOL GetReadInfoEx(WORD qualifier, DWORD* a, DWORD* b, DWORD* c, DWORD* d, DWORD length, void* buffer);
    virtual BOOL ReadPaperSize(DWORD* a, DWORD* b, DWORD* c, BOOL back);
    // 77: polls READ 0x82 until the status bits hold (bounded, see .cpp).
    virtual BOOL WaitStatusBits(int mode, void* buffer, DWORD length);
    // 78-97: MODE SELECT pages and the power-control SEND.
    virtual BOOL ModeSelectJobSeparation(BOOL flag);
    virtual BOOL ModeSelectPageGuideColor(BYTE value);
    virtual BOOL ModeSelectDoubleFeed(BYTE a, BYTE b, BYTE c);
    virtual BOOL ModeSelectDropOutColor(const DWORD words[2]);
    virtual BOOL ModeSelectBufferRead(BOOL flag, WORD value, BYTE byte7, BYTE byte10);
    virtual BOOL ModeSelectLampTimer(BYTE value);
    virtual BOOL ModeSelectDataStatistic(const DataStatisticRecord* record);
    virtual BOOL ModeSelectSleepMode(BYTE value);
    virtual BOOL ModeSelectInterlaceRead(BYTE value, int kind);
    virtual BOOL ModeSelectPage32(BYTE value);
    virtual BOOL ModeSelectPage2E(BOOL flag, BYTE b8, BYTE b10, BYTE b11);
    virtual BOOL ModeSelectPage2F(BOOL flag);
    virtual BOOL ModeSelectSynchronousEjection(BYTE byte10, WORD value, BYTE byte7);
    virtual BOOL ModeSelectHighQualityPrint(BYTE byte10, WORD value, BYTE byte7, int kind);
    virtual BOOL ModeSelectDrvFuncConfirm(BYTE value);
    virtual BOOL ModeSelectPowerControl(BOOL flag);
    virtual BOOL SendPowerControl(BOOL flag);
    virtual BOOL ModeSelectPage29();
    virtual BOOL ModeSelectPage2A(int setting);
    virtual BOOL ModeSelectPage2B(BOOL flag, DWORD value24);
    // 98-101: EEPROM option bit, counter reset and option byte 0x34.
    virtual BOOL ReadEEPROM(BOOL* flag);
    virtual BOOL WriteEEPROM(BOOL flag, BOOL commit);
    virtual BOOL ReadWriteEEPROMBlock(BOOL clearA, BOOL clearB, BOOL clearC, DWORD inkLifeBits, BOOL clearD,
                                      BOOL commit);
    virtual BOOL CommitEEPROM(BOOL flag, BOOL commit);
    // 102
    virtual BOOL GetPageInfoValues(DWORD* first, DWORD* second, DWORD* third);
    // 103, 104: SEND 0x83 tone tables (cached for tables 0 and 1).
    virtual BOOL SendLut(const BYTE* table, int inputBits, BYTE format);
    virtual BOOL SendLut2(const BYTE* table, int inputBits, BYTE format, WORD number);
    // 105: SEND DIAGNOSTIC of the caller's block, 15000 ms.
    virtual BOOL SetFirstReadDate(const void* block, WORD length);
    // 106, 107: EEPROM block read and data write.
    virtual BOOL ReadEEPROM2(void* out, WORD length);
    virtual BOOL WriteEEPROM2(const BYTE* data, DWORD* count);
    // 108: nothing (the still-image object fills names).
    virtual BOOL GetDeviceName(char* out);
    // 109: both numbers as decimal text (each text at least 12 bytes).
    virtual BOOL FormatAddressText(int first, int second, char* text1, char* text2);
    // 110: READ COUNT (models with MaintenanceFlags 0x04).
    virtual BOOL ReadCount(void* out, WORD length);
    virtual BOOL Reserved111();
    virtual BOOL Reserved112();
    // 113-116: the caches.
    virtual BOOL GetCachedLut(int number, BYTE* out);
    virtual BOOL GetCachedGamma(int number, BYTE* out);
    virtual BOOL ClearLutCache();
    virtual BOOL ClearGammaCache();
    // 117-119: pixel size, device log, motor wait.
    virtual BOOL GetPixelSize(PixelSizeRequest* request, PixelSizeAnswer* out);
    virtual BOOL GetDevLog(BYTE* out, DWORD length);
    virtual BOOL GetMotorInfo();
    // 120
    virtual BOOL GetReadInfoAfterEx(DWORD* a, DWORD* b, DWORD* c, DWORD* d, DWORD* e, DWORD* f, BYTE* byte16,
                                    BOOL back);
    // 121: GET HARDWARE STATUS 4 (0xC5).
    virtual BOOL GetHardwareStatus4(BYTE selector, BYTE subSelector, WORD length, void* out);
    // 122: operation-panel lock.
    virtual BOOL SwPanelDisable(int value, BOOL flag);

    // Set by the scan start when only the back side is scanned.
    BYTE backOnly = 0;

    // A vendor diagnostic (busy retried at once), optionally followed by
    // RECEIVE DIAGNOSTIC RESULTS of `answerLength` bytes into `answer`.
    BOOL Diagnostic(const char name[17], const void* params, WORD paramLength, void* answer = nullptr,
                    WORD answerLength = 0);
    // The firmware version: "GET FIRMVERSION " and its 24-byte answer. The
    // first four characters, NUL-terminated, go to `out`; 0 when a command
    // fails (out is then "").
    BOOL ReadFirmwareVersion(char out[5]);

protected:
    // MODE SELECT(6) with page `page` and the page bytes from offset 6 on.
    BOOL ModeSelect(BYTE page, BYTE paramLength, const BYTE* pageData, bool traceEnd = true);
    // SEND(10) with a 16-bit qualifier in CDB bytes 4-5.
    BOOL SendQualified(BYTE typeCode, WORD qualifier, DWORD length, const void* data);
    // Reads the 240-byte EEPROM block with `readName` and refreshes the cache.
    BOOL RefreshEepromBlock(const char readName[17]);
    // Qualifier of the page-information reads.
    WORD PageInfoQualifier(BOOL back) const;
    // READ of type 0x80 into a local buffer.
    BOOL ReadPageInfo(WORD qualifier, DWORD length, BYTE* out);
    // Chunk limit of image reads.
    DWORD ReadChunkLimit() const;

    BYTE toneCache_[2][kToneTableCacheBytes];
    int32_t toneValid_[2];
    BYTE gammaCache_[4][kGammaCacheBytes];
    int32_t gammaValid_[4];
    int32_t eepromValid_ = 0;
    BYTE eepromOption_ = 0;
    BYTE eeprom_[kEepromBlockBytes];
    BYTE heldHead_[4] = {};  // the 4-byte head held by read phase 2
};
