// ThrowAppException.
#include "core/CZQException.h"

// Raises the given text as a CZQException, which any CException handler catches.
void ThrowAppException(const QString& text)
{
    throw CZQException(text);
}
