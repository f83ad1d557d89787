#include "racebarrier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "LibDb.h"
#include "testsupport.h"

namespace {

// The test program again, running only its child test (disabled, so a
// normal run passes it by).
std::unique_ptr<QProcess> startChild(const QString& childFilter, const QProcessEnvironment& env) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + childFilter});
    EXPECT_TRUE(WaitStarted(*p));
    return p;
}

// One field of a step or answer line: tabs and line breaks escaped, so a
// message of several lines stays one field of one line.
QString escapeField(const QString& field) {
    QString out = field;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    out.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return out;
}

QString unescapeField(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const QChar e = field.at(++i);
        out += e == QLatin1Char('t') ? QChar('\t') : e == QLatin1Char('n') ? QChar('\n') : e == QLatin1Char('r') ? QChar('\r') : e;
    }
    return out;
}

QByteArray encodeFields(const QStringList& fields) {
    QStringList escaped;
    for (const QString& f : fields) escaped << escapeField(f);
    return escaped.join(QLatin1Char('\t')).toUtf8();
}

QStringList decodeFields(const QByteArray& line) {
    QStringList fields;
    for (const QString& f : QString::fromUtf8(line).split(QLatin1Char('\t'))) fields << unescapeField(f);
    return fields;
}

// A step's bound: a step may wait on another process's lock.
int stepBoundMs() { return TestWaitMs(180000); }

}  // namespace

int RaceWaitAtBarrier(int key, const QString& sessionName) {
    if (LIB_DB_Execute(QStringLiteral("set application_name = ") + LIB_SqlQuote(sessionName)) < 0) return -1;
    // The other processes may take a while to line up on a busy machine.
    if (LIB_DB_Execute(QStringLiteral("set lock_timeout = '%1ms'").arg(TestWaitMs(300000))) < 0) return -1;
    SelectResult barrier;
    if (LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock_shared(%1)").arg(key), barrier) < 0) return -1;
    LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock_shared(%1)").arg(key), barrier);
    // The race itself: a process that meets another's lock waits for it as
    // long as a busy machine may keep the other's transaction open.
    return LIB_DB_Execute(QStringLiteral("set lock_timeout = '%1ms'").arg(LongWaitMs())) < 0 ? -1 : 0;
}

QStringList RaceRun(const QString& connInfo, int key, const QString& namePrefix, const QString& childFilter,
                    const QList<QProcessEnvironment>& envs) {
    SelectResult r;
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock(%1)").arg(key), r), 0);
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < envs.size(); ++i) {
        QProcessEnvironment env = envs.at(i);
        env.insert(QStringLiteral("QUORIN_RACE_NAME"), namePrefix + QString::number(i + 1));
        children.push_back(startChild(childFilter, env));
    }
    // Every process is at the barrier before any is let go.
    int waiting = 0;
    PollFor(
        [&] {
            waiting = ExecSql(connInfo, QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() and "
                                                       "application_name like '%1%' and wait_event_type = 'Lock'")
                                            .arg(namePrefix))
                          .toInt();
            return waiting == envs.size();
        },
        TestWaitMs(2 * kLongWaitMs));
    EXPECT_EQ(waiting, envs.size()) << "not every process reached the barrier";
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock(%1)").arg(key), r), 0);
    QStringList results;
    for (auto& p : children) {
        EXPECT_TRUE(WaitFinished(*p));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString() << p->readAllStandardError().toStdString();
        const qsizetype at = out.indexOf(QStringLiteral("RESULT "));
        results << (at < 0 ? QStringLiteral("none") : out.mid(at + 7).section(QLatin1Char('\n'), 0, 0).trimmed());
    }
    return results;
}

StationProcess::StationProcess(const QString& childFilter, const QProcessEnvironment& env)
    : m_process(startChild(childFilter, env)) {}

StationProcess::~StationProcess() {
    if (m_process->state() != QProcess::NotRunning && finish() < 0) {
        m_process->kill();
        WaitFinished(*m_process);
    }
}

QStringList StationProcess::step(const QStringList& fields) {
    m_process->write(encodeFields(fields) + '\n');
    m_process->waitForBytesWritten(LongWaitMs());
    // The answer is the first "RESULT" line after the last one read; the
    // test framework's own lines come in between.
    QElapsedTimer t;
    t.start();
    const int bound = stepBoundMs();
    for (;;) {
        for (qsizetype end; (end = m_out.indexOf('\n', m_read)) >= 0;) {
            const QByteArray line = m_out.mid(m_read, end - m_read);
            m_read = end + 1;
            if (const qsizetype at = line.indexOf("RESULT "); at >= 0) {
                // "RESULT <count>" then the fields, each after a tab: an
                // answer of no fields and one of an empty field differ.
                const QByteArray body = line.mid(at + 7);
                const qsizetype tab = body.indexOf('\t');
                const int count = body.left(tab < 0 ? body.size() : tab).toInt();
                return count == 0 ? QStringList() : decodeFields(body.mid(tab + 1));
            }
        }
        const qint64 left = bound - t.elapsed();
        if (left <= 0 || m_process->state() == QProcess::NotRunning ||
            !m_process->waitForReadyRead(static_cast<int>(left))) {
            m_out += m_process->readAllStandardOutput();
            return {QStringLiteral("none"), QString::fromUtf8(m_out + m_process->readAllStandardError())};
        }
        m_out += m_process->readAllStandardOutput();
    }
}

int StationProcess::finish(QString* output) {
    m_process->closeWriteChannel();
    const bool done = m_process->state() == QProcess::NotRunning || m_process->waitForFinished(stepBoundMs());
    m_out += m_process->readAllStandardOutput();
    if (output) *output = QString::fromUtf8(m_out + m_process->readAllStandardError());
    return done && m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}

QStringList StationNextStep() {
    std::string line;
    if (!std::getline(std::cin, line)) return {};
    return decodeFields(QByteArray::fromStdString(line));
}

void StationAnswer(const QStringList& fields) {
    const QByteArray line = "RESULT " + QByteArray::number(fields.size()) +
                            (fields.isEmpty() ? QByteArray() : '\t' + encodeFields(fields)) + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}
