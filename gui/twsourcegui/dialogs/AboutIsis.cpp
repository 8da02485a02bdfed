/*
 * Turns a buffer of fixed-size tagged records into component pairs, a certification flag and
 * version lines, and plays pixmap frames on labels with a timer. All parsing happens in the
 * AboutIsis constructor, and the getters afterwards only read what it stored. Each component is
 * allocated there and handed to the list, which deletes it. The logo is independent of the parser:
 * its frames, labels and interval have to be set before Start has anything to show.
 */
#include "gui/twsourcegui/dialogs/AboutIsis.h"


#include <QLabel>
#include <QTimer>

#include <cstring>
#include <string>

namespace {

// length excludes the terminator, so one more byte is allocated for it. The caller owns the array
// and frees it with delete[].
char* CopyText(const char* text, size_t length) {
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

}  // namespace

IsisComponentInformationTable::~IsisComponentInformationTable() {
    delete[] m_Name;
    delete[] m_Value;
}

void IsisComponentInformationTable::Set(const char* name, const char* value) {
    delete[] m_Name;
    delete[] m_Value;
    m_Name = CopyText(name ? name : "", name ? std::strlen(name) : 0);
    m_Value = CopyText(value ? value : "", value ? std::strlen(value) : 0);
}

IsisComponentInformationTableList::~IsisComponentInformationTableList() { qDeleteAll(m_Items); }

const char* IsisComponentInformationTableList::GetName(int i) const {
    return i >= 0 && i < m_Items.size() ? m_Items[i]->GetName() : "";
}

const char* IsisComponentInformationTableList::GetValue(int i) const {
    return i >= 0 && i < m_Items.size() ? m_Items[i]->GetValue() : "";
}

AboutIsis::AboutIsis(const char* records, int count) {
    if (!records) return;
    for (int i = 0; i < count; ++i) {
        // The index is widened before multiplying, so a large count cannot overflow int.
        const char* record = records + static_cast<size_t>(i) * kRecordSize;
        // The text ends at its zero byte, or at the end of the record.
        const char* text = record + 1;
        // Byte 0 is the tag, which leaves at most 255 bytes of text. The bound keeps an
        // unterminated record from running into the next one.
        const size_t length = strnlen(text, kRecordSize - 1);
        const std::string body(text, length);
        switch (record[0]) {
        case 'C': {
            // Only the first tab separates: "A\tB\tC" gives the name "A" and the value "B\tC".
            const size_t tab = body.find('\t');
            auto* component = new IsisComponentInformationTable;
            if (tab == std::string::npos)
                component->Set(body.c_str(), "");
            else
                component->Set(body.substr(0, tab).c_str(), body.substr(tab + 1).c_str());
            m_Components.Add(component);
            break;
        }
        // Only the first character counts, so "true" and "t" both set the flag. A later record of
        // this kind overrides an earlier one.
        case 'F': m_Certified = text[0] == 't'; break;
        case 'V': m_VersionLines << QString::fromLocal8Bit(body.c_str()); break;
        default: break;
        }
    }
}

AboutIsis::~AboutIsis() = default;

QString AboutIsis::NotCertifiedText() {
    return QStringLiteral(
        "This driver was written\nto be compatible with\nISIS(R) but has not\nbeen certified by\nEMC Coporation.");
}

QString AboutIsis::LegalNoticeText() {
    return QStringLiteral(
        "ISIS(R) is a registered trademark\nof its owner, who holds all rights\nto the ISIS standard.\n"
        "Other names may be trademarks\nof their respective owners.");
}

AboutIsisLogo::~AboutIsisLogo() { Stop(); }

void AboutIsisLogo::SetInterval(int ms) {
    if (!m_Timer) {
        // The timer is a child of this object, so Qt deletes it. Later calls keep it and change
        // only the interval.
        m_Timer = new QTimer(this);
        connect(m_Timer, SIGNAL(timeout()), this, SLOT(TimerEvent()));
    }
    m_Timer->setInterval(ms);
}

void AboutIsisLogo::ShowFrame() {
    if (m_Index < 0 || m_Index >= m_Frames.size()) return;
    for (QLabel* label : m_Labels)
        if (label) label->setPixmap(m_Frames[m_Index]);
}

void AboutIsisLogo::TimerEvent() {
    ShowFrame();
    // m_Index is the frame to show next: with three frames it runs 0, 1, 2, 0. Without frames it
    // stays 0.
    if (++m_Index >= m_Frames.size()) m_Index = 0;
}

void AboutIsisLogo::Start() {
    if (!m_Timer) return;
    m_Index = 0;
    // Called directly because the timer's first timeout comes only after a full interval.
    TimerEvent();
    m_Timer->start();
}

void AboutIsisLogo::Stop() {
    if (m_Timer) m_Timer->stop();
}
