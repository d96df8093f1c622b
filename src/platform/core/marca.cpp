#include "platform/core/marca.h"

#include <QFile>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace core {

#if defined(Q_OS_UNIX)

MarcaArchivo::MarcaArchivo(const QString& path) {
    const QByteArray nombre = QFile::encodeName(path);
    const int fd = ::open(nombre.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Shared: the mark says that some work runs, not whose it is. Only a
    // look (marcado) holds the file whole, for an instant.
    int r;
    do
        r = ::flock(fd, LOCK_SH);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

MarcaArchivo::~MarcaArchivo() {
    if (fd_ >= 0)
        ::close(fd_);   // lets the lock go
}

bool MarcaArchivo::marcado(const QString& path) {
    const QByteArray nombre = QFile::encodeName(path);
    const int fd = ::open(nombre.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Each opening holds its own lock: a holder in this process counts too.
    const bool tomado = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return tomado;
}

#else

MarcaArchivo::MarcaArchivo(const QString&) {}
MarcaArchivo::~MarcaArchivo() = default;
bool MarcaArchivo::marcado(const QString&) { return false; }

#endif

} // namespace core
