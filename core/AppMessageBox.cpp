// AppMessageBox and its modes.
#include "core/AppMessageBox.h"
#include "core/AppMessageBoxBeside.h"
#include "core/Unattended.h"

#include "core/BoxPlacement.h"
#include "core/CAppLog.h"
#include "core/MainThread.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QScreen>

#include <atomic>
#include <mutex>

namespace zq {

// Routes each message by a process-wide mode, kept with the answer scopes and the process answer
// in one MessageState behind one mutex. ShowMessage reads the mode under the lock, then collects,
// drops, hands over or shows the message. When showing, it asks Answer first: a MessageAnswerer
// wins over the process answer, and 0 means that a real box is needed. The main thread runs
// ShowBox itself, while a worker posts the box and goes on with DefaultAnswer. The mutex is not
// recursive, so logging, callbacks and boxes run after it is released.
struct MessageState {
    std::mutex mutex;
    int mode = MessageShow;
    QString* collector = nullptr;
    MessageCallbackFn callback;
    MessageAnswerer* answerer = nullptr;
    int processAnswer = 0;
    std::atomic<int> pendingPosts {0};

    // Records the message when an answer mode is on; returns the answer, or 0.
    // A message answered by the process answer is logged when asked.
    int Answer(const QString& text, unsigned style, bool worker, bool log = true, const QString& caption = {})
    {
        int answer = 0;
        {
            std::lock_guard lock(mutex);
            if (answerer) {
                // Recorded before the worker check, so a worker's message is kept too, although it
                // gets the default answer and not the scope's, just as it would with a posted box.
                answerer->m_messages.push_back({text, style, worker, caption});
                if (worker)
                    return DefaultAnswer(style);
                const auto own = answerer->m_captionAnswers.find(caption);
                return own != answerer->m_captionAnswers.end() ? own->second : answerer->m_answer;
            }
            answer = processAnswer;
        }
        if (answer == 0)
            return 0;
        // Logged outside the lock: the log's sink may show messages itself.
        if (log)
            RootLog().LogSource(QStringLiteral("AppMessageBox"), LogLevel::Warning, u"%s", text);
        // With a process answer of IDYES, a Yes/No question returns IDYES on the main thread but
        // IDNO on a worker.
        return worker ? DefaultAnswer(style) : answer;
    }
};

namespace {

MessageState& State()
{
    static MessageState state;
    return state;
}

// Worker threads may flood the queue during a failing refresh; beyond this many
// waiting boxes the rest go to the log only.
constexpr int kMaxPendingPosts = 5;

// Moves the box beside the widget, where the screen has room for it.
void PlaceBox(QMessageBox& box, const QWidget& keep)
{
    // The box is not shown yet, so it must be laid out first for box.size() to be the size it will
    // have.
    box.adjustSize();
    const QWidget* window = keep.window();
    // The window manager frames the box as it frames the widget's window.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    const QRect kept(keep.mapToGlobal(QPoint(0, 0)), keep.size());
    // With no position found the box is not moved and appears where it would by default.
    if (const std::optional<QPoint> at = PlaceBeside(box.size() + frame, kept, window->screen()->availableGeometry()))
        box.move(*at);
}

int ShowBox(const QString& text, unsigned style, const QString& caption, const QWidget* keepInSight)
{
    // A message box needs a QApplication; with none, or with only a QCoreApplication, the text is
    // logged and the default answer returned.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        RootLog().LogSource(QStringLiteral("AppMessageBox"), LogLevel::Warning, u"%s", text);
        return DefaultAnswer(style);
    }
    QMessageBox box;
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral("zqDesk") : caption);
    box.setText(text);
    switch (style & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Button { QMessageBox::StandardButton button; int id; };
    std::vector<Button> buttons;
    switch (style & 0xF) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}}; break;
    case MB_YESNOCANCEL: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const auto& b : buttons)
        set |= b.button;
    box.setStandardButtons(set);
    // MB_DEFBUTTON2 or 3 names the second or third button; one the box lacks leaves the first.
    const std::size_t named = (style & 0xF00) >> 8;
    // MB_YESNO | MB_DEFBUTTON2 is 0x104: the low digit picks Yes and No, and named is 1, so No
    // becomes the default. With MB_OK the same flag finds only one button and falls back to index
    // 0.
    const std::size_t defIndex = named < buttons.size() ? named : 0;
    box.setDefaultButton(buttons[defIndex].button);
    // Placed last because the box's size depends on the text, icon and buttons set above.
    if (keepInSight)
        PlaceBox(box, *keepInSight);
    const int chosen = box.exec();
    for (const auto& b : buttons)
        if (b.button == chosen)
            return b.id;
    // Reached when exec returns something other than one of the buttons offered.
    return DefaultAnswer(style);
}

