// The SCSI command primitives of the collector: one function per command,
// sent through an escape of the current still-image device in the 32-bit
// form (data by address) or the 64-bit form (data inside the transfer
// buffers). Each returns 1 when the escape succeeded with SRB status 1.
#pragma once

#include <cstdint>
#include <string>

namespace plat {
class IStiDevice;
}

namespace fwlogtool {

// The device the primitives use; its caller creates, locks and releases it.
void SetCurrentDevice(plat::IStiDevice* device);
plat::IStiDevice* CurrentDevice();
// Selects the 64-bit command form.
void SetWow64Form(bool on);

// The text of the last command that completed with a bad SRB status.
std::string& LastSrbError();

int Inquiry(int evpd, std::uint8_t* buffer, std::uint32_t length);
int InquiryE0(int evpd, std::uint8_t* buffer, std::uint32_t length);
int ReadHardwareStatus(std::uint8_t* buffer, std::uint32_t length);
int ReadHardwareStatus2(std::uint8_t* buffer, std::uint32_t length);
int SendDiagnostic(const std::uint8_t* parameters, std::uint32_t length);
int ReceiveDiagnostic(std::uint8_t* buffer, std::uint32_t length);
int ReadData(std::uint8_t* buffer, std::uint32_t length, std::uint8_t dataTypeCode);

}  // namespace fwlogtool
