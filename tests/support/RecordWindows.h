// The views of record windows as the host opens them, for module tests.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>

class CExtGrid;

namespace zq::test {

class ModuleTestHost;

// Drops the record `rid` (a registration's REG_ID) of the table on the grid,
// as a drag from another list does; with `from` (the REG_ID of the record it
// is linked to under `relIndex`) it is moved out of that one (Shift held).
void DropRecord(CExtGrid& grid, const QString& rid, int table, const QString& from = {}, std::int64_t relIndex = 0);

// Opens the record's window (OpenRecord, as a module does), shows the page
// `pageID` of its upper or lower folder when given (the lower area opened
// first), and waits for the visible child widget named `name`; null when
// there is none in time.
QWidget* OpenRecordView(ModuleTestHost& host, std::int64_t rID, const QString& name, int pageID = 0);

template <class V>
V* OpenRecordView(ModuleTestHost& host, std::int64_t rID, const QString& name, int pageID = 0)
{
    return qobject_cast<V*>(OpenRecordView(host, rID, name, pageID));
}

// Answers the host's record dialogs while it lives: the record picker
// chooses `chosen` (rejected when 0), "Confirm deletion" removes from the
// record the selection is linked to (from the database when there is none);
// other dialogs are shown as usual.
class RecordDialogAnswers
{
public:
    explicit RecordDialogAnswers(std::int64_t chosen = 0);
    ~RecordDialogAnswers();
    RecordDialogAnswers(const RecordDialogAnswers&) = delete;
    RecordDialogAnswers& operator=(const RecordDialogAnswers&) = delete;

    void Choose(std::int64_t rID) { m_chosen = rID; }

private:
    std::int64_t m_chosen;
};

} // namespace zq::test