int ShowOnMainThread(const QString& text, unsigned style, const QString& caption, const QWidget* keepInSight = nullptr)
{
    // Asked again for posted messages too, so an answer mode switched on while a post was waiting
    // still answers it without a box.
    if (const int answer = State().Answer(text, style, false, true, caption))
        return answer;
    return ShowBox(text, style, caption, keepInSight);
}

void PostToMainThread(const QString& text, unsigned style, const QString& caption)
{
    MessageState& state = State();
    auto* app = QCoreApplication::instance();
    if (!app || state.pendingPosts.load() >= kMaxPendingPosts) {
        RootLog().LogSource(QStringLiteral("AppMessageBox"), LogLevel::Error, u"%s", text);
        return;
    }
    ++state.pendingPosts;
    // The lambda runs after the caller has gone on, so it captures its texts by value. The count
    // drops before the box opens, so an open box does not use up one of the waiting places.
    QMetaObject::invokeMethod(app, [text, style, caption] {
        --State().pendingPosts;
        ShowOnMainThread(text, style, caption);
    }, Qt::QueuedConnection);
}

} // namespace

int DefaultAnswer(unsigned style)
{
    switch (style & 0xF) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
    }
}

void SetMessageMode(int mode)
{
    std::lock_guard lock(State().mutex);
    State().mode = mode;
}

int GetMessageMode()
{
    std::lock_guard lock(State().mutex);
    return State().mode;
}

void SetMessageCollector(QString* sink)
{
    std::lock_guard lock(State().mutex);
    State().collector = sink;
}

void SetMessageCallback(MessageCallbackFn callback)
{
    std::lock_guard lock(State().mutex);
    State().callback = std::move(callback);
}

// Scopes form a chain through m_previous. The state's mutex guards the members of each scope as
// well, because workers append to m_messages through Answer.
MessageAnswerer::MessageAnswerer(int answer) : m_answer(answer)
{
    std::lock_guard lock(State().mutex);
    m_previous = State().answerer;
    State().answerer = this;
}

MessageAnswerer::~MessageAnswerer()
{
    std::lock_guard lock(State().mutex);
    // Only the innermost scope unhooks itself, so scopes must end in the reverse order of their
    // creation.
    if (State().answerer == this)
        State().answerer = m_previous;
}

void MessageAnswerer::SetAnswer(int answer)
{
    std::lock_guard lock(State().mutex);
    m_answer = answer;
}

void MessageAnswerer::SetAnswerFor(const QString& caption, int answer)
{
    std::lock_guard lock(State().mutex);
    if (answer == 0)
        m_captionAnswers.erase(caption);
    else
        m_captionAnswers[caption] = answer;
}

std::vector<RecordedMessage> MessageAnswerer::Messages() const
{
    std::lock_guard lock(State().mutex);
    return m_messages;
}

int MessageAnswerer::Count() const
{
    std::lock_guard lock(State().mutex);
    return static_cast<int>(m_messages.size());
}

QString MessageAnswerer::LastText() const
{
    std::lock_guard lock(State().mutex);
    return m_messages.empty() ? QString() : m_messages.back().text;
}

