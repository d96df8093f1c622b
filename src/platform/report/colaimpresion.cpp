#include "platform/report/colaimpresion.h"

#include <QStringList>

#include <dlfcn.h>

namespace report {

namespace {

// The few calls of the CUPS client library the checks need. The library is
// the one Qt's print support loaded (looked up, never loaded here): where Qt
// prints without CUPS there is nothing to ask. Its C interface has been
// stable since CUPS 1.2; only these members of its structures are read.
struct OpcionCups {
    char* nombre;
    char* valor;
};
struct DestinoCups {
    char* nombre;
    char* instancia;
    int predeterminado;
    int cuantasOpciones;
    OpcionCups* opciones;
};

struct Cups {
    using GetNamedDest = DestinoCups* (*)(void* http, const char* nombre, const char* instancia);
    using GetOption = const char* (*)(const char* nombre, int cuantas, OpcionCups* opciones);
    using FreeDests = void (*)(int cuantos, DestinoCups* destinos);
    using LastError = int (*)();
    using LastErrorString = const char* (*)();

    GetNamedDest getNamedDest = nullptr;
    GetOption getOption = nullptr;
    FreeDests freeDests = nullptr;
    LastError lastError = nullptr;
    LastErrorString lastErrorString = nullptr;

    // Null when Qt has not loaded the library.
    static const Cups* cargada() {
        static Cups c;
        if (!c.lastError) {
            void* lib = ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
            if (!lib)
                return nullptr;
            c.getNamedDest = reinterpret_cast<GetNamedDest>(::dlsym(lib, "cupsGetNamedDest"));
            c.getOption = reinterpret_cast<GetOption>(::dlsym(lib, "cupsGetOption"));
            c.freeDests = reinterpret_cast<FreeDests>(::dlsym(lib, "cupsFreeDests"));
            c.lastErrorString = reinterpret_cast<LastErrorString>(::dlsym(lib, "cupsLastErrorString"));
            c.lastError = reinterpret_cast<LastError>(::dlsym(lib, "cupsLastError"));
            if (!c.getNamedDest || !c.getOption || !c.freeDests || !c.lastErrorString || !c.lastError) {
                c.lastError = nullptr;
                return nullptr;
            }
        }
        return &c;
    }
};

// IPP statuses from 0x0400 on are the client's and the server's errors
// (0x0506: the queue does not accept jobs); CUPS's own from 0x1000.
constexpr int PrimerError = 0x0400;

const ColaImpresion*& instalada() {
    static const ColaImpresion* c = nullptr;
    return c;
}

} // namespace

QString ColaImpresion::rechazo(const QString& impresora) const {
    const Cups* cups = Cups::cargada();
    if (!cups || impresora.isEmpty())
        return {};
    const QStringList partes = impresora.split(QLatin1Char('/'));
    const QByteArray nombre = partes.value(0).toLocal8Bit();
    const QByteArray instancia = partes.value(1).toLocal8Bit();
    DestinoCups* d = cups->getNamedDest(nullptr, nombre.constData(), instancia.isEmpty() ? nullptr : instancia.constData());
    if (!d)
        return {};
    QString motivo;
    const char* acepta = cups->getOption("printer-is-accepting-jobs", d->cuantasOpciones, d->opciones);
    if (acepta && QByteArray(acepta).compare("false", Qt::CaseInsensitive) == 0) {
        const char* mensaje = cups->getOption("printer-state-message", d->cuantasOpciones, d->opciones);
        motivo = mensaje && *mensaje ? QString::fromUtf8(mensaje) : QStringLiteral("la cola no acepta trabajos");
    }
    cups->freeDests(1, d);
    return motivo;
}

QString ColaImpresion::rechazoDelTrabajo() const {
    const Cups* cups = Cups::cargada();
    if (!cups || cups->lastError() < PrimerError)
        return {};
    const char* texto = cups->lastErrorString();
    QString motivo = texto && *texto ? QString::fromUtf8(texto).trimmed()
                                     : QStringLiteral("error %1").arg(cups->lastError(), 4, 16, QLatin1Char('0'));
    // The message goes inside a sentence of ours, which ends it.
    while (motivo.endsWith(QLatin1Char('.')))
        motivo.chop(1);
    return motivo;
}

const ColaImpresion& colaImpresion() {
    static const ColaImpresion delSistema;
    return instalada() ? *instalada() : delSistema;
}

void setColaImpresion(const ColaImpresion* cola) { instalada() = cola; }

} // namespace report
