// The notice that the enabled and checked states of commands may have
// changed: a selection, the focus or a record's state changed. Controls give
// it; whoever shows command states (the main frame's menus and bars) hears it
// once per burst, after the events waiting now, and computes them again then,
// instead of asking every command's route now and then.
#pragma once

#include <QObject>

namespace zq::win {

class CommandStateNotice : public QObject {
    Q_OBJECT
public:
    // The one notice of the process (on the user-interface thread).
    static CommandStateNotice& instance();

signals:
    // Once after one or more notes, when the events waiting at the first were handled.
    void changed();

private:
    CommandStateNotice() = default;
};

// Notes that command states may have changed. Cheap: notes that come before
// the notice went out make one notice. From another thread the note is
// handed to the user-interface thread; without an application it is dropped.
void noteCommandStates();

// Held while command states are computed: what the questions touch on the
// way (a grid asked for its selection) makes no new notice.
class ComputingCommandStates {
public:
    ComputingCommandStates();
    ~ComputingCommandStates();
    ComputingCommandStates(const ComputingCommandStates&) = delete;
    ComputingCommandStates& operator=(const ComputingCommandStates&) = delete;
};

} // namespace zq::win
