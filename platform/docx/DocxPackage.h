// DocxPackage: the zip container of a .docx held in memory. It checks the
// archive once (entry names, the sizes the entries claim), inflates single
// parts within a limit, and writes a new archive in which some parts are
// replaced while every other entry is copied as it is.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

namespace zq::docx {

struct PackageLimits {
    // The most the entries of one document may hold once inflated, together.
    qint64 maxInflatedSize = qint64(256) * 1024 * 1024;
};

class DocxPackage
{
public:
    // Checks the archive: a zip, safe entry names, inflated sizes within the
    // limit. displayName names the document in messages. Throws DocxError.
    static DocxPackage fromBytes(QByteArray archive, const QString& displayName, const PackageLimits& limits = {});

    const QString& displayName() const { return m_displayName; }
    const QStringList& entryNames() const { return m_names; }
    bool contains(const QString& name) const { return m_names.contains(name); }

    // The inflated bytes of one entry; throws DocxError when it is missing,
    // damaged, larger than the limit, or inflates past the size it claims
    // (nothing more is read then: no claimed size is trusted).
    QByteArray read(const QString& name) const;

    // The archive with the given entries replaced (or added); all others are
    // copied unchanged. Throws DocxError.
    QByteArray write(const std::map<QString, QByteArray>& replaced) const;

private:
    DocxPackage(QByteArray archive, QString displayName, PackageLimits limits);

    QByteArray m_archive;
    QString m_displayName;
    PackageLimits m_limits;
    QStringList m_names;
};

} // namespace zq::docx
