#include "modelsupport/tamorcap/image/RawColorImage.h"

#include <algorithm>
#include <new>

#include "modelsupport/tamorcap/image/ColorKernels.h"
#include "modelsupport/tamorcap/image/ColorOffset.h"
#include "modelsupport/tamorcap/image/FileMappedBuffer.h"
#include "modelsupport/tamorcap/image/TempFile.h"
#include "platform/base/Paths.h"

namespace {

// Planes per order code (0 = A, 1 = B, 2 = C); index 0 serves unknown codes.
constexpr int kOrder[7][3] = {
    {0, 1, 2}, {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0},
};

const int* OrderOf(uint32_t code) { return kOrder[code <= 6 ? code : 0]; }

// Room left in a plane, under its lock.
uint32_t RoomOf(const CImageBuffer* p) {
    if (p->writePos < 0) {
        return 0;
    }
    const uint32_t wp = static_cast<uint32_t>(p->writePos);
    return wp < p->capacity ? p->capacity - wp : 0;
}

}  // namespace

CRawColorImage::CRawColorImage() { tag1 = 1; }

CRawColorImage::~CRawColorImage() { FreePlanesAndFiles(); }

bool CRawColorImage::MakePlanes(bool useFiles, const std::string* names, CImageBuffer** a, CImageBuffer** b,
                                CImageBuffer** c) {
    CImageBuffer** out[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        CImageBuffer* plane;
        if (useFiles) {
            auto* mapped = new (std::nothrow) CImageFileMappedBuffer;
            if (mapped != nullptr && !mapped->SetFileName(names[i].c_str())) {
                delete mapped;
                mapped = nullptr;
            }
            plane = mapped;
        } else {
            plane = new (std::nothrow) CImageBuffer;
        }
        if (plane == nullptr) {
            DeletePlanes(a, b, c);
            return false;
        }
        *out[i] = plane;
        plane->SetCapacity(planeSize);
        plane->SetLineBytes(static_cast<int32_t>(planeLineBytes));
        plane->SetLineCount(planeLineCount);
        if (plane->Allocate() == nullptr) {
            DeletePlanes(a, b, c);
            return false;
        }
    }
    return true;
}

void CRawColorImage::DeletePlanes(CImageBuffer** a, CImageBuffer** b, CImageBuffer** c) {
    for (CImageBuffer** p : {a, b, c}) {
        if (*p != nullptr) {
            (*p)->Free();
            delete *p;
            *p = nullptr;
        }
    }
}

BYTE* CRawColorImage::Allocate(int useFiles) {
    inMemory = useFiles == 0 ? 1 : 0;
    const std::string names[3] = {tempNameA, tempNameB, tempNameC};
    if (!MakePlanes(useFiles != 0, names, &planeA, &planeB, &planeC)) {
        return nullptr;
    }
    SetInputOrder(1);
    return planeA->GetData();
}

BOOL CRawColorImage::Free() {
    DeletePlanes(&planeA, &planeB, &planeC);
    slotTable[0] = slotTable[1] = slotTable[2] = nullptr;
    return 1;
}

int32_t CRawColorImage::WriteAt(int32_t position, const BYTE* source, uint32_t length) {
    CImageBuffer* p = GetSlotPlane(currentSlot);
    return p != nullptr ? p->WriteAt(position, source, length) : 0;
}

int32_t CRawColorImage::Append(const BYTE* source, uint32_t length) {
    CImageBuffer* p = GetSlotPlane(currentSlot);
    return p != nullptr ? p->Append(source, length) : 0;
}

