#pragma once
// Shared pieces of the back-office windows: the list of hold locations a
// window offers (location_lst rows with a location_sort row of operation
// type '3' and rele_flag or rele_trans_flag '1', in location_sort order),
// and the hourglass of an operation.
#include <QApplication>
#include <QString>

#include "SelectResult.h"

class QComboBox;
class QLabel;

// The hold locations of one location group (an empty group: none) into
// result (location, location_name) and their names into combo, then
// allEntry as the last entry; the first entry is chosen, or the last when
// chooseAll. The combo's signals stay quiet. 0, or -1 after a failed select,
// which is reported (result and combo keep what they had).
int LoadHoldLocations(const QString& group, SelectResult& result, QComboBox* combo, const QString& allEntry,
                      bool chooseAll);
// The same for the hold locations of every group.
int LoadAllHoldLocations(SelectResult& result, QComboBox* combo, const QString& allEntry, bool chooseAll);

// The area of a command bar's "Search" host item (BuildCommandBar's host) of the arrival and request
// management windows: the label lblTitle "馆藏地：" and the fixed location
// list cmbLocation over the picture area imgSearch (all named so).
QWidget* BuildLocationHost(QWidget* window, QLabel*& label, QComboBox*& combo);

// The hourglass for the time of an operation, put back however it ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
