#pragma once
// Small helpers shared by the numbering and stock data routines: codes in
// their stored form, quoted values, field reads, the allowed document
// letters and the error answers of the database object's dialog.
#include "db/dbdll.h"
#include "numbering/numeracion.h"
#include "platform/ado/recordset.h"
#include "platform/core/steps.h"

#include <QString>

#include <functional>

namespace numbering::detalle {

// The code trimmed and in its stored form of `ancho` characters.
QString codigo(const QString& valor, int ancho);
// 'valor' with its apostrophes doubled.
QString comillas(const QString& valor);

// A field of the current row as text (Null as ""), or read as a number
// (TextoADoble: "" and Null give 0).
QString texto(const ado::Recordset& rs, const QString& campo);
double numero(const ado::Recordset& rs, const QString& campo);
bool esNulo(const ado::Recordset& rs, const QString& campo);

// The document letters a number book may serve. A letter builds column
// names (X_ULTIMO_NRO), so only a whole element of this list is accepted.
inline constexpr char kLetrasPermitidas[] = "A,B,C,E,R,X,M";
// The trimmed letter in upper case when it is one of the allowed letters;
// an empty text otherwise.
QString letraPermitida(const QString& letra);

// A whole number written with leading zeros ("0000", "00000000").
QString ceros(double valor, int digitos);

// Opens a read-only, forward-only recordset through the database object.
void abreLectura(db::DB_Dll& base, QString sql, ado::Recordset& rs);
// Closes it when open, swallowing what a closed one would raise.
void cierra(db::DB_Dll& base, ado::Recordset& rs);
bool tieneFilas(const ado::Recordset& rs);

// The database object's error dialog as the step runner's answer.
core::ErrorAnswer dialogo(db::DB_Dll& base, const QString& rutina);

// Case-blind equality of two texts.
bool iguales(const QString& a, const QString& b);

// The reservation of a document number: the proposal with its collision
// check, then `ajuste` (which may raise the number further; false leaves),
// then the book moved past the number, again from the start while another
// workstation takes it first.
using Ajuste = std::function<bool(const QString& sucursal, QString& numero, const QString& letra)>;
Eleccion reserva(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra, bool& Modificanumeracion,
                 const QString& UNegocio, bool SinAlias, db::DB_Dll& base, int intentos, const Ajuste& ajuste);

} // namespace numbering::detalle
