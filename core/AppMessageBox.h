// AppMessageBox, the one message output of the core and the table layer, with
// its process-wide mode: 0 shows a message box, 1 drops the message, 2 appends
// it to a collecting text, 3 hands it to a callback.
//
// Message boxes are shown on the user-interface thread only: a message from
// any other thread is posted there (queued, never waiting) and answered at once
// with the box's safe default. For tests and unattended runs an answer mode
// records the messages of mode 0 and answers them without showing anything.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <vector>

// Message-box styles and answers, with the numbers the system passes around.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Returns the chosen button in mode 0, 0 in modes 1 to 3, -1 for an unknown mode.
// flag: in mode 2, non-zero appends "\r\n" behind the text.
int AppMessageBox(const QString& text, unsigned style = MB_OK, unsigned flag = 0);
// The same box with a caption of its own (the program's name otherwise).
int AppMessageBoxCaption(const QString& text, const QString& caption, unsigned style = MB_OK);

// The text sink of the collecting mode: appends the text and, with the flag, "\r\n".
int AppendText(QString* sink, const QString& text, bool newLine);

namespace zq {

enum MessageMode : int { MessageShow = 0, MessageDrop = 1, MessageCollect = 2, MessageCallback = 3 };

using MessageCallbackFn = std::function<void(const QString& text, unsigned style, unsigned flag)>;

void SetMessageMode(int mode);
int GetMessageMode();
// The text that mode 2 appends to (owned by the caller; null stops collecting).
void SetMessageCollector(QString* sink);
void SetMessageCallback(MessageCallbackFn callback);

// The answer a box from a worker thread gets at once: OK, else Cancel, else No.
int DefaultAnswer(unsigned style);

struct RecordedMessage {
    QString text;
    unsigned style = 0;
    bool fromWorkerThread = false;
    QString caption;  // empty: the program's name
};

// While one exists, messages of mode 0 are recorded and answered with the
// chosen answer instead of being shown. Scopes nest; the innermost answers.
class MessageAnswerer
{
public:
    explicit MessageAnswerer(int answer = IDOK);
    ~MessageAnswerer();
    MessageAnswerer(const MessageAnswerer&) = delete;
    MessageAnswerer& operator=(const MessageAnswerer&) = delete;

    void SetAnswer(int answer);
    // Answers the messages of this caption ("Record changed") with `answer`
    // instead (0: the common answer again).
    void SetAnswerFor(const QString& caption, int answer);
    std::vector<RecordedMessage> Messages() const;
    int Count() const;
    QString LastText() const;
    void Clear();

private:
    friend struct MessageState;
    MessageAnswerer* m_previous = nullptr;
    int m_answer;
    std::map<QString, int> m_captionAnswers;
    std::vector<RecordedMessage> m_messages;
};

// For questions that are not message boxes (the pending-operation dialog):
// the answer of the innermost MessageAnswerer (which records the question) or
// of the process answer; 0 when neither is installed and the user must be
// asked. Logs nothing; the caller says what it answered.
int UnattendedAnswer(const QString& text, unsigned style);

// Maps ZQDESK_ANSWER=ok|cancel|yes|no onto a process-wide answer mode for
// unattended runs. TRUE when the variable was set and understood.
bool InstallAnswerFromEnvironment();
// The process-wide answer (0 = none): mode 0 messages are then logged, not shown.
void SetProcessAnswer(int answer);

// Messages posted from worker threads that still wait for the user-interface thread.
int PendingPostedMessages();

} // namespace zq
