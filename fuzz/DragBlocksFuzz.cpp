// The blocks of a record drag from any process: any bytes as a "ZQRID" block
// give only RID texts (1 to 19 digits), in slot order, and build the same
// block again; any bytes as a "RIDINFO" block are taken only at their exact
// size, and its texts stay within their fields. (The input is read as both;
// its first 160 bytes as RIDINFO and the rest as ZQRID as well.)
#include "FuzzCheck.h"

#include "ui/grid/RidBlocks.h"

#include "core/CAppLog.h"
#include "core/ExtArrays.h"

#include <QByteArray>

#include <cstdint>

namespace {

void CheckRidBlock(const QByteArray& block)
{
    const std::vector<QString> rids = zq::grid::ParseRidBlock(block);
    if (!zq::grid::IsRidBlock(block)) {
        ZQ_FUZZ_CHECK(rids.empty());
        return;
    }
    ZQ_FUZZ_CHECK(rids.size() <= std::size_t(block.size() / zq::grid::RidSlotBytes));
    for (const QString& rid : rids) {
        ZQ_FUZZ_CHECK(IsRIDText(rid));
        ZQ_FUZZ_CHECK(rid.size() >= 1 && rid.size() <= 19);
    }
    int written = -1;
    const QByteArray again = zq::grid::BuildRidBlock(rids, &written);
    ZQ_FUZZ_CHECK(again.size() == zq::grid::RidBlockBytes);
    ZQ_FUZZ_CHECK(written == int(rids.size()));
    ZQ_FUZZ_CHECK(zq::grid::ParseRidBlock(again) == rids);
}

void CheckRidInfo(const QByteArray& block)
{
    zq::grid::s_DDRidInfo info {};
    const bool read = zq::grid::ParseRidInfo(block, info);
    ZQ_FUZZ_CHECK(read == (block.size() == qsizetype(sizeof info)));
    if (!read)
        return;
    const QString source = zq::grid::FixedFieldText(info.sourceRID);
    const QString single = zq::grid::FixedFieldText(info.singleRID);
    ZQ_FUZZ_CHECK(source.size() <= 32 && single.size() <= 32);
    ZQ_FUZZ_CHECK(!source.contains(QChar(0)) && !single.contains(QChar(0)));
    // What is built from the texts read reads back the same.
    const QByteArray again = zq::grid::BuildRidInfo(source, single, info.table, info.relation, info.option, info.flags, info.count);
    zq::grid::s_DDRidInfo back {};
    ZQ_FUZZ_CHECK(zq::grid::ParseRidInfo(again, back));
    ZQ_FUZZ_CHECK(zq::grid::FixedFieldText(back.sourceRID) == source);
    ZQ_FUZZ_CHECK(zq::grid::FixedFieldText(back.singleRID) == single);
    ZQ_FUZZ_CHECK(back.table == info.table && back.relation == info.relation && back.count == info.count);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Refused blocks and slots are logged: a small log keeps the run's memory flat.
    zq::RootLog().SetOutput(nullptr, nullptr, 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckRidBlock(bytes);
    CheckRidInfo(bytes);
    constexpr qsizetype info = qsizetype(sizeof(zq::grid::s_DDRidInfo));
    if (bytes.size() > info) {
        CheckRidInfo(bytes.left(info));
        CheckRidBlock(bytes.mid(info));
    }
    return 0;
}
