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

#include <QFile>
#include <QSaveFile>

#include <atomic>
#include <map>

namespace zq::docx {

namespace {

// The path is fixed: fromBytes refuses a package that has no entry of exactly this name.
const QString MainPart = QStringLiteral("word/document.xml");
const QString SettingsPart = QStringLiteral("word/settings.xml");

// Each document's own number, which its handles carry.
std::uint64_t NewDocumentSerial()
{
    // Atomic, so documents created on different threads still get different numbers. Counting
    // starts at 1 because a default-constructed handle carries 0, which therefore matches no
    // document.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

} // namespace

// What a document owns, kept on the heap so that moving a DocxDocument moves one pointer and
// leaves the tree, the serial and thus the handles as they were. The constructor takes a finished
// tree and derives the names, the body and the bookmark index from it, so changes to the tree that
// bypass the index, such as a merge, must be done before it runs.
struct DocxDocument::State {
    // The parameters are moved from here, so the later initialisers read the members instead. That
    // works only while package, main, w and body are declared in this order.
    State(std::shared_ptr<const DocxPackage> package_, std::unique_ptr<pugi::xml_document> main_)
        : package(std::move(package_)),
          main(std::move(main_)),
          w(WordNames::forRoot(main->document_element(), package->displayName(), MainPart)),
          body(ChildNamed(main->document_element(), w.body))
    {
        // Checked before the index is built, which needs a body to walk.
        if (!body)
            throw DocxError(QStringLiteral("%1 is not a .docx document (%2 has no body)").arg(displayName(), MainPart));
        bookmarks = BookmarkIndex(body, w);
    }

    const QString& displayName() const { return package->displayName(); }

    // A replaced part hides the package's own, so merging a document that is itself a merge result
    // starts from its already changed settings.
    QByteArray partBytes(const QString& name) const
    {
        const auto replaced = replacedParts.find(name);
        return replaced != replacedParts.end() ? replaced->second : package->read(name);
    }

