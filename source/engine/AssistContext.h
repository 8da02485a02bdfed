// The per-scan state of an assisted scan: the current raw page kept in a
// temporary file, the variant grid and its step history, and the calls that
// make the unadjusted and variant images of the page through the data
// source's internal file transfers. Every operation returns a Windows error
// code (0 success) and keeps a failure as the assist error.
#pragma once

#include "platform/twain/Twain.h"
#include "source/core/TwsourceApi.h"

#include <cstdint>
#include <string>
#include <vector>

class AssistScanThread;

// The variant request handed to the assisted pipeline (zeroed, 216 bytes).
struct AS_OUTPUTIMAGE {
    int32_t centreValue1;
    int32_t centreValue2;
    int32_t count;          // variants requested
    int32_t includeCentre;  // 1: the steps start again from the page's own settings
    int32_t offsets[25][2]; // (x, y) per requested variant, in steps
};
static_assert(sizeof(AS_OUTPUTIMAGE) == 216);

// One entry of a variant's capability value list (custom ext info 0x880A).
#pragma pack(push, 2)
struct AssistValueEntry {
    TW_UINT16 capId;
    TW_UINT16 reserved1;
    TW_UINT16 reserved2;
    union {
        TW_UINT16 value;
        TW_FIX32 fix32;
    };
};
#pragma pack(pop)
static_assert(sizeof(AssistValueEntry) == 10);

// Custom extended-information ids of the assisted images.
inline constexpr TW_UINT16 kExtInfoBlankMark = 0x8801;
inline constexpr TW_UINT16 kExtInfoAssistValue1 = 0x8803;
inline constexpr TW_UINT16 kExtInfoAssistValue2 = 0x8804;
inline constexpr TW_UINT16 kExtInfoAssistValues = 0x880A;

// What the context needs of the data source. The product's form forwards to
// the data-source object and its scan engine.
class TWSOURCE_API AssistSourcePort {
public:
    virtual ~AssistSourcePort() = default;
    // Queues the page files for the assisted pipeline (kind 1 unadjusted, 3
    // variants). extInfo is a copy that the call takes over. false on failure.
    virtual bool PrepareImageFromFile(int kind, const AS_OUTPUTIMAGE& request, const char* pagePath,
                                      const TW_IMAGEINFO& imageInfo, TW_EXTIMAGEINFO* extInfo,
                                      const uint32_t pageValues[3]) = 0;
    // Queues the accepted page as an output page (extInfo taken over).
    virtual bool SaveAssistImageFromFile(const char* pagePath, const TW_PENDINGXFERS& pending,
                                         const TW_IMAGEINFO& imageInfo, TW_EXTIMAGEINFO* extInfo,
                                         const uint32_t pageValues[3], uint32_t value1, uint32_t value2) = 0;
    // Queues the page as the last page after an error (extInfo taken over).
    virtual bool AddLastPageForAssistError(const char* pagePath, const TW_IMAGEINFO& imageInfo,
                                           TW_EXTIMAGEINFO* extInfo, const uint32_t pageValues[3]) = 0;
    virtual void SetAssistStep(TW_UINT16 capId, TW_UINT16 value) = 0;
    // The internal transfer of the next assisted image: TWAIN return codes,
    // the condition code in *cc on failure.
    virtual TW_UINT16 InternalSetupFileXfer(const char* path, TW_UINT16 format, TW_UINT16* cc) = 0;
    virtual TW_UINT16 InternalImageFileXfer(TW_UINT16* cc) = 0;
    virtual TW_UINT16 InternalImageInfo(TW_IMAGEINFO* info, TW_UINT16* cc) = 0;
    // Fills a record of the ids the caller set; the record stays the caller's.
    virtual TW_UINT16 InternalExtImageInfo(TW_EXTIMAGEINFO* info, TW_UINT16* cc) = 0;
    virtual TW_UINT16 InternalPendingXfers(TW_PENDINGXFERS* pending, TW_UINT16* cc) = 0;
    // Capabilities (one-values). Windows errors; 50 for a missing capability.
    virtual uint32_t GetCapValue(TW_UINT16 capId, uint32_t* value) = 0;
    // The item type of the capability's current container (0 when missing;
    // the error in *error).
    virtual TW_UINT16 GetCapItemType(TW_UINT16 capId, uint32_t* error) = 0;
    virtual uint32_t SetCapValue(TW_UINT16 capId, uint32_t value) = 0;
    virtual uint32_t SetCapFix32(TW_UINT16 capId, TW_FIX32 value) = 0;
    virtual int GetDsType() = 0;
    // Setting documents of the source (Windows errors).
    virtual uint32_t SaveCustomData(const char* path) = 0;
    virtual uint32_t RestoreCustomData(const char* path) = 0;
    virtual uint32_t GetParentWindow() = 0;
    // Clears the assisted-window handle and its bring-to-front flag.
    virtual void ClearAssistWindow() = 0;
    // Keeps the window program's window handle and the value beside it
    // (value ignored when keepValue is false) and brings the window to the
    // front when an activation came before the window was known.
    virtual void StoreAssistWindow(uint32_t window, uint32_t value, bool keepValue) = 0;
    // Asks the settings GUI to connect the thread's profile signals.
    virtual bool ConnectGui(AssistScanThread* thread) = 0;
    virtual int GetLanguage() = 0;
    // The installation folder that holds the window program.
    virtual std::string InstallFolder() = 0;
};

