#pragma once
// Opening table files (*.qdb) with the table editor from the desktop: a
// shared-mime entry for the file type and a desktop entry that opens such
// files with this program, both in the user's own data folder
// (XDG_DATA_HOME, normally ~/.local/share), never a system-wide place.
// Written at every start, so a failed write is repaired by a later start.
#include <QString>

namespace tableedit {

inline const QString kQdbMimeType = QStringLiteral("application/x-varnel-qdb");

// <data folder>/mime/packages/varnel-qdb.xml and
// <data folder>/applications/varnel-tolvane.desktop.
QString qdb_mime_file_path();
QString qdb_desktop_file_path();

// The desktop entry's Exec value: the program's path quoted, the file as %f.
QString desktop_exec_line(const QString& program_path);

// Writes the mime entry, then the desktop entry, each whole or not at all;
// stops at the first that fails. Whether both were written (callers stay silent).
bool register_qdb_association(const QString& program_path);

}  // namespace tableedit
