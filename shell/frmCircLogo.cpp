#include "frmCircLogo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

#include "LibControls.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LibText.h"
#include "LoginState.h"
#include "basBMFunc.h"
#include "basBarReadRule.h"
#include "basCaption.h"
#include "basCodeTable.h"
#include "basEmailOption.h"
#include "basGeneral.h"
#include "basMainHost.h"
#include "frmCommonView.h"
#include "frmLastUpdating.h"
#include "msgbox.h"
#include "units.h"

const QString frmCircLogo::kModeLogin = QStringLiteral("登录");
const QString frmCircLogo::kModeChangePwd = QStringLiteral("修改密码");
const QString frmCircLogo::kModeAbout = QStringLiteral("关于");

namespace {

const QColor kLinkColor(27, 164, 24);
const QString kWebAddress = QStringLiteral("https://www.zelvan.example");
const QString kIssueDate = QStringLiteral("2024-10-01");
constexpr int kPictureWidth = 480;
constexpr int kPictureHeight = 300;
// The status line sits 50 twips above the bottom edge and ends 50 twips
// short of the picture's width.
const int kStatusGap = TwipsToPixels(50);

QString versionFull() {
    return QStringLiteral("%1.%2.%3").arg(QUORIN_VERSION_MAJOR).arg(QUORIN_VERSION_MINOR).arg(QUORIN_VERSION_REVISION);
}

// The splash picture, drawn rather than shipped: the product's name on the
// family's dark blue.
QPixmap splashPicture() {
    QPixmap pic(kPictureWidth, kPictureHeight);
    QPainter p(&pic);
    QLinearGradient g(0, 0, kPictureWidth, kPictureHeight);
    g.setColorAt(0, QColor(12, 46, 84));
    g.setColorAt(1, QColor(24, 96, 128));
    p.fillRect(pic.rect(), g);
    p.setPen(QColor(255, 255, 255, 40));
    for (int i = 0; i < 12; ++i) p.drawEllipse(QPoint(kPictureWidth - 40, 30), 30 + i * 22, 30 + i * 22);
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(28, 24, 300, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorin"));
    QFont sub = p.font();
    sub.setPixelSize(15);
    sub.setBold(false);
    p.setFont(sub);
    p.drawText(QRect(30, 76, 400, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zelvan文献信息服务系统"));
    p.drawText(QRect(30, 100, 400, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("委托借阅 Solvane  %1.%2").arg(QUORIN_VERSION_MAJOR).arg(QUORIN_VERSION_MINOR));
    return pic;
}

// Text colours go through the palette: the main window colours the status
// line red for a timed re-login the same way.
void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

QLabel* whiteLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    setTextColor(l, Qt::white);
    return l;
}

}  // namespace

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setLinkColor(QColor(200, 230, 255));
}

void LinkLabel::setLinkColor(const QColor& color) {
    setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint())) emit clicked();
}

