#pragma once
// The suite's articles web service as the article window asks it: a GET of
// the configured address followed by the barcode, answered by one JSON
// object (bare or as the first element of an array) with the article's
// description and the descriptions of its rubro, brand and unit.
#include <QString>

namespace articles::alta {

struct RespuestaArticulos {
    bool encontrado = false;
    bool configurado = false;    // "WSArticulos" names an address
    bool inalcanzable = false;   // no answer could be had from it
    bool ilegible = false;       // it answered something that is no JSON object
    QString descripcion;   // as the service wrote it
    QString descRubro, descMarca, descUnidad;
    QString estado;        // the window's status line afterwards
};

// `base` is the setting "WSArticulos" (trimmed); the barcode is trimmed and
// URL-encoded, so it cannot change the address's path or parameters. A
// transport failure or an HTTP status other than 2xx counts as a service
// that could not be reached; an answer that is not a JSON object as one
// that could not be read.
RespuestaArticulos consultaServicioArticulos(const QString& base, const QString& codigoBarra, int segundos = 30);

} // namespace articles::alta
