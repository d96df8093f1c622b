/*
 * Reads the rows of a lookup statement as texts, builds narrowed or reordered forms of that
 * statement, and keeps the list's state between loading and accepting. carga has to come first: it
 * fills the columns through armaColumnas and then filas, tildes and colores, which share one row
 * index and are always reordered together. Searches, sorts, ticks and quantities then work on
 * those vectors, and acepta writes the outcome into the window's data. The statement functions
 * only return text; running it is left to their callers. Public column arguments count from 0,
 * while IndiceColumna and valor count from 1, so that 0 can mean "no such column".
 */
#include "lookup/listaconsulta.h"

#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "db/quoting.h"
#include "lookup/subconsultalike.h"
#include "platform/ado/recordset.h"
#include "platform/ado/types.h"
#include "platform/companion/utiles.h"
#include "platform/sql/lexer.h"
#include "platform/controls/errors.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "platform/vb/locale.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace lookup {

namespace {

constexpr long kTipoCurrency = 6;
constexpr long kTipoNumeric = 131;
// Upper limit for a width taken from a field's defined size, so a long text field does not claim a
// column of hundreds of letters.
constexpr int kLetrasMaximas = 60;

// Only the first text is trimmed; the second is compared as given, so callers pass it without
// outer spaces.
bool esTextoLista(const QString& a, const QString& b) { return a.trimmed().compare(b, Qt::CaseInsensitive) == 0; }
bool esTextoLista(const QString& a, const char* b) { return esTextoLista(a, QString::fromLatin1(b)); }

// Built at the first call, so installing or reading it does not depend on the initialisation order
// of other static objects.
EntornoListaConsulta& entornoLista() {
    static EntornoListaConsulta e;
    return e;
}

} // namespace

// ---- Reading -----------------------------------------------------------------

FilasConsulta leeFilasConsultaEn(db::DB_Dll& base, const QString& sql) {
    // Without a statement, or when the recordset stays closed, the result has no columns at all. A
    // statement that opens but finds nothing still brings its names, types and sizes, so the list
    // can show headers over no rows.
    FilasConsulta r;
    if (sql.trimmed().isEmpty())
        return r;
    const vexalon2::Utiles utiles;
    ado::Recordset rs;
    QString sentencia = sql;
    base.AbrirRecordset(sentencia, rs, nullptr, 0, 1, -1, true);
    if (rs.State() == 0)
        return r;
    const ado::Fields campos = rs.Fields();
    for (long i = 0; i < campos.Count(); ++i) {
        const ado::Field f = campos.Item(i);
        r.columnas << f.Name();
        r.tipos.push_back(f.Type());
        r.tamanos.push_back(f.DefinedSize());
    }
    // In ADO, Bof and Eof are both true on an empty recordset; the loop runs only when there is a
    // row to stand on.
    if (!rs.Bof()) {
        while (!rs.Eof()) {
            QStringList fila;
            for (long i = 0; i < campos.Count(); ++i) {
                const QString t = utiles.ValorCampo(rs.Fields(i).Value()).text();
                // The first column usually serves as the code, and padding would show in it; the
                // other columns keep their spaces.
                fila << (i == 0 ? t.trimmed() : t);
            }
            r.filas.push_back(fila);
            rs.MoveNext();
        }
    }
    base.CierraRecordset(rs);
    return r;
}

FilasConsulta leeFilasConsulta(const QString& sql) { return leeFilasConsultaEn(db::gBaseDatos(), sql); }

db::DB_Dll& gBaseDatosUDBC() {
    // Kept to the end of the process, like the main object's lookups.
    static db::DB_Dll* base = new db::DB_Dll();
    return *base;
}

