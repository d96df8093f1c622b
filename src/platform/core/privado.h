#pragma once
// Files and folders that only their owner may read or write: the data
// folder (0700), and the embedded databases with the journals SQLite keeps
// beside them (0600). Other local users must not read the company's data.
// Outside Unix these do nothing.
#include <QString>

namespace core {

// Creates `path` as a new empty file readable and writable by its owner
// only. False when it exists already or cannot be created.
bool createPrivateFile(const QString& path);

// Narrows an existing file to 0600, or an existing folder to 0700; nothing
// when it does not exist. A symbolic link is left alone. False when it
// exists and could not be narrowed.
bool makePrivate(const QString& path);

// The database file and its "-wal", "-shm" and "-journal" companions.
bool makeDatabasePrivate(const QString& databaseFile);

// Creates the folder (and its parents, with the usual modes) when missing;
// the folder itself is made 0700. False when it cannot be made.
bool makePrivateFolder(const QString& path);

} // namespace core
