// A plain shared library: no plugin metadata at all.
#include "trace.h"

static LoadTrace g_trace("notaplugin");

extern "C" int quorin_not_a_plugin() { return 42; }
