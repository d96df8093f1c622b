// The program's one file writer: on a disk that fills up half way, the
// earlier file stays whole, nothing is left behind and the reason is told;
// a process killed at any step leaves the old file or the new one.
#include "platform/vb/codec.h"
#include "platform/vb/filewriter.h"

#include "support/disco_chico.h"
#include "support/helpers.h"
#include "support/otro_usuario.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::errorOf;
using testsupport::escribeArchivo;
using testsupport::leeArchivo;

namespace {

const QByteArray kAnterior = "[Plataforma]\r\nMotor=postgresql\r\n";

QByteArray grande(qsizetype n) {
    QByteArray b(n, 'x');
    for (qsizetype i = 0; i < n; i += 97)
        b[i] = char('a' + i % 26);
    return b;
}

// Each way of writing, given the path and the bytes; its result.
struct Forma {
    const char* nombre;
    std::function<vb::FileWriteResult(const QString&, const QByteArray&)> escribe;
};

const std::vector<Forma>& formas() {
    static const std::vector<Forma> f{
        {"de una vez", [](const QString& r, const QByteArray& b) { return vb::writeFile(r, b); }},
        {"por partes",
         [](const QString& r, const QByteArray& b) {
             vb::FileWriter w(r);
             for (qsizetype i = 0; i < b.size(); i += 1000)
                 w.write(b.mid(i, 1000));
             return w.commit();
         }},
        {"como dispositivo",
         [](const QString& r, const QByteArray& b) {
             vb::FileWriter w(r);
             w.device()->write(b);
             return w.commit();
         }},
    };
    return f;
}

} // namespace

TEST(EscrituraArchivo, AFullDiskLeavesTheEarlierFileWholeAndSaysWhy) {
    testsupport::DiscoChico disco(128);
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();
    const QString ruta = disco.ruta(QStringLiteral("ZT417mx.INI"));
    for (const Forma& forma : formas()) {
        SCOPED_TRACE(forma.nombre);
        disco.vacia();
        escribeArchivo(ruta, kAnterior);
        disco.llena(8 * 1024);
        // More than is free: the write runs out of room half way.
        const vb::FileWriteResult r = forma.escribe(ruta, grande(64 * 1024));
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.systemError(), ENOSPC);
        EXPECT_EQ(r.vbErrorNumber(), 61);
        EXPECT_EQ(r.message(),
                  QStringLiteral("No se pudo grabar el archivo «%1»: no queda espacio en el disco.").arg(ruta));
        EXPECT_EQ(leeArchivo(ruta), kAnterior);
        EXPECT_EQ(disco.archivos(), QStringList{QStringLiteral("ZT417mx.INI")}) << "no temporary file stays";
        // What fits is written whole.
        const QByteArray cabe = grande(3000);
        ASSERT_TRUE(forma.escribe(ruta, cabe).ok());
        EXPECT_EQ(leeArchivo(ruta), cabe);
    }
}

TEST(EscrituraArchivo, TheTextWritersRaiseTheDiskFullError) {
    testsupport::DiscoChico disco(64);
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();
    const QString ruta = disco.ruta(QStringLiteral("lista.txt"));
    escribeArchivo(ruta, "uno\r\n");
    disco.llena();
    const QStringList muchas(20000, QStringLiteral("una línea de inventario"));
    EXPECT_EQ(errorOf([&] { vb::writeTextLines(ruta, muchas); }), 61);
    EXPECT_EQ(errorOf([&] { vb::appendTextLines(ruta, muchas); }), 61);
    // An append that did not fit is taken back whole.
    EXPECT_EQ(leeArchivo(ruta), QByteArray("uno\r\n"));
    EXPECT_EQ(errorOf([&] { vb::appendPrivateTextLines(ruta, muchas); }), 61);
    EXPECT_EQ(leeArchivo(ruta), QByteArray("uno\r\n"));
}

