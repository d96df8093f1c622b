/*
 * Seals texts with libsodium's secretbox under a key kept in a file of the data folder, and opens
 * them again. Both directions load the key afresh through cargaClave into a Clave, which holds it
 * for that one call; the first load creates the file through creaClave. A sealed text is the
 * prefix followed by the base64 of nonce, authentication tag and encrypted bytes, in that order,
 * and abreTexto takes it apart by the same sizes. Trouble with the key file is raised as an error,
 * while a text that does not open gives no value.
 */
#include "platform/companion/secretos.h"

#include "platform/companion/carpetas.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"
#include "platform/vb/filewriter.h"

#include <QByteArray>
#include <QFile>

#include <sodium.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexalon2 {

namespace {

constexpr long ErrPermiso = 70;       // "Permiso denegado"
constexpr long ErrAccesoArchivo = 75; // "Error de acceso a ruta o archivo"
// Errors name the program the user knows, not the library's inner name.
QString origen() { return ui::appTitle(); }
// Stored texts carry this prefix and the encoding below; changing either makes those already saved
// unreadable.
const QLatin1String Prefijo("ENC1:");
constexpr auto FormatoBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// sodium_init gives 0 the first time and 1 when already done, so only a negative result is a
// failure. The static keeps the outcome, and a failed start is not tried again.
void iniciaSodium() {
    static const bool listo = sodium_init() >= 0;
    if (!listo)
        throw core::VbError(ErrAccesoArchivo, QStringLiteral("No se pudo iniciar la biblioteca de cifrado."), origen());
}

// The key in locked, non-swappable memory, wiped when it goes.
class Clave {
public:
    // The library must be started before sodium_malloc is used. If this throws, the destructor
    // does not run, and there is nothing to free yet.
    Clave() {
        iniciaSodium();
        bytes_ = static_cast<unsigned char*>(sodium_malloc(crypto_secretbox_KEYBYTES));
        if (!bytes_)
            throw core::VbError(core::err::OutOfMemory, QStringLiteral("Memoria insuficiente para la clave local."), origen());
    }
    ~Clave() { sodium_free(bytes_); }
    // A copy would free the same memory twice.
    Clave(const Clave&) = delete;
    Clave& operator=(const Clave&) = delete;
    unsigned char* data() { return bytes_; }

private:
    unsigned char* bytes_ = nullptr;
};

// Call it right after the failing system call, before another one changes errno.
QString textoErrno() { return QString::fromLocal8Bit(std::strerror(errno)); }

[[noreturn]] void falla(long numero, const QString& texto) { throw core::VbError(numero, texto, origen()); }

// Writes a fresh random key so that no reader ever sees half a key, through
// the program's file writer: private from the start, on the disk before it
// takes its name, and never over a key that exists (when another process got
// there first, its key is the one used).
void creaClave(const QString& ruta) {
    QByteArray nueva(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(nueva.data(), size_t(nueva.size()));
    vb::FileWriteOptions privada;
    privada.newFileMode = 0600;
    privada.keepExisting = true;
    const vb::FileWriteResult escrito = vb::writeFile(ruta, nueva, privada);
    // Wiped before the result is checked, so the bytes do not stay behind when falla throws.
    sodium_memzero(nueva.data(), size_t(nueva.size()));
    // EEXIST is not a failure: another process wrote its key first, and cargaClave goes on to read
    // that one.
    if (!escrito && escrito.systemError() != EEXIST)
        falla(ErrAccesoArchivo, QStringLiteral("No se pudo crear el archivo de clave \"%1\": %2.").arg(ruta, escrito.reason()));
}

// Reads the key, creating it when absent. A key that others could read or
// replace is refused: what it protects would no longer be private.
void cargaClave(Clave& clave) {
    const QString ruta = archivoClave();
    const QByteArray nombre = QFile::encodeName(ruta);
    // O_NOFOLLOW makes the open fail when the key's name is a symbolic link. Only a missing file
    // leads to a new key; other errors are reported below.
    int fd = ::open(nombre.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        creaClave(ruta);
        // Reads back from the file instead of keeping the bytes just made, so the key used is the
        // one on disk, whoever wrote it, and it goes through the same checks.
        fd = ::open(nombre.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        falla(ErrAccesoArchivo, QStringLiteral("No se pudo abrir el archivo de clave \"%1\": %2").arg(ruta, textoErrno()));
    // Asks about the open descriptor, not the path, so the checks concern the very file that is
    // read afterwards.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        falla(ErrAccesoArchivo, QStringLiteral("No se pudo leer el archivo de clave \"%1\".").arg(ruta));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        falla(ErrPermiso, QStringLiteral("\"%1\" no es un archivo común; no se usa como clave.").arg(ruta));
    }
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        falla(ErrPermiso, QStringLiteral("El archivo de clave \"%1\" pertenece a otro usuario; por seguridad no se usa.").arg(ruta));
    }
    // Any permission bit for group or others is enough to refuse: 0640 fails, 0600 and 0400 pass.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        falla(ErrPermiso, QStringLiteral("El archivo de clave \"%1\" puede ser leído o modificado por otros usuarios; "
                                         "por seguridad no se usa. Deje sus permisos solo para su dueño (chmod 600) "
                                         "y vuelva a intentarlo.")
                              .arg(ruta));
    }
    // The size must match exactly and the read must be whole. A file of the wrong length is
    // reported and left alone, since a new key could not open what the old one sealed.
    const bool completa = st.st_size == static_cast<off_t>(crypto_secretbox_KEYBYTES) &&
                          ::read(fd, clave.data(), crypto_secretbox_KEYBYTES) ==
                              static_cast<ssize_t>(crypto_secretbox_KEYBYTES);
    ::close(fd);
    if (!completa)
        falla(ErrAccesoArchivo, QStringLiteral("El archivo de clave \"%1\" está dañado. Restáurelo desde una copia de "
                                               "seguridad: sin él no se pueden leer las claves guardadas.")
                                    .arg(ruta));
}

} // namespace

