#include "platform/vb/filewriter.h"

#include "platform/core/vberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace vb {

// ---- Result ------------------------------------------------------------------------

QString FileWriteResult::reason() const {
    switch (error_) {
    case 0: return QString();
    case ENOSPC: return QStringLiteral("no queda espacio en el disco");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("se llegó al límite de espacio en disco del usuario");
#endif
    case EACCES:
    case EPERM: return QStringLiteral("no hay permiso para escribir allí");
    case EROFS: return QStringLiteral("el disco es de solo lectura");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("la carpeta no existe");
    case EISDIR: return QStringLiteral("el nombre es el de una carpeta");
    case EEXIST: return QStringLiteral("el archivo ya existe");
    case ENAMETOOLONG: return QStringLiteral("el nombre es demasiado largo");
    case EIO: return QStringLiteral("error de lectura o escritura en el disco");
    case EFBIG: return QStringLiteral("el archivo es demasiado grande");
    case ELOOP: return QStringLiteral("el nombre es un enlace simbólico");
    case EINVAL: return QStringLiteral("no es un archivo común");
    case EWOULDBLOCK: return QStringLiteral("otra copia del programa lo está grabando");
    default:
        return QStringLiteral("error del sistema %1 (%2)").arg(error_).arg(QString::fromLocal8Bit(std::strerror(error_)));
    }
}

QString FileWriteResult::message() const {
    if (ok())
        return QString();
    return QStringLiteral("No se pudo grabar el archivo «%1»: %2.").arg(QDir::toNativeSeparators(path_), reason());
}

long FileWriteResult::vbErrorNumber() const {
    switch (error_) {
    case 0: return 0;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return 61;   // Disco lleno
    case EACCES:
    case EPERM:
    case EROFS:
    case EWOULDBLOCK: return 70;   // Permiso denegado
    case ENOENT:
    case ENOTDIR: return core::err::PathNotFound;
    case EEXIST: return 58;   // El archivo ya existe
    default: return 75;
    }
}

void FileWriteResult::raiseIfFailed(const QString& source) const {
    if (!ok())
        throw core::VbError(vbErrorNumber(), message(), source.isEmpty() ? path_ : source);
}

namespace {

// The file a path names in the end: a symbolic link is followed, so that
// replacing the file keeps the link.
QString fileBehind(const QString& path) {
    QString p = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < 40; ++i) {
        const QFileInfo info(p);
        if (!info.isSymLink())
            break;
        p = info.symLinkTarget();
    }
    return p;
}

} // namespace

// ---- The device adapter ------------------------------------------------------------

namespace {

class WriterDevice : public QIODevice {
public:
    explicit WriterDevice(FileWriter* w) : writer_(w) { QIODevice::open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        return writer_->write(data, qsizetype(size)) ? size : -1;
    }

private:
    FileWriter* writer_;
};

// What every form of the writer keeps: the first failure wins.
struct WriteState {
    QString path;   // as the caller gave it, for messages
    FileWriteOptions options;
    int error = 0;
    bool done = false;
    std::unique_ptr<WriterDevice> device;

    void fail(int e) {
        if (error == 0)
            error = e ? e : EIO;
    }
};

} // namespace

#ifdef Q_OS_UNIX

// ---- Unix --------------------------------------------------------------------------

