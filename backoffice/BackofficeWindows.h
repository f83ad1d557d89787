#pragma once
// Registers the windows of this folder with the main window's command
// registry by name; called once from the program's entry (and by tests).
void RegisterBackofficeWindows();
