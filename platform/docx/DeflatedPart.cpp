// Deflating a part with libdeflate and serving it through a libzip source
// function that reports the data as deflated, with its size and CRC; and
// inflating an entry's raw deflated data with libdeflate.
#include "platform/docx/DeflatedPart.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <ctime>
#include <memory>

namespace zq::docx {

namespace {

// libdeflate's level 6: about as small as zlib's best, at a fraction of its
// time.
constexpr int DeflatedPartLevel = 6;

// A claimed size above this is checked by a first inflating pass (see
// InflatesPast) before a buffer of that size is made.
constexpr zip_uint64_t LargeClaim = zip_uint64_t(16) << 20;

// The state behind one libzip source. DeflatedPartSource fills it completely before libzip sees
// it, and DeflatedPartCallback then serves it command by command. Once the source exists, libzip
// owns this object and the free command deletes it.
struct DeflatedPartData {
    QByteArray compressed;
    // The size before deflating; the deflated size is taken from compressed itself.
    zip_uint64_t size = 0;
    zip_uint32_t crc = 0;
    time_t mtime = 0;
    // How many deflated bytes the current pass has handed out; it never exceeds the size of
    // compressed.
    zip_uint64_t offset = 0;
    zip_error_t error;
};

struct DeflateCompressorFree {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
struct DeflateDecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};


zip_int64_t DeflatedPartCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* part = static_cast<DeflatedPartData*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Rewinding on open lets the same source be read from the start again.
        part->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // With 10 bytes held and 8 asked for at a time, the reads return 8, 2 and then 0, which
        // tells libzip that the data has ended.
        const zip_uint64_t left = zip_uint64_t(part->compressed.size()) - part->offset;
        const zip_uint64_t n = length < left ? length : left;
        std::memcpy(data, part->compressed.constData() + part->offset, size_t(n));
        part->offset += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        // Only fields flagged here are believed. Reporting the method as deflate, together with
        // both sizes and the CRC, lets libzip store the bytes as they are instead of compressing
        // them again.
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME
                      | ZIP_STAT_ENCRYPTION_METHOD;
        stat->size = part->size;
        stat->comp_size = zip_uint64_t(part->compressed.size());
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->encryption_method = ZIP_EM_NONE;
        stat->crc = part->crc;
        stat->mtime = part->mtime;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&part->error, data, length);
    case ZIP_SOURCE_FREE:
        // The last command for a source; part must not be touched after the delete.
        zip_error_fini(&part->error);
        delete part;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The list ends with -1. No seek command is offered, so the data is read from front to
        // back.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&part->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

zip_source_t* DeflatedPartSource(zip_t* archive, const QByteArray& bytes)
{
    const std::unique_ptr<libdeflate_compressor, DeflateCompressorFree> compressor(
        libdeflate_alloc_compressor(DeflatedPartLevel));
    if (!compressor) {
        zip_error_set(zip_get_error(archive), ZIP_ER_MEMORY, 0);
        return nullptr;
    }
    auto part = std::make_unique<DeflatedPartData>();
    // The buffer is given the worst-case size, so the compressor cannot run out of room, and is
    // cut down to the written length afterwards. The callback takes the deflated size from it, so
    // the cut must not be left out.
    part->compressed.resize(qsizetype(libdeflate_deflate_compress_bound(compressor.get(), size_t(bytes.size()))));
    const size_t written = libdeflate_deflate_compress(compressor.get(), bytes.constData(), size_t(bytes.size()),
                                                       part->compressed.data(), size_t(part->compressed.size()));
    if (written == 0) {
        zip_error_set(zip_get_error(archive), ZIP_ER_INTERNAL, 0);
        return nullptr;
    }
    part->compressed.truncate(qsizetype(written));
    part->size = zip_uint64_t(bytes.size());
    // A zip entry's CRC covers the original bytes, not the deflated ones.
    part->crc = zip_uint32_t(libdeflate_crc32(0, bytes.constData(), size_t(bytes.size())));
    part->mtime = std::time(nullptr);
    zip_error_init(&part->error);
    zip_source_t* source = zip_source_function(archive, DeflatedPartCallback, part.get());
    if (!source) {
        // Without a source libzip will not send the free command, so the error is finished here
        // and the unique_ptr deletes the state.
        zip_error_fini(&part->error);
        return nullptr;
    }
    // From here the source owns the state; keeping it in the unique_ptr as well would delete it
    // twice.
    part.release();
    return source;
}

// Decides from the entry's directory data whether InflatedWhole may be used. The valid bits are
// tested first, since a field without its bit means nothing, and both sizes must lie within limit
// because whole buffers are held in memory. Empty entries are turned down.
bool InflatableWhole(const zip_stat_t& stat, qint64 limit)
{
    constexpr zip_uint64_t Needed = ZIP_STAT_INDEX | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC
                                    | ZIP_STAT_ENCRYPTION_METHOD;
    return (stat.valid & Needed) == Needed && stat.comp_method == ZIP_CM_DEFLATE && stat.encryption_method == ZIP_EM_NONE
           && stat.size > 0 && stat.size <= zip_uint64_t(limit) && stat.comp_size <= zip_uint64_t(limit);
}

// Whether the raw deflated data inflates to more than `claimed` bytes,
// found by inflating it through a small window, nothing kept: a large claim
// is checked this way before a buffer of its size is touched at all.
bool InflatesPast(const QByteArray& deflated, zip_uint64_t claimed)
{
    z_stream z {};
    // Negative window bits select raw deflate data without a zlib header, which is how zip entries
    // are stored.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.constData()));
    z.avail_in = uInt(deflated.size());
    char window[1 << 16];
    zip_uint64_t total = 0;
    int rc = Z_OK;
    // The loop stops once the claim is passed, so at most one window of 65536 bytes is inflated
    // beyond it, however much more the data holds.
    while (rc == Z_OK && total <= claimed) {
        z.next_out = reinterpret_cast<Bytef*>(window);
        z.avail_out = sizeof window;
        rc = inflate(&z, Z_NO_FLUSH);
        total += sizeof window - z.avail_out;
        if (rc == Z_BUF_ERROR && z.avail_out != 0)
            break;  // the data ends early: no more to come
        // The window was merely full; the next round empties it and goes on.
        if (rc == Z_BUF_ERROR)
            rc = Z_OK;
    }
    inflateEnd(&z);
    // Damaged data also ends the loop, and the answer then rests on the bytes produced up to that
    // point.
    return total > claimed;
}

// Returns the bytes only when size and CRC both match the entry. On failure holdsMore tells data
// that outgrows its claimed size from data that is damaged or could not be inflated.
std::optional<QByteArray> InflatedWhole(const QByteArray& deflated, const zip_stat_t& stat, bool& holdsMore)
{
    holdsMore = stat.size > LargeClaim && InflatesPast(deflated, stat.size);
    if (holdsMore)
        return std::nullopt;
    const std::unique_ptr<libdeflate_decompressor, DeflateDecompressorFree> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor)
        return std::nullopt;
    // The buffer is exactly as large as the claim, so data that holds more cannot fit and shows up
    // as insufficient space. Filling it first would be wasted work, as only fully written bytes
    // are returned.
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    size_t got = 0;
    const libdeflate_result result = libdeflate_deflate_decompress(decompressor.get(), deflated.constData(),
                                                                   size_t(deflated.size()), bytes.data(),
                                                                   size_t(bytes.size()), &got);
    holdsMore = result == LIBDEFLATE_INSUFFICIENT_SPACE;
    // As got is passed, libdeflate reports success for shorter output too, so the length must be
    // compared separately.
    if (result != LIBDEFLATE_SUCCESS || got != size_t(stat.size)
        || libdeflate_crc32(0, bytes.constData(), got) != stat.crc)
        return std::nullopt;
    return bytes;
}

} // namespace zq::docx
