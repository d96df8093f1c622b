#include "articles/artalta_grabacion.h"

#include "app/fechas.h"
#include "app/settings.h"
#include "articles/artalta_codigos.h"
#include "articles/pictures.h"
#include "articles/propagation.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "platform/ado/errors.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"
#include "platform/vb/locale.h"

#include <QStringList>

#include <iterator>
#include <optional>
#include <vector>

namespace articles::alta {

namespace {

// A statement the database refused, with its first error.
struct FilaRechazada {
    long nativo = 0;
    QString descripcion;
};

QString completa(const QString& codigo, int ancho)
{
    return vexalon2::gUtiles().CompletaCodigo(codigo.trimmed(), ancho);
}

// A code shown in the window as the article's rows carry it: as the row it
// was read from stores it while the box shows it, else completed.
QString formaDeCodigo(const DatosArticulo& d, const char* campo, const QString& mostrado, int ancho)
{
    const QString guardado = d.formasGuardadas.value(QString::fromLatin1(campo));
    if (!guardado.trimmed().isEmpty() && guardado.trimmed() == mostrado.trimmed())
        return guardado;
    return completa(mostrado, ancho);
}

// The supplier account as the article carries it: the window hands the
// account's code in its stored form (leading blanks included) or a text to
// trim; trailing blanks never count.
QString cuentaDeFila(const QString& cuenta)
{
    qsizetype fin = cuenta.size();
    while (fin > 0 && cuenta.at(fin - 1).isSpace())
        --fin;
    return cuenta.left(fin);
}

QString numeroSql(const QString& texto)
{
    return db::SQLValue(vb::Value(texto.trimmed()), QStringLiteral("@"));
}

// Runs one statement of the save; the rows it touched.
long ejecutaFila(QString sql)
{
    db::DB_Dll& base = db::gBaseDatos();
    long afectadas = 0;
    const bool bien = base.EjecutaConsultaSQL(sql, &afectadas);
    ado::Errors& errores = base.gCnn.Errors();
    if (bien && errores.Count() == 0)
        return afectadas;
    FilaRechazada f;
    if (errores.Count() > 0) {
        f.nativo = errores.Item(0).NativeError();
        f.descripcion = ado::explicaFalla(errores.Item(0).Description(), f.nativo);
    } else {
        f.descripcion = QStringLiteral("La base de datos rechazo un valor (quizas mas largo que su columna).");
    }
    throw f;
}

std::optional<QString> primerTexto(QString sql)
{
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    base.AbrirRecordset(sql, rs);
    if (rs.State() != ado::adStateOpen)
        throw FilaRechazada{0, QStringLiteral("No se pudo leer la base de datos.")};
    std::optional<QString> v;
    if (!rs.Eof())
        v = rs.Fields(0).Value().text();
    base.CierraRecordset(rs);
    return v;
}

struct FilaDeCodigo {
    const char* tabla;
    const char* columna;
    const char* clase;   // the kind ElCodigo numbers
    const char* campo;   // its box's data field
    QString* codigo;
    QString* descripcion;
    bool conservado;   // the stored code kept: no row is looked up or written
};

// The rubro, brand and unit rows. A new article takes the typed codes, and
// a typed code takes the name typed beside it (a code found or numbered
// from the description when the box is empty). An existing article keeps
// the code its box shows while the name shown is that code's stored name,
// or the code is new; a name of another row makes the code follow the name.
// A row found by its name keeps its name, and an empty description never
// replaces the name of a row that exists: a box the reset emptied names
// nothing. A row is never written with an empty code; a missing unit row
// without a name shown is named "UNIDAD". Each code is left in the form its
// row stores it, which the article's rows then carry as it stands.
void aseguraRubroMarcaUnidad(DatosArticulo& d, bool actualizacion)
{
    FilaDeCodigo filas[] = {
        {"v_ta_rubros", "idrubro", "v_ta_rubros", "IDRUBRO", &d.idRubro, &d.descRubro, d.conservaRubro},
        {"v_ta_TipoArticulo", "idTipo", "V_TA_TipoArticulo", "IDTIPO", &d.idTipo, &d.descTipo, d.conservaTipo},
        {"v_ta_unidad", "idunidad", "v_ta_unidad", "IDUNIDAD", &d.idUnidad, &d.descUnidad, d.conservaUnidad},
    };
    bool renombra[std::size(filas)] = {};
    for (size_t i = 0; i < std::size(filas); ++i) {
        FilaDeCodigo& f = filas[i];
        if (f.conservado)
            continue;
        QString codigo = formaDeCodigo(d, f.campo, *f.codigo, 4);
        const QString kind = QString::fromLatin1(f.clase);
        if (f.descripcion->isEmpty()) {
            // Nothing to follow: the code shown stays.
        } else if (codigo.trimmed().isEmpty()) {
            codigo = ElCodigo(kind, *f.descripcion);
        } else if (actualizacion) {
            const auto guardada = descripcionDeCodigo(QString::fromLatin1(f.tabla), QString::fromLatin1(f.columna),
                                                      codigo);
            if (guardada && guardada->trimmed() != f.descripcion->trimmed())
                codigo = ElCodigo(kind, *f.descripcion);
        } else {
            renombra[i] = true;
        }
        *f.codigo = codigo;
    }
    if (!d.conservaUnidad && d.idUnidad.trimmed().isEmpty())
        d.idUnidad = QStringLiteral("UD");
    for (size_t i = 0; i < std::size(filas); ++i) {
        const FilaDeCodigo& f = filas[i];
        if (f.conservado || f.codigo->trimmed().isEmpty())
            continue;
        const QString tabla = QString::fromLatin1(f.tabla);
        const QString columna = QString::fromLatin1(f.columna);
        const bool unidad = f.codigo == &d.idUnidad;
        ejecutaFila(sqlInsertaSiFalta(tabla, columna, *f.codigo,
                                      unidad && f.descripcion->isEmpty() ? QStringLiteral("UNIDAD") : *f.descripcion));
        if (renombra[i])
            ejecutaFila(sqlActualizaSiExiste(tabla, columna, *f.codigo, *f.descripcion));
    }
}

QString nombreDeLista(const QString& lista)
{
    return primerTexto(QStringLiteral("SELECT NOMBRE FROM V_MA_PRECIOSCAB with(nolock)  WHERE LTRIM(RTRIM(IdLista)) = ")
                       + db::quoteText(lista.trimmed()))
        .value_or(QString())
        .trimmed();
}

QString codigoBalanza(const QString& codigo, int largo)
{
    const QString c = codigo.trimmed();
    return c.size() >= largo ? c : c.rightJustified(largo, QLatin1Char('0'));
}

// The article's columns that the window writes, with their literals.
QStringList columnasArticulo(const DatosArticulo& d, const ReglasGrabacion& r)
{
    QStringList pares;
    const auto par = [&](const QString& columna, const QString& literal) { pares << columna << literal; };
    if (!d.conservaBarra)
        par(QStringLiteral("CodigoBarra"), db::quoteText(formaDeCodigo(d, "CODIGO", d.codigoBarra, 25)));
    par(QStringLiteral("Descripcion"), db::quoteText(d.descripcion.trimmed()));
    if (!d.conservaUnidad)
        par(QStringLiteral("IdUnidad"), db::quoteText(d.idUnidad));
    par(QStringLiteral("Exento"), d.exento ? QStringLiteral("1") : QStringLiteral("0"));
    par(QStringLiteral("Pesable"), d.pesable ? QStringLiteral("1") : QStringLiteral("0"));
    if (!d.conservaTipo)
        par(QStringLiteral("idTipo"), db::quoteText(d.idTipo));
    if (!d.conservaRubro)
        par(QStringLiteral("idRubro"), db::quoteText(d.idRubro));
    if (!d.conservaCosto)
        par(QStringLiteral("Costo"), numeroSql(d.costo));
    if (!d.conservaPrecio)
        par(QStringLiteral("precio") + r.claseVenta, numeroSql(d.precio));
    if (!d.conservaCosto && r.modoRetail && r.claseProveedor.compare(r.claseVenta, Qt::CaseInsensitive) != 0)
        par(QStringLiteral("precio") + r.claseProveedor, numeroSql(d.costo));
    if (!d.tasaIva.trimmed().isEmpty())
        par(QStringLiteral("TasaIVA"), numeroSql(d.tasaIva));
    if (!d.conservaCuenta)
        par(QStringLiteral("CuentaProveedor"), db::quoteText(cuentaDeFila(d.cuentaProveedor)));
    if (!d.conservaCodigoArtProveedor)
        par(QStringLiteral("CodigoArtProveedor"),
            db::quoteText(formaDeCodigo(d, "CODIGOARTPROVEEDOR", d.codigoArtProveedor, 25)));
    if (!d.conservaRuta)
        par(QStringLiteral("RutaImagen"), db::quoteText(d.rutaImagen.trimmed()));
    return pares;
}

void insertaArticulo(const DatosArticulo& d, const ReglasGrabacion& r, const QString& codigo)
{
    const QString ahora = db::sqlDateLiteral(app::FechaServidor());
    QStringList columnas{QStringLiteral("IdArticulo"), QStringLiteral("DesdeTrigger"), QStringLiteral("UsaSerie"),
                         QStringLiteral("UsaLote"), QStringLiteral("Suspendido"), QStringLiteral("fhultimocosto"),
                         QStringLiteral("fhalta")};
    QStringList valores{db::quoteText(codigo), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                        QStringLiteral("0"), ahora, ahora};
    const QStringList pares = columnasArticulo(d, r);
    for (qsizetype i = 0; i + 1 < pares.size(); i += 2) {
        columnas << pares.at(i);
        valores << pares.at(i + 1);
    }
    ejecutaFila(QStringLiteral("INSERT INTO V_MA_ARTICULOS (") + columnas.join(QLatin1Char(','))
                + QStringLiteral(") VALUES (") + valores.join(QLatin1Char(',')) + QStringLiteral(")"));
}

// The article rewritten under its code as stored. An update that touches
// no row (another workstation removed the article meanwhile) stores
// nothing: the save is undone and the clerk told.
void actualizaArticulo(const DatosArticulo& d, const ReglasGrabacion& r, const QString& codigo)
{
    QStringList asignaciones;
    const QStringList pares = columnasArticulo(d, r);
    for (qsizetype i = 0; i + 1 < pares.size(); i += 2)
        asignaciones << pares.at(i) + QStringLiteral(" = ") + pares.at(i + 1);
    asignaciones << QStringLiteral("DESDETRIGGER = 0");
    if (ejecutaFila(QStringLiteral("UPDATE v_ma_articulos SET ") + asignaciones.join(QStringLiteral(", "))
                    + QStringLiteral(" Where IdArticulo = ") + db::quoteText(codigo))
        == 0)
        throw FilaRechazada{0, QStringLiteral("El articulo ") + codigo.trimmed()
                                   + QStringLiteral(" ya no esta en la base de datos.")};
}

// The stored cost and sale price of an article's price row, as the
// window's boxes would show them.
struct FilaPrecio {
    QString costo, precio;
};

std::optional<FilaPrecio> filaDePrecio(const QString& columnaVenta, const QString& condicion)
{
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT COSTO, ") + columnaVenta + QStringLiteral(" FROM V_MA_PRECIOS") + condicion,
                        rs);
    if (rs.State() != ado::adStateOpen)
        throw FilaRechazada{0, QStringLiteral("No se pudo leer la base de datos.")};
    std::optional<FilaPrecio> fila;
    if (!rs.Eof()) {
        const auto importe = [](const vb::Value& v) {
            return v.isNull() || v.isEmpty() ? QString()
                                             : vb::Currency::fromDouble(v.toDouble()).toLocaleString(vb::locale());
        };
        fila = FilaPrecio{importe(rs.Fields(0).Value()), importe(rs.Fields(1).Value())};
    }
    base.CierraRecordset(rs);
    return fila;
}

// The list of the price row a save writes, in its stored form; none in the
// purchases program. A blank setting leaves an existing article without a
// price row; a new one is written under the list code a blank makes.
std::optional<QString> listaDelPrecio(const ReglasGrabacion& r, bool nuevo)
{
    if (r.programaCompras)
        return std::nullopt;
    if (!nuevo && r.idLista.trimmed().isEmpty())
        return std::nullopt;
    if (nuevo && r.idLista.isEmpty())
        return std::nullopt;
    return r.idLista.trimmed().isEmpty() ? r.idLista : completa(r.idLista, 4);
}

// The article's row of the sale price list, inserted or rewritten. A new
// article's row includes VAT and takes the cost into its supplier price
// ("PRECIO" alone outside retail); an existing article's row keeps how its
// price is stated and its other prices, and carries the currency and the
// rubro.
void grabaPrecio(const DatosArticulo& d, const ReglasGrabacion& r, const QString& codigo, bool nuevo)
{
    const std::optional<QString> deLista = listaDelPrecio(r, nuevo);
    if (!deLista)
        return;
    const QString lista = *deLista;
    const QString tipo = QStringLiteral("V");
    const QString condicion = QStringLiteral(" WHERE IDARTICULO = ") + db::quoteText(codigo)
        + QStringLiteral(" AND IDLISTA = ") + db::quoteText(lista) + QStringLiteral(" AND TIPOLISTA = ")
        + db::quoteText(tipo);
    const QString columnaVenta = QStringLiteral("PRECIO") + r.claseVenta;
    const std::optional<FilaPrecio> guardada = filaDePrecio(columnaVenta, condicion);
    const bool existe = guardada.has_value();
    // A value the article keeps (found by its description, its box empty)
    // keeps the stored row's too; a row inserted takes the article's.
    // The margin is the one the row's cost and price give, whatever the
    // margin box held.
    const QString costo = d.conservaCosto && existe ? guardada->costo : d.costo;
    const QString precio = d.conservaPrecio && existe ? guardada->precio : d.precio;
    const QString utilidad =
        RecalculaPrecio(QStringLiteral("Precio"), false, {costo, precio, d.tasaIva, QString(), d.exento}, r.precios)
            .utilidad.value_or(QStringLiteral("0"));
    QStringList columnas, valores;
    const auto par = [&](const QString& columna, const QString& valor, bool conservado = false) {
        if (conservado && existe)
            return;
        columnas << columna;
        valores << valor;
    };
    par(QStringLiteral("NOMBRE"), db::quoteText(nombreDeLista(lista)));
    par(QStringLiteral("DESCRIPCIONARTICULO"), db::quoteText(d.descripcion.trimmed()));
    par(QStringLiteral("IDUNIDAD"), db::quoteText(d.idUnidad));
    par(QStringLiteral("COSTO"), numeroSql(d.costo), d.conservaCosto);
    par(QStringLiteral("UTILIDAD"), numeroSql(utilidad));
    par(columnaVenta, numeroSql(d.precio), d.conservaPrecio);
    par(QStringLiteral("DESDETRIGGER"), QStringLiteral("0"));
    if (nuevo) {
        par(QStringLiteral("CONIVA"), QStringLiteral("1"));
    } else {
        par(QStringLiteral("IDMONEDA"), db::quoteText(QStringLiteral("   1")));
        par(QStringLiteral("RUBRO"), db::quoteText(d.idRubro));
    }
    if (nuevo || r.modoRetail) {
        const QString columnaProveedor = QStringLiteral("PRECIO") + (r.modoRetail ? r.claseProveedor : QString());
        if (columnaProveedor.compare(columnaVenta, Qt::CaseInsensitive) != 0)
            par(columnaProveedor, numeroSql(d.costo), d.conservaCosto);
    }
    if (existe) {
        QStringList asignaciones;
        for (qsizetype i = 0; i < columnas.size(); ++i)
            asignaciones << columnas.at(i) + QStringLiteral(" = ") + valores.at(i);
        ejecutaFila(QStringLiteral("UPDATE V_MA_PRECIOS SET ") + asignaciones.join(QStringLiteral(", ")) + condicion);
        return;
    }
    columnas << QStringLiteral("IDLISTA") << QStringLiteral("TIPOLISTA") << QStringLiteral("IDARTICULO");
    valores << db::quoteText(lista) << db::quoteText(tipo) << db::quoteText(codigo);
    ejecutaFila(QStringLiteral("INSERT INTO V_MA_PRECIOS (") + columnas.join(QLatin1Char(','))
                + QStringLiteral(") VALUES (") + valores.join(QLatin1Char(',')) + QStringLiteral(")"));
}

void avisaNoGrabado(const QString& motivo);
void ejecutaTrasGrabar(const QString& sql);
void avisaGrabadoSin(const QString& codigo, const QString& parte, const QString& motivo);

// The general equivalences (PARATODOS) that other articles hold for the
// unit, on either side, copied to the new article in place of its own rows
// for the same pair of units.
void copiaEquivalenciasUnidad(const QString& codigo, const QString& unidad)
{
    const QString a = db::quoteText(codigo);
    const QString u = db::quoteText(unidad);
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT IDUNIDAD,IDUNIDAD_EQUIV,COEFICIENTE FROM S_TA_EQUIV WHERE (IDARTICULO <> ")
                            + a + QStringLiteral(" AND IDUNIDAD=") + u
                            + QStringLiteral(" AND PARATODOS=1) OR (IDARTICULO <> ") + a
                            + QStringLiteral(" AND IDUNIDAD_EQUIV=") + u
                            + QStringLiteral(" AND PARATODOS=1) GROUP BY IDUNIDAD,IDUNIDAD_EQUIV,COEFICIENTE"),
                        rs);
    if (rs.State() != ado::adStateOpen)
        throw FilaRechazada{0, QStringLiteral("No se pudieron leer las equivalencias de la unidad.")};
    struct Equivalencia {
        vb::Value unidad, equivalente, coeficiente;
    };
    std::vector<Equivalencia> filas;
    for (; !rs.Eof(); rs.MoveNext())
        filas.push_back({rs.Fields(0).Value(), rs.Fields(1).Value(), rs.Fields(2).Value()});
    base.CierraRecordset(rs);
    for (const Equivalencia& e : filas) {
        const QString desde = db::SQLValue(e.unidad, QStringLiteral("'"));
        const QString hacia = db::SQLValue(e.equivalente, QStringLiteral("'"));
        ejecutaFila(QStringLiteral("DELETE FROM S_TA_EQUIV WHERE IDARTICULO = ") + a + QStringLiteral(" AND IDUNIDAD = ")
                    + desde + QStringLiteral(" AND IDUNIDAD_EQUIV = ") + hacia);
        const QString coeficiente = e.coeficiente.isNull() || e.coeficiente.isEmpty()
                                        ? QStringLiteral("NULL")
                                        : QString::number(e.coeficiente.toDouble(), 'g', 17);
        ejecutaFila(QStringLiteral("INSERT INTO S_TA_EQUIV (IdArticulo,IdUnidad,IDUNIDAD_EQUIV,Coeficiente,PARATODOS) "
                                   "VALUES (")
                    + a + QStringLiteral(",") + desde + QStringLiteral(",") + hacia + QStringLiteral(",") + coeficiente
                    + QStringLiteral(",1)"));
    }
}

// The automatic barcode: the article's row number ("ID"), right-aligned in
// 25. Written after the save, by itself. A row without a number (a suite
// database whose article view lacks it) keeps its barcode: an article never
// loses its barcode to a blank one.
void aplicaCodigoBarraAutomatico(DatosArticulo& d, const QString& codigo)
{
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT * FROM V_MA_ARTICULOS WHERE IDARTICULO = ") + db::quoteText(codigo), rs);
    if (rs.State() != ado::adStateOpen)
        return;
    QString numero;
    bool tieneId = false;
    if (!rs.Eof()) {
        const ado::Fields campos = rs.Fields();
        for (long i = 0; i < campos.Count(); ++i)
            if (campos.Item(i).Name().compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) {
                tieneId = true;
                const vb::Value v = campos.Item(i).Value();
                numero = v.isNull() || v.isEmpty() ? QString() : v.text();
            }
    }
    base.CierraRecordset(rs);
    if (!tieneId || numero.trimmed().isEmpty())
        return;
    const QString barra = completa(numero, 25);
    try {
        ejecutaTrasGrabar(QStringLiteral("UPDATE V_MA_ARTICULOS SET CODIGOBARRA = ") + db::quoteText(barra)
                          + QStringLiteral(" WHERE IDARTICULO = ") + db::quoteText(codigo));
        d.codigoBarra = barra.trimmed();
    } catch (const FilaRechazada& f) {
        avisaGrabadoSin(codigo, QStringLiteral("su codigo de barras automatico"), f.descripcion);
    }
}

// The existing article that the save rewrites, its code as stored: by
// barcode; without one, the article the window shows, or the one of the
// same description. An article found by its description is not the one the
// window showed: where the window has nothing for one of its values, the
// stored one stays as it is, so that it never loses it to a blank. What the
// clerk removed from the article shown is stored removed.
std::optional<QString> articuloExistente(DatosArticulo& d, const ReglasGrabacion& r)
{
    const QString barra = d.codigoBarra.trimmed();
    if (!barra.isEmpty())
        return primerTexto(QStringLiteral("SELECT TOP 1 IDARTICULO FROM V_MA_ARTICULOS with(nolock)  WHERE "
                                          "LTRIM(RTRIM(codigobarra)) = ")
                           + db::quoteText(barra));
    if (!d.articuloMostrado.isEmpty())
        return d.articuloMostrado;
    struct Conservado {
        const char* columna;
        QString* valor;
        const QString* descripcion;   // the name box of a code, if any
        bool* conserva;
    };
    const Conservado campos[] = {
        {"CODIGOBARRA", &d.codigoBarra, nullptr, &d.conservaBarra},
        {"IDRUBRO", &d.idRubro, &d.descRubro, &d.conservaRubro},
        {"IDTIPO", &d.idTipo, &d.descTipo, &d.conservaTipo},
        {"IDUNIDAD", &d.idUnidad, &d.descUnidad, &d.conservaUnidad},
        {"COSTO", &d.costo, nullptr, &d.conservaCosto},
        {"PRECIO", &d.precio, nullptr, &d.conservaPrecio},
        {"CUENTAPROVEEDOR", &d.cuentaProveedor, nullptr, &d.conservaCuenta},
        {"CODIGOARTPROVEEDOR", &d.codigoArtProveedor, nullptr, &d.conservaCodigoArtProveedor},
        {"RUTAIMAGEN", &d.rutaImagen, nullptr, &d.conservaRuta},
    };
    QStringList columnas{QStringLiteral("IDARTICULO")};
    for (const Conservado& c : campos)
        columnas << (c.conserva == &d.conservaPrecio ? QStringLiteral("PRECIO") + r.claseVenta
                                                     : QString::fromLatin1(c.columna));
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT TOP 1 ") + columnas.join(QStringLiteral(", "))
                            + QStringLiteral(" FROM V_MA_ARTICULOS with(nolock)  WHERE DESCRIPCION = ")
                            + db::quoteText(d.descripcion.trimmed()),
                        rs);
    if (rs.State() != ado::adStateOpen)
        throw FilaRechazada{0, QStringLiteral("No se pudo leer la base de datos.")};
    std::optional<QString> codigo;
    if (!rs.Eof()) {
        codigo = rs.Fields(0).Value().text();
        long i = 1;
        for (const Conservado& c : campos) {
            const vb::Value v = rs.Fields(i++).Value();
            const QString guardado = v.isNull() || v.isEmpty() ? QString() : v.text();
            if (c.valor->trimmed().isEmpty() && (!c.descripcion || c.descripcion->isEmpty())
                && !guardado.trimmed().isEmpty()) {
                *c.valor = guardado;
                *c.conserva = true;
            }
        }
    }
    base.CierraRecordset(rs);
    return codigo;
}

