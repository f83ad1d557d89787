#include "racebarrier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <memory>
#include <vector>

#include "LibDb.h"
#include "testsupport.h"

int RaceWaitAtBarrier(int key, const QString& sessionName) {
    if (LIB_DB_Execute(QStringLiteral("set application_name = ") + LIB_SqlQuote(sessionName)) < 0) return -1;
    // The other processes may take a while to line up on a busy machine.
    if (LIB_DB_Execute(QStringLiteral("set lock_timeout = '300s'")) < 0) return -1;
    SelectResult barrier;
    if (LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock_shared(%1)").arg(key), barrier) < 0) return -1;
    LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock_shared(%1)").arg(key), barrier);
    return LIB_DB_Execute(QStringLiteral("set lock_timeout = '30s'")) < 0 ? -1 : 0;
}

QStringList RaceRun(const QString& connInfo, int key, const QString& namePrefix, const QString& childFilter,
                    const QList<QProcessEnvironment>& envs) {
    SelectResult r;
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock(%1)").arg(key), r), 0);
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < envs.size(); ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = envs.at(i);
        env.insert(QStringLiteral("QUORIN_RACE_NAME"), namePrefix + QString::number(i + 1));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + childFilter});
        EXPECT_TRUE(p->waitForStarted(10000));
        children.push_back(std::move(p));
    }
    // Every process is at the barrier before any is let go.
    QElapsedTimer t;
    t.start();
    int waiting = 0;
    while (t.elapsed() < 240000) {
        waiting = ExecSql(connInfo, QStringLiteral("select count(*) from pg_stat_activity where application_name like "
                                                   "'%1%' and wait_event_type = 'Lock'")
                                        .arg(namePrefix))
                      .toInt();
        if (waiting == envs.size()) break;
        QThread::msleep(20);
    }
    EXPECT_EQ(waiting, envs.size()) << "not every process reached the barrier";
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock(%1)").arg(key), r), 0);
    QStringList results;
    for (auto& p : children) {
        EXPECT_TRUE(p->waitForFinished(120000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString() << p->readAllStandardError().toStdString();
        const qsizetype at = out.indexOf(QStringLiteral("RESULT "));
        results << (at < 0 ? QStringLiteral("none") : out.mid(at + 7).section(QLatin1Char('\n'), 0, 0).trimmed());
    }
    return results;
}
