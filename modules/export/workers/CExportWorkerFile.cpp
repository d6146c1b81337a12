// The file worker's method table and its column functions.
#include "modules/export/workers/CExportWorkerFile.h"

#include "modules/export/workers/ObjectTypeName.h"
#include "modules/export/workers/WorkerColumns.h"

using namespace zq::xfer;

namespace {

using Row = s_File3;

// The kind is not a field of the file row: it is looked up through the facade from REG_ID, and is
// empty without a facade.
QString Type(const WorkerEnv& env, const Parameters&, const Row& r)
{
    return ObjectTypeName(env, r.REG_ID);
}

} // namespace

// The empty name ends FindColumn's search and must stay the last entry.
const CExportWorkerFile::Method CExportWorkerFile::Methods[] = {
    {u"NAME", TextColumn<&Row::NAME>},
    {u"SIZE", NumberColumn<&Row::SIZE>},
    {u"TYPE", Type},
    {u"", nullptr},
};

CExportWorkerFile::CExportWorkerFile(const WorkerServices& services)
    : CExportWorker(services, u"FILE", daoJFILE3, Methods, QStringLiteral("CExportWorkerFile"))
{}
