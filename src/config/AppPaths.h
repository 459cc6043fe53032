#pragma once

#include <QString>

// Where the program keeps its files. Everything lasting lies in one data folder:
// Data/ beside the program, or Data/ under $TAVRIN_HOME, or, when the program
// folder cannot be written (an installed package), Data/ in the user's
// application-data folder.
namespace AppPaths {

QString programDir();   // the program's folder, with a trailing separator
QString dataDir();      // the data folder, with no trailing separator
QString configFile();   // Data/Config.ini
QString databaseFile(); // Data/Data.db
QString languageDir();  // Data/Language
QString templateDir();  // Data/Template
QString lockFile();     // Data/.tavrin.lock, held by the running copy (see TInstanceLock)

// Files the program writes under a temporary name and renames into place when
// they are complete (a new database, a restored one, a backup) carry this prefix
// and are hidden. One that a crash left behind is recognised by it and removed.
QString temporaryPrefix();
bool isTemporaryName(const QString &fileName);

// Removes the program's temporary files from the folder, those last written at
// least minAgeSeconds ago; the number removed.
int removeTemporaryFiles(const QString &folder, qint64 minAgeSeconds = 0);

// Creates the data folder and copies every shipped file that is missing into it.
// Files that exist are never overwritten. Answers false when the folder cannot be made.
bool seedShippedFiles();

// Forget the resolved folder (tests switch $TAVRIN_HOME between cases).
void reset();

} // namespace AppPaths
