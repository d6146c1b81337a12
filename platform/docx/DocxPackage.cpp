// The zip container over libzip, reading from and writing to memory.
#include "platform/docx/DocxPackage.h"

#include "platform/docx/DeflatedPart.h"
#include "platform/docx/DocxError.h"

#include <zip.h>

#include <memory>

namespace zq::docx {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;
using EntryPtr = std::unique_ptr<zip_file_t, EntryCloser>;
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

QString ErrorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// The archive is read through a buffer source over the bytes, which stay
// unchanged: writing builds a new buffer inside the source.
SourcePtr BufferSource(const QByteArray& bytes, const QString& displayName)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        const QString text = ErrorText(&error);
        zip_error_fini(&error);
        throw DocxError(QStringLiteral("%1 cannot be read: %2").arg(displayName, text));
    }
    zip_error_fini(&error);
    return SourcePtr(source);
}

// Opens an archive over the source; the archive keeps its own reference to
// the source, the caller's stays valid.
ArchivePtr OpenArchive(zip_source_t* source, int flags, const QString& displayName)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_keep(source);
    zip_t* archive = zip_open_from_source(source, flags, &error);
    if (!archive) {
        zip_source_free(source);
        const bool notZip = zip_error_code_zip(&error) == ZIP_ER_NOZIP;
        const QString text = ErrorText(&error);
        zip_error_fini(&error);
        if (notZip)
            throw DocxError(QStringLiteral("%1 is not a .docx document (it is not a zip archive)").arg(displayName));
        throw DocxError(QStringLiteral("%1 is not a readable .docx document: %2").arg(displayName, text));
    }
    zip_error_fini(&error);
    return ArchivePtr(archive);
}

// Part names are relative paths inside the package; anything that could
// leave a folder if it were ever extracted is refused.
bool SafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QChar(0)))
        return false;
    if (name.size() >= 2 && name[1] == u':')
        return false;
    const QStringList segments = name.split(u'/');
    for (const QString& segment : segments) {
        if (segment == QLatin1String(".."))
            return false;
    }
    return true;
}

// A deflated entry inflated in one call (see DeflatedPart.h); none when it
// cannot be read so. holdsMore: it inflates past the size it claims.
std::optional<QByteArray> ReadDeflatedEntryWhole(zip_t* zip, const zip_stat_t& stat, qint64 limit, bool& holdsMore)
{
    holdsMore = false;
    if (!InflatableWhole(stat, limit))
        return std::nullopt;
    const EntryPtr entry(zip_fopen_index(zip, stat.index, ZIP_FL_COMPRESSED));
    QByteArray deflated(qsizetype(stat.comp_size), Qt::Uninitialized);
    if (!entry || zip_fread(entry.get(), deflated.data(), stat.comp_size) != zip_int64_t(stat.comp_size))
        return std::nullopt;
    return InflatedWhole(deflated, stat, holdsMore);
}

// What a buffer for an entry is first given: its claimed size only up to
// this, the rest as the bytes really come.
constexpr qint64 TrustedReserve = 1 << 20;

DocxError HoldsMore(const QString& displayName, const QString& name, quint64 claimed)
{
    return DocxError(QStringLiteral("%1: %2 is damaged: it holds more than the %3 bytes it claims").arg(displayName, name).arg(claimed));
}

QString MegaBytes(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

} // namespace

DocxPackage::DocxPackage(QByteArray archive, QString displayName, PackageLimits limits)
    : m_archive(std::move(archive)), m_displayName(std::move(displayName)), m_limits(limits)
{
}

DocxPackage DocxPackage::fromBytes(QByteArray archive, const QString& displayName, const PackageLimits& limits)
{
    // libzip takes no bytes at all for an empty archive.
    if (archive.isEmpty())
        throw DocxError(QStringLiteral("%1 is not a .docx document (it is not a zip archive)").arg(displayName));
    DocxPackage package(std::move(archive), displayName, limits);
    const SourcePtr source = BufferSource(package.m_archive, displayName);
    const ArchivePtr zip = OpenArchive(source.get(), ZIP_RDONLY, displayName);

    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    zip_uint64_t claimed = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            throw DocxError(QStringLiteral("%1 is not a readable .docx document: %2")
                                .arg(displayName, QString::fromUtf8(zip_strerror(zip.get()))));
        const QString name = QString::fromUtf8(stat.name);
        if (!SafeEntryName(name))
            throw DocxError(QStringLiteral("%1 holds an entry with an unsafe name: %2").arg(displayName, name));
        if (stat.valid & ZIP_STAT_SIZE) {
            claimed += stat.size;
            if (stat.size > zip_uint64_t(limits.maxInflatedSize) || claimed > zip_uint64_t(limits.maxInflatedSize))
                throw DocxError(QStringLiteral("%1 is too large: its entries hold more than %2 MB")
                                    .arg(displayName, MegaBytes(limits.maxInflatedSize)));
        }
        package.m_names.append(name);
    }
    return package;
}

