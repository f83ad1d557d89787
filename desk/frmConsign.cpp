#include "frmConsign.h"

#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>

#include "CommandRegistry.h"
#include "LibEnv.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "CurrentReader.h"
#include "GridCaptions.h"
#include "PlatformGrid.h"
#include "PortraitBox.h"
#include "basHoldWindow.h"
#include "frmAdmAuth.h"
#include "inet.h"
#include "settings.h"
#include "TwipsLayout.h"
#include "units.h"
#include "zvCommandBar.h"

int g_intQuerySelect = 0;

namespace {

// Places and sizes of the design, in twips, relative to the window below its
// command bar's designed height (450 twips).
constexpr int kBarTwips = 450;

struct Column {
    const char* caption;
    double width;
    bool hidden;
};

// A spreadsheet grid as designed: the columns with their captions and
// widths, 10 empty rows, read-only (button and list cells still answer).
void setUpGrid(PlatformGrid* grid, std::initializer_list<Column> columns) {
    grid->SetMaxCols(static_cast<int>(columns.size()));
    int col = 1;
    for (const Column& c : columns) {
        grid->SetText(col, 0, QString::fromUtf8(c.caption));
        grid->SetColWidthChars(col, c.width);
        if (c.hidden) grid->SetColHidden(col, true);
        ++col;
    }
    KeepCaptionsWhole(grid, grid->window()->font());
    grid->SetMaxRows(10);
    grid->SetEditable(PlatformGrid::Editable::None);
    grid->SetSelectionByRow(true);
}

// The default portrait: a grey head and shoulders on a light ground.
QPixmap defaultPortrait() {
    QPixmap p(89, 107);
    p.fill(QColor(236, 236, 236));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(176, 176, 176));
    g.drawEllipse(QRect(27, 18, 35, 40));
    g.drawRoundedRect(QRect(12, 64, 65, 50), 24, 24);
    return p;
}

}  // namespace

frmConsign::frmConsign(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmConsign"));
    setWindowTitle(QStringLiteral("委托申请"));
    subBuildControls();
    Form_Load();
}

frmConsign::~frmConsign() {
    // A window destroyed without a close (the program ending) still keeps
    // the search mode for the next run.
    if (!m_blnUnloaded) Form_Unload();
}

