// The picker's message list, with headers read as rows are shown.
#include "platform/mailclient/MessageListModel.h"

#include <QFont>
#include <QLocale>

#include <algorithm>

namespace zq::mailclient {

MessageListModel::MessageListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void MessageListModel::setFolder(const QString& root, const MailFolder& folder)
{
    beginResetModel();
    m_folder = folder;
    m_maildir.emplace(folder.id.isEmpty() ? root : root + u'/' + folder.id);
    m_rows.clear();
    for (MaildirEntry& entry : m_maildir->entries())
        m_rows.push_back({std::move(entry), std::nullopt});
    m_summariesRead = 0;
    m_nextToRead = 0;
    endResetModel();
}

void MessageListModel::clear()
{
    beginResetModel();
    m_maildir.reset();
    m_folder = MailFolder();
    m_rows.clear();
    m_summariesRead = 0;
    m_nextToRead = 0;
    endResetModel();
}

int MessageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const MessageSummary& MessageListModel::summaryOf(int row) const
{
    Row& entry = m_rows[std::size_t(row)];
    if (!entry.summary) {
        entry.summary = ReadMessageSummary(m_maildir->filePath(entry.entry));
        ++m_summariesRead;
    }
    return *entry.summary;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const Row& row = m_rows[std::size_t(index.row())];
    if (role == Qt::FontRole && row.entry.unread()) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::TextAlignmentRole && index.column() == UnreadColumn)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    switch (index.column()) {
    case UnreadColumn:
        return row.entry.unread() ? QStringLiteral("\u25CF") : QString();
    case SubjectColumn: {
        const MessageSummary& summary = summaryOf(index.row());
        if (!summary.readable)
            return tr("(cannot be read)");
        return summary.subject.isEmpty() ? tr("(no subject)") : summary.subject;
    }
    case SenderColumn:
        return summaryOf(index.row()).sender;
    case DateColumn: {
        const QDateTime date = summaryOf(index.row()).date;
        return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
    }
    default:
        return QVariant();
    }
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case UnreadColumn:
        return QString();
    case SubjectColumn:
        return tr("Subject");
    case SenderColumn:
        return tr("From");
    case DateColumn:
        return tr("Date");
    default:
        return QVariant();
    }
}

MailItemRef MessageListModel::itemAt(int row) const
{
    const MaildirEntry& entry = m_rows.at(std::size_t(row)).entry;
    return {m_folder.id, entry.key(), m_maildir->filePath(entry)};
}

int MessageListModel::unreadCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& row) { return row.entry.unread(); }));
}

bool MessageListModel::readMore(std::chrono::milliseconds budget)
{
    const auto end = std::chrono::steady_clock::now() + budget;
    const int first = m_nextToRead;
    while (m_nextToRead < rowCount() && std::chrono::steady_clock::now() < end)
        summaryOf(m_nextToRead++);
    if (m_nextToRead > first)
        emit dataChanged(index(first, SubjectColumn), index(m_nextToRead - 1, DateColumn));
    return m_nextToRead < rowCount();
}

} // namespace zq::mailclient
