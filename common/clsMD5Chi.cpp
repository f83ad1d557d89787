/*
 * Hands the text's GBK bytes, or the named file, to the inherited MD5 engine routines.
 */
#include "clsMD5Chi.h"

#include "platform/gbk.h"

QString clsMD5Chi::Md5_String_Calc(const QString& SourceString) {
    return digestBytes(GbkFromString(SourceString));
}

QString clsMD5Chi::Md5_File_Calc(const QString& InFile) { return digestFile(InFile); }
