#pragma once
// MD5 digest of a text's GBK bytes (a Chinese character gives its two
// bytes). Worker passwords (when the system stores them digested) and the
// cloud link's digest go through it.
#include "MD5Engine.h"

class clsMD5Chi : public MD5Engine {
public:
    // The digest of the text's GBK bytes; "" when those exceed
    // kMaxUpdateBytes bytes (callers treat "" as a failed digest).
    QString Md5_String_Calc(const QString& SourceString);
    // The digest of the file's bytes; "" when the file is missing or cannot
    // be read.
    QString Md5_File_Calc(const QString& InFile);
};
