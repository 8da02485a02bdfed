// Colour image assembly: the reader thread splits each device pixel triplet
// into three page-sized planes (CImageBuffer each); SC_ReadImage takes the
// planes out again, each from its own line (the colour offsets), and
// interleaves them into triplets in the configured colour order. The duplex
// classes keep a second set of planes for the back side.
#pragma once

#include <string>

#include "modelsupport/tamorcap/image/ImageBuffer.h"

class CRawColorImage : public CImageBuffer {
public:
    static constexpr uint32_t kChunkBytes = 8192;

    CRawColorImage();
    // Frees the planes and, in file mode, deletes their files.
    ~CRawColorImage() override;

    // 1: builds the three planes in memory (useFiles 0) or in the mapped
    // temporary files named by MakeTempFiles; input order 1. The data of
    // plane A, or null with nothing left allocated.
    virtual BYTE* Allocate(int useFiles);
    BYTE* Allocate() override { return Allocate(0); }
    // 2: deletes the three planes; 1.
    BOOL Free() override;
    // 3, 4: forward to the plane of the current input slot.
    int32_t WriteAt(int32_t position, const BYTE* source, uint32_t length) override;
    int32_t Append(const BYTE* source, uint32_t length) override;
    // 6, 7: the container has no store: 0.
    int32_t ReadAt(uint32_t, BYTE*, uint32_t, uint32_t*) override { return 0; }
    int32_t Read(BYTE*, uint32_t, uint32_t*) override { return 0; }
    // 8: interleaves the planes into `length` bytes of triplets; bytes
    // written, -1 when a plane read failed. *endFlag when a plane ended.
    int32_t ReadImage(BYTE* destination, uint32_t length, uint32_t* endFlag) override;
    // 24: Reset of each plane; current slot 0.
    int32_t Reset() override;

    virtual int32_t WriteAtPlaneA(int32_t position, const BYTE* source, uint32_t length);
    virtual int32_t AppendPlaneA(const BYTE* source, uint32_t length);
    virtual int32_t WriteAtPlaneB(int32_t position, const BYTE* source, uint32_t length);
    virtual int32_t AppendPlaneB(const BYTE* source, uint32_t length);
    virtual int32_t WriteAtPlaneC(int32_t position, const BYTE* source, uint32_t length);
    virtual int32_t AppendPlaneC(const BYTE* source, uint32_t length);
    virtual int32_t ReadAtPlaneA(uint32_t position, BYTE* destination, uint32_t length, uint32_t* endFlag);
    virtual int32_t ReadPlaneA(BYTE* destination, uint32_t length, uint32_t* endFlag);
    virtual int32_t ReadAtPlaneB(uint32_t position, BYTE* destination, uint32_t length, uint32_t* endFlag);
    virtual int32_t ReadPlaneB(BYTE* destination, uint32_t length, uint32_t* endFlag);
    virtual int32_t ReadAtPlaneC(uint32_t position, BYTE* destination, uint32_t length, uint32_t* endFlag);
    virtual int32_t ReadPlaneC(BYTE* destination, uint32_t length, uint32_t* endFlag);
    // 39: the next input slot (wrapping 3 to 0); its plane.
    virtual CImageBuffer* NextInputSlot();
    // 40, 41
    virtual CImageBuffer* SelectFrontSide();
    virtual CImageBuffer* SelectBackSide();
    // 42: slots 0-2 take the front planes in the order of the code.
    virtual void SetInputOrder(uint32_t order);
    // 43: the plane of slot 0-5 (null outside).
    virtual CImageBuffer* GetSlotPlane(int index);
    // 44: in file mode, three unique "~RZ" names in `folder` (null: the
    // state root's temporary folder); 0 when a name cannot be made.
    virtual BOOL MakeTempFiles(const char* folder);
    // 45: Free, then in file mode deletes the backing files; 1.
    virtual BOOL FreePlanesAndFiles();
    virtual uint32_t SetPlaneSize(uint32_t value);
    virtual uint32_t GetPlaneSize();
    virtual uint32_t SetPlaneLineBytes(uint32_t value);
    virtual uint32_t GetPlaneLineBytes();
    virtual uint32_t SetPlaneLineCount(uint32_t value);
    virtual uint32_t GetPlaneLineCount();
    virtual BYTE* GetPlaneAData();
    virtual BYTE* GetPlaneBData();
    virtual BYTE* GetPlaneCData();
    virtual CImageBuffer* GetPlaneA();
    virtual CImageBuffer* GetPlaneB();
    virtual CImageBuffer* GetPlaneC();
    virtual BYTE* GetCurrentSlotData();
    // 59: read positions of the three planes to 0; 0.
    virtual int32_t ApplyColorOffsets();
    // 60: the triplet order of ReadImage.
    virtual void SetOutputOrder(uint32_t order);

