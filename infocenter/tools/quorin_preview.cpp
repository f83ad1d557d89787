// quorin-preview: shows one of the windows that nothing in the client opens
// yet, on the program folder the environment names (QUORIN_HOME), so that
// they can be looked at and tried:
//   quorin-preview help [module code]   the help browser (code "vek" by default)
//   quorin-preview feedback             the feedback window
//   quorin-preview searching            the "Searching..." banner
//   quorin-preview progress             the task-progress window counting to 200
// With --grab FILE.png after the window's name, the window is saved to that
// picture after two seconds and the tool ends.
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>

#include "LibEnv.h"
#include "clsProgressBar.h"
#include "frmFeedbackManager.h"
#include "frmHelp.h"
#include "frmShowRate.h"
#include "libWaitMsg.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString grab;
    if (const auto i = args.indexOf(QStringLiteral("--grab")); i >= 0 && i + 1 < args.size()) {
        grab = args[i + 1];
        args.remove(i, 2);
    }
    const QString what = args.value(0);
    LIB_ReadIniFile();

    QWidget* window = nullptr;
    std::unique_ptr<clsProgressBar> progress;
    if (what == QLatin1String("help")) {
        auto* help = new frmHelp;
        help->m_strModuleID = args.size() > 1 ? args[1] : QStringLiteral("vek");
        window = help;
    } else if (what == QLatin1String("feedback")) {
        window = new frmFeedbackManager;
    } else if (what == QLatin1String("searching")) {
        window = new libWaitMsg;
    } else if (what == QLatin1String("progress")) {
        progress = std::make_unique<clsProgressBar>();
        progress->setMax(200);
        window = progress->frmRate();
        if (!window) {
            std::fprintf(stderr, "The progress window could not load (CFG/CF/FileMove.gif missing?).\n");
            return 1;
        }
        auto* step = new QTimer(&app);
        QObject::connect(step, &QTimer::timeout, [&] {
            if (progress->Interrupt() || progress->value() >= progress->Max()) return app.quit();
            progress->ValueAdd(1);
        });
        step->start(100);
    } else {
        std::fprintf(stderr, "usage: quorin-preview help [code] | feedback | searching | progress [--grab FILE.png]\n");
        return 2;
    }
    if (progress)
        progress->Show();
    else
        window->show();
    if (!grab.isEmpty())
        QTimer::singleShot(2000, [&] {
            // The picture shows the help's contents open at the first page.
            if (auto* help = qobject_cast<frmHelp*>(window); help && help->tvHelp->topLevelItemCount() > 0) {
                for (QTreeWidgetItemIterator it(help->tvHelp, QTreeWidgetItemIterator::HasChildren); *it; ++it)
                    (*it)->setExpanded(true);
                help->tvHelp_NodeClick(help->tvHelp->topLevelItem(0)->child(0));
            }
            window->grab().save(grab);
            app.quit();
        });
    else if (!progress)
        QObject::connect(window, &QObject::destroyed, &app, &QApplication::quit);
    return app.exec();
}
