// SelectFolder driven through the real dialog, offscreen.
#include "core/FileUtil.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers the next folder dialog: chooses dir, or cancels when dir is empty;
// `opened` gets the folder the dialog opened in.
void AnswerDialog(const QString& dir, QString* opened = nullptr)
{
    QTimer::singleShot(50, [dir, opened] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            AnswerDialog(dir, opened); // not up yet
            return;
        }
        if (opened)
            *opened = dialog->directory().absolutePath();
        if (dir.isEmpty()) {
            dialog->reject();
        } else {
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(dir);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
}

TEST(SelectFolder, ChoosesOrKeepsTheFolder)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    auto dir = std::make_unique<QTemporaryDir>();

    // No folder given and none chosen yet: the home folder, never the
    // working directory.
    QString opened;
    QString none;
    AnswerDialog(QString(), &opened);
    EXPECT_FALSE(SelectFolder(none));
    EXPECT_EQ(opened, QDir::homePath());

    QString folder = QStringLiteral("/tmp");
    AnswerDialog(QString());
    EXPECT_FALSE(SelectFolder(folder));
    EXPECT_EQ(folder, QStringLiteral("/tmp"));

    AnswerDialog(dir->path());
    ASSERT_TRUE(SelectFolder(folder));
    EXPECT_EQ(folder, dir->path() + QLatin1Char('/'));

    // No folder given: the folder chosen last.
    AnswerDialog(QString(), &opened);
    EXPECT_FALSE(SelectFolder(none));
    EXPECT_EQ(opened, dir->path());
    EXPECT_NE(opened, QDir::currentPath());

    // A remembered folder that is gone counts as none.
    dir.reset();
    AnswerDialog(QString(), &opened);
    EXPECT_FALSE(SelectFolder(none));
    EXPECT_EQ(opened, QDir::homePath());
}

} // namespace
