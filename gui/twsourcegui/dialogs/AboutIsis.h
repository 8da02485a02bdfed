// The ISIS connector's information on the about page: the parser of its
// 256-byte records (component, certification flag, version line), the
// component list, and the animation of the certification logo.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QLabel;
class QTimer;

// One component: name and value, each an owned 8-bit copy.
class TWSOURCEGUI_API IsisComponentInformationTable {
public:
    IsisComponentInformationTable() = default;
    virtual ~IsisComponentInformationTable();
    IsisComponentInformationTable(const IsisComponentInformationTable&) = delete;
    IsisComponentInformationTable& operator=(const IsisComponentInformationTable&) = delete;

    // Copies both texts (null counts as empty), freeing earlier copies.
    void Set(const char* name, const char* value);
    const char* GetName() const { return m_Name ? m_Name : ""; }
    const char* GetValue() const { return m_Value ? m_Value : ""; }

private:
    char* m_Name = nullptr;
    char* m_Value = nullptr;
};

// The components in record order; owns them.
class TWSOURCEGUI_API IsisComponentInformationTableList {
public:
    IsisComponentInformationTableList() = default;
    virtual ~IsisComponentInformationTableList();
    IsisComponentInformationTableList(const IsisComponentInformationTableList&) = delete;
    IsisComponentInformationTableList& operator=(const IsisComponentInformationTableList&) = delete;

    void Add(IsisComponentInformationTable* component) { m_Items << component; }
    int Count() const { return static_cast<int>(m_Items.size()); }
    // The texts of component i; "" when there is none.
    const char* GetName(int i) const;
    const char* GetValue(int i) const;

private:
    QList<IsisComponentInformationTable*> m_Items;
};

class TWSOURCEGUI_API AboutIsis {
public:
    // Parses count records of 256 bytes each from records (null or a count
    // of 0 or less: nothing).
    AboutIsis(const char* records, int count);
    virtual ~AboutIsis();
    AboutIsis(const AboutIsis&) = delete;
    AboutIsis& operator=(const AboutIsis&) = delete;

    // Version line i in record order; empty when there are fewer lines.
    QString GetVersionLine(int i) const { return m_VersionLines.value(i); }
    int GetVersionLineCount() const { return static_cast<int>(m_VersionLines.size()); }
    bool IsCertified() const { return m_Certified; }
    IsisComponentInformationTableList* GetComponents() { return &m_Components; }

    static QString NotCertifiedText();
    static QString LegalNoticeText();

    static constexpr int kRecordSize = 256;

private:
    QStringList m_VersionLines;
    bool m_Certified = false;
    IsisComponentInformationTableList m_Components;
    QString m_Unused;
};

// Cycles its frames over its labels while started: the first frame at
// once, then one frame per interval.
class TWSOURCEGUI_API AboutIsisLogo : public QObject {
    Q_OBJECT
public:
    AboutIsisLogo() = default;
    ~AboutIsisLogo() override;

    void AddFrame(const QPixmap& frame) { m_Frames << frame; }
    void AddLabel(QLabel* label) { m_Labels << label; }
    // Makes the timer (stopped) with the interval.
    void SetInterval(int ms);
    // Only with a timer: frame 0 now, then the timer runs.
    void Start();
    void Stop();

    QTimer* GetTimer() const { return m_Timer; }
    int GetNextIndex() const { return m_Index; }

public slots:
    void TimerEvent();

private:
    void ShowFrame();

    QTimer* m_Timer = nullptr;
    QList<QPixmap> m_Frames;
    QList<QLabel*> m_Labels;
    int m_Index = 0;
};
