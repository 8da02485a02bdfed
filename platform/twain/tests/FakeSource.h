// The test double of a data source (FakeSource.so) and the custom triplets
// through which the tests look into it. Fixed, documented behaviour:
// - DAT_IDENTITY/MSG_GET answers ProductName "Fake Scanner" (or the value of
//   the environment variable FAKE_SOURCE_NAME), a TWAIN 2 source (DF_DS2) of
//   DG_CONTROL and DG_IMAGE.
// - DAT_ENTRYPOINT/MSG_SET (state 3) records the manager's entry points.
// - MSG_OPENDS/MSG_CLOSEDS, DAT_STATUS, DAT_USERINTERFACE, DAT_PENDINGXFERS,
//   DAT_IMAGEINFO and DAT_IMAGENATIVEXFER as a TWAIN source does, with one
//   connection per application Id.
// - MSG_ENABLEDS tells the application MSG_XFERREADY through the manager and
//   then hands out FakeSourcePages() pages of kFakePageWidth x kFakePageHeight
//   24-bit DIBs, page n filled with the byte n; the environment variable
//   FAKE_SOURCE_FAIL_ENABLE=<code> makes MSG_ENABLEDS fail with that
//   condition code instead.
// - DAT_CAPABILITY knows CAP_XFERCOUNT (INT16, -1), ICAP_XFERMECH (UINT16, 0),
//   ICAP_XRESOLUTION (FIX32, 200) and CAP_SUPPORTEDCAPS (array of the three);
//   any other capability fails with TWCC_CAPUNSUPPORTED.
#pragma once

#include "platform/twain/Twain.h"

// DG_CONTROL / kDatFakeInfo / MSG_GET -> FakeSourceInfo.
inline constexpr TW_UINT16 kDatFakeInfo = 0x8101;
// DG_CONTROL / kDatFakeNotify / MSG_SET with a TW_UINT16 message: the source
// sends that message to its application through the manager (DAT_NULL) and
// returns the manager's answer.
inline constexpr TW_UINT16 kDatFakeNotify = 0x8102;

inline constexpr TW_INT32 kFakePageWidth = 8;
inline constexpr TW_INT32 kFakePageHeight = 4;
inline constexpr int kFakeDefaultPages = 2;

struct FakeSourceInfo {
  TW_UINT32 entryPointSets;  // DAT_ENTRYPOINT/MSG_SET calls so far (process-wide)
  TW_ENTRYPOINT entryPoint;  // the last one given
  TW_UINT32 sourceId;        // the Id this connection was opened with
  TW_UINT32 appId;           // the application identity of this connection
  TW_UINT32 state;           // the connection's TWAIN state
};
