// DocxDocument: a .docx document (a template being filled) held in memory,
// with the operations the word-processor exporters need: bookmarks and their
// text, the tables, rows and cells around them, mail merge, and saving.
// Everything a caller writes has the characters XML cannot hold dropped.
// Failures raise DocxError; a failed save leaves no file behind.
#pragma once

#include "platform/docx/DocxHandles.h"
#include "platform/docx/DocxPackage.h"
#include "platform/docx/MergeData.h"
#include "platform/docx/TemplateConverter.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <optional>
#include <vector>

namespace pugi {
class xml_node;
}

namespace zq::docx {

class DocxDocument
{
public:
    // Opens a .docx. A .doc or .odt is first converted with the converter
    // when LibreOffice is installed; otherwise "Templates must be .docx
    // documents".
    static DocxDocument open(const QString& path, const TemplateConverter& converter = TemplateConverter());
    static DocxDocument fromBytes(QByteArray archive, const QString& displayName, const PackageLimits& limits = {});

    DocxDocument(DocxDocument&&) noexcept;
    DocxDocument& operator=(DocxDocument&&) noexcept;
    ~DocxDocument();

    // Bookmarks in document order (hidden ones, named "_...", left out).
    std::vector<BookmarkRef> bookmarks() const;
    int bookmarkCount() const;
    QString bookmarkName(const BookmarkRef& bookmark) const;
    // The text the bookmark encloses: field results, not codes; paragraph
    // ends read "\r", tabs "\t", line breaks "\n".
    QString bookmarkText(const BookmarkRef& bookmark) const;
    // Replaces the enclosed text by text typed as one run in the formatting
    // found at the bookmark (bold, underline, colour and highlight among it);
    // the bookmark then encloses the new text. Tabs and line breaks in text
    // become tabs and line breaks.
    void replaceBookmarkText(const BookmarkRef& bookmark, const QString& text);

    // The table (outside any other table) that holds the bookmark's start.
    std::optional<TableRef> findTable(const BookmarkRef& bookmark) const;
    // The cell of that table holding the bookmark's start; none when the
    // start lies in a cell that continues a merge.
    std::optional<CellRef> findCell(const BookmarkRef& bookmark, const TableRef& table) const;

    int rowCount(const TableRef& table) const;
    // The table grid's column count, or the most cells of a row if larger.
    int columnCount(const TableRef& table) const;
    // Row index from 1; throws when the table has no such row.
    RowRef row(const TableRef& table, int index) const;
    // The current row index (from 1) of the cell.
    int rowIndex(const CellRef& cell) const;

    // Columns count the cells of a row from 1. A place past the row's last
    // cell, or a cell continuing a vertical or horizontal merge, has no cell.
    bool cellExists(const RowRef& row, int column) const;
    // The cell's text as bookmarkText reads it, paragraphs joined by "\r",
    // without any end-of-cell mark. Throws when the cell does not exist.
    QString cellText(const RowRef& row, int column) const;
    // Replaces the cell's content by text in its first paragraph, in the
    // character formatting of its first run. Throws when the cell does not
    // exist.
    void setCellText(const RowRef& row, int column, const QString& text);

    // Inserts an empty row before the given one with its formatting (row,
    // cells, paragraphs, first run of each cell) and without its bookmarks;
    // returns the new row.
    RowRef insertRowBefore(const RowRef& row);
    // Inserts count such rows before the given one, top-down in the returned
    // order: the row is emptied once and that copy cloned for each.
    std::vector<RowRef> insertRowsBefore(const RowRef& row, int count);
    // Deletes the row with the bookmarks in it; a table left without rows is
    // deleted.
    void deleteRow(const RowRef& row);
    // Deletes the table with the bookmarks in it.
    void deleteTable(const TableRef& table);

    // A new document: this one's body once per record of data, each copy a
    // section, merge fields filled. This document does not change.
    DocxDocument merged(const MergeData& data) const;

    // The document as .docx bytes, and saved to a file (written whole or not
    // at all).
    QByteArray toBytes() const;
    void save(const QString& path) const;

private:
    struct State;
    explicit DocxDocument(std::unique_ptr<State> state);

    template <typename Tag>
    DocxHandle<Tag> handle(const pugi::xml_node& element) const;
    // The element of a handle of this document, or null.
    template <typename Tag>
    pugi::xml_node nodeOf(const DocxHandle<Tag>& handle) const;

    pugi::xml_node bookmarkStart(const BookmarkRef& bookmark) const;
    // The element of a handle, checked to be of the kind and in this document.
    pugi::xml_node checkedElement(const pugi::xml_node& e, const std::string& tag, const char* what) const;
    pugi::xml_node tableElement(const TableRef& table) const;
    pugi::xml_node rowElement(const RowRef& row) const;
    pugi::xml_node cellElement(const CellRef& cell) const;
    pugi::xml_node existingCell(const RowRef& row, int column) const;
    void removeWithBookmarks(const pugi::xml_node& element);

    std::unique_ptr<State> d;
};

} // namespace zq::docx