FilasConsulta leeFilasConsultaUDBC(const QString& sql) {
    db::DB_Dll& base = gBaseDatosUDBC();
    // State 0 is a closed connection. The test comes before any read, so the user gets this one
    // message and the caller an empty result.
    if (base.gCnn.State() == 0) {
        ui::msgBox(QStringLiteral("La conexión alternativa de consultas no está abierta: la consulta no puede "
                                  "leer filas."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Aviso al Operador"));
        return {};
    }
    return leeFilasConsultaEn(base, sql);
}

// ---- Statements ----------------------------------------------------------------

qsizetype clausulaPropia(const QString& sql, QLatin1StringView primera, QLatin1StringView segunda) {
    // Works on tokens rather than on a text search, counting parentheses. In "SELECT a FROM
    // (SELECT TOP 5 a FROM t ORDER BY a) x ORDER BY a" the first ORDER is met at nivel 1 and
    // passed over; the position returned is that of the second. The first match at level 0 wins.
    std::vector<sql::lex::Token> t;
    try {
        t = sql::lex::tokenize(sql);
    } catch (const sql::lex::Unterminated&) {
        // A text left open: the server refuses the statement whatever is
        // added to it, so the plain search serves.
        const QString buscada = segunda.isEmpty() ? QString(primera) : primera + u' ' + segunda;
        return sql.indexOf(buscada, 0, Qt::CaseInsensitive);
    }
    using sql::lex::Kind;
    const auto siguiente = [&](size_t i) {
        while (i < t.size() && (t[i].kind == Kind::Space || t[i].kind == Kind::Comment))
            ++i;
        return i;
    };
    int nivel = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == Kind::LParen)
            ++nivel;
        else if (t[i].kind == Kind::RParen)
            --nivel;
        else if (nivel == 0 && sql::lex::isWord(sql, t[i], primera)) {
            if (segunda.isEmpty())
                return t[i].pos;
            const size_t j = siguiente(i + 1);
            if (j < t.size() && sql::lex::isWord(sql, t[j], segunda))
                return t[i].pos;
        }
    }
    return -1;
}