// A TWAIN return and condition code as a Windows error (0 for success).
TWSOURCE_API uint32_t TwainResultToWindowsError(TW_UINT16 rc, TW_UINT16 cc);
// The step width of a capability at a level (1-5).
TWSOURCE_API int AssistStepValue(int level, TW_UINT16 capId);

class TWSOURCE_API AssistContext {
public:
    struct HistoryEntry {
        int type, variant, movedVariant, tab, level;
    };
    struct StepReply {
        int type, variant, movedVariant, tab, level;
        bool more;
    };

    AssistContext() = default;
    ~AssistContext();
    AssistContext(const AssistContext&) = delete;
    AssistContext& operator=(const AssistContext&) = delete;

    // Sets the defaults and makes the 13 temporary files in tempFolder (the
    // user's temporary folder when empty).
    uint32_t Init(AssistSourcePort* port, const std::string& tempFolder = {});
    // Keeps the raw page in the first page file; takes over extInfo.
    uint32_t StorePage(uint32_t bytes, const void* data, const TW_IMAGEINFO& imageInfo, TW_EXTIMAGEINFO* extInfo,
                       TW_UINT16 pendingCount, TW_UINT32 pendingEoj, const uint32_t pageValues[3]);
    uint32_t SelectStep(int type, int variant, int movedVariant, int tab, int level, int* kind, bool* adjustable);
    uint32_t GetStepImage(int index, std::string* path, uint32_t* value1, uint32_t* value2);
    uint32_t AcceptPage(bool* lastPage);
    uint32_t StepHistory(int direction, StepReply* reply);
    uint32_t EndHistory();
    uint32_t ApplyStepSettings();
    uint32_t SaveCustomData();
    uint32_t RestoreCustomData();
    uint32_t QueueLastPageAfterError();
    uint32_t GetParentWindow(uint32_t* window);
    void Cleanup();

    uint32_t Fail(uint32_t error);
    uint32_t assistError = 0;
    bool lastPageMark = false;
    bool blankMark = false;
    bool separatorMark = false;
    bool HasPage() const { return !pagePath.empty(); }
    const std::vector<std::string>& TempFiles() const { return tempFiles; }
    const std::vector<HistoryEntry>& History() const { return history; }
    int HistoryStart() const { return historyStart; }
    int PendingVariants() const { return pendingVariants; }
    // Fills the variant request of the last step.
    void BuildOutputImage(AS_OUTPUTIMAGE* out) const;

private:
    int VariantCount() const { return kind == 4 ? 3 : 9; }
    int CentreIndex() const { return kind == 4 ? 1 : 4; }
    void VariantOffset(int index, int* x, int* y) const;
    uint32_t PrepareUnadjustedImage();
    uint32_t FetchProcessedImage(const std::string& path, int variant);
    uint32_t DetermineKind(int side, int* outKind);
    uint32_t DetermineAdjustable();
    void SwapVariants(int a, int b);
    void MoveValueLists(int chosen);
    void ResetKind2Steps();
    void SendLevelSteps();
    void FreeExtInfo();
    void PushHistory(const HistoryEntry& entry);
    TW_EXTIMAGEINFO* CopyPageExtInfo();

    AssistSourcePort* port = nullptr;
    std::string pagePath;
    TW_IMAGEINFO imageInfo{};
    TW_EXTIMAGEINFO* extInfo = nullptr;
    TW_PENDINGXFERS pending{};
    uint32_t pageValues[3] = {};
    int centreX = 0, centreY = 0;
    int side = 0;
    bool adjustable[2] = {true, true};
    std::vector<AssistValueEntry> valueLists[9][2];
    bool individual = false;
    int kinds[2] = {};
    uint32_t cameraSide = 0;
    bool cameraSideKnown = false;
    std::vector<std::string> tempFiles;  // KVT, KVL x2, KVA x9, KVO
    std::string variantFiles[9];         // the KVA files, swapped with their variants
    bool lastPage = false;
    int stepType = 0, stepVariant = 4, stepTab = 0, stepLevel = 3;
    int kind = 0;
    std::vector<HistoryEntry> history;
    int historyPos = -1;
    int historyStart = 0;
    bool inHistory = false;
    int pendingVariants = 0;
    bool firstPage = true;
    bool prepared = false;
    uint32_t variantValues[9][2] = {};
};
