// The TWAIN vocabulary: types, records, protocol constants, capability ids and
// capability values. Include this one header.
#pragma once

#include "platform/twain/TwainTypes.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainCapabilities.h"
#include "platform/twain/TwainValues.h"
