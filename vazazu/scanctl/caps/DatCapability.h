// DG_CONTROL/DAT_CAPABILITY of scanctl: every triplet goes to the support
// library's capability objects; around that call the source refuses or
// rewrites a few requests (model gates, container checks, aliases), corrects
// a few answers, carries set values into the records, and answers
// MSG_RESETALL itself.
#pragma once

#include "platform/base/Types.h"

struct TripletRecord;

// The DAT_CAPABILITY handler; returns the TWRC_ code and leaves the condition code.
WORD DatCapability(TripletRecord& triplet);
// MSG_RESETALL: resets every capability of the model and re-derives the records.
void ResetAllCapabilities();
// Re-derives the record fields of one capability after the library reset it;
// 1 with TWCC_BADVALUE in the CAP_XFERCOUNT case, else 0.
int ResetCapability(WORD cap);

// Module values the capability negotiation keeps.
struct CapabilityNegotiationState {
    DWORD ComplianceLevel = 0x6B;  // bit 0: strict MSG_RESET; 0x6B at MSG_OPENDS
    WORD OverscanRequest = 0;      // ICAP_EXT_OVERSCAN asked for overscan
    WORD AutoBorderDetection = 0;  // ICAP_AUTOMATICBORDERDETECTION
    WORD PaperLoaded = 0;          // the last measured paper-loaded state
    DWORD ImageQualityCheck = 0;   // ICAP_EXT_RQMX_CHECK
    WORD FileFormat = 0;           // ICAP_IMAGEFILEFORMAT after a reset
};
CapabilityNegotiationState& CapNegotiation();
