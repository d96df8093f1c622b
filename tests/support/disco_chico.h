#pragma once
// A small disk of a test's own: a tmpfs mounted on a temporary folder, that
// the test fills up to leave only a few bytes free, so that the program's
// writers meet a full disk for real. Mounting needs root (CI runs as root);
// where it cannot be done the test skips and says why:
//
//   testsupport::DiscoChico disco;
//   if (!disco.montado()) GTEST_SKIP() << disco.motivo();
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

class DiscoChico {
public:
    explicit DiscoChico(int kilobytes = 256) {
        if (::geteuid() != 0) {
            motivo_ = QStringLiteral("hace falta ser root para montar un disco chico (tmpfs)");
            return;
        }
        if (!carpeta_.isValid()) {
            motivo_ = QStringLiteral("no se pudo crear la carpeta temporal");
            return;
        }
        const QByteArray donde = QFile::encodeName(carpeta_.path());
        const QByteArray opciones = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
        if (::mount("tmpfs", donde.constData(), "tmpfs", MS_NOSUID | MS_NODEV, opciones.constData()) != 0) {
            motivo_ = QStringLiteral("no se pudo montar un tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        montado_ = true;
    }
    ~DiscoChico() {
        if (montado_)
            ::umount2(QFile::encodeName(carpeta_.path()).constData(), MNT_DETACH);
    }
    DiscoChico(const DiscoChico&) = delete;
    DiscoChico& operator=(const DiscoChico&) = delete;

    bool montado() const { return montado_; }
    const QString& motivo() const { return motivo_; }
    QString carpeta() const { return carpeta_.path(); }
    QString ruta(const QString& nombre) const { return carpeta_.path() + QLatin1Char('/') + nombre; }

    // Fills the disk with a hidden file, leaving `libres` bytes (rounded up
    // to whole pages) free.
    void llena(qint64 libres = 0) {
        const QByteArray nombre = QFile::encodeName(ruta(QStringLiteral(".relleno")));
        const int fd = ::open(nombre.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        static const QByteArray bloque(4096, '\0');
        while (::write(fd, bloque.constData(), size_t(bloque.size())) > 0) {
        }
        const off_t lleno = ::lseek(fd, 0, SEEK_END);
        const qint64 paginas = (libres + 4095) / 4096;
        if (paginas > 0 && ::ftruncate(fd, std::max<off_t>(0, lleno - off_t(paginas * 4096))) != 0) {
        }
        ::close(fd);
    }
    // Gives the space back.
    void vacia() { QFile::remove(ruta(QStringLiteral(".relleno"))); }
    // Whatever is in the folder besides the filler (a temporary file left
    // behind shows here).
    QStringList archivos() const {
        QStringList r = QDir(carpeta_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        r.removeAll(QStringLiteral(".relleno"));
        return r;
    }

private:
    QTemporaryDir carpeta_;
    QString motivo_;
    bool montado_ = false;
};

} // namespace testsupport
