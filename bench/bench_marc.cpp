// Reading and itemising bibliographic records: 100,000 records of the demo's
// size (the demo records over and over) are read from an ISO 2709 file, taken
// apart, and given their display items (title, author, ISBNs, publisher ...)
// and display lines, as the hit lists and the plain view do. The same file is
// dumped by yaz-marcdump in the same run for comparison.
//   build/bench_marc [COUNT]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

#include "MarcRecord.h"
#include "basBMFunc.h"
#include "profile.h"

namespace {

QString sourceDir() {
    const QString env = qEnvironmentVariable("QUORIN_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(QUORIN_SOURCE_DIR_DEFAULT) : env;
}

// The shipped display groups (server/40_marc_params.sql), title specs and
// display-line rules (CFG/BM/BaseParam/MarcInfo.ini).
void loadParameters() {
    const char* const cn[] = {"200", "200a", "701a,702a,711a,712a,200f", "205a", "010a", "225a,4611200a",
                              "210a", "606a", "210c", "210d", "215a", "690a"};
    g_intIdxParaMaxRow = 12;
    g_udtIdxParaDisplay.resize(13);
    for (int r = 0; r < 12; ++r) g_udtIdxParaDisplay[r][0].marc_field = QString::fromLatin1(cn[r]);
    g_strTitleFieldCN = {"200a", "200e", "200h", "200i", ""};
    const QString ini = sourceDir() + QStringLiteral("/server/CFG/BM/BaseParam/MarcInfo.ini");
    int n = 0;
    for (; n < kMarcInfoRuleMax; ++n) {
        const QString v = GetPrivateProfileString(QStringLiteral("CN"), QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0')),
                                                  QString(), ini, 256);
        if (v.isEmpty()) break;
        g_udtMarcInfoRule[0][n] = {v.section(QLatin1Char('|'), 0, 0), v.section(QLatin1Char('|'), 1).trimmed()};
    }
    g_intMarcInfoCount[0] = n;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QFile demo(sourceDir() + QStringLiteral("/server/demo/records.iso"));
    if (!demo.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(demo.fileName()));
        return 1;
    }
    const QVector<QByteArray> samples = BM_SplitIso2709Stream(demo.readAll());
    if (samples.isEmpty()) return 1;
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("records.iso"));
    {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        for (int i = 0; i < count; ++i) out.write(samples[i % samples.size()]);
    }
    loadParameters();

    QElapsedTimer clock;
    clock.start();
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    const QVector<QByteArray> records = BM_SplitIso2709Stream(in.readAll());
    qint64 characters = 0;
    int lines = 0;
    for (const QByteArray& bytes : records) {
        MarcRecord rec;
        BM_ParseIso2709(bytes, rec);
        rec.marc_type = QStringLiteral("C");
        for (int item : {0, 1, 2, 3, 4, 5, 6, 7, 8}) characters += BM_GetMarcItem(rec, item).size();
        BM_BuildMarcInfoLines(rec);
        lines += static_cast<int>(g_udtMarcInfoLine.size());
    }
    const double ours = clock.nsecsElapsed() / 1e9;
    const double oursRate = records.size() / ours;
    std::printf("records read and itemised: %lld in %.2f s, %.0f records/s (%d display lines, %lld item characters)\n",
                static_cast<long long>(records.size()), ours, oursRate, lines, static_cast<long long>(characters));

    const QString yaz = QStandardPaths::findExecutable(QStringLiteral("yaz-marcdump"));
    if (yaz.isEmpty()) {
        std::printf("yaz-marcdump not installed: no comparison\n");
        return 0;
    }
    QProcess dump;
    dump.setStandardOutputFile(QProcess::nullDevice());
    clock.restart();
    dump.start(yaz, {path});
    dump.waitForFinished(-1);
    const double theirs = clock.nsecsElapsed() / 1e9;
    const double theirRate = count / theirs;
    std::printf("yaz-marcdump of the same file: %.2f s, %.0f records/s\n", theirs, theirRate);
    std::printf("ratio (ours / yaz-marcdump): %.2f\n", oursRate / theirRate);
    return 0;
}
