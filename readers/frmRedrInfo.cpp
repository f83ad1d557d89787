/*
 * The reader-information window has a lookup combo and box, a header grid (vsRedr), a list of
 * found readers (vsRedrInfo), and a tab bar whose pages fill one grid (vsInfo). Lookups go out
 * through the SeekRedrBy* functions and come back through frmRedrInfoSet, where lRedrSearch
 * chooses the path: 0 adds a list row and fills the header, 1 lists every reader of the result, 2
 * fills only the header. A tab change rebuilds vsInfo from the caption table and runs the page's
 * registered RedrInfoLoader or a built-in page. The current reader lives in g_strRedrCertId and
 * g_strRedrBarcode, and m_blnHanding blocks other entry points while a list is added.
 */
#include "frmRedrInfo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>

#include "ColumnMenu.h"
#include "GridCaptions.h"
#include "CommandRegistry.h"
#include "CurrentReader.h"
#include "LibControls.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "LibText.h"
#include "PlatformGrid.h"
#include "PrintTable.h"
#include "basCaption.h"
#include "MainSettings.h"
#include "basBarReadRule.h"
#include "basCodeTable.h"
#include "basLTMore.h"
#include "basRedrFormat.h"
#include "frmRedrSearch.h"
#include "inet.h"
#include "units.h"
#include "zvCommandBar.h"

// Loader key of the backed-up lending history, run from cmdBak_Click; it has no tab of its own and
// shows in the history page's grid.
const QString kRedrLoaderLendHistBak = QStringLiteral("LendHistBak");

