// The import of the selection as a process of the host's user jobs.
#include "modules/mail/CMailImportProcess.h"

#include "modules/mail/CZQ_MSOutlook.h"
#include "modules/mail/MailModule.h"

namespace zq::mail {

CMailImportProcess::CMailImportProcess()
{
    id = ProcessImportSelection;
    unused = 0;
    name = QStringLiteral("Mail folder - import selection");
    flags = 1;  // may start on its own
}

int CMailImportProcess::Configure(unsigned char*, int*)
{
    return 1;
}

void CMailImportProcess::Run(s_DynFunctionParam* param, unsigned char*, int)
{
    if (!param)
        return;
    if (param->mode == DYNMODE_QUERY) {
        param->result = 1;
        return;
    }
    CZQ_MSOutlook::ImportMail2(param);
}

} // namespace zq::mail
