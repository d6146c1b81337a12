// A .docx document in memory: the package, its main part as a tree, the
// bookmark index, and the parts a merge replaced.
#include "platform/docx/DocxDocument.h"

#include "platform/docx/BookmarkIndex.h"
#include "platform/docx/DocxError.h"
#include "platform/docx/MailMerge.h"
#include "platform/docx/RangeEditing.h"
#include "platform/docx/RunText.h"
#include "platform/docx/TableEditing.h"
#include "platform/docx/TreeWalk.h"
#include "platform/docx/VisibleText.h"
#include "platform/docx/WordNames.h"
#include "platform/docx/XmlPart.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>

#include <map>

namespace zq::docx {

namespace {

const QString MainPart = QStringLiteral("word/document.xml");
const QString SettingsPart = QStringLiteral("word/settings.xml");

} // namespace

struct DocxDocument::State {
    // markers: the bookmark starts and ends of the main part in document
    // order when the reader collected them, else none (they are looked up).
    State(std::shared_ptr<const DocxPackage> package_, QDomDocument main_, const std::vector<QDomElement>* markers = nullptr)
        : package(std::move(package_)),
          main(std::move(main_)),
          w(WordNames::forRoot(main.documentElement(), package->displayName(), MainPart)),
          body(main.documentElement().firstChildElement(w.body))
    {
        if (body.isNull())
            throw DocxError(QStringLiteral("%1 is not a .docx document (%2 has no body)").arg(displayName(), MainPart));
        bookmarks = markers ? BookmarkIndex(*markers, w) : BookmarkIndex(body, w);
    }

    const QString& displayName() const { return package->displayName(); }

    QByteArray partBytes(const QString& name) const
    {
        const auto replaced = replacedParts.find(name);
        return replaced != replacedParts.end() ? replaced->second : package->read(name);
    }

