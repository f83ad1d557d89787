#pragma once
// The loaders of the book window's circulation tabs beyond the loans: hold
// requests (ReleInfo), hold arrivals (ReleArri) and transport between
// campuses (Transport); reservations (PregInfo) and reservation arrivals
// (PregArri); loss compensations (LostInfo), violations (VoltInfo) and
// overdue fines (ExceedInfo); processing (OperateInfo), transfers
// (AdjustInfo) and copies still being accepted (ArriInfo). Each reads the
// title the window shows (m_strMarcNo) afresh on every load through the
// shared tab-grid fill; none writes to the database.
//
// Hold requests and reservations belong to call numbers, not copies: the
// copy filter applies only to 委托到馆, 预约到馆, 遗失赔偿 and 超期违约.
#include <QString>

class frmBookInfo;

// Plugs these loaders into the window's loader table.
void RegisterBookCircTabLoaders();

void subShowReleInfo(frmBookInfo* w);
void subShowReleArri(frmBookInfo* w);
void subShowTransport(frmBookInfo* w);
void subShowPregInfo(frmBookInfo* w);
void subShowPregArri(frmBookInfo* w);
void subShowLostInfo(frmBookInfo* w);
void subShowVoltInfo(frmBookInfo* w);
void subShowExceedInfo(frmBookInfo* w);
void subShowOperateInfo(frmBookInfo* w);
void subShowAdjustInfo(frmBookInfo* w);
void subShowArriInfo(frmBookInfo* w);

// Words of the codes these tabs show.
QString BookTransportBookFlagText(const QString& flag);   // "0" 未接收, "" empty, other 已接收
QString BookTransportBatchTypeText(const QString& type);  // "1".."4", other as stored
QString BookTransportBatchFlagText(const QString& flag);  // "0" 未完成, "" empty, other 已完成
QString BookVoltStateText(const QString& flag);           // "0".."7", other as stored
QString BookDealStateText(const QString& flag);           // "0" 处理中, other 处理结束
// The overdue length with its unit: "天" for "D", "小时" for "H" (exact
// case), the value alone otherwise.
QString BookExceedLengthText(const QString& length, const QString& timeUnit);
// Year and volume as "year-volume" (rule J: "2009-3", "2009-", "-3", "-").
QString BookYearVolumeText(const QString& year, const QString& volume);
