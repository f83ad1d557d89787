#pragma once
// The words and colours a worker reads the state of a hold by: hold
// requests, their arrival records, reservations, reservation arrivals and
// the transport of a held copy. The reader window and the book window show
// the same tables, so they live here once.
//
// A code outside a table shows itself (the arrival, request and reservation
// tables) and leaves the row's background as it is (an invalid colour).
#include <QColor>
#include <QString>

// Red text of a pending entry past its end date.
QColor HoldExpiredColour();        // (255, 0, 0)
// Background of a served entry (request found, reservation arrived, copy collected).
QColor HoldServedColour();         // (166, 202, 240)
// Background of a cancelled entry.
QColor HoldCancelledColour();      // (255, 251, 240)

// Hold requests (relegate_lst.relegate_flag): '0' 申请中, '1' 已划到 (served),
// '2' 取消, '3' 自助取消, '4' 未找到取消, '5' 直接外借取消 (cancelled).
QString HoldRequestStateText(const QString& flag);
QColor HoldRequestStateBack(const QString& flag);

// Arrival records (relegate_arri_lst.relegate_end_flag), no colours. State
// '8' (the copy returned at another library) reads "异馆直接还回" in the
// reader window and "异馆直接还书" in the book window.
enum class HoldWindow { Reader, Book };
QString HoldArrivalStateText(const QString& flag, HoldWindow window);

// Reservations (preg_lst.preg_flag): '0' 申请中, '1' 已到书 (served), '2' 取消,
// '3' 自助取消, '5' 直接外借取消 (cancelled); '4' and the rest show the code.
QString HoldReservationStateText(const QString& flag);
QColor HoldReservationStateBack(const QString& flag);

// Reservation arrivals (preg_arri_lst.pregarri_deal_flag): '0' 待借, '1' 已借出
// (served), '2' 已取消 (cancelled).
QString HoldPregArrivalStateText(const QString& flag);
QColor HoldPregArrivalStateBack(const QString& flag);

// Transport of a reservation arrival (take_flag): '1' 运送中, anything else
// (empty included) 已到馆.
QString HoldTransportText(const QString& takeFlag);

// Whether a pending entry has run out: its end or keep-end date (stored
// "yyyy-mm-dd", compared as text) before today; an empty date sorts first
// and has run out too.
bool HoldExpired(const QString& endDate, const QString& today);
