// CParseArgs: splits a text line into tokens (blank-separated words, quoted
// texts and single separator characters) and reads tag = value lists.
// Failures raise CImpException with the unit imp_cargs.
#pragma once

#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

class BARIMAGE_API CParseArgs {
public:
    struct TOKEN {
        const char* tag;  // the tag name looked for
        char* buf;        // where its value goes
        UINT size;        // size of buf
    };

    // A null separator set keeps the default " ~!@#$%^&*()-+=~{}[]|:;'?/<>,".
    explicit CParseArgs(const char* separators = nullptr);
    ~CParseArgs();
    CParseArgs(const CParseArgs&) = delete;
    CParseArgs& operator=(const CParseArgs&) = delete;

    // Null or empty: no change.
    void SetSeparator(const char* separators);
    const char* GetSeparator() const;
    // Stores a copy of the line and moves the cursor to its start (null: no change).
    void SetLine(const char* line);
    // Splits the whole line (the given one, else the stored one) into the
    // token list. Raises IMP_E_PARAM when no line is stored.
    void Parse(const char* line = nullptr);

    int size() const;
    // Token i, or null outside 0 .. size - 1.
    const char* GetAt(int i) const;
    const char* const* begin() const;
    const char* const* end() const;
    operator const char* const*() const { return begin(); }

    // The next token from the cursor, cut to size - 1 characters, or null at
    // the end of the line. A null out uses a 128-byte buffer of the process;
    // null separators use the object's set.
    const char* get_token(char* out, UINT size, const char* separators);
    static void set_token(TOKEN* t, const char* tag, char* buf, UINT size);
    // Reads tag = value pairs of the line (values joined by ';' become
    // "a:b"): 1, or with all != 0, 1 only when every tag was found.
    int get_tag_string(int count, TOKEN* tokens, int all);
    // The first character that is not white space, or null at the end.
    static const char* skip_space(const char* text);
    int test() const { return 1; }

private:
    struct Record;
    void ClearTokens();
    Record* rec;
};
