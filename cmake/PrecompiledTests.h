// The test programs' own heavy headers on top of the client's.
#pragma once

#include "Precompiled.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
