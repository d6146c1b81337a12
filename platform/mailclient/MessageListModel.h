// MessageListModel: the messages of one Maildir folder for the picker,
// newest delivery first. Listing reads file names only (the unread flag is
// in them); subject, sender and date come from each file's headers when a
// row is first shown, or when readMore() gets to it, so a folder of tens of
// thousands of messages shows its first screen at once.
#pragma once

#include "platform/mailclient/MailItemRef.h"
#include "platform/mailclient/MaildirFolder.h"
#include "platform/mailclient/MessageSummary.h"

#include <QAbstractTableModel>

#include <chrono>
#include <optional>
#include <vector>

namespace zq::mailclient {

class MessageListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { UnreadColumn, SubjectColumn, SenderColumn, DateColumn, ColumnCount };

    explicit MessageListModel(QObject* parent = nullptr);

    // Lists the folder (root + folder id); an empty folder id with an empty
    // root lists nothing.
    void setFolder(const QString& root, const MailFolder& folder);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    MailItemRef itemAt(int row) const;
    int unreadCount() const;
    // How many rows have their headers read.
    int summariesRead() const { return m_summariesRead; }
    // Reads headers of rows not read yet for about budget; false once all are read.
    bool readMore(std::chrono::milliseconds budget);

private:
    struct Row
    {
        MaildirEntry entry;
        std::optional<MessageSummary> summary;
    };

    const MessageSummary& summaryOf(int row) const;

    std::optional<MaildirFolder> m_maildir;
    MailFolder m_folder;
    mutable std::vector<Row> m_rows;
    mutable int m_summariesRead = 0;
    int m_nextToRead = 0;
};

} // namespace zq::mailclient
