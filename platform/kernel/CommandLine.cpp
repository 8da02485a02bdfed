// Windows command-line quoting, both ways.
#include "platform/kernel/Process.h"

namespace plat {

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t'; }
}  // namespace

// Splits a command line into the program name and its arguments, each under its own quoting rules.
// A blank line gives an empty list.
std::vector<std::string> CommandLineToArgv(std::string_view cmd) {
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = cmd.size();
    while (i < n && IsSpace(cmd[i])) ++i;
    if (i >= n) return args;

    // The program name: quotes group, nothing is escaped.
    {
        std::string prog;
        bool quoted = false;
        // Backslashes are copied as they stand here, so a quoted path ending in a backslash still
        // closes at its quote.
        for (; i < n && (quoted || !IsSpace(cmd[i])); ++i) {
            if (cmd[i] == '"')
                quoted = !quoted;
            else
                prog += cmd[i];
        }
        args.push_back(std::move(prog));
    }

    for (;;) {
        while (i < n && IsSpace(cmd[i])) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !IsSpace(cmd[i]))) {
            char c = cmd[i];
            if (c == '\\') {
                size_t k = 0;
                while (i < n && cmd[i] == '\\') {
                    ++k;
                    ++i;
                }
                // Backslashes matter only in front of a quote: each pair gives one, and an odd one
                // makes the quote literal. Three and a quote give \"; two and a quote give one
                // backslash, and the quote is left for the next pass to toggle grouping.
                if (i < n && cmd[i] == '"') {
                    arg.append(k / 2, '\\');
                    if (k % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(k, '\\');
                }
            } else if (c == '"') {
                // A doubled quote inside a quoted stretch yields one quote and grouping stays on.
                if (quoted && i + 1 < n && cmd[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        // Reached even when nothing was collected, so "" survives as an empty argument.
        args.push_back(std::move(arg));
    }
    return args;
}

std::string QuoteArgument(std::string_view a) {
    if (!a.empty() && a.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(a);
    std::string r = "\"";
    // The end test sits inside the loop because a trailing run of backslashes must still be
    // doubled.
    for (size_t i = 0;; ++i) {
        size_t k = 0;
        while (i < a.size() && a[i] == '\\') {
            ++k;
            ++i;
        }
        if (i == a.size()) {
            r.append(2 * k, '\\');  // before the closing quote
            break;
        }
        if (a[i] == '"') {
            // Doubling keeps the k backslashes and the extra one escapes the quote: one backslash
            // and a quote become three and a quote, which CommandLineToArgv reads back unchanged.
            r.append(2 * k + 1, '\\');
            r += '"';
        } else {
            r.append(k, '\\');
            r += a[i];
        }
    }
    return r + "\"";
}

std::string BuildCommandLine(const std::vector<std::string>& args) {
    std::string cmd;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) cmd += ' ';
        if (i == 0) {
            // The name bypasses QuoteArgument because the parser does not undo escapes in it, and
            // doubled backslashes would stay doubled.
            bool plain = !args[0].empty() && args[0].find_first_of(" \t") == std::string::npos;
            cmd += plain ? args[0] : "\"" + args[0] + "\"";
        } else {
            cmd += QuoteArgument(args[i]);
        }
    }
    return cmd;
}

}  // namespace plat
