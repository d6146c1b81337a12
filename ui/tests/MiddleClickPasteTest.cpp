// A middle-click into a text field pastes the X11 selection (the text
// another program has selected): its text where there is one, and nothing
// where no program owns it, none having selected since the desktop started
// or the one that selected having ended. Qt's multi-line texts ended the
// program on such a click. Every kind of text field is clicked: several
// lines, one line, a list's cell editors (one line and several) and a date;
// and texts that take no paste, as Qt gives them none: disabled, inside a
// disabled group, read-only.
// Only a display has a selection: the cases run on one
// (UiControlsOnDisplayTest) and are skipped offscreen.
#include "platform/qtlayer/PasteGuard.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "tests/support/ChildTestProgram.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/CLimitedLineEdit.h"
#include "ui/CLimitedTextEdit.h"
#include "ui/grid/tests/GridTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>

using namespace zq::grid;

namespace {

const QString Selected = QStringLiteral("picked");

bool SelectionOffersNothing()
{
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
    return !offered || offered->formats().isEmpty();
}

QString TextOf(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(field))
        return rich->toPlainText();
    return QStringLiteral("(no text field)");
}

// A middle-click past the end of the field's text, where the paste goes.
void MiddleClickAtTheEnd(QWidget* field)
{
    if (auto* text = qobject_cast<QAbstractScrollArea*>(field)) {
        QWidget* viewport = text->viewport();
        QTest::mouseClick(viewport, Qt::MiddleButton, {}, QPoint(viewport->width() - 4, viewport->height() - 4));
    } else if (auto* line = qobject_cast<QLineEdit*>(field)) {
        const int end = line->fontMetrics().horizontalAdvance(line->text()) + 12;
        QTest::mouseClick(line, Qt::MiddleButton, {}, QPoint(end, line->height() / 2));
    }
}

// A field of each kind, shown with a text of its own.
struct Field {
    const char* name;
    QString text;
    std::function<QWidget*()> show;  // the field with `text`, ready for the click
    bool takesPaste = true;
};

class MiddleClickPaste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zq::test::ensureApplication();
        if (!QGuiApplication::clipboard()->supportsSelection())
            GTEST_SKIP() << "the platform " << QGuiApplication::platformName().toStdString() << " has no selection";
        zq::win::GuardPaste(*qApp);
    }
};

// The other program (this test program started again): it selects a text
// and keeps the selection, answering whoever pastes it, until its standard
// input closes; then it ends, and the selection has no owner.
TEST(MiddleClickPasteOwner, DISABLED_SelectsUntilItsInputCloses)
{
    zq::test::ensureApplication();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(Selected, QClipboard::Selection);
    ASSERT_TRUE(clipboard->ownsSelection());
    bool closed = false;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char byte = 0;
        closed = ::read(STDIN_FILENO, &byte, 1) <= 0;
    });
    EXPECT_TRUE(zq::test::WaitFor([&] { return closed; }, 6 * zq::test::WaitLimitMs));
}

