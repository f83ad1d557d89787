#include "syserror.h"

#include <cerrno>
#include <cstring>

namespace {

struct ErrPair {
    int code;
    int err;
};

// First match wins in both directions, so a code listed twice takes its first
// errno for its text, and an errno listed twice its first code.
constexpr ErrPair kPairs[] = {
    {1, ENOSYS},  // invalid function
    {1, ENOTSUP},
    {kSysErrFileNotFound, ENOENT},
    {4, EMFILE},  // too many open files
    {4, ENFILE},
    {kSysErrAccessDenied, EACCES},
    {kSysErrAccessDenied, EPERM},
    {kSysErrNotEnoughMemory, ENOMEM},
    {kSysErrGeneralFailure, EIO},
    {kSysErrInvalidParameter, EINVAL},
    {112, ENOSPC},  // disk full
    {kSysErrBadArguments, EINVAL},
    {kSysErrAlreadyExists, EEXIST},
    {kSysErrNameTooLong, ENAMETOOLONG},
};

}  // namespace

int PlatformErrorFromErrno(int errnoValue) {
    if (errnoValue == 0) return 0;
    for (const ErrPair& p : kPairs)
        if (p.err == errnoValue) return p.code;
    return kSysErrGeneralFailure;
}

QString PlatformErrorText(int code) {
    for (const ErrPair& p : kPairs) {
        if (p.code != code) continue;
        char buf[256];
        // The GNU strerror_r gives its text through the returned pointer
        // (which need not be buf); it follows the user's message language.
        const char* text = strerror_r(p.err, buf, sizeof buf);
        if (!text || !*text) return QString();
        return QString::fromLocal8Bit(text) + QStringLiteral("\r\n");
    }
    return QString();
}
