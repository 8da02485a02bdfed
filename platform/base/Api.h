// Export marker of the platform layer's shared libraries.
#pragma once

#define PLAT_API __attribute__((visibility("default")))
