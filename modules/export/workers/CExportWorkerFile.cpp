// The file worker's method table and its column functions.
#include "modules/export/workers/CExportWorkerFile.h"

#include "modules/export/workers/ObjectTypeName.h"

using namespace zq::xfer;

namespace {

using Row = s_File3;

QString Name(const WorkerEnv&, const Parameters&, const Row& r)
{
    return r.NAME;
}

QString Size(const WorkerEnv&, const Parameters&, const Row& r)
{
    return QString::number(r.SIZE);
}

QString Type(const WorkerEnv& env, const Parameters&, const Row& r)
{
    return ObjectTypeName(env, r.REG_ID);
}

} // namespace

const CExportWorkerFile::Method CExportWorkerFile::Methods[] = {
    {u"NAME", Name},
    {u"SIZE", Size},
    {u"TYPE", Type},
    {u"", nullptr},
};

CExportWorkerFile::CExportWorkerFile(const WorkerServices& services)
    : CExportWorker(services, u"FILE", 101, Methods, QStringLiteral("CExportWorkerFile"))
{}