frmCircLogo::frmCircLogo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCircLogo"));
    // No border, no control box: the picture is the window.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setScaledContents(true);
    imgLogo->setPixmap(splashPicture());
    imgLogo->setGeometry(0, 0, kPictureWidth, kPictureHeight);

    shpBorder = new QFrame(this);
    shpBorder->setObjectName(QStringLiteral("shpBorder"));
    shpBorder->setStyleSheet(QStringLiteral("QFrame#shpBorder { border: 1px solid black; background: transparent; }"));

    lblStatus = whiteLabel(QString(), QStringLiteral("lblStatus"), this);
    lblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    lblUser = whiteLabel(QStringLiteral("名称："), QStringLiteral("lblUser"), this);
    cboUser = new QComboBox(this);
    cboUser->setObjectName(QStringLiteral("cboUser"));
    cboUser->setEditable(true);
    cboUser->setInsertPolicy(QComboBox::NoInsert);
    lblPwd = whiteLabel(QStringLiteral("口令："), QStringLiteral("lblPwd"), this);
    txtPwd = new QLineEdit(this);
    txtPwd->setObjectName(QStringLiteral("txtPwd"));
    txtPwd->setEchoMode(QLineEdit::Password);
    txtPwd->setMaxLength(30);
    cmdLogin = new QPushButton(QStringLiteral("登录"), this);
    cmdLogin->setObjectName(QStringLiteral("cmdLogin"));
    lblUpdate = new LinkLabel(QStringLiteral("修改密码[F1]"), this);
    lblUpdate->setObjectName(QStringLiteral("lblUpdate"));
    lblUpdate->setLinkColor(kLinkColor);
    lblExit = new LinkLabel(QStringLiteral("退出"), this);
    lblExit->setObjectName(QStringLiteral("lblExit"));
    lblExit->setLinkColor(kLinkColor);

    lblNewPwd = whiteLabel(QStringLiteral("新口令："), QStringLiteral("lblNewPwd"), this);
    txtNewPwd = new QLineEdit(this);
    txtNewPwd->setObjectName(QStringLiteral("txtNewPwd"));
    txtNewPwd->setEchoMode(QLineEdit::Password);
    txtNewPwd->setMaxLength(30);
    lblPwdConfirm = whiteLabel(QStringLiteral("确认口令："), QStringLiteral("lblPwdConfirm"), this);
    txtPwdConfirm = new QLineEdit(this);
    txtPwdConfirm->setObjectName(QStringLiteral("txtPwdConfirm"));
    txtPwdConfirm->setEchoMode(QLineEdit::Password);
    txtPwdConfirm->setMaxLength(30);
    cmdSave = new QPushButton(QStringLiteral("确定"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    const char* aboutCaptions[6] = {"版本信息：", "模块名称：", "技术支持：", "授权用户：", "版权声明：", "模块发布："};
    for (int i = 0; i < 6; ++i)
        lblAbout[i] = whiteLabel(QString::fromUtf8(aboutCaptions[i]), QStringLiteral("lblAbout_%1").arg(i), this);
    lblModule = whiteLabel(QString(), QStringLiteral("lblModule"), this);
    lblVersion = whiteLabel(QString(), QStringLiteral("lblVersion"), this);
    lblWebPage = new LinkLabel(kWebAddress, this);
    lblWebPage->setObjectName(QStringLiteral("lblWebPage"));
    lblCopyright = whiteLabel(QStringLiteral("版权所有 © Zelvan，保留所有权利。"), QStringLiteral("lblCopyright"), this);
    lblLib = whiteLabel(QString(), QStringLiteral("lblLib"), this);
    lblIssue = whiteLabel(QString(), QStringLiteral("lblIssue"), this);
    lblViewLicense = new LinkLabel(QStringLiteral("查看最终用户许可协议"), this);
    lblViewLicense->setObjectName(QStringLiteral("lblViewLicense"));
    lblViewUpdate = new LinkLabel(QStringLiteral("查看最新更新"), this);
    lblViewUpdate->setObjectName(QStringLiteral("lblViewUpdate"));

    subPlaceControls();

    connect(cmdLogin, &QPushButton::clicked, this, &frmCircLogo::cmdLogin_Click);
    connect(lblUpdate, &LinkLabel::clicked, this, &frmCircLogo::lblUpdate_Click);
    connect(lblExit, &LinkLabel::clicked, this, &frmCircLogo::lblExit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmCircLogo::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCircLogo::cmdCancel_Click);
    connect(lblViewLicense, &LinkLabel::clicked, this, &frmCircLogo::lblViewLicense_Click);
    connect(lblViewUpdate, &LinkLabel::clicked, this, &frmCircLogo::lblViewUpdate_Click);
    connect(lblWebPage, &LinkLabel::clicked, this, &frmCircLogo::lblWebPage_Click);
    connect(txtPwd, &QLineEdit::textChanged, this, [this] { cmdLogin->setDefault(true); });
    connect(txtPwdConfirm, &QLineEdit::textChanged, this, [this] { cmdSave->setDefault(true); });

    // The window sees every key first (F1 in any mode, Enter in the boxes).
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // A pasted worker number meets the typed limit of four characters too
    // ("." always passes, as typed).
    LIB_KeyRule workerNumber;
    workerNumber.type = [](QString& text, int& caret, QChar key) {
        if (key != QLatin1Char('.') && LIB_Trim(text).size() >= 4) return false;
        text.insert(caret, key);
        ++caret;
        return true;
    };
    workerNumber.says = QStringLiteral("最多输入4个字符");
    LIB_HoldToKeyRule(cboUser->lineEdit(), QStringLiteral("名称"), workerNumber);

    // Load: the picture's size, centred, the plain splash.
    setFixedSize(kPictureWidth, kPictureHeight);
    LIB_CenterForm(this, 0);
    m_blnBusy = false;
    subShowMode(QString());
    setWindowTitle(QStringLiteral("Quorin%1.%2登录 - Solvane").arg(QUORIN_VERSION_MAJOR).arg(QUORIN_VERSION_MINOR));
}

void frmCircLogo::subPlaceControls() {
    imgLogo->move(0, 0);
    shpBorder->setGeometry(0, 0, imgLogo->width(), imgLogo->height());
    shpBorder->lower();
    imgLogo->lower();
    const int statusHeight = 20;
    lblStatus->setGeometry(imgLogo->x(), height() - statusHeight - kStatusGap, imgLogo->width() - kStatusGap - 6,
                           statusHeight);

    const int labelX = 206, boxX = 270, boxW = 150, rowH = 24;
    lblUser->setGeometry(labelX, 150, 64, rowH);
    cboUser->setGeometry(boxX, 150, boxW, rowH);
    lblPwd->setGeometry(labelX, 182, 64, rowH);
    txtPwd->setGeometry(boxX, 182, boxW, rowH);
    cmdLogin->setGeometry(boxX, 216, 64, 26);
    lblUpdate->setGeometry(boxX + 72, 216, 92, 26);
    // The exit link stands beside the login button, or low right as the
    // about box's close link.
    if (m_strMode == kModeAbout) lblExit->setGeometry(width() - 50, 256, 40, 20);
    else lblExit->setGeometry(boxX + 166, 216, 36, 26);

    lblNewPwd->setGeometry(labelX - 10, 150, 74, rowH);
    txtNewPwd->setGeometry(boxX, 150, boxW, rowH);
    lblPwdConfirm->setGeometry(labelX - 10, 182, 74, rowH);
    txtPwdConfirm->setGeometry(boxX, 182, boxW, rowH);
    cmdSave->setGeometry(boxX, 216, 64, 26);
    cmdCancel->setGeometry(boxX + 76, 216, 64, 26);

    // About rows, top to bottom: module, version, support, rights, library,
    // release date.
    const int order[6] = {1, 0, 2, 4, 3, 5};
    QLabel* values[6] = {lblModule, lblVersion, lblWebPage, lblCopyright, lblLib, lblIssue};
    for (int i = 0; i < 6; ++i) {
        lblAbout[order[i]]->setGeometry(30, 132 + i * 20, 72, 20);
        values[i]->setGeometry(102, 132 + i * 20, 340, 20);
    }
    lblViewLicense->setGeometry(30, 256, 130, 20);
    lblViewUpdate->setGeometry(170, 256, 90, 20);
}

void frmCircLogo::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    subPlaceControls();
}

