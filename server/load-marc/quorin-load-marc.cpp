// quorin-load-marc: puts a file of ISO 2709 records (GBK) into the database
// the way the client reads them: one `marc` row per record with its summary
// columns, the record text in `marc_data` chunks (marc01, marc02, marc03 of
// each row in data_serial order), and the search index `marc_idx` built from
// the search groups of `marc_idx_para`. With --copies, each 905 field of a
// record ($b barcode, $c location, $d class number, $e book number) becomes a
// copy in `item` with its call number in `call_no_lst`.
//
// It goes through the client's own database road and record reader, so what
// it stores is what the windows will read.
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

#include "MarcIsoFile.h"
#include "OraDatabase.h"
#include "basBMFunc.h"
#include "basLibCommon.h"
#include "gbk.h"

namespace {

// Printed to stderr when parseArgs rejects the arguments; main then exits with 2.
const char* const kUsage =
    "usage: quorin-load-marc --db CONNINFO [options] FILE.iso\n"
    "       quorin-load-marc --convert FILE.txt FILE.iso\n"
    "\n"
    "Loads ISO 2709 records (GBK) into marc, marc_data and marc_idx.\n"
    "  --db CONNINFO     libpq connection string of the database\n"
    "  --type LETTER     record format: C (CN, default), U (US), c, u (authority)\n"
    "  --chunk N         characters per marc_data column (default: the declared size)\n"
    "  --replace         replace records whose number is already loaded\n"
    "  --copies          make copies from the 905 fields ($b barcode, $c location,\n"
    "                    $d/$e call number) in item and call_no_lst\n"
    "  --doc-type CODE   doc_type_code of the records\n"
    "  --circ-type CODE  circ_type_code of new call numbers\n"
    "  --lend-grd CODE   lend_grd of new call numbers\n"
    "  --cls-id CODE     cls_id of new call numbers\n"
    "  --worker NO       cataloguer and worker recorded (default ROOT)\n"
    "The record number is the 001 field; a record without one gets the next\n"
    "free number. A record that cannot be read whole is skipped and reported.\n"
    "--convert turns the readable form (one field a line, \"$\" subfields, \"#\"\n"
    "blank indicators, records separated by empty lines) into ISO 2709.\n";

// Filled by parseArgs. A chunk of 0 means the size is taken from the marc_data columns in prepare.
struct Options {
    QString db;
    QString type = QStringLiteral("C");
    int chunk = 0;
    bool replace = false;
    bool copies = false;
    QString docType, circType, lendGrd, clsId;
    QString worker = QStringLiteral("ROOT");
    QString file;
    QString convertFrom, convertTo;
};

// Progress and the final summary go to stdout in the local 8-bit encoding, one line each.
void say(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

// Per-record reasons for skipping go to stderr, so the summary on stdout stays separate.
void complain(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

// Every value in the generated SQL goes through LIB_SqlQuote, because all statements are built as
// text.
QString q(const QString& value) { return LIB_SqlQuote(value); }

// --- the readable form ----------------------------------------------------

int convertText(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        complain(QStringLiteral("cannot read %1").arg(from));
        return 1;
    }
    // Input is read as UTF-8 and split on LF; a CR left by CRLF files is chopped per line below.
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    QByteArray out;
    QString leader;
    QVector<MarcField> fields;
    int records = 0;
    // Emits the collected fields as one ISO 2709 record, with a default leader when the block had
    // no LDR line. An empty block, such as several blank lines in a row, writes nothing and is not
    // counted.
    const auto flush = [&]() {
        if (fields.isEmpty()) return;
        out += BM_BuildIso2709(leader.isEmpty() ? QStringLiteral("00000nam0 2200000   450 ") : leader, fields);
        fields.clear();
        leader.clear();
        ++records;
    };
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // A line starting with "#" is skipped whole; the "#" for blank indicators only appears
        // after the tag.
        if (line.startsWith(QLatin1Char('#'))) continue;
        if (line.trimmed().isEmpty()) {
            flush();
            continue;
        }
        // A field line is the three-character tag, one separator, then data from position 4: "200
        // 1#$aTitle" gives tag "200" and data "1#$aTitle".
        const QString tag = line.left(3);
        QString data = line.mid(4);
        if (tag == QLatin1String("LDR")) {
            // Fitted to 24 characters, the leader length of ISO 2709.
            leader = BM_FixedText(data, 24);
            continue;
        }
        // Tags after "009" by text order are data fields: a "#" in the two indicator places
        // becomes a blank and each "$" becomes the subfield mark. Control fields keep their text
        // unchanged.
        if (tag > QLatin1String("009")) {
            for (int i = 0; i < 2 && i < data.size(); ++i)
                if (data[i] == QLatin1Char('#')) data[i] = QLatin1Char(' ');
            data.replace(QLatin1Char('$'), QChar(kMarcSubfieldMark));
        }
        fields.append({tag, data});
    }
    // The last record needs no trailing empty line.
    flush();
    QFile file(to);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        complain(QStringLiteral("cannot write %1").arg(to));
        return 1;
    }
    say(QStringLiteral("%1 records written to %2").arg(records).arg(to));
    return 0;
}

