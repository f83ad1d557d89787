#include "LibDb.h"

#include <QGuiApplication>
#include <QCursor>

#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "LeadingNumber.h"
#include "LibEnv.h"
#include "LibText.h"
#include "OraDatabase.h"
#include "SideBySide.h"
#include "msgbox.h"

QString g_strDbName;
QString g_strDbUser;
QString g_strDbPassword;

QString g_strSql;
int g_intRet = 0;
SelectResult g_varResult;
bool g_blnSqlAbort = false;
bool g_blnWideMarcDb = false;
bool g_blnMarcSummaryCols = false;
int g_intMaxSearchWidth = 0;
int g_intOraVersion = 0;

long g_lngErrCode = 0;
long g_lngErrNo = 0;
QString g_strErrMsgCode;
QString g_strErrDesc;
QString g_strErrFunc;

namespace {

// Before the first connect the routines work on an unconnected database, so
// a call out of order fails like a lost connection instead of crashing.
std::unique_ptr<OraSession> s_session = std::make_unique<OraSession>();
std::unique_ptr<OraDatabase> s_database = std::make_unique<OraDatabase>();

// A probe that could not read its table: the connect fails.
bool s_probeFailed = false;
QString s_probeError;
long s_probeErrNo = -1;

// The description of a failure that happened in the client, not on the server.
const QString kInvalidCall = QStringLiteral("Invalid procedure call or argument");

void fail(long code, const QString& func, const QString& desc) {
    LIB_SetPendingError(code, LIB_DB_OraErrNo(), desc, func);
}

// Mode 1 of the statement routines: every "''" becomes "' '", scanning on
// after each inserted blank.
QString splitDoubledQuotes(const QString& s) {
    QString out = s;
    int at = 0;
    while ((at = static_cast<int>(out.indexOf(QStringLiteral("''"), at))) >= 0) {
        out.insert(at + 1, QLatin1Char(' '));
        at += 2;
    }
    return out;
}

// The columns of a probe query, read without its rows mattering (an empty
// table answers as well).
std::unique_ptr<OraDynaset> probe(const QString& sql) {
    g_strSql = sql;
    auto dyn = g_objOraDatabase->CreateDynaset(g_strSql, 0);
    if (!dyn && !s_probeFailed) {
        s_probeFailed = true;
        s_probeError = g_objOraDatabase->LastServerErrText();
        s_probeErrNo = g_objOraDatabase->LastServerErrNo();
    }
    return dyn;
}

}  // namespace

OraSession* g_objOraSession = s_session.get();
OraDatabase* g_objOraDatabase = s_database.get();

int LIB_SetPendingError(long code, long errNo, const QString& desc, const QString& func) {
    PlatformBeep();
    g_lngErrCode = code;
    g_lngErrNo = errNo;
    g_strErrDesc = desc;
    g_strErrFunc = func;
    return -1;
}

void LIB_ClearError() {
    g_lngErrCode = 0;
    g_strErrMsgCode.clear();
    g_strErrDesc.clear();
    g_strErrFunc.clear();
}

void LIB_DB_Disconnect() {
    s_session = std::make_unique<OraSession>();
    s_database = std::make_unique<OraDatabase>();
    g_objOraSession = s_session.get();
    g_objOraDatabase = s_database.get();
}

