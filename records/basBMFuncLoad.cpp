// basBMFunc: everything that reads the database or the configuration files:
// the record reader, the index parameters loaded at login, the search paths,
// the search-value literal and the brief-record table.
#include "basBMFunc.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

#include "LibDbMarc.h"
#include "OraDatabase.h"
#include "SideBySide.h"
#include "basCaption.h"
#include "basLibCommon.h"
#include "LeadingNumber.h"
#include "gbk.h"
#include "profile.h"

namespace {

const QString kInitSource = QStringLiteral("系统初始化");

QString key3(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

QString baseParamFile(const QString& name) { return LIB_GetSysValue(17).toString() + name; }

// The record text in plain mode: the chunks of every data row in order, read
// directly so that blanks at the end of a chunk stay (the select routine
// trims text values, which would shift every later position).
bool readPlainText(const QString& quotedNo, QString* text) {
    if (!g_objOraDatabase) return false;
    auto rows = g_objOraDatabase->CreateDynaset(
        QStringLiteral("SELECT * FROM marc_data WHERE marc_rec_no=") + quotedNo + QStringLiteral(" ORDER BY data_serial"), 0);
    if (!rows) return false;
    int cols[3] = {-1, -1, -1};
    for (int f = 0; f < rows->FieldCount(); ++f) {
        const QString name = rows->Field(f).Name;
        if (name == QLatin1String("MARC01")) cols[0] = f;
        else if (name == QLatin1String("MARC02")) cols[1] = f;
        else if (name == QLatin1String("MARC03")) cols[2] = f;
    }
    for (int r = 0; r < rows->RecordCount(); ++r)
        for (int c : cols)
            if (c >= 0 && !rows->IsNull(r, c)) text->append(rows->Value(r, c));
    rows->Close();
    return true;
}

// The record text in wide mode: every column read in four dumped slices.
bool readWideText(const QString& quotedNo, QString* text) {
    QString sql = QStringLiteral("SELECT ");
    const char* const columns[] = {"marc01", "marc02", "marc03"};
    QStringList parts;
    for (const char* c : columns) {
        const QString col = QString::fromLatin1(c);
        parts << QStringLiteral("dump(substr(%1,1,500),16)").arg(col) << QStringLiteral("dump(substr(%1,501,500),16)").arg(col)
              << QStringLiteral("dump(substr(%1,1001,500),16)").arg(col) << QStringLiteral("dump(substr(%1,1501),16)").arg(col);
    }
    sql += parts.join(QLatin1Char(',')) + QStringLiteral(" FROM marc_data WHERE marc_rec_no=") + quotedNo +
           QStringLiteral(" ORDER BY data_serial");
    SelectResult rows;
    g_intRet = LIB_DB_SelectDump(sql, rows);
    if (g_intRet < 0) return false;
    for (int r = 2; r < rows.RecordCount() + 2; ++r)
        for (int f = 0; f < 12; ++f) text->append(rows.text(f, r));
    return true;
}

// The columns of `marc` a record takes its summary members from, in the
// order of the record reader's select.
constexpr int kSummaryColumns = 11;
const char* const kSummarySelect =
    "marc_type, doc_type_code, lang_code, country_code, marc_use_flag, cata_oper, cata_date, create_oper, create_date, "
    "opac_flag, catalog_level";

// The numbers of a batch with their places (1, 2 ...), for the statements of
// BM_ReadMarcs: the rows come back tagged with the place, so a stored number
// is matched to its line whatever blanks or letters it holds.
const QString kBatchKeys = QStringLiteral("unnest(CAST($1 AS varchar[])) WITH ORDINALITY AS k(no, i)");

// A failed statement of BM_ReadMarcs leaves the error pending as the
// record reader's own select would.
bool batchFailed() {
    LIB_SetPendingError(1003, LIB_DB_OraErrNo(), g_objOraDatabase->LastServerErrText(), QStringLiteral("LIB_DB_Select"));
    return false;
}

// A text value as the select routine hands it over: trailing blanks gone,
// NULL as "".
QString selectedText(const OraDynaset& rows, int r, int c) {
    if (rows.IsNull(r, c)) return QString(QLatin1String(""));
    const char* p = rows.RawValue(r, c);
    int len = rows.RawLength(r, c);
    while (len > 0 && p[len - 1] == ' ') --len;
    return QString::fromUtf8(p, len);
}

// The place a row of a batch statement belongs to (0-based), -1 when none.
int batchPlace(const OraDynaset& rows, int r, qsizetype size) {
    const int place = QByteArray(rows.RawValue(r, 0)).toInt() - 1;
    return place >= 0 && place < size ? place : -1;
}

// The summaries and record texts of a batch, in one statement: a row per
// stored chunk of a number's text (in order), each with the number's summary
// (the values of kSummarySelect; "" for a number `marc` does not hold, as a
// select without rows gives), and one row without a chunk for a number
// `marc_data` does not hold. Each text is put together as the record reader
// does for its one record (plain chunks as stored, wide chunks dumped and
// decoded); a wide value that does not decode makes that record unreadable,
// as it makes the lone read fail.
bool readBatch(const QStringList& batch, QVector<QStringList>* summaries, QVector<QString>* texts,
               QVector<bool>* readable) {
    LIB_ClearError();
    if (g_blnSqlAbort) {
        g_blnSqlAbort = false;
        return false;
    }
    if (!g_objOraDatabase) return false;
    QString columns;
    if (g_blnWideMarcDb) {
        QStringList parts;
        for (const char* c : {"marc01", "marc02", "marc03"}) {
            const QString col = QStringLiteral("d.") + QString::fromLatin1(c);
            parts << QStringLiteral("dump(substr(%1,1,500),16)").arg(col) << QStringLiteral("dump(substr(%1,501,500),16)").arg(col)
                  << QStringLiteral("dump(substr(%1,1001,500),16)").arg(col) << QStringLiteral("dump(substr(%1,1501),16)").arg(col);
        }
        columns = parts.join(QLatin1Char(','));
    } else {
        columns = QStringLiteral("d.marc01, d.marc02, d.marc03");
    }
    QStringList summary;
    for (const QString& c : QString::fromLatin1(kSummarySelect).split(QLatin1Char(',')))
        summary << QStringLiteral("m.") + c.trimmed();
    // Each number looked up by its key (the subqueries are kept apart from
    // the join so that the server probes the indexes number by number rather
    // than reading a big catalogue whole for a batch). The rows come in no
    // particular order: they are put in the numbers' order and each text's
    // chunks in their order here, where it costs nothing, rather than by the
    // server sorting megabytes of texts.
    const QString sql = QStringLiteral("SELECT k.i, d.data_serial, ") + summary.join(QStringLiteral(", ")) +
                        QStringLiteral(", ") + columns + QStringLiteral(" FROM ") + kBatchKeys +
                        QStringLiteral(" LEFT JOIN LATERAL (SELECT * FROM marc WHERE marc.marc_rec_no = k.no OFFSET 0) m"
                                       " ON true"
                                       " LEFT JOIN LATERAL (SELECT * FROM marc_data WHERE marc_data.marc_rec_no = k.no"
                                       " OFFSET 0) d ON true");
    // The same text for every batch: the server keeps its plan.
    auto rows = g_objOraDatabase->CreateDynasetKept(sql, {OraTextArray(batch)});
    if (!rows) return batchFailed();
    constexpr int kFirstText = 2 + kSummaryColumns;
    const int last = rows->FieldCount() - 1;
    struct Placed {
        int place;
        qint64 serial;
        int row;
        bool operator<(const Placed& o) const {
            return place != o.place ? place < o.place : serial != o.serial ? serial < o.serial : row < o.row;
        }
    };
    std::vector<Placed> order;
    order.reserve(static_cast<std::size_t>(rows->RecordCount()));
    for (int r = 0; r < rows->RecordCount(); ++r) {
        const int place = batchPlace(*rows, r, batch.size());
        if (place < 0) continue;
        order.push_back({place, rows->IsNull(r, 1) ? -1 : QByteArray(rows->RawValue(r, 1)).toLongLong(), r});
    }
    std::sort(order.begin(), order.end());
    for (const Placed& at : order) {
        const int place = at.place, r = at.row;
        QStringList& summary = (*summaries)[place];
        if (summary.isEmpty())
            for (int c = 2; c < kFirstText; ++c) summary << selectedText(*rows, r, c);
        if (rows->IsNull(r, 1)) continue;  // no stored text
        QString& text = (*texts)[place];
        for (int c = kFirstText; c <= last; ++c) {
            if (!g_blnWideMarcDb) {
                // Blanks at the end of a chunk stay: they hold positions.
                if (!rows->IsNull(r, c)) text.append(rows->Value(r, c));
                continue;
            }
            const QString v = selectedText(*rows, r, c);
            if (!v.startsWith(QLatin1String("Typ=")) && v != QLatin1String("NULL")) {
                text.append(v);
                continue;
            }
            bool ok = true;
            const QString decoded = BM_DumpToBytes(v, &ok);
            if (!ok) {
                (*readable)[place] = false;
                LIB_SetPendingError(1003, LIB_DB_OraErrNo(), QStringLiteral("MARC字段值不是有效的十六进制转储"),
                                    QStringLiteral("LIB_DB_Select"));
            }
            text.append(decoded);
        }
    }
    return true;
}

// The log line of a damaged record, so the cataloguers can find and repair it.
void logDamagedRecord(const QString& marcRecNo, const QString& problems) {
    LIB_WriteLogFile(QStringLiteral("读MARC记录"),
                     QStringLiteral("MARC记录[%1]格式错误：%2").arg(marcRecNo, problems), 0);
}

// The record of a number from its summary values (in the order of
// kSummarySelect; none when `marc` has no row) and its record text: the steps
// after the reads, shared by the lone read and the batch read so both give
// the same record.
MarcRecord recordFromText(const QString& marcRecNo, const QStringList& summary, const QString& text,
                          QString* problems) {
    MarcRecord rec;
    rec.marc_rec_no = marcRecNo;
    const auto col = [&summary](int f, int width) { return BM_FixedText(summary.value(f), width); };
    rec.marc_type = col(0, 1);
    rec.doc_type_code = col(1, 2);
    rec.lang_code = col(2, 3);
    rec.country_code = col(3, 2);
    rec.marc_use_flag = col(4, 1);
    rec.cata_oper = col(5, 4);
    rec.cata_date = col(6, 10);
    rec.create_oper = col(7, 4);
    rec.create_date = col(8, 10);
    rec.opac_flag = col(9, 1);
    rec.catalog_level = col(10, 1);
    rec.status = 0;

    const bool parsed = g_blnWideMarcDb ? BM_ParseIso2709Wide(text, rec, problems)
                                        : BM_ParseIso2709(GbkFromString(text), rec, problems);
    // A record number without text is a title not yet catalogued, not damage.
    if (text.isEmpty()) problems->clear();
    if (!parsed) {
        MarcRecord only;
        only.marc_rec_no = marcRecNo;
        return only;
    }
    return rec;
}

// The same, its damage logged at once.
MarcRecord recordFromText(const QString& marcRecNo, const QStringList& summary, const QString& text) {
    QString problems;
    MarcRecord rec = recordFromText(marcRecNo, summary, text, &problems);
    if (!problems.isEmpty()) logDamagedRecord(marcRecNo, problems);
    return rec;
}

void loadGroups(QVector<MarcIdxParaRow>& table, int format, const SelectResult& rows) {
    const int n = rows.RecordCount();
    if (n > g_intIdxParaMaxRow) g_intIdxParaMaxRow = n;
    if (table.size() < g_intIdxParaMaxRow + 1) table.resize(g_intIdxParaMaxRow + 1);
    for (int i = 0; i < n; ++i) {
        MarcIdxPara& p = table[i][format];
        p.marc_idx_grp = BM_FixedText(rows.text(0, i + 2), 2);
        p.marc_idx_grp_name = rows.text(1, i + 2);
        p.stopword_flag = static_cast<int>(rows.number(2, i + 2));
        p.marc_field = rows.text(3, i + 2);
    }
}

// A parameter set that cannot be used: the log line the code administrator
// looks for, and the failed load.
int initFailure() {
    LIB_WriteLogFile(kInitSource, QStringLiteral("初始化MARC索引参数出错，请代码管理员检查marc_idx_para数据是否正确。"), 0);
    return -1;
}

}  // namespace

MarcRecord BM_ReadMarc(const QString& marcRecNo) {
    const QString quotedNo = LIB_SqlQuote(marcRecNo);
    g_strSql = QStringLiteral(" SELECT marc_type, doc_type_code, lang_code, country_code, marc_use_flag, cata_oper, "
                              "cata_date ,create_oper,create_date,opac_flag,catalog_level ") +
               QStringLiteral(" FROM marc WHERE marc_rec_no=") + quotedNo;
    SelectResult head;
    g_intRet = LIB_DB_SelectData(g_strSql, head);
    if (g_intRet < 0) return MarcRecord();

    QString text;
    const bool read = g_blnWideMarcDb ? readWideText(quotedNo, &text) : readPlainText(quotedNo, &text);
    if (!read) return MarcRecord();

    QStringList summary;
    for (int f = 0; f < kSummaryColumns; ++f) summary << head.text(f, 2);
    return recordFromText(marcRecNo, summary, text);
}

int g_intMarcReadBatch = 2000;

void BM_ReadMarcs(const QStringList& numbers,
                  const std::function<void(const QString& marcRecNo, const MarcRecord& rec)>& each) {
    // Each number once, in the order of its first line.
    QStringList distinct;
    {
        QSet<QString> seen;
        for (const QString& n : numbers)
            if (!seen.contains(n)) {
                seen.insert(n);
                distinct << n;
            }
    }
    const int size = qMax(1, g_intMarcReadBatch);
    for (qsizetype from = 0; from < distinct.size(); from += size) {
        const QStringList batch = distinct.mid(from, size);
        QVector<QStringList> summaries(batch.size());
        QVector<QString> texts(batch.size());
        QVector<bool> readable(batch.size(), true);
        const bool ok = readBatch(batch, &summaries, &texts, &readable);
        // The records of a batch are itemised side by side (each depends
        // only on its own text), then handed over in order.
        QVector<MarcRecord> records(batch.size());
        QVector<QString> problems(batch.size());
        if (ok) {
            MarcRecord* made = records.data();
            QString* found = problems.data();
            ForRangesSideBySide(static_cast<int>(batch.size()), 200, [&](int first, int end) {
                for (int i = first; i < end; ++i)
                    if (std::as_const(readable)[i])
                        made[i] = recordFromText(batch[i], std::as_const(summaries)[i], std::as_const(texts)[i], &found[i]);
            });
        }
        for (qsizetype i = 0; i < batch.size(); ++i) {
            if (!ok || !readable[i]) {
                each(batch[i], MarcRecord());
                continue;
            }
            if (!problems[i].isEmpty()) logDamagedRecord(batch[i], problems[i]);
            each(batch[i], records[i]);
        }
    }
}

int BM_InitMarcIndexParams() {
    for (int useType = 0; useType <= 1; ++useType) {
        QVector<MarcIdxParaRow>& table = useType == 0 ? g_udtIdxParaSearch : g_udtIdxParaDisplay;
        for (int format = 0; format <= 3; ++format) {
            g_strSql = QStringLiteral(" SELECT marc_idx_grp,marc_idx_grp_name,stopword_flag,marc_field") +
                       QStringLiteral("   FROM marc_idx_para ") + QStringLiteral("  WHERE marc_type_id=") +
                       LIB_SqlQuote(QString::number(format)) + QStringLiteral("    AND use_type=") +
                       LIB_SqlQuote(QString::number(useType)) + QStringLiteral("  ORDER BY marc_idx_grp");
            g_intRet = LIB_DB_SelectData(g_strSql, g_varResult);
            if (g_intRet < 0) return -1;
            loadGroups(table, format, g_varResult);
        }
    }

    for (int format = 0; format <= 1; ++format) {
        QStringList& titles = format == 0 ? g_strTitleFieldCN : g_strTitleFieldUS;
        g_strSql = QStringLiteral(" SELECT marc_field") + QStringLiteral("   FROM title_field ") +
                   QStringLiteral("  WHERE marc_type_id=") + LIB_SqlQuote(QString::number(format)) +
                   QStringLiteral("  ORDER BY serial");
        g_intRet = LIB_DB_SelectData(g_strSql, g_varResult);
        // A failed read gives no title specs rather than the rows of the
        // previous select, which the scratch result would still hold.
        const int n = g_intRet < 0 ? 0 : g_varResult.RecordCount();
        if (g_intRet < 0) LIB_WriteLogFile(kInitSource, QStringLiteral("读题名字段title_field出错：") + g_strErrDesc, 0);
        while (titles.size() < n + 1) titles.append(QString());
        while (titles.size() > n + 1) titles.removeLast();
        for (int i = 0; i < n; ++i) titles[i] = g_varResult.text(0, i + 2);
    }

    g_strSql = QStringLiteral(" SELECT stopword_cont,stopword_type ") + QStringLiteral("   FROM stopword") +
               QStringLiteral("  ORDER BY stopword_type");
    g_intRet = LIB_DB_SelectData(g_strSql, g_varResult);
    if (g_intRet < 0) return -1;
    if (g_varResult.RecordCount() < 3) return initFailure();
    for (int i = 0; i < 4; ++i) g_strStopword[i] = i < g_varResult.RecordCount() ? g_varResult.text(0, i + 2) : QString();

    const QString file = baseParamFile(QStringLiteral("MarcInfo.ini"));
    const QString sections[2] = {QStringLiteral("CN"), QStringLiteral("US")};
    for (int set = 0; set < 2; ++set) {
        int i = 1;
        for (;; ++i) {
            const QString value = GetPrivateProfileString(sections[set], key3(i), QString(), file, 256);
            if (value.isEmpty()) break;
            const qsizetype bar = value.indexOf(QLatin1Char('|'));
            if (i > kMarcInfoRuleMax || bar < 0) return initFailure();
            g_udtMarcInfoRule[set][i - 1] = {value.left(bar), LIB_Trim(value.mid(bar + 1))};
        }
        g_intMarcInfoCount[set] = i - 1;
    }
    return 0;
}

void BM_LoadSearchPaths() {
    const QString file = baseParamFile(QStringLiteral("BM_MarcIDX.ini"));
    QVector<SearchPath> read;
    for (int i = 1;; ++i) {
        QString value = GetPrivateProfileString(QStringLiteral("使用检索途径"), key3(i), QString(), file, 256);
        if (value.isEmpty()) break;
        // name:code:number, a missing part empty (or 0).
        SearchPath e;
        e.name = LIB_SplitToken(value, QStringLiteral(":"));
        e.code = LIB_SplitToken(value, QStringLiteral(":"));
        e.number = static_cast<int>(LeadingNumber(LIB_SplitToken(value, QStringLiteral(":"))));
        read.append(e);
    }
    // A section without keys leaves the table as the login filled it.
    if (read.isEmpty()) return;
    // The search-path lists show the count read at login; entries past the
    // file's end are empty, never missing.
    while (read.size() < g_intSearchPathCount) read.append(SearchPath());
    g_udtSearchPath = read;
}

QString BM_SqlValue(const QString& value) {
    if (g_blnSqlAbort) return QString();
    if (LIB_SqlValueInvalid(value) != 0) {
        g_blnSqlAbort = true;
        return QString();
    }
    if (g_blnWideMarcDb) return QStringLiteral("unistr(") + LIB_SqlQuote(BM_ToUnistrEscapes(value)) + QStringLiteral(")");
    return LIB_SqlQuote(value);
}

void BM_LoadBriefMarc(const QString& list, int source) {
    if (source == 1) {
        g_strSql = QStringLiteral("SELECT /*+ INDEX(asord_marc) */  ASORD_MARC_REC_NO,DOC_TYPE_CODE,MARC_TYPE,LANG_CODE,"
                                  "COUNTRY_CODE,M_CALL_NO,M_TITLE,M_AUTHOR,M_PUBLISHER,M_PUB_YEAR,M_ISBN FROM ") +
                   QStringLiteral("asord_marc WHERE asord_marc_rec_no in (") + list + QStringLiteral(")");
    } else {
        g_strSql = QStringLiteral("SELECT /*+ INDEX(marc) */  MARC_REC_NO,DOC_TYPE_CODE,MARC_TYPE,LANG_CODE,COUNTRY_CODE,"
                                  "M_CALL_NO,M_TITLE,M_AUTHOR,M_PUBLISHER,M_PUB_YEAR,M_ISBN,MARC_USE_FLAG FROM ") +
                   QStringLiteral("marc WHERE marc_rec_no in (") + list + QStringLiteral(")");
    }
    SelectResult rows;
    g_intRet = LIB_DB_SelectMarc(g_strSql, rows);
    if (g_intRet < 0) {
        LIB_ShowDBError();
        return;
    }
    const int n = rows.RecordCount();
    QVector<BriefMarc> table(n + 1);
    for (int i = 0; i < n; ++i) {
        BriefMarc& b = table[i];
        const int r = i + 2;
        b.marc_rec_no = rows.text(0, r);
        b.doc_type_code = rows.text(1, r);
        b.marc_type = rows.text(2, r);
        b.lang_code = rows.text(3, r);
        b.country_code = rows.text(4, r);
        b.m_call_no = rows.text(5, r);
        b.m_title = rows.text(6, r);
        b.m_author = rows.text(7, r);
        b.m_publisher = rows.text(8, r);
        b.m_pub_year = rows.text(9, r);
        b.m_isbn = rows.text(10, r);
        if (source != 1) b.marc_use_flag = rows.text(11, r);
    }
    g_udtBriefMarc = table;
}

int BM_FindBriefMarc(const QString& marcRecNo) {
    const int last = static_cast<int>(g_udtBriefMarc.size()) - 1;
    for (int i = 0; i < last; ++i)
        if (g_udtBriefMarc.at(i).marc_rec_no == marcRecNo) return i;
    // Not there: the trailing empty element, so a missing record shows
    // nothing instead of the first record's title.
    return qMax(0, last);
}
