#pragma once
// The mail queue (mail_data): one row per notice for a reader, written here
// and read only by the mail sender outside the client. Two kinds:
//   '103' arrival notice: a requested copy waits for the reader;
//   '106' book not found: a request was cancelled because no copy was found.
// Only readers with an e-mail address get a row (NULL, "" and blanks are none).
#include <QString>

// Queues the '103' notices of the open arrival records (state below '3')
// whose notice day lies in the range (first and last day "yyyy-mm-dd",
// both included; a notice stored as a date-time counts by its day), of copies
// at the location (a location code, or "ALL" for every location). An arrival
// that already has its notice in the queue gets none again. One statement in
// a transaction of its own, serialised with every other sender of the same
// kind. 0, or -1 with the failure pending (rolled back, nothing queued).
int QueueArrivalNotices(const QString& firstDay, const QString& lastDay, const QString& location);

// Queues the '106' notice of a reader's pending request for a call number
// (one row per distinct title and request location), inside the caller's
// transaction, before the request's state changes. 0 (also when the reader
// has no e-mail), or -1 with the failure pending.
int QueueNotFoundNotice(const QString& certId, const QString& callNo);