namespace {

// The expression the outer select list names `campo` by "<expression> AS
// campo"; empty when the column is no such alias. A WHERE cannot name an
// alias, so a filter on a column shown as LTRIM(RTRIM(IdDeposito)) has to
// compare that expression, not the stored code it trims.
QString expresionDeAlias(const QString& sql, const QString& campo) {
    // Walks the outer select list, keeping in inicio the text position where the current item
    // begins. With "SELECT TOP 10 LTRIM(RTRIM(IdDeposito)) AS Codigo FROM t" and campo "Codigo",
    // SELECT, TOP and 10 each move inicio forward, and at AS the text from inicio gives
    // "LTRIM(RTRIM(IdDeposito))". A statement that cannot be split into tokens gives no
    // expression, and filtroF5 then uses the field name.
    std::vector<sql::lex::Token> t;
    try {
        t = sql::lex::tokenize(sql);
    } catch (const sql::lex::Unterminated&) {
        return {};
    }
    using sql::lex::Kind;
    int nivel = 0;
    qsizetype inicio = -1;   // where the current select item begins
    size_t primero = 0;      // its first token
    for (size_t i = 0; i < t.size(); ++i) {
        const sql::lex::Token& k = t[i];
        if (k.kind == Kind::LParen) {
            ++nivel;
            continue;
        }
        if (k.kind == Kind::RParen) {
            --nivel;
            continue;
        }
        // Inside parentheses nothing counts: the AS of CAST(x AS int), the commas between
        // arguments and the FROM of a subquery belong to the item, not to the list.
        if (nivel != 0)
            continue;
        // Until the outer SELECT appears there is no item to measure, so everything before it is
        // skipped.
        if (inicio < 0) {
            if (sql::lex::isWord(sql, k, QLatin1StringView("SELECT"))) {
                inicio = k.pos + k.len;
                primero = i + 1;
            }
            continue;
        }
        // The select list ends here; an alias found later would name a table, not a column.
        if (sql::lex::isWord(sql, k, QLatin1StringView("FROM")))
            return {};
        // DISTINCT, TOP n [PERCENT] before the first item belong to no item.
        const bool cabeza = t[primero - 1].kind != Kind::Comma
            && std::all_of(t.begin() + qsizetype(primero), t.begin() + qsizetype(i), [](const sql::lex::Token& x) {
                   return x.kind == Kind::Space || x.kind == Kind::Comment || x.kind == Kind::Number;
               });
        // After a comma cabeza is false, so a number that opens a later item, as in "a, 1 + f(b)
        // AS c", stays part of its expression.
        if (cabeza && (k.kind == Kind::Number || sql::lex::isWord(sql, k, QLatin1StringView("DISTINCT"))
                       || sql::lex::isWord(sql, k, QLatin1StringView("ALL"))
                       || sql::lex::isWord(sql, k, QLatin1StringView("TOP"))
                       || sql::lex::isWord(sql, k, QLatin1StringView("PERCENT")))) {
            inicio = k.pos + k.len;
            primero = i + 1;
            continue;
        }
        if (k.kind == Kind::Comma) {
            inicio = k.pos + k.len;
            primero = i + 1;
            continue;
        }
        if (!sql::lex::isWord(sql, k, QLatin1StringView("AS")) || i == primero)
            continue;
        size_t j = i + 1;
        while (j < t.size() && (t[j].kind == Kind::Space || t[j].kind == Kind::Comment))
            ++j;
        if (j < t.size() && (t[j].kind == Kind::Word || t[j].kind == Kind::Name)
            && sql::lex::identifier(sql, t[j]).compare(campo.trimmed(), Qt::CaseInsensitive) == 0) {
            // Cut from the original statement, not rebuilt from tokens, so quoting and inner
            // spacing stay exactly as written.
            const QString expresion = sql.mid(inicio, k.pos - inicio).trimmed();
            // A plain column renamed is filtered by its own name as before.
            return expresion.contains(u'(') ? expresion : QString();
        }
    }
    return {};
}

// The CONVERT style that writes a date as the list shows it: the configured
// short date, day/month/year when it is none of the server's styles.
int estiloFechaMostrada() {
    static const std::pair<const char*, int> estilos[] = {
        {"dd/MM/yyyy", 103}, {"MM/dd/yyyy", 101}, {"dd.MM.yyyy", 104},
        {"dd-MM-yyyy", 105}, {"yyyy/MM/dd", 111}, {"yyyy-MM-dd", 23},
    };
    // The pattern has to match a form letter for letter; "d/M/yyyy", for one, is not in the table
    // and falls to 103.
    const QString patron = vb::shortDatePattern(vb::locale());
    for (const auto& [forma, estilo] : estilos)
        if (patron == QLatin1String(forma))
            return estilo;
    return 103;
}

// A date column as the text the list shows for it: the date, and its time
// when it has one; a time column, the time. A LIKE on the stored value would
// compare the engine's own form (or fail on a timestamp); other columns
// stay as they are.
QString columnaComoSeMuestra(const QString& columna, long tipo) {
    // Style 108 writes hh:mm:ss, which fills the 8 characters exactly.
    const QString hora = QStringLiteral("CONVERT(varchar(8), %1, 108)").arg(columna);
    switch (tipo) {
    case ado::adDBTime:
        return hora;
    case ado::adDBDate:
    case ado::adDate:
    case ado::adDBTimeStamp:
    case ado::adFileTime:
    case ado::adDBFileTime:
        break;
    default:
        return columna;
    }
    const QString fecha = QStringLiteral("CONVERT(varchar(10), %1, %2)").arg(columna).arg(estiloFechaMostrada());
    if (tipo == ado::adDBDate)
        return fecha;
    // 05/03/2024 at midnight gives "05/03/2024", and at 14:30 "05/03/2024 14:30:00". Both texts go
    // in with one arg call, so a percent sign inside the column expression is not taken for a
    // placeholder at this step.
    return QStringLiteral("(CASE WHEN %2 = '00:00:00' THEN %1 ELSE %1 + ' ' + %2 END)").arg(fecha, hora);
}

} // namespace

