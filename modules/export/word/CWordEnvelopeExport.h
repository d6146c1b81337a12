// CWordEnvelopeExport: the envelope export process; its fill comes from WordFills.
#pragma once

#include "modules/export/word/CZQClientWord.h"
#include "modules/export/word/fill/WordFills.h"

namespace zq::word {

class CWordEnvelopeExport final : public CZQClientWord
{
public:
    explicit CWordEnvelopeExport(WriterContext context, WordFill fill = MakeEnvelopeFill())
        : CZQClientWord(EnvelopeKind(), context, std::move(fill))
    {
    }
};

} // namespace zq::word
