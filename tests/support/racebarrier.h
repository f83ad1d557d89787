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
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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