void frmCircLogo::subShowStatus(const QString& text) {
    lblStatus->setText(text);
    lblStatus->repaint();
}

void frmCircLogo::subShowMode(const QString& mode) {
    m_strMode = mode;
    const bool login = mode == kModeLogin;
    const bool change = mode == kModeChangePwd;
    const bool about = mode == kModeAbout;

    for (QWidget* w : {static_cast<QWidget*>(lblUser), static_cast<QWidget*>(lblPwd), static_cast<QWidget*>(cboUser),
                       static_cast<QWidget*>(txtPwd), static_cast<QWidget*>(cmdLogin)})
        w->setVisible(login);
    lblUpdate->setVisible(login);
    lblExit->setVisible(login || about);
    lblExit->setText(about ? QStringLiteral("关闭") : QStringLiteral("退出"));

    // The new-password boxes are emptied on every switch.
    txtNewPwd->clear();
    txtPwdConfirm->clear();
    for (QWidget* w : {static_cast<QWidget*>(lblNewPwd), static_cast<QWidget*>(lblPwdConfirm),
                       static_cast<QWidget*>(txtNewPwd), static_cast<QWidget*>(txtPwdConfirm),
                       static_cast<QWidget*>(cmdSave), static_cast<QWidget*>(cmdCancel)})
        w->setVisible(change);

    if (about) {
        // The window stays loaded between uses: the about box starts empty,
        // so that F1 here never tries the worker number and password a
        // re-login left behind (a refused try would count toward the
        // lock-out), and the status line of that re-login is gone.
        cboUser->setEditText(QString());
        txtPwd->clear();
        lblStatus->clear();
        lblModule->setText(QStringLiteral("Solvane"));
        lblVersion->setText(versionFull());
        lblLib->setText(LIB_GetSysPara(1).toString());
        lblIssue->setText(kIssueDate);
    }
    subPlaceControls();
    for (QLabel* l : lblAbout) l->setVisible(about);
    for (QWidget* w : {static_cast<QWidget*>(lblModule), static_cast<QWidget*>(lblVersion),
                       static_cast<QWidget*>(lblWebPage), static_cast<QWidget*>(lblCopyright),
                       static_cast<QWidget*>(lblLib), static_cast<QWidget*>(lblIssue),
                       static_cast<QWidget*>(lblViewLicense), static_cast<QWidget*>(lblViewUpdate)})
        w->setVisible(about);
    m_blnCloseOnDeactivate = about;

    if (login && txtPwd->isVisible() && cboUser->currentText().isEmpty()) cboUser->setFocus();
    else if (change) txtNewPwd->setFocus();
}

