// MailPicker: the dialog in which the user marks the messages to import.
// Folders on the left; the chosen folder's messages on the right, newest
// first, with subject, sender, date and the unread mark (unread rows bold);
// several rows at once. Above them the settings: the mail folder (typed or
// browsed) and the sent folder. Cancel selects nothing.
#pragma once

#include "platform/mailclient/MailItemRef.h"
#include "platform/mailclient/MailSettings.h"

#include <QDialog>
#include <QTimer>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableView;

namespace zq::mailclient {

class MessageListModel;

class MailPicker : public QDialog
{
    Q_OBJECT

public:
    explicit MailPicker(const MailSettings& settings, QWidget* parent = nullptr);
    ~MailPicker() override;

    // The rows marked when the dialog was accepted, in list order; none
    // after Cancel.
    std::vector<MailItemRef> selectedItems() const { return m_selected; }
    MailSettings settings() const { return m_settings; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void applyMailRoot();
    void browseMailRoot();
    void fillFolders();
    void showFolder(int row);
    void readMore();
    void showStatus();

    MailSettings m_settings;
    std::vector<MailFolder> m_folders;
    std::vector<MailItemRef> m_selected;
    QLineEdit* m_root = nullptr;
    QComboBox* m_sent = nullptr;
    QListWidget* m_folderList = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_status = nullptr;
    MessageListModel* m_model = nullptr;
    QTimer m_reader;
};

} // namespace zq::mailclient
