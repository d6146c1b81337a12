// CListedRowsStream: a manager list shown while its statement is still read.
// The first page of rows is read at once and shown; the rest is read in
// short slices between the user's events and appended, so that the user
// sees and scrolls the first rows at once whatever the size of the result.
// The grid makes a row's cells only when it is painted, sorted, searched or
// otherwise read (rows made on demand from the listed rows).
#pragma once

#include "ui/frames/ListedRows.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridRowSource.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CDBException.h"
#include "core/db/CRecordsetU.h"
#include "core/db/QueryParam.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zq::frames {

// What a list tells the stream about its rows.
template <class Row>
struct ListedRowsHooks {
    // The key and rID a filled grid row carries (as `fill` writes them).
    std::function<std::int64_t(const Row&)> keyOf;
    std::function<std::int64_t(const Row&)> rIDOf;
    // Reads the recordset's current row; false skips it.
    std::function<bool(CRecordsetU&, Row&)> read;
    // Writes a grid row from a listed row.
    std::function<void(CExtGrid&, int, const Row&)> fill;
    // What a fresh row takes over from the row its record had in the list
    // before (its mark); may be empty.
    std::function<void(const Row&, Row&)> carry;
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

template <class Row>
class CListedRowsStream {
public:
    // Rows read at once before the list is shown, and the time a later
    // slice may take before the user's events are handled again.
    static constexpr int FirstPage = 100;
    static constexpr int SliceMs = 15;

    CListedRowsStream(CListedRows<Row>& listed, CExtGrid& grid) : m_listed(listed), m_grid(grid)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ReadSlice(); });
    }
    CListedRowsStream(const CListedRowsStream&) = delete;
    CListedRowsStream& operator=(const CListedRowsStream&) = delete;

    // Replaces the list by the rows of the statement: the first page is read
    // and shown now (the grid's sort and current record kept), the rest
    // follows. More than `limit` rows give "More than N records found.
    // Result is truncated" after row limit + 1. Rows whose record is already
    // listed (added by a change notice meanwhile) are not listed twice.
    // Returns the rows shown now, or -1 when the statement failed (logged
    // under `source` with the statement, and reported; the list is kept).
    // With `keepIfNone` a statement that finds no row leaves the list as it
    // was (a search that found nothing) and returns 0.
    int Start(CExtDatabase& db, const QString& sql, zq::db::QueryParams params, int limit, const QString& source,
              std::shared_ptr<const ListedRowsHooks<Row>> hooks, bool keepIfNone = false)
    {
        Stop();
        m_hooks = std::move(hooks);
        m_limit = limit;
        m_source = source;
        m_sql = sql;
        m_truncated = false;
        m_shown = false;
        m_previous = CListedRows<Row> {};
        std::vector<Row> rows;
        try {
            m_rs = std::make_unique<CRecordsetU>(&db);
            m_rs->SetQueryParams(std::move(params));
            m_rs->SetRowsetSize(25);
            m_rs->Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
            m_read = 0;
            while (static_cast<int>(rows.size()) < FirstPage && ReadOne(rows)) {
            }
        } catch (const CDBException& e) {
            m_rs.reset();
            zq::RootLog().LogSource(source, 2, u"%s\r\n%s", e.m_strError, sql);
            e.ReportError();
            return -1;
        }
        if (rows.empty() && keepIfNone)
            return 0;
        // The list before stays for the marks of the rows still to come.
        m_previous = std::move(m_listed);
        const std::size_t expected = static_cast<std::size_t>(std::max(limit, 0)) + 3;
        m_listed.Assign(std::move(rows), std::min<std::size_t>(expected, 1 << 20), m_hooks->rIDOf);
        CExtGridRedrawLock lock(m_grid);
        m_grid.SaveViewState();
        m_grid.SetRowSource(static_cast<int>(m_listed.Rows().size()),
                            std::make_shared<ListedRowSource<Row>>(m_listed, m_hooks));
        m_grid.RestoreViewState();
        m_shown = true;
        const int shown = static_cast<int>(m_listed.Rows().size());
        if (m_rs)
            m_timer.start();
        else
            Finished(false);
        return shown;
    }

    // Stops reading; the rows read so far stay listed.
    void Stop()
    {
        m_timer.stop();
        m_rs.reset();
    }
    bool Running() const { return m_rs != nullptr; }
    // Reads every row still to come now (tests, and callers that need the
    // whole list).
    void Finish()
    {
        while (m_rs)
            ReadSlice(-1);
    }

private:
    // Reads one row into `rows`; false at the end, at the limit or when the
    // row was the one past the limit (the message is then shown).
    bool ReadOne(std::vector<Row>& rows)
    {
        if (m_rs->IsEOF()) {
            m_rs.reset();
            return false;
        }
        Row row;
        // Once the list is shown, a change notice may have listed the record.
        const bool take = m_hooks->read(*m_rs, row) && !(m_shown && m_listed.Find(m_hooks->rIDOf(row)));
        if (take) {
            if (m_hooks->carry)
                if (const Row* before = (m_shown ? m_previous : m_listed).Find(m_hooks->rIDOf(row)))
                    m_hooks->carry(*before, row);
            rows.push_back(std::move(row));
            // One row more than the limit is shown, with the message.
            if (++m_read > m_limit) {
                m_rs.reset();
                m_timer.stop();
                m_truncated = true;
                return false;
            }
        }
        m_rs->MoveNext();
        return true;
    }

    void ReadSlice(int budgetMs = SliceMs)
    {
        if (!m_rs) {
            m_timer.stop();
            return;
        }
        QElapsedTimer clock;
        clock.start();
        std::vector<Row> rows;
        try {
            while (ReadOne(rows) && (budgetMs < 0 || clock.elapsed() < budgetMs)) {
            }
        } catch (const CDBException& e) {
            m_rs.reset();
            m_timer.stop();
            zq::RootLog().LogSource(m_source, 2, u"%s\r\n%s", e.m_strError, m_sql);
            e.ReportError();
        }
        Append(std::move(rows));
        if (!m_rs)
            Finished(true);
    }

    void Append(std::vector<Row> rows)
    {
        if (rows.empty())
            return;
        const int first = static_cast<int>(m_listed.Rows().size());
        for (Row& row : rows) {
            const std::int64_t rID = m_hooks->rIDOf(row);
            m_listed.Append(rID, std::move(row));
        }
        m_grid.AppendSourceRows(first, static_cast<int>(rows.size()));
    }

    void Finished(bool sortAgain)
    {
        m_timer.stop();
        m_previous = CListedRows<Row> {};
        // A sort chosen while rows were still coming takes in the later rows.
        if (sortAgain && m_grid.SortColumn() != 0) {
            const std::int64_t key = m_grid.GetCurRowKey();
            m_grid.SortByColumn(m_grid.SortColumn(), m_grid.SortAscendingFlag());
            m_grid.SelectRowByKey(key);
        }
        if (m_truncated) {
            m_truncated = false;
            AppMessageBox(QStringLiteral("More than %1 records found. Result is truncated").arg(m_limit));
        }
    }

    CListedRows<Row>& m_listed;
    CListedRows<Row> m_previous;  // the list before, while rows are read
    CExtGrid& m_grid;
    std::shared_ptr<const ListedRowsHooks<Row>> m_hooks;
    std::unique_ptr<CRecordsetU> m_rs;
    QTimer m_timer;
    QString m_source;
    QString m_sql;
    int m_limit = 0;
    int m_read = 0;
    bool m_truncated = false;
    bool m_shown = false;
};

} // namespace zq::frames