void avisaNoGrabado(const QString& motivo)
{
    ui::msgBox(motivo + QStringLiteral("\r\nEl articulo no se grabo."), ui::Buttons::OK, ui::Icon::Critical,
               QStringLiteral("Atención"));
}

// What a write after the commit could not store, told beside what was
// stored: the article is saved (and passed on) whatever follows.
void avisaGrabadoSin(const QString& codigo, const QString& parte, const QString& motivo)
{
    ui::msgBox(QStringLiteral("El articulo ") + codigo.trimmed() + QStringLiteral(" se grabo, pero no ") + parte
                   + QStringLiteral(".\r\n") + motivo,
               ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Atención"));
}

// A write after the commit runs by itself, outside any unit: a link found
// lost on the way is opened again and the statement, which only sets
// values, sent once more. A link lost again is told in the clerk's words.
void ejecutaTrasGrabar(const QString& sql)
{
    db::DB_Dll& base = db::gBaseDatos();
    for (int vez = 1;; ++vez) {
        try {
            ejecutaFila(sql);
            return;
        } catch (const FilaRechazada&) {
            if (!base.gCnn.LinkLost())
                throw;
            if (vez == 2)
                throw FilaRechazada{0, QStringLiteral("Se perdió la conexión con el servidor mientras se grababa: "
                                                      "vuelva a grabar el articulo.")};
        }
    }
}

// Why a save was undone: something beside it (a lost link, a deadlock, the
// command's time) told in the clerk's words, as every write tells it, since
// whatever failed in the save after that failed for it; otherwise what the
// database said.
QString motivoDeshecha(const QString& dicho)
{
    const QString deshecha =
        db::gBaseDatos().MotivoUnidadDeshecha(core::VbError(ado::hr::TransactionAborted, QString()));
    return deshecha.isEmpty() ? dicho : deshecha;
}

void deshace()
{
    try {
        db::gBaseDatos().gCnn.RollbackTrans();
    } catch (const core::VbError&) {
        // The connection gave the transaction up already.
    }
}

// Picture, automatic barcode and propagation, after the rows are committed.
// Every committed save is passed on, whatever the picture, once the article
// is as it stays: its row, then its price row where the save wrote one.
void despuesDeGrabar(DatosArticulo& d, const ReglasGrabacion& r, const QString& codigo, bool nuevo)
{
    if (d.conImagen) {
        QString carpeta = r.carpetaImagenes;
        const QString ruta = d.rutaImagen.trimmed();
        if (!ruta.isEmpty()) {
            QString guardada;
            if (articles::pictures::GrabarImagenYThumbs(carpeta, ruta, codigo, 0, guardada, true)) {
                try {
                    ejecutaTrasGrabar(QStringLiteral("UPDATE v_ma_articulos SET Imagen = NULL, desdetrigger = 1, "
                                                     "RutaImagen = ")
                                      + db::quoteText(guardada) + QStringLiteral(" WHERE IDARTICULO = ")
                                      + db::quoteText(codigo));
                    d.rutaImagen = guardada;
                } catch (const FilaRechazada& f) {
                    avisaGrabadoSin(codigo, QStringLiteral("su imagen"), f.descripcion);
                }
            }
        } else {
            articles::pictures::BorrarImagenesArticulo(carpeta, codigo, 0);
        }
    } else if (d.quitaImagen && !nuevo && codigo == d.articuloMostrado && d.rutaImagen.trimmed().isEmpty()) {
        // The picture the clerk removed from the article shown: its files,
        // named by its own code, go with it.
        articles::pictures::BorrarImagenesArticulo(r.carpetaImagenes, codigo, 0);
    }
    if (r.codigoBarraAutomatico && (!nuevo || r.copiaEquivalencias))
        aplicaCodigoBarraAutomatico(d, codigo);
    std::vector<articles::propagation::FilaPropagada> filas{
        {QStringLiteral("V_MA_ARTICULOS"), {db::quoteText(codigo)}, {}}};
    if (const std::optional<QString> lista = listaDelPrecio(r, nuevo))
        filas.push_back({QStringLiteral("V_MA_PRECIOS"),
                         {db::quoteText(*lista), db::quoteText(QStringLiteral("V")), db::quoteText(codigo)},
                         {}});
    articles::propagation::ActualizaGEmpresas(std::move(filas), 2);
}

} // namespace

