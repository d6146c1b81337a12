// Preference pages: ownership, the sheet, listing and removal.
#include "host/tests/HostTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

using namespace zq::host;
using namespace zq::test;

namespace {

// Registers two parentless pages, then takes them through a refused duplicate ID, a modal sheet,
// the listing and removal. The steps share one registry, so their order matters: the listing needs
// both pages alive after the sheet, and RemoveAll comes last because it deletes them.
class PreferencesTest : public HostTest
{
};

QWidget* Page(const QString& title)
{
    auto* page = new QWidget;
    page->setWindowTitle(title);
    return page;
}

TEST_F(PreferencesTest, TheRegistryOwnsItsPagesAcrossTheSheet)
{
    // QPointer turns null when its widget is destroyed, so the test can watch for deletion without
    // owning the page.
    QPointer<QWidget> general = Page(QStringLiteral("General"));
    QPointer<QWidget> defaults = Page(QStringLiteral("Defaults"));
    Services()->AddPreferencePage(33110, general);
    Services()->AddPreferencePage(39508, defaults);
    auto second = std::unique_ptr<QWidget>(Page(QStringLiteral("Other")));
    EXPECT_FALSE(Reg().preferences.Add(33110, second.get())) << "the caller keeps a refused page";
    EXPECT_TRUE(Logged(QStringLiteral("Preference page with ID 33110 already exists")));

    QStringList shown;
    // ShowSheet blocks until the dialog closes, so the step that closes it must be queued
    // beforehand and runs inside the sheet's event loop.
    QTimer::singleShot(0, [&] {
        if (auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown << sheet->windowTitle();
            sheet->reject();
        }
    });
    EXPECT_EQ(Reg().preferences.ShowSheet(), QDialog::Rejected);
    EXPECT_EQ(shown, QStringList {QStringLiteral("Preferences")});
    ASSERT_FALSE(general.isNull()) << "closing the sheet must not delete the pages";
    EXPECT_EQ(general->parent(), nullptr);

    ClearLog();
    Reg().preferences.Info();
    const std::vector<QString> expected = {QStringLiteral("001:\t33110\tGeneral"), QStringLiteral("002:\t39508\tDefaults")};
    EXPECT_EQ(LoggedTexts(), expected);

    Reg().preferences.RemoveAll();
    EXPECT_TRUE(general.isNull());
    EXPECT_TRUE(defaults.isNull());
    ClearLog();
    Reg().preferences.Info();
    EXPECT_TRUE(LoggedTexts().empty());
}

} // namespace
