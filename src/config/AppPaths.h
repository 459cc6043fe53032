#pragma once

#include <QString>

// Where the program keeps its files. Everything lasting lies in one data folder:
// Data/ beside the program, or Data/ under $TAVRIN_HOME, or, when the program
// folder cannot be written (an installed package), Data/ in the user's
// application-data folder.
namespace AppPaths {

QString programDir();      // the program's folder, with a trailing separator
QString dataDir();         // the data folder, with no trailing separator
QString configFile();      // Data/Config.ini
QString databaseFile();    // Data/Data.db
QString languageDir();     // Data/Language
QString templateDir();     // Data/Template

// Creates the data folder and copies every shipped file that is missing into it.
// Files that exist are never overwritten. Answers false when the folder cannot be made.
bool seedShippedFiles();

// Forget the resolved folder (tests switch $TAVRIN_HOME between cases).
void reset();

} // namespace AppPaths
