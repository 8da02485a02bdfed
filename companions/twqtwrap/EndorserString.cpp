// Least form of the endorser-template classes (see the header).
#include "companions/twqtwrap/EndorserString.h"

namespace {

bool Empty(char* buffer, unsigned size) {
    if (buffer && size) buffer[0] = '\0';
    return false;
}

}  // namespace

EndorserString::EndorserString() = default;
EndorserString::~EndorserString() = default;

std::string EndorserString::Parse(const char* templ) {
    m_Template = templ ? templ : "";
    return {};
}

bool IsisEndorserString::IsChangeIncrementValue() const { return false; }
int IsisEndorserString::GetIncrementValue() const { return 1; }

EndorserStringWrapper::~EndorserStringWrapper() = default;
bool EndorserStringWrapper::GetExpandJulianString(unsigned, char* buffer, unsigned size) {
    return Empty(buffer, size);
}
bool EndorserStringWrapper::GetDigitalEndorserString(unsigned, char* buffer, unsigned size) {
    return Empty(buffer, size);
}

IsisEndorserStringWrapper::~IsisEndorserStringWrapper() = default;
bool IsisEndorserStringWrapper::GetDigitalEndorserString(unsigned, char* buffer, unsigned size) {
    return Empty(buffer, size);
}
bool IsisEndorserStringWrapper::GetIntermediateString(char* buffer, unsigned size) { return Empty(buffer, size); }