void frmConsign::subBuildControls() {
    tbConsign = BuildHoldWindowBar(this, QStringLiteral("tbConsign"), ilsToolBar,
                                   {{"Apply", QStyle::SP_FileDialogNewFolder},
                                    {"Lend", QStyle::SP_ArrowRight},
                                    {"Return", QStyle::SP_ArrowLeft},
                                    {"Detail", QStyle::SP_FileDialogInfoView},
                                    {"Auth", QStyle::SP_DialogApplyButton},
                                    {"Rule", QStyle::SP_FileDialogContentsView},
                                    {"ApplyList", QStyle::SP_FileDialogListView},
                                    {"LendDetail", QStyle::SP_FileDialogDetailedView},
                                    {"lt", QStyle::SP_ComputerIcon}});
    ilsPhoto = new zvImageList(this);
    ilsPhoto->setObjectName(QStringLiteral("ilsPhoto"));
    ilsPhoto->Add(QStringLiteral("Photo"), QIcon(defaultPortrait()));
    inetGeneral = new InetTransfer(this);
    inetGeneral->setObjectName(QStringLiteral("inetGeneral"));

    auto frame = [this](int i, QWidget* parent) { return fraBack[i] = NewPageFrame(parent, i); };
    auto label = [this](int i, QWidget* parent, const QString& caption) {
        auto* l = new QLabel(caption, parent);
        l->setObjectName(QStringLiteral("lblTitle_%1").arg(i));
        lblTitle[i] = l;
        return l;
    };
    auto box = [](const QString& name, QWidget* parent) {
        auto* b = new QLineEdit(parent);
        b->setObjectName(name);
        return b;
    };
    auto grid = [](const QString& name, QWidget* parent) {
        auto* g = new PlatformGrid(parent);
        g->setObjectName(name);
        return g;
    };

    // Reader area: portrait, reader box, reader panel.
    frame(FRA_READER, this);
    imgPhoto = new PortraitBox(fraBack[FRA_READER]);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setScaledContents(true);
    imgPhoto->setFrameShape(QFrame::Box);
    PlaceTwips(imgPhoto, 180, 225, 1335, 1605);
    txtReader = box(QStringLiteral("txtReader"), fraBack[FRA_READER]);
    PlaceTwips(txtReader, 90, 1920, 1500, 300);
    // The panel lies in the reader area, in a scroll area of its own: on a
    // screen narrower than the panel its last boxes (loans, debt) are
    // scrolled to. The scroll area is the window's child, not the reader
    // area's: the reader area is disabled while a reader is served, exactly
    // when the panel is read, and would disable the scroll bar with it.
    scrPanel = new QScrollArea(this);
    scrPanel->setObjectName(QStringLiteral("scrPanel"));
    scrPanel->setFrameShape(QFrame::NoFrame);
    scrPanel->setWidgetResizable(true);
    scrPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrPanel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    frame(FRA_PANEL, nullptr);
    PlaceTwips(fraBack[FRA_PANEL], 0, 0, 10050, 2100);
    static const char* const panelCaptions[9] = {"姓名：",     "性别：",     "单位：",
                                                 "证件号：",   "读者类型：", "失效日期：",
                                                 "借书册数(已借/最大)：", "借书册数(年度/总计)：", "欠款情况："};
    auto* panel = new QGridLayout(fraBack[FRA_PANEL]);
    panel->setContentsMargins(8, 6, 8, 6);
    panel->setHorizontalSpacing(4);
    for (int i = 0; i < 9; ++i) {
        QLabel* l = label(i, fraBack[FRA_PANEL], QString::fromUtf8(panelCaptions[i]));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        txtDetail[i] = box(QStringLiteral("txtDetail_%1").arg(i), fraBack[FRA_PANEL]);
        txtDetail[i]->setEnabled(false);
        txtDetail[i]->setReadOnly(true);
        // Three columns of three: boxes 0-2, 3-5, 6-8.
        panel->addWidget(l, i % 3, (i / 3) * 2);
        panel->addWidget(txtDetail[i], i % 3, (i / 3) * 2 + 1);
    }
    for (int c = 0; c < 3; ++c) panel->setColumnStretch(c * 2 + 1, 1);
    // Never narrower than designed (nor than its captions and boxes need):
    // narrower, the scroll area scrolls it.
    fraBack[FRA_PANEL]->setMinimumWidth(std::max(TwipsToPixels(10050), panel->minimumSize().width()));
    scrPanel->setWidget(fraBack[FRA_PANEL]);

    // Request page.
    frame(FRA_APPLY, this);
    label(9, fraBack[FRA_APPLY], QStringLiteral("查询条件："));
    PlaceTwips(lblTitle[9], 90, 240, 1600, 240);
    cmbQuery = new QComboBox(fraBack[FRA_APPLY]);
    cmbQuery->setObjectName(QStringLiteral("cmbQuery"));
    PlaceTwips(cmbQuery, 90, 480, 1650, 300);
    label(10, fraBack[FRA_APPLY], QStringLiteral("查询内容："));
    PlaceTwips(lblTitle[10], 1830, 240, 1600, 240);
    txtApplyBook = box(QStringLiteral("txtApplyBook"), fraBack[FRA_APPLY]);
    PlaceTwips(txtApplyBook, 1830, 480, 4500, 300);
    spdApplyBook = grid(QStringLiteral("spdApplyBook"), fraBack[FRA_APPLY]);
    spdApplyList = grid(QStringLiteral("spdApplyList"), fraBack[FRA_APPLY]);
    spdLendDetail = grid(QStringLiteral("spdLendDetail"), fraBack[FRA_APPLY]);
    for (PlatformGrid* g : {spdApplyBook, spdApplyList, spdLendDetail}) PlaceTwips(g, 90, 855, 11610, 3735);

    // Lending page.
    frame(FRA_LEND, this);
    label(11, fraBack[FRA_LEND], QStringLiteral("书刊条码："));
    PlaceTwips(lblTitle[11], 90, 240, 1600, 240);
    txtLendBook = box(QStringLiteral("txtLendBook"), fraBack[FRA_LEND]);
    PlaceTwips(txtLendBook, 90, 480, 2500, 300);
    spdLendBook = grid(QStringLiteral("spdLendBook"), fraBack[FRA_LEND]);
    PlaceTwips(spdLendBook, 90, 855, 11610, 3735);

    // Return page.
    frame(FRA_RETURN, this);
    label(12, fraBack[FRA_RETURN], QStringLiteral("书刊条码："));
    PlaceTwips(lblTitle[12], 90, 240, 1600, 240);
    txtReturnBook = box(QStringLiteral("txtReturnBook"), fraBack[FRA_RETURN]);
    PlaceTwips(txtReturnBook, 90, 480, 2500, 300);
    spdReturnBook = grid(QStringLiteral("spdReturnBook"), fraBack[FRA_RETURN]);
    PlaceTwips(spdReturnBook, 90, 855, 11610, 3735);

    // Violation list.
    frame(FRA_VOLT, this);
    spdVolt = grid(QStringLiteral("spdVolt"), fraBack[FRA_VOLT]);
    PlaceTwips(spdVolt, 90, 855, 11610, 3735);

    setUpGrid(spdApplyBook, {{"索书号", 10.83, false},
                             {"题名", 18.37, false},
                             {"责任者", 12.83, false},
                             {"出版社", 13.00, false},
                             {"馆藏地", 12.83, false},
                             {"可借", 5.62, false},
                             {"在馆", 5.50, false},
                             {"已委托", 5.25, false},
                             {"提交申请", 6.87, false},
                             {"locacode", 8, true},
                             {"flag", 8, true},
                             {"locaexist", 8, true},
                             {"locatype", 8, true}});
    setUpGrid(spdApplyList, {{"删除申请", 6.75, false},
                             {"索书号", 13.08, false},
                             {"馆藏地", 20.25, false},
                             {"委托日期", 10.08, false},
                             {"委托截止日期", 9.75, false},
                             {"优先序号", 6.75, false},
                             {"题名", 24.87, false},
                             {"责任者", 18.00, false},
                             {"出版社", 18.75, false},
                             {"code", 0, true}});
    spdApplyList->SetColType(1, PlatformGrid::CellType::Button);
    setUpGrid(spdLendDetail, {{"索书号", 11.75, false},
                              {"财产号", 12.08, false},
                              {"馆藏地", 21.62, false},
                              {"借出时间", 12.00, false},
                              {"应还时间", 11.83, false},
                              {"题名", 22.25, false},
                              {"责任者", 15.33, false},
                              {"出版社", 15.50, false}});
    setUpGrid(spdLendBook, {{"条码号", 10.25, false},
                            {"题名", 18.75, false},
                            {"索书号", 10.25, false},
                            {"借出时间", 13.08, false},
                            {"应还时间", 13.25, false},
                            {"馆藏地", 18.75, false},
                            {"借阅状态", 6.75, false},
                            {"责任者", 18.50, false},
                            {"出版社", 18.25, false},
                            {"书刊状态", 6.75, false}});
    setUpGrid(spdReturnBook, {{"条码号", 9.83, false},
                              {"题名", 18.75, false},
                              {"索书号", 10.33, false},
                              {"馆藏地", 18.62, false},
                              {"借出时间", 13.50, false},
                              {"应还时间", 13.25, false},
                              {"超期天数", 6.75, false},
                              {"责任者", 17.50, false},
                              {"出版社", 18.37, false}});
    setUpGrid(spdVolt, {{"处理状态", 10, false},
                        {"处罚日期", 10, false},
                        {"违章类型", 10, false},
                        {"财产号", 10, false},
                        {"馆藏地", 10, false},
                        {"实际罚款额", 10, false},
                        {"交款时间", 10, false},
                        {"票据号", 10, false},
                        {"停借截至日期", 10, false},
                        {"经手人", 10, false},
                        {"说明", 10, false}});

    // The title grid shows its current row by its own marker ("*" in the
    // row header and the light cyan row): the selection colour would paint
    // over exactly that row.
    spdApplyBook->SetHighLight(0);

    connect(tbConsign, &zvCommandBar::CommandClick, this, &frmConsign::tbConsign_ButtonClick);
    connect(tbConsign, &zvCommandBar::SizeChanged, this, &frmConsign::Form_Resize);
    // Enter in the reader box; the box never takes the key itself.
    connect(txtReader, &QLineEdit::returnPressed, this, [this] { txtReader_KeyPress(13); });
    connect(txtLendBook, &QLineEdit::returnPressed, this, [this] { txtLendBook_KeyPress(13); });
    connect(txtReturnBook, &QLineEdit::returnPressed, this, [this] { txtReturnBook_KeyPress(13); });
    connect(spdApplyList, &PlatformGrid::ButtonClicked, this,
            [this](int row, int col) { spdApplyList_ButtonClicked(col, row); });
    subConnectTitleSearch();
}

