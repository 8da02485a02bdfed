// What the converter uses of the device's initialisation, tuning file, scan
// set-up, page transfer and calibration. These are the forms in use until
// those stages are built: device initialisation reads the device's identity
// and EEPROM image of a device whose firmware runs (a device that only runs
// its loader needs a firmware download, which is not offered yet: E_FAIL);
// a scan set-up, a page start, an image read and the RGB optical adjustment
// are not offered yet and answer E_NOTIMPL, which the converter reports as a
// failed command.
#include "minidriver/zimrasti/ScsiConverter.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"

#include <cstring>

namespace zimrasti {

std::string SystemDirectory() {
    // The system directory is machine state: it lives under the state root.
    return plat::StateFolder("System32");
}

std::string TuningFilePath(uint32_t modelId) {
    return plat::JoinPath(SystemDirectory(), modelId == kModelPirnoA ? "PirnoAMiniDrv.ini" : "ZimraMiniDrv.ini");
}

void ReadTuningFile(CScsiConverter&) {
    // No tuning value is used yet: the defaults hold.
}

HRESULT InitDevice(CScsiConverter& conv) {
    CZorqQuasorFirmCommand& f = conv.firm;
    uint8_t s[2] = {};
    if (HRESULT hr = f.ReadStatus(s, 2); hr != 0) return hr < 0 ? hr : plat::E_FAIL;
    f.busPower = s[0] & 1;
    if (!(s[0] & 0x10)) return plat::E_FAIL;
    uint8_t info[32];
    if (HRESULT hr = f.ReadDeviceInfo(info); hr != 0) return hr < 0 ? hr : plat::E_FAIL;
    std::memcpy(f.productName, info + 8, 8);
    std::memset(f.productName + 8, ' ', 8);
    f.productName[16] = 0;
    if (HRESULT hr = f.ReadEepromImage(conv.eepromImage); hr != 0) return hr < 0 ? hr : plat::E_FAIL;
    return plat::S_OK;
}

HRESULT WriteEepromImage(CScsiConverter& conv, uint8_t start, uint8_t count, const uint8_t* bytes) {
    if (!bytes && count) return plat::E_INVALIDARG;
    if (start + count > 256) return plat::E_INVALIDARG;
    HRESULT hr = conv.firm.WriteEepromBytes(start, bytes, count);
    if (hr == 0 && count) std::memcpy(conv.eepromImage + start, bytes, count);
    return hr;
}

HRESULT SetupScanFromWindow(CScsiConverter&) { return plat::E_NOTIMPL; }
HRESULT StartPage(CScsiConverter&) { return plat::E_NOTIMPL; }
HRESULT ReadImage(CScsiConverter&, uint8_t*, uint32_t, uint32_t*) { return plat::E_NOTIMPL; }
HRESULT ReadPixelSize(CScsiConverter&, uint8_t*, uint32_t, uint32_t*) { return plat::E_NOTIMPL; }
void CancelPage(CScsiConverter&) {
    // No page is ever started yet, so there is none to cancel.
}
HRESULT AdjustRgbOptical(CScsiConverter&) { return plat::E_NOTIMPL; }

}  // namespace zimrasti
