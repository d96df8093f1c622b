/*
 * Creates files and folders, or narrows existing ones, with permission bits for their owner only.
 */
#include "platform/core/privado.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace core {

bool createPrivateFile(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes an existing path fail instead of being reused.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // The mode given to open is cut by the umask, never widened: 0600 at most.
    ::close(fd);
    return true;
#else
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
#endif
}

bool makePrivate(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // lstat examines a link itself, whereas chmod would change its target. A missing path counts
    // as success, so absent database companions do not fail makeDatabasePrivate.
    if (::lstat(name.constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return true;
    const mode_t wanted = S_ISDIR(st.st_mode) ? S_IRWXU : (S_IRUSR | S_IWUSR);
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        return true;
    // The mask includes the set-id and sticky bits, so a folder with mode 01700 is still changed.
    if ((st.st_mode & 07777) == wanted)
        return true;
    return ::chmod(name.constData(), wanted) == 0;
#else
    Q_UNUSED(path);
    return true;
#endif
}

bool makeDatabasePrivate(const QString& databaseFile) {
    bool ok = makePrivate(databaseFile);
    // makePrivate stands before && so that every companion is tried even after a failure.
    for (const char* companion : {"-wal", "-shm", "-journal"})
        ok = makePrivate(databaseFile + QLatin1String(companion)) && ok;
    return ok;
}

bool makePrivateFolder(const QString& path) {
    if (!QDir(path).exists() && !QDir().mkpath(path))
        return false;
    return makePrivate(path);
}

} // namespace core
