// The find-text window over a long list: a forward search for a text that
// only the last cell of a 100,000-row grid (5 columns) holds, against reading
// every cell's text once. Prints both times and their ratio, from one run.
//
//   build/bench_findtext [rows]
//
// Needs no database.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QVector>

#include <cstdio>
#include <cstdlib>

#include "PlatformGrid.h"
#include "frmFindText.h"
#include "msgbox.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
    const int cols = 5;

    QWidget window;
    window.setObjectName(QStringLiteral("frmBench"));
    auto* grid = new PlatformGrid(&window);
    grid->setObjectName(QStringLiteral("vsBench"));
    grid->SetFixedCols(0);
    grid->SetCols(cols);
    QVector<QStringList> table(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c) cells << QStringLiteral("第%1行第%2列 abc").arg(r + 1).arg(c + 1);
        table[r] = cells;
    }
    table[rows - 1][cols - 1] = QStringLiteral("最后一格 needle");
    grid->SetTable(table);
    window.resize(800, 600);
    window.show();

    // Reading every cell's text once.
    QElapsedTimer t;
    t.start();
    qsizetype chars = 0;
    for (int r = 0; r < grid->Rows(); ++r)
        for (int c = 0; c < grid->Cols(); ++c) chars += grid->TextMatrix(r, c).size();
    const double readAll = t.nsecsElapsed() / 1e6;

    MessageResponder quiet;  // a miss would show a box
    frmFindText find;
    find.optSearch[1]->setChecked(true);
    find.InitFindText(&window);
    find.cmbValue->setEditText(QStringLiteral("NEEDLE"));
    t.restart();
    find.cmdFind->click();
    const double search = t.nsecsElapsed() / 1e6;
    const bool found = find.MatchRow() == rows && find.MatchCol() == cols - 1 && quiet.count() == 0;

    std::printf("grid %d rows x %d columns (%lld characters)\n", rows, cols, static_cast<long long>(chars));
    std::printf("reading every cell once:   %9.1f ms\n", readAll);
    std::printf("search to the last cell:   %9.1f ms (%s)\n", search, found ? "found" : "NOT FOUND");
    std::printf("ratio search / reading:    %9.2f\n", search / readAll);
    return found ? 0 : 1;
}