namespace {

// The mark a click on column 0 puts on a page row; the page print can print
// the marked rows alone.
const QColor kMarkColor(255, 225, 225);
// Colour of unmarked cells; vsInfo_Click toggles column-0 cells between this and the mark colour,
// and the print compares against the mark colour.
const QColor kWhite(255, 255, 255);

// Function-local table, created on first use, keyed by tab key; loaders registered here win over
// the built-in pages.
QHash<QString, RedrInfoLoader>& loaders() {
    static QHash<QString, RedrInfoLoader> table;
    return table;
}

// Each page's captions in column order; a page grid gets one column per caption after column 0.
// "CertLost" has six captions, so its grid has seven columns and its rows seven cells, the first
// empty.
const QHash<QString, QStringList>& captionTable() {
    static const QHash<QString, QStringList> table = {
        {"BaseAuth",
         {"读者类型", "属 性 一", "属 性 二", "属 性 三", "最大可借阅数", "最大可欠款额", "最大可预约数",
          "预约(委托)保留天数", "是否检测证件有效期", "说    明"}},
        {"PartInfo",
         {"条码号", "证件号", "姓名", "身份证号", "生日", "性别", "读者类型", "借阅等级", "文化程度", "职业",
          "职称", "职位", "单位", "年级组", "系别", "地址", "邮编", "电话", "移动电话", "手续费",
          "押金", "预付款", "通用借书证", "EMail", "办证日期", "注册日期", "生效日期", "失效日期", "注销日期", "违章状态",
          "欠款状态", "累计借书", "当年借书", "经手人", "说明", "密码", "其他编号", "当前积分", "总积分"}},
        {"Rule",
         {"适用馆藏地", "适用流通类型", "适用系别", "规则代码", "名称", "计时单位", "正常借期", "限借册数",
          "本地最大册数", "允许预约", "允许续借", "最大续借次数", "到期提前续借次数", "首次续借时间",
          "附加续借时间", "预约到数保留天数", "最小使用天数", "到期前免催还天数", "催还后允许再次使用天数",
          "允许过期次数", "首次催还通知时间", "二次催还通知时间", "三次催还通知时间", "免罚宽限期",
          "首期罚款天数", "首期罚款单价", "其他罚款单价", "加工费1", "加工费2", "首次催还通知文号",
          "二次催还通知文号", "三次催还通知文号", "预约通知文号", "保留本数", "续借起始日", "规则状态"}},
        {"CertLost", {"条码号", "挂失日期", "解挂日期", "是否已解挂", "经手人", "说明"}},
        {"CertInfo",
         {"条码号", "证件状态", "办证日期", "有效起始日", "有效截止日", "手续费", "押金", "预付款", "经手人"}},
        {"LendInfo",
         {"索书号", "财产号", "条码号", "题名", "责任者", "借出日期", "应还日期", "续借日期", "续借次数",
          "催还日期", "催还次数", "馆藏地", "经手人", "附件", "借阅规则"}},
        {"LendHistoryInfo",
         {"索书号", "财产号", "条码号", "题名", "责任者", "借书日期", "还书日期", "超期天数", "续借日期",
          "续借次数", "催还日期", "催还次数", "馆藏地", "借书经手人", "还书经手人", "借书地", "还书地",
          "MARC号", "分类法代码", "附件", "预约标识", "委托标识", "复印外借标识", "借阅规则"}},
        {"VoltInfo",
         {"索书号", "财产号", "条码号", "题名", "责任者", "违章类型", "馆藏地", "处理日期", "实际交款额",
          "票据号", "交款日期", "停借截止日期", "当前处理状态", "经手人", "说明"}},
        {"ExceedInfo",
         {"索书号", "财产号", "条码号", "题名", "责任者", "馆藏地", "借出日期", "还书日期", "应还日期",
          "超期天数", "应交款额", "实交款额", "续借时间", "续借次数", "催还时间", "催还次数", "票据号",
          "交款日期", "执行标志", "借阅规则", "经手人", "说明"}},
        {"PregInfo",
         {"索书号", "题名", "责任者", "馆藏地", "预约日期", "保留截止日期", "到书保留天数", "预约(历史)排列号",
          "取书地", "送书地", "预约状态"}},
        {"PregArriInfo",
         {"索书号", "财产号", "条码号", "题名", "责任者", "到书日期", "通知日期", "到书保留截止日期",
          "到书保留天数", "馆藏地", "经手人", "取书地", "送书地", "物流状态", "到书状态"}},
        {"LostInfo",
         {"索书号", "财产号", "条码号", "题名", "责任者", "馆藏地", "操作日期", "原始价格", "加工费1",
          "加工费2", "实际赔款额", "票据号", "赔偿遗失类型", "赔偿遗失操作状态", "经手人", "说明"}},
        {"ReleInfo",
         {"索书号", "题名", "责任者", "馆藏地", "委托日期", "保留截止日期", "申请保留天数", "当前排列号",
          "委托馆藏地", "送书地", "委托状态"}},
        {"ReleArriInfo",
         {"索书号", "财产号", "条码号", "题名", "责任者", "馆藏地", "到书日期", "通知日期", "划到保留截止日期",
          "划到保留天数", "委托借阅日期", "委托还书日期", "委托馆藏地", "划到馆藏地", "委托还书地", "送书地",
          "委托处理标志", "经手人"}},
        {"Deposit", {"交费项目", "交费时间", "借方（收入）", "贷方（支出）", "交费方式", "票据号", "经手人", "说明"}},
        {"Limit",
         {"处理状态", "限制类型", "证件号", "姓名", "起始日期", "结束日期", "限制经手人", "结束经手人", "说明",
          "操作时间"}},
        {"Class", {"书架名称", "书架代码", "题名", "责任者", "出版社", "出版年", "索书号", "ISBN号", "创建日期"}},
        {"Credit", {"积分类型代码", "积分名称", "积分值", "说明", "操作日期", "经手人"}},
        {"Suggest", {"题名", "责任者", "出版信息", "荐购日期", "荐购状态", "处理备注"}},
        {"ReadStat", {"阅览类型", "财产号", "登到时间", "登到馆藏地", "经手人"}},
    };
    return table;
}

// The reader query: the reader with every card, its type and its lending
// grade. Outer joins, so that a reader without a card, or whose type or grade
// is missing from its table, still shows the fields that exist.
QString readerSelect(const QString& where, const QString& order) {
    // Columns 0..11 here are the fields recordTexts copies and RedrListRow and subWriteHeader read
    // by position: 0 card barcode, 1 cert id, 10 the type code, 11 code02.
    return QStringLiteral(
               "SELECT reader_cert.redr_cert_id, reader.cert_id, reader.name, reader.id_card, "
               "reader_type.redr_type_name, reader.dept, lend_grd.remark, reader.occupation, reader.code01, "
               "reader.r_dep_id, reader.redr_type_code, reader.code02 "
               "FROM reader LEFT JOIN reader_cert ON reader.cert_id = reader_cert.cert_id "
               "LEFT JOIN reader_type ON reader.redr_type_code = reader_type.redr_type_code "
               "LEFT JOIN lend_grd ON reader.lend_grd = lend_grd.lend_grd WHERE ") +
           where + QStringLiteral(" ORDER BY ") + order;
}

// Number of columns readerSelect returns; RedrListRow treats fewer fields as no reader.
constexpr int kReaderFields = 12;

QStringList recordTexts(const SelectResult& r, int row) {
    QStringList fields;
    for (int f = 0; f < kReaderFields; ++f) fields << r.text(f, row);
    return fields;
}

// The first record of each cert id of a list of readers, in one select per
// thousand readers rather than one per reader. -1 when a select failed.
int readReaders(const QStringList& certIds, QHash<QString, QStringList>& out) {
    // One IN list per 1000 ids: 2500 readers take three selects of 1000, 1000 and 500.
    constexpr int kChunk = 1000;
    for (int start = 0; start < certIds.size(); start += kChunk) {
        QStringList quoted;
        for (int i = start; i < certIds.size() && i < start + kChunk; ++i) quoted << LIB_SqlQuote(certIds[i]);
        SelectResult r;
        const QString sql =
            readerSelect(QStringLiteral("reader.cert_id IN (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')'),
                         QStringLiteral("reader.cert_id, reader_cert.cert_flag DESC, reader_cert.oper_date DESC"));
        // A failed chunk returns at once; out keeps the readers of the chunks read before it.
        if (LIB_DB_SelectData(sql, r) < 0) return -1;
        for (int row = 2; row < r.RecordCount() + 2; ++row) {
            const QString id = r.text(1, row);
            // Duplicate ids in the list map to one entry; later records of an id (its other cards)
            // are skipped.
            if (!out.contains(id)) out.insert(id, recordTexts(r, row));
        }
    }
    return 0;
}

}  // namespace

// An empty loader removes the key, and registering a key again replaces its loader.
void RegisterRedrInfoLoader(const QString& key, RedrInfoLoader loader) {
    if (loader) loaders().insert(key, std::move(loader));
    else loaders().remove(key);
}

void ResetRedrInfoLoaders() { loaders().clear(); }

// Tab positions follow this order; SelectTab counts from 1, so SelectTab(6) picks "LendInfo".
const QVector<RedrTab>& RedrTabs() {
    static const QVector<RedrTab> tabs = {
        {"BaseAuth", "基本权限"},     {"PartInfo", "详细信息"},      {"Rule", "适应规则"},
        {"CertLost", "证件挂失"},     {"CertInfo", "办证情况"},      {"LendInfo", "书刊借阅"},
        {"LendHistoryInfo", "借阅历史"}, {"VoltInfo", "违章情况"},   {"ExceedInfo", "超期违约"},
        {"PregInfo", "书刊预约"},     {"PregArriInfo", "预约到馆"},  {"LostInfo", "遗失赔偿"},
        {"ReleInfo", "书刊委托"},     {"ReleArriInfo", "委托到馆"},  {"Deposit", "账目清单"},
        {"Limit", "限制担保"},        {"Class", "读者书架"},         {"Credit", "积分明细"},
        {"Suggest", "荐购历史"},      {"ReadStat", "读者阅览"},
    };
    return tabs;
}

// An unknown key gives an empty list, so the page grid keeps only column 0.
QStringList RedrInfoCaptions(const QString& key) { return captionTable().value(key); }

// ---------------------------------------------------------------- set-up

frmRedrInfo::frmRedrInfo(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmRedrInfo"));
    setWindowTitle(QStringLiteral("读者信息查询"));
    resize(TwipsToPixels(14760), TwipsToPixels(10680));
    buildControls();
}

frmRedrInfo::~frmRedrInfo() = default;

void frmRedrInfo::buildControls() {
    auto* client = new QWidget(this);
    setCentralWidget(client);

    cboQuery = new QComboBox(client);
    cboQuery->setObjectName(QStringLiteral("cboQuery"));
    txtQuery = new QLineEdit(client);
    txtQuery->setObjectName(QStringLiteral("txtQuery"));
    // Another lookup kind starts over: the box, the last lookup's text and
    // the text the search dialog was opened for are emptied.
    connect(cboQuery, &QComboBox::currentIndexChanged, this, [this] {
        m_strLastQuery.clear();
        m_strSearchText.clear();
        txtQuery->clear();
    });
    // Enter in the box is handled in eventFilter, which runs txtQuery_Enter.
    txtQuery->installEventFilter(this);
    inetGeneral = new InetTransfer(this);
    inetGeneral->setObjectName(QStringLiteral("inetGeneral"));

    tbStandard = new zvCommandBar(client, zvCommandBar::ToolbarStyle);
    tbStandard->setObjectName(QStringLiteral("tbStandard"));
    auto* icons = new zvImageList(tbStandard);
    QStyle* st = style();
    icons->Add(QStringLiteral("Search"), st->standardIcon(QStyle::SP_FileDialogContentsView));
    icons->Add(QStringLiteral("General"), st->standardIcon(QStyle::SP_FileDialogInfoView));
    icons->Add(QStringLiteral("Print"), st->standardIcon(QStyle::SP_DialogSaveButton));
    tbStandard->SetImageList(0, icons);
    zvBar* bar = tbStandard->AddBar(QStringLiteral("Standard"), QString());
    bar->Add(tbStandard->AddCommand(QStringLiteral("Search"), QStringLiteral("Search"), QStringLiteral("查询")));
    bar->Add(tbStandard->AddCommand(QStringLiteral("General"), QStringLiteral("General"), QStringLiteral("通用证"),
                                    zvCommand::Command, QStringLiteral("通用证情况")));
    bar->Add(tbStandard->AddCommand(QStringLiteral("Print"), QStringLiteral("Print"), QStringLiteral("打印")));
    // The record-moving and exit keys of the design carry no action and are
    // left off the bar.
    tbStandard->SetActiveBar(QStringLiteral("Standard"));
    // Each toolbar command arrives as a zvCommand and is dispatched by its key in
    // tbStandard_ButtonClick.
    connect(tbStandard, &zvCommandBar::CommandClick, this, &frmRedrInfo::tbStandard_ButtonClick);

    picInfo = new QFrame(client);
    picInfo->setObjectName(QStringLiteral("picInfo"));
    picInfo->resize(100, TwipsToPixels(1425));
    imgRedr = new QLabel(picInfo);
    imgRedr->setObjectName(QStringLiteral("imgRedr"));
    imgRedr->setGeometry(0, 0, TwipsToPixels(1005), TwipsToPixels(1320));
    imgRedr->setScaledContents(true);
    imgRedr->setFrameShape(QFrame::Box);
    vsRedr = new PlatformGrid(picInfo);
    vsRedr->setObjectName(QStringLiteral("vsRedr"));

    picList = new QFrame(client);
    picList->setObjectName(QStringLiteral("picList"));
    picList->setFrameShape(QFrame::StyledPanel);
    picList->resize(100, TwipsToPixels(1410));
    vsRedrInfo = new PlatformGrid(picList);
    vsRedrInfo->setObjectName(QStringLiteral("vsRedrInfo"));
    // Clicks on the header row or during a hand-over are ignored; a data row makes that reader
    // current.
    connect(vsRedrInfo, &PlatformGrid::CellClicked, this, [this](int row, int) {
        if (!m_blnHanding && row >= 1) vsRedrInfo_Click();
    });

    picOtherInfo = new QFrame(client);
    picOtherInfo->setObjectName(QStringLiteral("picOtherInfo"));
    picOtherInfo->setFrameShape(QFrame::StyledPanel);
    tbsRedrInfo = new QTabBar(picOtherInfo);
    tbsRedrInfo->setObjectName(QStringLiteral("tbsRedrInfo"));
    tbsRedrInfo->setExpanding(false);
    tbsRedrInfo->setUsesScrollButtons(true);
    tbsRedrInfo->installEventFilter(this);
    // subInitTabs and SelectTab block this signal and call tbsRedrInfo_Click themselves, so each
    // page change loads its page once.
    connect(tbsRedrInfo, &QTabBar::currentChanged, this, [this] { tbsRedrInfo_Click(); });

    vsInfo = new PlatformGrid(picOtherInfo);
    vsInfo->setObjectName(QStringLiteral("vsInfo"));
    vsInfo->installEventFilter(this);
    vsInfo->SetSortOnHeaderClick(true);
    connect(vsInfo, &PlatformGrid::CellClicked, this, &frmRedrInfo::vsInfo_Click);

    fraDate = new QFrame(picOtherInfo);
    fraDate->setObjectName(QStringLiteral("fraDate"));
    cboLend = new QComboBox(fraDate);
    cboLend->setObjectName(QStringLiteral("cboLend"));
    dtpFrom = new QDateEdit(fraDate);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    lblTo = new QLabel(QStringLiteral("至"), fraDate);
    dtpTo = new QDateEdit(fraDate);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit* d : {dtpFrom, dtpTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    cmdRefresh = new QPushButton(QStringLiteral("刷新"), fraDate);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdRefresh->setToolTip(QStringLiteral("刷新"));
    cmdBak = new QPushButton(QStringLiteral("备份历史"), fraDate);
    cmdBak->setObjectName(QStringLiteral("cmdBak"));
    cmdBak->setToolTip(QStringLiteral("查看借阅历史备份数据"));
    // The controls sit side by side, each at x, which advances by its width plus a gap. x ends at
    // 454, where cmdBak starts, and the frame is 454 + 94 = 548 pixels wide.
    int x = 0;
    const int h = 24;
    cboLend->setGeometry(x, 2, 120, h);
    x += 126;
    dtpFrom->setGeometry(x, 2, 110, h);
    x += 114;
    lblTo->setGeometry(x, 2, 18, h);
    x += 20;
    dtpTo->setGeometry(x, 2, 110, h);
    x += 118;
    cmdRefresh->setGeometry(x, 2, 70, h);
    x += 76;
    cmdBak->setGeometry(x, 2, 90, h);
    fraDate->resize(x + 94, h + 4);
    // Shown only for the lending-history and credit pages, by subApplyDateBar.
    fraDate->hide();
    connect(cmdRefresh, &QPushButton::clicked, this, &frmRedrInfo::cmdRefresh_Click);
    connect(cmdBak, &QPushButton::clicked, this, &frmRedrInfo::cmdBak_Click);

    // The column chooser: item 0 is the design-time item, always hidden.
    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    auto* item0 = mnuPopup->addAction(QString());
    item0->setObjectName(QStringLiteral("mnuItem_0"));
    item0->setVisible(false);
    mnuItem.append(item0);

    for (PlatformGrid* g : {vsInfo, vsRedrInfo}) {
        // A top-left click turns sorting off before the chooser opens, so that click does not
        // sort; subShowColMenu turns it on again. Any other header click on vsInfo turns sorting
        // back on.
        connect(g, &PlatformGrid::MouseDown, this, [this, g](Qt::MouseButton, int row, int col) {
            if (row == 0 && col == 0) {
                // The top-left cell opens the chooser and never sorts.
                if (g == vsInfo) vsInfo->SetSortOnHeaderClick(false);
                subShowColMenu(g, QCursor::pos());
            } else if (g == vsInfo && row == 0) {
                vsInfo->SetSortOnHeaderClick(true);
            }
        });
    }

    subInitRedrGrid();
    subInitRedrList();
    subLayout();
}

// The header grid is 10×7: labels at rows 1, 3, 5 and columns 1, 4, 7, and subWriteHeader's values
// right of them at columns 2, 5, 8. Rows 0, 2, 4, 6 are spacers sized by subSizeRedrGrid.
// labels[1][2] goes to row 3, column 7.
void frmRedrInfo::subInitRedrGrid() {
    vsRedr->SetRedraw(false);
    vsRedr->SetFixedRows(0);
    vsRedr->SetFixedCols(0);
    vsRedr->SetCols(10);
    vsRedr->SetRows(7);
    vsRedr->setShowGrid(false);
    vsRedr->horizontalHeader()->hide();
    vsRedr->verticalHeader()->hide();
    vsRedr->verticalHeader()->setMinimumSectionSize(1);
    vsRedr->SetHighLight(0);
    vsRedr->SetFocusRect(0);
    vsRedr->SetScrollBars(0);
    vsRedr->setFrameShape(QFrame::NoFrame);
    QPalette pal = vsRedr->palette();
    // The grid's paper takes the window colour, so the header reads as part of the form.
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    vsRedr->setPalette(pal);
    const char* labels[3][3] = {{"条 码 号：", "姓    名：", "借阅等级："},
                                {"证 件 号：", "读者类型：", "系    别："},
                                {"身份证号：", "单    位：", "年 级 组："}};
    // Three lines of labels in the header's height: the rows keep to one
    // line of text.
    for (int row : {1, 3, 5}) vsRedr->SetRowHeight(row, TwipsToPixels(270));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) vsRedr->SetTextMatrix(1 + 2 * i, 1 + 3 * j, QString::fromUtf8(labels[i][j]));
    vsRedr->SetRedraw(true);
    subSizeRedrGrid();
}

// Column 0 is a narrow unlabelled column, 1..10 carry the captions, and 11 (hidden) holds the
// reader's type code. RedrListRow fills this same layout, and vsRedrInfo_Click reads the barcode
// from column 1 and the cert id from column 2.
void frmRedrInfo::subInitRedrList() {
    vsRedrInfo->SetRedraw(false);
    vsRedrInfo->SetFixedRows(1);
    vsRedrInfo->SetFixedCols(0);
    vsRedrInfo->SetCols(12);
    vsRedrInfo->SetRows(1);
    vsRedrInfo->ClearAll();
    const QStringList captions = {"条码号", "证件号", "姓名", "身份证号", "读者类型", "单位",
                                  "借阅等级", "专业职业", "年级组", "系别"};
    for (int c = 0; c < captions.size(); ++c) vsRedrInfo->SetTextMatrix(0, c + 1, captions[c]);
    vsRedrInfo->SetColWidthTwips(0, 300);
    vsRedrInfo->SetColHidden(11, true);
    vsRedrInfo->SetRowHeight(0, TwipsToPixels(300));
    QFont f = vsRedrInfo->font();
    f.setPointSizeF(10.5);
    vsRedrInfo->setFont(f);
    vsRedrInfo->SetSelectionByRow(true);
    // The area beyond the cells takes the window's grey; the cells, column 0
    // included, stay white (the palette's base would paint them grey too).
    QPalette pal = vsRedrInfo->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    vsRedrInfo->setPalette(pal);
    vsRedrInfo->SetBackColor(kWhite);
    vsRedrInfo->SetRedraw(true);
}

// Each tab's data is its key, read back by SelectedKey; the first page shown is the sixth.
void frmRedrInfo::subInitTabs() {
    const QSignalBlocker block(tbsRedrInfo);
    while (tbsRedrInfo->count() > 0) tbsRedrInfo->removeTab(0);
    for (const RedrTab& t : RedrTabs()) {
        const int i = tbsRedrInfo->addTab(QString::fromUtf8(t.caption));
        tbsRedrInfo->setTabData(i, QString::fromUtf8(t.key));
    }
    SelectTab(6);
}

void frmRedrInfo::SelectTab(int position) {
    // Positions count from 1; one outside the tabs does nothing, not even a page load.
    if (position < 1 || position > tbsRedrInfo->count()) return;
    {
        // The dispatch runs once, also when the tab is selected already.
        const QSignalBlocker block(tbsRedrInfo);
        tbsRedrInfo->setCurrentIndex(position - 1);
    }
    tbsRedrInfo_Click();
}

PlatformGrid* frmRedrInfo::PopupGrid() const { return m_objPopupGrid.data(); }

// Empty while the bar has no tabs.
QString frmRedrInfo::SelectedKey() const {
    const int i = tbsRedrInfo->currentIndex();
    return i < 0 ? QString() : tbsRedrInfo->tabData(i).toString();
}

// ---------------------------------------------------------------- the reader

void frmRedrInfo::pInitialize() {
    // Order matters: the page is loaded for the current reader before subInitForm reads that
    // reader. An unload inside subInitForm ends the preparation at once.
    m_blnUnloading = false;  // a window that was closed and is prepared again
    try {
        LIB_CenterForm(this, 0);
        subInitRedrGrid();
        subInitRedrList();
        subInitTabs();
        subInitForm();
        if (m_blnUnloading) return;
        txtQuery->clear();
        {
            // Blocked so clearing and refilling the combo does not fire its change handler; the
            // same reset is done by hand below. The item order must match the kind switch in
            // txtQuery_Enter.
            const QSignalBlocker block(cboQuery);
            cboQuery->clear();
            cboQuery->addItems({g_strCertCaption[0], g_strRedrCaption[0], g_strRedrCaption[3], g_strRedrCaption[4],
                                g_strRedrCaption[33]});
            cboQuery->setCurrentIndex(0);
        }
        m_strLastQuery.clear();
        m_strSearchText.clear();
        lRedrSearch = 0;
        m_blnUnloading = false;
        LIB_SetStdFont(vsInfo);
        subEnableGeneral();
    } catch (...) {
    }
}

// Picks the same card readReaders does; a reader with no row gives empty fields and 0, which is
// not a failure.
int frmRedrInfo::intReadReader(const QString& certId, QStringList& fields) {
    fields.clear();
    SelectResult r;
    const QString sql = readerSelect(QStringLiteral("reader.cert_id = ") + LIB_SqlQuote(certId),
                                     QStringLiteral("reader_cert.cert_flag DESC, reader_cert.oper_date DESC"));
    if (LIB_DB_SelectData(sql, r) < 0) return -1;
    if (r.RecordCount() > 0) fields = recordTexts(r, 2);
    return 0;
}

// Always twelve cells in the list's column layout. Cell 4 is the masked identity number, cell 10
// the department's name looked up from field 9, and cell 0 stays empty.
QStringList frmRedrInfo::RedrListRow(const QStringList& fields) {
    QStringList row(12);
    if (fields.size() < kReaderFields) return row;  // the reader has no row: an empty line
    for (int i = 1; i <= 11; ++i) row[i] = fields[i - 1];
    row[4] = RedrMaskIdCard(fields[3]);
    row[10] = GetDepartmentName(fields[9]);
    return row;
}

// "A123-" is a union card with id "A123"; "A123" (no dash) and "A123-X" (text after the dash) are
// not.
bool frmRedrInfo::blnUnionCard(const QString& code02, QString* cardId) {
    // This library keeps no union-card code of its own, so the card id must
    // be followed by a "-" with nothing after it.
    const int dash = code02.indexOf(QLatin1Char('-'));
    if (code02.isEmpty() || dash < 0 || !code02.mid(dash + 1).isEmpty()) return false;
    if (cardId) *cardId = code02.left(dash);
    return true;
}

// The current row moves to the last row added; redraw stays off while rows are added and widened.
void frmRedrInfo::subAppendListRows(const QVector<QStringList>& rows) {
    if (rows.isEmpty()) return;
    vsRedrInfo->SetRedraw(false);
    vsRedrInfo->AddRows(rows);
    vsRedrInfo->SetRow(vsRedrInfo->Rows() - 1);
    KeepValuesWhole(vsRedrInfo);
    vsRedrInfo->SetRedraw(true);
}

// Missing fields give empty cells; the department lookup is skipped when there are no fields at
// all.
void frmRedrInfo::subWriteHeader(const QStringList& fields) {
    auto f = [&fields](int i) { return i < fields.size() ? fields[i] : QString(); };
    vsRedr->SetRedraw(false);
    vsRedr->SetTextMatrix(1, 2, f(0));
    vsRedr->SetTextMatrix(1, 5, f(2));
    vsRedr->SetTextMatrix(1, 8, f(6));
    vsRedr->SetTextMatrix(3, 2, f(1));
    vsRedr->SetTextMatrix(3, 5, f(4));
    vsRedr->SetTextMatrix(3, 8, fields.isEmpty() ? QString() : GetDepartmentName(f(9)));
    vsRedr->SetTextMatrix(5, 2, RedrMaskIdCard(f(3)));
    vsRedr->SetTextMatrix(5, 5, f(5));
    vsRedr->SetTextMatrix(5, 8, f(8));
    // The first value column may need more than its share now.
    subSizeRedrGrid();
    vsRedr->SetRedraw(true);
}

// Nothing happens without a current reader. On a failed read the error is shown, m_blnUnloading
// set and the window unloaded, so callers must check the flag before touching the window again.
void frmRedrInfo::subInitForm() {
    if (g_strRedrCertId.isEmpty()) return;
    QStringList fields;
    if (intReadReader(g_strRedrCertId, fields) < 0) {
        LIB_ShowDBError();
        m_blnUnloading = true;
        QWidget* self = this;
        LIB_UnloadForm(self);
        return;
    }
    try {
        // lRedrSearch 2 comes from a click on a list row, which is already listed; 1 wants the
        // list row only.
        if (lRedrSearch != 2) subAppendListRows({RedrListRow(fields)});
        if (lRedrSearch == 1) return;
        subWriteHeader(fields);
        imgRedr->setPixmap(style()->standardPixmap(QStyle::SP_DirHomeIcon));
        m_blnGeneral = false;
        QString cardId;
        // Field 11 is code02; only a reader whose code02 passes blnUnionCard enables the General
        // key.
        if (fields.size() >= kReaderFields && blnUnionCard(fields[11], &cardId)) {
            m_blnGeneral = true;
            // The union-card window takes the card id now and shows it on
            // the key "General".
            if (QWidget* w = LoadRegisteredWindow(QStringLiteral("frmGeneralInfo"), parentWidget()))
                SetWindowValue(w, "G_Cert_id", cardId);
        }
        subEnableGeneral();
    } catch (...) {
        LIB_ShowDBError();
    }
}

void frmRedrInfo::subEnableGeneral() {
    if (zvCommand* c = tbStandard->Command(QStringLiteral("General"))) c->SetEnabled(m_blnGeneral);
}

void frmRedrInfo::frmRedrInfoSet(const QString& certid, const QString& barcode, const SelectResult& varSearch) {
    // A second hand-over while a list is being handed over would interleave
    // two lists: it waits for the first to finish.
    if (m_blnHanding) return;
    // The current reader changes here only for lRedrSearch 0 or 2; for 1 the globals are set
    // reader by reader while the list is filled.
    if (lRedrSearch == 0 || lRedrSearch == 2) {
        g_strRedrCertId = certid;
        g_strRedrBarcode = barcode;
        subInitForm();
        if (m_blnUnloading) return;
        SelectTab(6);
    } else if (lRedrSearch == 1) {
        subShowListMode(varSearch);
    }
}

void frmRedrInfo::subSetHandingOver(bool on) {
    m_blnHanding = on;
    // While a list is handed over, nothing the worker clicks may start
    // another lookup or load; closing stays possible.
    tbStandard->setEnabled(!on);
    txtQuery->setEnabled(!on);
    cboQuery->setEnabled(!on);
    tbsRedrInfo->setEnabled(!on);
    fraDate->setEnabled(!on);
}

void frmRedrInfo::subShowListMode(const SelectResult& varSearch) {
    // processEvents below can run a close that destroys the window, so every return after it
    // checks this pointer first.
    QPointer<frmRedrInfo> self(this);
    QStringList ids;
    for (int row = 2; row < varSearch.RecordCount() + 2; ++row) ids << varSearch.text(0, row);
    // One select for the whole list: a reader by reader query would make a
    // long list wait on the server once per reader.
    QHash<QString, QStringList> found;
    // A failure is reported before any row is added or the hand-over starts.
    if (readReaders(ids, found) < 0) {
        LIB_ShowDBError();
        m_blnUnloading = true;
        QWidget* w = this;
        LIB_UnloadForm(w);
        return;
    }
    subSetHandingOver(true);
    QVector<QStringList> pending;
    QElapsedTimer sinceEvents;
    for (int k = 0; k < ids.size(); ++k) {
        // Events are let through for the first reader and then at most once per m_msEventInterval
        // ms, and the rows gathered so far are added in that one batch. With 200 ms, rows build up
        // for 200 ms and go in together; an interval of 0 or less flushes and yields on every
        // reader.
        if (k == 0 || m_msEventInterval <= 0 || sinceEvents.elapsed() >= m_msEventInterval) {
            subAppendListRows(pending);
            pending.clear();
            QCoreApplication::processEvents();
            if (!self) return;
            sinceEvents.start();
        }
        // Set by closeEvent during processEvents; the hand-over stops here and the window is
        // unloaded.
        if (m_blnUnloading) {
            QWidget* w = this;
            LIB_UnloadForm(w);
            return;
        }
        g_strRedrCertId = ids[k];
        // An id with no reader row still gets a line, an empty one, so list and result keep the
        // same length.
        pending.append(RedrListRow(found.value(ids[k])));
    }
    subAppendListRows(pending);
    subSetHandingOver(false);
    // Afterwards the first listed reader is made current, which fills the header and the pages
    // through vsRedrInfo_Click.
    if (vsRedrInfo->Rows() < 2) return;
    vsRedrInfo->SetCurrentCell(1, 0);
    vsRedrInfo_Click();
}

void frmRedrInfo::vsRedrInfo_Click() {
    if (m_blnHanding || vsRedrInfo->Rows() < 2) return;
    const int row = vsRedrInfo->Row();
    if (row < 1) return;
    // The list keeps the barcode in column 1 and the cert id in column 2.
    g_strRedrCertId = vsRedrInfo->TextMatrix(row, 2);
    g_strRedrBarcode = vsRedrInfo->TextMatrix(row, 1);
    // Header and pages only: the row is already in the list. m_varInfo is passed but not read on
    // this path.
    lRedrSearch = 2;
    frmRedrInfoSet(g_strRedrCertId, g_strRedrBarcode, m_varInfo);
}

// ---------------------------------------------------------------- lookups

bool frmRedrInfo::txtQuery_Enter() {
    // Returns false only for an empty box, which eventFilter uses to leave that Enter to the box
    // itself.
    QString code = LIB_Trim(txtQuery->text());
    txtQuery->setText(code);
    if (code.isEmpty()) {
        txtQuery->setFocus();
        return false;
    }
    QPointer<frmRedrInfo> self(this);
    RedrPointer(true);
    lRedrSearch = 0;
    const int kind = cboQuery->currentIndex();
    // Only a barcode lookup (kind 0) is resolved: by ResolveRedrCode for query types "1", "3" and
    // "4", then by the bar-read rule when one is in use.
    if (kind <= 0) {
        if (g_strQrType == QLatin1String("1") || g_strQrType == QLatin1String("3") ||
            g_strQrType == QLatin1String("4")) {
            code = ResolveRedrCode(code, *inetGeneral);
            // ResolveRedrCode can run events, so the window may be gone on return.
            if (!self) return true;
            if (code.isEmpty()) {
                // The worker has been told why the code gave no card.
                RedrPointer(false);
                txtQuery->setFocus();
                return true;
            }
        }
        if (g_intBarReadRuleUsed == 1) code = ApplyBarReadRule(code);
        RedrPointer(false);
        if (code.isEmpty()) {
            txtQuery->setFocus();
            return true;
        }
    }
    code = code.toUpper();
    txtQuery->setText(code);
    switch (kind) {
        case 1: SeekRedrByCertId(code, this, QString()); break;
        case 2: SeekRedrByIdCard(code, this, QString()); break;
        case 3: SeekRedrByName(code, this, QString()); break;
        case 4: SeekRedrByCode06(code, this, QString()); break;
        default: SeekRedrByBarcode(code, this, QString()); break;
    }
    RedrPointer(false);
    // A window closed while a list was handed over is left alone.
    if (!self || m_blnUnloading) return true;
    // Kept so cmdRedrQuery_Click can tell whether the search dialog was opened for the same text.
    m_strLastQuery = txtQuery->text();
    // The next scan or typing replaces the text.
    txtQuery->selectAll();
    txtQuery->setFocus();
    return true;
}

void frmRedrInfo::cmdRedrQuery_Click() {
    if (m_blnHanding) return;
    if (g_intRedrSearchLoaded == 1) {
        // The dialog keeps its conditions and results only when it opens
        // again for the same text as the last lookup from the box.
        m_strSearchText = txtQuery->text();
        // A different or empty text unloads the kept search dialog, so it opens fresh.
        if (!(m_strSearchText == m_strLastQuery && !m_strSearchText.isEmpty())) {
            if (QWidget* old = LoadedWindow(QStringLiteral("frmRedrSearch"))) LIB_UnloadWidget(old);
        }
    }
    QPointer<frmRedrSearch> search =
        qobject_cast<frmRedrSearch*>(LoadRegisteredWindow(QStringLiteral("frmRedrSearch"), this));
    if (!search) {
        LIB_ShowMsg(kMsgNotAvailable);
        return;
    }
    search->idxCbo = cboQuery->currentIndex();
    search->txtCbo = txtQuery->text();
    search->Form_Load();  // a kept dialog is loaded already and stays as it was
    search->exec();
    if (!search || !search->m_blnIfSelect) return;
    QPointer<frmRedrInfo> self(this);
    g_strRedrCertId = search->m_strRedrID;
    g_strRedrBarcode = search->m_strRedrBarcode;
    // The list is emptied to its header row; lRedrSearch 0 then adds the chosen reader as its only
    // row and fills the header.
    vsRedrInfo->SetRows(1);
    lRedrSearch = 0;
    subInitForm();
    if (!self || m_blnUnloading) return;
    RedrPointer(true);
    SelectTab(6);
    RedrPointer(false);
}

// ---------------------------------------------------------------- toolbar

void frmRedrInfo::tbStandard_ButtonClick(zvCommand* button) {
    // Ignored during a hand-over, although the bar is disabled then as well.
    if (!button || m_blnHanding) return;
    const QString key = button->Key();
    if (key == QLatin1String("Search")) {
        lRedrSearch = 0;
        // Empty box: the search dialog; otherwise the same lookup as Enter.
        if (LIB_Trim(txtQuery->text()).isEmpty()) cmdRedrQuery_Click();
        else txtQuery_Enter();
    } else if (key == QLatin1String("General")) {
        QWidget* w = LoadRegisteredWindow(QStringLiteral("frmGeneralInfo"), parentWidget());
        if (!w) {
            LIB_ShowMsg(kMsgNotAvailable);
            return;
        }
        // The card id was handed over by subInitForm; a dialog runs with exec, any other window is
        // shown application-modal.
        if (auto* d = qobject_cast<QDialog*>(w)) {
            d->exec();
        } else {
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
        }
    } else if (key == QLatin1String("Print")) {
        subPrintPage();
    }
}

void frmRedrInfo::cmdRefresh_Click() {
    if (m_blnHanding) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The date bar is shown only on these two pages, so a refresh reloads the credit list or
    // otherwise the lending history.
    subRunLoader(SelectedKey() == QLatin1String("Credit") ? QStringLiteral("Credit")
                                                          : QStringLiteral("LendHistoryInfo"));
    QApplication::restoreOverrideCursor();
}

void frmRedrInfo::cmdBak_Click() {
    // The backup is loaded once per reader. tbsRedrInfo_Click clears m_strBakCertId on each page
    // load, so the backup can be asked again after the page is shown anew.
    if (m_blnHanding || g_strRedrCertId == m_strBakCertId) return;
    m_strBakCertId = g_strRedrCertId;
    subRunLoader(kRedrLoaderLendHistBak);
}

void frmRedrInfo::subInsertKey() {
    // Insert means something only on the lending-history page.
    if (m_blnHanding || SelectedKey() != QLatin1String("LendHistoryInfo")) return;
    cmdBak_Click();
}

QString frmRedrInfo::TabToolTip() const {
    const QString key = SelectedKey();
    if (key == QLatin1String("LendHistoryInfo")) return QStringLiteral("按 Insert 键可显示借阅历史备份表中的借阅历史记录");
    if (key == QLatin1String("Credit"))
        return QStringLiteral("默认显示最近2年的积分明细记录；按“刷新”按钮按指定时间段查看");
    return QString();
}

QString frmRedrInfo::RefreshToolTip() const {
    return SelectedKey() == QLatin1String("Credit") ? QStringLiteral("刷新显示指定时间段积分明细")
                                                    : QStringLiteral("刷新显示指定时间段借阅历史");
}

// ---------------------------------------------------------------- the pages

void frmRedrInfo::subInitInfoGrid(const QString& key) {
    const QStringList captions = RedrInfoCaptions(key);
    vsInfo->SetRedraw(false);
    // The page starts from its header row alone, so a loader's rows begin at row 1.
    vsInfo->SetRows(1);
    vsInfo->SetFixedRows(1);
    vsInfo->SetFixedCols(0);
    // One column per caption plus column 0 for the row count and the marks: "CertInfo" has nine
    // captions, so the grid has ten columns.
    vsInfo->SetCols(captions.size() + 1);
    vsInfo->ClearAll();
    vsInfo->SetColWidthTwips(0, 600);
    vsInfo->SetColHidden(0, false);
    for (int c = 1; c <= captions.size(); ++c) {
        vsInfo->SetTextMatrix(0, c, captions[c - 1]);
        vsInfo->SetColWidthTwips(c, 1800);
        vsInfo->SetColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        vsInfo->SetColHidden(c, false);
    }
    KeepDateTimesWhole(vsInfo, vsInfo->font());
    vsInfo->SetRowHeight(0, TwipsToPixels(300));
    QPalette pal = vsInfo->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    pal.setColor(QPalette::Text, Qt::black);
    vsInfo->setPalette(pal);
    // Unmarked cells are white, column 0 as well: a row mark toggles the
    // row-number cell between pink and white.
    vsInfo->SetBackColor(kWhite);
    vsInfo->SetRedraw(true);
}

void frmRedrInfo::subApplyDateBar(const QString& key) {
    const bool history = key == QLatin1String("LendHistoryInfo");
    const bool credit = key == QLatin1String("Credit");
    if (history || credit) {
        cboLend->clear();
        if (history) cboLend->addItems({QStringLiteral("借阅时间范围"), QStringLiteral("还书时间范围")});
        else cboLend->addItem(QStringLiteral("时间范围"));
        cboLend->setCurrentIndex(0);
        // The end date is the date part of system value 1. The start goes 730 days back for
        // credits (the two years of the tab's tool tip) or 1826 days (5 × 365 + 1) for the lending
        // history.
        const QDate to = QDate::fromString(LIB_GetSysValue(1).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        dtpTo->setDate(to);
        dtpFrom->setDate(to.addDays(history ? -1826 : -730));
        cmdBak->setVisible(history);
        fraDate->show();
    } else {
        fraDate->hide();
    }
    subPlacePage();
    vsInfo->raise();
}

void frmRedrInfo::subPlacePage() {
    auto px = [](int twips) { return TwipsToPixels(twips); };
    const int stripTop = tbsRedrInfo->y() + tbsRedrInfo->height();
    const int stripWidth = picOtherInfo->width() - px(60);
    const int clientHeight = picOtherInfo->height() - stripTop - px(30);
    // isVisibleTo answers for the frame itself even while the window is not yet shown, so the page
    // is placed right from the first layout.
    if (fraDate->isVisibleTo(picOtherInfo)) {
        fraDate->move(px(75), stripTop + px(15));
        vsInfo->setGeometry(px(75), fraDate->y() + fraDate->height() + px(90), std::max(0, stripWidth - px(180)),
                            std::max(0, clientHeight - fraDate->height() - px(210)));
    } else {
        vsInfo->setGeometry(px(75), stripTop + px(90), std::max(0, stripWidth - px(180)),
                            std::max(0, clientHeight - px(120)));
    }
}

void frmRedrInfo::subRunLoader(const QString& key) {
    auto it = loaders().constFind(key);
    if (it != loaders().cend()) {
        // A copy is taken because a loader may register others, which can change the table under
        // the iterator.
        const RedrInfoLoader loader = it.value();  // a loader may register others
        loader(*this);
    } else if (key == QLatin1String("CertLost")) {
        subShowCertLost();
    } else if (key == QLatin1String("CertInfo")) {
        subShowCertInfo();
    }
    // Whatever the page lists, its codes, numbers, dates and amounts show
    // whole; titles, authors, addresses and remarks keep the page's width
    // and show whole as tool tips.
    KeepValuesWhole(vsInfo);
}

void frmRedrInfo::tbsRedrInfo_Click() {
    if (m_blnHanding) return;
    const QString key = SelectedKey();
    subInitInfoGrid(key);
    subApplyDateBar(key);
    tbsRedrInfo->setToolTip(TabToolTip());
    cmdRefresh->setToolTip(RefreshToolTip());
    // Without a reader the page shows only its captions and an empty count cell.
    if (g_strRedrCertId.isEmpty()) {
        vsInfo->SetCurrentCell(0, 0);
        vsInfo->SetTextMatrix(0, 0, QString());
        return;
    }
    m_strBakCertId.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    subRunLoader(key);
    vsInfo->SetCurrentCell(0, 0);
    // The count cell shows the data rows: a page of three records has four rows and shows "3".
    const int dataRows = vsInfo->Rows() - 1;
    vsInfo->SetTextMatrix(0, 0, dataRows > 0 ? QString::number(dataRows) : QString());
    if (dataRows > 0) {
        for (int r = 1; r < vsInfo->Rows(); ++r)
            for (int c = 1; c < vsInfo->Cols(); ++c) vsInfo->SetCellAlignment(r, c, Qt::AlignLeft | Qt::AlignVCenter);
    }
    tbsRedrInfo->update();
    QApplication::restoreOverrideCursor();
}

void frmRedrInfo::vsInfo_Click(int row, int col) {
    // Only column-0 cells of data rows toggle; a second click removes the mark.
    if (col != 0 || row < 1 || row >= vsInfo->Rows()) return;
    const QColor now = vsInfo->CellBackColor(row, 0);
    vsInfo->SetCellBackColor(row, 0, now == kMarkColor ? kWhite : kMarkColor);
}

// The result stays in m_varInfo for the page's later use. The count comes back, or -1 after a
// reported failure with no row added. Each record's cells come from rowOf.
int frmRedrInfo::intFillPage(const QString& sql, const std::function<QStringList(int row)>& rowOf) {
    g_strSql = sql;
    if (LIB_DB_SelectData(g_strSql, m_varInfo) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    QVector<QStringList> rows;
    rows.reserve(m_varInfo.RecordCount());
    for (int row = 2; row < m_varInfo.RecordCount() + 2; ++row) rows.append(rowOf(row));
    vsInfo->SetRedraw(false);
    vsInfo->AddRows(rows);
    vsInfo->SetRedraw(true);
    return m_varInfo.RecordCount();
}

void frmRedrInfo::subShowCertLost() {
    const SelectResult& r = m_varInfo;
    try {
        intFillPage(QStringLiteral("SELECT cert_loss.redr_cert_id, cert_loss.lose_date, cert_loss.solv_date, "
                                   "cert_loss.cert_lose_flag, cert_loss.resp_wkr, cert_loss.remark "
                                   "FROM cert_loss, reader_cert WHERE cert_loss.redr_cert_id = reader_cert.redr_cert_id "
                                   "AND reader_cert.cert_id = ") +
                        LIB_SqlQuote(g_strRedrCertId) + QStringLiteral(" ORDER BY cert_loss.lose_date DESC"),
                    [&r](int row) -> QStringList {
                        // "否": the card is still reported lost.
                        return {QString(), r.text(0, row), RedrDateText(r.text(1, row)), RedrDateText(r.text(2, row)),
                                r.text(3, row) == QLatin1String("1") ? QStringLiteral("否") : QStringLiteral("是"),
                                r.text(4, row), r.text(5, row)};
                    });
    } catch (...) {
        vsInfo->SetRedraw(true);
        LIB_ShowDBError();
    }
}

void frmRedrInfo::subShowCertInfo() {
    const SelectResult& r = m_varInfo;
    try {
        const int records = intFillPage(
            QStringLiteral("SELECT reader_cert.redr_cert_id, reader_cert.cert_flag, reader_cert.oper_Date, "
                           "reader_cert.bgn_date, reader_cert.end_date, reader_cert.charge, reader.deposit, "
                           "reader.obligate, reader_cert.resp_wkr FROM reader_cert, reader "
                           "WHERE reader_cert.cert_id = reader.cert_id AND reader_cert.cert_id = ") +
                LIB_SqlQuote(g_strRedrCertId) + QStringLiteral(" ORDER BY reader_cert.oper_date DESC"),
            [&r](int row) -> QStringList {
                return {QString(), r.text(0, row), RedrCertStateText(r.text(1, row)), r.text(2, row), r.text(3, row),
                        r.text(4, row), RedrMoneyShort(r.text(5, row)), RedrMoneyShort(r.text(6, row)),
                        RedrMoneyShort(r.text(7, row)), r.text(8, row)};
            });
        // Cancelled cards red, lost and suspended ones dark blue.
        const int last = vsInfo->Cols() - 1;
        // Record k sits at grid row k and result row k + 1, because the page started with its
        // header row alone. After a failed fill, records is -1 and nothing is coloured.
        for (int k = 1; k <= records; ++k) {
            const QString flag = r.text(1, k + 1);
            if (flag == QLatin1String("0")) vsInfo->SetRangeForeColor(k, 1, k, last, QColor(255, 0, 0));
            else if (flag == QLatin1String("2") || flag == QLatin1String("3"))
                vsInfo->SetRangeForeColor(k, 1, k, last, QColor(0, 0, 128));
        }
    } catch (...) {
        vsInfo->SetRedraw(true);
    }
}

// ---------------------------------------------------------------- printing

void frmRedrInfo::subPrintPage() {
    // A page with only its header row prints nothing.
    if (vsInfo->Rows() <= 1) return;
    if (!IsWindowRegistered(QStringLiteral("frmFlexPrint"))) {
        LIB_ShowMsg(kMsgNotAvailable);
        return;
    }
    QList<int> printed;
    // A return of 1 prints every data row; otherwise only the marked rows, and nothing when none
    // is marked. With rows 2 and 5 marked, they become print rows 1 and 2 under the captions in
    // row 0.
    if (LIB_ShowMsg(QStringLiteral("W点击确定打印全部记录，否则打印选中记录")) == 1) {
        for (int r = 1; r < vsInfo->Rows(); ++r) printed << r;
    } else {
        for (int r = 1; r < vsInfo->Rows(); ++r)
            if (vsInfo->CellBackColor(r, 0) == kMarkColor) printed << r;
        if (printed.isEmpty()) return;
    }
    g_lngPrintRows = static_cast<int>(printed.size());
    g_lngPrintCols = vsInfo->Cols() - 1;
    g_varPrintData.Redim(g_lngPrintRows, g_lngPrintCols);
    // Hidden columns print all the same; column 0 (numbers and marks) never.
    for (int c = 1; c <= g_lngPrintCols; ++c) {
        g_varPrintData.SetCell(0, c, vsInfo->TextMatrix(0, c));
        for (int i = 0; i < printed.size(); ++i) g_varPrintData.SetCell(i + 1, c, vsInfo->TextMatrix(printed[i], c));
    }
    QWidget* preview = FlexPrintPreview(this);
    if (!preview) {
        LIB_ShowMsg(kMsgNotAvailable);
        return;
    }
    SetWindowValue(preview, "m_iSimplePrint", 1);
    SetWindowValue(preview, "m_strApp", QStringLiteral("读者信息"));
    const int tab = tbsRedrInfo->currentIndex();
    FlexPrintSetInfo(preview, 0, tbsRedrInfo->tabText(tab) + QStringLiteral("清单"));
    FlexPrintSetInfo(preview, 1, QString());
    FlexPrintSetInfo(preview, 2, QString());
    FlexPrintSetInfo(preview, 3, QStringLiteral("制表日期：") + LIB_GetSysValue(1).toString());
    FlexPrintSetInfo(preview, 4, QStringLiteral("制表人：") + LIB_GetSysValue(4).toString());
    FlexPrintSetInfo(preview, 5, QString());
    FlexPrintSetInfo(preview, 6, QString());
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    FlexPrintShowModal(preview);
}

// ---------------------------------------------------------------- column chooser

void frmRedrInfo::subBuildColMenu(PlatformGrid* grid) {
    FillColumnMenu(mnuPopup, mnuItem, grid, [this](int index) { mnuItem_Click(index); });
}

void frmRedrInfo::subClearColMenu() { ClearColumnMenu(mnuPopup, mnuItem); }

void frmRedrInfo::mnuItem_Click(int index) { ChooseColumnMenuItem(mnuItem, index, m_objPopupGrid); }

int frmRedrInfo::intColByCaption(PlatformGrid* grid, const QString& caption) { return ColumnByCaption(grid, caption); }

// The chooser belongs to the grid clicked; exec blocks until the menu closes, and its items are
// rebuilt on each opening.
void frmRedrInfo::subShowColMenu(PlatformGrid* grid, const QPoint& globalPos) {
    m_objPopupGrid = grid;
    subBuildColMenu(grid);
    mnuPopup->exec(globalPos);
    subClearColMenu();
    if (grid == vsInfo) vsInfo->SetSortOnHeaderClick(true);
}

// ---------------------------------------------------------------- window events

void frmRedrInfo::closeEvent(QCloseEvent* e) {
    // Never refused; a list being handed over stops at its next turn.
    m_blnUnloading = true;
    // The search dialog is unloaded with this window so it never outlives it.
    if (QWidget* search = LoadedWindow(QStringLiteral("frmRedrSearch"))) LIB_UnloadWidget(search);
    e->accept();
}

void frmRedrInfo::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Focus goes back to the box on activation, unless a hand-over has disabled it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && txtQuery->isEnabled()) txtQuery->setFocus();
}

bool frmRedrInfo::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtQuery && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // An empty box takes the Enter as it is (nothing is looked up).
            return txtQuery_Enter();
        }
    }
    // Insert is consumed on the tab bar and the page grid whatever the page; subInsertKey acts
    // only on the lending history.
    if ((watched == tbsRedrInfo || watched == vsInfo) && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Insert) {
        subInsertKey();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void frmRedrInfo::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // A minimised window has no useful size, so the layout waits for the restore.
    if (!isMinimized()) subLayout();
}

