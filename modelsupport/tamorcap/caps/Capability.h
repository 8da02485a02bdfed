// CCapability: the base of every capability class of the support library,
// the capability-id registry and the supported-capability check. There is
// one static object per capability class; the objects live as long as the
// library and are reached by capability id.
#pragma once

#include "platform/base/Types.h"
#include "platform/twain/TwainTypes.h"

namespace tamorcap {

class CCapability {
public:
    // `readOnly` classes refuse MSG_SET and MSG_RESET and answer
    // MSG_QUERYSUPPORT with get operations only.
    CCapability(TW_UINT16 capId, TW_UINT16 itemType, bool readOnly = false)
        : capId_(capId), itemType_(itemType), readOnly_(readOnly) {}
    virtual ~CCapability() = default;
    CCapability(const CCapability&) = delete;
    CCapability& operator=(const CCapability&) = delete;

    // Answers one TWAIN message; the result and condition codes are left in
    // the library's globals, and the result code is returned as well.
    virtual TW_UINT16 Dispatch(TW_UINT16 msg, TW_CAPABILITY* cap);
    // Restores the reset state; builds the answer into `cap` when not null.
    virtual void Reset(TW_CAPABILITY* cap) = 0;
    // Applies an application's MSG_SET container: 0 accepted, 1 container
    // form not accepted, 2 value not accepted or coerced.
    virtual TW_UINT16 Set(TW_CAPABILITY* cap) = 0;
    // The current value in the library's native form.
    virtual void GetSettingData(void*) {}
    // Sets the current value from scanctl.
    virtual int SetUpdatingData(const void*) { return 0; }
    // Sets the current value and makes it the default and reset value.
    virtual void InitCapability(const void*) {}
    virtual int CheckSetCaps() { return 0; }
    // 1 when the value is allowed now; *isCurrent 1 when it is also current.
    virtual int CheckItemExist(const void*, int*) { return 0; }
    // 1 when an application restricted the allowed values.
    virtual int GetLimitationMode() { return 0; }
    virtual int Escape(int, void*) { return 1; }

    // The protocol version of the application of the current dispatch.
    void SetProtocolVersion(TW_UINT16 major, TW_UINT16 minor) {
        protocolMajor_ = major;
        protocolMinor_ = minor;
    }
    TW_UINT16 CapId() const { return capId_; }

protected:
    // Builds the answer of MSG_GET, MSG_GETCURRENT or MSG_GETDEFAULT.
    virtual void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) = 0;
    // The condition code that refuses `msg` before anything else (model
    // lacks the feature, no value data, feeder off ...); 0 lets it through.
    virtual TW_UINT16 Gate(TW_UINT16) const { return 0; }
    // The TWQC mask answered to MSG_QUERYSUPPORT.
    virtual TW_INT32 QuerySupport() const;
    // Turns Set's result into the library's result and condition codes:
    // 2 TWRC_CHECKSTATUS/TWCC_BADVALUE, 1 TWRC_FAILURE/TWCC_CAPBADOPERATION.
    virtual void AnswerSetResult(TW_UINT16 result);

    TW_UINT16 capId_;
    TW_UINT16 itemType_;
    bool readOnly_;
    TW_UINT16 protocolMajor_ = 0;
    TW_UINT16 protocolMinor_ = 0;
};

// The object of a capability id; null for ids without one.
CCapability* FindCapabilityObject(TW_UINT16 capId);

// Custom ids (0x8000 and above) and the ids of the model's supported and
// extra lists.
bool IsCapabilitySupported(TW_UINT16 capId);

// The fixed reset order of CAP_ResetAll, ended by 0xFFFF.
const WORD* ResetOrder();

// The current ICAP_UNITS (TWUN_INCHES without a units object).
TW_UINT16 CurrentUnits();

// True once CAP_GetScannerTablePtr has selected a model.
bool ModelChosen();

// The current value of CAP_FEEDERENABLED (true without its object: a
// sheet-fed model feeds).
bool FeederEnabled();

// Resets the capability without a container; nothing without an object.
void ResetCapability(TW_UINT16 capId);
// Hands `value` to the capability's SetUpdatingData; nothing without an object.
void UpdateCapability(TW_UINT16 capId, const void* value);

}  // namespace tamorcap
