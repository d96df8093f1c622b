/*
 * Asks a web service about one barcode and sorts the outcome into a single result struct. The
 * checks run in order and return early with a status text: no address, failed request, blank
 * answer or empty array, no JSON object, blank description. The found flag is set only once they
 * have passed, so the rubro, brand and unit texts stay empty otherwise.
 */
#include "articles/artalta_servicio.h"

#include "articles/json.h"
#include "articles/productmaster.h"

namespace articles::alta {

namespace {
constexpr qint64 kRespuestaMaxima = 4 * 1024 * 1024;
}

RespuestaArticulos consultaServicioArticulos(const QString& base, const QString& codigoBarra, int segundos)
{
    RespuestaArticulos r;
    const QString direccion = base.trimmed();
    if (direccion.isEmpty()) {
        r.estado = QStringLiteral("NO ESTA CONFIGURADO EL WEB SERVICE DE ARTICULOS,  Vaya a Utilidades, Configuracion "
                                  "del Sistema, Solapa Articulos");
        return r;
    }
    r.configurado = true;
    // The barcode is appended with no separator, so the configured address must already end in
    // whatever precedes it, such as a slash or "codigo=".
    const HttpAnswer a = httpGet(direccion + URLEncode(codigoBarra.trimmed(), false), segundos, kRespuestaMaxima);
    // A 204 passes this test; its empty body then ends as a code that does not exist.
    if (!a.error.isEmpty() || a.status < 200 || a.status > 299) {
        r.estado = QStringLiteral("NO SE PUDO CONECTAR AL WEB SERVICE DE ARTICULOS");
        r.inalcanzable = true;
        return r;
    }
    const QString texto = QString::fromUtf8(a.body);
    const QString noExiste = QStringLiteral("Actualmente el codigo informado no existe en la base maestra");
    if (texto.trimmed().isEmpty()) {
        r.estado = noExiste;
        return r;
    }
    const json::Result leido = json::read(texto);
    json::Value objeto = leido.value;
    if (objeto.isArray()) {
        if (objeto.count() == 0) {
            r.estado = noExiste;
            return r;
        }
        objeto = objeto.at(1);
    }
    if (!objeto.isObject()) {
        r.estado = QStringLiteral("NO SE PUDO CONECTAR AL WEB SERVICE DE ARTICULOS");
        r.ilegible = true;
        return r;
    }
    r.descripcion = objeto.member(QStringLiteral("descripcion")).asText();
    // A description of blanks alone counts as no article, and is cleared so the caller never
    // receives the blanks.
    if (r.descripcion.trimmed().isEmpty()) {
        r.descripcion.clear();
        r.estado = noExiste;
        return r;
    }
    r.encontrado = true;
    r.descRubro = objeto.member(QStringLiteral("descRubro")).asText();
    r.descMarca = objeto.member(QStringLiteral("descMarca")).asText();
    r.descUnidad = objeto.member(QStringLiteral("descUnidad")).asText();
    r.estado = QStringLiteral("Encontrado...");
    return r;
}

} // namespace articles::alta