void frmConsign::subBuildCommandBar() {
    const int sep = zvCommand::Separator;
    const int check = zvCommand::CheckItem;
    const int button = zvCommand::Command;
    // "Lend" and "Return" open the lending and return pages from the desk
    // itself; their keys F2 and F3 are the window's (keyPressEvent), as is F1.
    // The request page is pressed from the main window (its toolbar and F1),
    // so the bar shows the lending and return pages first and no "Apply".
    BuildCommandBar(tbConsign, ilsToolBar,
                    {{"Split1", sep, "", ""},
                     {"Apply", check, "委托申请", "委托申请", 0x70 /* F1 */},
                     {"Split2", sep, "", ""},
                     {"Detail", button, "详细信息", "读者详细信息"},
                     {"Auth", button, "基本权限", "读者基本权限"},
                     {"Rule", button, "借阅规则", "读者借阅规则"},
                     {"Split3", sep, "", ""},
                     {"ApplyList", check, "申请列表", "读者申请列表"},
                     {"Split4", sep, "", ""},
                     {"LendDetail", check, "借阅信息", "书刊借阅信息"},
                     {"Split5", sep, "", ""},
                     {"Lend", check, "借书", "借书"},
                     {"Return", check, "还书", "还书"}},
                    nullptr,
                    {"Lend", "Return", "Split1", "Detail", "Auth", "Rule", "Split3", "ApplyList", "Split4",
                     "LendDetail", "Split5"});
}

