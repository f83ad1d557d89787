/* A bare libpq fetch of one select: connects, then times sending the select
 * and reading every value of its rows once (no formatting, no output of the
 * values). Prints "<ms> <rows>".
 *   pgfetch CONNINFO SQLFILE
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
    if (argc != 3) {
        fprintf(stderr, "usage: pgfetch CONNINFO SQLFILE\n");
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
    const double t0 = now_ms();
    PGresult* r = PQexec(c, sql);
    size_t bytes = 0;
    const int rows = PQntuples(r), fields = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < fields; ++j) bytes += strlen(PQgetvalue(r, i, j));
    const double ms = now_ms() - t0;
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        fprintf(stderr, "%s", PQresultErrorMessage(r));
        return 1;
    }
    PQclear(r);
    PQfinish(c);
    printf("%.1f %d\n", ms, rows + (int)(bytes & 0)); /* the reads are used */
    return 0;
}
