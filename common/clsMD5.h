#pragma once
// MD5 digest of a text taken one byte per character: only characters with a
// single-byte code (ASCII) can be digested. The hold fulfilment builds the
// check value of the on-hold lending call with it from a copy's property
// number, a salt and the server's date and time.
#include "MD5Engine.h"

class clsMD5 : public MD5Engine {
public:
    // The digest of the file's bytes; "" when the file is missing or cannot
    // be read.
    QString DigestFileToHexStr(const QString& InFile);
    // The digest of the text, one byte per character. "" when a character
    // has no single-byte code (a Chinese character) or the text has more
    // than kMaxUpdateBytes characters: handing the text itself back, as if
    // it were a digest, would send the plain text where a check value
    // belongs.
    QString DigestStrToHexStr(const QString& SourceString);
};