int32_t CRawColorImage::ReadImage(BYTE* destination, uint32_t length, uint32_t* endFlag) {
    const uint32_t bpp = bitsPerPixel != 0 ? bitsPerPixel : 24;
    const uint32_t pixels = static_cast<uint32_t>(static_cast<uint64_t>(length) * 8 / bpp);
    const uint32_t full = pixels / kChunkBytes;
    const uint32_t rest = pixels % kChunkBytes;
    if (endFlag != nullptr) {
        *endFlag = 0;
    }
    uint32_t written = 0;
    bool ended = false;
    // One staged chunk of `n` pixels from each plane into the caller's buffer.
    auto step = [&](uint32_t n) -> bool {
        uint32_t endA = 0, endB = 0, endC = 0;
        lastCountA = ReadPlaneA(chunkA, n, &endA);
        lastCountB = ReadPlaneB(chunkB, n, &endB);
        lastCountC = ReadPlaneC(chunkC, n, &endC);
        if (lastCountA < 0 || lastCountB < 0 || lastCountC < 0) {
            return false;
        }
        const uint32_t copied = static_cast<uint32_t>(std::min({lastCountA, lastCountB, lastCountC}));
        tamorcap::kernels::InterleavePlanes(outFirst, outSecond, outThird, copied, destination + written);
        written += 3 * copied;
        ended = ended || endA != 0 || endB != 0 || endC != 0;
        return true;
    };
    for (uint32_t i = 0; i < full; ++i) {
        if (!step(kChunkBytes)) {
            return -1;
        }
    }
    if (rest != 0 && (full == 0 || (lastCountA == lastCountB && lastCountB == lastCountC))) {
        if (!step(rest)) {
            return -1;
        }
    }
    if (ended && endFlag != nullptr) {
        *endFlag = 1;
    }
    return static_cast<int32_t>(written);
}

int32_t CRawColorImage::Reset() {
    int32_t result = 0;
    for (CImageBuffer* p : {planeA, planeB, planeC}) {
        if (p != nullptr) {
            result = p->Reset();
        }
    }
    currentSlot = 0;
    return result;
}

int32_t CRawColorImage::WriteAtPlaneA(int32_t pos, const BYTE* s, uint32_t n) { return planeA ? planeA->WriteAt(pos, s, n) : 0; }
int32_t CRawColorImage::AppendPlaneA(const BYTE* s, uint32_t n) { return planeA ? planeA->Append(s, n) : 0; }
int32_t CRawColorImage::WriteAtPlaneB(int32_t pos, const BYTE* s, uint32_t n) { return planeB ? planeB->WriteAt(pos, s, n) : 0; }
int32_t CRawColorImage::AppendPlaneB(const BYTE* s, uint32_t n) { return planeB ? planeB->Append(s, n) : 0; }
int32_t CRawColorImage::WriteAtPlaneC(int32_t pos, const BYTE* s, uint32_t n) { return planeC ? planeC->WriteAt(pos, s, n) : 0; }
int32_t CRawColorImage::AppendPlaneC(const BYTE* s, uint32_t n) { return planeC ? planeC->Append(s, n) : 0; }
int32_t CRawColorImage::ReadAtPlaneA(uint32_t pos, BYTE* d, uint32_t n, uint32_t* e) { return planeA ? planeA->ReadAt(pos, d, n, e) : -1; }
int32_t CRawColorImage::ReadPlaneA(BYTE* d, uint32_t n, uint32_t* e) { return planeA ? planeA->Read(d, n, e) : -1; }
int32_t CRawColorImage::ReadAtPlaneB(uint32_t pos, BYTE* d, uint32_t n, uint32_t* e) { return planeB ? planeB->ReadAt(pos, d, n, e) : -1; }
int32_t CRawColorImage::ReadPlaneB(BYTE* d, uint32_t n, uint32_t* e) { return planeB ? planeB->Read(d, n, e) : -1; }
int32_t CRawColorImage::ReadAtPlaneC(uint32_t pos, BYTE* d, uint32_t n, uint32_t* e) { return planeC ? planeC->ReadAt(pos, d, n, e) : -1; }
int32_t CRawColorImage::ReadPlaneC(BYTE* d, uint32_t n, uint32_t* e) { return planeC ? planeC->Read(d, n, e) : -1; }

CImageBuffer* CRawColorImage::NextInputSlot() {
    currentSlot = currentSlot + 1 >= 3 ? 0 : currentSlot + 1;
    return GetSlotPlane(currentSlot);
}

CImageBuffer* CRawColorImage::SelectFrontSide() {
    currentSlot = 0;
    frontSelected = 1;
    return slotTable[0];
}

