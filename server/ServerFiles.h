// The file functions of zqDbFiles, confined beneath one base directory.
//
// Names are relative to the base; absolute names, ".." components, empty
// names and symbolic links anywhere below the base are refused, and only
// regular files are opened. Results: 0, or an errno value - the system's
// own for a failing step (ENOENT for a missing file or directory), EPERM
// when no base is configured, EACCES for a refused name, ELOOP for a link.
#pragma once

#include <string>
#include <string_view>

namespace zq::server::files {

// Appends the text (and CR LF when lineEnd), creating the file when missing.
int writeText(const std::string& base, std::string_view name, std::string_view text, bool lineEnd);
// Creates the file, or truncates an existing one.
int create(const std::string& base, std::string_view name);
int remove(const std::string& base, std::string_view name);
// Moves the file; an existing target makes it fail (EEXIST).
int rename(const std::string& base, std::string_view from, std::string_view to);
// Appends every line of the listed existing files (comma-separated, names
// used exactly as written) to the target, each followed by CR LF; names of
// files that do not exist are skipped.
int concat(const std::string& base, std::string_view list, std::string_view target);

} // namespace zq::server::files