void frmRedrInfo::subLayout() {
    QWidget* client = centralWidget();
    if (!client) return;
    const int w = client->width();
    const int h = client->height();
    auto px = [](int twips) { return TwipsToPixels(twips); };
    cboQuery->setGeometry(px(45), px(90), 110, 24);
    txtQuery->setGeometry(cboQuery->geometry().right() + 4, px(90), 160, 24);
    const int barLeft = txtQuery->geometry().right() + 6;
    // The bar is as tall as the design's 420 twips or as the style's buttons ask, whichever is
    // more.
    const int barHeight = std::max({px(480) - px(60), tbStandard->sizeHint().height(),
                                    tbStandard->ToolBarWidget()->sizeHint().height()});
    tbStandard->setGeometry(barLeft, px(45), std::max(0, w - barLeft - px(45)), barHeight);
    // The header goes below the toolbar where the style's buttons are taller
    // than the design's.
    const int infoTop = std::max(px(480), px(45) + barHeight + px(30));
    picInfo->setGeometry(px(75), infoTop, std::max(0, w - px(150)), picInfo->height());
    vsRedr->setGeometry(imgRedr->width() + px(45), 0, std::max(0, picInfo->width() - imgRedr->width() - px(45)),
                        picInfo->height());
    picList->setGeometry(px(75), picInfo->geometry().bottom() + 1 + px(60), std::max(0, w - px(150)),
                         picList->height());
    vsRedrInfo->setGeometry(px(30), px(30), std::max(0, picList->width() - px(60)),
                            std::max(0, picList->height() - px(60)));
    const int listBottom = picList->geometry().bottom() + 1;
    picOtherInfo->setGeometry(px(75), listBottom + px(60), std::max(0, w - px(150)),
                              std::max(0, h - listBottom - px(120)));
    tbsRedrInfo->setGeometry(px(30), px(30), std::max(0, picOtherInfo->width() - px(60)),
                             tbsRedrInfo->sizeHint().height());
    subPlacePage();
    subSizeRedrGrid();
}