void frmConsign::Form_Load() {
    LIB_CenterForm(this, 0);
    imgPhoto->setPixmap(ilsPhoto->Icon(QStringLiteral("Photo")).pixmap(89, 107));

    cmbQuery->addItems({QStringLiteral("索书号"), QStringLiteral("题名"), QStringLiteral("责任者"), QStringLiteral("出版社")});
    m_intQueryReady = 0;
    g_intQuerySelect = GetSettingInt(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("QuerySelect"), 0);
    // A stored mode outside the list (a settings file edited by hand) starts
    // on the call number.
    if (g_intQuerySelect < 0 || g_intQuerySelect > 3) g_intQuerySelect = 0;
    {
        const QSignalBlocker quiet(cmbQuery);
        cmbQuery->setCurrentIndex(g_intQuerySelect);
    }
    // The assignment's own selection event.
    cmbQuery_Click();
    connect(cmbQuery, &QComboBox::currentIndexChanged, this, &frmConsign::cmbQuery_Click);

    subBuildCommandBar();
    for (const char* key : {"Detail", "Auth", "Rule", "ApplyList", "LendDetail"})
        tbConsign->Command(QString::fromLatin1(key))->SetEnabled(false);
    subClearGrid(spdReturnBook);
    Form_Resize();
}

void frmConsign::cmbQuery_Click() {
    if (m_intQueryReady == 0) {
        m_intQueryReady = 1;
        return;
    }
    txtApplyBook->setFocus();
}

