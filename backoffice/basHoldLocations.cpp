/*
 * Fills a location combo box from the hold-location query and builds the labelled combo area that
 * a command bar hosts. Both public loaders call one helper, which adds a group filter only when it
 * is given a group. The query text is left in g_strSql. The caller's result and combo are changed
 * only after the select succeeds, so a failed load leaves both as they were.
 */
#include "basHoldLocations.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "LibDb.h"
#include "LibError.h"

namespace {

// group is a pointer so that null (every group) and an empty string (a group of its own) stay
// distinct.
int loadHoldLocations(const QString* group, SelectResult& result, QComboBox* combo, const QString& allEntry,
                      bool chooseAll) {
    QString sql = QStringLiteral(
                      "select location_lst.location, location_lst.location_name from location_lst, location_sort "
                      "where location_lst.location = location_sort.location and location_sort.oper_type = %1 "
                      "and (location_lst.rele_flag = %2 or location_lst.rele_trans_flag = %2)")
                      .arg(LIB_SqlQuote(QStringLiteral("3")), LIB_SqlQuote(QStringLiteral("1")));
    // An empty group is a group too: it matches no location (a location
    // without a group has none), never every location.
    if (group) sql += QStringLiteral(" and location_lst.location_property = ") + LIB_SqlQuote(*group);
    g_strSql = sql + QStringLiteral(" order by location_sort.sequence");
    SelectResult locations;
    if (LIB_DB_SelectData(g_strSql, locations, 0) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    result = locations;
    // Keeps clear, addItem and setCurrentIndex from emitting the combo's signals while it is
    // refilled.
    const QSignalBlocker quiet(combo);
    combo->clear();
    // Records start at row 2: with three locations r runs 2..4, adding the names from column 1,
    // and allEntry then lands at index 3.
    for (int r = 2; r < result.RecordCount() + 2; ++r) combo->addItem(result.text(1, r));
    combo->addItem(allEntry);
    // With chooseAll the all-entry (index count()-1) is selected, otherwise the first location;
    // when no location came back, count() is 1 and both choices give the all-entry.
    combo->setCurrentIndex(chooseAll ? combo->count() - 1 : 0);
    return 0;
}

}  // namespace

int LoadHoldLocations(const QString& group, SelectResult& result, QComboBox* combo, const QString& allEntry,
                      bool chooseAll) {
    return loadHoldLocations(&group, result, combo, allEntry, chooseAll);
}

int LoadAllHoldLocations(SelectResult& result, QComboBox* combo, const QString& allEntry, bool chooseAll) {
    return loadHoldLocations(nullptr, result, combo, allEntry, chooseAll);
}

// Returns the host parented to window; label and combo are out-parameters owned by the host, and
// the combo takes the row's spare width through its stretch of 1.
QWidget* BuildLocationHost(QWidget* window, QLabel*& label, QComboBox*& combo) {
    auto* host = new QWidget(window);
    host->setObjectName(QStringLiteral("imgSearch"));
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    label = new QLabel(QStringLiteral("馆藏地："), host);
    label->setObjectName(QStringLiteral("lblTitle"));
    combo = new QComboBox(host);
    combo->setObjectName(QStringLiteral("cmbLocation"));
    combo->setEditable(false);
    row->addWidget(label);
    row->addWidget(combo, 1);
    return host;
}
