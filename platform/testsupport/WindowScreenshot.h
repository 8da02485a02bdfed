// A screenshot of a window for a person to look at: when the tests run
// under Xvfb (xvfb-run sets DISPLAY and the platform is not offscreen) and
// KORVANE_SCREENSHOT_DIR names a folder, the window is saved there as
// <name>.png. Anywhere else nothing happens.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace plat::test {

inline void SaveWindowScreenshot(QWidget& window, const std::string& name) {
    const char* folder = std::getenv("KORVANE_SCREENSHOT_DIR");
    const char* display = std::getenv("DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!folder || !*folder || !display || !*display || (platform && std::string(platform) == "offscreen")) return;
    window.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// The texts of the window's shown labels that show a mnemonic's "&" as a
// character (a label draws its mnemonic only when it has a buddy), one a
// line; empty when there is none.
inline std::string LabelsShowingAmpersands(const QWidget& window) {
    std::string found;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy() || !label->isVisibleTo(&window)) continue;
        const QString text = label->text();
        if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            continue;
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == u'&' && text[i + 1].isLetterOrNumber()) {
                found += text.toStdString() + "\n";
                break;
            }
        }
    }
    return found;
}

// The screenshot, and the check that no shown label of it shows an "&".
inline void SaveCheckedScreenshot(QWidget& window, const std::string& name) {
    SaveWindowScreenshot(window, name);
    EXPECT_EQ(LabelsShowingAmpersands(window), "") << name;
}

}  // namespace plat::test
