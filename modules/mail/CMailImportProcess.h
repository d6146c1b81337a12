// CMailImportProcess: "Import selection" as a process, so that a user job can
// run it. It keeps no settings.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::mail {

class CMailImportProcess final : public CZQProcess
{
public:
    CMailImportProcess();
    ~CMailImportProcess() = default;

    // Nothing to configure: answers 1 and touches neither argument.
    int Configure(unsigned char* data, int* size) override;
    // Query mode answers 1; otherwise runs the import of the selection.
    void Run(s_DynFunctionParam* param, unsigned char* data, int size) override;
    int GetDataSize() override { return 0; }
};

} // namespace zq::mail