ReglasGrabacion leeReglasGrabacion(bool programaCompras)
{
    ReglasGrabacion r;
    r.programaCompras = programaCompras;
    r.modoRetail = app::Cfg(QStringLiteral("RETAIL")).compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0;
    r.claseVenta = app::Cfg(QStringLiteral("ClasePrecioVenta")).trimmed();
    if (r.claseVenta.isEmpty())
        r.claseVenta = QStringLiteral("1");
    if (r.modoRetail) {
        r.claseProveedor = app::Cfg(QStringLiteral("ClasePrecioListaProv")).trimmed();
        if (r.claseProveedor.isEmpty())
            r.claseProveedor = QStringLiteral("1");
    }
    r.idLista = programaCompras ? QString() : app::Cfg(QStringLiteral("Brel_ListaPR"));
    const QString tipoEan = app::Cfg(QStringLiteral("TIPOEAN")).trimmed();
    r.largoCodigoBalanza = int(tipoEan.count(QLatin1Char('C'), Qt::CaseInsensitive));
    if (r.largoCodigoBalanza == 0)
        r.largoCodigoBalanza = 5;
    r.carpetaImagenes = app::Cfg(QStringLiteral("RutaImagenes")).trimmed();
    r.precios = leeReglasPrecio();
    r.codigoBarraAutomatico = app::Cfg(QStringLiteral("CodigoBarraAutomatico")).trimmed().compare(
                                  QStringLiteral("SI"), Qt::CaseInsensitive)
                              == 0;
    return r;
}

