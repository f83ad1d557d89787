#include "BooksWindows.h"

#include "CommandRegistry.h"

void RegisterBooksWindows() {
}
