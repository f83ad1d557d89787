#pragma once
// Concurrency tests with separate client processes (one database session
// each) released together from a barrier: an advisory lock the test holds
// while every process lines up behind it.
//
// The test program runs itself once per process with a disabled child test
// of its own (filter childFilter); each child reads its part from the
// environment, connects, then calls RaceWaitAtBarrier and does its work, and
// prints one line "RESULT <text>".
//     QStringList out = RaceRun(kKey, "desk-race-", "RaceDesk.*", {env1, env2});
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

// Child side: names the client's session (application_name), waits at the
// barrier until the test lets every process go, and returns 0 (-1 when a
// statement failed; the test then fails on the missing result).
int RaceWaitAtBarrier(int key, const QString& sessionName);

// Test side, with the client connected to the test database: holds the
// barrier, starts one process per environment (each also gets
// QUORIN_RACE_NAME = namePrefix + its index, the session name to pass to
// RaceWaitAtBarrier), waits until all of them wait at the barrier, lets them
// go and returns each process's RESULT text, trimmed ("none" when it printed
// none).
QStringList RaceRun(const QString& connInfo, int key, const QString& namePrefix, const QString& childFilter,
                    const QList<QProcessEnvironment>& envs);

// A client process the test drives one step at a time, for a story in which
// several workstations take turns: started like RaceRun's children, it reads
// one step a line from its standard input and answers each with one line
// "RESULT <fields>" before it reads the next, so nothing runs in it between
// steps and the test alone decides the order of every step of every process.
//     StationProcess desk("Station.*", env);   // child: StationNextStep/StationAnswer
//     QStringList shown = desk.step({"request", "K1"});
class StationProcess {
public:
    StationProcess(const QString& childFilter, const QProcessEnvironment& env);
    // Ends the process's input (its test then ends) and waits for it.
    ~StationProcess();
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;

    // Sends one step and returns the fields of its answer; a process that
    // ended or gave no answer within the bound answers {"none", <what it
    // printed>}.
    QStringList step(const QStringList& fields);
    // Ends the process's input and waits for it to finish: its exit code
    // (-1 when it did not finish), with everything it printed in *output.
    int finish(QString* output = nullptr);

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_out;  // what it printed, answers included
    qsizetype m_read = 0;  // how far m_out has been searched for answers
};

// Child side of a StationProcess: the fields of the next step (empty when
// the test has no more), and the answer to it.
QStringList StationNextStep();
void StationAnswer(const QStringList& fields);
