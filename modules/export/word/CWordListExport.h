// CWordListExport: the list export process; its fill comes from WordFills.
#pragma once

#include "modules/export/word/CZQClientWord.h"
#include "modules/export/word/fill/WordFills.h"

namespace zq::word {

class CWordListExport final : public CZQClientWord
{
public:
    explicit CWordListExport(WriterContext context, WordFill fill = MakeListFill())
        : CZQClientWord(ListKind(), context, std::move(fill))
    {
    }
};

} // namespace zq::word
