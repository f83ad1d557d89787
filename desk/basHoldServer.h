#pragma once
// basHoldServer: the client's side of two server pieces that every window of
// the hold flow shares (the desk, the fulfilment window, the back office):
// the lock of a request queue, and the check value of a lending on hold.
#include <QString>

// ---- The lock of one request queue
//
// A request queue is the pending requests (relegate_lst, state '0') of one
// call number at one location. Every writer of a queue takes its lock inside
// the transaction that changes it, so that two desks or a desk and the stacks
// never give two requests the same place, move the same queue up twice, or
// serve and cancel one request at once:
//   - submission of a request (the new request's number is max + 1),
//   - serving a request in the stacks (the request leaves, the rest move up),
//   - the desk's cancel of a request from the reader's request list,
//   - the desk's hand-on of a returned copy to the next requester,
//   - request management (order, keep days, cancel, not found, expired).
// An empty queue has no rows to lock, which is why row locks are not enough.
//
// How to use it:
//     LIB_DB_BeginTrans();
//     if (LockRequestQueue(callNo, location) < 0) {   // first, before other locks
//         LIB_DB_Rollback();
//         LIB_ShowDBError();                          // "E该记录已经被锁定!" after the wait
//         return -1;
//     }
//     ... read the queue, lock reader rows, write ...
//     LIB_DB_CommitTrans();                           // the lock goes with the commit
//
// Rules:
//   - Take it FIRST in the transaction, before any SELECT ... FOR UPDATE,
//     so that every writer takes its locks in the same order (queue, then
//     rows) and two writers never deadlock.
//   - Several queues in one transaction (a hand-on touching two locations):
//     take them in ascending order of (call number, location).
//   - The lock lasts until commit or rollback; there is no unlock. A refusal
//     after the lock commits (or rolls back) like any refusal.
//   - A second writer of the same queue waits until the first ends; the wait
//     is bounded by the session's lock timeout (30 s), after which the call
//     fails as a locked record (error 54). Different queues never wait on
//     each other.
//
// Returns 0, or -1 with the database error pending (also when no transaction
// is open: a lock outside a transaction would end with its own statement and
// protect nothing, so it is refused as a program error).
int LockRequestQueue(const QString& callNo, const QString& location);

// ---- The check value of a lending on hold
//
// The fulfilment window's call of LT_lendbook_new carries its lending time
// and a check value over that time, a secret and the copy's property number;
// the server recomputes it and refuses the lending on a mismatch. The secret
// (ten characters) is the library's setting on both sides: the server's row
// LEND_CHECK_KEY of lt_server_para, and the key "LENDKEY" of section
// "LIB-DATA" in quorin.ini in the program folder. It is never written into
// the program.
//
// strLendCheckValue(T, prop_no): characters 6 to 25 of the upper-case MD5
// digest of T + secret + prop_no (T "yyyy-mm-ddhh:mm:ss", the server time
// also passed as the lending time). "" when quorin.ini has no secret or the
// text cannot be digested; the server then refuses the lending.
QString strLendCheckValue(const QString& lendTime, const QString& propNo);
// The secret as quorin.ini holds it ("" when missing).
QString LIB_ReadLendCheckKey();
