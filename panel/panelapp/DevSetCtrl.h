// The device-setting control: loads the current scanner's settings image,
// writes it back on its model's write path, keeps the modified flag the
// dialogs watch, and holds the field accessors of the image.
#pragma once

#include "panel/panelapp/DevSetImage.h"

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

template <class T>
class _tIModFlagObserver {
public:
    virtual ~_tIModFlagObserver() = default;
    virtual void OnChanged(T value) = 0;
};

// The image's modified flag: 0 equals the scanner, 1 changed.
template <class T>
class _tModFlag {
public:
    virtual ~_tModFlag() = default;
    T Get() const { return m_nValue; }
    // Stores a different value and tells the observers.
    void Set(T value) {
        if (value == m_nValue) return;
        m_nValue = value;
        NotifyObservers();
    }
    void NotifyObservers() {
        for (_tIModFlagObserver<T>* o : m_observers) o->OnChanged(m_nValue);
    }
    T m_nValue{};
    std::vector<_tIModFlagObserver<T>*> m_observers;
};

// The current scanner's firmware revision texts the arbitrators fill.
std::string& FirmwareRevisionShort();
std::string& FirmwareRevisionFull();

// The service dump record written beside the driver (little-endian numbers).
inline constexpr size_t kEepromDumpFileSize = 2312;

class CDevSetCtrl {
public:
    CDevSetCtrl() = default;
    virtual ~CDevSetCtrl() = default;

    // 0 loaded, -1 failed (with a message where the failure is the device's).
    int Load();
    // 1 nothing modified, 0 written, -1 device failure, -2 declined.
    int Store(int askFirst);
    int IsModified() const { return m_modFlag.Get(); }
    void MarkModified() { m_modFlag.Set(1); }
    void SetModified(int value) { m_modFlag.Set(value); }
    _tModFlag<int>& ModFlag() { return m_modFlag; }
    // 1 written or no Windows folder, 0 the file cannot be created.
    int DumpImageToFile();
    // The dump of this image into `windowsFolder`'s dump folder.
    int DumpImageTo(const std::string& windowsFolder);
    // The 2312-byte dump record of the image, INQUIRY and VPD data at `time`.
    void BuildDumpRecord(uint8_t* out, int64_t time) const;
    void ResetToDefaults();
    // The factory defaults of the Jorva lower-case family: 1 done, 0 failed.
    int LoadFactoryDefaults(uint16_t handle);
    // The default values of the other families (the image only).
    void ApplyDefaultValues(uint16_t handle);
    int SetDropoutColor(int colour);
    // Settings files (.xqp): 1 written or restored to the scanner, else 0.
    int SaveSettingsFile(QWidget* owner);
    int RestoreSettingsFile(QWidget* owner);
    // The workers by kind: 1 plain, 2 with the multifeed patterns, 3 through
    // the KQV pass-through. 1 done, 0 otherwise (with its message).
    int SaveXqpFile(QWidget* owner);
    int SaveXqpFileWithPatterns(QWidget* owner);
    int SaveXqpFileKqv(QWidget* owner);
    int RestoreXqpFile(QWidget* owner);
    int RestoreXqpFileWithPatterns(QWidget* owner);
    int RestoreXqpFileKqv(QWidget* owner);
    int GetPowerSW();

