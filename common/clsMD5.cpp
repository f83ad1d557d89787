#include "clsMD5.h"

#include "platform/gbk.h"

QString clsMD5::DigestFileToHexStr(const QString& InFile) { return digestFile(InFile); }

QString clsMD5::DigestStrToHexStr(const QString& SourceString) {
    MD5Init();
    QByteArray bytes;
    bytes.reserve(SourceString.size());
    for (QChar c : SourceString) {
        if (c.unicode() < 0x80) {
            bytes.append(static_cast<char>(c.unicode()));
            continue;
        }
        // The code page's value of the character: GBK writes a character it
        // lacks as "?", a single byte; a double-byte code cannot be taken.
        const QByteArray code = c.isSurrogate() ? QByteArray("?") : GbkFromString(QString(c));
        if (code.size() != 1) {
            markFailed();
            return QString();
        }
        bytes.append(code);
    }
    return digestBytes(bytes);
}