// --- loading ----------------------------------------------------------------

// Every value of a spec in a record, in stored order.
QStringList allValues(const MarcRecord& rec, const QString& spec) {
    // Walks the shared g_intFieldCursor, which is reset before and after so callers that also walk
    // fields start clean. A three-character spec gives whole fields of that tag. An
    // eight-character spec with a tag from 401 to 499 on a format-0 record reads embedded
    // subfields. Any other spec gives subfield values. The guard caps the walk at 10000 values.
    QStringList values;
    const int linkTag = spec.left(3).toInt();
    BM_ResetFieldCursor();
    for (int guard = 0; guard < 10000; ++guard) {
        QString v;
        if (spec.size() == 3) {
            if (g_intFieldCursor >= rec.dir_count) break;
            v = BM_FieldText(BM_NextField(rec, spec));
            // An empty field text before the end of the directory is skipped, not a stop; only
            // reaching the end ends the walk.
            if (v.isEmpty() && g_intFieldCursor >= rec.dir_count) break;
        } else if (spec.size() == 8 && linkTag > 400 && linkTag < 500 && BM_MarcFormat(rec) == 0) {
            v = BM_EmbeddedSubfield(rec, spec);
            if (v.isEmpty()) break;
        } else {
            v = BM_NextSubfield(rec, spec);
            if (v.isEmpty()) break;
        }
        if (!v.isEmpty()) values << v;
    }
    BM_ResetFieldCursor();
    return values;
}

// The search values of a record by group: upper case, as searched by prefix;
// groups that drop stop words in searches drop them here too, and ISBNs are
// also kept without hyphens so that either way of typing one finds it.
QVector<QPair<QString, QString>> indexRows(const MarcRecord& rec) {
    QVector<QPair<QString, QString>> rows;
    const int format = BM_MarcFormat(rec);
    // Each row of g_udtIdxParaSearch holds one parameter set per record format, picked by the
    // record's own format; a blank group name skips the row.
    for (const MarcIdxParaRow& row : g_udtIdxParaSearch) {
        const MarcIdxPara& p = row[format];
        const QString group = p.marc_idx_grp.trimmed();
        if (group.isEmpty()) continue;
        // seen is per group: one value found by two specs of a group makes one index row, but the
        // same value in two groups makes a row in each.
        QSet<QString> seen;
        for (const QString& spec : p.marc_field.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            for (QString v : allValues(rec, spec.trimmed())) {
                if (p.stopword_flag == 1) v = BM_StripStopwords(v);
                v = LIB_TrimBlanks(v).toUpper();
                QStringList forms{v};
                // A value with hyphens also yields its hyphen-free form, so "7-111-1" is indexed
                // both as itself and as "71111".
                if (group == QLatin1String("05") && v.contains(QLatin1Char('-'))) forms << QString(v).remove(QLatin1Char('-'));
                for (const QString& f : forms) {
                    // Cut to 500 GBK bytes before deduplication, so two long values that differ
                    // only past the cut make one row.
                    const QString cut = GbkLeftBytes(f, 500);
                    if (cut.isEmpty() || seen.contains(cut)) continue;
                    seen.insert(cut);
                    rows.append({group, cut});
                }
            }
        }
    }
    return rows;
}

