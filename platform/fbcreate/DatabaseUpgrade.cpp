// An existing database brought up to date, with the database to itself.
#include "platform/fbcreate/DatabaseUpgrade.h"

#include "platform/fbcreate/AdministrationGrant.h"
#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/Interruption.h"
#include "platform/fbcreate/SchemaScripts.h"
#include "platform/fbcreate/SchemaSteps.h"
#include "platform/fbcreate/UpgradeGuard.h"
#include "platform/fbcreate/UpgradeHold.h"
#include "platform/fbcreate/WholeDatabase.h"

namespace zq::fb {
namespace {

// The schema steps the database lacks, the upgrade scripts, the
// administrator's role: the upgrade's changes, from the row that says it
// has not finished to that row's removal.
UpgradeReport upgradeHeld(UpgradeHold& hold, const Target& target, const std::vector<SchemaStep>& steps,
                          const std::vector<std::filesystem::path>& scripts, const UpgradeHooks& hooks)
{
    FbSession& session = hold.session();
    if (hooks.held)
        hooks.held(session);
    // This and the check for limbo come before markBegun, so that a database refused here is not
    // marked as having an upgrade under way.
    const std::string admin = databaseAdministrator(session, target.database);
    refuseTransactionsInLimbo(session, target.database);
    hold.markBegun();
    const StepLevels levels = applySchemaSteps(session, steps, [&](int step) {
        if (hooks.stepBegins)
            hooks.stepBegins(session, step);
    });
    UpgradeReport report;
    // A resumed run finds the steps of the stopped one already applied. If that one began at step
    // 3 and stopped at 5, and this one reaches 7, the report says 3 to 7, not 5 to 7.
    report.fromStep = hold.resumed() ? hold.resumedFrom() : levels.before;
    report.resumedBegun = hold.resumedBegun();
    report.toStep = levels.after;
    // An assignment, which replaces the list: it has to stand before grantAdministration, which is
    // handed the same list.
    report.warnings = levels.notes;
    hold.scriptsBegin();
    runScripts(session, scripts);
    if (target.isServer())
        grantAdministration(session, admin, report.warnings);
    // An exception from any call above skips this, so the mark stays and a later run can tell that
    // the upgrade did not finish.
    hold.markFinished();
    return report;
}

} // namespace

UpgradeReport upgradeDatabase(const Target& target, const std::filesystem::path& schemaDir, const UpgradeHooks& hooks)
{
    // Scripts and steps are both read before the database is touched, so a wrong schema folder
    // ends the run with nothing changed.
    const auto scripts = upgradeScripts(schemaDir);
    if (scripts.empty())
        throw FbError("schema folder " + schemaDir.string() + " holds no upgrade scripts");
    const auto steps = schemaSteps(schemaDir);
    // Only a local file can be looked for here; a server's path means nothing on this machine.
    if (!target.isServer() && !std::filesystem::exists(target.database))
        throw FbError("the database file " + target.database + " does not exist");
    refuseUnlessWhole(target, "; nothing was changed, and no upgrade can finish it: " + databaseRemoval(target)
                                  + ", then make it anew with zqCreateDb", false);
    // Declared outside the try blocks because both need it afterwards: stop() makes the error of a
    // failed upgrade, open() ends a successful one.
    UpgradeHold hold(target, hooks.reopening);
    UpgradeReport report;
    try {
        report = upgradeHeld(hold, target, steps, scripts, hooks);
    } catch (const std::exception& e) {
        throw hold.stop(e);
    }
    // Kept apart from the upgrade's own try: by now the changes are finished, so a failure to open
    // must not go through stop(). Its error says that the upgrade is done and keeps the cause's
    // codes for the caller.
    try {
        report.notes = hold.open();
    } catch (const FbError& e) {
        const std::string steps = "schema step " + std::to_string(report.fromStep) + " to " + std::to_string(report.toStep);
        throw FbError("the upgrade finished (" + steps + ")" + (interruption() ? ", interrupted by " + interruptionName()
                                                                                 + " as it ended" : std::string())
                          + ", but " + e.what() + ". It stays shut to every other login until it is opened: run "
                          "\"zqCreateDb --upgrade\" again (it finds nothing to do and opens it), or \"gfix -online "
                          + target.database + "\"",
                      e.sqlcode(), e.gdscode(), e.codes());
    }
    return report;
}

} // namespace zq::fb
