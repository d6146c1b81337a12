// Texts cut by their room (see CutTexts.h).
#include "tests/support/CutTexts.h"

#include "tests/support/FirstDay.h"

#include "platform/qtlayer/ControlIds.h"
#include "ui/TitleRoom.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridTypes.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTextDocument>
#include <QTextLayout>
#include <QTableView>
#include <QTreeView>

#include <cmath>
#include <functional>

namespace zq::firstday {

namespace {

// Items of a long list beyond these are not looked at: the first ones show
// what the list's room does to its texts.
constexpr int MaxRows = 60;

// Finds the texts of a window that need more pixels than they have. CutTextsIn checks the title,
// then passes each visible widget below the window to the check for its kind; lists, tables and
// trees have their cells or items checked as well. A check measures the text in the font it is
// shown in, works out the room from the widget's geometry or its style, and appends a CutText with
// both figures to one shared list. Describe writes that list out for a test's message.
QString NameOf(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
        name += QStringLiteral(" '%1'").arg(widget->objectName());
    else if (const int id = zq::win::ctrlId(widget))
        name += QStringLiteral(" #%1").arg(id);
    return name + QStringLiteral(" in '%1'").arg(widget->window()->windowTitle());
}

// The margin a view item keeps on either side of its text.
int TextMargin(const QWidget* widget)
{
    // The same sum as Qt's common style uses when it draws an item's text: a focus frame margin of
    // 2 puts the text 3 pixels in.
    return widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

// The pixels of the widget's width that its parents cut off on the right:
// a pane that reaches past the window's edge (a status bar wider than its
// window) shows less than its own width.
int ClippedRight(const QWidget* widget, const QWidget* window)
{
    int right = widget->width();
    // Each parent may cut off more, so the smallest remainder counts. A widget 200 wide at x 150
    // in a parent 300 wide keeps 300 - 150 = 150, so 50 are clipped.
    for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        right = std::min(right, p->width() - widget->mapTo(p, QPoint(0, 0)).x());
        if (p == window || p->isWindow())
            break;
    }
    return std::max(0, widget->width() - right);
}

// Widgets of a file dialog are Qt's own.
bool OursToCheck(const QWidget* widget, const QWidget* window)
{
    // isVisibleTo asks whether the widget would show if `window` did, so the window itself need
    // not be on the screen.
    if (!widget->isVisibleTo(window) || widget->width() <= 0)
        return false;
    // Goes through all parents, because the widgets inside a file dialog are to be left out as
    // well as the dialog.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<const QFileDialog*>(w))
            return false;
    return true;
}

void CheckTitle(QWidget* window, QList<CutText>& cut)
{
    // The title bar belongs to the top-level window, so for a pane inside another window it is the
    // outer window's title that is measured.
    QWidget* top = window->window();
    if (!top->isWindow() || top->windowTitle().isEmpty() || qobject_cast<QMdiSubWindow*>(top))
        return;
    const int needed = zq::ui::TitleTextWidth(top->windowTitle());
    const int room = zq::ui::TitleRoom(top);
    if (needed > room)
        cut.push_back({QStringLiteral("the title of %1").arg(NameOf(top)), top->windowTitle(), needed, room});
}

// A label that wraps is judged by its height, any other by the width of its widest line, so the
// two figures of a finding can be heights as well as widths.
void CheckLabel(const QLabel* label, const QWidget* window, QList<CutText>& cut)
{
    const QString text = label->text();
    if (text.trimmed().isEmpty() || !label->pixmap().isNull())
        return;
    const int margin = label->margin();
    // contentsRect already leaves out the frame; the margin lies on both sides. Contents of 120
    // with a margin of 4 and 10 pixels clipped leave 120 - 8 - 10 = 102.
    int room = label->contentsRect().width() - 2 * margin - ClippedRight(label, window);
    // A negative indent leaves the choice to Qt; only one that was set is taken off, and once, as
    // it lies on one side.
    if (label->indent() > 0)
        room -= label->indent();
    if (label->wordWrap()) {
        // The height the text takes when wrapped at the label's present width.
        const int needed = label->heightForWidth(label->width());
        const int height = label->contentsRect().height();
        if (needed > height)
            cut.push_back({NameOf(label), text, needed, height});
        return;
    }
    int needed = 0;
    // Decides between rich and plain as QLabel does, so that tags are not measured as letters.
    const bool rich = label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        // A text document has a margin of its own by default, which would be counted as part of
        // the text.
        document.setDocumentMargin(0);
        document.setHtml(text);
        // idealWidth is a fraction; it is rounded up because a text of 100.2 pixels does not fit
        // in 100.
        needed = int(std::ceil(document.idealWidth()));
    } else {
        // QLabel reads '&' as a shortcut mark only when it has a buddy; otherwise the character is
        // drawn and its width counts.
        const QString shown = label->buddy() ? Plain(text) : text;
        // The widest line decides: lines of 80 and 130 pixels need 130.
        for (const QString& line : shown.split(u'\n'))
            needed = std::max(needed, label->fontMetrics().horizontalAdvance(line));
    }
    if (needed > room)
        cut.push_back({NameOf(label), text, needed, room});
}

void CheckButton(QAbstractButton* button, const QWidget* window, QList<CutText>& cut)
{
    const QString text = Plain(button->text());
    if (text.isEmpty())
        return;
    // Filled by hand, since the button's own initStyleOption is protected. The style works out the
    // room from these fields.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // Check boxes and radio buttons have their own contents rectangle, which leaves out the
    // indicator beside the text.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<QPushButton*>(button))
        return;  // tool buttons show their pictures
    int room = button->style()->subElementRect(contents, &option, button).width() - ClippedRight(button, window);
    // Icon and text share the contents rectangle, with 4 pixels between them: of 90 pixels a 16
    // pixel icon leaves 70.
    if (!option.icon.isNull())
        room -= option.iconSize.width() + 4;
    const int needed = button->fontMetrics().horizontalAdvance(text);
    if (needed > room)
        cut.push_back({NameOf(button), button->text(), needed, room});
}

void CheckGroupBox(QGroupBox* box, QList<CutText>& cut)
{
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The check box stands before the title and pushes it to the right, so the style has to know
    // of it.
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // QRect::right() is the last pixel inside. In a box 200 wide that may be 199 at most; a label
    // ending at 200 is cut and reported as needing 201.
    if (label.right() >= box->width())
        cut.push_back({NameOf(box), box->title(), label.right() + 1, box->width()});
}

void CheckHeader(QHeaderView* header, QList<CutText>& cut)
{
    if (header->orientation() != Qt::Horizontal || !header->model())
        return;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section) || header->sectionSize(section) <= 0)
            continue;
        const QString text = header->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        QStyleOptionHeader option;
        option.initFrom(header);
        option.text = text;
        QFont font = header->font();
        // The model may give a section its own font, such as a bold one, which makes the text
        // wider than the header's font would.
        if (const QVariant f = header->model()->headerData(section, Qt::Horizontal, Qt::FontRole); f.canConvert<QFont>())
            font = f.value<QFont>();
        option.fontMetrics = QFontMetrics(font);
        // Only the sorted section carries the arrow. Either direction would do here, as the value
        // just says that there is one.
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
            option.sortIndicator = QStyleOptionHeader::SortDown;
        int needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
        // The arrow's size comes on top of what the style asks for the section: 80 and a mark of
        // 12 need 92, so a section of 90 is reported.
        if (option.sortIndicator != QStyleOptionHeader::None)
            needed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        if (needed > header->sectionSize(section))
            cut.push_back({QStringLiteral("column %1 of %2").arg(section + 1).arg(NameOf(header->parentWidget() ? header->parentWidget() : header)),
                           text, needed, header->sectionSize(section)});
    }
}

