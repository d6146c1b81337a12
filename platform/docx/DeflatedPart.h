// Parts deflated and inflated whole in memory with libdeflate. Written, a
// part is handed to libzip as data that is already compressed, so that
// libzip copies it into the archive instead of deflating it itself: libdeflate
// deflates a whole buffer several times faster than zlib at libzip's own
// level, into a smaller result, and the archive is the same kind of zip
// (deflated entries with their CRC). Read, a deflated entry whose size is
// known is inflated in one call into a buffer of that size.
#pragma once

#include <QByteArray>

#include <zip.h>

#include <optional>

namespace zq::docx {

// A source over the bytes, deflated now (the source keeps the deflated copy).
// Returns null when the source cannot be made (the archive's error then says
// why).
zip_source_t* DeflatedPartSource(zip_t* archive, const QByteArray& bytes);

// Whether an entry (stat from zip_stat) can be inflated in one go: it is
// deflated, not encrypted, and claims a size of at most limit bytes.
bool InflatableWhole(const zip_stat_t& stat, qint64 limit);
// The entry's deflated data inflated, when it inflates to exactly the size
// it claims with the CRC it claims; none otherwise (the caller then reads the
// entry through libzip, which reports what is wrong with it). No more than
// the claimed size is ever inflated: holdsMore tells that the data goes on
// past it (the entry lies about its size). A claim above 16 MB is checked
// first through a small window, so that a lie costs processor time only,
// not a buffer of the size claimed.
std::optional<QByteArray> InflatedWhole(const QByteArray& deflated, const zip_stat_t& stat, bool& holdsMore);

} // namespace zq::docx