    // The reader's store of one device chunk into slots first..first+2
    // (byte 0 to slot first+2, byte 1 to first+1, byte 2 to first), whole
    // pixels only, under the container lock and the slot planes' locks.
    void StoreChunk(const BYTE* source, uint32_t bytes, int firstSlot);
    // Marks the container and every slot plane ended (and failed).
    void MarkAllEnded(bool failed);
    // Wakes the waiter of every slot plane that has one.
    void SignalAllWaiters();

    int32_t inMemory = 1;
    uint32_t frontSelected = 1;
    uint32_t planeSize = 0;
    uint32_t planeLineBytes = 0;
    uint32_t planeLineCount = 0;
    std::string tempNameA, tempNameB, tempNameC;
    CImageBuffer* planeA = nullptr;
    CImageBuffer* planeB = nullptr;
    CImageBuffer* planeC = nullptr;
    CImageBuffer* slotTable[6] = {};
    int32_t currentSlot = 0;
    int32_t lastCountA = 0, lastCountB = 0, lastCountC = 0;
    BYTE chunkA[kChunkBytes];
    BYTE chunkB[kChunkBytes];
    BYTE chunkC[kChunkBytes];
    BYTE* outFirst = chunkA;
    BYTE* outSecond = chunkB;
    BYTE* outThird = chunkC;

protected:
    // Makes three planes (memory or the given files) into a, b, c; false
    // with none left on failure.
    bool MakePlanes(bool useFiles, const std::string* names, CImageBuffer** a, CImageBuffer** b, CImageBuffer** c);
    static void DeletePlanes(CImageBuffer** a, CImageBuffer** b, CImageBuffer** c);
    // Three unique names into `names`; false with none kept.
    static bool MakeNames(const char* folder, std::string* names);
    static void DeleteFiles(std::string* names);
};

class CRawColorImage_Duplex : public CRawColorImage {
public:
    CRawColorImage_Duplex() = default;
    ~CRawColorImage_Duplex() override;

    BYTE* Allocate(int useFiles) override;
    BOOL Free() override;
    int32_t Reset() override;
    int32_t ReadAtPlaneA(uint32_t position, BYTE* destination, uint32_t length, uint32_t* endFlag) override;
    int32_t ReadPlaneA(BYTE* destination, uint32_t length, uint32_t* endFlag) override;
    int32_t ReadAtPlaneB(uint32_t position, BYTE* destination, uint32_t length, uint32_t* endFlag) override;
    int32_t ReadPlaneB(BYTE* destination, uint32_t length, uint32_t* endFlag) override;
    int32_t ReadAtPlaneC(uint32_t position, BYTE* destination, uint32_t length, uint32_t* endFlag) override;
    int32_t ReadPlaneC(BYTE* destination, uint32_t length, uint32_t* endFlag) override;
    CImageBuffer* NextInputSlot() override;
    void SetInputOrder(uint32_t order) override;
    BOOL MakeTempFiles(const char* folder) override;
    BOOL FreePlanesAndFiles() override;
    // Read positions of every plane from the colour offsets.
    int32_t ApplyColorOffsets() override;
    // 61: reads come from the back planes when set.
    virtual uint32_t SetReadBack(uint32_t flag);
    virtual BYTE* GetBackPlaneAData();
    virtual BYTE* GetBackPlaneBData();
    virtual BYTE* GetBackPlaneCData();
    virtual CImageBuffer* GetBackPlaneA();
    virtual CImageBuffer* GetBackPlaneB();
    virtual CImageBuffer* GetBackPlaneC();

    uint32_t readBack = 0;
    int32_t frontLines = 0;
    int32_t backLines = 0;
    uint32_t scratch[3] = {};
    std::string backTempNameA, backTempNameB, backTempNameC;
    CImageBuffer* backPlaneA = nullptr;
    CImageBuffer* backPlaneB = nullptr;
    CImageBuffer* backPlaneC = nullptr;
};

class CColorImage_Duplex_Tovren3C : public CRawColorImage_Duplex {
public:
    CColorImage_Duplex_Tovren3C() = default;
};
