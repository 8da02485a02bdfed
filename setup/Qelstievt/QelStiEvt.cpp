// Qelstievt: registers a program with the still-image service as one that
// device events launch, and removes that registration.
#include "platform/base/Errors.h"
#include "platform/base/Text.h"
#include "platform/com/Com.h"
#include "platform/sti/Sti.h"
#include "setup/common/Exports.h"

#include <string>

namespace {

// The text as UTF-16, up to 260 characters.
std::u16string Wide(const char* text) { return plat::Utf8ToUtf16(text ? text : "").substr(0, 260); }

template <class Call>
int WithStillImage(int* error, Call call) {
    const plat::HRESULT init = plat::CoInitializeEx(nullptr, plat::COINIT_APARTMENTTHREADED);
    const bool began = init == plat::S_OK;
    if (init != plat::S_OK && init != plat::S_FALSE && init != plat::RPC_E_CHANGED_MODE) {
        if (error) *error = init;
        return -1;
    }
    plat::IStillImage* sti = nullptr;
    plat::HRESULT hr = StiCreateInstanceW(nullptr, plat::STI_VERSION, &sti, nullptr);
    if (hr == plat::S_OK && sti) {
        hr = call(sti);
        sti->Release();
    }
    if (began || init == plat::S_FALSE) plat::CoUninitialize();
    if (error) *error = plat::SUCCEEDED(hr) ? 0 : hr;
    return plat::SUCCEEDED(hr) ? 0 : -1;
}

}  // namespace

KVR_SETUP_EXPORT int gds_RegisterLaunchAPP(const char* name, const char* commandLine, int* error) {
    const std::u16string n = Wide(name), c = Wide(commandLine);
    return WithStillImage(error, [&](plat::IStillImage* sti) { return sti->RegisterLaunchApplication(n.c_str(), c.c_str()); });
}

KVR_SETUP_EXPORT int gds_UnRegisterLaunchAPP(const char* name, int* error) {
    const std::u16string n = Wide(name);
    return WithStillImage(error, [&](plat::IStillImage* sti) { return sti->UnregisterLaunchApplication(n.c_str()); });
}
