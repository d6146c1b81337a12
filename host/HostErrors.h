// The error the host's registries raise for an unknown key or a refused
// record (the class library's resource exception).
#pragma once

#include "core/CResourceException.h"

#include <QString>

namespace zq::host {

// Raised after the registry has logged what went wrong.
using ::CResourceException;

[[noreturn]] inline void ThrowResource(const QString& message)
{
    throw CResourceException(message);
}

} // namespace zq::host