namespace {

bool writeAll(int fd, const char* data, qsizetype size, int* error) {
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// 0, or why the file there may not be replaced: one its owner made
// read-only (settings an administrator froze) stays, as a rename over it
// would pass the file's own permissions by.
int mayReplace(const QByteArray& target) {
    return ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

void syncFolder(const QByteArray& folder) {
    // Makes the rename itself durable. Some file systems cannot sync a
    // folder; the file is in place by then, so this is only best effort.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

struct FileWriter::Private : WriteState {
    QByteArray target;     // the file really replaced
    QByteArray folder;
    QByteArray temporary;
    int fd = -1;

    void open() {
        const QString behind = fileBehind(path);
        target = QFile::encodeName(behind);
        const QFileInfo info(behind);
        folder = QFile::encodeName(info.absolutePath());
        struct stat folderStat {};
        if (::stat(folder.constData(), &folderStat) != 0)
            return fail(errno);
        if (!S_ISDIR(folderStat.st_mode))
            return fail(ENOTDIR);
        struct stat existing {};
        const bool exists = ::stat(target.constData(), &existing) == 0;
        if (exists && S_ISDIR(existing.st_mode))
            return fail(EISDIR);
        if (exists && options.keepExisting)
            return fail(EEXIST);
        if (exists)
            if (const int e = mayReplace(target))
                return fail(e);
        // A hidden name beside the file: same file system, so the rename is
        // one step, and out of the way of folder listings meanwhile.
        QByteArray name = QFile::encodeName(info.fileName()).left(200);
        const mode_t mode = exists ? (existing.st_mode & 07777)
                                   : mode_t(options.newFileMode >= 0 ? options.newFileMode : 0666);
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
            QByteArray suffix(6, 'x');
            for (char& c : suffix)
                c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
            temporary = folder + "/." + name + '.' + suffix;
            // A new file's mode is cut by the umask as any other; an
            // existing file's mode is put back exactly below.
            fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        exists ? S_IRUSR | S_IWUSR : mode);
            if (fd < 0 && errno != EEXIST)
                return fail(errno);
        }
        if (fd < 0)
            return fail(EEXIST);
        buffer.reserve(kBuffer);
        if (exists) {
            // The file keeps its owner where this process may give it (an
            // administrator saving a user's file) and its permissions.
            if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
                ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
                // Not allowed: the file becomes this process's, as any it writes.
            }
            if (::fchmod(fd, mode) != 0)
                return fail(errno);
        }
    }

    void discard() {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        if (!temporary.isEmpty()) {
            ::unlink(temporary.constData());
            temporary.clear();
        }
    }

    // Small pieces (a line at a time) are gathered into larger writes.
    static constexpr qsizetype kBuffer = 1 << 16;
    QByteArray buffer;

    void flushBuffer() {
        int e = 0;
        if (!buffer.isEmpty() && error == 0 && !writeAll(fd, buffer.constData(), buffer.size(), &e))
            fail(e);
        // What passed through may be a secret (a key file): nothing of it
        // stays behind in freed memory.
        buffer.fill('\0');
        buffer.resize(0);   // keeps its room: no copy is left by a regrowth either
    }

    void write(const char* data, qsizetype size) {
        if (error || done)
            return fail(EBADF);
        if (buffer.size() + size <= kBuffer) {
            buffer.append(data, size);
            return;
        }
        flushBuffer();
        int e = 0;
        if (error == 0 && size >= kBuffer && !writeAll(fd, data, size, &e))
            fail(e);
        else if (error == 0 && size < kBuffer)
            buffer.append(data, size);
    }

    void commit() {
        if (done)
            return fail(EBADF);
        done = true;
        flushBuffer();
        if (error)
            return discard();
        // Every byte on the disk before the name changes hands: a full disk
        // or an I/O error shows here at the latest (or at close, over a
        // network).
        if (::fsync(fd) != 0)
            fail(errno);
        const int closing = ::close(fd);
        fd = -1;
        if (closing != 0 && error == 0)
            fail(errno);
        if (error)
            return discard();
        if (options.keepExisting) {
            // link fails when the name exists: whoever came first keeps it.
            if (::link(temporary.constData(), target.constData()) != 0) {
                const int e = errno;
                if (e == EEXIST || (e != EPERM && e != EOPNOTSUPP && e != EXDEV && e != EMLINK)) {
                    fail(e);
                    return discard();
                }
                // A file system without hard links: the name is still free,
                // the rename below takes it.
                if (::access(target.constData(), F_OK) == 0) {
                    fail(EEXIST);
                    return discard();
                }
                if (::rename(temporary.constData(), target.constData()) != 0) {
                    fail(errno);
                    return discard();
                }
            } else {
                ::unlink(temporary.constData());
            }
        } else if (::rename(temporary.constData(), target.constData()) != 0) {
            fail(errno);
            return discard();
        }
        temporary.clear();
        syncFolder(folder);
    }
};

FileWriteResult appendFile(const QString& path, const QByteArray& bytes, bool privateFile) {
    const QByteArray name = QFile::encodeName(path);
    int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
    // O_NONBLOCK: a FIFO planted under a shared folder's name must not hang
    // the open.
    if (privateFile)
        flags |= O_NOFOLLOW | O_NONBLOCK;
    const int fd = ::open(name.constData(), flags, privateFile ? S_IRUSR | S_IWUSR : 0666);
    if (fd < 0)
        return {path, errno};
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {path, errno};
    if (privateFile) {
        if (!S_ISREG(st.st_mode))
            return {path, EINVAL};
        // A log left readable by others by an older version is narrowed.
        if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
            return {path, errno};
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
            return {path, errno};
    }
    // Other copies of the program append to the same log: one at a time, so
    // that cutting back a failed append takes nothing of theirs.
    const bool locked = S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX) == 0;
    const off_t before = ::lseek(fd, 0, SEEK_END);
    int error = 0;
    if (writeAll(fd, bytes.constData(), bytes.size(), &error) && ::fdatasync(fd) != 0 && errno != EINVAL)
        error = errno;
    if (error != 0 && before >= 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, before) != 0) {
        // Nothing more to do: the error already reported is the one that counts.
    }
    if (locked)
        ::flock(fd, LOCK_UN);
    const int closing = ::close(fd);
    closer.fd = -1;
    if (error == 0 && closing != 0)
        error = errno;
    return {path, error};
}

