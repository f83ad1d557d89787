#pragma once
// frmFeedbackManager ("反馈信息管理"): a small window onto the family's
// feedback web application. "填写反馈单" opens the feedback form, "查看回复"
// the list of feedback with its replies, both in the system's browser; the
// pane below the toolbar says which page was opened.
#include <QString>
#include <QWidget>

class QTextBrowser;
class QToolBar;

class frmFeedbackManager : public QWidget {
    Q_OBJECT
public:
    explicit frmFeedbackManager(QWidget* owner = nullptr);

    // The query both pages are called with.
    static const QString kQuery;
    // The address a toolbar key opens ("" for any other key, or when the
    // page's address is not set).
    static QString PageAddress(const QString& key);

    QToolBar* tbToolbar = nullptr;
    QTextBrowser* wbBrowse = nullptr;

public slots:
    void tbToolbar_ButtonClick(const QString& key);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_blnCentred = false;
};
