// The "Device Info" page: what the current scanner reports about itself, in
// one read-only grouped list, and the service dump of its raw data.
#pragma once

#include "panel/panelapp/DevSet2Host.h"

#include <cstdint>
#include <memory>
#include <string>

class CTreeList;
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

protected:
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
    std::string m_rows;
};
