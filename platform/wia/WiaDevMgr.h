// The WIA device manager as a client creates it: its class, made by the WIA
// service's local server, and its interface. The service is not part of this
// system: creating the class fails as for a class that is not registered.
#pragma once

#include "platform/com/Com.h"

namespace plat {

// Ids of this model (its own values).
inline constexpr CLSID CLSID_WiaDevMgr = {0x4B564357, 0x4941, 0x4D00, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
inline constexpr IID IID_IWiaDevMgr = {0x4B564357, 0x4941, 0x4D00, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};

// The manager's interface; its device calls are not used here.
class IWiaDevMgr : public IUnknown {};

}  // namespace plat
