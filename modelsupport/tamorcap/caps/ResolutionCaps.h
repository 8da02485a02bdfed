// ICAP_XRESOLUTION / ICAP_YRESOLUTION and the native resolutions. The
// resolution of a model is a continuous range or a fixed list (decided at
// InitCapability from the current model); in range mode an application can
// restrict it to a list of its own. Values are dots per inch, as doubles.
#pragma once

#include "modelsupport/tamorcap/caps/CapContainers.h"
#include "modelsupport/tamorcap/caps/Capability.h"
#include "modelsupport/tamorcap/caps/ModelLists.h"

namespace tamorcap {

class CResolutionCapability : public CCapability {
public:
    explicit CResolutionCapability(Axis axis);
    ~CResolutionCapability() override;

    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
    // double: the current resolution.
    void GetSettingData(void* out) override;
    // double*: see the definition.
    int SetUpdatingData(const void* in) override;
    // double* or null (the model default resolution).
    void InitCapability(const void* in) override;
    // u16* dpi.
    int CheckItemExist(const void* value, int* isCurrent) override;
    int GetLimitationMode() override { return static_cast<int>(limited_); }

    // The resolution exports.
    void StepList(int steps, WORD* value) const;
    WORD CurrentDpi() const { return static_cast<WORD>(CurrentValue()); }
    void RangeLimits(WORD* min, WORD* max, WORD* step) const;
    void AdjustListCount(int delta);

    double CurrentValue() const;
    bool RangeMode() const { return rangeMode_; }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override;

private:
    // The scaling capability of the axis presents and sets this object's
    // values directly.
    friend class CIcapScaling;

    // The items, header and count of the list in force: the restricted list
    // in range mode when there is one, else the model list.
    const double* ListItems() const;
    bool HasList() const { return !rangeMode_ || restricted_ != nullptr; }
    void FreeRestricted();
    // Whether X answers in the application's units (compliance bit 0x04).
    bool ConvertsUnits() const;
    TW_UINT16 SetEnumeration(TW_CAPABILITY* cap);
    TW_UINT16 SetOneValue(TW_CAPABILITY* cap);
    // An application's value in its units, as dpi; false for a unit that
    // cannot be converted.
    bool ToDpi(double value, TW_UINT16 unit, double* dpi) const;
    bool InModelRange(double dpi) const;
    void RecomputeScaling();
    void LoadModelList();

    Axis axis_;
    bool rangeMode_ = false;
    DoubleListData modelList_{};
    DoubleListData fullList_{};
    EnumHeader active_{};
    EnumHeader reset_{};
    DoubleRange range_{};
    DoubleRange modelRange_{};
    double* restricted_ = nullptr;  // application's list in range mode
    void* restrictedHandle_ = nullptr;
    int32_t intResolution_ = 0;
    DWORD limited_ = 0;
};

// ICAP_XNATIVERESOLUTION / ICAP_YNATIVERESOLUTION: read-only.
class CNativeResolutionCapability : public CCapability {
public:
    explicit CNativeResolutionCapability(Axis axis);
    void Reset(TW_CAPABILITY*) override {}
    TW_UINT16 Set(TW_CAPABILITY*) override { return 1; }
    void GetSettingData(void* out) override;
    int SetUpdatingData(const void* in) override;
    void InitCapability(const void* in) override;

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override;

private:
    WORD current_;
    WORD default_;
};

// The resolution object of ICAP_XRESOLUTION or ICAP_YRESOLUTION; null for
// any other id.
CResolutionCapability* ResolutionCap(TW_UINT16 capId);

// Recomputes the scaling range of the axis from its resolution (compliance
// bit 0x01), without an answer container.
void RecomputeScalingRange(Axis axis);

}  // namespace tamorcap