// Used as prepare once, then load once per record. Each load runs in its own transaction, so a
// failing record rolls back alone and the following records still load.
class Loader {
public:
    explicit Loader(const Options& o) : m_opt(o) {}

    bool prepare() {
        // The connection string goes into the global that the database layer reads.
        g_strDbName = m_opt.db;
        if (LIB_DB_Connect() < 0) {
            complain(QStringLiteral("cannot connect: %1").arg(g_strErrDesc));
            return false;
        }
        // Fills g_udtIdxParaSearch, which indexRows reads, so it must succeed before any load.
        if (BM_InitMarcIndexParams() < 0) {
            complain(QStringLiteral("cannot load the index parameters (marc_idx_para, title_field, stopword): %1")
                         .arg(g_strErrDesc));
            return false;
        }
        // Chunks no longer than the columns take.
        int declared = 0;
        // The query returns no rows, only column descriptions. The smallest positive declared size
        // is kept so that a chunk fits each of the three columns.
        if (auto cols = g_objOraDatabase->CreateDynaset(QStringLiteral("select marc01, marc02, marc03 from marc_data where 1=0"))) {
            for (int i = 0; i < cols->FieldCount(); ++i) {
                const int size = cols->Field(i).Size;
                if (size > 0 && (declared == 0 || size < declared)) declared = size;
            }
        }
        // With no --chunk and a declared size of 4000 the chunk is 4000; --chunk 5000 is also cut
        // to 4000; with no size known, the option or 2000 is used.
        m_chunk = m_opt.chunk > 0 ? m_opt.chunk : (declared > 0 ? declared : 2000);
        if (declared > 0 && m_chunk > declared) m_chunk = declared;
        return true;
    }

    // 0 loaded, 1 skipped.
    int load(const QByteArray& bytes, int ordinal) {
        const QString where = QStringLiteral("record %1").arg(ordinal);
        // Together with the GBK round trip below, this rejects bytes that would not come back
        // unchanged from the stored text.
        if (bytes.contains('\0')) return skip(where, QStringLiteral("holds a NUL byte"));
        const QString text = GbkToString(bytes);
        if (GbkFromString(text) != bytes) return skip(where, QStringLiteral("is not GBK text"));
        MarcRecord rec;
        QString problems;
        // Any reported problem skips the record, even when parsing itself succeeded.
        if (!BM_ParseIso2709(bytes, rec, &problems) || !problems.isEmpty())
            return skip(where, problems.isEmpty() ? QStringLiteral("has no usable leader") : problems);
        // The stored type comes from --type, not from the record.
        rec.marc_type = m_opt.type;

        // Field lookups share the global cursor, so it is reset around BM_FindField.
        BM_ResetFieldCursor();
        QString no = LIB_TrimBlanks(BM_FindField(rec, QStringLiteral("001")));
        BM_ResetFieldCursor();
        // Each earlier record is committed before the next load, so its number is already visible
        // to nextNumber.
        if (no.isEmpty()) no = nextNumber();
        if (no.size() > 20) return skip(where, QStringLiteral("has a record number longer than 20 characters"));
        const QString label = QStringLiteral("%1 (%2)").arg(where, no);

        // write returns 0 for a commit, 1 for a rollback it has already reported, and -1 for a
        // rollback with the database error pending.
        LIB_DB_BeginTrans();
        const int status = write(rec, no, text, label);
        if (status != 0) {
            LIB_DB_Rollback();
            if (status < 0) return skip(label, QStringLiteral("not stored: %1").arg(g_strErrDesc));
            return 1;
        }
        if (LIB_DB_CommitTrans() < 0) return skip(label, QStringLiteral("not stored: %1").arg(g_strErrDesc));
        return 0;
    }

private:
    int skip(const QString& where, const QString& why) {
        complain(QStringLiteral("%1 skipped: %2").arg(where, why));
        return 1;
    }

