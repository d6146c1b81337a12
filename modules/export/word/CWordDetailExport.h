// CWordDetailExport: the detail export process; its fill comes from WordFills.
#pragma once

#include "modules/export/word/CZQClientWord.h"
#include "modules/export/word/fill/WordFills.h"

namespace zq::word {

class CWordDetailExport final : public CZQClientWord
{
public:
    explicit CWordDetailExport(WriterContext context, WordFill fill = MakeDetailFill())
        : CZQClientWord(DetailKind(), context, std::move(fill))
    {
    }
};

} // namespace zq::word