QString archivoClave() { return carpetaDatos() + QStringLiteral("/clave-local.key"); }

QString protegeTexto(const QString& texto) {
    if (texto.isEmpty())
        return {};
    Clave clave;
    cargaClave(clave);
    const QByteArray claro = texto.toUtf8();
    // Room for the 24-byte nonce, the 16-byte tag and the text: 5 bytes of UTF-8 make 45 sealed
    // bytes, or 60 base64 characters after the prefix.
    QByteArray sellado(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + claro.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sellado.data());
    // A nonce must not be used twice under one key. A random one each time also makes equal texts
    // seal differently.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(claro.constData()),
                          static_cast<unsigned long long>(claro.size()), nonce, clave.data());
    return Prefijo + QString::fromLatin1(sellado.toBase64(FormatoBase64));
}

std::optional<QString> abreTexto(const QString& protegido) {
    if (protegido.isEmpty())
        return QString();
    if (!protegido.startsWith(Prefijo))
        return std::nullopt;
    const QString cuerpo = protegido.mid(Prefijo.size());
    // Checked before toLatin1, which would replace characters outside Latin-1. Padding "=" is
    // refused too, as protegeTexto does not write it.
    for (QChar c : cuerpo)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return std::nullopt;
    const auto decodificado = QByteArray::fromBase64Encoding(cuerpo.toLatin1(), FormatoBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado)
        return std::nullopt;
    const QByteArray& sellado = *decodificado;
    const qsizetype minimo = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything under 40 bytes cannot hold nonce and tag, and would give `claro` a negative size
    // below.
    if (sellado.size() < minimo)
        return std::nullopt;
    // The key is loaded only once the text has the right shape, so a plain text is turned away
    // without touching the key file.
    Clave clave;
    cargaClave(clave);
    const auto* nonce = reinterpret_cast<const unsigned char*>(sellado.constData());
    QByteArray claro(sellado.size() - minimo, Qt::Uninitialized);
    // Fails when the tag does not match, which covers both an altered text and another key.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(claro.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(sellado.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   clave.data()) != 0)
        return std::nullopt;
    QString resultado = QString::fromUtf8(claro);
    sodium_memzero(claro.data(), static_cast<size_t>(claro.size()));
    return resultado;
}

} // namespace vexalon2
