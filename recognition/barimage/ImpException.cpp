/*
 * Builds and throws the library's exception record, with either a unit path or a message as its
 * text, and takes apart 32-bit status codes by severity, custom bit and facility.
 */
#include "recognition/barimage/ImpException.h"

#include <cstdio>
#include <cstring>

void ImpRaise(DWORD errcd, LONG line, const char* unit) {
    CImpException e{errcd, line, {}};
    std::snprintf(e.text, sizeof e.text, "src/%s.cpp", unit ? unit : "");
    throw e;
}

void ImpRaiseText(DWORD errcd, LONG line, const char* message) {
    CImpException e{errcd, line, {}};
    std::strncpy(e.text, message ? message : "", sizeof e.text - 1);
    // strncpy adds no terminator when the message fills the space.
    e.text[sizeof e.text - 1] = '\0';
    throw e;
}

namespace CWinErr {

// Codes that differ only in facility count as equal.
int Equal(DWORD a, DWORD b) { return ClrFacility(a) == ClrFacility(b) ? 1 : 0; }
int IsSevere(DWORD a) { return (a >> 30) == 3 ? 1 : 0; }
int IsWarning(DWORD a) { return (a >> 30) == 2 ? 1 : 0; }
int IsInfo(DWORD a) { return (a >> 30) == 1 ? 1 : 0; }
int IsNormal(DWORD a) { return (a >> 30) == 0 ? 1 : 0; }
// Returns the bit itself, 0x20000000, not 1.
DWORD IsCustom(DWORD a) { return a & 0x20000000u; }
DWORD SetFacility(DWORD a, DWORD f) { return ClrFacility(a) | ((f << 16) & 0x0FFF0000u); }
DWORD ClrFacility(DWORD a) { return a & 0xF000FFFFu; }
DWORD GetFacility(DWORD a) { return (a >> 16) & 0xFFFu; }

}  // namespace CWinErr
