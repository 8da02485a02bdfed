// The headless form of the window's pipe work for tests: it runs a list of
// pipe-thread jobs against the source, one at a time as the window would,
// and writes every signal of the thread to a log.
#pragma once

#include <string>

// Job lines (one a line, "#" comments): "JOB KIND DIRECTION POSITION TAB
// STEP", missing values 0. Log lines: "image I PATH H V", "display MODE
// SAVABLE", "buttons JOB MORE", "tab T", "step S", "index D P REDO",
// "endhistory", and after each job "job J error E last L". The run stops
// after a job that failed or accepted the last page. Returns 0 when every
// job succeeded, 1 otherwise.
int RunJobs(const std::string& pipeName, const std::string& jobsPath, const std::string& logPath);
