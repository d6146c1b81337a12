// SelectFolder driven through the real dialog, offscreen.
#include "core/FileUtil.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the next folder dialog: chooses dir, or cancels when dir is empty.
void AnswerDialog(const QString& dir)
{
    QTimer::singleShot(50, [dir] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            AnswerDialog(dir); // not up yet
            return;
        }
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
    QTemporaryDir dir;

    QString folder = QStringLiteral("/tmp");
    AnswerDialog(QString());
    EXPECT_FALSE(SelectFolder(folder));
    EXPECT_EQ(folder, QStringLiteral("/tmp"));

    AnswerDialog(dir.path());
    ASSERT_TRUE(SelectFolder(folder));
    EXPECT_EQ(folder, dir.path() + QLatin1Char('/'));
}

} // namespace