void frmConsign::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmConsign::Form_Resize() {
    // The bar takes the height it needs; the design's places are below it.
    const int barHeight = PlaceHoldWindowBar(tbConsign, width());
    const int shift = barHeight - TwipsToPixels(kBarTwips);
    auto place = [shift](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(TwipsToPixels(x), TwipsToPixels(y) + shift, std::max(0, width), std::max(0, height));
    };
    // The reader area as designed, or as wide as the window leaves; the
    // panel in it as designed, or what is left right of the portrait (it
    // scrolls then).
    const int readerWidth = std::min(TwipsToPixels(11790), width() - TwipsToPixels(60));
    place(fraBack[FRA_READER], 30, 450, readerWidth, TwipsToPixels(2310));
    const QRect panelAt(fraBack[FRA_READER]->x() + TwipsToPixels(1650), fraBack[FRA_READER]->y() + TwipsToPixels(120),
                        std::min(TwipsToPixels(10050), readerWidth - TwipsToPixels(1650 + 60)), TwipsToPixels(2100));
    scrPanel->setGeometry(panelAt.x(), panelAt.y(), std::max(0, panelAt.width()), panelAt.height());
    scrPanel->raise();
    // Every page grows with the window, its grid with it. The lending and
    // return grids too: at their first size the loan's status ("借出") and
    // the columns after it lay beyond the grid's right edge once the dates
    // show whole, and a smaller frame in front would leave the request page
    // showing around it.
    const int w = width() - TwipsToPixels(180);
    const int h = height() - TwipsToPixels(3300) - shift;
    for (int i : {FRA_APPLY, FRA_LEND, FRA_RETURN, FRA_VOLT}) place(fraBack[i], 30, 2760, w, h);
    const QSize inner(w - TwipsToPixels(200), h - TwipsToPixels(960));
    for (PlatformGrid* g : {spdApplyBook, spdApplyList, spdLendDetail, spdVolt, spdLendBook, spdReturnBook})
        g->resize(std::max(0, inner.width()), std::max(0, inner.height()));
}

void frmConsign::closeEvent(QCloseEvent* e) {
    if (!m_blnUnloaded) Form_Unload();
    QWidget::closeEvent(e);
}

void frmConsign::Form_Unload() {
    m_blnUnloaded = true;
    g_intQuerySelect = cmbQuery->currentIndex();
    SaveSetting(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("QuerySelect"), g_intQuerySelect);
    // The keep-days dialog of a submission goes with the desk.
    if (auto* keepDays = findChild<QWidget*>(QStringLiteral("frmReleKeepDay"))) LIB_UnloadWidget(keepDays);
}

void frmConsign::subClearGrid(PlatformGrid* grid) { grid->SetMaxRows(0); }

void frmConsign::subShowFrame(int index) {
    fraBack[index]->raise();
    // The bar stays on top of everything.
    tbConsign->raise();
}

void frmConsign::subClearReader() {
    for (QLineEdit* b : txtDetail) b->clear();
    imgPhoto->setPixmap(ilsPhoto->Icon(QStringLiteral("Photo")).pixmap(89, 107));
    for (const char* key : {"Detail", "Auth", "Rule", "ApplyList", "LendDetail"})
        tbConsign->Command(QString::fromLatin1(key))->SetEnabled(false);
}

void frmConsign::subPressCommand(const QString& key) {
    if (zvCommand* c = tbConsign->Command(key)) tbConsign_ButtonClick(c);
}

void frmConsign::keyPressEvent(QKeyEvent* e) {
    // F1 in the main window is the main window's request-desk command, which
    // comes here as "Apply"; it arrives here itself only in a desk shown on
    // its own.
    switch (e->key()) {
    case Qt::Key_F1: subPressCommand(QStringLiteral("Apply")); return;
    case Qt::Key_F2: subPressCommand(QStringLiteral("Lend")); return;
    case Qt::Key_F3: subPressCommand(QStringLiteral("Return")); return;
    default: QWidget::keyPressEvent(e);
    }
}