    // Shared and const: a merged document uses the same package as its source, and the differences
    // of each are kept in its own tree and replacedParts.
    std::shared_ptr<const DocxPackage> package;
    // Taken anew for each State, so a handle of the source document is refused by a document
    // merged from it.
    std::uint64_t serial = NewDocumentSerial();
    std::unique_ptr<pugi::xml_document> main;
    WordNames w;
    pugi::xml_node body;
    // Holds elements of the tree, so it must be told before any marker is removed; see
    // removeWithBookmarks.
    BookmarkIndex bookmarks;
    // The main part's size when read, to size its text when written.
    qsizetype mainSize = 0;
    // Parts other than the main one that differ from the package's.
    std::map<QString, QByteArray> replacedParts;
};

DocxDocument::DocxDocument(std::unique_ptr<State> state) : d(std::move(state)) {}
// Defined here because State is complete only in this file. A moved-from document has a null d, so
// it may only be destroyed or assigned to.
DocxDocument::DocxDocument(DocxDocument&&) noexcept = default;
DocxDocument& DocxDocument::operator=(DocxDocument&&) noexcept = default;
DocxDocument::~DocxDocument() = default;

DocxDocument DocxDocument::open(const QString& path, const TemplateConverter& converter)
{
    // Decided from the path before the file is opened here. The converted bytes keep the original
    // path as display name, so later errors name the file the user chose.
    if (TemplateConverter::needsConversion(path)) {
        if (!converter.available())
            throw DocxError(QStringLiteral("Templates must be .docx documents"));
        return fromBytes(converter.convert(path, QStringLiteral("docx")), path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocxError(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    const PackageLimits limits;
    // Compares the file itself with the limit meant for inflated content, so that an oversized
    // file is refused before readAll takes memory for it.
    if (file.size() > limits.maxInflatedSize)
        throw DocxError(QStringLiteral("%1 is too large to be a template").arg(path));
    return fromBytes(file.readAll(), path, limits);
}

DocxDocument DocxDocument::fromBytes(QByteArray archive, const QString& displayName, const PackageLimits& limits)
{
    auto package = std::make_shared<const DocxPackage>(DocxPackage::fromBytes(std::move(archive), displayName, limits));
    if (!package->contains(MainPart))
        throw DocxError(QStringLiteral("%1 is not a .docx document (%2 is missing)").arg(displayName, MainPart));
    const QByteArray mainBytes = package->read(MainPart);
    auto state = std::make_unique<State>(std::move(package), ParseXmlPart(mainBytes, displayName, MainPart));
    // Kept from the bytes read, since the tree does not tell how long its text was.
    state->mainSize = mainBytes.size();
    return DocxDocument(std::move(state));
}

// ------------------------------------------------------------ handles

template <typename Tag>
DocxHandle<Tag> DocxDocument::handle(const pugi::xml_node& element) const
{
    return DocxHandle<Tag>(element.internal_object(), d->serial);
}

template <typename Tag>
pugi::xml_node DocxDocument::nodeOf(const DocxHandle<Tag>& handle) const
{
    // Another document's handle is refused before its element is touched.
    return handle.m_document == d->serial ? pugi::xml_node(handle.m_node) : pugi::xml_node();
}

pugi::xml_node DocxDocument::bookmarkStart(const BookmarkRef& bookmark) const
{
    // The index is asked only about a start known to be in the tree. IsInTree has to look at the
    // element, so this relies on removed elements staying allocated for as long as the document
    // lives.
    pugi::xml_node start = nodeOf(bookmark);
    if (!start || !IsInTree(start, *d->main) || !d->bookmarks.isVisible(start))
        throw DocxError(QStringLiteral("%1: the bookmark is not in the document").arg(d->displayName()));
    return start;
}

// Handles are typed only at compile time; this is the check at run time. It is repeated on every
// use because an edit may have removed the element since the handle was given out.
pugi::xml_node DocxDocument::checkedElement(const pugi::xml_node& e, const std::string& tag, const char* what) const
{
    if (!IsNamed(e, tag) || !IsInTree(e, *d->main))
        throw DocxError(QStringLiteral("%1: the %2 is not in the document").arg(d->displayName(), QLatin1String(what)));
    return e;
}

pugi::xml_node DocxDocument::tableElement(const TableRef& table) const
{
    return checkedElement(nodeOf(table), d->w.tbl, "table");
}

pugi::xml_node DocxDocument::rowElement(const RowRef& row) const
{
    return checkedElement(nodeOf(row), d->w.tr, "table row");
}

pugi::xml_node DocxDocument::cellElement(const CellRef& cell) const
{
    return checkedElement(nodeOf(cell), d->w.tc, "table cell");
}

// A cell that continues a merge counts as missing, so its text is neither read nor written.
// cellExists makes the same test without throwing; the two must agree, or a caller that asks first
// could still get an exception.
pugi::xml_node DocxDocument::existingCell(const RowRef& row, int column) const
{
    pugi::xml_node cell = CellAt(rowElement(row), column, d->w);
    if (!cell || ContinuesMerge(cell, d->w))
        throw DocxError(QStringLiteral("%1: the table row has no cell in column %2").arg(d->displayName()).arg(column));
    return cell;
}

void DocxDocument::removeWithBookmarks(const pugi::xml_node& element)
{
    // Must come before Discard, while the markers are still in place under the element. Otherwise
    // bookmarks() would go on listing starts that bookmarkStart then refuses.
    d->bookmarks.forgetMarkersIn(element);
    Discard(element);
}

// ------------------------------------------------------------ bookmarks

std::vector<BookmarkRef> DocxDocument::bookmarks() const
{
    std::vector<BookmarkRef> refs;
    refs.reserve(d->bookmarks.visible().size());
    for (pugi::xml_node start : d->bookmarks.visible())
        refs.push_back(handle<BookmarkTag>(start));
    return refs;
}

int DocxDocument::bookmarkCount() const
{
    return int(d->bookmarks.visible().size());
}

QString DocxDocument::bookmarkName(const BookmarkRef& bookmark) const
{
    return QString::fromUtf8(bookmarkStart(bookmark).attribute(d->w.nameAttr.c_str()).value());
}

QString DocxDocument::bookmarkText(const BookmarkRef& bookmark) const
{
    pugi::xml_node start = bookmarkStart(bookmark);
    return TextBetween(start, d->bookmarks.endOf(start), d->body, d->w);
}

void DocxDocument::replaceBookmarkText(const BookmarkRef& bookmark, const QString& text)
{
    // Both markers stay in the tree, and only what lies between them changes, so the handle and
    // the index entry remain usable afterwards.
    pugi::xml_node start = bookmarkStart(bookmark);
    pugi::xml_node end = d->bookmarks.endOf(start);
    // Erased content is kept out of the tree, not freed: the formatting
    // stays readable when the run it belongs to is erased.
    pugi::xml_node formatting = RunPropertiesAt(start, end, d->w);
    EraseBetween(start, end, d->w);
    // When nothing writable is left, as with an empty text or one made only of U+0001, no run is
    // inserted and the bookmark encloses nothing.
    if (!XmlLegalText(text).isEmpty())
        FillRun(InsertRunAfterMarker(start, end, d->w), d->w, formatting, text);
}

// ------------------------------------------------------------ tables

std::optional<TableRef> DocxDocument::findTable(const BookmarkRef& bookmark) const
{
    // Climbs through every enclosing table and keeps the last one found. For a bookmark in table B
    // that sits in a cell of table A, the loop meets B, then A, then none, and returns A.
    pugi::xml_node outermost;
    for (pugi::xml_node table = AncestorNamed(bookmarkStart(bookmark), d->w.tbl, d->body); table;
         table = AncestorNamed(table, d->w.tbl, d->body))
        outermost = table;
    if (!outermost)
        return std::nullopt;
    return handle<TableTag>(outermost);
}

std::optional<CellRef> DocxDocument::findCell(const BookmarkRef& bookmark, const TableRef& table) const
{
    pugi::xml_node start = bookmarkStart(bookmark);
    pugi::xml_node tableNode = tableElement(table);
    // The ancestor just below the table: a row, or the start itself when it
    // stands between rows; the next one below: a cell, or the start between
    // cells.
    pugi::xml_node below = start;
    pugi::xml_node belowRow;
    // belowRow trails one step behind below. From a start in a paragraph of a cell, the climb ends
    // with below at the row and belowRow at the cell. A start directly under the table ends it at
    // once with belowRow null. Running off the top of the tree means the start is not in this
    // table.
    while (below && below.parent() != tableNode) {
        belowRow = below;
        below = below.parent();
    }
    if (!below)
        return std::nullopt;

    pugi::xml_node cell;
    // Inside a row but not in a cell, the next cell is taken, or the nearest one before when none
    // follows. Under the table but outside a row, it is the first cell of the next row.
    if (IsNamed(below, d->w.tr)) {
        if (IsNamed(belowRow, d->w.tc))
            cell = belowRow;
        else if (belowRow)
            cell = NextNamed(belowRow, d->w.tc) ? NextNamed(belowRow, d->w.tc) : PreviousNamed(belowRow, d->w.tc);
    } else {
        cell = ChildNamed(NextNamed(below, d->w.tr), d->w.tc);
    }
    if (!cell || ContinuesMerge(cell, d->w))
        return std::nullopt;
    return handle<CellTag>(cell);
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
    if (index >= 1) {
        int at = 1;
        for (pugi::xml_node row = ChildNamed(tableElement(table), d->w.tr); row; row = NextNamed(row, d->w.tr), ++at) {
            if (at == index)
                return handle<RowTag>(row);
        }
    } else {
        // Called only for its check: a handle to a deleted table is reported as such, not as a
        // missing row.
        tableElement(table);
    }
    throw DocxError(QStringLiteral("%1: the table has no row %2").arg(d->displayName()).arg(index));
}

int DocxDocument::rowIndex(const CellRef& cell) const
{
    // Counted afresh from the rows before the cell's own: two before it give 3. That is why the
    // number follows insertions and deletions.
    int index = 1;
    for (pugi::xml_node row = PreviousNamed(cellElement(cell).parent(), d->w.tr); row; row = PreviousNamed(row, d->w.tr))
        ++index;
    return index;
}

bool DocxDocument::cellExists(const RowRef& row, int column) const
{
    pugi::xml_node cell = CellAt(rowElement(row), column, d->w);
    return cell && !ContinuesMerge(cell, d->w);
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
    return handle<RowTag>(InsertEmptyCopyOfRow(rowElement(row), d->w));
}

std::vector<RowRef> DocxDocument::insertRowsBefore(const RowRef& row, int count)
{
    std::vector<RowRef> rows;
    // Returns before the row handle is checked, so a count of 0 or less does not throw even for a
    // stale handle.
    if (count < 1)
        return rows;
    rows.reserve(size_t(count));
    pugi::xml_node before = rowElement(row);
    pugi::xml_node table = before.parent();
    pugi::xml_node copy = InsertEmptyCopyOfRow(before, d->w);
    rows.push_back(handle<RowTag>(copy));
    // Each clone goes directly before the given row, hence after the earlier ones. With count 3
    // the table reads copy, clone, clone, given row, the same order as in rows. The copy has no
    // bookmarks, so the index needs no update.
    for (int i = 1; i < count; ++i)
        rows.push_back(handle<RowTag>(table.insert_copy_before(copy, before)));
    return rows;
}

void DocxDocument::deleteRow(const RowRef& row)
{
    pugi::xml_node rowNode = rowElement(row);
    // Taken now, because a removed row no longer leads to its table.
    pugi::xml_node table = rowNode.parent();
    // Must run while the row still has its neighbours. Cells below that continue a merge begun in
    // this row would otherwise continue nothing, and existingCell would refuse them.
    RestartMergesBelow(rowNode, d->w);
    removeWithBookmarks(rowNode);
    // Removing the table this way also drops bookmarks that stood between its rows.
    if (!ChildNamed(table, d->w.tr))
        removeWithBookmarks(table);
}

void DocxDocument::deleteTable(const TableRef& table)
{
    removeWithBookmarks(tableElement(table));
}

// ------------------------------------------------------------ merge and save

DocxDocument DocxDocument::merged(const MergeData& data) const
{
    std::unique_ptr<pugi::xml_document> main = CopyXmlPart(*d->main);
    // Works on the copy, so this document keeps its fields, and runs before State is built, so
    // that the new index covers the merged body.
    MergeBody(*main, d->w, data, d->displayName());
    auto state = std::make_unique<State>(d->package, std::move(main));
    state->mainSize = d->mainSize;
    // Copied before the settings are handled, so that the entry stored below overwrites an
    // inherited one.
    state->replacedParts = d->replacedParts;
    if (d->package->contains(SettingsPart)) {
        const std::unique_ptr<pugi::xml_document> settings =
            ParseXmlPart(d->partBytes(SettingsPart), d->displayName(), SettingsPart);
        // The names are worked out again from the root of this part, since its namespace prefixes
        // need not be those of the main part.
        DropMailMergeSettings(*settings, WordNames::forRoot(settings->document_element(), d->displayName(), SettingsPart));
        state->replacedParts[SettingsPart] = SerializeXmlPart(*settings);
    }
    return DocxDocument(std::move(state));
}

QByteArray DocxDocument::toBytes() const
{
    // A copy, so the document is unchanged and can be edited and written again. The main part is
    // added only here because its edits live in the tree.
    std::map<QString, QByteArray> parts = d->replacedParts;
    parts[MainPart] = SerializeXmlPart(*d->main, d->mainSize);
    return d->package->write(parts);
}

void DocxDocument::save(const QString& path) const
{
    // Built before the target is opened, so a failure to serialise never touches the file.
    const QByteArray bytes = toBytes();
    QSaveFile file(path);
    // The order matters: commit, which puts the new file in place of the old, is reached only
    // after a complete write. On any earlier failure QSaveFile drops its temporary file and an
    // existing target keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DocxError(QStringLiteral("The document cannot be saved as %1: %2").arg(path, file.errorString()));
}

} // namespace zq::docx