CImageBuffer* CRawColorImage::SelectBackSide() {
    currentSlot = 3;
    frontSelected = 0;
    return slotTable[3];
}

void CRawColorImage::SetInputOrder(uint32_t order) {
    std::fill(std::begin(slotTable), std::end(slotTable), nullptr);
    CImageBuffer* planes[3] = {planeA, planeB, planeC};
    const int* o = OrderOf(order);
    for (int i = 0; i < 3; ++i) {
        slotTable[i] = planes[o[i]];
    }
}

CImageBuffer* CRawColorImage::GetSlotPlane(int index) {
    return index >= 0 && index < 6 ? slotTable[index] : nullptr;
}

bool CRawColorImage::MakeNames(const char* folder, std::string* names) {
    const std::string dir = folder != nullptr ? std::string(folder) : plat::GetTempPath();
    for (int i = 0; i < 3; ++i) {
        names[i] = tamorcap::tempfile::CreateUnique(dir, "~RZ");
        if (names[i].empty()) {
            DeleteFiles(names);
            return false;
        }
        // The file is made again when the plane is mapped.
        tamorcap::tempfile::Delete(names[i]);
    }
    return true;
}

void CRawColorImage::DeleteFiles(std::string* names) {
    for (int i = 0; i < 3; ++i) {
        if (!names[i].empty()) {
            tamorcap::tempfile::Delete(names[i]);
            names[i].clear();
        }
    }
}

BOOL CRawColorImage::MakeTempFiles(const char* folder) {
    if (inMemory != 0) {
        return 1;
    }
    std::string names[3];
    if (!MakeNames(folder, names)) {
        return 0;
    }
    tempNameA = names[0];
    tempNameB = names[1];
    tempNameC = names[2];
    return 1;
}

BOOL CRawColorImage::FreePlanesAndFiles() {
    CRawColorImage::Free();
    if (inMemory == 0) {
        std::string names[3] = {tempNameA, tempNameB, tempNameC};
        DeleteFiles(names);
        tempNameA.clear();
        tempNameB.clear();
        tempNameC.clear();
    }
    return 1;
}

uint32_t CRawColorImage::SetPlaneSize(uint32_t v) { return planeSize = v; }
uint32_t CRawColorImage::GetPlaneSize() { return planeSize; }
uint32_t CRawColorImage::SetPlaneLineBytes(uint32_t v) { return planeLineBytes = v; }
uint32_t CRawColorImage::GetPlaneLineBytes() { return planeLineBytes; }
uint32_t CRawColorImage::SetPlaneLineCount(uint32_t v) { return planeLineCount = v; }
uint32_t CRawColorImage::GetPlaneLineCount() { return planeLineCount; }
BYTE* CRawColorImage::GetPlaneAData() { return planeA ? planeA->GetData() : nullptr; }
BYTE* CRawColorImage::GetPlaneBData() { return planeB ? planeB->GetData() : nullptr; }
BYTE* CRawColorImage::GetPlaneCData() { return planeC ? planeC->GetData() : nullptr; }
CImageBuffer* CRawColorImage::GetPlaneA() { return planeA; }
CImageBuffer* CRawColorImage::GetPlaneB() { return planeB; }
CImageBuffer* CRawColorImage::GetPlaneC() { return planeC; }

BYTE* CRawColorImage::GetCurrentSlotData() {
    CImageBuffer* p = GetSlotPlane(currentSlot);
    return p != nullptr ? p->GetData() : nullptr;
}

int32_t CRawColorImage::ApplyColorOffsets() {
    for (CImageBuffer* p : {planeA, planeB, planeC}) {
        if (p != nullptr) {
            plat::CriticalSectionLock guard(p->lock);
            p->readPos = 0;
        }
    }
    return 0;
}

void CRawColorImage::SetOutputOrder(uint32_t order) {
    BYTE* chunks[3] = {chunkA, chunkB, chunkC};
    const int* o = OrderOf(order);
    outFirst = chunks[o[0]];
    outSecond = chunks[o[1]];
    outThird = chunks[o[2]];
}

