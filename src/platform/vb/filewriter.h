#pragma once
// The one way the program writes a file.
//
// A file is never written in place: the new content goes to a hidden
// temporary file beside it (".<name>.XXXXXX"), every write is checked, the
// data is flushed to the disk (fsync), and only then does the temporary file
// take the old one's place, in one step (rename). A write that fails at any
// point (a full disk, a quota, a folder without permission, an I/O error)
// removes the temporary file and leaves the earlier file whole; the result
// says why in Spanish, for the caller's message. A process killed half way
// leaves the old file or the new one, never a mixture (at most a hidden
// temporary file stays behind).
//
// An existing file keeps its permissions (and, where the process may, its
// owner); a path that is a symbolic link has the file it points to replaced,
// so the link stays.
//
// Logs, which only grow, are appended to instead (appendFile): there the
// bytes of one call reach the end of the file whole, or the file is cut back
// to the length it had.
#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

namespace vb {

struct FileWriteOptions {
    // Permissions of a file that does not exist yet (still cut by the
    // umask). -1: the usual, 0666 less the umask.
    int newFileMode = -1;
    // Never replace a file that exists: the write then fails with EEXIST and
    // the existing file stays as it is (for a file that must be created
    // once, like a key).
    bool keepExisting = false;
};

// The outcome of a write: success, or the system's error number (errno) and
// the file it concerned.
class FileWriteResult {
public:
    FileWriteResult() = default;
    FileWriteResult(QString path, int systemError) : path_(std::move(path)), error_(systemError) {}

    bool ok() const { return error_ == 0; }
    explicit operator bool() const { return ok(); }
    int systemError() const { return error_; }
    const QString& path() const { return path_; }
    // Why, in Spanish and lower case: "no queda espacio en el disco".
    QString reason() const;
    // "No se pudo grabar el archivo «<path>»: <reason>."
    QString message() const;
    // The run-time error number a routine reports it with: 61 disk full,
    // 70 permission denied (or held by another program), 76 path not found,
    // 58 file already exists, 75 any other access error.
    long vbErrorNumber() const;
    // Throws core::VbError(vbErrorNumber(), message(), source) when the write
    // failed; does nothing after a success.
    void raiseIfFailed(const QString& source = {}) const;

private:
    QString path_;
    int error_ = 0;
};

// Writes `bytes` as the whole new content of the file at `path`.
FileWriteResult writeFile(const QString& path, const QByteArray& bytes, const FileWriteOptions& options = {});

// Adds `bytes` at the end of the file (created when missing): all of them,
// or none (the file is cut back to its earlier length when a write fails).
// With `privateFile` the file is opened without following a symbolic link,
// must be a regular file, and is created (or narrowed to) readable and
// writable by its owner alone: for a log in a shared folder.
FileWriteResult appendFile(const QString& path, const QByteArray& bytes, bool privateFile = false);

// The last step of a write for a file another library wrote itself under a
// temporary name of its own beside `path` (a spreadsheet workbook): the
// finished file is flushed to the disk, then takes the place of `path` in
// one step, with the permissions the replaced file had. On failure the
// finished file is left where it is, for the caller to remove.
FileWriteResult installFile(const QString& finished, const QString& path);

// The same write, for content produced piece by piece (a copy in blocks, an
// image or a PDF painted onto a device). Nothing replaces the file until
// commit(); destroying the writer before that, or after a failed write,
// removes the temporary file and leaves the old file as it was.
class FileWriter {
public:
    explicit FileWriter(const QString& path, const FileWriteOptions& options = {});
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // False once any write failed (the first failure is kept in result()).
    bool write(const char* data, qsizetype size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // A write-only device over this writer, for code that writes to a
    // QIODevice (QImageWriter, QPdfWriter). Owned by the writer.
    QIODevice* device();
    // Flushes to the disk and puts the new file in place. The first failure
    // of the whole write when there was one; the file is then untouched.
    FileWriteResult commit();
    // The first failure so far (success while none).
    FileWriteResult result() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Keeps other copies of the program out of a file while this one reads it,
// changes it and writes it back (a settings file several copies save into),
// so that no copy writes over what another saved meanwhile. The lock is held
// on a hidden file beside it (".<name>.lock"), from construction to
// destruction; it is the system's, so a copy that dies lets it go. Waiting
// for another copy ends after `waitMs` with EWOULDBLOCK.
class FileUpdateLock {
public:
    explicit FileUpdateLock(const QString& path, int waitMs = 30000);
    ~FileUpdateLock();
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;

    // Success when the lock is held.
    const FileWriteResult& result() const { return result_; }

private:
    int fd_ = -1;
    FileWriteResult result_;
};

} // namespace vb
