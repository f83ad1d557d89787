#pragma once
// System error codes as the client reports them. The client was built on the
// Windows numbering of system errors (its run-time errors carry them and the
// outside programs it talks to expect them), so the platform layer turns the
// C library's errno values into that numbering and gives their texts back.
#include <QString>

constexpr int kSysErrFileNotFound = 2;
constexpr int kSysErrAccessDenied = 5;
constexpr int kSysErrNotEnoughMemory = 8;
constexpr int kSysErrGeneralFailure = 31;
constexpr int kSysErrInvalidParameter = 87;
constexpr int kSysErrBadArguments = 160;
constexpr int kSysErrAlreadyExists = 183;
constexpr int kSysErrNameTooLong = 206;

// The system error code for a C library errno value (0 for 0); an errno that
// has no closer match is a general failure.
int PlatformErrorFromErrno(int errnoValue);

// The system's message text for a system error code, in the user's language
// as the C library gives it, ended by CR LF; "" when the system has no text
// for the code.
QString PlatformErrorText(int code);
