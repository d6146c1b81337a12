// CDynViewWindows: the window half of the view registry. It opens registered
// views in split frames (MDI children of the main window when it has an MDI
// area) and record windows built from the views placed for the record's object
// type, keeps the list of open record windows, closes them, and tells which
// record a window shows. Install() hands its openers to CDynView.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class CDynView;
class CDynDatabase;
class QMenu;
struct s_DynView;

class CDynViewWindows
{
public:
    struct RecordWindow {
        std::int64_t rID = 0;
        int kind = 1;
        int hostBuilt = 1;  // 1: a record window of the host; 0: made by a view's open function
        QPointer<QWidget> window;
    };

    explicit CDynViewWindows(CDynView& views) : m_views(views) {}

    // Makes CDynView open views and records through this object.
    void Install();
    void SetDatabase(CDynDatabase* database) { m_database = database; }

    QWidget* OpenViewWindow(const s_DynView& view);
    QWidget* OpenRecord(std::int64_t rID, int kind);
    // Index of the entry (kind 0: any kind); entries of closed windows go on the way.
    int FindRecordWindow(std::int64_t rID, int kind);
    bool IsRecordOpen(std::int64_t rID, int kind) { return FindRecordWindow(rID, kind) >= 0; }
    bool CloseRecord(std::int64_t rID, int kind);
    // False as soon as one window stays open (its form refused).
    bool CloseAllRecords();
    int RecordWindowCount() const { return static_cast<int>(m_records.size()); }
    const RecordWindow& GetRecordAt(int i) const { return m_records.at(static_cast<std::size_t>(i)); }
    // The open record windows, the first opened first (for the Windows menu).
    QList<QWidget*> RecordWindows();
    // Brings a window forward as reopening its record does; null when a
    // modal window of it came forward instead.
    static QWidget* BringForward(QWidget* window);

    // rID of the record window holding wnd (0 when none).
    std::int64_t GetWindowRecordID(QWidget* wnd) const;
    // rID of the active top-level window when it is a record window, else 0.
    std::int64_t GetActiveRecordID() const;
    // Open views as "%i. %s" items (command ID = view ID).
    int FillWindowMenu(QMenu* menu);

private:
    // Brings an open window to the front (its modal pop-up when it is blocked);
    // null when the window is blocked.
    static QWidget* Activate(QWidget* window);
    // Every record window, the host's own and those a view's open function
    // made, comes in here: owned by the main frame, a top-level frame, listed.
    QWidget* TakeRecordWindow(QWidget* window, const RecordWindow& entry);
    QString ObjectTypeName(std::int64_t oid, int otype) const;
    void PlacedViews(std::int64_t oid, int otype, int mask, QList<int>& out);

    CDynView& m_views;
    CDynDatabase* m_database = nullptr;
    std::vector<RecordWindow> m_records;
};

namespace zq::host::views {
// The host's one instance, over the registry of Reg().
CDynViewWindows& ViewWindows();
} // namespace zq::host::views
