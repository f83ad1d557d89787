/*
 * Opens the feedback form page or the feedback reply list in the system browser. Each toolbar
 * action passes its key ("Send" or "View") to tbToolbar_ButtonClick. That method gets an address
 * from PageAddress, which reads the page setting and appends kQuery, and then writes either the
 * opened link or a "not set" notice into the pane. showEvent centres the window on its owner once,
 * and resizeEvent lays out the toolbar strip and the pane below it.
 */
#include "frmFeedbackManager.h"

#include <QAction>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

#include "HelpPages.h"
#include "units.h"

// Appended as-is to whatever page address is configured, so a setting "x" becomes
// "x?mode=1&uid=SYS&uname=SYS".
const QString frmFeedbackManager::kQuery = QStringLiteral("?mode=1&uid=SYS&uname=SYS");

frmFeedbackManager::frmFeedbackManager(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmFeedbackManager"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("反馈信息管理"));
    resize(TwipsToPixels(7830), TwipsToPixels(7635));

    tbToolbar = new QToolBar(this);
    tbToolbar->setObjectName(QStringLiteral("tbToolbar"));
    tbToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const struct {
        const char* key;
        QString caption;
    } buttons[] = {{"Send", QStringLiteral("填写反馈单")}, {"View", QStringLiteral("查看回复")}};
    for (const auto& b : buttons) {
        QAction* a = tbToolbar->addAction(b.caption);
        const QString key = QString::fromLatin1(b.key);
        a->setObjectName(key);
        // The key is captured by value, so each action reports its own key. The action's object
        // name is that same key.
        connect(a, &QAction::triggered, this, [this, key] { tbToolbar_ButtonClick(key); });
    }

    wbBrowse = new QTextBrowser(this);
    wbBrowse->setObjectName(QStringLiteral("wbBrowse"));
    // The pane only tells; its links open in the system's browser too.
    wbBrowse->setOpenLinks(false);
    connect(wbBrowse, &QTextBrowser::anchorClicked, this, [](const QUrl& link) { OpenInSystemBrowser(link); });
}

QString frmFeedbackManager::PageAddress(const QString& key) {
    QString page;
    if (key == QLatin1String("Send"))
        page = HelpPageSetting(QStringLiteral("Feedback"), QStringLiteral("FormPage"));
    else if (key == QLatin1String("View"))
        page = HelpPageSetting(QStringLiteral("Feedback"), QStringLiteral("ListPage"));
    // An unset page gives an empty string rather than the bare query, which is how the click
    // handler tells "not set" from a real address.
    return page.isEmpty() ? QString() : page + kQuery;
}

void frmFeedbackManager::tbToolbar_ButtonClick(const QString& key) {
    // Any key other than the two toolbar keys is ignored and leaves the pane as it is.
    if (key != QLatin1String("Send") && key != QLatin1String("View")) return;
    const QString address = PageAddress(key);
    const QString what = key == QLatin1String("Send") ? QStringLiteral("反馈单") : QStringLiteral("反馈回复");
    if (address.isEmpty()) {
        wbBrowse->setHtml(QStringLiteral("<p>没有设置%1页面的地址（CFG/Help.ini）。</p>").arg(what));
        return;
    }
    const QUrl url(address);
    // The pane shows the link whether or not the browser opened. The href carries the fully
    // encoded URL and the visible text carries the raw address, both HTML-escaped.
    const bool opened = OpenInSystemBrowser(url);
    const QString link = QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), address.toHtmlEscaped());
    wbBrowse->setHtml(opened ? QStringLiteral("<p>已在系统浏览器中打开%1页面：</p><p>%2</p>").arg(what, link)
                             : QStringLiteral("<p>无法打开%1页面：</p><p>%2</p>").arg(what, link));
}

void frmFeedbackManager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred on its owner when it is first shown.
    if (m_blnCentred) return;
    // The flag is set on the first show, so later shows keep wherever the user moved the window.
    m_blnCentred = true;
    if (QWidget* owner = parentWidget()) {
        const QRect o = owner->frameGeometry();
        move(o.center() - QPoint(width() / 2, height() / 2));
    }
}

void frmFeedbackManager::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // While minimized the sizes are not meaningful, so the layout waits for the next real resize.
    if (isMinimized()) return;
    // The toolbar along the top; the page fills the rest. (Qt's sizes are the
    // inner area, so no allowance for the window's border is needed.)
    tbToolbar->setGeometry(0, 0, width(), TwipsToPixels(330));
    wbBrowse->setGeometry(0, TwipsToPixels(330), width(), qMax(0, height() - TwipsToPixels(330)));
}
