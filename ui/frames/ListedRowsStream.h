// CListedRowsStream: a manager list shown while its rows are still read.
// The first page of rows is read at once and shown; the rest is read in
// short slices between the user's events and appended, so that the user
// sees and scrolls the first rows at once whatever the size of the result.
// The grid makes a row's cells only when it is painted, sorted, searched or
// otherwise read (rows made on demand from the listed rows).
//
// Rows come from a statement on the program's connection, or from a list of
// keys the view already holds (a cached table's IDs, the result of a search
// that counts as it reads), each read into a row by the view.
//
// A statement kept open shares the connection with the user's own work:
// - no row is read while a transaction of the connection is open, so that
//   rows another part of the program writes and then rolls back are never
//   listed; reading goes on once the transaction has ended (the driver keeps
//   the cursor open over commits and rollbacks);
// - a statement over the connection's temporary rows (CONNTMP) is read to
//   its end before those rows are filled again (CExtDatabase::
//   FinishTempRowsReaders).
#pragma once

#include "ui/frames/ListedRows.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridRowSource.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "core/db/QueryParam.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zq::frames {

// What a list tells the stream about its rows.
template <class Row>
struct ListedRowsHooks {
    // The key and rID a filled grid row carries (as `fill` writes them).
    std::function<std::int64_t(const Row&)> keyOf;
    std::function<std::int64_t(const Row&)> rIDOf;
    // The record the list finds the row by (its rID); rIDOf when empty.
    std::function<std::int64_t(const Row&)> recordOf;
    // Reads the recordset's current row (lists of a statement); false skips it.
    std::function<bool(CRecordsetU&, Row&)> read;
    // Reads the row of a key (lists of keys); false skips it (a record gone).
    std::function<bool(std::int64_t, Row&)> readKey;
    // Writes a grid row from a listed row.
    std::function<void(CExtGrid&, int, const Row&)> fill;
    // What a fresh row takes over from the row its record had in the list
    // before (its mark): fields copied from the row before; may be empty.
    std::function<void(const Row&, Row&)> carry;
    // Called once when the reading ends by itself (the last row read, or
    // the limit), after the last rows are listed and before the limit's
    // message; not when the reading is stopped or replaced. May be empty.
    std::function<void()> ended;
    // Whether a row has anything for `carry` to take over (a mark set); may
    // be empty (every row may have). While a new list fills, the stream keeps
    // of the list before only what its rows carry, and of this only the rows
    // that carry anything.
    std::function<bool(const Row&)> carries;
};

// A row of a list of keys whose cells are written from the record itself:
// the key, the record's rID and the user's mark.
struct s_KeyedRow {
    std::int64_t key = 0;
    std::int64_t rID = 0;
    int mark = 0;
};

// How many records a list shows, and what it tells the user of the others.
struct ListedRowsLimit {
    // Records listed at most (the maximum: no limit).
    int rows = std::numeric_limits<int>::max();
    // The first record past the limit is listed too, with the message.
    bool listOneMore = true;
    // Shown once the limit is reached, the limit for %1, in a message box of
    // that style; an empty message shows none (the view tells it).
    QString message = QStringLiteral("More than %1 records found. Result is truncated");
    unsigned style = MB_OK;
    // Past the limit the statement is still read to its end, each row given
    // to the `read` hook (a view that counts what it found) and none listed;
    // the list is complete at the limit all the same.
    bool readPast = false;

    ListedRowsLimit() = default;
    // gridmax rows and one more, with "Result is truncated".
    ListedRowsLimit(int limit) : rows(limit) {}
    ListedRowsLimit(int limit, bool oneMore, QString text, unsigned boxStyle = MB_OK)
        : rows(limit), listOneMore(oneMore), message(std::move(text)), style(boxStyle)
    {
    }
    static ListedRowsLimit None() { return {}; }
};

// A statement a list reads.
struct ListedRowsQuery {
    QString sql;
    zq::db::QueryParams params;
    // Named with the statement when it fails.
    QString source;
    // The statement joins the connection's temporary rows (CONNTMP).
    bool readsTempRows = false;
};

// The grid's rows made on demand from the listed rows (item i = row i of
// the list; a slot emptied by a removal is never shown again).
template <class Row>
class ListedRowSource : public zq::grid::GridRowSource {
public:
    ListedRowSource(const CListedRows<Row>& listed, std::shared_ptr<const ListedRowsHooks<Row>> hooks)
        : m_listed(listed), m_hooks(std::move(hooks))
    {
    }
    std::int64_t RowKey(int item) const override { return m_hooks->keyOf(Item(item)); }
    std::int64_t RowRegID(int item) const override { return m_hooks->rIDOf(Item(item)); }
    void FillRow(CExtGrid& grid, int row, int item) const override { m_hooks->fill(grid, row, Item(item)); }

private:
    const Row& Item(int item) const { return m_listed.Rows()[std::size_t(item)]; }
    const CListedRows<Row>& m_listed;
    std::shared_ptr<const ListedRowsHooks<Row>> m_hooks;
};

