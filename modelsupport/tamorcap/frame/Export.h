// Export marker of the support library's C entry points: every SC_* and
// CAP_* function keeps its name and default visibility.
#pragma once

#define TAMORCAP_EXPORT extern "C" __attribute__((visibility("default")))
