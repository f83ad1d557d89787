#pragma once
// The windows the client opens by name, registered as the program registers
// them at start (the program's entry and the tests that run the client as a
// worker meets it share this list).
#include "BackofficeWindows.h"
#include "BooksWindows.h"
#include "DeskWindows.h"
#include "ExtensionsWindows.h"
#include "FinesWindows.h"
#include "FulfilmentWindows.h"
#include "InfocenterWindows.h"
#include "LogsWindows.h"
#include "PrintingWindows.h"
#include "ReadersWindows.h"
#include "basMainHost.h"

inline void RegisterClientWindows() {
    RegisterLoginWindows();
    // Each folder registers the windows the main window opens by name.
    RegisterPrintingWindows();
    RegisterExtensionsWindows();
    RegisterInfocenterWindows();
    RegisterReadersWindows();
    RegisterFinesWindows();
    RegisterDeskWindows();
    RegisterFulfilmentWindows();
    RegisterBackofficeWindows();
    RegisterBooksWindows();
    RegisterLogsWindows();
}
