// CTabRemindView: the reminders of chosen owners (the user by default) in
// one of three ways: every reminder whose note text contains a text, the
// reminders overdue on a day, or those due within an interval of days. It
// runs the module's reminder queries and shares the note manager's columns
// and reminder commands.
#pragma once

#include "modules/notes/NoteGrid.h"

#include "modules/notes/CNoteListView.h"
#include "modules/notes/ReminderQueries.h"

#include "ui/frames/ListedRows.h"
#include "ui/frames/ListedRowsStream.h"

#include <cstdint>
#include <memory>

class CExtList;
class CExtDateTimeCtrl;
class QLineEdit;
class QRadioButton;
struct s_RecordChange;

class CTabRemindView : public CNoteListView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabRemindView(QWidget* parent = nullptr);
    ~CTabRemindView() override;

    int Find(int mode, const QString& text) override;

    // Runs the search of the checked way and lists what it found.
    void OnRefresh() override;
    // Enables the controls of the checked way only.
    void UpdateControls();

protected:
    void OnInitialUpdate() override;

private:
    void BuildControls();
    void ModeChanged();
    // The owners' RID texts.
    CExtStringArray Owners() const;
    // Each replaces the found notes when its query ran (1); 0 leaves them.
    int SearchText();
    int SearchOverdue();
    int SearchInterval();
    // Lists the notes of the search (its note and registration columns):
    // the first page at once, the rest while the user sees it.
    int List(const zq::notes::s_ReminderQuery& query, const QString& source);
    // The note's and the registration's columns of a search.
    static QString Columns();
    // Reads the listed note again: its row is refilled, or removed when the
    // note is gone.
    void UpdateRow(std::int64_t rID);
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override;
    void OnRecordChanged(const s_RecordChange& change) override;

    CExtList* m_owners = nullptr;
    QRadioButton* m_textMode = nullptr;
    QRadioButton* m_overdueMode = nullptr;
    QRadioButton* m_intervalMode = nullptr;
    QLineEdit* m_text = nullptr;
    CExtDateTimeCtrl* m_overdueDay = nullptr;
    CExtDateTimeCtrl* m_from = nullptr;
    CExtDateTimeCtrl* m_to = nullptr;
    QWidget* m_fromLabel = nullptr;
    QWidget* m_toLabel = nullptr;
    // The found notes with their marks.
    zq::frames::CListedRows<zq::notes::s_NoteRow> m_listed;
    std::unique_ptr<zq::frames::CListedRowsStream<zq::notes::s_NoteRow>> m_stream;
};
