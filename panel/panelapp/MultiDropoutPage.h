// The multi dropout colours page: driver settings or up to three custom
// dropout colours, edited in the data source's tool library dialog and
// kept in the settings image; the colour table the dialog builds is sent
// to the scanner when the settings are applied.
#pragma once

#include "panel/panelapp/SettingPages.h"

#include <cstddef>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QRadioButton;

#pragma pack(push, 1)

// One colour as the dialog takes it: the image's components in the order
// first, third, second.
struct DropoutColorEntry {
    uint8_t first;
    uint8_t third;
    uint8_t second;
    uint8_t one;        // always 1
    uint8_t level;
    uint8_t onFlag[4];  // little-endian 32-bit, 0 or 1
};

inline constexpr int kDropoutTableSize = 4096;
inline constexpr int kDropoutColors = 3;

// The table the dialog computes from the colours, and the colours.
struct DropoutColorBlock {
    uint8_t table[kDropoutTableSize];
    DropoutColorEntry entries[kDropoutColors];
};

// The dialog call's parameter record; every byte the page does not name is 0.
struct LutToolCallRecord {
    uint32_t size;  // 536
    uint32_t reserved;
    char text[520];  // empty
    uint32_t flags;
    uint16_t colorCount;
    uint8_t unused[2];
};

// The first argument of the dialog call; the record's address follows the
// version unaligned.
struct LutToolCallHeader {
    uint16_t version;  // 1
    const LutToolCallRecord* record;
};

#pragma pack(pop)

static_assert(sizeof(DropoutColorEntry) == 9);
static_assert(sizeof(DropoutColorBlock) == 4123);
static_assert(offsetof(DropoutColorBlock, entries) == 4096);
static_assert(sizeof(LutToolCallRecord) == 536);
static_assert(offsetof(LutToolCallRecord, colorCount) == 532);
static_assert(offsetof(LutToolCallHeader, record) == 2);

// Dialog 221 "Multi dropout colors".
class CDspMultiDropout : public CDevSetPage {
public:
    CDspMultiDropout();
    bool OnInitDialog() override;
    // Sends a confirmed colour table to the scanner (a failure is shown and
    // leaves the table pending).
    void OnOK() override;
    int OnDevSetMessage(unsigned message, int wParam) override;
    void OnRadio(int i);
    // "Specify Color": the colours through the tool library's dialog.
    void OnSpecifyColor();
    QRadioButton* Radio(int i) const { return m_radio[i]; }
    QPushButton* SpecifyButton() const { return m_specify; }

    DropoutColorBlock m_colorBlock{};
    int m_nColorDialogResult = 0;

protected:
    void BuildControls() override;
    std::string ValueText() override;
    // The tool library's path: the driver's Xqp folder below the Windows
    // folder ("" when there is none).
    virtual std::string LutToolPath() const;

private:
    void CheckMode(int mode);
    void FillEntries();
    void WriteEntriesBack();

    QRadioButton* m_radio[2] = {};
    QPushButton* m_specify = nullptr;
    QLabel* m_note = nullptr;
    // A table the dialog returned that has not reached the scanner yet.
    bool m_bTablePending = false;
};

std::unique_ptr<CDevSetPage> MakeMultiDropoutPage(int item);
