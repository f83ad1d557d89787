// Reading bibliographic records from a file: 100,000 records of the demo's
// size (the demo records over and over) in one ISO 2709 file are read, split
// into records and taken apart (leader, directory, every field decoded from
// GBK), then given their display items (title, author, ISBNs, publisher ...)
// and display lines, as the hit lists and the plain view do. yaz-marcdump
// dumps the same file in the same run, in turns with ours, plain and with the
// GBK conversion our reader also does; the medians of the rounds are compared
// (target: read + split + parse at least as fast as the plain dump).
//   build/bench_marc [COUNT] [ROUNDS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "BenchDb.h"
#include "MarcIsoFile.h"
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

// One dump of the file by yaz-marcdump, its output thrown away; seconds.
double yazDump(const QString& yaz, const QStringList& args) {
    QProcess dump;
    dump.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    dump.start(yaz, args);
    dump.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;
    MarcIsoFile demo;
    if (!demo.open(sourceDir() + QStringLiteral("/server/demo/records.iso")) || demo.records().isEmpty()) {
        std::fprintf(stderr, "cannot read the demo records\n");
        return 1;
    }
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("records.iso"));
    {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        for (int i = 0; i < count; ++i) {
            const QByteArrayView r = demo.records()[i % demo.records().size()];
            out.write(r.data(), r.size());
        }
    }
    loadParameters();
    const QString yaz = QStandardPaths::findExecutable(QStringLiteral("yaz-marcdump"));

    QVector<double> parseTimes, fullTimes, yazPlain, yazGbk;
    qint64 records = 0, fields = 0, characters = 0;
    int lines = 0;
    for (int round = 0; round < rounds; ++round) {
        // Read, split and take apart, each record dropped when done.
        QElapsedTimer clock;
        clock.start();
        {
            MarcIsoFile in;
            if (!in.open(path)) return 1;
            fields = 0;
            for (const QByteArrayView bytes : in.records()) {
                MarcRecord rec;
                BM_ParseIso2709(bytes, rec);
                fields += rec.dir_count;
            }
            records = in.records().size();
        }
        parseTimes << clock.nsecsElapsed() / 1e9;

        // The same with the display items and lines of every record.
        clock.restart();
        {
            MarcIsoFile in;
            if (!in.open(path)) return 1;
            characters = 0;
            lines = 0;
            for (const QByteArrayView bytes : in.records()) {
                MarcRecord rec;
                BM_ParseIso2709(bytes, rec);
                rec.marc_type = QStringLiteral("C");
                for (int item : {0, 1, 2, 3, 4, 5, 6, 7, 8}) characters += BM_GetMarcItem(rec, item).size();
                BM_BuildMarcInfoLines(rec);
                lines += static_cast<int>(g_udtMarcInfoLine.size());
            }
        }
        fullTimes << clock.nsecsElapsed() / 1e9;

        if (!yaz.isEmpty()) {
            yazPlain << yazDump(yaz, {path});
            yazGbk << yazDump(yaz, {QStringLiteral("-f"), QStringLiteral("GBK"), QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
        }
    }
    const double parse = BenchMedian(parseTimes), full = BenchMedian(fullTimes);
    std::printf("records %lld (%lld fields), medians of %d rounds\n", static_cast<long long>(records),
                static_cast<long long>(fields), rounds);
    std::printf("read + split + parse:          %7.3f s  %9.0f records/s\n", parse, records / parse);
    std::printf("with display items and lines:  %7.3f s  (%d display lines, %lld item characters)\n", full, lines,
                static_cast<long long>(characters));
    if (yaz.isEmpty()) {
        std::printf("yaz-marcdump not installed: no comparison\n");
        return 0;
    }
    const double plain = BenchMedian(yazPlain), gbk = BenchMedian(yazGbk);
    std::printf("yaz-marcdump:                  %7.3f s  %9.0f records/s\n", plain, count / plain);
    std::printf("yaz-marcdump -f GBK -t UTF-8:  %7.3f s  %9.0f records/s\n", gbk, count / gbk);
    const double ratio = parse / plain;
    std::printf("ratio read + split + parse / yaz-marcdump: %.2f (target <= 1.00) %s\n", ratio,
                ratio <= 1.0 ? "OK" : "OVER TARGET");
    std::printf("ratio read + split + parse / yaz-marcdump with GBK conversion: %.2f\n", parse / gbk);
    std::printf("ratio with display items and lines / yaz-marcdump: %.2f\n", full / plain);
    return 0;
}