bool frmCircLogo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        if (watched == txtPwd && event->type() == QEvent::FocusIn) txtPwd->selectAll();
        return QDialog::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1) {
        lblUpdate_Click();
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == txtPwd && enter) {
        cmdLogin_Click();
        return true;
    }
    if (watched == cboUser || watched == cboUser->lineEdit()) {
        if (enter) {
            if (!cboUser->currentText().isEmpty()) txtPwd->setFocus();
            return true;
        }
        const QString text = key->text();
        const bool typed = !text.isEmpty() && text.at(0).isPrint();
        if (!typed || key->key() == Qt::Key_Backspace || text == QStringLiteral(".")) return false;
        // A typed worker number has at most four characters.
        QLineEdit* edit = cboUser->lineEdit();
        if (!edit->hasSelectedText() && LIB_Trim(cboUser->currentText()).size() >= 4) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmCircLogo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        lblUpdate_Click();
        return;
    }
    // Escape would close a dialog; this window leaves only through its links.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void frmCircLogo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bReLogin || m_strMode != kModeLogin) return;
    m_udtSavedLogin = {g_strWorkerNo,   g_strComputerName, g_strWorkerPwd,   g_strWorkerEmail,
                       g_strWorkerTele, g_strCatalogLevel, g_strLocation,    g_strBranchId,
                       g_intTerminalMode, g_blnWorkerCode2, g_varUserAuth,   g_varUserLocation};
    m_blnSavedLogin = true;
}