void MessageAnswerer::Clear()
{
    std::lock_guard lock(State().mutex);
    m_messages.clear();
}

void SetProcessAnswer(int answer)
{
    std::lock_guard lock(State().mutex);
    State().processAnswer = answer;
}

// Looks at the process answer alone; a MessageAnswerer does not make this true.
bool RunsUnattended()
{
    std::lock_guard lock(State().mutex);
    return State().processAnswer != 0;
}

bool InstallAnswerFromEnvironment()
{
    // Spaces around the value and its case do not matter: " Yes " gives IDYES. An unset or unknown
    // value returns false and leaves an earlier process answer in place.
    const QString value = qEnvironmentVariable("ZQDESK_ANSWER").trimmed().toLower();
    int answer = 0;
    if (value == QLatin1String("ok")) answer = IDOK;
    else if (value == QLatin1String("cancel")) answer = IDCANCEL;
    else if (value == QLatin1String("yes")) answer = IDYES;
    else if (value == QLatin1String("no")) answer = IDNO;
    if (answer == 0)
        return false;
    SetProcessAnswer(answer);
    return true;
}

int UnattendedAnswer(const QString& text, unsigned style)
{
    // Tells Answer which thread is asking, so a worker gets the style's default here as well.
    return State().Answer(text, style, !IsMainThread(), false);
}

int PendingPostedMessages() { return State().pendingPosts.load(); }

} // namespace zq

// Takes no lock itself; ShowMessage calls it with the state's mutex held. A null sink drops the
// text.
int AppendText(QString* sink, const QString& text, bool newLine)
{
    if (sink) {
        sink->append(text);
        if (newLine)
            sink->append(QStringLiteral("\r\n"));
    }
    return 0;
}

namespace {

// `keepInSight` places a box shown on the user-interface thread; a worker's goes where it may.
int ShowMessage(const QString& text, const QString& caption, unsigned style, unsigned flag,
                const QWidget* keepInSight = nullptr)
{
    zq::MessageState& state = zq::State();
    int mode;
    {
        std::lock_guard lock(state.mutex);
        mode = state.mode;
        // Appends under the lock, so messages from several threads do not mix, and once
        // SetMessageCollector has returned the former text is no longer written to.
        if (mode == zq::MessageCollect) {
            AppendText(state.collector, text, flag != 0);
            return 0;
        }
    }
    switch (mode) {
    case zq::MessageShow: {
        if (zq::IsMainThread())
            return zq::ShowOnMainThread(text, style, caption, keepInSight);
        // A worker posts only what no answer mode has dealt with. The button later chosen in the
        // posted box reaches nobody, as the worker has already returned with the default.
        if (const int answer = state.Answer(text, style, true, true, caption))
            return answer;
        zq::PostToMainThread(text, style, caption);
        return zq::DefaultAnswer(style);
    }
    case zq::MessageDrop:
        return 0;
    case zq::MessageCallback: {
        zq::MessageCallbackFn callback;
        {
            std::lock_guard lock(state.mutex);
            // Called through a copy outside the lock, so the callback may itself show messages or
            // change the mode. A callback that was just replaced can therefore still be running.
            callback = state.callback;
        }
        if (callback)
            callback(text, style, flag);
        return 0;
    }
    default:
        return -1;
    }
}

} // namespace

int AppMessageBox(const QString& text, unsigned style, unsigned flag)
{
    return ShowMessage(text, QString(), style, flag);
}

// The caption reaches only the box and the answer scopes; the collector and the callback get the
// text without it. Flag 0 means that collected text gets no line break.
int AppMessageBoxCaption(const QString& text, const QString& caption, unsigned style)
{
    return ShowMessage(text, caption, style, 0);
}

int AppMessageBoxBeside(const QString& text, const QString& caption, unsigned style, const QWidget* keepInSight)
{
    return ShowMessage(text, caption, style, 0, keepInSight);
}