// Splits the statement into a body and a tail, and puts the condition between them. "SELECT a FROM
// t ORDER BY a" with campo "a" and "torn*8" in prefix mode becomes "SELECT a FROM t  where a like
// 'torn%8%' ORDER BY a".
QString filtroF5(const QString& sql, const QString& campo, QString& texto, bool modoPalabras, long tipo) {
    QString cuerpo = sql;
    QString cierre;
    const qsizetype orden = clausulaPropia(sql, QLatin1StringView("ORDER"), QLatin1StringView("BY"));
    if (orden >= 0) {
        cierre = sql.mid(orden);
        cuerpo = sql.left(orden);
    }
    // GROUP BY stands before ORDER BY, so when both exist this cut replaces the first one and the
    // tail carries the two clauses. The search runs on the whole statement again, which keeps the
    // position valid for both cuts.
    const qsizetype grupo = clausulaPropia(sql, QLatin1StringView("GROUP"), QLatin1StringView("BY"));
    if (grupo >= 0) {
        cierre = sql.mid(grupo);
        cuerpo = sql.left(grupo);
    }
    // The prefix tells apart a field name that several joined tables share. It is added only when
    // the body itself uses the table name with a dot; if both names occur, the second test
    // decides.
    QString prefijo;
    if (cuerpo.contains(QLatin1String("stk_ma_articulos."), Qt::CaseInsensitive))
        prefijo = QStringLiteral("stk_ma_articulos.");
    if (cuerpo.contains(QLatin1String("v_ma_articulos."), Qt::CaseInsensitive))
        prefijo = QStringLiteral("v_ma_articulos.");
    // Only a WHERE of the outer statement counts. One inside a subquery leaves the outer statement
    // without a condition, so it still needs " where ".
    const QString conector =
        clausulaPropia(sql, QLatin1StringView("WHERE")) >= 0 ? QStringLiteral(" and ") : QStringLiteral(" where ");
    // An expression found behind an alias is used without the table prefix, since it already names
    // its own columns.
    const QString expresion = expresionDeAlias(cuerpo, campo);
    const QString columna = columnaComoSeMuestra(expresion.isEmpty() ? prefijo + campo : expresion, tipo);
    QString condicion;
    if (modoPalabras) {
        // Works on a copy, so the search box keeps what was typed: "tornillo 8" searches for
        // '%tornillo%8%' while the box still shows the space.
        QString t = texto;
        condicion = columna + QStringLiteral(" like '%") + textoParaLike(t.replace(u' ', u'%')) +
                    QStringLiteral("%' ");
    } else {
        texto.replace(u'*', u'%');
        condicion = columna + QStringLiteral(" like '") + textoParaLike(texto) + QStringLiteral("%' ");
    }
    return cuerpo + conector + condicion + cierre;
}

// Everything from the outer ORDER BY on is replaced, not extended: "SELECT * FROM t ORDER BY
// Nombre" with "Fecha" keeps only the part before ORDER and then orders by Fecha.
QString ordenPorFecha(const QString& sql, const QString& columna) {
    const qsizetype orden = clausulaPropia(sql, QLatin1StringView("ORDER"), QLatin1StringView("BY"));
    // "order" without "by" (a name holding the word): left as it is.
    if (orden < 0 && sql.contains(QLatin1String("order"), Qt::CaseInsensitive))
        return sql;
    QString r = (orden < 0 ? sql : sql.left(orden)) + QStringLiteral(" order by ") + columna;
    if (esTextoLista(columna, "fechahorafinromaneo"))
        r += QStringLiteral(" desc ");
    return r;
}

