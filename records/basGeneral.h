#pragma once
// Queries of the union-card web service (a card shared by several libraries,
// served outside this system) and the URL encoding of their arguments.
//
// A request is GET <base>/general/<page>.php?strChr=<encoded query>; the
// answer is records ended by character 29, fields separated by character 31,
// the first field a status ("-1" failure, the second field then the
// service's message).
#include <QString>

class InetTransfer;

// Base address of the service: scheme, host and any path prefix, without a
// trailing slash. Nothing in the client writes it; while it is empty the
// queries ask nothing.
extern QString g_strGeneralUrl;

// Reads the base address at login: key GENERALURL of section [LIB-DATA] in
// the program folder's quorin.ini, the library's own setting beside its
// connection (empty when missing; a trailing "/" dropped).
void LoadGeneralUrl();

// The card query ("CERT_ID" and the union-card id): the first record of the
// answer without its status and message fields (the rest still separated by
// character 31); "" when nothing was asked, the transfer control was busy,
// the request failed or the service reported failure (those two with an
// error box).
QString QueryGeneralCert(const QString& cardId, const QString& kind, InetTransfer& transfer);

// The reader query (kind 1 loans, 2 loan history, 3 debts): the whole first
// record of the answer, status and message included; "" as above.
QString QueryGeneralReader(const QString& cardId, int kind, InetTransfer& transfer);

// The text's GBK bytes: ASCII letters and digits stay, a blank becomes "+",
// every other byte "%" and two upper-case hexadecimal digits.
QString UrlEncode(const QString& text);
