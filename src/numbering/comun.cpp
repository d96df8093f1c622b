/*
 * Wraps the database object and the program's utilities for the numbering routines: values are put
 * into stored or quoted form on the way into SQL, and fields are read back as text or numbers.
 * Opening, closing and error answers are shared so that the step-based reads behave alike.
 */
#include "numbering/comun.h"

#include "db/errordialogs.h"
#include "db/quoting.h"
#include "platform/ado/types.h"
#include "platform/companion/globales.h"
#include "platform/vb/text.h"

#include <cmath>

namespace numbering::detalle {

QString codigo(const QString& valor, int ancho) { return vexalon2::gUtiles().CompletaCodigo(vb::Trim(valor), ancho); }

QString comillas(const QString& valor) { return db::quoteText(valor); }

QString texto(const ado::Recordset& rs, const QString& campo) {
    return vexalon2::gUtiles().ValorCampo(rs.Fields(campo).Value()).text();
}

double numero(const ado::Recordset& rs, const QString& campo) {
    const vb::Value v = rs.Fields(campo).Value();
    // Numeric values are taken directly; just the others go through text.
    if (v.isNumber() || v.isBoolean())
        return v.toDouble();
    return vexalon2::gUtiles().TextoADoble(vexalon2::gUtiles().ValorCampo(v).text());
}

bool esNulo(const ado::Recordset& rs, const QString& campo) { return rs.Fields(campo).Value().isNull(); }

QString letraPermitida(const QString& letra) {
    const QString l = vb::Trim(letra).toUpper();
    if (l.size() != 1)
        return {};
    // Splitting first makes the match a whole element: " b " gives "B", while "," or "D" gives an
    // empty text.
    return QString::fromLatin1(kLetrasPermitidas).split(QLatin1Char(',')).contains(l) ? l : QString();
}

QString ceros(double valor, int digitos) {
    // Pads without cutting: 42 in six digits gives "000042", and 1234567 keeps its seven.
    return QStringLiteral("%1").arg(qint64(std::llround(valor)), digitos, 10, QLatin1Char('0'));
}

void abreLectura(db::DB_Dll& base, QString sql, ado::Recordset& rs) {
    base.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
}

void cierra(db::DB_Dll& base, ado::Recordset& rs) {
    // Callers close inside a step and again after it, so a repeated close must not raise a
    // VbError.
    try {
        base.CierraRecordset(rs);
    } catch (const core::VbError&) {
    }
}

bool tieneFilas(const ado::Recordset& rs) { return !rs.Eof(); }

core::ErrorAnswer dialogo(db::DB_Dll& base, const QString& rutina) {
    // `base` is held by reference and must outlive the answer; the routine name is copied.
    return [&base, rutina](const core::VbError& e) { return base.TratamientoErrores(e, db::EstiloErrorPorDefecto, rutina); };
}

bool iguales(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace numbering::detalle