int LIB_DB_Connect() {
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto session = std::make_unique<OraSession>();
    QString errText;
    long errNo = -1;
    auto db = session->OpenDatabase(g_strDbName, g_strDbUser, g_strDbPassword, &errText, &errNo);
    // The hourglass goes whatever the outcome: a failed connect is reported
    // by a message box that must not sit under a busy pointer.
    if (gui) QGuiApplication::restoreOverrideCursor();
    if (!db) {
        // The previous database (if any) stays in place. A connection file
        // that gave no service name is named with what is missing in it.
        const QString problem = LIB_IniFileProblem();
        if (!problem.isEmpty() && LIB_Trim(g_strDbName).isEmpty()) errText += QStringLiteral(" (") + problem + QLatin1Char(')');
        return LIB_SetPendingError(1001, errNo, errText, QStringLiteral("LIB_DB_Connect"));
    }
    s_session = std::move(session);
    s_database = std::move(db);
    g_objOraSession = s_session.get();
    g_objOraDatabase = s_database.get();
    g_objOraSession->Attach(g_objOraDatabase);

    s_probeFailed = false;
    s_probeError.clear();
    s_probeErrNo = -1;
    g_blnWideMarcDb = BM_IsWideMarcDb();
    if (!s_probeFailed) g_blnMarcSummaryCols = BM_MarcHasSummaryCols();
    if (!s_probeFailed) g_intMaxSearchWidth = BM_MaxSearchWidth();
    if (!s_probeFailed) {
        g_intOraVersion = LIB_DB_Version();
        if (g_intRet < 0) {
            s_probeFailed = true;
            s_probeError = g_strErrDesc;
            s_probeErrNo = g_lngErrNo;
        }
    }
    if (s_probeFailed) return LIB_SetPendingError(1001, s_probeErrNo, s_probeError, QStringLiteral("LIB_DB_Connect"));
    return 0;
}

int LIB_DB_Close() { return 0; }

int LIB_DB_BeginTrans() {
    g_objOraSession->BeginTrans();
    return 0;
}

int LIB_DB_CommitTrans() {
    if (g_objOraSession->CommitTrans()) return 0;
    // A refused commit lost the transaction's changes: it must never pass
    // for a saved change.
    fail(1005, QStringLiteral("LIB_DB_CommitTrans"), g_objOraDatabase->LastServerErrText());
    return -1;
}

int LIB_DB_Rollback() {
    g_objOraSession->Rollback();
    return 0;
}

qint64 LIB_DB_RowsAffected() { return g_objOraDatabase->RowsAffected(); }

int LIB_DB_Savepoint(const QString& name) { return g_objOraDatabase->Savepoint(name) ? 0 : -1; }

int LIB_DB_RollbackToSavepoint(const QString& name) {
    return g_objOraDatabase->RollbackToSavepoint(name) ? 0 : -1;
}

int LIB_DB_ReleaseSavepoint(const QString& name) { return g_objOraDatabase->ReleaseSavepoint(name) ? 0 : -1; }

int LIB_DB_SelectData(const QString& sql, SelectResult& result, int option) {
    LIB_ClearError();
    if (g_blnSqlAbort) {
        g_blnSqlAbort = false;
        return -1;
    }
    return LIB_DB_Select(sql, result, option);
}