// A text of a list wider than this is free text (a note's text, a long
// name): no column is expected to show it whole. A shorter one (a record's
// rights, the kind of a record, a language, a short name) must fit.
constexpr int LongestFixedTextPx = 320;

// Whether a cell's text reads as a date, a time or both in the desktop's
// formats (a list that is no grid of ours says nothing of its columns).
bool IsDateText(const QString& text)
{
    const QLocale locale;
    // The whole text must parse in one of the two formats, so a date with other words around it
    // does not count.
    for (const QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat})
        if (locale.toDateTime(text, format).isValid() || locale.toDate(text, format).isValid()
            || locale.toTime(text, format).isValid())
            return true;
    return false;
}

// The first text of a column that its room cuts, among those `checked`
// takes; TRUE when there is one.
bool CheckColumnCells(QTableView* table, int section, const QString& what, const std::function<bool(const QString&, int)>& checked,
                      QList<CutText>& cut)
{
    const int rows = std::min(table->model()->rowCount(), MaxRows);
    // A section of 120 with a text margin of 3 on either side leaves 114.
    const int room = table->horizontalHeader()->sectionSize(section) - 2 * TextMargin(table);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = table->model()->index(row, section);
        const QString text = index.data(Qt::DisplayRole).toString();
        QFont font = table->font();
        if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>())
            font = f.value<QFont>();
        const int needed = QFontMetrics(font).horizontalAdvance(text);
        // `checked` is asked only about texts that are too wide. One it refuses does not end the
        // search, and the rows below are still looked at.
        if (needed > room && checked(text, needed)) {
            cut.push_back({QStringLiteral("cells of '%1' of %2").arg(what, NameOf(table)), text, needed, room});
            return true;
        }
    }
    return false;
}

