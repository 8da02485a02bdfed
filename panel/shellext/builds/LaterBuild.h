// What a later model build of the shell extension brings of its own: its
// model table and the capability table beside it, and the device-type sets
// and sizes of its commands and setting image. The build's profile points
// to it; an earlier build has none.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>

namespace shellext {

struct ModelTableRow;
struct DeviceCapabilityRow;

// The build whose forms of the Device Set operations a later build has
// (trivopanel and jorvapanel have those of sotekpanel).
enum class LaterFamily : int { kQuarn, kPirno, kRasko, kResma, kSotek, kUlmar };

struct LaterBuild {
    LaterFamily family;
    const char* tableName;       // the build whose model table it carries
    int diagnosticKinds;         // RunDiagnosticCommand serves kinds 1..n
    size_t diagnosticBuffer;     // the parameter list's room: name and data
    size_t settingImageSize;     // the Device Set page's setting image
    uint32_t newerTypes;         // the newer device types of the Device Set page
    uint32_t inkTypes;           // the types whose imprinter ink level is read
    uint32_t setting3PassTypes;  // WriteSettingBlock3 passes these without writing
    WORD highestType;            // the highest type the write blocks have a rule for
    bool diagnosisLibrary;       // the Diagnosis page may use the outside diagnosis library
};

// The later builds' descriptions, by build name.
extern const LaterBuild kLaterQuarn, kLaterPirno, kLaterRasko, kLaterResma, kLaterSotek, kLaterTrivo, kLaterJorva,
    kLaterUlmar;

// The later build the module runs as; null in an earlier build.
const LaterBuild* TheLaterBuild();

// The model table of a later build (rows ending with a row of kind 0) and
// its capability table, one row per model row and an all-zero row after
// the last.
const ModelTableRow* LaterModelTable(const LaterBuild& build);
const DeviceCapabilityRow* LaterCapabilityTable(const LaterBuild& build);

// Whether a product name (ANSI) begins with one of the two type-12
// product-name prefixes whose sheets get no Device Set page.
bool IsDeviceSetlessProduct(const char* product);

// The About page's file list of a later build (by build name): whether the
// build has a list of its own, whether the port name decides the interface
// for a device type (else the model's capability row), and the mini
// driver's file for a type and interface ("%s" stands for the system folder).
bool LaterListsOwnDriverFiles(const char* build);
bool LaterPortDecidesInterface(const char* build, WORD type);
const char* LaterMiniDriverFileFormat(const char* build, WORD type, bool usb);

}  // namespace shellext
