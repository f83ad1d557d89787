#pragma once
// frmWaitMsg: a borderless banner with a blinking text that says work is
// going on. The program keeps one shared instance (g_frmWaitMsg); the
// start-up unloads it when start-up fails (LIB_UnloadWaitMsg).
#include <QWidget>

class QLabel;
class QTimer;

class frmWaitMsg : public QWidget {
    Q_OBJECT
public:
    // Creating the window loads it (as its first use did): disabled, centred,
    // blinking once a second.
    explicit frmWaitMsg(QWidget* parent = nullptr);

    // lblMsg(0) the text, lblMsg(1) its shadow; both carry the objectName
    // "lblMsg" and their index in the property "Index".
    QLabel* lblMsg[2] = {nullptr, nullptr};
    QTimer* tmrBlink = nullptr;

public slots:
    // Each tick shows or hides the text: hidden after the first second, then
    // shown and hidden a second each.
    void tmrBlink_Timer();

private:
    void Form_Load();

    bool m_blnBlink = false;
};
