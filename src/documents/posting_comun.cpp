#include "documents/posting_comun.h"

#include "app/texto.h"
#include "db/errordialogs.h"
#include "db/quoting.h"
#include "platform/ado/types.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"
#include "platform/vb/locale.h"
#include "platform/vb/text.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace documents::posting {

// Most codes a posting writes are in their stored form already: digits
// justified to the width (the article, the depot, the unit of business),
// or a code that holds a character that is neither digit nor blank and has
// no blank at either end (a document type, a unit). Those are what the
// completion gives back unchanged, and are given back without copying.
QString codigoStock(const QString& valor, int ancho) {
    const qsizetype n = valor.size();
    qsizetype i = 0;
    while (i < n && valor.at(i) == QLatin1Char(' '))
        ++i;
    qsizetype j = i;
    while (j < n && valor.at(j) >= QLatin1Char('0') && valor.at(j) <= QLatin1Char('9'))
        ++j;
    if (j == n) {
        if (i < n && n == ancho)
            return valor;
    } else if (i == 0 && valor.at(n - 1) != QLatin1Char(' ') && !valor.at(j).isSpace()) {
        return valor;
    }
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

QString textoNumero(double valor) {
    if (valor == 0.0)
        return QStringLiteral("0");
    if (std::fabs(valor) < 1e15 && valor == std::trunc(valor))
        return QString::number(qint64(valor));
    if (!std::isfinite(valor))
        return db::sqlNumberText(valor);
    // A decimal of up to four places below a thousand million (the
    // differences and costs a count holds) is the double nearest to it: its
    // fifteen significant digits are its own digits, which are written as
    // they stand.
    if (std::fabs(valor) < 1e9) {
        const double diezmilesimos = std::nearbyint(valor * 10000);
        if (diezmilesimos / 10000 == valor) {
            const qint64 d = qint64(std::fabs(diezmilesimos));
            QString t = QString::number(d / 10000);
            if (valor < 0)
                t.prepend(QLatin1Char('-'));
            qint64 fraccion = d % 10000, divisor = 1000;
            t += QLatin1Char('.');
            while (fraccion) {
                t += QLatin1Char(char('0' + fraccion / divisor));
                fraccion %= divisor;
                divisor /= 10;
            }
            return t;
        }
    }
    // Fifteen significant digits in the form printf's %g gives, as Qt's
    // 'g' does: the same digits and exponent, the exponent's letter upper.
    // The two round a tie at the sixteenth digit differently (to even and
    // up): a number whose shortest exact text has more than fifteen digits,
    // which alone can hold such a tie, takes the general function.
    char texto[40];
    std::to_chars_result r = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::scientific);
    if (r.ec != std::errc())
        return db::sqlNumberText(valor);
    int cifras = 0;
    for (const char* c = texto; c < r.ptr && *c != 'e'; ++c)
        cifras += *c >= '0' && *c <= '9';
    if (cifras > 15)
        return db::sqlNumberText(valor);
    r = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::general, 15);
    if (r.ec != std::errc())
        return db::sqlNumberText(valor);
    QString t = QString::fromLatin1(texto, r.ptr - texto);
    for (QChar& c : t)
        if (c == QLatin1Char('e'))
            c = QLatin1Char('E');
    return t;
}

QString textoCantidad(double valor) {
    if (!std::isfinite(valor) || std::fabs(valor) >= 9e14 || vb::Currency::fromDouble(valor).toDouble() == valor)
        return textoNumero(valor);
    char texto[400];
    const std::to_chars_result r = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::fixed);
    return r.ec == std::errc() ? QString::fromLatin1(texto, r.ptr - texto) : textoNumero(valor);
}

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

// A short decimal with a point, as the program writes numbers for SQL
// ("-3.25", "2.5"): its amount, or nothing for any other text. Its reading
// needs no locale (one point is the decimal mark whatever the locale), and
// up to four decimals are an amount exactly.
std::optional<qint64> decimalSimple(const QString& texto) {
    const qsizetype desde = texto.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype punto = texto.indexOf(QLatin1Char('.'), desde);
    if (punto <= desde || punto - desde > 9 || texto.size() - punto - 1 < 1 || texto.size() - punto - 1 > 4)
        return std::nullopt;
    qint64 entero = 0, fraccion = 0;
    for (qsizetype i = desde; i < texto.size(); ++i) {
        if (i == punto)
            continue;
        const QChar c = texto.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        if (i < punto)
            entero = entero * 10 + (c.unicode() - u'0');
        else
            fraccion = fraccion * 10 + (c.unicode() - u'0');
    }
    for (qsizetype k = texto.size() - punto - 1; k < 4; ++k)
        fraccion *= 10;
    const qint64 raw = entero * vb::Currency::Scale + fraccion;
    if (desde == 1 && raw == 0)
        return std::nullopt;
    return desde ? -raw : raw;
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
    if (const std::optional<qint64> raw = decimalSimple(texto))
        return vb::Currency::fromRaw(*raw);
    return vexalon2::gUtiles().TextoANumero(texto);
}

double doble(const QString& texto) {
    if (texto.isEmpty())
        return 0.0;
    if (const std::optional<qint64> entero = enteroSimple(texto))
        return double(*entero);
    return vexalon2::gUtiles().TextoADoble(texto);
}

double cantidadExacta(const QString& texto) {
    const vb::Currency c = importe(texto);
    const double d = doble(texto);
    return std::isfinite(d) && std::fabs(d) < 9e14 && vb::Currency::fromDouble(d) == c ? d : c.toDouble();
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

bool banderaPermisiva(const QString& texto) {
    // The flags a grid holds are mostly blank, "0" or "1".
    if (texto.isEmpty() || texto == QLatin1String("0"))
        return false;
    if (texto == QLatin1String("1"))
        return true;
    return app::TextoABooleano(vb::Trim(texto), true);
}

bool igualesTexto(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
bool igualesTexto(const QString& a, QLatin1String b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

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

QString motivoDelPosteo(QString dado, const QString& porDefecto) {
    dado.remove(QLatin1Char('\''));
    return codigoStock(vb::Trim(dado).isEmpty() ? porDefecto : dado, 4);
}

std::optional<MotivoStock> leeMotivoStock(db::DB_Dll& base, const QString& motivo) {
    ado::Recordset rs;
    abreConsulta(base,
                 QStringLiteral("SELECT CUENTACONTABLE, Descripcion FROM V_TA_MOTIVOSTOCK WHERE IDMOTIVOSTOCK = ")
                     + textoSql(motivo),
                 rs);
    std::optional<MotivoStock> m;
    if (!rs.Eof())
        m = MotivoStock{vb::Trim(campoTexto(rs, QStringLiteral("CUENTACONTABLE"))),
                        campoTexto(rs, QStringLiteral("Descripcion"))};
    cierraConsulta(base, rs);
    return m;
}

bool tipoEnLista(const QString& tc, std::initializer_list<const char*> lista) {
    const QString tipo = vb::Trim(tc);
    for (const char* t : lista)
        if (tipo.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ejecutaTextoPosteo(db::DB_Dll& base, QString texto, const QString& siNoHayDetalle) {
    const bool corrio = base.EjecutaConsultaSQL(texto);
    if (corrio && base.gCnn.Errors().Count() == 0)
        return true;
    if (!base.EnUnidadDeshecha())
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
