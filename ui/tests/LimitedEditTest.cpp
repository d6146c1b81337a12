// The limited edits: a text field takes at most what its column holds; a
// key typed beyond is not taken, a paste or drop that does not fit is cut at
// the limit and says so, and what was there stays.
#include "core/AppMessageBox.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/CLimitedLineEdit.h"
#include "ui/CLimitedTextEdit.h"
#include "ui/TextLimit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <functional>

namespace {

class LimitedEdit : public ::testing::Test {
protected:
    void SetUp() override { zq::test::ensureApplication(); }
};

// The several-line edit with the end of a drop in reach.
class DropTarget : public CLimitedTextEdit
{
public:
    using CLimitedTextEdit::CLimitedTextEdit;
    using CLimitedTextEdit::insertFromMimeData;
};

void Press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
}

const QString TooLongMessage = QStringLiteral(
    "The text is too long for this field: it holds at most 10 characters. The last %1 characters were not inserted.");

TEST_F(LimitedEdit, FitEditCutsOnlyTheInsertion)
{
    struct Case {
        const char* name;
        QString before, after;
        QString text;
        int cursor, inserted, cut;
    };
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
    const Case cases[] = {
        {"fits", "abc", "abXYc", "abXYc", 4, 2, 0},
        {"pasted at the end", "abcdefgh", "abcdefgh123456", "abcdefgh12", 10, 6, 4},
        {"pasted in the middle", "abcdefgh", "ab123456cdefgh", "ab12cdefgh", 4, 6, 4},
        {"over a selection", "abcdefghij", "ab1234567890ij", "ab123456ij", 8, 10, 4},
        {"one key too many", "abcdefghij", "abcdefghijk", "abcdefghij", 10, 1, 1},
        {"never half a character", "abcdefghi", "abcdefghi" + face, "abcdefghi", 9, 2, 2},
        {"a text too long already stays", "abcdefghijkl", "abcdefghijklm", "abcdefghijkl", 12, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zq::ui::FittedEdit e = zq::ui::FitEdit(c.before, c.after, 10);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.cursor, c.cursor);
        EXPECT_EQ(e.inserted, c.inserted);
        EXPECT_EQ(e.cut, c.cut);
    }
}

// Each way text comes into a field, on the one-line and the several-line edit.
struct Entry {
    const char* name;
    QString start;
    std::function<void(QWidget*)> enter;
    QString expected;
    int told;  // characters the message says were left out; 0: no message
};

std::vector<Entry> Entries()
{
    const auto paste = [](const QString& text) {
        return [text](QWidget* w) {
            QApplication::clipboard()->setText(text);
            Press(w, Qt::Key_V, Qt::ControlModifier);
        };
    };
    const auto typed = [](const QString& text) {
        return [text](QWidget* w) {
            for (const QChar c : text)
                Press(w, c.unicode(), Qt::NoModifier, QString(c));
        };
    };
    return {
        {"a paste that fits", "abc", paste("defg"), "abcdefg", 0},
        {"a paste beyond the limit", "abcdefgh", paste("123456"), "abcdefgh12", 4},
        {"a paste into a full field", "abcdefghij", paste("xy"), "abcdefghij", 2},
        {"keys typed beyond the limit", "abcdefgh", typed("12345"), "abcdefgh12", 0},
    };
}

TEST_F(LimitedEdit, TheLineTakesNoMoreThanItsColumnAndSaysSoOnAPaste)
{
    for (const Entry& e : Entries()) {
        SCOPED_TRACE(e.name);
        zq::MessageAnswerer messages(IDOK);
        CLimitedLineEdit line(10);
        int edited = 0;
        QObject::connect(&line, &QLineEdit::textEdited, [&edited, &line](const QString& text) {
            ++edited;
            EXPECT_LE(text.size(), line.Limit()) << "the form never hears of a text that is too long";
        });
        line.setText(e.start);
        line.show();
        line.setFocus();
        line.end(false);
        e.enter(&line);
        EXPECT_EQ(line.text(), e.expected);
        // The message comes once the edit is over.
        ASSERT_TRUE(zq::test::WaitFor([&] { return messages.Count() == (e.told ? 1 : 0); }));
        QApplication::processEvents();
        EXPECT_EQ(messages.Count(), e.told ? 1 : 0);
        if (e.told) {
            EXPECT_EQ(messages.LastText(), TooLongMessage.arg(e.told));
        }
    }
    // The program's own text is cut at the column without a word.
    zq::MessageAnswerer messages(IDOK);
    CLimitedLineEdit line(10);
    line.setText(QString(30, u'x'));
    EXPECT_EQ(line.text().size(), 10);
    QApplication::processEvents();
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(LimitedEdit, TheSeveralLineEditTakesNoMoreThanItsColumnAndSaysSoOnAPasteOrDrop)
{
    std::vector<Entry> entries = Entries();
    entries.push_back({"a drop beyond the limit", "abcdefgh",
                       [](QWidget* w) {
                           QMimeData dropped;
                           dropped.setText(QStringLiteral("123456"));
                           // What a drop ends in: the text inserted at the cursor.
                           static_cast<DropTarget*>(w)->insertFromMimeData(&dropped);
                       },
                       "abcdefgh12", 4});
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        zq::MessageAnswerer messages(IDOK);
        DropTarget edit(10);
        edit.SetText(e.start);
        edit.show();
        edit.setFocus();
        edit.moveCursor(QTextCursor::End);
        e.enter(&edit);
        EXPECT_EQ(edit.Text(), e.expected);
        EXPECT_EQ(messages.Count(), e.told ? 1 : 0);
        if (e.told) {
            EXPECT_EQ(messages.LastText(), TooLongMessage.arg(e.told));
        }
    }
}

} // namespace