namespace {

// The rows of a dynaset as the select routines hand them over: texts with
// their trailing blanks gone (leading ones stay), numbers read as numbers,
// NULL as "" or 0. A text equal to one read before it in its column shares
// that one's string: a long list repeats its call numbers, titles, names,
// locations and dates, row after row or a few rows apart, and each would
// otherwise be a string of its own. The texts a column read last are looked
// up by a short hash (a miss only costs a string of its own).

// A value a column read before: where its bytes lie (in rows held while
// they are read) and what was made of them.
struct Seen {
    const char* p = nullptr;
    int len = -1;
    QString text;
    double number = 0;
    bool same(const char* q, int n) const {
        return p && len == n && std::memcmp(p, q, static_cast<std::size_t>(n)) == 0;
    }
};

// The values each column read last: the one above and 256 by hash.
struct ReadCache {
    static constexpr int kSlots = 256;  // per column
    explicit ReadCache(int fields) : above(fields), seen(fields * kSlots) {}
    QVector<Seen> above;
    QVector<Seen> seen;
    const QString nullText = QLatin1String("");  // a NULL text, one per reading (never a string threads share)
};

// Row r of `rows` (a dynaset, or rows kept as they arrived) into record
// `row` of a table (`out`: its Filler).
template <class Rows>
void readRow(const Rows& rows, int r, int row, const QVector<int>& types, bool numberTexts, SelectResult::Filler& out,
             ReadCache& cache) {
    const QString& nullText = cache.nullText;
    const int fields = types.size();
    for (int i = 0; i < fields; ++i) {
        switch (types[i]) {
        case kOraTypeText: {
            if (rows.IsNull(r, i)) {
                out.setText(i, row, nullText);
                break;
            }
            const char* p = rows.RawValue(r, i);
            int len = rows.RawLength(r, i);
            while (len > 0 && p[len - 1] == ' ') --len;  // trailing blanks go, leading ones stay
            Seen& a = cache.above[i];
            if (a.same(p, len)) {
                out.setText(i, row, a.text);
                break;
            }
            unsigned hash = static_cast<unsigned>(len);
            for (int k = 0, n = std::min(len, 24); k < n; ++k) hash = hash * 31u + static_cast<unsigned char>(p[k]);
            Seen& slot = cache.seen[i * ReadCache::kSlots + static_cast<int>((hash ^ (hash >> 7)) % ReadCache::kSlots)];
            if (!slot.same(p, len)) slot = Seen{p, len, len > 0 ? QString::fromUtf8(p, len) : nullText, 0};
            a = slot;
            out.setText(i, row, slot.text);
            break;
        }
        case kOraTypeInteger:
        case kOraTypeLong:
        case kOraTypeDouble: {
            if (rows.IsNull(r, i)) {
                out.setNullNumber(i, row);
                break;
            }
            // A number repeated down its column is read (and written out)
            // once.
            const char* p = rows.RawValue(r, i);
            const int len = rows.RawLength(r, i);
            Seen& a = cache.above[i];
            if (!a.same(p, len)) {
                const double d = LeadingNumber(p, static_cast<std::size_t>(len));
                a = Seen{p, len, numberTexts ? SelectResult::NumberText(d) : QString(), d};
            }
            out.setNumber(i, row, a.number, numberTexts ? &a.text : nullptr);
            break;
        }
        default:
            break;  // not read: stays empty
        }
    }
}

// Rows [from, to) of `rows` into records from..to-1 of the table; each range
// shares texts within itself.
template <class Rows>
void readRows(const Rows& rows, const QVector<int>& types, bool numberTexts, SelectResult::Filler& out, int from,
              int to) {
    ReadCache cache(types.size());
    for (int r = from; r < to; ++r) readRow(rows, r, r + 2, types, numberTexts, out, cache);
}

// A table with no records yet and the fields of `dyn`: their names (row 0)
// and type codes (row 1); `types` and `numbers` (the number fields) filled.
SelectResult headedTable(const OraDynaset& dyn, int records, int spare, QVector<int>& types, QVector<int>& numbers) {
    const int fields = dyn.FieldCount();
    SelectResult table(records, fields, std::max(spare, 0));
    types.resize(fields);
    numbers.clear();
    for (int i = 0; i < fields; ++i) {
        const OraField& f = dyn.Field(i);
        types[i] = f.Type;
        table.setData(i, 0, f.Name);
        if (f.Type != kOraTypeNone) table.setData(i, 1, f.Type);
        if (f.Type == kOraTypeInteger || f.Type == kOraTypeLong || f.Type == kOraTypeDouble) numbers << i;
    }
    return table;
}

// `spare`: negative for a result read for its cells alone; otherwise the
// result is shown as it stands (SelectResult::TextRows: its numbers get
// their texts) and each row keeps room for that many texts of its owner's.
// A big result is read in row ranges side by side: the server's rows are
// all in memory by then and only read, and each range writes its own rows.
SelectResult tableOf(OraDynaset& dyn, int spare = -1) {
    const int records = dyn.RecordCount();
    QVector<int> types, numbers;
    SelectResult table = headedTable(dyn, records, spare, types, numbers);
    if (records == 0) return table;
    // Numbers shown with their texts are kept as the texts where these give
    // them back exactly (most do): no room of their own.
    const bool numberTexts = spare >= 0;
    SelectResult::Filler out(table, numberTexts ? QVector<int>() : numbers);
    ForRangesSideBySide(records, dyn.FieldCount(),
                        [&](int from, int to) { readRows(dyn, types, numberTexts, out, from, to); });
    return table;
}

// The tables of selects whose rows come one at a time (OraRowSink), so that
// a long list is in the client once, never also as the server's whole
// result. Each row's values are kept as they came, their bytes back to back,
// in parts of a few thousand rows; a full part is read into a table of its
// own on other threads while the next rows arrive, and the parts' records
// are joined in order at the end. `spare` as for tableOf, per select.
class ArrivingTables final : public OraRowSink {
    static constexpr int kPartRows = 2048;
    static constexpr std::size_t kPartBytes = std::size_t(64) << 20;  // long values: a part never nears 2 GiB
    static constexpr std::size_t kFirstRoom = std::size_t(64) << 10;

public:
    // `meanwhile`, when set, runs once, while the server works on the selects.
    ArrivingTables(int selects, const QVector<int>& spare, std::function<void()>* meanwhile)
        : m_spare(spare), m_selects(static_cast<std::size_t>(selects)), m_meanwhile(meanwhile) {}
    ~ArrivingTables() override { settle(true); }
    ArrivingTables(const ArrivingTables&) = delete;
    ArrivingTables& operator=(const ArrivingTables&) = delete;

