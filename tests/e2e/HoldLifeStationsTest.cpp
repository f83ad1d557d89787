// The whole life of two holds on one title with the two pickup desks and the
// stacks each a client process of its own (one database session each, all
// three connected the whole time), as the library has them: every step is
// sent to the workstation that does it, which drives its own windows, and the
// next step is sent only once the test has checked what the last one left.
#include <map>
#include <memory>

#include "HoldLifeFixture.h"
#include "OraDatabase.h"
#include "racebarrier.h"

namespace {

const char* const kStationConn = "QUORIN_E2E_STATION_CONN";
const char* const kStationName = "QUORIN_E2E_STATION";

}  // namespace

// A workstation of the walk below, in a process of its own: it starts as a
// workstation of the walk's library does, on the walk's database (none of
// its own, and no rows of its own), then plays the steps it is sent, one at
// a time.
class HoldLifeStation : public HoldLifeSuite {
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}

    void SetUp() override {
        DatabaseSuite::SetUp();
        if (qEnvironmentVariableIsEmpty(kStationConn)) GTEST_SKIP() << "run by the walk in a process of its own";
        startWorkstation(qEnvironmentVariable(kStationConn));
        if (HasFatalFailure()) return;
        startHoldWorkstation();
    }

    void TearDown() override {
        if (home)
            HoldLifeSuite::TearDown();
        else
            DatabaseSuite::TearDown();
    }
};

TEST_F(HoldLifeStation, DISABLED_PlaysTheStepsItIsSent) {
    const QString name = qEnvironmentVariable(kStationName);
    const Station station = name == QLatin1String("desk1")   ? Station::Desk1
                            : name == QLatin1String("desk2") ? Station::Desk2
                                                             : Station::Stacks;
    for (QStringList step = StationNextStep(); !step.isEmpty(); step = StationNextStep())
        StationAnswer(playStep(station, step));
}

class HoldLifeStations : public HoldLifeSuite {};

TEST_F(HoldLifeStations, TwoDesksAndTheStacksEachAClientOfItsOwnTakeTurnsThroughTheWholeLifeOfTwoHolds) {
    std::map<Station, std::unique_ptr<StationProcess>> stations;
    for (const auto& [station, name] :
         {std::pair{Station::Desk1, "desk1"}, std::pair{Station::Desk2, "desk2"}, std::pair{Station::Stacks, "stacks"}}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kStationConn), dbConnInfo());
        env.insert(QString::fromLatin1(kStationName), QString::fromLatin1(name));
        stations[station] = std::make_unique<StationProcess>(QStringLiteral("HoldLifeStation.*"), env);
    }
    // Three sessions of this database, one a workstation, all open at once.
    QStringList sessions;
    for (auto& [station, process] : stations) {
        const QStringList answer = process->step({QStringLiteral("session")});
        ASSERT_EQ(answer.size(), 1) << answer.join('/').toStdString();
        sessions << answer[0];
    }
    const QString connected = QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                             "and pid in (%1)")
                                  .arg(sessions.join(QLatin1Char(',')));
    ASSERT_EQ(sql(connected), QStringLiteral("3")) << sessions.join(',').toStdString();

    walkTwoHolds([&](Station station, const QStringList& step) {
        const QStringList answer = stations[station]->step(step);
        // Between steps no workstation keeps a transaction open.
        EXPECT_EQ(sql("select count(*) from pg_stat_activity where datname = current_database() "
                      "and state like 'idle in transaction%'"),
                  QStringLiteral("0"))
            << "after " << step.join(' ').toStdString();
        return answer;
    });

    // Each workstation did its part on the session it started with.
    EXPECT_EQ(sql(connected), QStringLiteral("3")) << "a workstation connected again";
    for (auto& [station, process] : stations) {
        QString output;
        EXPECT_EQ(process->finish(&output), 0) << output.toStdString();
    }
}