// While rows are still to come, the grid's property "readingRows" is true
// (what tests wait for before they look at the whole list).
template <class Row>
class CListedRowsStream {
public:
    // Rows read at once before the list is shown, the time a later slice
    // may take before the user's events are handled again, and how often
    // the grid takes in the rows read meanwhile (each time its scroll bar
    // and headers are laid out and drawn again).
    static constexpr int FirstPage = 100;
    static constexpr int SliceMs = 15;
    static constexpr int ShowEveryMs = 100;

    CListedRowsStream(CListedRows<Row>& listed, CExtGrid& grid) : m_listed(listed), m_grid(grid)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ReadSlice(); });
    }
    // The grid may be gone already: only the reading ends.
    ~CListedRowsStream() { EndReading(); }
    CListedRowsStream(const CListedRowsStream&) = delete;
    CListedRowsStream& operator=(const CListedRowsStream&) = delete;

    // Replaces the list by the rows of the statement: the first page is read
    // and shown now (the grid's sort and current record kept, and a cell
    // being typed in, whose record the first page then reaches), the rest
    // follows. Records past the limit end the reading with its message.
    // Rows whose record is already listed (added by a change notice
    // meanwhile) are not listed twice. Returns the rows shown now, or -1
    // when the statement failed (logged under the query's source with the
    // statement, and reported; the list is kept). With `keepIfNone` a
    // statement that finds no row leaves the list as it was (a search that
    // found nothing) and returns 0.
    int Start(CExtDatabase& db, ListedRowsQuery query, const ListedRowsLimit& limit,
              std::shared_ptr<const ListedRowsHooks<Row>> hooks, bool keepIfNone = false)
    {
        Stop();
        m_source = query.source;
        m_sql = query.sql;
        try {
            auto rs = std::make_unique<CRecordsetU>(&db);
            rs->SetQueryParams(std::move(query.params));
            rs->SetRowsetSize(25);
            rs->Open(CRecordset::forwardOnly, query.sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
            m_cursor = std::make_unique<StatementCursor>(std::move(rs), hooks);
        } catch (const CDBException& e) {
            Failed(e);
            return -1;
        }
        m_db = &db;
        if (query.readsTempRows)
            db.AddTempRowsReader(this, [this] { Finish(); });
        return Begin(limit, std::move(hooks), keepIfNone);
    }

    // The same for a list of keys, each read into its row by hooks->readKey.
    int Start(std::vector<std::int64_t> keys, const ListedRowsLimit& limit,
              std::shared_ptr<const ListedRowsHooks<Row>> hooks, bool keepIfNone = false)
    {
        Stop();
        m_source.clear();
        m_sql.clear();
        m_cursor = std::make_unique<KeyCursor>(std::move(keys), hooks);
        return Begin(limit, std::move(hooks), keepIfNone);
    }

    // Stops reading; the rows read so far stay listed.
    void Stop()
    {
        ShowRead();
        EndReading();
        m_grid.setProperty("readingRows", false);
    }
    // Stops reading and empties the list and the grid.
    void Clear()
    {
        Stop();
        m_listed = CListedRows<Row> {};
        m_grid.SetRowCount(0);
    }
    bool Running() const { return m_cursor != nullptr; }
    // Reads every row still to come now (tests, and callers that need the
    // whole list).
    void Finish()
    {
        while (m_cursor)
            ReadSlice(-1);
    }

private:
    enum class Step { Read, Skipped, End };

    void EndReading()
    {
        m_timer.stop();
        m_cursor.reset();
        m_previous = CListedRows<Row> {};
        if (m_db)
            m_db->RemoveTempRowsReader(this);
        m_db = nullptr;
    }

    // Where the rows come from.
    class Cursor {
    public:
        virtual ~Cursor() = default;
        virtual Step Next(Row& row) = 0;
    };
    class StatementCursor : public Cursor {
    public:
        StatementCursor(std::unique_ptr<CRecordsetU> rs, std::shared_ptr<const ListedRowsHooks<Row>> hooks)
            : m_rs(std::move(rs)), m_hooks(std::move(hooks))
        {
        }
        Step Next(Row& row) override
        {
            if (m_rs->IsEOF())
                return Step::End;
            const bool take = m_hooks->read(*m_rs, row);
            m_rs->MoveNext();
            return take ? Step::Read : Step::Skipped;
        }

    private:
        std::unique_ptr<CRecordsetU> m_rs;
        std::shared_ptr<const ListedRowsHooks<Row>> m_hooks;
    };
    class KeyCursor : public Cursor {
    public:
        KeyCursor(std::vector<std::int64_t> keys, std::shared_ptr<const ListedRowsHooks<Row>> hooks)
            : m_keys(std::move(keys)), m_hooks(std::move(hooks))
        {
        }
        Step Next(Row& row) override
        {
            if (m_next >= m_keys.size())
                return Step::End;
            return m_hooks->readKey(m_keys[m_next++], row) ? Step::Read : Step::Skipped;
        }

    private:
        std::vector<std::int64_t> m_keys;
        std::size_t m_next = 0;
        std::shared_ptr<const ListedRowsHooks<Row>> m_hooks;
    };

    int Begin(const ListedRowsLimit& limit, std::shared_ptr<const ListedRowsHooks<Row>> hooks, bool keepIfNone)
    {
        m_hooks = std::move(hooks);
        m_limit = limit;
        m_unshown.clear();
        m_read = 0;
        m_truncated = false;
        m_shown = false;
        std::vector<Row> rows;
        // A cell being typed in stays open through the new list, over its
        // record's row: the first page reaches that record wherever the
        // statement brings it, so that the cell is not closed for a record
        // still to come.
        std::optional<CExtGrid::RowIdentity> edited = m_grid.EditedRow();
        const auto readEdited = [&] {
            if (edited && !rows.empty() && m_hooks->keyOf(rows.back()) == edited->key
                && m_hooks->rIDOf(rows.back()) == edited->rID)
                edited.reset();
        };
        try {
            // A limit reached with the first page is decided now: the list
            // is then complete, with its message, before the user sees it.
            // Rows read past it for their count come while the user sees it.
            const auto firstPage = [&] {
                return m_read >= m_limit.rows ? !m_limit.readPast
                                              : static_cast<int>(rows.size()) < FirstPage || edited.has_value();
            };
            while (firstPage() && ReadOne(rows))
                readEdited();
        } catch (const CDBException& e) {
            Stop();
            Failed(e);
            return -1;
        }
        if (rows.empty() && keepIfNone) {
            Stop();
            return 0;
        }
        // Of the list before only what the rows still to come take over
        // stays: a replaced list gives its memory back before the new one fills.
        m_previous = CarriedFrom(m_listed);
        m_listed = CListedRows<Row> {};
        // A list without a limit grows its map as its rows come: room for a
        // million records would outweigh the rows of most such lists.
        const std::size_t expected = limit.rows < (1 << 20) ? static_cast<std::size_t>(std::max(limit.rows, 0)) + 3
                                                            : rows.size();
        m_listed.Assign(std::move(rows), expected, [this](const Row& row) { return RecordOf(row); });
        {
            CExtGridRedrawLock lock(m_grid);
            m_grid.SaveViewState();
            m_grid.SetRowSource(static_cast<int>(m_listed.Rows().size()),
                                std::make_shared<ListedRowSource<Row>>(m_listed, m_hooks));
            m_grid.RestoreViewState();
        }
        m_shown = true;
        m_sinceShown.start();
        const int shown = static_cast<int>(m_listed.Rows().size());
        if (m_cursor) {
            m_grid.setProperty("readingRows", true);
            m_timer.start();
        } else
            Finished(false);
        return shown;
    }

    // Reads one row into `rows`; false at the end, or at the limit (the
    // reading then ends with the message).
    bool ReadOne(std::vector<Row>& rows)
    {
        Row row;
        const Step step = m_cursor->Next(row);
        if (step == Step::End) {
            Stop();
            return false;
        }
        // Once the list is shown, a change notice may have listed the record.
        if (step == Step::Skipped || (m_shown && m_listed.Find(RecordOf(row))))
            return true;
        if (m_read >= m_limit.rows) {
            m_truncated = true;
            if (m_limit.readPast)
                return true;  // read for its count only
            // A record past the limit: listed only as the one more.
            if (m_limit.listOneMore)
                TakeRow(std::move(row), rows);
            Stop();
            return false;
        }
        TakeRow(std::move(row), rows);
        ++m_read;
        return true;
    }

    std::int64_t RecordOf(const Row& row) const { return m_hooks->recordOf ? m_hooks->recordOf(row) : m_hooks->rIDOf(row); }

    // The rows of `listed` that carry something, each holding only what it
    // carries (a row made empty, then given the row's carried fields).
    CListedRows<Row> CarriedFrom(const CListedRows<Row>& listed) const
    {
        CListedRows<Row> carried;
        if (!m_hooks->carry)
            return carried;
        listed.ForEachListed([&](std::int64_t rID, const Row& before) {
            if (m_hooks->carries && !m_hooks->carries(before))
                return;
            Row slim {};
            m_hooks->carry(before, slim);
            carried.Append(rID, std::move(slim));
        });
        return carried;
    }

    void TakeRow(Row row, std::vector<Row>& rows)
    {
        if (m_hooks->carry)
            if (const Row* before = (m_shown ? m_previous : m_listed).Find(RecordOf(row)))
                m_hooks->carry(*before, row);
        rows.push_back(std::move(row));
    }

    void ReadSlice(int budgetMs = SliceMs)
    {
        if (!m_cursor) {
            m_timer.stop();
            return;
        }
        if (budgetMs >= 0 && m_db && m_db->InTransaction()) {
            // Rows of a transaction still open may yet be rolled back.
            m_timer.stop();
            m_db->AfterTransaction(m_alive, 0, [this](CExtDatabase&, bool) {
                if (m_cursor)
                    m_timer.start();
            });
            return;
        }
        QElapsedTimer clock;
        clock.start();
        std::vector<Row> rows;
        try {
            while (ReadOne(rows) && (budgetMs < 0 || clock.elapsed() < budgetMs)) {
            }
        } catch (const CDBException& e) {
            Stop();
            Failed(e);
        }
        Append(std::move(rows));
        if (!m_cursor)
            Finished(true);
    }

    // The slice's rows join the list; the grid takes them in with the rows
    // of the slices before at most every ShowEveryMs, at the limit and at
    // the end.
    void Append(std::vector<Row> rows)
    {
        if (!rows.empty()) {
            const int first = static_cast<int>(m_listed.Rows().size());
            for (Row& row : rows) {
                const std::int64_t rID = RecordOf(row);
                m_listed.Append(rID, std::move(row));
            }
            const int count = static_cast<int>(rows.size());
            // The view may have added a row of its own since the last slice.
            if (!m_unshown.empty() && m_unshown.back().first + m_unshown.back().second == first)
                m_unshown.back().second += count;
            else
                m_unshown.emplace_back(first, count);
        }
        // Past the limit nothing more is listed (the rest is read for its
        // count only): the list is complete and shown at once.
        if (!m_cursor || m_read >= m_limit.rows || m_sinceShown.elapsed() >= ShowEveryMs)
            ShowRead();
    }

    // The grid takes in the rows read and not shown yet, less those that
    // left the list meanwhile (a slot emptied by a removal is never shown).
    void ShowRead()
    {
        const std::vector<std::pair<int, int>> ranges = std::exchange(m_unshown, {});
        m_sinceShown.restart();
        for (const auto& [first, count] : ranges) {
            int run = first;
            for (int item = first; item <= first + count; ++item) {
                const bool kept = item < first + count && m_hooks->keyOf(m_listed.Rows()[std::size_t(item)]) != 0;
                if (kept)
                    continue;
                if (item > run)
                    m_grid.AppendSourceRows(run, item - run);
                run = item + 1;
            }
        }
    }

    void Failed(const CDBException& e) const
    {
        zq::RootLog().LogSource(m_source, LogLevel::Error, u"%s: %s\r\n%s", m_source, e.m_strError, m_sql);
        e.ReportError();
    }

    void Finished(bool sortAgain)
    {
        m_previous = CListedRows<Row> {};
        // A sort chosen while rows were still coming takes in the later rows.
        if (sortAgain && m_grid.SortColumn() != 0) {
            const std::int64_t key = m_grid.GetCurRowKey();
            m_grid.SortByColumn(m_grid.SortColumn(), m_grid.SortAscendingFlag());
            m_grid.SelectRowByKey(key);
        }
        // What the view does at the end may start another list.
        const bool truncated = std::exchange(m_truncated, false);
        const ListedRowsLimit limit = m_limit;
        if (const auto hooks = m_hooks; hooks->ended)
            hooks->ended();
        if (truncated && !limit.message.isEmpty())
            AppMessageBox(limit.message.arg(limit.rows), limit.style);
    }

    CListedRows<Row>& m_listed;
    CListedRows<Row> m_previous;  // the list before, while rows are read
    CExtGrid& m_grid;
    std::shared_ptr<const ListedRowsHooks<Row>> m_hooks;
    std::unique_ptr<Cursor> m_cursor;
    CExtDatabase* m_db = nullptr;  // the connection of a statement still read
    // Work kept for the end of a transaction asks whether the stream is still there.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    QTimer m_timer;
    QString m_source;
    QString m_sql;
    ListedRowsLimit m_limit;
    int m_read = 0;
    bool m_truncated = false;
    bool m_shown = false;
    // Items of the list read and not yet given to the grid: [first, first + count).
    std::vector<std::pair<int, int>> m_unshown;
    QElapsedTimer m_sinceShown;
};

} // namespace zq::frames