void CRawColorImage::StoreChunk(const BYTE* source, uint32_t bytes, int firstSlot) {
    Lock();
    for (CImageBuffer* p : slotTable) {
        if (p != nullptr) {
            p->Lock();
        }
    }
    CImageBuffer* s0 = GetSlotPlane(firstSlot);
    CImageBuffer* s1 = GetSlotPlane(firstSlot + 1);
    CImageBuffer* s2 = GetSlotPlane(firstSlot + 2);
    if (s0 != nullptr && s1 != nullptr && s2 != nullptr && s0->data && s1->data && s2->data) {
        // Whole pixels only; a trailing part pixel is dropped. The planes move
        // together, so the one with the least room bounds the store.
        const uint32_t pixels = std::min({bytes / 3, RoomOf(s0), RoomOf(s1), RoomOf(s2)});
        if (pixels != 0) {
            tamorcap::kernels::SplitTriplets(source, pixels, s2->data + s2->writePos, s1->data + s1->writePos,
                                             s0->data + s0->writePos);
        }
        for (CImageBuffer* p : {s0, s1, s2}) {
            p->writePos += static_cast<int32_t>(pixels);
            p->SignalWaiterLocked(false);
        }
    }
    Unlock();
    for (CImageBuffer* p : slotTable) {
        if (p != nullptr) {
            p->Unlock();
        }
    }
}

void CRawColorImage::MarkAllEnded(bool failed) {
    MarkEnded(failed);
    for (CImageBuffer* p : slotTable) {
        if (p != nullptr) {
            p->MarkEnded(failed);
        }
    }
}

void CRawColorImage::SignalAllWaiters() {
    for (CImageBuffer* p : slotTable) {
        if (p != nullptr) {
            plat::CriticalSectionLock guard(p->lock);
            p->SignalWaiterLocked(true);
        }
    }
}

// ---- Duplex

CRawColorImage_Duplex::~CRawColorImage_Duplex() { CRawColorImage_Duplex::FreePlanesAndFiles(); }

BYTE* CRawColorImage_Duplex::Allocate(int useFiles) {
    inMemory = useFiles == 0 ? 1 : 0;
    const std::string names[3] = {backTempNameA, backTempNameB, backTempNameC};
    if (!MakePlanes(useFiles != 0, names, &backPlaneA, &backPlaneB, &backPlaneC)) {
        return nullptr;
    }
    BYTE* front = CRawColorImage::Allocate(useFiles);
    if (front == nullptr) {
        DeletePlanes(&backPlaneA, &backPlaneB, &backPlaneC);
        return nullptr;
    }
    return front;
}

BOOL CRawColorImage_Duplex::Free() {
    CRawColorImage::Free();
    DeletePlanes(&backPlaneA, &backPlaneB, &backPlaneC);
    slotTable[3] = slotTable[4] = slotTable[5] = nullptr;
    return 1;
}

int32_t CRawColorImage_Duplex::Reset() {
    int32_t result = CRawColorImage::Reset();
    for (CImageBuffer* p : {backPlaneA, backPlaneB, backPlaneC}) {
        if (p != nullptr) {
            result = p->Reset();
        }
    }
    return result;
}

int32_t CRawColorImage_Duplex::ReadAtPlaneA(uint32_t pos, BYTE* d, uint32_t n, uint32_t* e) {
    CImageBuffer* p = readBack ? backPlaneA : planeA;
    return p ? p->ReadAt(pos, d, n, e) : -1;
}
int32_t CRawColorImage_Duplex::ReadPlaneA(BYTE* d, uint32_t n, uint32_t* e) {
    CImageBuffer* p = readBack ? backPlaneA : planeA;
    return p ? p->Read(d, n, e) : -1;
}
int32_t CRawColorImage_Duplex::ReadAtPlaneB(uint32_t pos, BYTE* d, uint32_t n, uint32_t* e) {
    CImageBuffer* p = readBack ? backPlaneB : planeB;
    return p ? p->ReadAt(pos, d, n, e) : -1;
}
int32_t CRawColorImage_Duplex::ReadPlaneB(BYTE* d, uint32_t n, uint32_t* e) {
    CImageBuffer* p = readBack ? backPlaneB : planeB;
    return p ? p->Read(d, n, e) : -1;
}
int32_t CRawColorImage_Duplex::ReadAtPlaneC(uint32_t pos, BYTE* d, uint32_t n, uint32_t* e) {
    CImageBuffer* p = readBack ? backPlaneC : planeC;
    return p ? p->ReadAt(pos, d, n, e) : -1;
}
int32_t CRawColorImage_Duplex::ReadPlaneC(BYTE* d, uint32_t n, uint32_t* e) {
    CImageBuffer* p = readBack ? backPlaneC : planeC;
    return p ? p->Read(d, n, e) : -1;
}

