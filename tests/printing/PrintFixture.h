#pragma once
// Shared set-up of the printing tests: a fresh registry with the printing
// windows, the print table filled as the list windows fill it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>

#include "CommandRegistry.h"
#include "PrintTable.h"
#include "PrintingWindows.h"
#include "frmFlexPrint.h"
#include "testsupport.h"

// Acts on the next modal dialog of type T (a font, colour or save dialog,
// the style dialog, the MARC pop-up) as soon as it is shown. The poll gives
// up after the long bound, or when the returned flag is set false (a test
// that expects no dialog stops it so it cannot act in a later test).
template <class T>
std::shared_ptr<bool> OnNextModal(std::function<void(T*)> act) {
    auto alive = std::make_shared<bool>(true);
    auto poll = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weak = poll;
    const QDeadlineTimer deadline(LongWaitMs());
    *poll = [act, weak, alive, deadline] {
        if (!*alive) return;
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            *alive = false;
            act(d);
            return;
        }
        // The next try holds the poll alive; when none is left it goes.
        if (auto p = weak.lock(); p && !deadline.hasExpired()) QTimer::singleShot(5, [p] { (*p)(); });
    };
    QTimer::singleShot(0, [poll] { (*poll)(); });
    return alive;
}

class PrintFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        ResetCommandRegistry();
        RegisterPrintingWindows();
    }
    void TearDown() override {
        ResetCommandRegistry();
        ResetSharedState();
    }

    // Fills the print table: captions in row 0, one line a row, the record
    // numbers (when given) in column 0.
    static void FillPrintTable(const QStringList& captions, const QVector<QStringList>& lines,
                               const QStringList& recordNumbers = {}) {
        g_lngPrintCols = static_cast<int>(captions.size());
        g_lngPrintRows = static_cast<int>(lines.size());
        g_varPrintData.Redim(g_lngPrintRows, g_lngPrintCols);
        for (int c = 0; c < captions.size(); ++c) g_varPrintData.SetCell(0, c + 1, captions[c]);
        for (int r = 0; r < lines.size(); ++r) {
            for (int c = 0; c < lines[r].size(); ++c) g_varPrintData.SetCell(r + 1, c + 1, lines[r][c]);
            if (r < recordNumbers.size()) g_varPrintData.SetCell(r + 1, 0, recordNumbers[r]);
        }
    }

    // A table of m columns ("列1".."列m") and n lines ("r-c").
    static void FillSized(int m, int n) {
        QStringList captions;
        for (int c = 1; c <= m; ++c) captions << QStringLiteral("列%1").arg(c);
        QVector<QStringList> lines;
        for (int r = 1; r <= n; ++r) {
            QStringList cells;
            for (int c = 1; c <= m; ++c) cells << QStringLiteral("%1-%2").arg(r).arg(c);
            lines << cells;
        }
        FillPrintTable(captions, lines);
    }

    // Takes the preview as a list window does and loads it by writing the
    // title; the preview is not shown.
    static frmFlexPrint* LoadPreview(const QString& app, int simplePrint, const QString& title = QString()) {
        QWidget* w = FlexPrintPreview(nullptr);
        SetWindowValue(w, "m_iSimplePrint", simplePrint);
        SetWindowValue(w, "m_strApp", app);
        FlexPrintSetInfo(w, 0, title.isEmpty() ? app : title);
        return qobject_cast<frmFlexPrint*>(w);
    }
};
