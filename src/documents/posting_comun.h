#pragma once
// Small helpers shared by the stock posting's files: codes in their stored
// form, SQL literals, reads of the main connection and the routine's error
// dialog. Every value reaches SQL through SQLValue (apostrophes doubled).
#include "db/builder.h"
#include "db/dbdll.h"
#include "platform/ado/recordset.h"
#include "platform/core/steps.h"
#include "platform/vb/currency.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

namespace documents::posting {

// The trimmed code in its stored form of `ancho` characters.
QString codigoStock(const QString& valor, int ancho);
// 'valor' (apostrophes doubled) and a four-decimal number with a point.
QString textoSql(const QString& valor);
QString numeroSql(vb::Currency valor);
QString numeroSql(double valor);
// The text db::sqlNumberText writes for a number (what a grid cell the
// posting reads is given), made by the standard library's shortest exact
// conversion instead of Qt's.
QString textoNumero(double valor);
// The text of a quantity that the posting reads back as that very number:
// textoNumero's for an amount; for any other, its shortest exact decimal,
// without an exponent (the readers of cells take none).
QString textoCantidad(double valor);
// A cell or text read as a four-decimal amount, or as a floating number.
vb::Currency importe(const QString& texto);
double doble(const QString& texto);
// A quantity cell as exactly as it reads: the floating number it holds,
// when the amount it reads as is that number's rounding (a count of more
// decimals than an amount); any other text reads as the amount.
double cantidadExacta(const QString& texto);
// A field's value read as the amount its text reads as (Null and Empty as 0).
vb::Currency importeCampo(const vb::Value& valor);
// The lenient yes/no reading of a grid flag.
bool banderaPermisiva(const QString& texto);
bool igualesTexto(const QString& a, const QString& b);
bool igualesTexto(const QString& a, QLatin1String b);

// The field of the current row as text (Null as "").
QString campoTexto(const ado::Recordset& rs, const QString& campo);
// Opens a read-only, forward-only recordset on the main connection.
void abreConsulta(db::DB_Dll& base, QString sql, ado::Recordset& rs);
void cierraConsulta(db::DB_Dll& base, ado::Recordset& rs);
// The main object's error dialog under the routine's name, as the step
// runner's answer.
core::ErrorAnswer dialogoRutina(db::DB_Dll& base, const QString& rutina);

// The date of a movement as the database object's literal; empty when the
// text is no date.
QString fechaSql(const QString& fecha);

// The motive a posting writes for the one given: apostrophes dropped, a
// blank one replaced by `porDefecto`, in its stored form of 4 characters.
QString motivoDelPosteo(QString dado, const QString& porDefecto);
// A stock motive's row: its account (trimmed) and description.
struct MotivoStock {
    QString cuenta, descripcion;
};
// The row of the motive (a code in its stored form), or nothing when no
// row holds it.
std::optional<MotivoStock> leeMotivoStock(db::DB_Dll& base, const QString& motivo);

// Whether the document type is one of the list (case ignored, trimmed).
bool tipoEnLista(const QString& tc, std::initializer_list<const char*> lista);

// Runs a text on the main connection; false, with the database's first
// error shown under "Aviso al operador" (or `siNoHayDetalle`), when any
// of it was refused.
bool ejecutaTextoPosteo(db::DB_Dll& base, QString texto, const QString& siNoHayDetalle);

// The column/value pairs of one INSERT, in the order they are added.
class ParesFila {
public:
    ParesFila() { pares_.ReDim(0); }
    void agrega(const char* campo, const QString& valor);
    // The pairs as they stand (before the INSERT empties them).
    std::vector<db::CampoValor> lista() const;
    // "INSERT INTO <tabla>(...) VALUES (...)" through the statement builder.
    QString insert(const QString& tabla);

private:
    db::ArregloCampoValor pares_;
    bool primero_ = true;
};

} // namespace documents::posting
