// basBMFunc: everything that reads the database or the configuration files:
// the record reader, the index parameters loaded at login, the search paths,
// the search-value literal and the brief-record table.
#include "basBMFunc.h"

#include "OraDatabase.h"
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

// The log line of a damaged record, so the cataloguers can find and repair it.
void logDamagedRecord(const QString& marcRecNo, const QString& problems) {
    LIB_WriteLogFile(QStringLiteral("读MARC记录"),
                     QStringLiteral("MARC记录[%1]格式错误：%2").arg(marcRecNo, problems), 0);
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

namespace {

// The summary columns of `marc` a record carries, in the order they are read.
const QString kMarcHeadColumns = QStringLiteral(
    "marc_type, doc_type_code, lang_code, country_code, marc_use_flag, cata_oper, "
    "cata_date ,create_oper,create_date,opac_flag,catalog_level ");

// A record from its summary row (row of head; a missing row gives blank
// columns) and its stored text: the damage logged, a record without usable
// text holding only its number.
MarcRecord recordFromRead(const QString& marcRecNo, const SelectResult& head, int row, const QString& text) {
    MarcRecord rec;
    rec.marc_rec_no = marcRecNo;
    const auto col = [&head, row](int f, int width) { return BM_FixedText(head.text(f, row), width); };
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

    QString problems;
    const bool parsed = g_blnWideMarcDb ? BM_ParseIso2709Wide(text, rec, &problems)
                                        : BM_ParseIso2709(GbkFromString(text), rec, &problems);
    // A record number without text is a title not yet catalogued, not damage.
    if (!problems.isEmpty() && !text.isEmpty()) logDamagedRecord(marcRecNo, problems);
    if (!parsed) {
        MarcRecord only;
        only.marc_rec_no = marcRecNo;
        return only;
    }
    return rec;
}

}  // namespace

MarcRecord BM_ReadMarc(const QString& marcRecNo) {
    const QString quotedNo = LIB_SqlQuote(marcRecNo);
    g_strSql = QStringLiteral(" SELECT ") + kMarcHeadColumns + QStringLiteral(" FROM marc WHERE marc_rec_no=") + quotedNo;
    SelectResult head;
    g_intRet = LIB_DB_SelectData(g_strSql, head);
    if (g_intRet < 0) return MarcRecord();

    QString text;
    const bool read = g_blnWideMarcDb ? readWideText(quotedNo, &text) : readPlainText(quotedNo, &text);
    if (!read) return MarcRecord();
    return recordFromRead(marcRecNo, head, 2, text);
}

QHash<QString, MarcRecord> BM_ReadMarcsOf(const QString& numbers) {
    QHash<QString, MarcRecord> records;
    if (g_blnWideMarcDb) {
        // Wide texts come in dumped slices per record; read them one by one.
        SelectResult list;
        if (LIB_DB_SelectData(QStringLiteral("SELECT DISTINCT marc_rec_no FROM (") + numbers + QStringLiteral(") nos"),
                              list) < 0)
            return records;
        for (int r = 2; r < list.RecordCount() + 2; ++r) {
            const QString no = list.text(0, r);
            records.insert(no, BM_ReadMarc(no));
        }
        return records;
    }
    g_strSql = QStringLiteral(" SELECT marc_rec_no, ") + kMarcHeadColumns +
               QStringLiteral(" FROM marc WHERE marc_rec_no IN (") + numbers + QStringLiteral(")");
    SelectResult heads;
    g_intRet = LIB_DB_SelectData(g_strSql, heads);
    if (g_intRet < 0) return records;
    // The head columns without the number, as the single read has them.
    SelectResult head(1, 11);
    QHash<QString, int> headRow;
    for (int r = 2; r < heads.RecordCount() + 2; ++r) headRow.insert(heads.text(0, r), r);

    // Every chunk of every record, in record then chunk order, read directly
    // so that blanks at the end of a chunk stay.
    if (!g_objOraDatabase) return records;
    auto rows = g_objOraDatabase->CreateDynaset(
        QStringLiteral("SELECT marc_rec_no, marc01, marc02, marc03 FROM marc_data WHERE marc_rec_no IN (") + numbers +
            QStringLiteral(") ORDER BY marc_rec_no, data_serial"),
        0);
    if (!rows) return records;
    QHash<QString, QString> texts;
    for (int r = 0; r < rows->RecordCount(); ++r) {
        QString no = rows->Value(r, 0);
        while (no.endsWith(QLatin1Char(' '))) no.chop(1);  // as the summary select gives it
        QString& text = texts[no];
        for (int c = 1; c <= 3; ++c)
            if (!rows->IsNull(r, c)) text.append(rows->Value(r, c));
    }
    rows->Close();
    // Every text belongs to a summary row (the key between the tables).
    for (auto it = headRow.cbegin(); it != headRow.cend(); ++it) {
        for (int f = 0; f < 11; ++f) head.setData(f, 2, heads.data(f + 1, it.value()));
        records.insert(it.key(), recordFromRead(it.key(), head, 2, texts.value(it.key())));
    }
    return records;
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