QString sqlInsertaSiFalta(const QString& tabla, const QString& columna, const QString& codigo,
                          const QString& descripcion)
{
    return QStringLiteral("if not exists(select ") + columna + QStringLiteral(" from ") + tabla
        + QStringLiteral(" where ") + columna + QStringLiteral(" = ") + db::quoteText(codigo)
        + QStringLiteral(") \r\n insert into ") + tabla + QStringLiteral(" (") + columna
        + QStringLiteral(", descripcion) values (") + db::quoteText(codigo) + QStringLiteral(",")
        + db::quoteText(descripcion) + QStringLiteral(")");
}

QString sqlActualizaSiExiste(const QString& tabla, const QString& columna, const QString& codigo,
                             const QString& descripcion)
{
    return QStringLiteral("if exists(select ") + columna + QStringLiteral(" from ") + tabla + QStringLiteral(" where ")
        + columna + QStringLiteral(" = ") + db::quoteText(codigo) + QStringLiteral(") \r\n update ") + tabla
        + QStringLiteral(" set descripcion = ") + db::quoteText(descripcion) + QStringLiteral(" where ") + columna
        + QStringLiteral(" = ") + db::quoteText(codigo);
}

ResultadoGrabacion GrabaArticulo(DatosArticulo& d, const ReglasGrabacion& reglas,
                                 const std::function<void(const QString&)>& aviso)
{
    ResultadoGrabacion out;
    if (d.descripcion.trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("Complete la descripcion del articulo para grabarlo."), ui::Buttons::OK,
                   ui::Icon::Exclamation, QStringLiteral("Atención"));
        return out;
    }
    db::DB_Dll& base = db::gBaseDatos();
    // A code numbered by another workstation at the same moment meets the
    // table's key: the whole save is undone and numbered again.
    constexpr int kIntentos = 3;
    for (int intento = 1; intento <= kIntentos; ++intento) {
        DatosArticulo trabajo = d;
        QString codigo;
        bool nuevo = false;
        try {
            base.gCnn.BeginTrans();
        } catch (const core::VbError& e) {
            avisaNoGrabado(e.description());
            return out;
        }
        try {
            const std::optional<QString> existente = articuloExistente(trabajo, reglas);
            nuevo = !existente;
            aseguraRubroMarcaUnidad(trabajo, !nuevo);
            if (nuevo) {
                codigo = siguienteCodigoArticulo(aviso);
                if (codigo.trimmed().isEmpty() || articuloConocido(codigo))
                    throw FilaRechazada{0, QStringLiteral("Error al obtener el nuevo codigo ") + codigo.trimmed()
                                               + QStringLiteral("\r\nNo se pudo dar de alta automaticamente")};
            } else {
                codigo = *existente;
            }
            trabajo.idArticulo = codigo.trimmed();
            if (trabajo.pesable && trabajo.codigoBarra.trimmed().isEmpty())
                trabajo.codigoBarra = codigoBalanza(codigo, reglas.largoCodigoBalanza);
            if (nuevo) {
                insertaArticulo(trabajo, reglas, codigo);
                if (reglas.copiaEquivalencias)
                    copiaEquivalenciasUnidad(codigo, trabajo.idUnidad);
            } else
                actualizaArticulo(trabajo, reglas, codigo);
            grabaPrecio(trabajo, reglas, codigo, nuevo);
            base.gCnn.CommitTrans();
        } catch (const FilaRechazada& f) {
            deshace();
            if (f.nativo == ado::native::DuplicateKey && nuevo && intento < kIntentos)
                continue;
            avisaNoGrabado(motivoDeshecha(f.descripcion));
            return out;
        } catch (const core::VbError& e) {
            deshace();
            avisaNoGrabado(motivoDeshecha(e.description()));
            return out;
        }
        d = trabajo;
        out.resultado = nuevo ? Grabacion::Creado : Grabacion::Actualizado;
        out.codigo = codigo;
        despuesDeGrabar(d, reglas, codigo, nuevo);
        return out;
    }
    return out;
}

} // namespace articles::alta
