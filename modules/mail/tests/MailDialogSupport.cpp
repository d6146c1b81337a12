// Support of the tests that drive the mail module's windows.
#include "MailDialogSupport.h"

#include "modules/mail/CEMailImportList.h"

#include "platform/qtlayer/ControlIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zq::mailtest {
namespace {

// Finds the mail module's windows among the application's top-level widgets, then reaches into a
// dialog by control ID and casts what it finds to the Qt class a test needs. TabBar and List give
// null for a missing control or one of another class, and ShowTab and ClickMark use that result
// unchecked, so a test makes sure of its dialog first. No widget pointer is kept between calls.
// Accounts are made as SQL text for the caller to run.
constexpr int ImportDialogID = 3507, TabsID = 10092, RowsID = 10099;

} // namespace

QWidget* ProgressDialog()
{
    // The window is told from others by its title alone, and a hidden one is passed over.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == u"Importing messages")
            return w;
    }
    return nullptr;
}

std::vector<QWidget*> ImportDialogs()
{
    std::vector<QWidget*> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && zq::win::ctrlId(w) == ImportDialogID)
            dialogs.push_back(w);
    return dialogs;
}

QString DialogText(const QWidget* dialog, int id)
{
    QWidget* item = zq::win::dlgItem(dialog, id);
    if (auto* label = qobject_cast<QLabel*>(item))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        return button->text();
    // A missing control and one of another class both end here; the test is marked failed but runs
    // on with an empty text.
    ADD_FAILURE() << "no label or button " << id;
    return QString();
}

void Press(const QWidget* dialog, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(zq::win::dlgItem(dialog, id));
    // ASSERT_NE leaves Press, not the calling test, which goes on with the failure recorded.
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

QTabBar* TabBar(QWidget* dialog)
{
    return qobject_cast<QTabBar*>(zq::win::dlgItem(dialog, TabsID));
}

QTreeWidget* List(QWidget* dialog)
{
    return qobject_cast<QTreeWidget*>(zq::win::dlgItem(dialog, RowsID));
}

void ShowTab(QWidget* dialog, int tab)
{
    TabBar(dialog)->setCurrentIndex(tab);
}

void ClickMark(QWidget* dialog, int row)
{
    QTreeWidget* list = List(dialog);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, zq::mail::MarkRect(*list, row).center());
}

std::vector<std::string> AccountInserts(std::int64_t rID, const std::string& name, const std::string& mailColumn,
                                        const std::string& mail)
{
    const std::string id = std::to_string(rID);
    // For rID 78001 the registration gets REG_ID '978001' and the account ID 578001. The texts are
    // pasted in as they are, so the caller doubles quotes in them.
    return {"INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
            "UMASK, \"TYPE\") SELECT " + id + ", '9" + id
                + "', 'ACCOUNT', 1021, DB_ID, 2, 104, (SELECT MIN(ID) FROM AUSER), 0, 1, 0 FROM ABASE WHERE ID = 1010",
            "INSERT INTO ACCOUNT (ID, REG_ID, NAME, " + mailColumn + ") VALUES (" + std::to_string(AccountID(rID)) + ", " + id
                + ", '" + name + "', '" + mail + "')"};
}

QStringList MailTempFolders(const s_DynServices* services)
{
    QString temp;
    services->GetOptionString(&temp, u"temppath");
    // QDir takes an empty path as the working directory, so without this check a missing option
    // would list the wrong folder unnoticed.
    EXPECT_FALSE(temp.isEmpty());
    return QDir(temp).entryList({QStringLiteral("zqmail-*")}, QDir::AllEntries | QDir::Hidden);
}

} // namespace zq::mailtest
