// Export marker of the data source module twsource: the C entry points and
// the classes the settings GUI and the scan engine call across the module
// boundary carry it; everything else in the module stays hidden.
#pragma once

#define TWSOURCE_API __attribute__((visibility("default")))