// The cells of a list of ours: its dates, and the texts a column is
// expected to hold.
void CheckGridCells(CExtGrid* grid, QList<CutText>& cut)
{
    for (int section = 0; section < grid->model()->columnCount(); ++section) {
        const zq::grid::s_GridColumn* column = grid->GetColumnAt(section);
        // Columns without a description, hidden ones, and those of check marks or pictures have no
        // text to measure.
        if (!column || grid->horizontalHeader()->isSectionHidden(section) || column->domain == zq::grid::GD_CHECK
            || column->domain == zq::grid::GD_PICTURE)
            continue;
        // A date must fit whatever its width. In another column a text needing 150 pixels is
        // reported when the room is 100, while one needing 400 passes as free text.
        const bool dates = column->domain == zq::grid::GD_DATE;
        CheckColumnCells(grid, section, column->Title(),
                         [dates](const QString&, int needed) { return dates || needed <= LongestFixedTextPx; }, cut);
    }
}

// The date and time cells of another table.
void CheckTableCells(QTableView* table, QList<CutText>& cut)
{
    // Nothing tells the kind of these columns, so each cell that is too wide is judged by whether
    // its text reads as a date.
    for (int section = 0; section < table->model()->columnCount(); ++section)
        if (!table->horizontalHeader()->isSectionHidden(section))
            CheckColumnCells(table, section, table->model()->headerData(section, Qt::Horizontal).toString(),
                             [](const QString& text, int) { return IsDateText(text); }, cut);
}