    void Restart() override {
        settle(true);
        m_filling.reset();
        m_readers = -1;
        m_handed = 0;
        m_finishing = false;
        m_failed = nullptr;
        const std::size_t count = m_selects.size();
        m_selects.clear();
        m_selects.resize(count);
    }

    void Sent() override {
        if (m_meanwhile && *m_meanwhile) std::exchange(*m_meanwhile, {})();
    }

    void Row(int select, const OraDynaset& row) override {
        if (select < 0 || select >= static_cast<int>(m_selects.size())) return;
        Arriving& a = m_selects[static_cast<std::size_t>(select)];
        if (!a.started) {
            a.started = true;
            a.spare = m_spare.value(select, -1);
            QVector<int> numbers;
            a.head = headedTable(row, 0, a.spare, a.types, numbers);
            a.numberFields = a.spare >= 0 ? QVector<int>() : numbers;
        }
        if (m_filling && m_filling->select != select) handOver();
        if (!m_filling) {
            m_filling = std::make_unique<Part>(select, row.FieldCount());
            // A short select takes little room; the next part of a long one
            // as much as the last took.
            m_filling->reserve(a.parts.empty() ? kFirstRoom : a.lastPartBytes,
                               a.parts.empty() ? 0 : static_cast<std::size_t>(kPartRows) * row.FieldCount());
        }
        m_filling->add(row);
        ++a.rows;
        if (m_filling->rows == kPartRows || m_filling->used >= kPartBytes) handOver();
    }

    // Every part read (a failure in one thrown here); then take().
    void finish() {
        m_finishing = true;
        handOver();
        if (m_readers < 0) {
            // A short list: read here.
            m_readers = 0;
            for (Arriving& a : m_selects)
                for (std::unique_ptr<Part>& p : a.parts) read(*p);
        }
        settle(false);
        if (m_failed) std::rethrow_exception(std::exchange(m_failed, nullptr));
    }