TEST_F(MiddleClickPaste, PastesTheSelectionsTextAndNothingWhereItHasNone)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* text = new CLimitedTextEdit(200);
    auto* line = new CLimitedLineEdit(50);
    auto* date = new CExtDateTimeCtrl;
    auto* disabled = new CLimitedTextEdit(200);
    disabled->setEnabled(false);
    auto* disabledRich = new QTextEdit;
    disabledRich->setEnabled(false);
    auto* readOnly = new CLimitedTextEdit(200);
    readOnly->setReadOnly(true);
    auto* disabledGroup = new QGroupBox(QStringLiteral("Disabled"));
    auto* inDisabledGroup = new CLimitedTextEdit(200);
    (new QVBoxLayout(disabledGroup))->addWidget(inDisabledGroup);
    disabledGroup->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*> {text, line, date, disabled, disabledRich, readOnly, disabledGroup})
        layout->addWidget(w);
    form.resize(400, 600);
    form.show();
    ASSERT_TRUE(zq::test::WaitForLayout(&form));

    zq::test::GridOwner list;
    const std::vector<s_GridColumn> columns = zq::test::columnTable(
        {zq::test::gridColumn("Line", GD_EDITTEXT, 1500, true), zq::test::gridColumn("Lines", GD_MEMO, 1500, true)});
    list.grid->Init(columns.data(), true, 700, false);
    list.grid->SetRowCount(1);
    list.show();
    ASSERT_TRUE(zq::test::WaitForLayout(&list));
    // A cell's editor opened as Enter opens it, on the cell's text.
    const auto cellEditor = [&](int column, const QString& cell) -> QWidget* {
        list.grid->CancelEdit();
        list.grid->SetCell(0, column, cell);
        list.grid->BeginEdit(1, column + 1, false, 0, EditByEnter);
        return list.grid->Editor();
    };

    const Field fields[] = {
        {"several lines", QStringLiteral("first\nlast"), [&] { text->SetText(QStringLiteral("first\nlast")); return text; }},
        {"one line", QStringLiteral("one"), [&] { line->setText(QStringLiteral("one")); return line; }},
        {"a date", QStringLiteral("14.01.2027"), [&] { date->SetTime(QDateTime(QDate(2027, 1, 14), QTime(9, 0))); return date; }},
        {"a list's one-line cell", QStringLiteral("cell"), [&] { return cellEditor(0, QStringLiteral("cell")); }},
        {"a list's several-line cell", QStringLiteral("memo"), [&] { return cellEditor(1, QStringLiteral("memo")); }},
        {"several lines, disabled", QStringLiteral("kept"), [&] { disabled->SetText(QStringLiteral("kept")); return disabled; }, false},
        {"a rich text, disabled", QStringLiteral("kept"), [&] { disabledRich->setPlainText(QStringLiteral("kept")); return disabledRich; }, false},
        {"several lines in a disabled group", QStringLiteral("kept"), [&] { inDisabledGroup->SetText(QStringLiteral("kept")); return inDisabledGroup; }, false},
        {"several lines, read-only", QStringLiteral("kept"), [&] { readOnly->SetText(QStringLiteral("kept")); return readOnly; }, false},
    };

    QClipboard* clipboard = QGuiApplication::clipboard();
    std::unique_ptr<QProcess> owner;
    const auto told = [&] { return owner ? QString::fromLocal8Bit(owner->readAll()).toStdString() : std::string(); };
    struct Selection {
        const char* name;
        std::function<bool()> make;
        QString pasted;
    };
    const Selection selections[] = {
        {"no program owns the selection", [&] {
             clipboard->clear(QClipboard::Selection);
             return zq::test::WaitFor(SelectionOffersNothing);
         }, QString()},
        {"another program's selection holds a text", [&] {
             owner = zq::test::StartChildTestProgram(QStringLiteral("MiddleClickPasteOwner.DISABLED_SelectsUntilItsInputCloses"));
             return zq::test::WaitFor([&] { return clipboard->text(QClipboard::Selection) == Selected; });
         }, Selected},
        {"the program that selected has ended", [&] {
             owner->closeWriteChannel();
             return owner->waitForFinished(zq::test::WaitLimitMs) && owner->exitCode() == 0
                 && zq::test::WaitFor(SelectionOffersNothing);
         }, QString()},
    };
    for (const Selection& selection : selections) {
        SCOPED_TRACE(selection.name);
        ASSERT_TRUE(selection.make()) << told();
        for (const Field& field : fields) {
            SCOPED_TRACE(field.name);
            QWidget* shown = field.show();
            ASSERT_NE(shown, nullptr);
            ASSERT_EQ(TextOf(shown), field.text);
            MiddleClickAtTheEnd(shown);
            EXPECT_EQ(TextOf(shown).toStdString(), (field.takesPaste ? field.text + selection.pasted : field.text).toStdString());
        }
    }
    list.grid->CancelEdit();
}

} // namespace
