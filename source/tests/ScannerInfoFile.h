// Names the scanner a test source opens on: the scanner id goes to
// DAT_EXT_SCANNERINFOFILE with an id file of the test's own, so no test
// depends on a vdScanner.id left beside the source.
#pragma once

#include "source/core/CustomVocabulary.h"

#include "platform/testsupport/TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace twtest {

inline TW_UINT16 SetScannerFromIdFile(TW_IDENTITY* origin, TW_UINT16 scannerId,
                                      const std::string& name = "Model Under Test", TW_UINT16 sameScanners = 1) {
    const std::string idFile = plat::test::MakeTempDir() + "/models.id";
    if (!plat::test::WriteFile(idFile, std::to_string(scannerId) + "," + name + "\n")) return TWRC_FAILURE;
    const tagTW_EXT_SCANNERINFO info{scannerId, 0, 0, sameScanners};
    std::vector<char> rec(sizeof info + idFile.size() + 1, 0);
    std::memcpy(rec.data(), &info, sizeof info);
    std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
    return DS_Entry(origin, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data());
}

}  // namespace twtest