void frmConsign::subSwitchPage(int mode, const QString& key, const QString& right) {
    zvCommand* page = tbConsign->Command(key);
    if (!LIB_HasRight(right, 0, true)) {
        page->SetChecked(false);
        return;
    }
    page->SetChecked(true);
    m_intDeskMode = mode;
    for (const char* other : {"Apply", "Lend", "Return", "ApplyList", "LendDetail"})
        if (QLatin1String(other) != key) tbConsign->Command(QString::fromLatin1(other))->SetChecked(false);

    if (mode == DESK_MODE_RETURN) {
        // The return page takes copies, not readers: the reader area is
        // filled by each return.
        fraBack[FRA_READER]->setEnabled(false);
        txtReader->clear();
        subShowFrame(FRA_RETURN);
        txtReturnBook->clear();
        txtReturnBook->setFocus();
        lblTitle[3]->setText(QStringLiteral("条码号："));
    } else {
        // Waiting for a reader: the reader box takes input, the page waits
        // until the reader entry accepts one.
        const int frame = mode == DESK_MODE_APPLY ? FRA_APPLY : FRA_LEND;
        fraBack[FRA_READER]->setEnabled(true);
        txtReader->clear();
        txtReader->setFocus();
        subShowFrame(frame);
        fraBack[frame]->setEnabled(false);
        if (mode == DESK_MODE_APPLY) {
            txtApplyBook->clear();
            spdApplyBook->raise();
            for (PlatformGrid* g : {spdApplyList, spdLendDetail, spdApplyBook}) subClearGrid(g);
        } else {
            txtLendBook->clear();
            subClearGrid(spdLendBook);
        }
        lblTitle[3]->setText(QStringLiteral("证件号："));
    }
    subClearReader();
}

void frmConsign::tbConsign_ButtonClick(zvCommand* command) {
    if (!command) return;
    const QString key = command->Key();
    if (key == QLatin1String("Apply")) {
        subSwitchPage(DESK_MODE_APPLY, key, QStringLiteral("4026"));
    } else if (key == QLatin1String("Lend")) {
        subSwitchPage(DESK_MODE_LEND, key, QStringLiteral("4027"));
    } else if (key == QLatin1String("Return")) {
        subSwitchPage(DESK_MODE_RETURN, key, QStringLiteral("4028"));
    } else if (key == QLatin1String("Detail") || key == QLatin1String("Auth") || key == QLatin1String("Rule")) {
        if (key == QLatin1String("Detail"))
            g_strRedrBarcode = m_intDeskMode == DESK_MODE_RETURN ? txtDetail[3]->text() : txtReader->text();
        QWidget* dialog = LoadRegisteredWindow(QStringLiteral("frmRedr") + key, window());
        if (!dialog) {
            LIB_ShowMsg(kMsgNotAvailable);
            return;
        }
        if (auto* d = qobject_cast<QDialog*>(dialog))
            d->exec();
        else
            dialog->show();
    } else if (key == QLatin1String("ApplyList")) {
        zvCommand* other = tbConsign->Command(QStringLiteral("LendDetail"));
        other->SetEnabled(!command->Pressed());
        (command->Pressed() ? spdApplyList : spdApplyBook)->raise();
    } else if (key == QLatin1String("LendDetail")) {
        zvCommand* other = tbConsign->Command(QStringLiteral("ApplyList"));
        other->SetEnabled(!command->Pressed());
        if (command->Pressed()) {
            spdLendDetail->raise();
            if (intShowLendDetail() < 0) subClearGrid(spdLendDetail);
        } else {
            spdApplyBook->raise();
        }
    }
}

bool frmConsign::blnCheckAdmAuth(const QString& msgArgument) {
    auto* auth = qobject_cast<frmAdmAuth*>(LoadedWindow(QStringLiteral("frmAdmAuth")));
    if (!auth || !auth->m_blnCheckAdmAuth) return false;
    return auth->blnAskAdmAuth(LIB_GetMsgText(msgArgument));
}

