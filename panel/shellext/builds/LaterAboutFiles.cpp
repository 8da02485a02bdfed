// The driver files the About page lists in the later builds: each build's
// mini driver by device type and interface, and the device types whose
// interface the port name decides.
#include "panel/shellext/builds/LaterBuild.h"

#include <cstring>
#include <initializer_list>

namespace shellext {
namespace later_about {

// An initializer_list only refers to its elements. They last here because the namespace-scope
// table is initialised in place; a row assigned later from a local braced list would dangle. The
// USB file stands before the SCSI one.
struct MiniDriverRowLater {
    std::initializer_list<WORD> types;
    const char* usb;
    const char* scsi;
};

struct BuildMiniDrivers {
    const char* build;
    std::initializer_list<WORD> portTypes;
    std::initializer_list<MiniDriverRowLater> rows;
};

// Each type in a build's port list also has a driver row. One added to the port list alone would
// get the general file names. quarnpanel has no entry, so it counts as having no list of its own.
const BuildMiniDrivers kLaterMiniDrivers[] = {
    {"pirnopanel",
     {13, 14, 15, 16, 17, 18},
     {{{13, 14, 16, 17}, "%s/pirnocapu-x64.dll", "%s/KVRSCMUSD-x64.DLL"},
      {{15, 18}, "%s/KVRZAUSB.DLL", "%s/KVRSCMUSD.DLL"}}},
    {"raskopanel",
     {13, 14, 15, 16},
     {{{13, 14}, "%s/KVRFEUSB-x64.DLL", "%s/KVRSCMUSD-x64.DLL"},
      {{15}, "%s/KVRZAUSB.DLL", "%s/KVRSCMUSD.DLL"},
      {{16}, "%s/raskocapu-x64.dll", "%s/raskocap-x64.dll"}}},
    {"resmapanel",
     {13, 14, 15, 16},
     {{{13, 14, 16}, "%s/resmacapu-x64.dll", "%s/resmacap-x64.dll"},
      {{15}, "%s/KVRZAUSB.DLL", "%s/KVRSCMUSD.DLL"}}},
    {"sotekpanel",
     {13, 14, 15},
     {{{13, 14}, "%s/KVRFEUSB-x64.DLL", "%s/KVRSCMUSD-x64.DLL"},
      {{15}, "%s/sotekcapu-x64.dll", "%s/KVRSCMUSD.DLL"}}},
    {"trivopanel",
     {13, 14, 15},
     {{{13, 14}, "%s/KVRFEUSB-x64.DLL", "%s/KVRSCMUSD-x64.DLL"},
      {{15}, "%s/trivocapu-x64.dll", "%s/trivocap-x64.dll"}}},
    {"jorvapanel",
     {13, 14, 15},
     {{{13, 14}, "%s/KVRFEUSB-x64.DLL", "%s/KVRSCMUSD-x64.DLL"},
      {{15}, "%s/jorvacapu-x64.dll", "%s/jorvacap-x64.dll"}}},
    {"ulmarpanel", {13, 14}, {{{13, 14}, "%s/ulmarcapu-x64.dll", "%s/ulmarcap-x64.dll"}}},
};

bool HasTypeLater(std::initializer_list<WORD> types, WORD type) {
    for (WORD t : types)
        if (t == type) return true;
    return false;
}

// A null or unlisted name gives null; otherwise the result points into the static table.
const BuildMiniDrivers* FindBuildLater(const char* build) {
    for (const BuildMiniDrivers& b : kLaterMiniDrivers)
        if (build && std::strcmp(b.build, build) == 0) return &b;
    return nullptr;
}

}  // namespace later_about

bool LaterListsOwnDriverFiles(const char* build) { return later_about::FindBuildLater(build) != nullptr; }

// An unlisted build answers false, just as a type outside the port list does.
bool LaterPortDecidesInterface(const char* build, WORD type) {
    const later_about::BuildMiniDrivers* b = later_about::FindBuildLater(build);
    return b && later_about::HasTypeLater(b->portTypes, type);
}

// The first row holding the type wins. raskopanel with type 16 over USB gives raskocapu-x64.dll;
// sotekpanel with type 16 has no row and falls through to KVRSCMUSB-x64.DLL. An unlisted build
// takes the same fall-through. The result is a format, so the caller still has to fill in the
// folder.
const char* LaterMiniDriverFileFormat(const char* build, WORD type, bool usb) {
    if (const later_about::BuildMiniDrivers* b = later_about::FindBuildLater(build))
        for (const later_about::MiniDriverRowLater& r : b->rows)
            if (later_about::HasTypeLater(r.types, type)) return usb ? r.usb : r.scsi;
    // Every other type: the interface decided by the model's capability row.
    if (!usb) return "%s/KVRSCMUSD-x64.DLL";
    // SCSI has already returned, so only the USB names are chosen from here on.
    if (type == 8) return "%s/KVRPEUSB-x64.DLL";
    if (type == 9) return "%s/KVRFEUSB-x64.DLL";
    return "%s/KVRSCMUSB-x64.DLL";
}

}  // namespace shellext