    // Field accessors of the image: getters never fail; setters return 0,
    // or -1 for a value outside the item's coding (nothing changed).
    int GetDoubleFeed();
    int SetDoubleFeed(int v);
    int GetDoubleFeedMode();
    int SetDoubleFeedMode(int v);
    int GetPrePick();
    int SetPrePick(int v);
    int GetDelFrameADF(int* v);
    int SetDelFrameADF(const int* v);
    int GetDelFrameFB(int* v);
    int SetDelFrameFB(const int* v);
    int GetMFIgnoreMode();
    int SetMFIgnoreMode(int v);
    int GetMFPatternClear();
    int SetMFPatternClear(int v, int keepUnmarked);
    int GetScanButtonVRS();
    int SetScanButtonVRS(int v);
    int GetPickRetry(int entries);
    int SetPickRetry(int index);
    int GetManualTimeout(int entries);
    int SetManualTimeout(int v);
    int GetManualTimeoutTovren(int entries);
    int SetManualTimeoutTovren(int v);
    int GetDropoutColor();
    int GetDropoutColorKind();
    void SetPowerSW(int v);
    int GetFeedMode();
    void SetFeedMode(int v);
    int GetDenseBackgroundEnabled();
    void SetDenseBackgroundEnabled(int v);
    int GetDenseBackgroundLevel();
    void SetDenseBackgroundLevel(int v);
    int GetOverUnderCropLength();
    void SetOverUnderCropLength(int v);
    int GetTabCropPosition();
    void SetTabCropPosition(int v);
    int GetOverscanControl();
    int GetOverscanMode();
    void SetOverscanControl(int mode);
    int GetSensorPosiEnabled(int sensor);
    int SetSensorPosiEnabled(int sensor, int v);
    int GetSensorPosiStart(int sensor);
    int SetSensorPosiStart(int sensor, int v);
    int GetSensorPosiEnd(int sensor);
    int SetSensorPosiEnd(int sensor, int v);
    int GetMFIgnoreRemember();
    int SetMFIgnoreRemember(int v);
    int GetMFIgnore();
    int SetMFIgnore(int v);
    int GetRollerCycleC();
    int SetRollerCycleC(int v);
    int GetRollerCycleD();
    int SetRollerCycleD(int v);
    int GetCleaningTerm();
    void SetCleaningTerm(int v);
    int GetCleaningTermEnabled();
    void SetCleaningTermEnabled(int v);
    int GetAutoCropBoundary();
    int SetAutoCropBoundary(int v);
    int GetPaperProtection();
    void SetPaperProtection(int v);
    int GetPPDetection();
    void SetPPDetection(int v);
    int GetPPDetectionEx(int which);
    void SetPPDetectionEx(int v, int which);
    int GetMaintenanceTermEnabled();
    void SetMaintenanceTermEnabled(int v);
    int GetMaintenanceTerm();
    void SetMaintenanceTerm(int v);
    int GetPickSpeed2();
    int SetPickSpeed2(int v);
    int GetKouchiMode();
    int SetKouchiMode(int v);
    int GetScsiBusWidth();
    int SetScsiBusWidth(int v);
    int GetTatesujiDetection();
    int SetTatesujiDetection(int v);
    int GetTatesujiLevel();
    int SetTatesujiLevel(int v);
    int GetPickPressure();
    void SetPickPressure(int v);
    int GetAlarmB();
    int SetAlarmB(int v);
    int GetStaplePosition();
    void SetStaplePosition(int v);
    int GetStaplePosition2();
    void SetStaplePosition2(int v);
    int GetMultiDropoutColor(int k);
    int SetMultiDropoutColor(int k, int v);
    int SetMultiDropoutColorFlag(int k);
    int GetMultiDropoutLevel(int k);
    int SetMultiDropoutLevel(int k, int v);
    // Items at the same place on every model.
    int GetEndorserOnOff();
    int SetEndorserOnOff(int v);
    int GetEndorserDigitMode();
    int SetEndorserDigitMode(int v);
    int GetEndorserEmptyReset();
    int SetEndorserEmptyReset(int v);
    int GetEndorserInitialCounter();
    int SetEndorserInitialCounter(int v);
    int IsEndorserCounterEdited() const { return (m_bySessionFlags >> 1) & 1; }
    void MarkEndorserCounterEdited() { m_bySessionFlags |= 0x02; }
    int GetFBFine();
    int SetFBFine(int v);
    int GetThinPaper();
    int SetThinPaper(int v);
    int GetAutoCrop();
    int SetAutoCrop(int v);
    int GetAutoCropFrame(int* a, int* b, int* c, int* d);
    int SetAutoCropFrame(int a, int b, int c, int d);
    int GetTatesujijokyo();
    int SetTatesujijokyo(int v);
    int GetSmallPaperMode();
    int SetSmallPaperMode(int v);
    int GetInterface();
    int SetInterface(int v);
    int GetJpegCompression();
    int SetJpegCompression(int v);
    int GetPickSpeed();
    int SetPickSpeed(int v);
    int GetThinPaper2();
    int SetThinPaper2(int v);
    int GetJamDetection();
    int SetJamDetection(int v);
    int GetSkewDetection();
    int SetSkewDetection(int v);
    int GetSkewJamDetection();
    int SetSkewJamDetection(int v);
    int GetColorDetection();
    int SetColorDetection(int v);
    int GetPanelSetting();
    int SetPanelSetting(int v);
    int GetManualFeedMF();
    int SetManualFeedMF(int v);
    int GetRollerCycleA();
    int SetRollerCycleA(int v);
    int GetRollerCycleB();
    int SetRollerCycleB(int v);
    int GetOverscanPlus();
    int SetOverscanPlus(int v);
    int GetAlarm();
    int SetAlarm(int v);
    int GetSelectInprinter();
    int SetSelectInprinter(int v);
    int GetPickSolenoid();
    void SetPickSolenoid(int v);
    int GetPause();
    void SetPause(int v);
    int GetMFMemory();
    void SetMFMemory(int v);
    int GetMultiFeedStop();
    int SetMultiFeedStop(int v);
    int GetMFRetries();
    void SetMFRetries(int v);
    int GetStaple();
    void SetStaple(int v);
    int GetMultiDropout();
    int SetMultiDropout(int v);
    int GetMultiDropoutValue(int k);
    int SetMultiDropoutValue(int k, int v);
    int IsPanelButtonEnabled(int button);
    int SetPanelButtonEnabled(int button, int enabled);
    int GetItemGateBit() const { return (m_vpd[32] >> 6) & 1; }
    int IsImprinterPresent();

    int m_bClearInkLife1 = 0;
    int m_bClearInkLife2 = 0;
    int m_nInitCount = 0;
    uint8_t m_bySessionFlags = 0;
    uint8_t m_inquiry[96] = {};
    uint8_t m_vpd[100] = {};

private:
    _tModFlag<int> m_modFlag;
};

// The program-wide control object.
CDevSetCtrl& TheDevSetCtrl();

// Model tests of the image's layouts (current scanner).
bool IsJorvaGroupDevice();
bool IsVemorDevice();
bool IsGaletDevice();
bool IsDulvaZDevice();
bool IsDulvaDjDevice();
