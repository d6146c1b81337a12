// A schema script read whole; FbError when it cannot be read.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zq::fb {

inline std::string readScript(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw FbError("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace zq::fb
