// The table of a module's commands on a record a colleague removes: each
// command meets the record gone and says "This record no longer exists !"
// once, in the one box every window says it in (ui/frames/
// RecordGoneMessage.h); the notices of the removal that follow, and a
// later one to each window of the record open before, say nothing more.
//
//   zq::test::RunGoneOnceTable(host, {
//       {"export from the document's window", [&] {
//            ...make the record, open the windows the user works in
//            (and the record's own window, which is told later)...;
//            return zq::test::WriteAttempt {rID, [&] { form->onCommand(...); }};
//        }},
//   });
#pragma once

#include "tests/support/RefusalTable.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zq::test {

struct GoneCommand {
    const char* name;
    // Makes the record (and opens what the user works in); the command on it.
    std::function<WriteAttempt()> prepare;
    // The removal comes between the command's look at the record and its
    // read of the record's row: here the row goes first, the registration
    // after the command. Otherwise it is all gone before the command.
    bool rowFirst = false;
};

// Runs every command; `after` ends a case (closes its windows).
void RunGoneOnceTable(ModuleTestHost& host, const std::vector<GoneCommand>& commands,
                      const std::function<void()>& after = {});

} // namespace zq::test