void frmRedrInfo::subSizeRedrGrid() {
    const int cols = vsRedr->Cols();
    const int gridTwips = PixelsToTwips(vsRedr->width());
    // Columns 0, 3, 6 and 9 get 200 twips and 1, 4, 7 get 1000. The three value columns share the
    // rest: a grid of 10150 twips gives (10150 − 4150) / 3 = 2000 each.
    const int share = std::max(0, static_cast<int>(std::lround((gridTwips - 3600 - 400 - 150) / 3.0)));
    // The first value column holds the card, the cert id and the masked
    // identity card: on a narrow window it keeps the width they need and
    // the other two share what is left (their names and departments cut
    // first, as free text).
    const int idNeed = cols > 2 ? PixelsToTwips(vsRedr->MaxTextColWidth(2) + 4) : 0;
    const int first = std::max(share, idNeed);
    // If the first value column needs 2600 of those 6000 twips, the other two get (6000 − 2600) /
    // 2 = 1700 each.
    const int rest = first == share ? share : std::max(0, (gridTwips - 3600 - 400 - 150 - first) / 2);
    for (int c = 1; c <= cols; ++c) {
        if ((c - 1) % 3 != 0) continue;
        vsRedr->SetColWidthTwips(c - 1, 200);
        if (c + 1 < cols) vsRedr->SetColWidthTwips(c, 1000);
        if (c + 2 < cols) vsRedr->SetColWidthTwips(c + 1, c == 1 ? first : rest);
    }
    const int row1 = PixelsToTwips(vsRedr->RowHeight(1));
    const int gridHeight = PixelsToTwips(vsRedr->height());
    vsRedr->SetRowHeight(0, TwipsToPixels(200));
    vsRedr->SetRowHeight(6, TwipsToPixels(200));
    // The two inner spacer rows split the height left: a 1425-twip grid with 270-twip label rows
    // gives (1425 − 600 − 540) / 2 = 142.5, rounded to 143.
    const int spacer = std::max(0, static_cast<int>(std::lround((gridHeight - 600 - 2 * row1) / 2.0)));
    vsRedr->SetRowHeight(2, TwipsToPixels(spacer));
    vsRedr->SetRowHeight(4, TwipsToPixels(spacer));
}
