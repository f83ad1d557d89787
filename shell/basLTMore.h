#pragma once
// Reader codes scanned from virtual cards and QR codes: the system
// parameters that steer their resolution, found by their text code.
#include <QString>

// The value of the system parameter whose code, trimmed, equals code
// exactly (case counts), as stored; "" when there is none or the parameter
// table is not loaded.
QString GetSysParaText(const QString& code);
