// Opening and saving a 2 MB template through the document layer, against
// the same work on the zip container with libzip alone. The layer reads the
// file, parses the main part (word/document.xml), writes it again and copies
// every other part as it is stored, compressed; the reference does the same
// without the XML: it reads the file, inflates the main part, puts the same
// bytes back (deflated by libzip with zlib at its own level; the layer
// deflates with libdeflate) and copies every other entry compressed, as
// libzip copies the entries an archive did not change. Both write the result
// the same way (QSaveFile, which flushes the file to disk before it replaces
// the old one). Three templates of about 2 MB: a letter whose size is mostly
// pictures (a letterhead, a logo), a long document with pictures, and text
// alone (the worst case for the layer, whose whole size is the main part).
// Prints the best of several runs of each, taken in turns, and the ratios.
#include "platform/docx/DocxDocument.h"
#include "platform/docx/tests/DocxTestSupport.h"
#include "tests/support/BenchSmoke.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace zq::docx;
using namespace zq::docx::test;

const int Runs = zq::test::BenchRuns(15);

double Ms(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The best of several runs of each, taken in turns so that a busy moment of
// the machine does not fall on one side only.
std::vector<double> BestMs(const std::vector<std::function<void()>>& works)
{
    std::vector<double> best(works.size(), 1e300);
    for (int i = 0; i < Runs; ++i) {
        for (size_t w = 0; w < works.size(); ++w)
            best[w] = std::min(best[w], Ms(works[w]));
    }
    return best;
}

// Words of random letters, so that the text compresses as real text does
// rather than as one repeated sentence.
class Words
{
public:
    QString next()
    {
        QString word;
        const int length = 2 + int(m_random.bounded(9));
        for (int i = 0; i < length; ++i)
            word += QChar(u'a' + char16_t(m_random.bounded(26)));
        return word;
    }

    QString sentence(int words)
    {
        QStringList list;
        for (int i = 0; i < words; ++i)
            list.append(next());
        return list.join(u' ');
    }

private:
    QRandomGenerator m_random{20240};
};

// Paragraphs with formatted runs and bookmarks, and a table every so often,
// until the main part reaches about bodyBytes.
QString TemplateBody(qsizetype bodyBytes)
{
    Words words;
    QString body;
    int bookmark = 0;
    while (body.size() < bodyBytes) {
        body += Para(TextRun(words.sentence(12)) + Start(bookmark, QStringLiteral("Field%1").arg(bookmark))
                     + TextRun(QStringLiteral("<NAME>"), QStringLiteral("<w:b/><w:color w:val=\"1F3864\"/>")) + End(bookmark)
                     + TextRun(words.sentence(20), QStringLiteral("<w:i/>")));
        ++bookmark;
        if (bookmark % 20 == 0) {
            QString rows;
            for (int r = 0; r < 4; ++r)
                rows += Row(Cell(Para(TextRun(words.sentence(3)))) + Cell(Para(TextRun(words.sentence(3))))
                            + Cell(Para(TextRun(words.sentence(3)))));
            body += Table(3, rows);
        }
    }
    return body;
}

QByteArray Pictures(int count, int bytes)
{
    QRandomGenerator random(7);
    QByteArray data(qsizetype(count) * bytes, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    return data;
}

QByteArray Template(qsizetype bodyBytes, int pictures, int pictureBytes)
{
    Entries entries = DocxEntries(TemplateBody(bodyBytes));
    const QByteArray data = Pictures(pictures, pictureBytes);
    for (int i = 0; i < pictures; ++i)
        entries.push_back({QStringLiteral("word/media/image%1.png").arg(i + 1), data.mid(qsizetype(i) * pictureBytes, pictureBytes)});
    return ZipOf(entries);
}

void ThroughTheLayer(const QString& in, const QString& out)
{
    const DocxDocument document = DocxDocument::open(in);
    document.save(out);
}

// As an export uses it: a bookmark filled between opening and saving.
void FilledThroughTheLayer(const QString& in, const QString& out)
{
    DocxDocument document = DocxDocument::open(in);
    document.replaceBookmarkText(document.bookmarks().front(), QStringLiteral("Filled in"));
    document.save(out);
}

// The file read into memory; the main part inflated and put back, every
// other entry copied compressed: the new archive's bytes.
QByteArray LibzipAloneBytes(const QString& in)
{
    QFile file(in);
    file.open(QIODevice::ReadOnly);
    const QByteArray archive = file.readAll();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_source_keep(source);
    zip_t* zip = zip_open_from_source(source, 0, &error);
    zip_stat_t stat;
    zip_stat(zip, "word/document.xml", 0, &stat);
    QByteArray main(qsizetype(stat.size), Qt::Uninitialized);
    zip_file_t* entry = zip_fopen_index(zip, stat.index, 0);
    zip_fread(entry, main.data(), stat.size);
    zip_fclose(entry);
    zip_file_replace(zip, stat.index, zip_source_buffer(zip, main.constData(), zip_uint64_t(main.size()), 0), 0);
    zip_close(zip);
    // The archive written into the source's buffer, read back out.
    zip_stat_t written;
    zip_stat_init(&written);
    zip_source_stat(source, &written);
    zip_source_open(source);
    QByteArray bytes(qsizetype(written.size), Qt::Uninitialized);
    zip_source_read(source, bytes.data(), written.size);
    zip_source_close(source);
    zip_source_free(source);
    zip_error_fini(&error);
    return bytes;
}

// The same, saved as the layer saves.
void WithLibzipAlone(const QString& in, const QString& out)
{
    const QByteArray bytes = LibzipAloneBytes(in);
    QSaveFile saved(out);
    saved.open(QIODevice::WriteOnly);
    saved.write(bytes);
    saved.commit();
}

void Compare(const char* what, const QByteArray& archive, const QTemporaryDir& folder)
{
    const QString in = folder.filePath(QStringLiteral("template.docx"));
    // Each side writes a file of its own, so that no side replaces the file
    // the other side has just written.
    const QString out = folder.filePath(QStringLiteral("layer.docx"));
    const QString plainOut = folder.filePath(QStringLiteral("plain.docx"));
    const QString filledOut = folder.filePath(QStringLiteral("filled.docx"));
    QFile file(in);
    file.open(QIODevice::WriteOnly);
    file.write(archive);
    file.close();
    const qint64 main = EntriesOf(archive).at(QStringLiteral("word/document.xml")).size();

    const DocxDocument document = DocxDocument::open(in);
    const std::vector<double> best = BestMs({
        [&] { ThroughTheLayer(in, out); },
        [&] { WithLibzipAlone(in, plainOut); },
        [&] { DocxDocument::open(in).toBytes(); },
        [&] { FilledThroughTheLayer(in, filledOut); },
        [&] { LibzipAloneBytes(in); },
    });
    const double layer = best[0];
    const double plain = best[1];
    const double toBytes = best[2];
    const double filled = best[3];
    const double plainBytes = best[4];
    std::printf("%s: %.2f MB file, main part %.2f MB inflated, %d bookmarks\n", what, double(archive.size()) / 1048576.0,
                double(main) / 1048576.0, document.bookmarkCount());
    std::printf("  open + save  layer %8.2f ms   libzip alone, same parts copied %8.2f ms   ratio %.2f (target <= 1.5)\n",
                layer, plain, layer / plain);
    std::printf("  open + one bookmark filled + save through the layer %8.2f ms   ratio %.2f\n", filled, filled / plain);
    std::printf("  without writing the file (the disk's flush varies most on a shared machine): layer %.2f ms   "
                "libzip alone %.2f ms   ratio %.2f\n",
                toBytes, plainBytes, toBytes / plainBytes);
}

} // namespace

int main()
{
    QTemporaryDir folder;
    std::printf("Best of %d runs each, taken in turns; both sides save through QSaveFile.\n", Runs);
    Compare("Letter with pictures", Template(120 * 1024, 4, 480 * 1024), folder);
    Compare("Long document with pictures", Template(700 * 1024, 6, 250 * 1024), folder);
    Compare("Text alone", Template(qsizetype(7.8 * 1024 * 1024), 0, 0), folder);
    return 0;
}
