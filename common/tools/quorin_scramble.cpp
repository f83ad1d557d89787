// Prints the scrambled form of a database password for the PWD key of
// quorin.ini. The password is read from standard input (first line), never
// from the command line, so it does not show in process lists or shell
// history:
//     build/quorin-scramble < password-file
//     printf '%s\n' "$PGPASSWORD" | build/quorin-scramble
// Scrambling is not encryption: prefer an empty PWD and a libpq password
// file (~/.pgpass, mode 0600).
#include <cstdio>
#include <iostream>
#include <string>

#include "LibEnv.h"

int main() {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const QString scrambled = LIB_ScramblePassword(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    // The client reads at most 255 characters of a value: a longer one would
    // be cut and read as no password at all.
    if (scrambled.size() > kIniValueMax) {
        std::fprintf(stderr,
                     "quorin-scramble: the password is too long: its scrambled form has %d characters, "
                     "but the PWD value of quorin.ini holds at most %d (a password of at most %d bytes in UTF-8).\n",
                     static_cast<int>(scrambled.size()), kIniValueMax, (kIniValueMax - 2) / 2);
        return 1;
    }
    std::printf("%s\n", scrambled.toLatin1().constData());
    return 0;
}
