// CZQ_MSOutlook: the module's commands, registered as function callbacks:
// "Import selection", "Sync. with database" and "Import last sent message".
// Each answers a query with 1 (always enabled) without touching the mail
// folder; otherwise it shows the wait cursor, starts a MailSession (mail
// folder, version, parent record, logon), does its work and logs off.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::mail {

class CZQ_MSOutlook
{
public:
    static void ImportMail2(s_DynFunctionParam* param);
    static void SyncMail2(s_DynFunctionParam* param);
    static void ImportMailLastSent2(s_DynFunctionParam* param);
};

} // namespace zq::mail