QString sentenciaFaltante(const QString& codigo, const QString& descripcion, const QString& usuario,
                          const QDateTime& momento) {
    const vexalon2::Utiles utiles;
    return QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values(") +
           db::sqlDateLiteral(vb::Date(momento)) + u',' + db::quoteText(utiles.CompletaCodigo(codigo, 25)) + u',' +
           db::quoteText(descripcion.trimmed()) + u',' + db::quoteText(usuario) + u')';
}

// Customers and suppliers share one program and differ only in the parameter, "1" or "0". A table
// without a program of its own goes to the general one, with the trimmed table name as the
// parameter.
ProgramaMantenimiento programaMantenimiento(const QString& tablaSentencia) {
    // The suite's maintenance programs in the program folder.
    static const QString tablas = QStringLiteral("Tablas.exe");
    static const QString clientes = QStringLiteral("Clientes.exe");
    const QString t = tablaSentencia.trimmed();
    if (esTextoLista(t, "VT_CLIENTES"))
        return {clientes, QStringLiteral("1")};
    if (esTextoLista(t, "VT_PROVEEDORES"))
        return {clientes, QStringLiteral("0")};
    if (esTextoLista(t, "V_TA_Tecnicos"))
        return {QStringLiteral("Tecnicos.exe"), QString()};
    if (esTextoLista(t, "V_TA_VENDEDORES"))
        return {QStringLiteral("Vendedores.exe"), QString()};
    if (esTextoLista(t, "V_MA_ARTICULOS") || esTextoLista(t, "VT_MA_ARTICULOS"))
        return {QStringLiteral("Articulos.exe"), QString()};
    return {tablas, t};
}

// Replaces the whole set: a function left empty in the new one does not keep its earlier value.
void instalaEntornoListaConsulta(EntornoListaConsulta entorno) { entornoLista() = std::move(entorno); }
const EntornoListaConsulta& entornoListaConsulta() { return entornoLista(); }

// ---- Loading ----------------------------------------------------------------------

void ListaConsulta::armaColumnas(const FilasConsulta& r, const DatosVentanaLista& d) {
    // campos keeps the field names that statements need, while columnas may receive other captions
    // below. The two stay the same length, so one index serves both.
    campos = r.columnas;
    tipos = r.tipos;
    columnas.clear();
    letras.clear();
    const bool deArticulos = d.sql.contains(QLatin1String("V_MA_ARTICULOS"), Qt::CaseInsensitive) ||
                             d.sql.contains(QLatin1String("STK_MA_ARTICULOS"), Qt::CaseInsensitive);
    const bool ancho10 = d.ValoresDefault.compare(QLatin1String("@10"), Qt::CaseInsensitive) == 0;
    for (qsizetype i = 0; i < r.columnas.size(); ++i) {
        const QString& nombre = r.columnas[i];
        const size_t n = size_t(i);
        // The clamp also turns a negative size into 0, which means "fit the contents"; so does a
        // size the result does not carry.
        int w = n < r.tamanos.size() ? int(std::clamp<long>(r.tamanos[n], 0, kLetrasMaximas)) : 0;
        // For these types the defined size does not tell how many digits are shown, so a fixed
        // width replaces it.
        if (n < r.tipos.size() && (r.tipos[n] == kTipoCurrency || r.tipos[n] == kTipoNumeric))
            w = 12;
        QString caption = nombre;
        if (deArticulos) {
            // Price columns carry the price class names of the settings.
            for (int k = 1; k <= 8; ++k) {
                // Without a settings reader the caption stays the field name.
                if (esTextoLista(nombre, QStringLiteral("PRECIO%1").arg(k)) && d.LeeCfg)
                    caption = d.LeeCfg(QStringLiteral("NOM_PCLASE%1").arg(k));
            }
        } else if (ancho10 && w > 0) {
            // The value "@10" asks for wider columns instead of naming rows: a size of 40 gives
            // 50, and 255 is first cut to 60 and gives 70. Width 0 is left alone so that it keeps
            // its meaning.
            w += 10;
        }
        columnas << caption;
        letras.push_back(w);
    }
}

std::optional<qint32> ListaConsulta::colorStock(const QStringList& fila, const DatosVentanaLista& d) const {
    // Searched in campos, not in columnas, and with anchors, so only the complete field name
    // matches, in any case.
    const qsizetype iP = campos.indexOf(QRegularExpression(QStringLiteral("^PUNTOPEDIDO$"),
                                                           QRegularExpression::CaseInsensitiveOption));
    const qsizetype iS =
        campos.indexOf(QRegularExpression(QStringLiteral("^Stock$"), QRegularExpression::CaseInsensitiveOption));
    if (iP < 0 || iS < 0)
        return std::nullopt;
    const vexalon2::Utiles utiles;
    const vb::Currency p = utiles.TextoANumero(fila.value(iP));
    const vb::Currency s = utiles.TextoANumero(fila.value(iS));
    const vb::Currency cero;
    // Level 4 is the starting choice and stays when no test below holds. With a PUNTOPEDIDO of 10,
    // a stock of 15 takes level 2, 4 takes level 3 and exactly 10 stays at level 4; with 0, a
    // stock of 3 takes level 1 and 0 stays at level 4.
    const vb::Value* nivel = &d.StkNivel4;
    if (p == cero && s > cero)
        nivel = &d.StkNivel1;
    else if (p > cero && s > p)
        nivel = &d.StkNivel2;
    else if (p > cero && s < p)
        nivel = &d.StkNivel3;
    const QString color = nivel->text().trimmed();
    if (color.isEmpty())
        return std::nullopt;
    // A level that is not a colour number leaves the row plain.
    bool ok = false;
    const qint64 numero = color.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Keeps the low 24 bits, so the result is never negative: -1 becomes 0xFFFFFF.
    return qint32(numero & 0xFFFFFF);
}

void ListaConsulta::carga(const DatosVentanaLista& d, const LectorFilasConsulta& lector,
                          const core::ErrorAnswer& onError) {
    checkBoxes = d.CheckBoxes;
    // Cleared before loading so that the sort below has no old row to follow; the first row is
    // selected at the very end, when the final order is known.
    seleccionada = -1;
    filas.clear();
    colores.clear();
    // Rows handed over by the caller need no statement: they form a single column under Titulo,
    // and their ticks come from Tildadas, which may be shorter than the list.
    if (d.Filas) {
        columnas = QStringList{d.Titulo};
        campos = columnas;
        tipos.clear();
        letras.assign(1, 0);
        for (const QString& f : *d.Filas)
            filas.push_back(QStringList{f});
        colores.assign(filas.size(), std::nullopt);
        tildes.assign(filas.size(), false);
        for (qsizetype i = 0; i < d.Tildadas.size() && size_t(i) < tildes.size(); ++i)
            tildes[size_t(i)] = d.Tildadas[i];
    } else {
        esArticulos = d.sql.contains(QLatin1String("articulos"), Qt::CaseInsensitive);
        const FilasConsulta r = lector ? lector(d.sql) : FilasConsulta();
        armaColumnas(r, d);
        const bool conStock = esArticulos && d.MuestraStock.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
        // Has to follow armaColumnas, because IndiceColumna searches the captions it has just set.
        const int cDevuelto = IndiceColumna(d.CampoDevuelto);
        for (const QStringList& fila : r.filas) {
            std::optional<qint32> color;
            const bool seguir = core::runStep(
                [&] {
                    // The colour is worked out before either vector grows. If it raises an error,
                    // nothing has been added yet, so trying again cannot double the row and
                    // leaving it out keeps filas and colores the same length.
                    color = conStock && fila.size() > 1 ? colorStock(fila, d) : std::nullopt;
                    filas.push_back(fila);
                    colores.push_back(color);
                },
                onError ? onError : [](const core::VbError& e) {
                    return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("FORM_LOAD"));
                });
            if (!seguir)
                break;
        }
        // Sized only now, since rows left out after an error must not have a tick.
        tildes.assign(filas.size(), false);
        // Rows named in ValoresDefault come up ticked, unless the engine
        // asked for a clean list.
        if (checkBoxes && !d.QuitarTildesAlCargar && !d.ValoresDefault.isEmpty()) {
            for (size_t i = 0; i < filas.size(); ++i) {
                const QString v = valor(int(i), cDevuelto).trimmed();
                // The empty test is needed because every text contains the empty one: without it,
                // rows with a blank value, or a CampoDevuelto the list lacks, would all come up
                // ticked.
                tildes[i] = !v.isEmpty() && d.ValoresDefault.contains(v, Qt::CaseInsensitive);
            }
        }
        // columnaOrden and descendente outlive a reload, so a list sorted by a header click comes
        // back in the same order. The ticks are already set and move with their rows.
        if (d.OrdenarPorLwv || ordenada)
            ordena(columnaOrden, descendente);
    }
    if (!filas.empty())
        seleccionada = 0;
}

