// The assisted-scan window program as the source's tests run it from a
// script: while an object of this class lives, the program takes the pipe
// requests it sends from the script file and writes each reply it gets as a
// line of the log file, both named here.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace assisttest {

class ScriptedWindow {
public:
    // The script and the log are <base>.script and <base>.log; an earlier
    // log of that name is removed.
    explicit ScriptedWindow(const std::string& base) : script(base + ".script"), log(base + ".log") {
        std::remove(log.c_str());
        setenv("SCANASSIST_SCRIPT", script.c_str(), 1);
        setenv("SCANASSIST_LOG", log.c_str(), 1);
    }
    ~ScriptedWindow() {
        unsetenv("SCANASSIST_SCRIPT");
        unsetenv("SCANASSIST_LOG");
        std::remove(script.c_str());
        std::remove(log.c_str());
    }
    ScriptedWindow(const ScriptedWindow&) = delete;
    ScriptedWindow& operator=(const ScriptedWindow&) = delete;

    // Writes the script the program runs when it starts.
    void Script(const std::string& text) const { std::ofstream(script) << text; }
    // The lines of the log so far.
    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // The log so far as one text, each line ended.
    std::string LogText() const {
        std::string all;
        for (const std::string& l : Log()) all += l + "\n";
        return all;
    }

    const std::string script, log;
};

}  // namespace assisttest
