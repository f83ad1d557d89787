/* A bare libpq fetch of one select: connects, then times sending the select
 * and reading every value of its rows once (no formatting, no output of the
 * values), RUNS times on the same connection (1 unless given). Prints
 * "<ms of the first> <rows> <ms of the last>": the first is a fresh
 * program's on a fresh connection, as a freshly started client meets it;
 * the last one's server session and memory have served the select before.
 *   pgfetch CONNINFO SQLFILE [RUNS]
 */
#include <libpq-fe.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: pgfetch CONNINFO SQLFILE [RUNS]\n");
        return 2;
    }
    FILE* f = fopen(argv[2], "rb");
    if (!f) {
        perror(argv[2]);
        return 2;
    }
    static char sql[1 << 20];
    size_t n = fread(sql, 1, sizeof sql - 1, f);
    fclose(f);
    sql[n] = 0;
    PGconn* c = PQconnectdb(argv[1]);
    if (PQstatus(c) != CONNECTION_OK) {
        fprintf(stderr, "%s", PQerrorMessage(c));
        return 1;
    }
    PQsetClientEncoding(c, "UTF8");
    const int runs = argc > 3 ? atoi(argv[3]) : 1;
    double first = 0, last = 0;
    int rows = 0;
    for (int run = 0; run < (runs > 0 ? runs : 1); ++run) {
        const double t0 = now_ms();
        PGresult* r = PQexec(c, sql);
        size_t bytes = 0;
        const int fields = PQnfields(r);
        rows = PQntuples(r);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < fields; ++j) bytes += strlen(PQgetvalue(r, i, j));
        last = now_ms() - t0;
        if (run == 0) first = last;
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            fprintf(stderr, "%s", PQresultErrorMessage(r));
            return 1;
        }
        PQclear(r);
        static volatile size_t sink;
        sink = sink + bytes; /* the reads are not optimised away */
    }
    PQfinish(c);
    printf("%.1f %d %.1f\n", first, rows, last);
    return 0;
}
