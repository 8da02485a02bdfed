// The gamma pattern editor's window (dialog 102 with menu 129): the plot of
// the pattern with its gradation bars, the gamma value, Reverse, Free Edit
// and Smooth, and loading and saving ".gma" files.
#pragma once

#include "tools/gammaedit/GammaPatternFile.h"

#include <memory>
#include <string>

class QWidget;

namespace gammaedit {

class LanguageTexts;

class GammaEditor {
public:
    virtual ~GammaEditor() = default;
    // The dialog (object name "102"); its controls carry their ids as
    // names, the plot is the child "GammaCanvas" whose pixels are the
    // client coordinates of the drawing.
    virtual QWidget* Window() = 0;
    virtual const GammaPattern& Pattern() const = 0;
};

// The editor over the texts (the program's own where they have none); the
// command line, when not empty, is the path of a pattern file loaded when
// the window is first painted.
std::unique_ptr<GammaEditor> CreateGammaEditor(const LanguageTexts& texts, const std::string& commandLine);

// The program: the language library of the user's locale from the program's
// folder, then the editor, modal. Returns 0.
int RunGammaEdit(const std::string& programFolder, const std::string& commandLine);

}  // namespace gammaedit
