#pragma once
// MessageCom: how the low-level classes fail. A system call that fails
// becomes a run-time error for the caller, numbered on the object-error base
// so that it cannot be taken for one of the language's own error numbers.
#include <QString>
#include <QtGlobal>

// The object-error base, 0x80040000 as a signed 32-bit number.
constexpr qint32 vbObjectError = static_cast<qint32>(0x80040000u);

// A run-time error raised towards the caller. The routines that raise one
// hand it back with a failure status instead of throwing it; the caller's
// error handling reads it as it would read the current error.
struct RaisedError {
    qint32 number = 0;  // 0: no error
    QString source;
    QString description;
    bool isSet() const { return number != 0; }
    void clear() { *this = RaisedError{}; }
};

// The running program's file name without its extension ("quorin"): the
// first part of every raised error's source.
QString ProgramFileTitle();

// When the condition is false: a box with an OK button only, titled with the
// application's title, "BugAssert failed: " and the text. Nothing otherwise.
void BugAssert(bool condition, const QString& text);

// The run-time error for a system error code: the object-error base plus the
// code, source the program file name and ".Windows", the system's text.
RaisedError RaiseApiError(qint32 code);

// The system's message text for a system error code, its line end included;
// "" when the system has no text for it.
QString ApiErrorText(qint32 code);

// The code with the bits of the object-error base set.
qint32 SharedErrNumber(qint32 code);
