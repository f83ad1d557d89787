#pragma once
// Every message box of the program goes through PlatformMessageBox, so that
// one place decides how a box looks and tests can read what a worker sees.
#include <QList>
#include <QString>
#include <functional>

class QWidget;

enum class MsgKind { Error, Information, Warning, Question };
enum class MsgButtons { Ok, OkCancel };

constexpr int kMsgOk = 1;
constexpr int kMsgCancel = 2;

struct MsgRecord {
    MsgKind kind;
    QString text;
    QString title;
    MsgButtons buttons;
    int defaultButton;  // kMsgOk or kMsgCancel
};

// Shows a box and returns kMsgOk (1) or kMsgCancel (2); Escape and closing the
// box answer Cancel (OK for a box with one button, which is all it can say).
// In a console program (no widget application) the text goes to the error
// output and the answer is Cancel.
int PlatformMessageBox(MsgKind kind, const QString& text, const QString& title,
                       MsgButtons buttons = MsgButtons::Ok, int defaultButton = kMsgOk,
                       QWidget* parent = nullptr);

// The system beep that goes with error, warning and question boxes.
void PlatformBeep();

// Stands in for the real box while it lives (tests): records every box and
// answers from a script; with the script used up it answers the box's default
// button. A handler, when set, answers instead (and may act on windows).
class MessageResponder {
public:
    MessageResponder();
    ~MessageResponder();
    MessageResponder(const MessageResponder&) = delete;
    MessageResponder& operator=(const MessageResponder&) = delete;

    void answer(int result) { m_script.append(result); }
    void answer(std::initializer_list<int> results) { for (int r : results) m_script.append(r); }
    void setHandler(std::function<int(const MsgRecord&)> h) { m_handler = std::move(h); }

    const QList<MsgRecord>& boxes() const { return m_boxes; }
    int count() const { return static_cast<int>(m_boxes.size()); }
    // The text of the last box, or "" when none was shown.
    QString lastText() const { return m_boxes.isEmpty() ? QString() : m_boxes.last().text; }
    QStringList texts() const;
    int beeps() const { return m_beeps; }
    void clear() { m_boxes.clear(); m_script.clear(); m_beeps = 0; }

    static MessageResponder* current();

private:
    friend int PlatformMessageBox(MsgKind, const QString&, const QString&, MsgButtons, int, QWidget*);
    friend void PlatformBeep();
    int respond(const MsgRecord& r);

    QList<MsgRecord> m_boxes;
    QList<int> m_script;
    std::function<int(const MsgRecord&)> m_handler;
    int m_beeps = 0;
    MessageResponder* m_previous = nullptr;
};
