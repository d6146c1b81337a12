// Opening and saving a 2 MB template through the document layer, against
// reading and writing the same zip entries with libzip alone (every entry
// inflated, then deflated into a new archive). Three templates of about 2 MB:
// a letter whose size is mostly pictures (a letterhead, a logo), a long
// document with pictures, and text alone (the worst case for the layer, which
// parses and writes the whole main part while the other parts are copied).
// The layer deflates the parts it writes with libdeflate; libzip alone
// deflates every entry with zlib at libzip's own level. Prints the best of
// several runs of each and the ratios.
#include "platform/docx/DocxDocument.h"
#include "platform/docx/tests/DocxTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace zq::docx;
using namespace zq::docx::test;

constexpr int Runs = 15;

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

// Every entry read into memory, then written into a new archive, which is
// then flushed to disk as the layer's save does, so that both sides write
// equally safely.
void WithLibzipAlone(const QString& in, const QString& out)
{
    int error = 0;
    zip_t* source = zip_open(QFile::encodeName(in).constData(), ZIP_RDONLY, &error);
    std::vector<std::pair<QByteArray, QByteArray>> entries;
    const zip_int64_t count = zip_get_num_entries(source, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(source, zip_uint64_t(i), 0, &stat);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(source, zip_uint64_t(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        entries.emplace_back(QByteArray(stat.name), bytes);
    }
    zip_discard(source);

    zip_t* target = zip_open(QFile::encodeName(out).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes] : entries)
        zip_file_add(target, name.constData(), zip_source_buffer(target, bytes.constData(), zip_uint64_t(bytes.size()), 0), 0);
    zip_close(target);
    QFile written(out);
    written.open(QIODevice::ReadWrite);
    ::fsync(written.handle());
}

void Compare(const char* what, const QByteArray& archive, const QTemporaryDir& folder)
{
    const QString in = folder.filePath(QStringLiteral("template.docx"));
    const QString out = folder.filePath(QStringLiteral("out.docx"));
    QFile file(in);
    file.open(QIODevice::WriteOnly);
    file.write(archive);
    file.close();
    const qint64 main = EntriesOf(archive).at(QStringLiteral("word/document.xml")).size();

    const DocxDocument document = DocxDocument::open(in);
    const std::vector<double> best = BestMs({
        [&] { ThroughTheLayer(in, out); },
        [&] { WithLibzipAlone(in, out); },
        [&] { document.toBytes(); },
        [&] { FilledThroughTheLayer(in, out); },
    });
    const double layer = best[0];
    const double plain = best[1];
    const double toBytes = best[2];
    const double filled = best[3];
    std::printf("%s: %.2f MB file, main part %.2f MB inflated, %d bookmarks\n", what, double(archive.size()) / 1048576.0,
                double(main) / 1048576.0, document.bookmarkCount());
    std::printf("  open + save  layer %8.2f ms   libzip alone %8.2f ms   ratio %.2f (target <= 1.5)\n", layer, plain, layer / plain);
    std::printf("  open + one bookmark filled + save through the layer %8.2f ms   ratio %.2f\n", filled, filled / plain);
    std::printf("  the layer's save without writing the file: %.2f ms\n", toBytes);
}

} // namespace

int main()
{
    QTemporaryDir folder;
    std::printf("Best of %d runs each; both sides flush the written file to disk.\n", Runs);
    Compare("Letter with pictures", Template(120 * 1024, 4, 480 * 1024), folder);
    Compare("Long document with pictures", Template(700 * 1024, 6, 250 * 1024), folder);
    Compare("Text alone", Template(qsizetype(7.8 * 1024 * 1024), 0, 0), folder);
    return 0;
}
