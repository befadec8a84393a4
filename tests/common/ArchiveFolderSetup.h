#pragma once

#include <QString>

// The archive folders that tests set up, named by their situation, below a
// folder of the test's own (base):
//   "user files"       an "Archive" folder without the program's marker, as
//                      an earlier installation and its user leave it
//                      (Demo.cpf, image/Logo.png, notes.txt "mine",
//                      sub/deep.txt)
//   "hidden file"      an "Archive" folder holding a hidden file only
//   "file as root"     a file where the "Archive" folder belongs
//   "file as parent"   base is a file, and the setting names it
//   "file further up"  base is a file, the setting a folder two levels below
//   "empty folder"     an empty "Archive" folder
//   "marked folder"    the program's own "Archive" folder, holding the files
//                      of an earlier project
//   "nothing"          nothing yet; the setting names a folder two levels
//                      below base
//   anything else      nothing; the setting names base
// Returns the folder for the "Path/Archive" setting; empty when the files
// could not be written.
QString setUpArchiveFolder(const QString &situation, const QString &base);

// Names the folder under "Path/Archive"; a null folder removes the setting.
void setArchiveSetting(const QString &folder);
