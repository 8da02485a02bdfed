// The assisted-scan window: the unadjusted page beside a grid of variants;
// the user picks a variant, changes the step level, accepts or cancels.
#pragma once

#include <QWidget>

class AssistPipeClient;
class QLabel;
class QPushButton;
class QSlider;

class ScanAssistWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScanAssistWindow(AssistPipeClient& client);
    ~ScanAssistWindow() override;
    // Starts the first page; false when the source does not answer.
    bool Start();

private:
    bool Request(uint32_t command, const std::vector<uint32_t>& words, std::vector<uint8_t>* reply);
    bool Step(int type, int variant);
    void ShowImages();
    void Choose(int variant);
    void Accept();
    void Fail(const QString& text);
    // The handle the source knows this window by: a window of the platform
    // layer that the source brings to the front through (0 when none).
    uint32_t Handle() const;

    AssistPipeClient& client;
    QLabel* original;
    QLabel* status;
    QPushButton* variants[9];
    QSlider* level;
    int kind = 0;
    void* handle = nullptr;
};
