// A Qt plugin of another interface, with metadata that looks like ours.
#include <QObject>

#include "trace.h"

static LoadTrace g_trace("otheraddin");

class OtherAddin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.example.SomethingElse/1.0" FILE "otheraddin.json")
};

#include "otheraddin.moc"
