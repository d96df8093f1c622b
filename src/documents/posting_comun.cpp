#include "documents/posting_comun.h"

#include "app/texto.h"
#include "db/errordialogs.h"
#include "db/quoting.h"
#include "platform/ado/types.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"
#include "platform/vb/locale.h"
#include "platform/vb/text.h"

#include <optional>

namespace documents::posting {

QString codigoStock(const QString& valor, int ancho) {
    return vexalon2::gUtiles().CompletaCodigo(vb::Trim(valor), ancho);
}

// Quoted as db::quoteText quotes it; a posting quotes several codes per row,
// and most hold no apostrophe: those are copied once into their quotes.
QString textoSql(const QString& valor) {
    if (valor.contains(QLatin1Char('\'')))
        return db::quoteText(valor);
    QString t;
    t.reserve(valor.size() + 2);
    t += QLatin1Char('\'');
    t += valor;
    t += QLatin1Char('\'');
    return t;
}

QString numeroSql(vb::Currency valor) { return valor.toString(); }

QString numeroSql(double valor) { return vb::Currency::fromDouble(valor).toString(); }

namespace {

// A short whole number of plain digits, with a leading minus or not (the
// quantities the closing writes are such): its value, or nothing for any
// other text, which takes the general parse. Minus zero goes that way too.
std::optional<qint64> enteroSimple(const QString& texto) {
    const qsizetype desde = texto.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (texto.size() - desde < 1 || texto.size() - desde > 9)
        return std::nullopt;
    qint64 valor = 0;
    for (qsizetype i = desde; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        valor = valor * 10 + (c.unicode() - u'0');
    }
    if (desde == 1 && valor == 0)
        return std::nullopt;
    return desde ? -valor : valor;
}

} // namespace

// Most cells a posting reads are empty, which read as 0, or a short whole
// number (the quantities, flags and coefficients), which reads as itself:
// the general parse is skipped for them.
vb::Currency importe(const QString& texto) {
    if (texto.isEmpty())
        return vb::Currency();
    if (const std::optional<qint64> entero = enteroSimple(texto))
        return vb::Currency::fromInt(*entero);
    return vexalon2::gUtiles().TextoANumero(texto);
}

double doble(const QString& texto) {
    if (texto.isEmpty())
        return 0.0;
    if (const std::optional<qint64> entero = enteroSimple(texto))
        return double(*entero);
    return vexalon2::gUtiles().TextoADoble(texto);
}

vb::Currency importeCampo(const vb::Value& valor) {
    // An amount the database gives as such is written with the locale's
    // decimal mark and read back to itself: the text is skipped when that
    // mark is one the reading knows. A negative one keeps the text, its sign
    // being the locale's.
    if (valor.type() == vb::Value::Type::Currency && valor.rawCurrency().raw() >= 0) {
        const QString marca = vb::locale().decimalPoint();
        if (marca == QLatin1String(".") || marca == QLatin1String(","))
            return valor.rawCurrency();
    }
    return importe(vexalon2::gUtiles().ValorCampo(valor).text());
}

bool banderaPermisiva(const QString& texto) { return app::TextoABooleano(vb::Trim(texto), true); }

bool igualesTexto(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString campoTexto(const ado::Recordset& rs, const QString& campo) {
    return vexalon2::gUtiles().ValorCampo(rs.Fields(campo).Value()).text();
}

void abreConsulta(db::DB_Dll& base, QString sql, ado::Recordset& rs) {
    base.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    if (rs.State() != ado::adStateOpen)
        throw core::VbError(core::err::E_FAIL, QStringLiteral("No se pudo leer: ") + sql);
}

void cierraConsulta(db::DB_Dll& base, ado::Recordset& rs) {
    try {
        base.CierraRecordset(rs);
    } catch (const core::VbError&) {
    }
}

core::ErrorAnswer dialogoRutina(db::DB_Dll& base, const QString& rutina) {
    return [&base, rutina](const core::VbError& e) {
        return base.TratamientoErrores(e, db::EstiloErrorPorDefecto, rutina);
    };
}

QString fechaSql(const QString& fecha) {
    const std::optional<vb::Date> d = db::readDateText(vb::Trim(fecha));
    return d ? db::sqlDateLiteral(*d) : QString();
}

bool tipoEnLista(const QString& tc, std::initializer_list<const char*> lista) {
    for (const char* t : lista)
        if (igualesTexto(vb::Trim(tc), QLatin1String(t)))
            return true;
    return false;
}

bool ejecutaTextoPosteo(db::DB_Dll& base, QString texto, const QString& siNoHayDetalle) {
    const bool corrio = base.EjecutaConsultaSQL(texto);
    if (corrio && base.gCnn.Errors().Count() == 0)
        return true;
    ui::msgBox(base.gCnn.Errors().Count() > 0 ? base.gCnn.Errors().Item(0).Description() : siNoHayDetalle,
               ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador"));
    return false;
}

void ParesFila::agrega(const char* campo, const QString& valor) {
    if (!primero_)
        pares_.ReDimPreserve(pares_.UBound() + 1);
    primero_ = false;
    pares_[pares_.UBound()] = db::CampoValor{QString::fromLatin1(campo), valor};
}

std::vector<db::CampoValor> ParesFila::lista() const {
    std::vector<db::CampoValor> v;
    if (pares_.asignado())
        for (int i = 0; i <= pares_.UBound(); ++i)
            v.push_back(pares_[i]);
    return v;
}

QString ParesFila::insert(const QString& tabla) {
    QString sentencia = QStringLiteral("INSERT INTO ") + tabla;
    db::ArmaListaValues(sentencia, pares_, true);
    return sentencia;
}

} // namespace documents::posting