// ---- Rows -------------------------------------------------------------------------------

int ListaConsulta::IndiceColumna(const QString& columna) const {
    // When two captions are equal, the first one answers.
    const QString buscada = columna.trimmed();
    for (qsizetype i = 0; i < columnas.size(); ++i)
        if (columnas[i].trimmed().compare(buscada, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return 0;
}

QString ListaConsulta::valor(int fila, int columna1) const {
    // A column the list does not have gives the empty text.
    if (fila < 0 || size_t(fila) >= filas.size() || columna1 < 1 || columna1 > filas[size_t(fila)].size())
        return QString();
    return filas[size_t(fila)][columna1 - 1];
}

QString ListaConsulta::valorSeleccionado(const QString& caption) const {
    return valor(seleccionada, IndiceColumna(caption));
}

int ListaConsulta::busca(int col, const QString& texto) {
    // An empty search text matches the first row, because every value begins with it. When nothing
    // matches, the selection stays where it was.
    for (size_t i = 0; i < filas.size(); ++i) {
        if (valor(int(i), col + 1).trimmed().startsWith(texto.trimmed(), Qt::CaseInsensitive)) {
            seleccionada = int(i);
            return seleccionada;
        }
    }
    return -1;
}

void ListaConsulta::marcarTodos() {
    for (size_t i = 0; i < tildes.size(); ++i)
        tildes[i] = !tildes[i];
}

// Sorts row numbers, not rows, and then rebuilds the three vectors from them: values C, A, B give
// the order 1, 2, 0. The comparison is by text, so "10" comes before "9". A column the list lacks
// makes all rows equal, and the stable sort then leaves them in place.
void ListaConsulta::ordena(int col, bool desc) {
    std::vector<size_t> orden(filas.size());
    std::iota(orden.begin(), orden.end(), size_t(0));
    std::stable_sort(orden.begin(), orden.end(), [&](size_t a, size_t b) {
        const int c = valor(int(a), col + 1).compare(valor(int(b), col + 1), Qt::CaseInsensitive);
        // Both directions need a strict comparison; reversing the ascending result with a negation
        // would make equal rows compare as less than each other, which the sort does not allow.
        return desc ? c > 0 : c < 0;
    });
    std::vector<QStringList> f;
    std::vector<bool> t;
    std::vector<std::optional<qint32>> c;
    int nuevaSeleccion = -1;
    for (size_t i = 0; i < orden.size(); ++i) {
        f.push_back(filas[orden[i]]);
        t.push_back(orden[i] < tildes.size() && tildes[orden[i]]);
        c.push_back(orden[i] < colores.size() ? colores[orden[i]] : std::nullopt);
        // The selection follows its row to the new position; with -1 no row matches and it stays
        // -1.
        if (int(orden[i]) == seleccionada)
            nuevaSeleccion = int(i);
    }
    filas = std::move(f);
    tildes = std::move(t);
    colores = std::move(c);
    seleccionada = nuevaSeleccion;
}

std::optional<QString> ListaConsulta::clickColumna(int col) {
    if (col < 0 || col >= columnas.size())
        return std::nullopt;
    columnaOrden = col;
    // The direction turns at every click, whichever column is clicked. As it starts out false, the
    // first click on a new list sorts descending.
    descendente = !descendente;
    ordenada = true;
    ordena(col, descendente);
    const QString& caption = columnas[col];
    // As text, 05/03/2024 sorts before 12/01/2024 although it is the later day, so the server has
    // to order dates. The field name is returned, since the caption may differ from it, and
    // ordenPorFecha can take it as its column.
    if (caption.contains(QLatin1String("fecha"), Qt::CaseInsensitive) ||
        caption.contains(QLatin1String("VENCIMIENTO"), Qt::CaseInsensitive))
        return campos.value(col, caption);
    return std::nullopt;
}

int ListaConsulta::columnaCantidad() const {
    const int c = IndiceColumna(QStringLiteral("Cantidad"));
    // Refuses 0, no such column, and also 1: the quantity may not be the first column.
    if (c < 2)
        ctl::raiseError(ctl::err::IndexOutOfBounds);
    return c;
}

void ListaConsulta::sumaCantidad(int fila, int delta) {
    // The column is checked before the row, so a list without quantities raises its error even
    // when no row is given.
    const int c = columnaCantidad();
    if (fila < 0 || size_t(fila) >= filas.size())
        return;
    QStringList& f = filas[size_t(fila)];
    // A short row is filled up with empty texts so that position c - 1 exists.
    while (f.size() < c)
        f << QString();
    const double n = vb::Val(f[c - 1]) + delta;
    // Only a decrease can end here. From 2, a delta of -1 leaves 1 and the row ticked; the next
    // one reaches 0, stores "0.00" and clears the tick, so the quantity does not go below zero
    // this way.
    if (delta < 0 && n <= 0) {
        tildes[size_t(fila)] = false;
        f[c - 1] = QStringLiteral("0.00");
        return;
    }
    f[c - 1] = vb::Format(vb::Value(n), QStringLiteral("########0.0"));
    tildes[size_t(fila)] = true;
}

void ListaConsulta::fijaCantidad(int fila, const QString& entrada) {
    const int c = columnaCantidad();
    if (fila < 0 || size_t(fila) >= filas.size())
        return;
    QStringList& f = filas[size_t(fila)];
    while (f.size() < c)
        f << QString();
    // Val reads the number at the start of the text, so an entry without one counts as 0. The row
    // is ticked even then, unlike a decrease to zero in sumaCantidad.
    const double n = vb::Val(entrada);
    f[c - 1] = n == 0 ? QStringLiteral("0.00") : vb::Format(vb::Value(n), QStringLiteral("########0.00"));
    tildes[size_t(fila)] = true;
}

// ---- Accept and cancel --------------------------------------------------------------------

void ListaConsulta::acepta(DatosVentanaLista& d) const {
    // Writes only to the window's data. With check boxes, Valores gets one value per ticked row
    // and ValorDevuelto is left as it was; without them, both describe the selected row.
    d.Cantidades = QList<vb::Value>();
    if (checkBoxes) {
        // The default is written back into the data, so the caller can see which column the values
        // came from.
        if (d.CampoDevuelto.isEmpty() && !columnas.isEmpty())
            d.CampoDevuelto = columnas.first();
        const int c = IndiceColumna(d.CampoDevuelto);
        QList<vb::Value> v;
        for (size_t i = 0; i < filas.size(); ++i)
            if (tildes[i])
                v << vb::Value(valor(int(i), c));
        d.Valores = v;
        return;
    }
    d.Valores = QList<vb::Value>();
    // Accepting with no row selected leaves an empty list in Valores and does not touch
    // ValorDevuelto.
    if (seleccionada < 0)
        return;
    // A field the list lacks adds an empty text instead of being skipped, so the values keep the
    // positions of CmpsDevueltos.
    for (const QString& campo : d.CmpsDevueltos)
        d.Valores->append(vb::Value(valor(seleccionada, IndiceColumna(campo))));
    QString devuelto;
    if (!d.CampoDevuelto.trimmed().isEmpty())
        devuelto = valor(seleccionada, IndiceColumna(d.CampoDevuelto));
    d.ValorDevuelto = devuelto;
}

void ListaConsulta::cancela(DatosVentanaLista& d) {
    // Valores is reset to no list at all, which differs from the empty list that acepta leaves
    // when nothing was chosen.
    d.ValorDevuelto = QString();
    d.Valores.reset();
    d.CmpsDevueltos.clear();
}

} // namespace lookup