TEST(EscrituraArchivo, AReplacedFileKeepsItsPermissionsAndItsLink) {
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.PRM"));
    escribeArchivo(real, "viejo");
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    const QString enlace = dir.filePath(QStringLiteral("enlace.PRM"));
    ASSERT_TRUE(QFile::link(real, enlace));

    ASSERT_TRUE(vb::writeFile(enlace, "nuevo").ok());
    EXPECT_TRUE(QFileInfo(enlace).isSymLink());
    EXPECT_EQ(leeArchivo(real), QByteArray("nuevo"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A new private file is made so from the start.
    const QString clave = dir.filePath(QStringLiteral("clave.key"));
    ASSERT_TRUE(vb::writeFile(clave, "k", {0600, true}).ok());
    ASSERT_EQ(::stat(QFile::encodeName(clave).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Once there, a file that must be created once is never replaced.
    const vb::FileWriteResult otra = vb::writeFile(clave, "otra", {0600, true});
    EXPECT_EQ(otra.systemError(), EEXIST);
    EXPECT_EQ(leeArchivo(clave), QByteArray("k"));
}

TEST(EscrituraArchivo, APlaceThatCannotTakeTheFileIsNamed) {
    QTemporaryDir dir;
    const struct {
        QString ruta;
        int error;
        long numero;
    } casos[] = {
        {dir.filePath(QStringLiteral("no/existe.txt")), ENOENT, 76},
        {dir.path(), EISDIR, 75},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ruta.toStdString());
        const vb::FileWriteResult r = vb::writeFile(c.ruta, "x");
        EXPECT_EQ(r.systemError(), c.error);
        EXPECT_EQ(r.vbErrorNumber(), c.numero);
        EXPECT_EQ(errorOf([&] { r.raiseIfFailed(); }), c.numero);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// An image encoder writes through the device like any other file.
TEST(EscrituraArchivo, AnImageWrittenThroughTheDeviceReadsBack) {
    QTemporaryDir dir;
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString ruta = dir.filePath(QStringLiteral("foto.bmp"));
    vb::FileWriter w(ruta);
    QImageWriter escritor(w.device(), "BMP");
    ASSERT_TRUE(escritor.write(img));
    ASSERT_TRUE(w.commit().ok());
    EXPECT_EQ(QImage(ruta).pixelColor(3, 3), QColor(Qt::red));
}

// A process killed at any step of a write leaves either the old file or the
// new one: never a mixture, never an empty file.
TEST(EscrituraArchivo, AProcessKilledAtAnyStepLeavesTheOldFileOrTheNew) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("estado.PRM"));
    const QByteArray nuevo = grande(300 * 1024);
    constexpr int kPartes = 6;
    for (int paso = 0; paso <= kPartes + 1; ++paso) {
        SCOPED_TRACE(paso);
        escribeArchivo(ruta, kAnterior);
        const pid_t hijo = ::fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            vb::FileWriter w(ruta);
            const qsizetype parte = nuevo.size() / kPartes;
            for (int i = 0; i < kPartes; ++i) {
                if (i == paso)
                    ::raise(SIGKILL);
                w.write(nuevo.mid(i * parte, i == kPartes - 1 ? -1 : parte));
            }
            if (paso == kPartes)
                ::raise(SIGKILL);
            w.commit();
            ::raise(SIGKILL);   // after the commit
        }
        int estado = 0;
        ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
        ASSERT_TRUE(WIFSIGNALED(estado));
        EXPECT_EQ(leeArchivo(ruta), paso <= kPartes ? kAnterior : nuevo);
    }
}

// A file another library wrote under a name of its own takes the place of
// the user's file in one step, with the permissions the user's file had;
// when it cannot, it is left for the caller and the user's file is intact.
TEST(EscrituraArchivo, AFileALibraryWroteIsPutInPlaceInOneStep) {
    QTemporaryDir dir;
    const QString libro = dir.filePath(QStringLiteral("libro.xlsx"));
    const QString parcial = libro + QStringLiteral(".parcial.xlsx");
    escribeArchivo(libro, "el libro anterior");
    ASSERT_EQ(::chmod(QFile::encodeName(libro).constData(), 0604), 0);
    escribeArchivo(parcial, "el libro nuevo");
    ASSERT_TRUE(vb::installFile(parcial, libro).ok());
    EXPECT_EQ(leeArchivo(libro), QByteArray("el libro nuevo"));
    EXPECT_FALSE(QFile::exists(parcial));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(libro).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);

    escribeArchivo(parcial, "otro");
    const vb::FileWriteResult r = vb::installFile(parcial, dir.filePath(QStringLiteral("no/hay/libro.xlsx")));
    EXPECT_EQ(r.systemError(), ENOENT);
    EXPECT_EQ(leeArchivo(parcial), QByteArray("otro"));
}

// A file its owner made read-only (settings an administrator froze) is not
// replaced: the writer refuses as for a folder it may not write, and the
// file stays as it was, with nothing left beside it.
TEST(EscrituraArchivo, AReadOnlyFileIsNotReplaced) {
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString sub = dir.filePath(QStringLiteral("u"));
    const QString ruta = sub + QStringLiteral("/ZT417mx.INI");
    escribeArchivo(ruta, "protegido");
    if (::geteuid() == 0) {   // the clerk's own folder and file
        ASSERT_EQ(::chown(QFile::encodeName(sub).constData(), testsupport::kOtroUsuario, testsupport::kOtroUsuario), 0);
        ASSERT_EQ(::chown(QFile::encodeName(ruta).constData(), testsupport::kOtroUsuario, testsupport::kOtroUsuario), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0444), 0);
    const QString parcial = sub + QStringLiteral("/.parcial");
    const int r = testsupport::comoOtroUsuario([&] {
        int fallos = 0;
        std::vector<Forma> todas = formas();
        todas.push_back({"hecho por otra biblioteca", [&](const QString& r, const QByteArray& b) {
                             escribeArchivo(parcial, b);
                             const vb::FileWriteResult w = vb::installFile(parcial, r);
                             QFile::remove(parcial);
                             return w;
                         }});
        for (const Forma& f : todas) {
            const vb::FileWriteResult w = f.escribe(ruta, "nuevo");
            if (w.systemError() != EACCES || w.vbErrorNumber() != 70 ||
                w.message() != QStringLiteral("No se pudo grabar el archivo «%1»: no hay permiso para escribir allí.").arg(ruta))
                ++fallos;
        }
        return fallos;
    });
    if (r == testsupport::kSinCambiarUsuario)
        GTEST_SKIP() << "this machine lets no test process drop its rights";
    EXPECT_EQ(r, 0) << "ways of writing that replaced the read-only file or told it otherwise";
    EXPECT_EQ(leeArchivo(ruta), QByteArray("protegido"));
    EXPECT_EQ(QDir(sub).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("ZT417mx.INI")});
}