    // The table of a select whose rows came here; false when none did.
    bool take(int select, SelectResult& table) {
        if (select < 0 || select >= static_cast<int>(m_selects.size())) return false;
        Arriving& a = m_selects[static_cast<std::size_t>(select)];
        if (!a.started) return false;
        table = std::move(a.head);
        table.ReserveRecords(a.rows);
        for (std::unique_ptr<Part>& part : a.parts) {
            table.AppendRecords(std::move(part->table));
            part.reset();
        }
        a = Arriving();
        return true;
    }

private:
    // Rows of one select as they came, and the table read from them.
    struct Part {
        Part(int s, int f) : select(s), fields(f) {}
        int select;
        int fields;
        int rows = 0;
        // The values' bytes back to back (room grown by doubling, never
        // cleared first: every byte is written before it is read).
        std::unique_ptr<char[]> bytes;
        std::size_t used = 0, room = 0;
        std::vector<quint32> ends;  // per value: where it ends in bytes; the top bit for NULL
        SelectResult table;
        static constexpr quint32 kNull = 0x80000000u;
        std::vector<const char*> values;
        std::vector<int> lengths;
        void add(const OraDynaset& row) {
            const auto n = static_cast<std::size_t>(fields);
            values.resize(n);
            lengths.resize(n);
            row.RawRow(0, values.data(), lengths.data());
            std::size_t length = 0;
            for (std::size_t i = 0; i < n; ++i) length += static_cast<std::size_t>(lengths[i]);
            if (used + length > room) {
                const std::size_t grown = std::max(used + length, room * 2);
                std::unique_ptr<char[]> more(new char[grown]);
                if (used) std::memcpy(more.get(), bytes.get(), used);
                bytes = std::move(more);
                room = grown;
            }
            const std::size_t at = ends.size();
            ends.resize(at + n);
            quint32* end = ends.data() + at;
            char* to = bytes.get();
            for (std::size_t i = 0; i < n; ++i) {
                if (!values[i]) {
                    end[i] = static_cast<quint32>(used) | kNull;
                    continue;
                }
                std::memcpy(to + used, values[i], static_cast<std::size_t>(lengths[i]));
                used += static_cast<std::size_t>(lengths[i]);
                end[i] = static_cast<quint32>(used);
            }
            ++rows;
        }
        void reserve(std::size_t bytesRoom, std::size_t values) {
            bytes.reset(new char[bytesRoom]);
            room = bytesRoom;
            ends.reserve(values);
        }
        void release() {
            bytes.reset();
            used = room = 0;
            std::vector<quint32>().swap(ends);
        }
        quint32 startOf(std::size_t k) const { return k == 0 ? 0 : ends[k - 1] & ~kNull; }
        // As a dynaset is read.
        bool IsNull(int r, int i) const { return ends[static_cast<std::size_t>(r) * fields + i] & kNull; }
        const char* RawValue(int r, int i) const {
            return bytes.get() + startOf(static_cast<std::size_t>(r) * fields + i);
        }
        int RawLength(int r, int i) const {
            const std::size_t k = static_cast<std::size_t>(r) * fields + i;
            return static_cast<int>((ends[k] & ~kNull) - startOf(k));
        }
    };
    struct Arriving {
        bool started = false;
        int spare = -1;
        int rows = 0;
        std::size_t lastPartBytes = 0;  // what the last part handed over took
        SelectResult head;
        QVector<int> types, numberFields;
        std::vector<std::unique_ptr<Part>> parts;
    };

    // The part being filled goes to be read: by the readers in turn (each
    // the same share of a list searched again), or here when there are none
    // (or the list is short).
    void handOver() {
        if (!m_filling) return;
        Part* part = m_filling.get();
        Arriving& owner = m_selects[static_cast<std::size_t>(part->select)];
        owner.lastPartBytes = std::max(part->used, kFirstRoom);
        owner.parts.push_back(std::move(m_filling));
        if (m_readers < 0) {
            int parts = 0;
            for (const Arriving& a : m_selects) parts += static_cast<int>(a.parts.size());
            if (parts < 2 && !m_finishing) return;  // a short list is read here, when it is over
            // The parts are read on the threads kept for side-by-side work,
            // each reader the same share of a list searched again, so that
            // each finds in its own memory pool the room the last list left
            // it. A start of the tests' own reads them here.
            m_readers = parts < 2 || g_pfnSideBySideStart != &SideBySideStartThread
                            ? 0
                            : std::clamp(QThread::idealThreadCount() - 1, 0, 7);
            m_due.assign(static_cast<std::size_t>(std::max(m_readers, 0)), 0);
            // The parts kept until now go too.
            for (Arriving& a : m_selects)
                for (std::unique_ptr<Part>& p : a.parts)
                    if (p.get() != part) send(p.get());
        }
        send(part);
    }

    void send(Part* part) {
        if (m_readers == 0) {
            read(*part);
            return;
        }
        const int k = static_cast<int>(m_handed++ % static_cast<std::size_t>(m_readers));
        {
            std::unique_lock<std::mutex> hold(m_lock);
            // A reader far behind: the rows wait here (their parts stay few).
            m_changed.wait(hold, [&] { return m_due[static_cast<std::size_t>(k)] < kDueMax; });
            ++m_due[static_cast<std::size_t>(k)];
            ++m_pending;
        }
        const auto done = [this, k] {
            // Told while held: the tables cannot be settled (and end) before
            // this thread lets go of them.
            const std::lock_guard<std::mutex> hold(m_lock);
            --m_due[static_cast<std::size_t>(k)];
            --m_pending;
            m_changed.notify_all();
        };
        bool posted = false;
        try {
            posted = SideBySidePost(k, [this, part, done] {
                bool dropped;
                {
                    const std::lock_guard<std::mutex> hold(m_lock);
                    dropped = m_dropping;
                }
                if (!dropped) read(*part);
                done();
            });
        } catch (...) {
            // Not handed over: read here.
        }
        if (!posted) {
            done();
            read(*part);
        }
    }

