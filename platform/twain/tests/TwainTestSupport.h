// Helpers shared by the manager and twainapp tests: an application identity
// that talks to the manager, and the test source folder.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/twain/DsmEntry.h"
#include "platform/twain/Twain.h"

namespace twtest {

// Points the manager at the folder that holds only the test double.
inline void UseTestSources() { ::setenv("KORVANE_TWAIN_SOURCES", KORVANE_TWAIN_TEST_SOURCES, 1); }

// One application as the manager sees it.
struct App {
  TW_IDENTITY id{};

  explicit App(const char* name = "Test App") {
    id.ProtocolMajor = 2;
    id.ProtocolMinor = 4;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(id.ProductName, name);
  }
  TW_UINT16 Dsm(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_IDENTITY* dest = nullptr, TW_UINT32 dg = DG_CONTROL) {
    return DSM_Entry(&id, dest, dg, dat, msg, data);
  }
  // The manager's condition code for this application (reading clears it).
  TW_UINT16 Status() {
    TW_STATUS s{};
    s.ConditionCode = 0xFFFF;
    DSM_Entry(&id, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &s);
    return s.ConditionCode;
  }
  TW_UINT16 OpenDsm() { return Dsm(DAT_PARENT, MSG_OPENDSM, nullptr); }
  TW_UINT16 CloseDsm() { return Dsm(DAT_PARENT, MSG_CLOSEDSM, nullptr); }
  // The first listed source, opened. Its identity is in `source`.
  TW_UINT16 OpenFirst(TW_IDENTITY& source) {
    TW_UINT16 rc = Dsm(DAT_IDENTITY, MSG_GETFIRST, &source);
    if (rc != TWRC_SUCCESS) return rc;
    return Dsm(DAT_IDENTITY, MSG_OPENDS, &source);
  }
};

}  // namespace twtest
