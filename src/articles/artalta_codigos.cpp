/*
 * Finds or creates the codes the article window stores: ElCodigo turns a description into a code,
 * and siguienteCodigoArticulo looks for an unused article code. ElCodigo cleans the description
 * and picks a route by table name; the routes that write search for an existing row first, then
 * number a code and insert it. New codes come mainly from the greatest stored code plus one, so
 * numbering depends on how codes sort as text, and widths, leading blanks and leading zeros
 * matter. Queries and inserts share the db::gBaseDatos() object, and a refused insert leaves
 * through fallaCodigo as a VbError.
 */
#include "articles/artalta_codigos.h"

#include "db/dbdll.h"
#include "db/quoting.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

#include <cmath>
#include <optional>

namespace articles::alta {

namespace {

constexpr long kErrorCodigoArticulo = 5;   // "invalid procedure call": the caller's trap reports it

// Being noreturn, it ends the caller's path by exception, so the code after a failed check may
// rely on the check having passed.
[[noreturn]] void fallaCodigo(const QString& descripcion)
{
    throw core::VbError(kErrorCodigoArticulo, descripcion, QStringLiteral("FrmArtAlta"));
}

// The first value of a one-column query; nothing when no row comes.
std::optional<vb::Value> primerValorCodigo(QString sql)
{
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    base.AbrirRecordset(sql, rs);
    // A recordset that did not open is raised here, so that an empty result means "no row" and
    // cannot be mistaken for a failed query.
    if (rs.State() != ado::adStateOpen)
        fallaCodigo(QStringLiteral("No se pudo leer la base de datos."));
    // A row holding null still fills the optional. A MAX without GROUP BY gives one row even when
    // nothing matches, so callers of such queries must test the value for null as well as the
    // optional for emptiness.
    std::optional<vb::Value> v;
    if (!rs.Eof())
        v = rs.Fields(0).Value();
    base.CierraRecordset(rs);
    return v;
}

// A stored code read strictly as a whole number.
double numeroEstricto(const QString& texto)
{
    bool ok = false;
    const double n = texto.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n))
        fallaCodigo(QStringLiteral("El codigo guardado \"%1\" no es un numero.").arg(texto.trimmed()));
    return n;
}

// A number as decimal text with at most 15 significant digits.
QString textoDecimal(double n)
{
    // The 'g' format drops trailing zeros and the decimal point of whole numbers, so 42.0 gives
    // "42"; from 1e15 upwards it switches to exponent form, "1e+15".
    return QString::number(n, 'g', 15);
}

// The code after the greatest one that starts with `p`, not yet padded: "A041" gives "A42". Empty
// means that this first character can give no code and numeraCodigoTabla must try the next one.
QString probeCodigo(const QString& tabla, const QString& columna, QChar p, bool letra)
{
    const auto maximo = primerValorCodigo(QStringLiteral("SELECT MAX(") + columna + QStringLiteral(") AS Maximo From ")
                                          + tabla + QStringLiteral(" WHERE (SUBSTRING(") + columna
                                          + QStringLiteral(", 1, 1) = ") + db::quoteText(QString(p))
                                          + QStringLiteral(") "));
    if (!maximo)
        return {};
    // No code starts with `p` yet. A letter starts at 1 and a digit at 000, so 'A' gives "A1" and
    // '1' gives "1000"; a blank gives nothing, which sends an empty table on to the digits.
    if (maximo->isNull() || maximo->isEmpty() || maximo->text().isEmpty()) {
        if (letra)
            return QString(p) + QLatin1Char('1');
        return p == u' ' ? QString() : QString(p) + QStringLiteral("000");
    }
    const QString m = maximo->text();
    QString codigo;
    // For a blank or a letter the first character stays apart from the number, but a digit is part
    // of it: "1041" becomes "1042", and "1999" becomes "2000", whose changed first character
    // numeraCodigoTabla checks.
    if (p == u' ')
        codigo = QLatin1Char(' ') + textoDecimal(vexalon2::gUtiles().TextoANumero(m).toDouble() + 1);
    else if (p.isDigit())
        codigo = textoDecimal(numeroEstricto(m) + 1);
    else
        codigo = QString(p) + textoDecimal(numeroEstricto(m.mid(1)) + 1);
    // Codes have four characters at most: " 999" would become " 1000" and "9999" would become
    // "10000", so both series count as used up.
    return codigo.size() > 4 ? QString() : codigo;
}

