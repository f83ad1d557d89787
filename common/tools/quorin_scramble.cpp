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
    const QString scrambled = LIB_ScramblePassword(QString::fromStdString(line));
    std::printf("%s\n", scrambled.toLatin1().constData());
    return 0;
}
