// The collection steps: each collects one object of the current scanner,
// into its .bin object file (developer flag off) or its text rendering
// (developer flag on), and leaves its summary line or failure lines in its
// object text and the run's detail text. A step returns 1 done (collected,
// not available for the model, or nothing to collect) or 0 failed; it stores
// its reads' result in the run result.
#pragma once

#include <cstdint>
#include <string>

namespace fwlogtool {

int GetFirmVL(const char* product, std::int32_t* runResult, std::string& text);
int GetE2P(const char* product, std::int32_t* runResult, std::string& text);
int GetE2PEX(const char* product, std::int32_t* runResult, std::string& text);
int GetE2PBkup(const char* product, std::int32_t* runResult, std::string& text);
int GetE2PImp(const char* product, std::int32_t* runResult, std::string& text);
int GetFlashInformation(const char* product, std::int32_t* runResult, std::string& text);
int GetLLOG(const char* product, std::int32_t* runResult, std::string& text);
int GetELOG(const char* product, std::int32_t* runResult, std::string& text);
int GetCalibration(const char* product, std::int32_t* runResult, std::string& text);
int GetPRNU(const char* product, std::int32_t* runResult, std::string& text);
int GetEvent(const char* product, std::int32_t* runResult, std::string& text);
int GetLError(const char* product, std::int32_t* runResult, std::string& text);
// type 1 SCF, 2 ACF.
int GetFLog(const char* product, std::int32_t* runResult, std::string& text, int type);
int GetFDump(const char* product, std::int32_t* runResult, std::string& text, int type);
int GetLinuxLog(const char* product, std::int32_t* runResult, std::string& text);
int GetShade(const char* product, std::int32_t* runResult, std::string& text);
// Appends the memory dumps of the ranges the INI file iniPath configures for
// the scanner.
int GetMDump(const char* product, std::int32_t* runResult, std::string& text, const std::string& iniPath);
// Reads the 32-byte identity record and completes its serial pieces.
int GetDeviceIdStep(const char* product, std::int32_t* result, std::uint8_t* record);

// The section of a scanner's memory-dump entries: the real model name when
// it reports one, else the product name, cut before the character that
// precedes a "#".
std::string MemoryDumpSection(const char* product, const char* realModel);

}  // namespace fwlogtool
