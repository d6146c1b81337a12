// CZQClientWord: a word-processor export process. It stores its settings
// through its option dialog (Configure), answers whether it can run on the
// view's selection (Run, mode 1) and runs the shared export with its own
// fill (Run, otherwise). The three processes differ in their kind (ID,
// settings layout, dialog, selection rule) and their fill.
#pragma once

#include "modules/export/word/WordFill.h"
#include "modules/export/word/WordProcessKind.h"
#include "modules/export/word/WordSettings.h"

#include "protocol/DynProtocol.h"

class CAppLog;

namespace zq::word {

// What a process uses of its module: the host and the module log.
struct WriterContext {
    s_DynServices* services = nullptr;
    CAppLog* log = nullptr;
};

class CZQClientWord : public CZQProcess
{
public:
    CZQClientWord(WordProcessKind kind, WriterContext context, WordFill fill);
    virtual ~CZQClientWord();
    CZQClientWord(const CZQClientWord&) = delete;
    CZQClientWord& operator=(const CZQClientWord&) = delete;

    // Without a buffer: the settings' size into *size, 1. With one: the
    // option dialog on it; 1 "&Finish" (stored), 2 "&Cancel" (untouched).
    int Configure(unsigned char* data, int* size) override;
    // Mode 1: param->result 1 when the view's table is the translator's and
    // the selection fits, else 2. Otherwise: the export of the selection.
    void Run(s_DynFunctionParam* param, unsigned char* data, int size) override;
    int GetDataSize() override;

    const WordProcessKind& Kind() const { return m_kind; }

private:
    int Query(int viewID, const unsigned char* data, int size) const;
    void RunExport(int viewID, const unsigned char* data, int size) const;
    void Finish(const QString& document) const;
    QString Absolute(const QString& path) const;
    QString TempArea() const;
    void Report(const QString& message) const;

    WordProcessKind m_kind;
    WriterContext m_context;
    WordFill m_fill;
};

} // namespace zq::word