    // A part's rows read into its table, the rows let go.
    void read(Part& part) {
        try {
            const Arriving& a = m_selects[static_cast<std::size_t>(part.select)];
            part.table = SelectResult(part.rows, part.fields, std::max(a.spare, 0));
            {
                SelectResult::Filler out(part.table, a.numberFields);
                readRows(part, a.types, a.spare >= 0, out, 0, part.rows);
            }
            part.release();
        } catch (...) {
            const std::lock_guard<std::mutex> hold(m_lock);
            if (!m_failed) m_failed = std::current_exception();
        }
    }

    // Every part handed over done with (those not read yet dropped when
    // `drop`).
    void settle(bool drop) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_dropping = drop;
        m_changed.wait(hold, [&] { return m_pending == 0; });
        m_dropping = false;
    }

    QVector<int> m_spare;
    std::vector<Arriving> m_selects;
    std::function<void()>* m_meanwhile;
    std::unique_ptr<Part> m_filling;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<int> m_due;  // per reader: its parts not read yet
    static constexpr int kDueMax = 4;
    int m_readers = -1;  // not chosen yet
    bool m_finishing = false;
    bool m_dropping = false;
    std::size_t m_handed = 0;
    int m_pending = 0;  // handed over, not read yet
    std::exception_ptr m_failed;
};

// A select's dynaset handed over as its table; -1 (the error pending) when
// there is none.
int selected(std::unique_ptr<OraDynaset> dyn, SelectResult& result) {
    if (!dyn) {
        fail(1003, QStringLiteral("LIB_DB_Select"), g_objOraDatabase->LastServerErrText());
        return -1;
    }
    SelectResult table = tableOf(*dyn);
    dyn->Close();
    result = std::move(table);
    return 0;
}

// The start of a select routine: the last error cleared; true when the
// worker asked to stop the statements (the flag is taken).
bool selectAborted() {
    LIB_ClearError();
    if (!g_blnSqlAbort) return false;
    g_blnSqlAbort = false;
    return true;
}

}  // namespace

int LIB_DB_Select(const QString& sql, SelectResult& result, int) {
    return selected(g_objOraDatabase->CreateDynaset(sql, 0), result);
}

int LIB_DB_SelectBound(const QString& sql, const QStringList& values, SelectResult& result) {
    if (selectAborted()) return -1;
    return selected(g_objOraDatabase->CreateDynaset(sql, values), result);
}

int LIB_DB_SelectAll(const QStringList& sqls, QVector<SelectResult>& results, const QVector<int>& spare,
                     const std::function<void()>& meanwhile) {
    // `meanwhile` runs once whatever happens: when the selects have been
    // sent (OraRowSink::Sent), else after a failure that sent nothing.
    std::function<void()> pending = meanwhile;
    const auto runPending = [&pending] {
        if (pending) std::exchange(pending, {})();
    };
    if (selectAborted()) {
        runPending();
        return -1;
    }
    // The rows are read as they arrive (a long list is never in the client
    // twice); selects run one by one come whole and are read as they stand.
    ArrivingTables arriving(static_cast<int>(sqls.size()), spare, &pending);
    std::vector<std::unique_ptr<OraDynaset>> sets = g_objOraDatabase->CreateDynasets(sqls, &arriving);
    runPending();
    if (sets.empty() && !sqls.isEmpty()) {
        fail(1003, QStringLiteral("LIB_DB_Select"), g_objOraDatabase->LastServerErrText());
        return -1;
    }
    arriving.finish();
    QVector<SelectResult> tables;
    tables.reserve(static_cast<int>(sets.size()));
    for (const std::unique_ptr<OraDynaset>& set : sets) {
        const int k = static_cast<int>(tables.size());
        SelectResult table;
        if (!arriving.take(k, table)) table = tableOf(*set, spare.value(k, -1));
        tables << std::move(table);
        set->Close();
    }
    results = std::move(tables);
    return 0;
}

int LIB_DB_SendAhead(const QString& sql) {
    return g_objOraDatabase && g_objOraDatabase->SendAhead(sql) ? 0 : -1;
}

