#pragma once
// What the operation-log windows share below their controls: the business
// areas and their code digits, the service channels that log under a code of
// their own instead of a worker number, the texts of the worker entries, and
// the selects of the search and the count built from one set of filter
// values. The windows read the values from their controls; tests build the
// values by hand and read the SQL text.
#include <QString>
#include <QStringList>

// The business areas in list order (position 0 "[不限]"), with their code
// digits; positions 6 and 7 carry 7 and 6.
extern const QStringList kLogBusinessNames;  // "[不限]", "采访" ... "系统"
extern const QStringList kLogBusinessCodes;  // "", "1" ... "6"

// The code digit of a business name; "0" for any other text.
QString GetBusinessCode(const QString& name);
// The business name of an operation code's first character ("1".."7");
// "" for any other.
QString GetBusinessName(const QString& logType);
// The list position a head selects: its first character's digit with 6 and
// 7 exchanged; 0 for an empty head or one that begins with no digit 0..7.
int BusinessPositionOfHead(const QString& head);

// The service channels, in list order after the real workers.
struct PseudoWorker {
    const char* code;
    const char* caption;
};
extern const PseudoWorker kPseudoWorkers[11];

// A worker entry: the number filled to 4 characters, four blanks, the name.
QString LogWorkerEntry(const QString& wkrNo, const QString& name);
// The entry text before its first blank (an operation code, a worker
// number), trimmed.
QString LogEntryKey(const QString& entry);

// The filter values of one query; an empty value adds no clause.
struct LogFilter {
    QString startDate;  // "yyyy-mm-dd"
    QString endDate;
    QString business;   // code digit
    QString logType;    // operation code
    QString worker;     // worker number or channel code
    QString computer;
    QString marcRecNo;  // trimmed; filters only at exactly 10 characters
    QString propNo;
    QString certId;
    QString data[3];
};

// The search's select: twelve fields in log order.
QString LogSearchSql(const LogFilter& f);
// The count's select: code, name, worker, count per group in code order.
// An operation code makes the business area superfluous.
QString LogStatSql(const LogFilter& f);

// The readers' select of the detail pane: the valid card before a cancelled
// one, and the one changed last among equals.
QString LogReaderSql(const QString& certId);
// The copy's and the record's selects of the detail pane.
QString LogItemSql(const QString& propNo);
QString LogMarcSql(const QString& marcRecNo);
