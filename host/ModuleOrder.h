// The order in which the libraries of one load run their phase 1, from what
// each declares it needs (s_DynModuleNeeds), and the ones refused: a needed
// module that is not there, or modules that need each other.
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace zq::host {

// A library as its declaration names it: "zqTodo" for libzqTodo.so.
struct ModuleDeclaration {
    QString name;
    QStringList needs;  // loaded before it, or it is refused
    QStringList after;  // loaded before it when they are loaded at all
};

// Libraries refused together (modules that need each other, or one), and
// why, as the log says it.
struct ModuleRefusal {
    std::vector<std::size_t> modules;  // indexes into the load
    QString text;
};

struct ModuleOrder {
    std::vector<std::size_t> order;  // indexes of the libraries to load, first first
    std::vector<ModuleRefusal> refused;
    // A library loaded earlier that declares it comes after one of these.
    QStringList warnings;
};

// The order of `batch` (unique names), given the modules loaded before it
// (in their load order). A library keeps its place in `batch` where nothing
// it declares moves it.
ModuleOrder OrderModules(const std::vector<ModuleDeclaration>& batch, const std::vector<ModuleDeclaration>& loaded);

// The library name of a module file or dload argument: "libzqTodo.so" and
// "/opt/zq/libzqTodo.so" are "zqTodo".
QString ModuleLibraryName(const QString& path);

// "is not loaded: it needs ..." for one that is missing at phase 1.
QString MissingNeedText(const QString& module, const QString& need);

} // namespace zq::host
