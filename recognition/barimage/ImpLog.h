// CImpLog: the text log the barcode engine's libraries write through the
// recognition image library. One log per process, shared by its threads:
// lines are appended under a lock, optionally time-stamped, and the file
// rotates to numbered copies when it grows past a size.
#pragma once

#include "recognition/barimage/BarimageApi.h"

#include <cstdarg>

// Rotation settings given to open_log.
struct tag_LogPrintEnv {
    int max_bak;   // number of rotated copies (<= 0 counts as 1)
    int max_size;  // bytes above which the file rotates; <= 0 never
};

// Writer of the log file.
class BARIMAGE_API FileOutIF {
public:
    virtual ~FileOutIF();
    virtual int open(const char* path) = 0;  // 0, or -1 on failure
    virtual int write(const char* text) = 0; // 0, or negative on failure
    virtual void close() = 0;
    virtual int size() = 0;                  // file length in bytes
    virtual int is_open() = 0;
    virtual const char* name();              // path of the last successful open

protected:
    char path_[260] = {};
};

// Appends through a run-time stream in text mode, flushing every write.
class BARIMAGE_API FileOut : public FileOutIF {
public:
    ~FileOut() override;
    int open(const char* path) override;
    int write(const char* text) override;
    void close() override;
    int size() override;
    int is_open() override;

private:
    void* stream_ = nullptr;
};

// Writes through the file functions with every line feed written as carriage
// return and line feed, positioned at the end of the file.
class BARIMAGE_API FileOutWin32 : public FileOutIF {
public:
    ~FileOutWin32() override;
    int open(const char* path) override;
    int write(const char* text) override;
    void close() override;
    int size() override;
    int is_open() override;

private:
    void* stream_ = nullptr;
};

struct ImpLogState;

class BARIMAGE_API CImpLog {
public:
    CImpLog();
    // writer != 0 selects FileOutWin32, else FileOut.
    explicit CImpLog(int writer);
    ~CImpLog();
    CImpLog(const CImpLog&) = delete;
    CImpLog& operator=(const CImpLog&) = delete;

    // (Re)opens the log: 1 on success or when disabled, 0 on failure (the log
    // then stays closed).
    int open_log(const char* name, int mode, int disable, const tag_LogPrintEnv* env);
    // Writes one formatted line: the characters written (stamp included), 0
    // while the log is closed, -1 when the file cannot be (re)opened or rotated.
    int print_log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int vprint_log(const char* format, va_list args);
    void close_log();
    int islog();

    // Makes a relative path absolute in place against the current folder,
    // cut to size - 1 characters. Absolute paths stay as they are.
    static void PathCanonical(char* path, unsigned int size);

private:
    void StartImpLog(int writer);
    void EndImpLog();
    int reopen(const char* name);

    ImpLogState* state_ = nullptr;
};