    bool exec(const QString& sql) { return LIB_DB_Execute(sql) == 0; }

    bool exists(const QString& sql) {
        SelectResult r;
        return LIB_DB_SelectData(sql, r) == 0 && r.RecordCount() > 0;
    }

    // Only numbers of exactly ten digits take part, so other 001 values never shift the count. An
    // empty maximum reads as 0 and gives "0000000001"; "0000000041" gives "0000000042".
    QString nextNumber() {
        SelectResult r;
        LIB_DB_SelectData(QStringLiteral("select max(marc_rec_no) from marc where marc_rec_no ~ '^[0-9]{10}$'"), r);
        const qint64 last = r.text(0, 2).toLongLong();
        return QStringLiteral("%1").arg(last + 1, 10, 10, QLatin1Char('0'));
    }

    // 0 written, 1 left alone (reported), -1 failed (error pending).
    int write(const MarcRecord& rec, const QString& no, const QString& text, const QString& label) {
        // With --replace, the old rows are deleted index and data first, inside the same
        // transaction, so a failed rewrite also restores them. item and call_no_lst rows are not
        // deleted.
        if (exists(QStringLiteral("select 1 from marc where marc_rec_no=") + q(no))) {
            if (!m_opt.replace) {
                complain(QStringLiteral("%1 skipped: already loaded (use --replace)").arg(label));
                return 1;
            }
            for (const char* table : {"marc_idx", "marc_data", "marc"})
                if (!exec(QStringLiteral("delete from %1 where marc_rec_no=").arg(QLatin1String(table)) + q(no))) return -1;
        }
        const auto first = [&rec](const char* list) { return BM_FirstOfSpecs(rec, QString::fromLatin1(list)); };
        const QString callNo = callNumber(rec);
        // The summary columns are cut to fixed lengths. The language is 101$a upper-cased to 3
        // characters and the country is 102$a to 2. The worker is cut to 4 characters here, but
        // item's resp_wkr takes it whole.
        const QString sql =
            QStringLiteral("insert into marc (marc_rec_no, marc_type, doc_type_code, lang_code, country_code, marc_use_flag, "
                           "cata_oper, cata_date, create_oper, create_date, opac_flag, m_call_no, m_title, m_author, "
                           "m_publisher, m_pub_year, m_isbn) values (") +
            q(no) + "," + q(m_opt.type) + "," + q(m_opt.docType) + "," + q(first("101a").toUpper().left(3)) + "," +
            q(first("102a").toUpper().left(2)) + ",'3'," + q(m_opt.worker.left(4)) + ",to_char(current_date,'YYYY-MM-DD')," +
            q(m_opt.worker.left(4)) + ",to_char(current_date,'YYYY-MM-DD'),'1'," + q(callNo.left(100)) + "," +
            q(BM_GetMarcItem(rec, 0).left(1000)) + "," + q(BM_GetMarcItem(rec, 1).left(500)) + "," +
            q(BM_GetMarcItem(rec, 3).left(500)) + "," + q(BM_GetMarcItem(rec, 6).left(20)) + "," +
            q(BM_GetMarcItem(rec, 13).left(100)) + ")";
        if (!exec(sql)) return -1;

        // The text in chunks: row by row, marc01, marc02, marc03.
        int serial = 0;
        // With a chunk of 2000, a text of 7000 characters makes two rows. Row 1 holds 0-1999,
        // 2000-3999 and 4000-5999. Row 2 has 1000 characters in marc01 and null in marc02 and
        // marc03. An empty text makes no marc_data row.
        for (qsizetype at = 0; at < text.size(); at += 3 * qsizetype(m_chunk)) {
            QString values;
            for (int c = 0; c < 3; ++c) {
                const QString part = text.mid(at + c * qsizetype(m_chunk), m_chunk);
                values += QStringLiteral(",") + (part.isEmpty() ? QStringLiteral("null") : q(part));
            }
            if (!exec(QStringLiteral("insert into marc_data (marc_rec_no, data_serial, marc01, marc02, marc03) values (") + q(no) +
                      "," + QString::number(++serial) + values + ")"))
                return -1;
        }

        for (const auto& row : indexRows(rec)) {
            if (!exec(QStringLiteral("insert into marc_idx (marc_rec_no, marc_idx_grp, marc_idx_cont) values (") + q(no) + "," +
                      q(row.first) + "," + q(row.second) + ")"))
                return -1;
        }
        // A database failure while making copies aborts the whole record. A 905 field missing a
        // part, or a barcode that already exists, is only reported.
        if (m_opt.copies && writeCopies(rec, no, label) < 0) return -1;
        return 0;
    }

