// The "Device Info" page: what the current scanner reports about itself, in
// one read-only grouped list, and the service dump of its raw data.
#pragma once

#include "panel/panelapp/DevSet2Host.h"

#include <cstdint>
#include <memory>
#include <string>

class CTreeList;
class QEvent;
class QTreeWidget;

class CDevInfoDlg : public CPanelPage {
public:
    CDevInfoDlg();
    ~CDevInfoDlg() override;
    // Reads the device data, writes the dump and fills the list; false
    // (list empty, device-error flag raised) when a read failed.
    bool OnInitDialog() override;
    QTreeWidget* List() const { return m_listView; }
    // The rows of every group as "label=value", in order.
    std::string RowText() const;
    // The error code as the scanner keeps it ("" when none can be read).
    std::string ReadErrorCode();
    // The serial-number tool tip: armed on models whose flash ROM keeps the
    // original number, with its "Original:" and "Current:" lines.
    bool ToolTipArmed() const { return m_toolTipArmed; }
    const std::string& ToolTipText() const { return m_toolTipText; }
    // Whether the page last showed the tool tip (not hidden since).
    bool ToolTipShown() const { return m_toolTipShown; }
    // A paint of the page while the tool tip is armed: the Entry and Tamor
    // groups read their error code again and show it.
    void RefreshErrorCode();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void BuildControls() override;

private:
    void Fill();
    void Add(int group, const std::string& label, const std::string& value);
    void AddSerialNumber(int group);

    std::unique_ptr<CTreeList> m_list;
    QTreeWidget* m_listView = nullptr;
    uint8_t m_inquiry[96] = {};
    uint8_t m_vpd[100] = {};
    uint8_t m_eeprom[512] = {};
    int m_eepromLength = 0;
    int m_errorGroup = 0;
    bool m_toolTipArmed = false;
    bool m_toolTipShown = false;
    std::string m_toolTipText;
    std::string m_errorCode;  // the code the list shows
    std::string m_rows;
};
