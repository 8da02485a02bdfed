// The presets of MondrelGuiM: the normaliser of a preset's four words, the
// description of four words in words, and the presets dialog (template 120)
// with its detail dialog (template 121). Controls are named "ctl<id>".
#pragma once

#include "companions/mondrel/MondrelLibrary.h"

#include <QDialog>
#include <QString>

#include <cstdint>

namespace mondrel {

struct PresetWords {
    uint32_t gma, flt, thr, nrs;
};

// Normalises the words in place by the method of thr; false (words set to
// fixed threshold 128) for a method no preset can hold.
bool NormalisePreset(PresetWords& words);

// The description of four words (strings + offset: 0 English, 100 Japanese).
QString DescribePreset(const PresetWords& words, int offset);

// Dialog 121: the four words and their description.
class PresetDetailDialog : public QDialog {
public:
    PresetDetailDialog(QWidget* parent, const PresetWords& words, int offset);
};

// Dialog 120 over the library's preset table.
class PresetsDialog : public QDialog {
public:
    // entry: the record's words when ENTRY is offered, else null.
    PresetsDialog(QWidget* parent, PresetTable& table, int current, const PresetWords* entry, int offset);
    int Current() const { return current_; }

private:
    void OnEntry();
    void OnOk();

    PresetTable& table_;
    int current_;
    bool entryOffered_;
    PresetWords entry_{};
    int offset_;
};

}  // namespace mondrel
