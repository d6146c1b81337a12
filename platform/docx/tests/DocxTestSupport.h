// Tiny .docx fixtures written with libzip, pieces of WordprocessingML to build
// their bodies from, and readers that look into saved documents with libzip.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace zq::docx::test {

using Entries = std::vector<std::pair<QString, QByteArray>>;

// A zip archive of the entries, in order, deflated.
QByteArray ZipOf(const Entries& entries);
// Every entry of an archive by name (libzip alone, CRC checked); fails the
// test when the archive cannot be read.
std::map<QString, QByteArray> EntriesOf(const QByteArray& archive);

// A .docx whose body holds bodyXml followed by the section properties, with
// content types, relationships and settings (settingsXml inside w:settings).
QByteArray DocxWithBody(const QString& bodyXml, const QString& settingsXml = QString());
Entries DocxEntries(const QString& bodyXml, const QString& settingsXml = QString());

// The main part of a saved document, parsed.
QDomDocument MainPartOf(const QByteArray& archive);

// All elements with the tag in document order.
std::vector<QDomElement> ElementsNamed(const QDomDocument& document, const QString& tag);

// Body pieces.
QString TextRun(const QString& text, const QString& properties = QString());
QString Para(const QString& content);
QString Start(int id, const QString& name);
QString End(int id);
QString Cell(const QString& content, const QString& properties = QString());
QString Row(const QString& cells);
QString Table(int columns, const QString& rows);
// A complex field: code, then result runs.
QString Field(const QString& code, const QString& result, const QString& properties = QString());

// Writes bytes to a file (fails the test when it cannot).
void WriteFile(const QString& path, const QByteArray& bytes);

} // namespace zq::docx::test