    // Only the first 905 field is used. mid(2) drops its two indicator characters.
    static QString callNumber(const MarcRecord& rec) {
        BM_ResetFieldCursor();
        const QString f = BM_FindField(rec, QStringLiteral("905")).mid(2);
        BM_ResetFieldCursor();
        return callNumberOf(f);
    }

    static QString callNumberOf(const QString& f) {
        const QString cls = BM_FirstSubfield(f, QStringLiteral("d")).trimmed();
        const QString book = BM_FirstSubfield(f, QStringLiteral("e")).trimmed();
        // $d "I247.5" with $e "12" gives "I247.5/12"; without $e the result is "I247.5".
        return book.isEmpty() ? cls : cls + QStringLiteral("/") + book;
    }

    int writeCopies(const MarcRecord& rec, const QString& no, const QString& label) {
        // The price as the copy's text: the number of 010$d without its currency.
        QString price = BM_FirstOfSpecs(rec, QStringLiteral("010d"));
        // Only the leading characters that are neither digits nor dots are removed: "CNY25.00"
        // becomes "25.00", and trailing text stays.
        price.remove(QRegularExpression(QStringLiteral("^[^0-9.]*")));
        QStringList holdings;
        BM_ResetFieldCursor();
        // All 905 fields are collected before any SQL runs, so the shared cursor walk is finished
        // and reset first.
        while (g_intFieldCursor < rec.dir_count) {
            const QString f = BM_NextField(rec, QStringLiteral("905"));
            if (!f.isEmpty()) holdings << f.mid(2);
        }
        BM_ResetFieldCursor();
        for (const QString& f : holdings) {
            // Upper-cased and used for both prop_no and bar_code of the new copy.
            const QString barcode = BM_FirstSubfield(f, QStringLiteral("b")).trimmed().toUpper();
            const QString location = BM_FirstSubfield(f, QStringLiteral("c")).trimmed();
            const QString callNo = callNumberOf(f);
            if (barcode.isEmpty() || location.isEmpty() || callNo.isEmpty()) {
                complain(QStringLiteral("%1: a 905 field without barcode, location or call number makes no copy").arg(label));
                continue;
            }
            // The call number is inserted only when it is absent. Copies sharing it share one row,
            // and an existing row keeps the marc_rec_no it already has.
            if (!exec(QStringLiteral("insert into call_no_lst (call_no, marc_rec_no, circ_type_code, lend_grd, cls_id, "
                                     "year_circ_times, total_circ_times, year_read_times, total_read_times, "
                                     "year_preg_times, total_preg_times) select ") +
                      q(callNo) + "," + q(no) + "," + q(m_opt.circType) + "," + q(m_opt.lendGrd) + "," + q(m_opt.clsId) +
                      ",0,0,0,0,0,0 from dual where not exists (select 1 from call_no_lst where call_no=" + q(callNo) + ")"))
                return -1;
            // Both columns are checked because the new copy sets both to the barcode.
            if (exists(QStringLiteral("select 1 from item where bar_code=") + q(barcode) + " or prop_no=" + q(barcode))) {
                complain(QStringLiteral("%1: copy %2 already exists, left as it is").arg(label, barcode));
                continue;
            }
            // The current location starts equal to the home location; the state codes are fixed
            // values.
            if (!exec(QStringLiteral("insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, "
                                     "book_stat_code, book_lend_flag, price, in_date, resp_wkr, year_circ_times, "
                                     "total_circ_times) values (") +
                      q(barcode) + "," + q(no) + "," + q(callNo) + "," + q(barcode) + "," + q(location) + "," + q(location) +
                      ",'41','0'," + q(price) + ",to_char(current_date,'YYYY-MM-DD')," + q(m_opt.worker) + ",0,0)"))
                return -1;
        }
        return 0;
    }