// A re-login writes the login state as its steps pass, also when the attempt
// is then refused: the number tried (ROOT, who holds every right, for one),
// or a worker's row beside the previous worker's rights. The main window
// goes on after the exit link, so it gets back the session it had.
void frmCircLogo::closeEvent(QCloseEvent* event) {
    // Only the about box goes away when the window system asks (Alt+F4 under
    // a window manager); otherwise a timed re-login would end without the
    // password, or the start-up without the question.
    if (event->spontaneous() && m_strMode != kModeAbout) {
        event->ignore();
        return;
    }
    if (m_blnSavedLogin) {
        m_blnSavedLogin = false;
        g_strWorkerNo = m_udtSavedLogin.workerNo;
        g_strComputerName = m_udtSavedLogin.computerName;
        g_strWorkerPwd = m_udtSavedLogin.workerPwd;
        g_strWorkerEmail = m_udtSavedLogin.workerEmail;
        g_strWorkerTele = m_udtSavedLogin.workerTele;
        g_strCatalogLevel = m_udtSavedLogin.catalogLevel;
        g_strLocation = m_udtSavedLogin.location;
        g_strBranchId = m_udtSavedLogin.branchId;
        g_intTerminalMode = m_udtSavedLogin.terminalMode;
        g_blnWorkerCode2 = m_udtSavedLogin.workerCode2;
        g_varUserAuth = m_udtSavedLogin.userAuth;
        g_varUserLocation = m_udtSavedLogin.userLocation;
    }
    QDialog::closeEvent(event);
}

void frmCircLogo::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_blnCloseOnDeactivate && isVisible())
        close();
}

int frmCircLogo::intDoLogin(bool handOver) {
    cboUser->setEditText(LIB_Trim(cboUser->currentText().toUpper()));
    const int result = LIB_Login(cboUser->currentText(), txtPwd->text(), handOver);
    if (result < 0) {
        // The box usually has the focus already (Enter was pressed in it), so
        // no focus-in selects its text: select it here, or the next typing
        // lands behind the refused password and is refused (and counted) too.
        txtPwd->setFocus();
        txtPwd->selectAll();
        return result;
    }
    return 0;
}

void frmCircLogo::subEndAttempt(const QString& status) {
    m_blnBusy = false;
    unsetCursor();
    subShowStatus(status);
}

void frmCircLogo::cmdLogin_Click() {
    if (m_blnBusy) return;
    // The hand-over is the start-up's one attempt; a later press of the
    // button is a typed password again.
    const bool handOver = m_bHandOver;
    m_bHandOver = false;
    m_blnBusy = true;
    QCoreApplication::processEvents();
    subShowStatus(QStringLiteral("正在登录..."));
    setCursor(Qt::WaitCursor);
    g_blnOk = false;

    if (intDoLogin(handOver) < 0) {
        subEndAttempt(QStringLiteral("用户登录"));
        return;
    }
    // A handed-over digest is no password the worker chose: the strength
    // rule cannot judge it (the sibling applied it to the password itself).
    // A password handed over as such is judged as a typed one.
    const bool digestHandOver = handOver && LIB_GetSysPara(74).toString() == QStringLiteral("1") &&
                                LIB_IsPasswordDigest(g_strWorkerPwd) && txtPwd->text() == g_strWorkerPwd;
    if (!digestHandOver && !LIB_CheckPwdRule(txtPwd->text())) {
        m_blnBusy = false;
        unsetCursor();
        lblUpdate_Click();
        bool valid = true;
        const QString ruleText = LIB_PwdRuleText(&valid);
        if (!valid) {
            // A strength rule that cannot be read stops the program: no
            // worker could ever satisfy it.
            LIB_ShowDBError();
            LIB_EndProgram();
            return;
        }
        setTextColor(lblStatus, Qt::red);
        subShowStatus(QStringLiteral("请重新设置密码，") + ruleText);
        return;
    }
    g_blnOk = true;

    if (m_bReLogin) {
        m_blnBusy = false;
        unsetCursor();
        m_blnSavedLogin = false;  // the new login stands
        // The window stays loaded for the next re-login or the about box:
        // the typed password must not wait in its hidden box.
        txtPwd->clear();
        close();
        return;
    }

    if (!LIB_HasRight(QStringLiteral("4025"), 0, true)) {
        subEndAttempt(QStringLiteral("用户登录"));
        return;
    }

    // The workstation must serve a location of the hold-request desk.
    g_strSql = QStringLiteral(" SELECT loca_comp_lst.comp_name FROM loca_comp_lst,location_sort ") +
               QStringLiteral("  WHERE loca_comp_lst.comp_name= ") + LIB_SqlQuote(g_strComputerName.toUpper()) +
               QStringLiteral("    AND location_sort.oper_type= ") + LIB_SqlQuote(QStringLiteral("3")) +
               QStringLiteral("    AND loca_comp_lst.location=location_sort.location ");
    if (LIB_DB_SelectData(g_strSql, g_varResult, 0) < 0) {
        LIB_ShowDBError();
        LIB_ShowMsg(QStringLiteral("ILT003"));
        subEndAttempt(QStringLiteral("用户登录"));
        return;
    }
    if (g_varResult.RecordCount() < 1 && g_strWorkerNo != QStringLiteral("ROOT")) {
        LIB_ShowMsg(QStringLiteral("ILT003"));
        LIB_EndProgram();
        return;
    }

    subShowStatus(QStringLiteral("用户成功登录，初始化代码数据..."));
    if (LoadBaseCodes() < 0) {
        LIB_ShowMsg(QStringLiteral("系统初始化出错，启动失败！"));
        LIB_EndProgram();
        return;
    }
    LoadWorkerLocations(3);
    if (BM_InitMarcIndexParams() < 0) {
        LIB_ShowMsg(QStringLiteral("系统初始化出错，启动失败！"));
        LIB_EndProgram();
        return;
    }
    LoadBookConfig();
    LoadReaderCaptions();
    LoadEmailOption();
    LoadBarReadRule();
    LoadGeneralUrl();

    subShowStatus(QStringLiteral("初始化主窗体..."));
    ShowMainWindow();
    unsetCursor();
    m_blnBusy = false;
    LIB_UnloadWidget(this);
}