    std::shared_ptr<const DocxPackage> package;
    QDomDocument main;
    WordNames w;
    QDomElement body;
    BookmarkIndex bookmarks;
    // The main part's size when read, to size its text when written.
    qsizetype mainSize = 0;
    // Parts other than the main one that differ from the package's.
    std::map<QString, QByteArray> replacedParts;
};

DocxDocument::DocxDocument(std::unique_ptr<State> state) : d(std::move(state)) {}
DocxDocument::DocxDocument(DocxDocument&&) noexcept = default;
DocxDocument& DocxDocument::operator=(DocxDocument&&) noexcept = default;
DocxDocument::~DocxDocument() = default;

DocxDocument DocxDocument::open(const QString& path, const TemplateConverter& converter)
{
    if (TemplateConverter::needsConversion(path)) {
        if (!converter.available())
            throw DocxError(QStringLiteral("Templates must be .docx documents"));
        return fromBytes(converter.convert(path, QStringLiteral("docx")), path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocxError(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    const PackageLimits limits;
    if (file.size() > limits.maxInflatedSize)
        throw DocxError(QStringLiteral("%1 is too large to be a template").arg(path));
    return fromBytes(file.readAll(), path, limits);
}

DocxDocument DocxDocument::fromBytes(QByteArray archive, const QString& displayName, const PackageLimits& limits)
{
    auto package = std::make_shared<const DocxPackage>(DocxPackage::fromBytes(std::move(archive), displayName, limits));
    if (!package->contains(MainPart))
        throw DocxError(QStringLiteral("%1 is not a .docx document (%2 is missing)").arg(displayName, MainPart));
    std::vector<QDomElement> markers;
    const QByteArray mainBytes = package->read(MainPart);
    QDomDocument main = ParseXmlPart(mainBytes, displayName, MainPart, [&markers](const QDomElement& e) {
        const QString tag = e.tagName();
        if (tag.endsWith(QLatin1String("bookmarkStart")) || tag.endsWith(QLatin1String("bookmarkEnd")))
            markers.push_back(e);
    });
    auto state = std::make_unique<State>(std::move(package), std::move(main), &markers);
    state->mainSize = mainBytes.size();
    return DocxDocument(std::move(state));
}

// ------------------------------------------------------------ handles

QDomElement DocxDocument::bookmarkStart(const BookmarkRef& bookmark) const
{
    const QDomElement& start = bookmark.m_element;
    if (start.isNull() || !IsInDocument(start, d->main) || !d->bookmarks.isVisible(start))
        throw DocxError(QStringLiteral("%1: the bookmark is not in the document").arg(d->displayName()));
    return start;
}

QDomElement DocxDocument::checkedElement(const QDomElement& e, const QString& tag, const char* what) const
{
    if (e.isNull() || e.tagName() != tag || !IsInDocument(e, d->main))
        throw DocxError(QStringLiteral("%1: the %2 is not in the document").arg(d->displayName(), QLatin1String(what)));
    return e;
}

QDomElement DocxDocument::tableElement(const TableRef& table) const
{
    return checkedElement(table.m_element, d->w.tbl, "table");
}

QDomElement DocxDocument::rowElement(const RowRef& row) const
{
    return checkedElement(row.m_element, d->w.tr, "table row");
}

QDomElement DocxDocument::cellElement(const CellRef& cell) const
{
    return checkedElement(cell.m_element, d->w.tc, "table cell");
}

QDomElement DocxDocument::existingCell(const RowRef& row, int column) const
{
    const QDomElement cell = CellAt(rowElement(row), column, d->w);
    if (cell.isNull() || ContinuesMerge(cell, d->w))
        throw DocxError(QStringLiteral("%1: the table row has no cell in column %2").arg(d->displayName()).arg(column));
    return cell;
}

void DocxDocument::removeWithBookmarks(const QDomElement& element)
{
    d->bookmarks.forgetMarkersIn(element);
    element.parentNode().removeChild(element);
}

// ------------------------------------------------------------ bookmarks

std::vector<BookmarkRef> DocxDocument::bookmarks() const
{
    std::vector<BookmarkRef> refs;
    refs.reserve(d->bookmarks.visible().size());
    for (const QDomElement& start : d->bookmarks.visible())
        refs.push_back(BookmarkRef(start));
    return refs;
}

int DocxDocument::bookmarkCount() const
{
    return int(d->bookmarks.visible().size());
}

QString DocxDocument::bookmarkName(const BookmarkRef& bookmark) const
{
    return bookmarkStart(bookmark).attribute(d->w.nameAttr);
}

QString DocxDocument::bookmarkText(const BookmarkRef& bookmark) const
{
    const QDomElement start = bookmarkStart(bookmark);
    return TextBetween(start, d->bookmarks.endOf(start), d->body, d->w);
}

void DocxDocument::replaceBookmarkText(const BookmarkRef& bookmark, const QString& text)
{
    const QDomElement start = bookmarkStart(bookmark);
    const QDomElement end = d->bookmarks.endOf(start);
    const QDomElement found = RunPropertiesAt(start, end, d->w);
    // A copy: the run it belongs to may be erased below.
    const QDomElement formatting = found.isNull() ? QDomElement() : found.cloneNode(true).toElement();
    EraseBetween(start, end, d->w);
    if (!XmlLegalText(text).isEmpty())
        InsertAfterMarker(start, end, MakeRun(d->main, d->w, formatting, text), d->w);
}

// ------------------------------------------------------------ tables

std::optional<TableRef> DocxDocument::findTable(const BookmarkRef& bookmark) const
{
    QDomElement outermost;
    for (QDomElement table = AncestorNamed(bookmarkStart(bookmark), d->w.tbl, d->body); !table.isNull();
         table = AncestorNamed(table, d->w.tbl, d->body))
        outermost = table;
    if (outermost.isNull())
        return std::nullopt;
    return TableRef(outermost);
}

std::optional<CellRef> DocxDocument::findCell(const BookmarkRef& bookmark, const TableRef& table) const
{
    const QDomElement start = bookmarkStart(bookmark);
    const QDomElement tableNode = tableElement(table);
    // The ancestor just below the table: a row, or the start itself when it
    // stands between rows; the next one below: a cell, or the start between
    // cells.
    QDomNode below = start;
    QDomNode belowRow;
    while (!below.isNull() && below.parentNode() != tableNode) {
        belowRow = below;
        below = below.parentNode();
    }
    if (below.isNull())
        return std::nullopt;

    QDomElement cell;
    if (below.toElement().tagName() == d->w.tr) {
        if (belowRow.toElement().tagName() == d->w.tc)
            cell = belowRow.toElement();
        else if (!belowRow.isNull())
            cell = belowRow.nextSiblingElement(d->w.tc).isNull() ? belowRow.previousSiblingElement(d->w.tc)
                                                                 : belowRow.nextSiblingElement(d->w.tc);
    } else {
        cell = below.nextSiblingElement(d->w.tr).firstChildElement(d->w.tc);
    }
    if (cell.isNull() || ContinuesMerge(cell, d->w))
        return std::nullopt;
    return CellRef(cell);
}

int DocxDocument::rowCount(const TableRef& table) const
{
    return int(RowsOf(tableElement(table), d->w).size());
}

int DocxDocument::columnCount(const TableRef& table) const
{
    return ColumnCountOf(tableElement(table), d->w);
}

RowRef DocxDocument::row(const TableRef& table, int index) const
{
    const std::vector<QDomElement> rows = RowsOf(tableElement(table), d->w);
    if (index < 1 || index > int(rows.size()))
        throw DocxError(QStringLiteral("%1: the table has no row %2").arg(d->displayName()).arg(index));
    return RowRef(rows[size_t(index - 1)]);
}

int DocxDocument::rowIndex(const CellRef& cell) const
{
    int index = 1;
    for (QDomElement row = cellElement(cell).parentNode().toElement().previousSiblingElement(d->w.tr); !row.isNull();
         row = row.previousSiblingElement(d->w.tr))
        ++index;
    return index;
}

bool DocxDocument::cellExists(const RowRef& row, int column) const
{
    const QDomElement cell = CellAt(rowElement(row), column, d->w);
    return !cell.isNull() && !ContinuesMerge(cell, d->w);
}

QString DocxDocument::cellText(const RowRef& row, int column) const
{
    return TextOf(existingCell(row, column), d->w);
}

void DocxDocument::setCellText(const RowRef& row, int column, const QString& text)
{
    SetTextOfCell(existingCell(row, column), text, d->w);
}

RowRef DocxDocument::insertRowBefore(const RowRef& row)
{
    const QDomElement before = rowElement(row);
    const QDomElement copy = EmptyCopyOfRow(before, d->w);
    before.parentNode().insertBefore(copy, before);
    return RowRef(copy);
}

std::vector<RowRef> DocxDocument::insertRowsBefore(const RowRef& row, int count)
{
    std::vector<RowRef> rows;
    if (count < 1)
        return rows;
    rows.reserve(size_t(count));
    const QDomElement before = rowElement(row);
    QDomNode table = before.parentNode();
    const QDomElement copy = EmptyCopyOfRow(before, d->w);
    for (int i = 1; i < count; ++i) {
        const QDomElement next = copy.cloneNode(true).toElement();
        table.insertBefore(next, before);
        rows.push_back(RowRef(next));
    }
    table.insertBefore(copy, before);
    rows.push_back(RowRef(copy));
    return rows;
}

void DocxDocument::deleteRow(const RowRef& row)
{
    const QDomElement rowNode = rowElement(row);
    const QDomElement table = rowNode.parentNode().toElement();
    RestartMergesBelow(rowNode, d->w);
    removeWithBookmarks(rowNode);
    if (RowsOf(table, d->w).empty())
        removeWithBookmarks(table);
}

void DocxDocument::deleteTable(const TableRef& table)
{
    removeWithBookmarks(tableElement(table));
}

// ------------------------------------------------------------ merge and save

DocxDocument DocxDocument::merged(const MergeData& data) const
{
    QDomDocument main = d->main.cloneNode(true).toDocument();
    MergeBody(main, d->w, data, d->displayName());
    auto state = std::make_unique<State>(d->package, std::move(main));
    state->mainSize = d->mainSize;
    state->replacedParts = d->replacedParts;
    if (d->package->contains(SettingsPart)) {
        QDomDocument settings = ParseXmlPart(d->partBytes(SettingsPart), d->displayName(), SettingsPart);
        DropMailMergeSettings(settings, WordNames::forRoot(settings.documentElement(), d->displayName(), SettingsPart));
        state->replacedParts[SettingsPart] = SerializeXmlPart(settings);
    }
    return DocxDocument(std::move(state));
}

QByteArray DocxDocument::toBytes() const
{
    std::map<QString, QByteArray> parts = d->replacedParts;
    parts[MainPart] = SerializeXmlPart(d->main, d->mainSize);
    return d->package->write(parts);
}

void DocxDocument::save(const QString& path) const
{
    const QByteArray bytes = toBytes();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DocxError(QStringLiteral("The document cannot be saved as %1: %2").arg(path, file.errorString()));
}

} // namespace zq::docx