// First character and the rest read leniently, at least three digits.
QString conTresDigitos(const QString& codigo)
{
    // Restores the zeros lost in the addition: " 42" becomes " 042" and "A1" becomes "A001", while
    // "1000" stays as it is. Without this width the text MAX in probeCodigo would put "A9" above
    // "A10".
    const qint64 n = qint64(vexalon2::gUtiles().TextoANumero(codigo.mid(1)).toDouble());
    return codigo.left(1) + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Describes a lookup table that ElCodigo handles in the common way; `kind` is matched without case
// against the requested table, and `columna` is its code column.
struct TablaDeCodigos {
    const char* kind;
    const char* columna;
    bool completa;   // right-aligned in 4 characters
};

// Compares the whole text, ignoring case. An empty text counts as "F", and whatever matches none
// of the lists gives "U", so the result is one letter for any input.
QString letraDeSexo(const QString& valor)
{
    const auto es = [&](std::initializer_list<const char*> palabras) {
        for (const char* p : palabras)
            if (valor.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (es({"M", "MASCULINO", "MAN", "MEN"}))
        return QStringLiteral("M");
    if (valor.isEmpty() || es({"F", "FEMENINO", "FEMALE"}))
        return QStringLiteral("F");
    if (es({"D", "DERECHO", "DERECHA"}))
        return QStringLiteral("D");
    if (es({"I", "IZQUIERDO", "IZQUIERDA"}))
        return QStringLiteral("I");
    return QStringLiteral("U");
}

} // namespace

// Works on a copy and closes up the gaps: Tornillo 1/2", largo becomes Tornillo 1/2 largo.
// ElCodigo searches and inserts with this cleaned text.
QString limpiaDescripcion(const QString& descripcion)
{
    QString t = descripcion;
    t.remove(QLatin1Char('\''));
    t.remove(QLatin1Char('"'));
    t.remove(QLatin1Char(','));
    return t;
}

// Tries the first characters in order: blank, 1 to 9, A to Z, a to z. The first series that yields
// a code wins, and conTresDigitos gives it its final width.
QString numeraCodigoTabla(const QString& tabla, const QString& columna)
{
    QString codigo = probeCodigo(tabla, columna, QLatin1Char(' '), false);
    QChar actual = QLatin1Char(' ');
    for (char d = '1'; d <= '9'; ++d) {
        // A code already found is kept and goes straight to the check below; on the first turn
        // that is the blank series, with `actual` still a blank.
        if (codigo.isEmpty()) {
            actual = QLatin1Char(d);
            codigo = probeCodigo(tabla, columna, actual, false);
        }
        if (!codigo.isEmpty()) {
            // A changed first character means the series overflowed: after "1999" the probe gives
            // "2000". That code is dropped because the 2 series may already have rows, and the
            // next turn asks for its own maximum.
            if (codigo.at(0) != actual) {
                codigo.clear();
                continue;
            }
            break;
        }
    }
    for (const char* letras : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"}) {
        for (const char* l = letras; *l; ++l) {
            // A code from the blank or digit series skips this probe and is returned on the first
            // turn, so the letters are queried only when those series gave nothing.
            if (codigo.isEmpty())
                codigo = probeCodigo(tabla, columna, QLatin1Char(*l), true);
            if (!codigo.isEmpty())
                return conTresDigitos(codigo);
        }
    }
    // Reached when no series gave a code, so the result is empty; ElCodigo raises an error on it.
    return codigo;
}

namespace {

// The statement of one new row; a refusal stops the caller.
void insertaCodigo(const QString& sql, const QString& valor, const QString& tabla)
{
    db::DB_Dll& base = db::gBaseDatos();
    // Either sign of failure counts, a false result or an entry in the connection's error list.
    // The first entry supplies the reason when there is one; otherwise the fixed text does.
    if (!base.EjecutaConsultaSQL(sql) || base.gCnn.Errors().Count() > 0) {
        const QString motivo = base.gCnn.Errors().Count() > 0 ? base.gCnn.Errors().Item(0).Description()
                                                              : QStringLiteral("la base de datos rechazo la fila");
        fallaCodigo(QStringLiteral("No se pudo dar de alta \"") + valor + QStringLiteral("\" en ") + tabla
                    + QStringLiteral(": ") + motivo);
    }
}

// The next family code of a level of `largo` characters under `padre`:
// the parent's code and two digits (01 first), or a level-1 number.
QString numeraFamilia(const QString& tabla, int largo, const QString& padre)
{
    const QString c = QStringLiteral("Idfamilia");
    QString sql = QStringLiteral("SELECT MAX(") + c + QStringLiteral(") AS Maximo From ") + tabla;
    // The length condition keeps deeper descendants out of the maximum: under "02" with `largo` 4,
    // "0207" counts and "020701" does not.
    if (!padre.isEmpty())
        sql += QStringLiteral(" WHERE substring(idfamilia,1,") + QString::number(padre.size())
            + QStringLiteral(") = ") + db::quoteText(padre) + QStringLiteral(" and LEN(LTRIM(RTRIM(") + c
            + QStringLiteral("))) = ") + QString::number(largo) + QStringLiteral(" ");
    else
        sql += QStringLiteral(" WHERE LEN(LTRIM(RTRIM(") + c + QStringLiteral("))) = ") + QString::number(largo)
            + QStringLiteral(" ");
    const auto maximo = primerValorCodigo(sql);
    if (!maximo)
        return {};
    const bool vacio = maximo->isNull() || maximo->isEmpty() || maximo->text().trimmed().isEmpty();
    QString codigo;
    if (!padre.isEmpty()) {
        // Reads the part after the parent's code: with parent "02", "0207" gives 7 + 1 and so
        // "0208"; with no child yet the result is "0201".
        const qint64 n = vacio ? 1
                               : qint64(vexalon2::gUtiles().TextoANumero(maximo->text().trimmed().mid(padre.size()))
                                            .toDouble())
                + 1;
        codigo = padre + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    } else {
        // Without a parent the whole code is the number, padded to `largo`: "05" gives "06" at
        // level 1.
        const qint64 n = vacio ? 1 : qint64(numeroEstricto(maximo->text())) + 1;
        codigo = QStringLiteral("%1").arg(n, largo, 10, QLatin1Char('0'));
    }
    // Past 99 children the code would outgrow its level, where no lookup by
    // level finds it again: refused instead.
    if (codigo.size() != largo)
        return {};
    return codigo;
}

// A family description, its levels split by "\u00ff": each level found by
// its description among the families of that level, or numbered under the
// level above and inserted. The code of the last level.
QString codigoFamilia(const QString& tabla, QString& valor)
{
    // Empty parts are kept because a part's position sets its level; dropping one would move the
    // following parts up a level.
    const QStringList partes = valor.split(QChar(0xFF), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    QString padre, codigo;
    for (qsizetype i = 0; i < partes.size(); ++i) {
        // `valor` is the caller's variable, so each turn overwrites it; the full description
        // survives in `partes`.
        valor = partes.at(i).trimmed();
        if (valor.isEmpty())
            continue;
        // Two characters per level: the first part looks for codes of length 2, the third for
        // codes of length 6.
        const int largo = int(2 * (i + 1));
        const auto encontrado = primerValorCodigo(
            QStringLiteral("SELECT idfamilia FROM ") + tabla + QStringLiteral(" with(nolock)   where Descripcion = ")
            + db::quoteText(valor) + QStringLiteral(" and len(ltrim(rtrim(idfamilia))) = ") + QString::number(largo));
        if (encontrado) {
            codigo = encontrado->text().trimmed();
        } else {
            codigo = numeraFamilia(tabla, largo, padre);
            if (codigo.isEmpty())
                fallaCodigo(QStringLiteral("No quedan codigos libres en ") + tabla + QStringLiteral(": \"") + valor
                            + QStringLiteral("\" no se pudo dar de alta."));
            insertaCodigo(QStringLiteral("insert into ") + tabla + QStringLiteral("(idfamilia,descripcion) values(")
                              + db::quoteText(codigo) + QStringLiteral(",") + db::quoteText(valor)
                              + QStringLiteral(")"),
                          valor, tabla);
        }
        // Found or new, this code becomes the parent of the next level: if "Calzado" is found as
        // "03" and "Botas" below it is missing and the first there, "Botas" gets "0301".
        padre = codigo;
    }
    return codigo;
}

// A colour or size ("Color", "Talle"): a settings row whose VALOR is the
// description and whose DESCRIPCION is the code, right-aligned in 25.
QString codigoConfiguracion(const QString& clase, const QString& valor)
{
    const QString d = valor.trimmed();
    if (d.isEmpty())
        return {};
    const QString prefijo = clase.toUpper() + QStringLiteral("_ART_");
    // Both the value and the key prefix must match, so a colour and a size with the same
    // description keep separate rows.
    const auto encontrado = primerValorCodigo(QStringLiteral("SELECT DESCRIPCION FROM TA_CONFIGURACION WHERE VALOR = ")
                                              + db::quoteText(d) + QStringLiteral(" AND CLAVE LIKE ")
                                              + db::quoteText(prefijo + QStringLiteral("%")));
    if (encontrado)
        return encontrado->text();
    const auto maximo = primerValorCodigo(QStringLiteral("SELECT MAX(DESCRIPCION) AS Maximo From TA_CONFIGURACION WHERE "
                                                         "CLAVE LIKE ")
                                          + db::quoteText(clase + QStringLiteral("_ART_%")) + QStringLiteral(" "));
    vexalon2::Utiles& u = vexalon2::gUtiles();
    QString codigo;
    if (!maximo || maximo->isNull() || maximo->isEmpty() || maximo->text().trimmed().isEmpty())
        codigo = u.CompletaCodigo(QStringLiteral("1"), 25);
    else
        codigo = u.CompletaCodigo(textoDecimal(numeroEstricto(maximo->text().mid(1)) + 1), 25);
    codigo = u.CompletaCodigo(codigo, 25);
    // The key joins the prefix and the description, as in COLOR_ART_Rojo, which is the form the
    // search above finds by its prefix.
    insertaCodigo(QStringLiteral("insert into TA_CONFIGURACION(Grupo,Clave,Valor,Descripcion) values('DATOS',")
                      + db::quoteText(prefijo + d) + QStringLiteral(",") + db::quoteText(d) + QStringLiteral(",")
                      + db::quoteText(codigo) + QStringLiteral(")"),
                  d, QStringLiteral("TA_CONFIGURACION"));
    return codigo;
}

QString sinBlancosFinales(const QString& texto)
{
    // Strips blanks at the end and leaves leading ones, so two names that differ at the start
    // still count as different.
    qsizetype fin = texto.size();
    while (fin > 0 && texto.at(fin - 1) == u' ')
        --fin;
    return texto.left(fin);
}

std::optional<QString> codigoDeDescripcion(const QString& tabla, const QString& columna, const QString& descripcion)
{
    // The database compares without case and trailing blanks, and answers
    // several rows in an order of its own: the row whose name is the very
    // text wins, then the lowest code, so that every engine gives the same.
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT ") + columna + QStringLiteral(", descripcion FROM ") + tabla
                            + QStringLiteral(" with(nolock)   WHERE descripcion =") + db::quoteText(descripcion),
                        rs);
    if (rs.State() != ado::adStateOpen)
        fallaCodigo(QStringLiteral("No se pudo leer la base de datos."));
    std::optional<QString> elegido;
    bool exacto = false;
    const QString buscado = sinBlancosFinales(descripcion);
    for (; !rs.Eof(); rs.MoveNext()) {
        const vb::Value c = rs.Fields(0).Value();
        // A row without a code cannot serve as an answer, even if its name matches exactly.
        if (c.isNull())
            continue;
        const vb::Value d = rs.Fields(1).Value();
        const QString codigo = c.text();
        const bool esExacto = !d.isNull() && sinBlancosFinales(d.text()) == buscado;
        // An exact name replaces an inexact one whatever the codes; between equals the lower code
        // in text order wins. Searching "Tornillo" among 3 "TORNILLO" and 7 "Tornillo" gives 7, in
        // whichever order the rows arrive.
        if (!elegido || (esExacto && !exacto) || (esExacto == exacto && codigo < *elegido)) {
            elegido = codigo;
            exacto = esExacto;
        }
    }
    base.CierraRecordset(rs);
    return elegido;
}

} // namespace

std::optional<QString> descripcionDeCodigo(const QString& tabla, const QString& columna, const QString& codigo)
{
    const auto v = primerValorCodigo(QStringLiteral("SELECT descripcion FROM ") + tabla + QStringLiteral(" with(nolock)  WHERE ")
                                     + columna + QStringLiteral(" = ") + db::quoteText(codigo));
    if (!v)
        return std::nullopt;
    // A row whose description is null gives an empty text, not nothing, so the caller can tell a
    // code without a name from a code that does not exist.
    return v->isNull() || v->isEmpty() ? QString() : v->text();
}

QString ElCodigo(const QString& tabla, QString& valor)
{
    // Cleaning comes first so that the search and the insert use the same text; otherwise a
    // description with a comma would be stored without it and not be found the next time.
    valor = limpiaDescripcion(valor);
    if (tabla.compare(QStringLiteral("v_ta_familias"), Qt::CaseInsensitive) == 0)
        return codigoFamilia(tabla, valor);
    for (const char* clase : {"Color", "Talle"})
        if (tabla.compare(QLatin1String(clase), Qt::CaseInsensitive) == 0)
            return codigoConfiguracion(QString::fromLatin1(clase), valor);
    static const TablaDeCodigos tablas[] = {
        {"v_ta_tipoarticulo", "idtipo", false},
        {"v_ta_rubros", "idrubro", true},
        {"v_ta_Unidad", "idUnidad", true},
    };
    if (tabla.compare(QStringLiteral("Sexo"), Qt::CaseInsensitive) == 0)
        return letraDeSexo(valor);
    const TablaDeCodigos* t = nullptr;
    for (const auto& c : tablas)
        if (tabla.compare(QLatin1String(c.kind), Qt::CaseInsensitive) == 0)
            t = &c;
    // Leaves before any query for a table outside the list, so an unknown name cannot reach the
    // SQL built below.
    if (!t)
        return {};

    const QString columna = QString::fromLatin1(t->columna);
    // An existing row ends the work here; numbering and inserting are for descriptions the table
    // lacks.
    if (const auto encontrado = codigoDeDescripcion(tabla, columna, valor))
        return *encontrado;

    QString codigo = numeraCodigoTabla(tabla, columna);
    if (codigo.isEmpty())
        fallaCodigo(QStringLiteral("No quedan codigos libres en ") + tabla + QStringLiteral(": \"") + valor
                    + QStringLiteral("\" no se pudo dar de alta."));
    if (t->completa)
        codigo = vexalon2::gUtiles().CompletaCodigo(codigo, 4);
    insertaCodigo(QStringLiteral("insert into ") + tabla + QStringLiteral("(") + columna
                      + QStringLiteral(",descripcion) values(") + db::quoteText(codigo) + QStringLiteral(",")
                      + db::quoteText(valor) + QStringLiteral(")"),
                  valor, tabla);
    return codigo;
}

bool articuloConocido(const QString& codigo)
{
    const QString c = codigo.trimmed();
    if (c.isEmpty())
        return false;
    // Trimming the columns lets "42" match a code stored right-aligned in 25 characters. The
    // barcode is searched too, so a number in use as another article's barcode counts as taken.
    return primerValorCodigo(QStringLiteral("SELECT TOP 1 IDARTICULO FROM V_MA_ARTICULOS with(nolock)  WHERE "
                                            "LTRIM(RTRIM(IDARTICULO)) = ")
                             + db::quoteText(c) + QStringLiteral(" OR LTRIM(RTRIM(CODIGOBARRA)) = ")
                             + db::quoteText(c))
        .has_value();
}

namespace {

// The greatest right-aligned code plus one, keeping the width of a code
// stored with leading zeros.
QString siguienteDe(const vb::Value& maximo)
{
    // With no earlier code the numbering starts at 1.
    if (maximo.isNull() || maximo.isEmpty())
        return QStringLiteral("1");
    QString candidato = textoDecimal(vexalon2::gUtiles().TextoADoble(maximo.text()) + 1);
    const QString guardado = maximo.text().trimmed();
    // Restores leading zeros lost in the conversion: "00419" gives "420" and then "00420". "999"
    // gives "1000", which is already longer and stays so.
    if (guardado.size() > candidato.size())
        candidato = candidato.rightJustified(guardado.size(), QLatin1Char('0'));
    return candidato;
}

// The first gap after the smallest right-aligned code above 1.
QString buscaCodigoLibre(const QString& porDefecto)
{
    db::DB_Dll& base = db::gBaseDatos();
    QString sql = QStringLiteral("SELECT IDARTICULO FROM V_MA_ARTICULOS where idarticulo > ")
        + db::quoteText(vexalon2::gUtiles().CompletaCodigo(QStringLiteral("1"), 25))
        + QStringLiteral(" and (left(idarticulo,1) = ' ') ORDER BY IDARTICULO ASC");
    ado::Recordset rs;
    base.AbrirRecordset(sql, rs);
    QString anterior;
    while (rs.State() == ado::adStateOpen && !rs.Eof()) {
        // The walk may cover many articles, so pending window events are handled on each row.
        ui::port().processEvents();
        const QString codigo = rs.Fields(0).Value().text();
        bool numerico = false;
        const double n = codigo.trimmed().toDouble(&numerico);
        const double siguiente = vexalon2::gUtiles().TextoADoble(anterior) + 1;
        // With codes 2, 3 and 5 the loop stops at 5, because 3 + 1 is not 5, and `anterior` stays
        // at 3, which gives 4 below. The first row has no predecessor and cannot stop it.
        if (numerico && siguiente != n && !anterior.isEmpty())
            break;
        anterior = codigo;
        rs.MoveNext();
    }
    if (rs.State() == ado::adStateOpen)
        base.CierraRecordset(rs);
    QString codigo = anterior.isEmpty() ? porDefecto
                                        : textoDecimal(vexalon2::gUtiles().TextoADoble(anterior) + 1);
    // The gap can still be taken, for instance as a barcode, which the walk does not look at. The
    // fallback is the greatest code of the whole table plus one, and the caller checks that again.
    if (!codigo.isEmpty() && articuloConocido(codigo)) {
        const auto maximo = primerValorCodigo(QStringLiteral("SELECT MAX(IDARTICULO) AS MAXIMO FROM V_MA_ARTICULOS"));
        codigo = textoDecimal(
            (maximo ? vexalon2::gUtiles().TextoADoble(maximo->text()) : 0.0) + 1);
    }
    return codigo;
}

} // namespace

QString siguienteCodigoArticulo(const std::function<void(const QString&)>& aviso)
{
    // Limits the search to codes that start with a blank, the right-aligned ones, and leaves out
    // those containing an "e".
    const QString filtro = QStringLiteral(" SUBSTRING(IDARTICULO,1,1) = ' ' AND CHARINDEX('e',IDARTIculo,1) = 0");
    const auto maximo = primerValorCodigo(QStringLiteral("SELECT MAX(IDARTICULO) AS MAXIMO FROM V_MA_ARTICULOS WHERE")
                                          + filtro);
    QString candidato = siguienteDe(maximo ? *maximo : vb::Value::null());
    if (articuloConocido(candidato))
        candidato = buscaCodigoLibre(candidato);
    // Aligned before the loop because the loop compares the candidate as text with the stored
    // codes, which are right-aligned too.
    candidato = vexalon2::gUtiles().CompletaCodigo(candidato, 25);
    // A taken code moves on past the next greater code; the search ends when
    // no greater code exists.
    for (int vueltas = 0; articuloConocido(candidato); ++vueltas) {
        const auto mayor = primerValorCodigo(QStringLiteral("SELECT MAX(IDARTICULO) AS MAXIMO FROM V_MA_ARTICULOS WHERE "
                                                            "IDARTICULO > ")
                                             + db::quoteText(candidato) + QStringLiteral(" and") + filtro);
        // The counter bounds the search: after 1001 moves the next taken candidate ends it with an
        // empty result.
        if (!mayor || mayor->isNull() || mayor->text().isEmpty() || vueltas > 1000)
            return {};
        candidato = vexalon2::gUtiles().CompletaCodigo(siguienteDe(*mayor), 25);
        // The callback is optional, and calling an empty std::function would throw.
        if (aviso)
            aviso(QStringLiteral("Buscando Codigo ") + candidato);
        ui::port().processEvents();
    }
    return candidato;
}

} // namespace articles::alta