    Options m_opt;
    // Replaced in prepare.
    int m_chunk = 2000;
};

// args[0] is the program name. value takes the next argument, and fails when an option stands last
// without one.
bool parseArgs(const QStringList& args, Options& o) {
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        const auto value = [&](QString& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        if (a == QLatin1String("--db")) { if (!value(o.db)) return false; }
        else if (a == QLatin1String("--type")) {
            // Exactly one of C, U, c or u.
            if (!value(o.type) || o.type.size() != 1 || !QStringLiteral("CUcu").contains(o.type)) return false;
        } else if (a == QLatin1String("--chunk")) {
            QString n;
            if (!value(n)) return false;
            // A non-numeric value reads as 0 and is rejected.
            o.chunk = n.toInt();
            if (o.chunk <= 0) return false;
        } else if (a == QLatin1String("--replace")) o.replace = true;
        else if (a == QLatin1String("--copies")) o.copies = true;
        else if (a == QLatin1String("--doc-type")) { if (!value(o.docType)) return false; }
        else if (a == QLatin1String("--circ-type")) { if (!value(o.circType)) return false; }
        else if (a == QLatin1String("--lend-grd")) { if (!value(o.lendGrd)) return false; }
        else if (a == QLatin1String("--cls-id")) { if (!value(o.clsId)) return false; }
        else if (a == QLatin1String("--worker")) { if (!value(o.worker)) return false; }
        else if (a == QLatin1String("--convert")) {
            // --convert needs two following arguments: the text file, then the ISO file.
            if (i + 2 >= args.size()) return false;
            o.convertFrom = args[++i];
            o.convertTo = args[++i];
        } else if (a.startsWith(QLatin1String("--")) || !o.file.isEmpty()) return false;
        else o.file = a;
    }
    // Valid with --convert, or with both --db and a file. main runs --convert first, even when
    // other options were given.
    return !o.convertFrom.isEmpty() || (!o.db.isEmpty() && !o.file.isEmpty());
}

}  // namespace

int main(int argc, char** argv) {
    // A tool without windows: the platform's beep and message layer still
    // want an application object.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options o;
    if (!parseArgs(QCoreApplication::arguments(), o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!o.convertFrom.isEmpty()) return convertText(o.convertFrom, o.convertTo);

    MarcIsoFile in;
    if (!in.open(o.file)) {
        complain(QStringLiteral("cannot read %1").arg(o.file));
        return 1;
    }
    Loader loader(o);
    if (!loader.prepare()) return 1;
    // These are views into the file held by in, which must stay open until the loop ends.
    const QVector<QByteArrayView>& records = in.records();
    int loaded = 0, skipped = 0;
    for (int i = 0; i < records.size(); ++i) {
        // The record read where it lies in the file, not copied.
        const QByteArray bytes = QByteArray::fromRawData(records[i].data(), records[i].size());
        (loader.load(bytes, i + 1) == 0 ? loaded : skipped)++;
    }
    say(QStringLiteral("%1 records loaded, %2 skipped").arg(loaded).arg(skipped));
    // Exit 0 when everything loaded, 3 when any record was skipped; bad arguments give 2 and a
    // file or connection failure gives 1.
    return skipped == 0 ? 0 : 3;
}