void frmCircLogo::lblUpdate_Click() {
    if (m_blnBusy) return;
    if (cboUser->currentText().isEmpty() && txtPwd->text().isEmpty()) {
        PlatformMessageBox(MsgKind::Warning, QStringLiteral("请输入正确的名称以及口令！"), QStringLiteral("提示"));
        return;
    }
    if (intDoLogin() == 0) subShowMode(kModeChangePwd);
}

void frmCircLogo::lblExit_Click() {
    if (m_strMode == kModeAbout) {
        close();
        return;
    }
    if (m_blnBusy) return;
    if (LIB_ShowMsg(QStringLiteral("QCM501")) == 2) return;
    const bool reLogin = m_bReLogin;
    LIB_UnloadWidget(this);
    if (!reLogin) LIB_EndProgram();
}

void frmCircLogo::cmdSave_Click() {
    if (LIB_ChangePassword(cboUser->currentText(), txtNewPwd->text(), txtPwdConfirm->text())) {
        const QString newPassword = LIB_Trim(txtNewPwd->text());
        txtPwd->setText(newPassword);
        subShowMode(kModeLogin);
        cmdLogin->setFocus();
    }
}

void frmCircLogo::cmdCancel_Click() { subShowMode(kModeLogin); }

void frmCircLogo::lblViewLicense_Click() {
    m_blnCloseOnDeactivate = false;
    {
        frmCommonView view(this);
        view.LoadTextFile(QString());
        view.exec();
    }
    m_blnCloseOnDeactivate = true;
}

void frmCircLogo::lblViewUpdate_Click() {
    m_blnCloseOnDeactivate = false;
    {
        frmLastUpdating notes(this);
        notes.m_Signature = QStringLiteral("zv.quorin.vek");
        notes.m_LoadPath = LIB_ProgramFolder() + QStringLiteral("/Update/Solvane");
        notes.exec();
    }
    m_blnCloseOnDeactivate = true;
}

void frmCircLogo::lblWebPage_Click() { QDesktopServices::openUrl(QUrl(lblWebPage->text())); }
