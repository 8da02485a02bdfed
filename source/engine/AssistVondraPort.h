// The assisted-scan context's view of a real data-source object and its
// scan engine.
#pragma once

#include "source/engine/AssistContext.h"

// Declares the adapter through which the assisted-scan context, knowing only the AssistSourcePort
// interface, reaches a real data source and its engine. Pages, transfers, capabilities, settings
// files and window handles all pass through it, and it keeps no scan state of its own beyond two
// pointers.
class CTWAINDS_Vondra;
class CScanEngine;

class TWSOURCE_API VondraAssistPort : public AssistSourcePort {
public:
    explicit VondraAssistPort(CTWAINDS_Vondra* source);

    bool PrepareImageFromFile(int kind, const AS_OUTPUTIMAGE& request, const char* pagePath,
                              const TW_IMAGEINFO& imageInfo, TW_EXTIMAGEINFO* extInfo,
                              const uint32_t pageValues[3]) override;
    // Takes extInfo over, as the other two page methods do: it goes to the queue or is cleared.
    bool SaveAssistImageFromFile(const char* pagePath, const TW_PENDINGXFERS& pending, const TW_IMAGEINFO& imageInfo,
                                 TW_EXTIMAGEINFO* extInfo, const uint32_t pageValues[3], uint32_t value1,
                                 uint32_t value2) override;
    bool AddLastPageForAssistError(const char* pagePath, const TW_IMAGEINFO& imageInfo, TW_EXTIMAGEINFO* extInfo,
                                   const uint32_t pageValues[3]) override;
    void SetAssistStep(TW_UINT16 capId, TW_UINT16 value) override;
    TW_UINT16 InternalSetupFileXfer(const char* path, TW_UINT16 format, TW_UINT16* cc) override;
    TW_UINT16 InternalImageFileXfer(TW_UINT16* cc) override;
    TW_UINT16 InternalImageInfo(TW_IMAGEINFO* info, TW_UINT16* cc) override;
    TW_UINT16 InternalExtImageInfo(TW_EXTIMAGEINFO* info, TW_UINT16* cc) override;
    TW_UINT16 InternalPendingXfers(TW_PENDINGXFERS* pending, TW_UINT16* cc) override;
    // Fixed-point values lose their fraction here; SetCapFix32 is the way to set one with its
    // fraction.
    uint32_t GetCapValue(TW_UINT16 capId, uint32_t* value) override;
    TW_UINT16 GetCapItemType(TW_UINT16 capId, uint32_t* error) override;
    uint32_t SetCapValue(TW_UINT16 capId, uint32_t value) override;
    uint32_t SetCapFix32(TW_UINT16 capId, TW_FIX32 value) override;
    int GetDsType() override;
    uint32_t SaveCustomData(const char* path) override;
    uint32_t RestoreCustomData(const char* path) override;
    uint32_t GetParentWindow() override;
    void ClearAssistWindow() override;
    // With keepValue, a nonzero window also uses up an activation that was waiting for it.
    void StoreAssistWindow(uint32_t window, uint32_t value, bool keepValue) override;
    bool ConnectGui(AssistScanThread* thread) override;
    int GetLanguage() override;
    std::string InstallFolder() override;

private:
    // MSG_SET of a one-value of type on capId: a Windows error.
    uint32_t SetOneValue(TW_UINT16 capId, TW_UINT16 type, uint32_t item);
    // Not owned: the source must outlive the port.
    CTWAINDS_Vondra* source;
    // Taken from the source at construction and not refreshed; null when there was no source.
    CScanEngine* engine;
};