CImageBuffer* CRawColorImage_Duplex::NextInputSlot() {
    if (frontSelected != 0) {
        if (++currentSlot >= 3) {
            currentSlot = 0;
            ++frontLines;
        }
    } else if (++currentSlot >= 6) {
        currentSlot = 3;
        ++backLines;
    }
    return GetSlotPlane(currentSlot);
}

void CRawColorImage_Duplex::SetInputOrder(uint32_t order) {
    CRawColorImage::SetInputOrder(order);
    CImageBuffer* back[3] = {backPlaneA, backPlaneB, backPlaneC};
    const int* o = OrderOf(order);
    for (int i = 0; i < 3; ++i) {
        slotTable[3 + i] = back[o[i]];
    }
}

BOOL CRawColorImage_Duplex::MakeTempFiles(const char* folder) {
    if (inMemory != 0) {
        return 1;
    }
    std::string back[3];
    std::string front[3];
    if (!MakeNames(folder, back)) {
        return 0;
    }
    if (!MakeNames(folder, front)) {
        DeleteFiles(back);
        return 0;
    }
    backTempNameA = back[0];
    backTempNameB = back[1];
    backTempNameC = back[2];
    tempNameA = front[0];
    tempNameB = front[1];
    tempNameC = front[2];
    return 1;
}

BOOL CRawColorImage_Duplex::FreePlanesAndFiles() {
    const bool files = inMemory == 0;
    CRawColorImage_Duplex::Free();
    CRawColorImage::FreePlanesAndFiles();
    if (files) {
        std::string names[3] = {backTempNameA, backTempNameB, backTempNameC};
        DeleteFiles(names);
        backTempNameA.clear();
        backTempNameB.clear();
        backTempNameC.clear();
    }
    return 1;
}

int32_t CRawColorImage_Duplex::ApplyColorOffsets() {
    int32_t base = 0, a = 0, b = 0, c = 0;
    if (colourOffset != nullptr) {
        colourOffset->GetReadOffsets(&base, &a, &b, &c, nullptr);
    }
    const int32_t offsets[3] = {a, b, c};
    CImageBuffer* front[3] = {planeA, planeB, planeC};
    CImageBuffer* back[3] = {backPlaneA, backPlaneB, backPlaneC};
    for (int i = 0; i < 3; ++i) {
        for (CImageBuffer* p : {front[i], back[i]}) {
            if (p != nullptr) {
                plat::CriticalSectionLock guard(p->lock);
                p->readPos = static_cast<uint32_t>(p->lineBytes * offsets[i]);
            }
        }
    }
    scratch[0] = scratch[1] = scratch[2] = 0;
    return 0;
}

uint32_t CRawColorImage_Duplex::SetReadBack(uint32_t flag) { return readBack = flag; }
BYTE* CRawColorImage_Duplex::GetBackPlaneAData() { return backPlaneA ? backPlaneA->GetData() : nullptr; }
BYTE* CRawColorImage_Duplex::GetBackPlaneBData() { return backPlaneB ? backPlaneB->GetData() : nullptr; }
BYTE* CRawColorImage_Duplex::GetBackPlaneCData() { return backPlaneC ? backPlaneC->GetData() : nullptr; }
CImageBuffer* CRawColorImage_Duplex::GetBackPlaneA() { return backPlaneA; }
CImageBuffer* CRawColorImage_Duplex::GetBackPlaneB() { return backPlaneB; }
CImageBuffer* CRawColorImage_Duplex::GetBackPlaneC() { return backPlaneC; }
