#pragma once
// The reader window's hold tabs: the reader's hold requests (with the place
// each pending request holds in its queue), the arrival records of copies
// lent to the reader on hold, the reservations (with their place) and the
// reservation arrivals. Each loader fills the page grid for the reader in
// g_strRedrCertId; none writes to the database. The state words and colours
// are those of records/basHoldState.
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

class frmRedrInfo;

// The colours of one page row, from column 1 to the last (column 0 keeps
// its own, so a coloured row is never taken for a marked one); an invalid
// colour leaves the grid's own.
struct RedrRowColours {
    QColor fore;
    QColor back;
};
// Fills the page from the select (into w.m_varInfo): rowOf builds the cells
// of each record (from column 0) and its colours. An empty row means the
// filling has stopped (a failure already reported): the later rows stay
// empty. A run-time failure is reported and stops the filling the same way.
void RedrFillPage(frmRedrInfo& w, const QString& sql,
                  const std::function<QStringList(int row, RedrRowColours& colours)>& rowOf);

// Plugs the hold loaders into the window's tab dispatch (RegisterReadersWindows
// calls it; tests call it themselves).
void RegisterRedrHoldLoaders();

void subShowReleInfo(frmRedrInfo& w);
void subShowReleArriInfo(frmRedrInfo& w);
void subShowPregInfo(frmRedrInfo& w);
void subShowPregArriInfo(frmRedrInfo& w);

// The queues a place is counted in.
enum class HoldQueue { Request, Reservation };
// The place of a pending request (or reservation) numbered `number` in the
// queue of its title at its location: one more than the pending entries of
// that queue whose end date has not passed (today "yyyy-mm-dd") and whose
// number is from 1 to below `number`. Entries that have left the queue
// (found, cancelled, numbered 0) or run out hold no place. -1 when the
// select failed (reported).
qint64 intHoldQueuePlace(HoldQueue queue, const QString& callNo, const QString& location, qint64 number,
                         const QString& today);
