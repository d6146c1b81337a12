// Texts cut by the room they are given, as a user sees them: a label (a
// status bar's pane among them), a button, a group's title, a column
// caption, a list's cells, an item of a list or tree, or a window's title
// wider than the space its widget gives it. Measured with the widget's own
// font and the style's margins, less what its parents cut off at their
// edge; a title against the title bar's room as the program measures it
// (ui/TitleRoom.h). A list's cells: its dates, and every text that a column
// is expected to hold (a record's rights, kinds of records, languages,
// names); a text wider than a sensible column (a note's text) is free text
// and not looked at. Lists that are no grid of ours: their dates.
//
//   const QList<zq::firstday::CutText> cut = zq::firstday::CutTextsIn(dialog);
//   EXPECT_TRUE(cut.isEmpty()) << zq::firstday::Describe(cut).toStdString();
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace zq::firstday {

struct CutText {
    QString widget;  // what it is and where: class, name or control ID, window title
    QString text;
    int needed = 0;  // pixels the text takes (height for wrapped text)
    int room = 0;    // pixels it is given
};

// The cut texts of `window` and of every widget shown inside it.
QList<CutText> CutTextsIn(QWidget* window);
// One line per cut text.
QString Describe(const QList<CutText>& cut);

} // namespace zq::firstday
