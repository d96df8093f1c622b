/*
 * Builds SQL text from a list of field and value pairs. Callers add pairs one at a time to the
 * shared list gCamposSQL, the first with `primero` set to restart it, and each value is already
 * SQL text when it is stored. ArmaSentenciaSQL or ArmaListaValues then turns a list into an
 * INSERT, an UPDATE or a VALUES fragment, and can reset it afterwards. Separate helpers build a
 * condition from a list of values and rewrite a TOP statement for an Oracle connection. Nothing
 * here runs a statement.
 */
#include "db/builder.h"

#include "db/connection_text.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "platform/companion/globales.h"
#include "platform/core/vberror.h"
#include "platform/vb/text.h"

#include <QCoreApplication>

namespace db {

// One list shared by the whole program: the pairs of two statements cannot be gathered in turns,
// since the second one's first pair discards what the first had collected.
ArregloCampoValor gCamposSQL;

// ---- The pair list ------------------------------------------------------------

namespace {

[[noreturn]] void subindiceFueraDeRango() {
    throw core::VbError(core::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

bool iguales(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The program's lenient yes/no reading (app::TextoABooleano, which this
// library cannot reach): only these texts are false, the empty one too.
bool verdaderoPermisivo(const QString& texto) {
    // The comparison ignores case but does not trim, so "no" is false while " 0" or a lone blank
    // is true.
    static const QStringList falsos = {QStringLiteral("FALSE"), QStringLiteral("FALSO"), QStringLiteral("0"),
                                       QStringLiteral("NO"), QStringLiteral("N"), QString()};
    for (const QString& f : falsos)
        if (iguales(texto, f))
            return false;
    return true;
}

} // namespace

// `ultimo` is the last index, not a count: ReDim(0) leaves one blank pair. Existing pairs are
// discarded, so an assigned list has at least one element.
void ArregloCampoValor::ReDim(int ultimo) {
    if (ultimo < 0)
        subindiceFueraDeRango();
    elementos_.assign(size_t(ultimo) + 1, CampoValor{});
    asignado_ = true;
}

void ArregloCampoValor::ReDimPreserve(int ultimo) {
    if (ultimo < 0)
        subindiceFueraDeRango();
    elementos_.resize(size_t(ultimo) + 1);
    asignado_ = true;
}

// An erased list has no bounds: UBound, LBound and indexing raise until a ReDim or ReDimPreserve
// assigns it again.
void ArregloCampoValor::Erase() {
    elementos_.clear();
    asignado_ = false;
}

int ArregloCampoValor::UBound() const {
    if (!asignado_)
        subindiceFueraDeRango();
    return int(elementos_.size()) - 1;
}

int ArregloCampoValor::LBound() const {
    if (!asignado_)
        subindiceFueraDeRango();
    return 0;
}

// Both index operators pass through here, so a bad index raises the error VB code expects instead
// of reading outside the storage.
void ArregloCampoValor::compruebaIndice(int i) const {
    if (!asignado_ || i < 0 || size_t(i) >= elementos_.size())
        subindiceFueraDeRango();
}

CampoValor& ArregloCampoValor::operator[](int i) {
    compruebaIndice(i);
    return elementos_[size_t(i)];
}

const CampoValor& ArregloCampoValor::operator[](int i) const {
    compruebaIndice(i);
    return elementos_[size_t(i)];
}

// ---- Adding pairs -------------------------------------------------------------

namespace {

// Restarts the list or grows it by one, and fills the new last pair.
void agregaPar(const QString& campo, const QString& valorSql, bool primero) {
    // A first pair must come with `primero`: on a list never assigned, or erased, UBound raises
    // before anything is added.
    if (primero)
        gCamposSQL.ReDim(0);
    else
        gCamposSQL.ReDimPreserve(gCamposSQL.UBound() + 1);
    CampoValor& ultimo = gCamposSQL[gCamposSQL.UBound()];
    ultimo.Campo = campo;
    ultimo.Valor = valorSql;
}

} // namespace

void AgregaCampoSQL(const QString& campo, const QString& valor, const QString& tipo, bool primero) {
    // Callers that quote their own values send the null as 'NULL' too.
    const bool esNulo = iguales(QString(valor).remove(QLatin1Char('\'')), QStringLiteral("NULL"));
    // The quotes are removed only for the comparison, so O'Brien reaches SQLValue intact, while
    // null, NULL and 'NULL' all become an unquoted Null.
    agregaPar(campo, esNulo ? QStringLiteral("Null") : SQLValue(valor, tipo), primero);
}

// Chooses the literal by the field's ADO type, testing text first and falling back to a quoted
// value for types none of the tests recognise.
QString valorSegunTipo(int tipoAdo, long tamanoDefinido, const QString& valor) {
    const QString nulo = QStringLiteral("Null");
    const QString comilla = QStringLiteral("'");
    if (ADOText(tipoAdo)) {
        if (vb::Trim(valor).isEmpty())
            return nulo;
        // Text fields defined under 30 characters are treated as codes and go through
        // CompletaCodigo at the field's size; with a size of 10 the value is completed to 10.
        // Longer fields take the trimmed text.
        if (tamanoDefinido < 30)
            return SQLValue(vexalon2::gUtiles().CompletaCodigo(valor, int(tamanoDefinido)), comilla);
        return SQLValue(vb::Trim(valor), comilla);
    }
    if (ADONumeric(tipoAdo) || ADOCurrency(tipoAdo))
        return SQLValue(valor, QStringLiteral("@"));
    if (ADOBoolean(tipoAdo))
        return SQLValue(verdaderoPermisivo(valor) ? QStringLiteral("1") : QStringLiteral("0"), comilla);
    if (adodate(tipoAdo)) {
        // A date that cannot be read is written as Null, with no error raised to the caller.
        const std::optional<vb::Date> fecha = readDateText(vb::Trim(valor));
        return fecha ? sqlDateLiteral(*fecha) : nulo;
    }
    return SQLValue(valor, comilla);
}

bool esProgramaTecnicos() {
    return iguales(QCoreApplication::applicationName(), QStringLiteral("tecnicos"));
}

// The type and size come from the recordset, so `rs` must hold the field. `campo` is changed for
// the caller too: brackets are stripped before the lookup, and one field is renamed under one
// program.
void AgregaCampoSegunTipo(const ado::Recordset& rs, QString& campo, const QString& valor, bool primero) {
    campo.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (esProgramaTecnicos() && iguales(campo, QStringLiteral("RutaImagen")))
        campo = QStringLiteral("Fotografia");
    const ado::Field f = rs.Fields(campo);
    const QString texto = valorSegunTipo(int(f.Type()), f.DefinedSize(), valor);
    agregaPar(campo, texto, primero);
}

// ---- Statements ---------------------------------------------------------------

namespace {

// The member pointer lets one loop produce both the names and the values, in the same order, so
// the two lists of an INSERT line up. An unassigned list raises at UBound.
QString listaCampos(const ArregloCampoValor& pares, QString CampoValor::*miembro) {
    QString s;
    const int ultimo = pares.UBound();
    for (int i = 0; i <= ultimo; ++i) {
        if (i)
            s += QLatin1Char(',');
        s += pares[i].*miembro;
    }
    return s;
}

QString listaValues(const ArregloCampoValor& pares) {
    return QLatin1Char('(') + listaCampos(pares, &CampoValor::Campo) + QStringLiteral(") VALUES (")
        + listaCampos(pares, &CampoValor::Valor) + QLatin1Char(')');
}

} // namespace

void ArmaSentenciaSQL(ArregloCampoValor& pares, QStringList& script, const QString& tabla, bool esUpdate,
                      QString& condicion, bool conservarPares) {
    QString sentencia;
    if (!esUpdate) {
        sentencia = QStringLiteral("INSERT INTO ") + tabla + QLatin1Char(' ') + listaValues(pares);
    } else {
        // The caller's own `condicion` gains the WHERE, so passing the same variable again does
        // not add a second one.
        if (!condicion.contains(QLatin1String("WHERE"), Qt::CaseInsensitive))
            condicion = QStringLiteral(" WHERE ") + condicion;
        QString asignaciones;
        const int ultimo = pares.UBound();
        for (int i = 0; i <= ultimo; ++i) {
            if (i)
                asignaciones += QLatin1Char(',');
            asignaciones += pares[i].Campo + QStringLiteral(" = ") + pares[i].Valor;
        }
        sentencia = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + asignaciones + QLatin1Char(' ')
            + condicion;
    }
    script.append(sentencia);
    // Each statement is followed by an empty entry, so one call adds two entries to `script`.
    script.append(QString());
    if (!conservarPares)
        pares.ReDim(0);
}

void ArmaSentenciaSQL(ArregloCampoValor& pares, QStringList& script, const QString& tabla, bool esUpdate,
                      const QString& condicion, bool conservarPares) {
    // The copy keeps the caller's condition unchanged and, being a non-const variable, selects the
    // overload above instead of calling this one again.
    QString c = condicion;
    ArmaSentenciaSQL(pares, script, tabla, esUpdate, c, conservarPares);
}

void ArmaListaValues(QString& texto, ArregloCampoValor& pares, bool borrarPares) {
    texto += listaValues(pares);
    if (borrarPares)
        pares.Erase();
}

// Repeats the field for each value: campo A, operador "=", values 1 and 2, conector " OR " and a
// single quote give A='1' OR A='2'. The connector must bring its own blanks, and no parentheses
// are put around the result.
QString ArmaCondicionLista(const QString& campo, const QString& operador, const QStringList& listaValores,
                           const QString& conector, const QString& comilla, const vb::Value& incluirNulos,
                           bool omitirVacios) {
    // An empty list gives a condition that is true for every row, so it restricts nothing.
    if (listaValores.isEmpty())
        return QStringLiteral("1=1");
    // The quote inside a value is doubled, so a value (O'Brien) cannot end
    // its literal early and go on as SQL.
    auto entreComillas = [&comilla](QString valor) {
        if (comilla.isEmpty())
            return valor;
        return comilla + valor.replace(comilla, comilla + comilla) + comilla;
    };
    QString s = campo + operador + entreComillas(listaValores.front());
    for (qsizetype i = 1; i < listaValores.size(); ++i) {
        if (omitirVacios && vb::Trim(listaValores[i]).isEmpty())
            continue;
        s += conector + campo + operador + entreComillas(listaValores[i]);
    }
    bool nulos = false;
    try {
        nulos = !incluirNulos.isNull() && !incluirNulos.isEmpty() && incluirNulos.toBool();
    } catch (const core::VbError&) {
        return QStringLiteral("1=1");
    }
    if (nulos)
        s += conector + campo + QStringLiteral(" is null ");
    return s;
}

// ---- Oracle -------------------------------------------------------------------

namespace {

// Whether the statement has its own WHERE outside literals and sub-selects.
bool tieneWherePropio(const QString& s) {
    int nivel = 0;
    bool enLiteral = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (enLiteral) {
            // A doubled quote inside a literal closes it and reopens it at the next character, so
            // the scan stays in step without a special case.
            if (c == QLatin1Char('\''))
                enLiteral = false;
            continue;
        }
        if (c == QLatin1Char('\''))
            enLiteral = true;
        else if (c == QLatin1Char('('))
            ++nivel;
        else if (c == QLatin1Char(')'))
            --nivel;
        else if (nivel == 0 && s.mid(i, 5).compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0) {
            // The neighbours are checked so that a name such as WHERE_ID or NOWHERE does not count
            // as the keyword.
            const bool antes = i == 0 || !(s[i - 1].isLetterOrNumber() || s[i - 1] == QLatin1Char('_'));
            const bool despues = i + 5 >= s.size() || !(s[i + 5].isLetterOrNumber() || s[i + 5] == QLatin1Char('_'));
            if (antes && despues)
                return true;
        }
    }
    return false;
}

} // namespace

QString AdaptaSQLPlataforma(const QString& texto, const QString& conexion) {
    if (!isOracleConnection(conexion))
        return texto;
    // A single word is taken as a function name rather than a statement, and only LEN has a
    // different name here.
    if (vexalon2::gUtiles().CuentaPalabras(texto) <= 1)
        return iguales(texto, QStringLiteral("LEN")) ? QStringLiteral("LENGTH") : texto;
    if (!texto.contains(QLatin1String("top "), Qt::CaseInsensitive))
        return texto;
    const qsizetype p = texto.indexOf(QLatin1String("top"), 0, Qt::CaseInsensitive);
    const QString cabeza = texto.left(p);
    const QString resto = texto.mid(p + 3);
    const qsizetype asterisco = resto.indexOf(QLatin1Char('*'));
    // The row count is whatever lies between TOP and the asterisk, so a TOP with no asterisk after
    // it cannot be converted and raises.
    if (asterisco < 0)
        throw core::VbError(core::err::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    const QString cantidad = resto.left(asterisco);
    const QString cola = resto.mid(asterisco + 1);
    const QString sinLimite = cabeza + QStringLiteral(" * ") + cola;
    // A statement with a WHERE of its own takes the limit as one more condition.
    const QString enlace = tieneWherePropio(cabeza + cola) ? QStringLiteral(" AND ROWNUM <= ")
                                                           : QStringLiteral(" WHERE ROWNUM <= ");
    // "SELECT TOP 10 * FROM T" splits into "SELECT ", " 10 " and " FROM T", and comes out, extra
    // blanks aside, as SELECT * FROM T WHERE ROWNUM <= 10.
    return sinLimite + enlace + cantidad;
}

QString AdaptaSQLPlataforma(const QString& texto) { return AdaptaSQLPlataforma(texto, gBaseDatos().gConnString); }

} // namespace db
