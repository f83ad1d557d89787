#include "BooksWindows.h"

#include "BookCircTabLoaders.h"
#include "BookTabLoaders.h"
#include "CommandRegistry.h"
#include "frmBookInfo.h"

void RegisterBooksWindows() {
    // The book window is owned by the main window; it lives as long as the
    // program, closing only hides it.
    RegisterWindow(QStringLiteral("frmBookInfo"), [](QWidget* mainWindow) -> QWidget* {
        return new frmBookInfo(mainWindow);
    });
    RegisterBookRecordTabLoaders();
    RegisterBookCircTabLoaders();
}