int LIB_DB_Execute(const QString& sql, int mode) {
    LIB_ClearError();
    if (g_blnSqlAbort) {
        g_blnSqlAbort = false;
        return -1;
    }
    QString text = LIB_Trim(sql);
    if (mode == 1) text = splitDoubledQuotes(text);
    if (!g_objOraDatabase->ExecuteSQL(text)) {
        fail(1005, QStringLiteral("LIB_DB_Execute"), g_objOraDatabase->LastServerErrText());
        return -1;
    }
    return 0;
}

int LIB_DB_ExecuteBound(const QString& sql, const QStringList& values) {
    LIB_ClearError();
    if (g_blnSqlAbort) {
        g_blnSqlAbort = false;
        return -1;
    }
    if (!g_objOraDatabase->ExecuteSQL(LIB_Trim(sql), values)) {
        fail(1005, QStringLiteral("LIB_DB_Execute"), g_objOraDatabase->LastServerErrText());
        return -1;
    }
    return 0;
}

int LIB_DB_CallProc(const QString& call, int mode) {
    LIB_ClearError();
    if (g_blnSqlAbort) {
        g_blnSqlAbort = false;
        return -1;
    }
    g_objOraDatabase->LastServerErrReset();
    const QString text = LIB_Trim(call);
    const int blank = static_cast<int>(text.indexOf(QLatin1Char(' ')));
    if (blank < 0) {
        // The call text must be "name args": nothing was run.
        fail(1005, QStringLiteral("LIB_DB_CallProc"), kInvalidCall);
        return -1;
    }
    QString proc = text.left(blank) + QLatin1Char('(') + text.mid(blank + 1) + QLatin1Char(')');
    if (mode == 1) proc = splitDoubledQuotes(proc);
    if (!g_objOraDatabase->ExecuteSQL(QStringLiteral("Begin ") + proc + QStringLiteral("; end;"))) {
        fail(1005, QStringLiteral("LIB_DB_CallProc"), g_objOraDatabase->LastServerErrText());
        return -1;
    }
    return 0;
}

long LIB_DB_OraErrNo() { return OraErrorNumber(g_objOraDatabase->LastServerErrText()); }

int LIB_SqlValueInvalid(const QVariant&) { return 0; }

QString LIB_SqlQuote(const QVariant& value) {
    if (g_blnSqlAbort) return QString(QLatin1String(""));
    if (LIB_SqlValueInvalid(value) != 0) {
        g_blnSqlAbort = true;
        return QString(QLatin1String(""));
    }
    if (!value.isValid() || value.isNull()) return QStringLiteral("''");
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QStringList:
    case QMetaType::QByteArrayList:
        // No text form: the statement must not run with a guessed value.
        g_blnSqlAbort = true;
        return QString(QLatin1String(""));
    default:
        break;
    }
    if (!value.canConvert<QString>()) {
        g_blnSqlAbort = true;
        return QString(QLatin1String(""));
    }
    // A double in its shortest round-trip form would store 0.1 + 0.2 as
    // 0.30000000000000004; written as the platform wrote numbers, it is 0.3.
    if ((value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) &&
        std::isfinite(value.toDouble()))
        return QLatin1Char('\'') + PlainDecimal(value.toDouble()) + QLatin1Char('\'');
    QString text = value.toString();
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

int LIB_DB_Version() {
    g_strSql = QStringLiteral("select value from NLS_DATABASE_PARAMETERS where PARAMETER='NLS_RDBMS_VERSION'");
    g_intRet = LIB_DB_SelectData(g_strSql, g_varResult);
    if (g_intRet < 0) return 0;
    return static_cast<int>(std::nearbyint(LeadingNumber(g_varResult.text(0, 2))));
}

bool BM_IsWideMarcDb() {
    auto dyn = probe(QStringLiteral("select marc03 from marc_data limit 1"));
    return dyn && dyn->FieldCount() > 0 && dyn->Field(0).Size > 2000;
}

bool BM_MarcHasSummaryCols() {
    auto dyn = probe(QStringLiteral("select * from marc limit 1"));
    return dyn && dyn->FieldCount() > 10;
}

int BM_MaxSearchWidth() { return 60; }
