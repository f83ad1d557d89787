#pragma once
// GBK text at the edges of the program: files it writes, byte counts, MARC
// byte positions and digests. Inside the program every text is a QString.
#include <QByteArray>
#include <QString>

// The text in GBK bytes; a character GBK lacks becomes "?", as the
// workstations' ANSI code page did.
QByteArray GbkFromString(const QString& text);
// The same through the system converter alone: the reference GbkFromString's
// faster table is made from and checked against.
QByteArray GbkFromStringByConverter(const QString& text);
// GBK bytes back to text; a byte sequence that is not GBK becomes "?".
QString GbkToString(const QByteArray& bytes);
QString GbkToString(const char* bytes, int length);
// The same through the system converter alone, one call per text: the
// reference GbkToString's faster table is made from and checked against.
QString GbkToStringByConverter(const QByteArray& bytes);

// Bytes the text takes in GBK (a double-byte character counts two).
int GbkByteLength(const QString& text);
// True when the character (the first of the text) takes exactly two bytes.
bool GbkIsDoubleByte(const QString& ch);
bool GbkIsDoubleByte(QChar ch);
// Display columns: a double-byte character is two columns wide.
int GbkDisplayWidth(const QString& text);
// The longest beginning of the text that fits in maxBytes GBK bytes, never
// splitting a double-byte character.
QString GbkLeftBytes(const QString& text, int maxBytes);
// Cuts GBK bytes to at most maxBytes without splitting a double-byte character.
QByteArray GbkCutBytes(const QByteArray& bytes, int maxBytes);