QByteArray DocxPackage::read(const QString& name) const
{
    const SourcePtr source = BufferSource(m_archive, m_displayName);
    const ArchivePtr zip = OpenArchive(source.get(), ZIP_RDONLY, m_displayName);
    const QByteArray utf8Name = name.toUtf8();

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(zip.get(), utf8Name.constData(), 0, &stat) != 0)
        throw DocxError(QStringLiteral("%1 is not a .docx document (%2 is missing)").arg(m_displayName, name));

    const qint64 limit = m_limits.maxInflatedSize;
    bool holdsMore = false;
    if (std::optional<QByteArray> whole = ReadDeflatedEntryWhole(zip.get(), stat, limit, holdsMore))
        return *std::move(whole);
    // A size is only claimed: an entry that inflates past it is not read on
    // (it could go on to any size), it is refused at once; so below.
    if (holdsMore)
        throw HoldsMore(m_displayName, name, stat.size);

    EntryPtr entry(zip_fopen(zip.get(), utf8Name.constData(), 0));
    if (!entry)
        throw DocxError(QStringLiteral("%1: %2 cannot be read: %3")
                            .arg(m_displayName, name, QString::fromUtf8(zip_strerror(zip.get()))));

    // The claimed size only sizes the first buffer; the limit holds for what
    // the entry really inflates to, and the reading stops there.
    QByteArray bytes;
    if (stat.valid & ZIP_STAT_SIZE)
        bytes.reserve(qsizetype(std::min<zip_uint64_t>({stat.size, zip_uint64_t(limit), zip_uint64_t(TrustedReserve)})));
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), chunk, sizeof chunk);
        if (got < 0)
            throw DocxError(QStringLiteral("%1: %2 is damaged: %3")
                                .arg(m_displayName, name, QString::fromUtf8(zip_file_strerror(entry.get()))));
        if (got == 0)
            break;
        if (bytes.size() + got > limit)
            throw DocxError(QStringLiteral("%1 is too large: %2 holds more than %3 MB")
                                .arg(m_displayName, name, MegaBytes(limit)));
        if ((stat.valid & ZIP_STAT_SIZE) && zip_uint64_t(bytes.size() + got) > stat.size)
            throw HoldsMore(m_displayName, name, stat.size);
        bytes.append(chunk, qsizetype(got));
    }
    return bytes;
}

QByteArray DocxPackage::write(const std::map<QString, QByteArray>& replaced) const
{
    const SourcePtr source = BufferSource(m_archive, m_displayName);
    ArchivePtr zip = OpenArchive(source.get(), 0, m_displayName);
    const auto fail = [&](zip_t* archive) {
        return DocxError(QStringLiteral("%1 cannot be written: %2")
                             .arg(m_displayName, QString::fromUtf8(zip_strerror(archive))));
    };

    for (const auto& [name, bytes] : replaced) {
        // An empty part needs no deflating; other bytes are deflated here
        // rather than by libzip (see DeflatedPart.h). The bytes live in the
        // map until the archive is closed below.
        zip_source_t* part = bytes.isEmpty() ? zip_source_buffer(zip.get(), bytes.constData(), 0, 0)
                                             : DeflatedPartSource(zip.get(), bytes);
        if (!part)
            throw fail(zip.get());
        const QByteArray utf8Name = name.toUtf8();
        const zip_int64_t index = zip_name_locate(zip.get(), utf8Name.constData(), 0);
        const bool ok = index >= 0 ? zip_file_replace(zip.get(), zip_uint64_t(index), part, 0) == 0
                                   : zip_file_add(zip.get(), utf8Name.constData(), part, ZIP_FL_ENC_UTF_8) >= 0;
        if (!ok) {
            zip_source_free(part);
            throw fail(zip.get());
        }
    }

    if (zip_close(zip.get()) != 0)
        throw fail(zip.get());
    zip.release();

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source.get(), &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(source.get()) != 0)
        throw DocxError(QStringLiteral("%1 cannot be written").arg(m_displayName));
    QByteArray out(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(source.get(), out.data(), stat.size);
    zip_source_close(source.get());
    if (got != zip_int64_t(stat.size))
        throw DocxError(QStringLiteral("%1 cannot be written").arg(m_displayName));
    return out;
}

} // namespace zq::docx
