// OrderModules: refusals of missing needs and of cycles, then a stable
// topological order of what is left.
#include "host/ModuleOrder.h"

#include <QFileInfo>

#include <algorithm>
#include <set>

namespace zq::host {

namespace {

// Decides which modules of a batch can be loaded and in what order, both given as indices into the
// batch. Orderer works in rounds: it refuses libraries whose needs are missing, sorts the rest,
// and if some cannot be placed, refuses the cycles among them and starts over, because a refusal
// can take away what another library needs. The rounds share the refusal flags, which are set but
// never cleared, so the loop ends. Warnings about modules loaded too late are added afterwards and
// refuse nothing.
bool Contains(const std::vector<ModuleDeclaration>& list, const QString& name)
{
    return std::any_of(list.begin(), list.end(), [&](const ModuleDeclaration& d) { return d.name == name; });
}

QString Quoted(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('\'') + name + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

// Keeps references to both lists, so they must outlive it. Run moves the result out, so an
// instance serves for one run.
class Orderer
{
public:
    Orderer(const std::vector<ModuleDeclaration>& batch, const std::vector<ModuleDeclaration>& loaded)
        : m_batch(batch), m_loaded(loaded), m_refused(batch.size(), false)
    {
    }

    ModuleOrder Run()
    {
        // Each round refuses at least one library or ends with every library placed.
        for (;;) {
            // Must come before sorting: Before skips absent names, so a library with a missing
            // need would otherwise be placed as if it were free.
            RefuseMissingNeeds();
            std::vector<std::size_t> left;
            // The order is rebuilt in each round, while the refusals add up.
            m_result.order = Sorted(left);
            if (left.empty())
                break;
            RefuseCycles(left);
        }
        return std::move(m_result);
    }

private:
    // The batch index of a library that is not refused; -1 when none.
    int Present(const QString& name) const
    {
        // With duplicate names the first one not refused stands for the name.
        for (std::size_t i = 0; i < m_batch.size(); ++i) {
            if (!m_refused[i] && m_batch[i].name == name)
                return static_cast<int>(i);
        }
        return -1;
    }

    void Refuse(const std::vector<std::size_t>& group, const QString& text)
    {
        for (std::size_t index : group)
            m_refused[index] = true;
        // One record per call, so a whole cycle shares a single text.
        m_result.refused.push_back({group, text});
    }

    void RefuseMissingNeeds()
    {
        // Repeats until a pass refuses nothing, because refusals spread backwards. If A needs B
        // and B needs an absent C, the first pass keeps A and refuses B, and the second refuses A.
        bool changed = true;
        while (changed) {
            changed = false;
            for (std::size_t i = 0; i < m_batch.size(); ++i) {
                if (m_refused[i])
                    continue;
                for (const QString& need : m_batch[i].needs) {
                    if (!Contains(m_loaded, need) && Present(need) < 0) {
                        Refuse({i}, MissingNeedText(m_batch[i].name, need));
                        changed = true;
                        // One missing need is enough; going on would record the same library
                        // twice.
                        break;
                    }
                }
            }
        }
    }

    // The libraries that must come before `index` in this batch.
    std::vector<std::size_t> Before(std::size_t index) const
    {
        std::vector<std::size_t> before;
        for (const QStringList* names : {&m_batch[index].needs, &m_batch[index].after}) {
            for (const QString& name : *names) {
                const int found = Present(name);
                // A loaded module sets no order. An absent name in `after` is ignored, since it
                // only asks for an order, not for presence.
                if (found >= 0 && !Contains(m_loaded, name))
                    before.push_back(static_cast<std::size_t>(found));
            }
        }
        return before;
    }

    // Kahn's order, always taking the earliest library that is free; `left`
    // gets those that wait on a cycle.
    std::vector<std::size_t> Sorted(std::vector<std::size_t>& left) const
    {
        std::vector<std::size_t> order;
        std::vector<bool> placed(m_batch.size(), false);
        bool progress = true;
        while (progress) {
            progress = false;
            for (std::size_t i = 0; i < m_batch.size(); ++i) {
                if (m_refused[i] || placed[i])
                    continue;
                const std::vector<std::size_t> before = Before(i);
                // A library with nothing before it is free at once; one that waits on itself never
                // is.
                if (std::all_of(before.begin(), before.end(), [&](std::size_t b) { return placed[b]; })) {
                    placed[i] = true;
                    order.push_back(i);
                    progress = true;
                    // For A (after C), B, C, D the order is B, C, A, D. Without the restart D
                    // would come before A.
                    break;  // start again from the earliest
                }
            }
        }
        for (std::size_t i = 0; i < m_batch.size(); ++i) {
            // This also catches libraries that are on no cycle but wait behind one.
            if (!m_refused[i] && !placed[i])
                left.push_back(i);
        }
        return order;
    }

    bool Reaches(std::size_t from, std::size_t to) const
    {
        std::vector<std::size_t> stack {from};
        std::set<std::size_t> seen;
        while (!stack.empty()) {
            const std::size_t at = stack.back();
            stack.pop_back();
            for (std::size_t next : Before(at)) {
                // Tested on each link rather than on the start, so Reaches(i, i) is true only when
                // a real path leads back. The seen set keeps the walk from circling forever.
                if (next == to)
                    return true;
                if (seen.insert(next).second)
                    stack.push_back(next);
            }
        }
        return false;
    }

    // Every group of libraries that wait on each other is refused, named whole.
    void RefuseCycles(const std::vector<std::size_t>& left)
    {
        std::vector<bool> done(m_batch.size(), false);
        for (std::size_t i : left) {
            // A library merely waiting behind a cycle is not refused here. If A and B need each
            // other and C needs A, this refuses A and B; the next round refuses C for its missing
            // need.
            if (done[i] || !Reaches(i, i))
                continue;
            std::vector<std::size_t> group;
            for (std::size_t j : left) {
                // Both directions are required, so two separate cycles stay separate groups even
                // when one waits on the other.
                if (j == i || (Reaches(i, j) && Reaches(j, i)))
                    group.push_back(j);
            }
            QStringList names;
            for (std::size_t j : group)
                names << m_batch[j].name;
            const QString text = group.size() == 1
                                     ? QStringLiteral("Module '%1' is not loaded: it needs itself").arg(names.front())
                                     : QStringLiteral("Modules %1 are not loaded: they need each other").arg(Quoted(names));
            for (std::size_t j : group)
                done[j] = true;
            Refuse(group, text);
        }
    }

    const std::vector<ModuleDeclaration>& m_batch;
    const std::vector<ModuleDeclaration>& m_loaded;
    std::vector<bool> m_refused;
    ModuleOrder m_result;
};

// A loaded module can no longer be moved, so this only reports it: if loaded X lists Y in `after`
// and Y is in the new order, Y gets a warning.
void WarnLateLoads(const std::vector<ModuleDeclaration>& batch, const std::vector<ModuleDeclaration>& loaded,
                   const ModuleOrder& result, QStringList& warnings)
{
    for (std::size_t i : result.order) {
        for (const ModuleDeclaration& earlier : loaded) {
            if (earlier.after.contains(batch[i].name))
                warnings << QStringLiteral("Module '%1' is loaded after '%2', which should come after it")
                                .arg(batch[i].name, earlier.name);
        }
    }
}

} // namespace

ModuleOrder OrderModules(const std::vector<ModuleDeclaration>& batch, const std::vector<ModuleDeclaration>& loaded)
{
    ModuleOrder result = Orderer(batch, loaded).Run();
    // Appending to the warnings is harmless to the loop inside, which walks the order.
    WarnLateLoads(batch, loaded, result, result.warnings);
    return result;
}

QString ModuleLibraryName(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    if (name.startsWith(QLatin1String("lib")))
        name.remove(0, 3);
    // Cuts at the first dot, so "libgrid.so.2" becomes "grid"; a name without a dot is kept whole.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString MissingNeedText(const QString& module, const QString& need)
{
    // Both names go in with one arg call, so a "%2" inside the module name is not replaced.
    return QStringLiteral("Module '%1' is not loaded: it needs '%2', which is not loaded").arg(module, need);
}

} // namespace zq::host
