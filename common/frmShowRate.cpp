/*
 * Builds the fixed-size progress dialog. The constructor lays out its child widgets, connects the
 * cancel button to the CancelOper signal and then runs Form_Load, which puts the window on top,
 * centres it and starts the animation. When the load fails, the constructor itself marks the
 * window unloaded and passes it to LIB_UnloadForm, so whoever creates it has to check IsUnloaded()
 * before using it. The owner fills the bar and labels through the public widget pointers.
 */
#include "frmShowRate.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "LibEnv.h"
#include "units.h"
#include "profile.h"

frmShowRate::frmShowRate(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmShowRate"));
    setWindowTitle(QStringLiteral("任务进度"));
    // Closing it by its title bar unloads it, as any window.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipsToPixels(6360), TwipsToPixels(2895));

    // Every child's geometry goes through TwipsToPixels, as the window's own size does, so the
    // layout keeps its proportions.
    auto place = [](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
    };
    anmMove = new QLabel(this);
    anmMove->setObjectName(QStringLiteral("anmMove"));
    anmMove->setAlignment(Qt::AlignCenter);
    place(anmMove, 180, 210, 6000, 900);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    place(lblCount, 180, 1335, 6000, 300);
    lblTitle = new QLabel(QStringLiteral("剩余时间："), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    place(lblTitle, 180, 1860, 900, 300);
    lblRemain = new QLabel(this);
    lblRemain->setObjectName(QStringLiteral("lblRemain"));
    place(lblRemain, 1095, 1860, 5085, 300);
    prgTime = new QProgressBar(this);
    prgTime->setObjectName(QStringLiteral("prgTime"));
    prgTime->setTextVisible(false);
    place(prgTime, 180, 2430, 4875, 300);
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    place(cmdCancel, 5180, 2415, 1000, 320);
    connect(cmdCancel, &QPushButton::clicked, this, &frmShowRate::cmdCancel_Click);

    if (Form_Load() != 0) {
        m_blnUnloaded = true;
        QWidget* self = this;
        LIB_UnloadForm(self);
    }
}

QString frmShowRate::AnimationFile() {
    // The path is built from system value 14 and looked up without regard to case, so a file name
    // cased differently on disk is still found.
    return ResolvePathIgnoringCase(LIB_GetSysValue(14).toString() + QStringLiteral("CF/FileMove.gif"));
}

int frmShowRate::Form_Load() {
    // On top at its own size against the top right corner of the screen, then
    // centred: it stays on top in the middle of the screen.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().right() + 1 - width(), 0);
    QWidget* self = this;
    LIB_CenterForm(self, 0);

    const QString file = AnimationFile();
    // A missing file and a file QMovie cannot read both answer -1; the movie is a child of the
    // window and is freed with it.
    if (!QFileInfo(file).isFile()) return -1;
    m_movie = new QMovie(file, QByteArray(), this);
    if (!m_movie->isValid()) return -1;
    anmMove->setMovie(m_movie);
    m_movie->start();
    return 0;
}

void frmShowRate::StopAnimation() {
    if (m_movie) m_movie->stop();
}

// Also false after a failed load, when no movie was ever created.
bool frmShowRate::AnimationRunning() const { return m_movie && m_movie->state() == QMovie::Running; }

void frmShowRate::cmdCancel_Click() { emit CancelOper(); }