FileWriteResult installFile(const QString& finished, const QString& path) {
    const QByteArray from = QFile::encodeName(finished);
    const QString behind = fileBehind(path);
    const QByteArray target = QFile::encodeName(behind);
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {path, errno};
    int error = ::fsync(fd) == 0 ? 0 : errno;
    struct stat existing {};
    if (error == 0 && ::stat(target.constData(), &existing) == 0 &&
        (error = mayReplace(target)) == 0 && ::fchmod(fd, existing.st_mode & 07777) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(from.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0)
        return {path, error};
    syncFolder(QFile::encodeName(QFileInfo(behind).absolutePath()));
    return {};
}

FileUpdateLock::FileUpdateLock(const QString& path, int waitMs) {
    const QFileInfo behind(fileBehind(path));
    const QString lockPath = behind.absolutePath() + QStringLiteral("/.") + behind.fileName() + QStringLiteral(".lock");
    const QByteArray name = QFile::encodeName(lockPath);
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        result_ = {path, errno};
        return;
    }
    // Another copy holds it for a few milliseconds at a time; one that hangs
    // must not hang this one for ever.
    for (int waited = 0;; waited += 10) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || waited >= waitMs)
            break;
        ::usleep(10 * 1000);
    }
    result_ = {path, errno};
    ::close(fd_);
    fd_ = -1;
}

FileUpdateLock::~FileUpdateLock() {
    if (fd_ >= 0)
        ::close(fd_);   // lets the lock go
}

#else

// ---- Elsewhere: Qt's save file, with every step checked ----------------------------

struct FileWriter::Private : WriteState {
    std::unique_ptr<QSaveFile> file;

    void open() {
        const QString behind = fileBehind(path);
        if (!QFileInfo(behind).absoluteDir().exists())
            return fail(ENOENT);
        if (options.keepExisting && QFileInfo::exists(behind))
            return fail(EEXIST);
        file = std::make_unique<QSaveFile>(behind);
        if (!file->open(QIODevice::WriteOnly))
            fail(EACCES);
    }
    void discard() {
        if (file)
            file->cancelWriting();
    }
    void write(const char* data, qsizetype size) {
        if (error || done)
            return fail(EBADF);
        if (file->write(data, size) != size)
            fail(EIO);
    }
    void commit() {
        done = true;
        if (error)
            return discard();
        if (!file->flush() || file->error() != QFileDevice::NoError)
            return fail(ENOSPC), discard();
        if (!file->commit() || file->error() != QFileDevice::NoError)
            fail(EIO);
    }
};

FileWriteResult installFile(const QString& finished, const QString& path) {
    QFile::remove(path);
    return QFile::rename(finished, path) ? FileWriteResult() : FileWriteResult(path, EACCES);
}

FileUpdateLock::FileUpdateLock(const QString&, int) {}
FileUpdateLock::~FileUpdateLock() = default;

FileWriteResult appendFile(const QString& path, const QByteArray& bytes, bool) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return {path, EACCES};
    const qint64 before = f.size();
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.resize(before);
        return {path, ENOSPC};
    }
    return {};
}

#endif

// ---- Common ------------------------------------------------------------------------

FileWriter::FileWriter(const QString& path, const FileWriteOptions& options) : d(std::make_unique<Private>()) {
    d->path = path;
    d->options = options;
    d->open();
}

FileWriter::~FileWriter() {
    d->discard();   // nothing left to remove after a commit that succeeded
}

bool FileWriter::write(const char* data, qsizetype size) {
    d->write(data, size);
    return d->error == 0;
}

QIODevice* FileWriter::device() {
    if (!d->device)
        d->device = std::make_unique<WriterDevice>(this);
    return d->device.get();
}

FileWriteResult FileWriter::commit() {
    d->commit();
    return result();
}

FileWriteResult FileWriter::result() const { return d->error ? FileWriteResult(d->path, d->error) : FileWriteResult(); }

FileWriteResult writeFile(const QString& path, const QByteArray& bytes, const FileWriteOptions& options) {
    FileWriter w(path, options);
    w.write(bytes);
    return w.commit();
}

} // namespace vb
