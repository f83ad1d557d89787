#include "msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace {
MessageResponder* g_responder = nullptr;

// Boxes and beeps need a widget application; console programs (the
// benchmark, data loaders) run the same database routines without one.
bool haveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }
}

MessageResponder::MessageResponder() : m_previous(g_responder) { g_responder = this; }
MessageResponder::~MessageResponder() { g_responder = m_previous; }
MessageResponder* MessageResponder::current() { return g_responder; }

QStringList MessageResponder::texts() const {
    QStringList t;
    for (const MsgRecord& r : m_boxes) t << r.text;
    return t;
}

int MessageResponder::respond(const MsgRecord& r) {
    m_boxes.append(r);
    if (m_handler) return m_handler(r);
    if (!m_script.isEmpty()) return m_script.takeFirst();
    return r.buttons == MsgButtons::Ok ? kMsgOk : r.defaultButton;
}

void PlatformBeep() {
    if (g_responder) {
        ++g_responder->m_beeps;
        return;
    }
    if (haveWidgets()) QApplication::beep();
}

int PlatformMessageBox(MsgKind kind, const QString& text, const QString& title,
                       MsgButtons buttons, int defaultButton, QWidget* parent) {
    MsgRecord record{kind, text, title, buttons, defaultButton};
    if (g_responder) return g_responder->respond(record);
    if (!haveWidgets()) {
        // Nobody can answer: the text goes to the error output, the answer
        // is Cancel.
        std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        return kMsgCancel;
    }

    QMessageBox::Icon icon = QMessageBox::Critical;
    switch (kind) {
        case MsgKind::Error: icon = QMessageBox::Critical; break;
        case MsgKind::Information: icon = QMessageBox::Information; break;
        case MsgKind::Warning: icon = QMessageBox::Warning; break;
        case MsgKind::Question: icon = QMessageBox::Question; break;
    }
    // Message texts break lines with a lone carriage return, which a Qt label
    // does not treat as a line break.
    QString shown = text;
    shown.replace(QRegularExpression(QStringLiteral("\r(?!\n)")), QStringLiteral("\n"));
    QMessageBox box(icon, title, shown, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    // Texts carry readers' names, titles and server messages: what looks like
    // markup in them is shown as written, never rendered.
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    if (buttons == MsgButtons::OkCancel) {
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        box.setDefaultButton(defaultButton == kMsgCancel ? cancel : ok);
    } else {
        box.setEscapeButton(ok);
        box.setDefaultButton(ok);
    }
    box.exec();
    if (box.clickedButton() == ok) return kMsgOk;
    if (buttons == MsgButtons::Ok && box.clickedButton() == nullptr) return kMsgOk;
    return kMsgCancel;
}
