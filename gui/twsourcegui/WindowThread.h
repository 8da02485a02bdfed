// The GUI's operations carried over to its own window thread (platform/ui
// Widgets.h): f runs there, the caller waits and gets its result.
#pragma once

#include "platform/ui/Widgets.h"

#include <type_traits>

namespace twsourcegui {

template <class F>
auto OnWindowThread(F&& f) -> decltype(f()) {
    using Result = decltype(f());
    if constexpr (std::is_void_v<Result>) {
        plat::CallOnOwnWidgetThread(f);
    } else {
        Result result{};
        plat::CallOnOwnWidgetThread([&] { result = f(); });
        return result;
    }
}

}  // namespace twsourcegui