// Whether an item's text fits the text area the style gives it in `rect`.
void CheckItem(QAbstractItemView* view, const QModelIndex& index, QList<CutText>& cut)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect rect = view->visualRect(index);
    if (text.isEmpty() || rect.isEmpty())
        return;
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = rect;
    option.text = text;
    option.font = view->font();
    if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>())
        option.font = f.value<QFont>();
    option.fontMetrics = QFontMetrics(option.font);
    // The style gives an item a text area only when it is told that there is a text.
    option.features = QStyleOptionViewItem::HasDisplay;
    const auto* list = qobject_cast<QListView*>(view);
    const bool iconMode = list && list->viewMode() == QListView::IconMode;
    const bool wrap = (list && list->wordWrap()) || (qobject_cast<QTreeView*>(view) && static_cast<QTreeView*>(view)->wordWrap());
    if (wrap)
        option.features |= QStyleOptionViewItem::WrapText;
    const QVariant decoration = index.data(Qt::DecorationRole);
    // The picture takes room from the text, beside it or, in icon mode, above it, so it must be in
    // the option before the text area is asked for.
    if (decoration.isValid() && !decoration.isNull()) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.icon = decoration.value<QIcon>();
        // A view whose icon size was never set returns an invalid one; the style's small icon size
        // then stands in.
        const int small = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(small, small);
    }
    option.decorationPosition = iconMode ? QStyleOptionViewItem::Top : QStyleOptionViewItem::Left;
    option.displayAlignment = iconMode ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter;
    QRect area = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    // A text that reaches past the list's edge is cut there too (a tree
    // whose column is as wide as its longest item scrolls it).
    area.setRight(std::min(area.right(), view->viewport()->width() - 1));
    // The style's text area still includes the margins on both sides of the drawn text.
    const int width = area.width() - 2 * TextMargin(view);
    if (!wrap) {
        const int needed = option.fontMetrics.horizontalAdvance(text);
        if (needed > width)
            cut.push_back({QStringLiteral("an item of %1").arg(NameOf(view)), text, needed, width});
        return;
    }
    // Wrapping breaks only between words, so a single word wider than the line is cut however many
    // lines there are. This is a finding of width; the height is not looked at then.
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        if (const int needed = option.fontMetrics.horizontalAdvance(word); needed > width) {
            cut.push_back({QStringLiteral("an item of %1").arg(NameOf(view)), text, needed, width});
            return;
        }
    // The lines as the style lays them out.
    QTextLayout layout(text, option.font);
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(wrapping);
    qreal height = 0;
    layout.beginLayout();
    // Each line gets the same width and starts where the one before ended, so `height` ends as the
    // sum. Three lines of 16 pixels need 48, and an area 40 high is reported.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    const int needed = int(std::ceil(height));
    if (needed > area.height())
        cut.push_back({QStringLiteral("the lines of an item of %1").arg(NameOf(view)), text, needed, area.height()});
}

// `seen` is shared by all levels of the recursion, so MaxRows limits the view as a whole and not
// each branch. After an expanded item with 10 children it has risen by 11.
void CheckItems(QAbstractItemView* view, const QModelIndex& parent, int& seen, QList<CutText>& cut)
{
    const QAbstractItemModel* model = view->model();
    auto* tree = qobject_cast<QTreeView*>(view);
    for (int row = 0; row < model->rowCount(parent) && seen < MaxRows; ++row, ++seen) {
        const QModelIndex index = model->index(row, 0, parent);
        // A hidden row is not measured but still counts in `seen`.
        if (tree && tree->isRowHidden(row, parent))
            continue;
        CheckItem(view, index, cut);
        // Only the children of an expanded item are on show; those of a closed one have no place
        // in the view.
        if (tree && tree->isExpanded(index))
            CheckItems(view, index, seen, cut);
    }
}

} // namespace

QList<CutText> CutTextsIn(QWidget* window)
{
    QList<CutText> cut;
    if (!window)
        return cut;
    CheckTitle(window, cut);
    // findChildren goes down through all levels, so the widgets inside panes and group boxes are
    // met here too.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!OursToCheck(widget, window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            CheckLabel(label, window, cut);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            CheckButton(button, window, cut);
        else if (auto* box = qobject_cast<QGroupBox*>(widget))
            CheckGroupBox(box, cut);
        else if (auto* header = qobject_cast<QHeaderView*>(widget))
            CheckHeader(header, cut);
        // CExtGrid is a QTableView as well, so it must be tried first, or its columns would be
        // checked for dates alone.
        if (auto* grid = qobject_cast<CExtGrid*>(widget))
            CheckGridCells(grid, cut);
        else if (auto* table = qobject_cast<QTableView*>(widget); table && table->model())
            CheckTableCells(table, cut);
        else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()
                 && (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))) {
            // The count starts anew for each view. The walk begins at the view's root index, which
            // need not be the top of the model.
            int seen = 0;
            CheckItems(view, view->rootIndex(), seen, cut);
        }
    }
    return cut;
}

QString Describe(const QList<CutText>& cut)
{
    // One entry a line, such as: QLabel #12 in 'Options': "Language" needs 80 px, has 70. An empty
    // list gives an empty text.
    QStringList lines;
    for (const CutText& c : cut)
        lines << QStringLiteral("%1: \"%2\" needs %3 px, has %4").arg(c.widget, c.text).arg(c.needed).arg(c.room);
    return lines.join(u'\n');
}

} // namespace zq::firstday
