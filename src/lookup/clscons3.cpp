/*
 * Builds the statement of a lookup, shows it in a list or tree window and hands the user's choice
 * back through the members of one shared engine. ConsultaSearch normalises the condition, reads
 * the row limit, has armaSentenciaConsulta write the statement, fills a window structure and
 * copies the results out of it once the window returns. The windows, the settings reader and the
 * column reader are replaceable functions: the engine copies its settings reader when it is
 * created, while the others are looked up at each call. The option choosers skip the statement and
 * feed ready rows to the same list window.
 */
#include "lookup/clscons3.h"

#include "db/dbdll.h"
#include "lookup/frmcons3.h"
#include "lookup/frmcons3tree.h"
#include "lookup/mascaras.h"
#include "platform/companion/globales.h"
#include "platform/ado/recordset.h"
#include "platform/companion/utiles.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"
#include "platform/vb/codec.h"
#include "platform/vb/convert.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <memory>

namespace lookup {

namespace {

// Being local to the function, the holder is built at its first call, so a reader can be installed
// at any point of the start-up. It is empty until then.
LectorCfg& lectorInstalado() {
    static LectorCfg lector;
    return lector;
}

QString leeDeBaseDatos(const QString& clave) {
    QString valorAux;
    return db::gBaseDatos().Cfg(clave, valorAux);
}

vb::Value nivelStock(const QString& valor) {
    if (valor.isEmpty())
        return vb::Value::integer(0);
    return vb::Value(valor);
}

} // namespace

void instalaLectorCfg(LectorCfg lector) { lectorInstalado() = std::move(lector); }

Lib_ClsCons3::Lib_ClsCons3(const LectorCfg& lector) {
    // The argument wins, then the installed reader, then the database's own. The engine keeps a
    // copy, so a reader installed later does not reach an engine that already exists.
    lector_ = lector ? lector : lectorInstalado() ? lectorInstalado() : LectorCfg(leeDeBaseDatos);
    const LectorCfg& lee = lector_;
    // Each setting on its own: one that cannot be read leaves the others.
    const auto paso = [](auto&& f) {
        // The assignment runs after the reader has returned, so a core::VbError leaves the member
        // at its initial value. Other exceptions still leave the constructor.
        try {
            f();
        } catch (const core::VbError&) {
        }
    };
    paso([&] { MuestraStock = lee(QStringLiteral("MostrarStockenConsultas")); });
    paso([&] { StkNivel1 = nivelStock(lee(QStringLiteral("Stk_Nivel1"))); });
    paso([&] { StkNivel2 = nivelStock(lee(QStringLiteral("Stk_Nivel2"))); });
    paso([&] { StkNivel3 = nivelStock(lee(QStringLiteral("Stk_Nivel3"))); });
    paso([&] { StkNivel4 = nivelStock(lee(QStringLiteral("Stk_Nivel4"))); });
    paso([&] {
        usaConsultaLike_ = lee(QStringLiteral("UsaConsultaLike")).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    });
}

QString Lib_ClsCons3::Cfg(const QString& clave) const {
    // A failed read gives the same blank as a missing key, so callers cannot tell the two apart.
    try {
        return lector_(clave);
    } catch (const core::VbError&) {
        return QStringLiteral(" ");
    }
}

Lib_ClsCons3& gConsultas() {
    // Never released: windows may still hold lookups while the program shuts down.
    static Lib_ClsCons3* motor = new Lib_ClsCons3();
    return *motor;
}

QString rutaMascarasConsultas() {
    return vexalon2::gUtiles().AgregaBarra(vexalon2::gEntorno().CarpetaSistema()) + QLatin1String(kArchivoMascaras);
}

void preparaConsultas(const QString& connString) {
    // If this is the first use, the engine is created here and reads its settings at once.
    Lib_ClsCons3& motor = gConsultas();
    motor.gConnString = connString;
    motor.gUsarMascarasConsultas = true;
    // The file as the site has it, whatever the case of its name.
    motor.gRutaMascaraConsultas = rutaExistente(rutaMascarasConsultas());
    // A file a site has edited is never written over.
    if (!QFileInfo::exists(motor.gRutaMascaraConsultas))
        GrabaMascarasDefault();
}


// ---- Windows and column reader ------------------------------------------------

namespace {

MuestraVentanaLista& ventanaLista() {
    static MuestraVentanaLista v;
    return v;
}
MuestraVentanaArbol& ventanaArbol() {
    static MuestraVentanaArbol v;
    return v;
}

QStringList columnasDeBase(const QString& tabla) {
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    QString sentencia = QStringLiteral("select top 1 * from ") + tabla;
    base.AbrirRecordset(sentencia, rs, nullptr, 0, 1, -1, true);
    QStringList nombres;
    // A recordset that did not open has state 0; it has no fields to read and is not closed.
    if (rs.State() == 0)
        return nombres;
    const ado::Fields campos = rs.Fields();
    for (long i = 0; i < campos.Count(); ++i)
        nombres << campos.Item(i).Name();
    base.CierraRecordset(rs);
    return nombres;
}

LectorColumnas& lectorColumnas() {
    static LectorColumnas l;
    return l;
}

bool contiene(const QString& texto, QLatin1String palabra) { return texto.contains(palabra, Qt::CaseInsensitive); }
bool igual(const QString& a, QLatin1String b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Width in twips for the option choosers: 120 a character, at most the screen.
int anchoOpciones(const QString& titulo, const QStringList& textos) {
    // Starting from the title leaves room for the heading even when the rows are shorter.
    qsizetype largo = titulo.size();
    for (const QString& t : textos)
        largo = std::max(largo, t.size());
    // Pixels become twips at 15 each (1440 twips an inch at 96 dots an inch). A screen 1920 pixels
    // wide gives a limit of 28800 twips, reached at 240 characters.
    const int anchoPantalla = QGuiApplication::primaryScreen()
                                  ? QGuiApplication::primaryScreen()->geometry().width() * 15
                                  : 1024 * 15;
    // The product is made in 64 bits so that a very long line is cut to the screen width instead
    // of overflowing.
    const qint64 ancho = qint64(largo) * 120;
    return ancho < anchoPantalla ? int(ancho) : anchoPantalla;
}

} // namespace

void instalaVentanaLista(MuestraVentanaLista muestra) { ventanaLista() = std::move(muestra); }
void instalaVentanaArbol(MuestraVentanaArbol muestra) { ventanaArbol() = std::move(muestra); }
void instalaLectorColumnas(LectorColumnas lector) { lectorColumnas() = std::move(lector); }

// ---- Statement making -----------------------------------------------------------

int filasTope(const QString& topConsArt) {
    // In the default rounding mode halves go to the even number: "2.5" gives 2 and "3.5" gives 4.
    // "0.4" becomes 0 and so falls back to 1000.
    const double n = std::nearbyint(vb::Val(topConsArt));
    // The range is checked before the cast, because converting a double that does not fit an int
    // is undefined.
    if (n == 0 || !std::isfinite(n) || std::fabs(n) > 2147483647.0)
        return 1000;
    return int(n);
}

QString envuelveWhere(const QString& where) {
    // The parentheses keep an OR inside the condition together. The result begins with a blank, so
    // a text that is wrapped already gets a second pair if it comes through again, which does not
    // change its meaning.
    if (where.trimmed().size() > 1 && !where.startsWith(u'('))
        return QStringLiteral(" (") + where + QStringLiteral(") ");
    return where;
}

namespace {

// The statement from the table's own columns.
QString sentenciaPorColumnas(const QString& sql, QString& campoBusqueda, const QString& where,
                             const QString& sentenciaOpcional, int top, const LectorColumnas& columnas) {
    // A statement given by the caller is used as it stands: row limit, condition and search column
    // play no part in it.
    if (!sentenciaOpcional.isEmpty())
        return sentenciaOpcional;
    // Each branch leaves a comma after every name, which is what lets the end of the list be cut
    // by one character below.
    QString lista;
    const QString tabla = sql.trimmed();
    if (igual(tabla, QLatin1String("V_TA_Unidad"))) {
        lista = QStringLiteral("Descripcion,IdUnidad,");
        campoBusqueda = QStringLiteral("IdUnidad");
    } else if (igual(tabla, QLatin1String("V_TA_DEPOSITO"))) {
        lista = QStringLiteral("Descripcion,Unidad,IdDeposito,");
        campoBusqueda = QStringLiteral("IdDeposito");
    } else if (igual(tabla, QLatin1String("V_TA_STATUS"))) {
        lista = QStringLiteral("Descripcion,Tipo,CodigoEstado,");
        campoBusqueda = QStringLiteral("CodigoEstado");
    } else {
        // These two views also show the ID and the two time stamp columns that are left out for
        // other tables.
        const bool listaTodo = igual(sql, QLatin1String("v_mv_mutuales")) || igual(sql, QLatin1String("V_MV_TROPA_STOCK"));
        const QStringList nombres = columnas ? columnas(sql) : QStringList();
        for (const QString& nombre : nombres) {
            const bool controlada = igual(nombre, QLatin1String("ID")) ||
                                    igual(nombre, QLatin1String("FECHAHORA_MODIFICACION")) ||
                                    igual(nombre, QLatin1String("FECHAHORA_GRABACION"));
            if (controlada && !listaTodo)
                continue;
            // The first column listed is the starting choice, and each later match replaces it.
            // With ID, CODIGO, NOMBRE, TELEFONO the ID is skipped, CODIGO is taken because the
            // list is empty, then NOMBRE replaces it; the list reads TELEFONO,NOMBRE,CODIGO
            // ordered by NOMBRE.
            const bool busca = controlada || igual(nombre, QLatin1String("DESCRIPCION")) ||
                               igual(nombre, QLatin1String("NOMBRE")) || igual(nombre, QLatin1String("DETALLE")) ||
                               lista.isEmpty();
            if (busca)
                campoBusqueda = nombre;
            // Each name goes in front: the list reads in reverse table order.
            lista = nombre + u',' + lista;
        }
    }
    if (lista.isEmpty())
        lista = QStringLiteral(" * ");
    else
        lista.chop(1);
    const QString filtro = u' ' + where;
    QString s = QStringLiteral("SELECT TOP ") + QString::number(top) + u' ' + lista + QStringLiteral(" FROM ") + sql;
    if (!filtro.trimmed().isEmpty())
        s += QStringLiteral(" WHERE ");
    return s + filtro + QStringLiteral(" ORDER BY ") + campoBusqueda;
}

} // namespace

SentenciaConsulta armaSentenciaConsulta(const QString& sql, QString& campoBusqueda, const QString& where,
                                        const QString& sentenciaOpcional, int top, bool usarMascaras,
                                        const QString& rutaMascaras, const LectorColumnas& columnas) {
    vexalon2::Utiles utiles;
    SentenciaConsulta r;
    // Text containing this word anywhere is taken as a complete statement. It gets no row limit or
    // ORDER BY, and campoBusqueda stays as the caller gave it.
    if (contiene(sql, QLatin1String("SELECT"))) {
        QString s = sql;
        // VT_MA_ARTICULOS does not contain the shorter name, so a statement that uses only that
        // view is left alone.
        if (contiene(s, QLatin1String("V_MA_ARTICULOS")))
            s = utiles.ReemplazaPalabra(s, QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("VT_MA_ARTICULOS"));
        if (!where.trimmed().isEmpty())
            s += contiene(where, QLatin1String("WHERE")) ? where : QStringLiteral(" WHERE ") + where;
        r.sql = s;
        return r;
    }
    if (!usarMascaras) {
        r.sql = sentenciaPorColumnas(sql, campoBusqueda, where, sentenciaOpcional, top, columnas);
        return r;
    }
    if (!QFileInfo::exists(rutaExistente(rutaMascaras))) {
        r.sql = sql;
        return r;
    }
    const std::optional<MascaraConsulta> mascara = buscaMascara(rutaMascaras, sql);
    // A table without a mask is handled as if masks were off, from its own columns.
    if (!mascara) {
        r.sql = sentenciaPorColumnas(sql, campoBusqueda, where, sentenciaOpcional, top, columnas);
        return r;
    }
    QString tabla = limpiaCampo(mascara->TablaConsulta);
    // Masks separate columns with a bar: "|CODIGO|NOMBRE|" becomes ",CODIGO,NOMBRE," and, after
    // one comma is cut at each end, "CODIGO,NOMBRE".
    QString lista = QString(mascara->CamposConsulta).replace(u'|', u',').trimmed();
    if (lista.startsWith(u','))
        lista.remove(0, 1);
    if (lista.endsWith(u','))
        lista.chop(1);
    if (lista.isEmpty())
        lista = QStringLiteral("*");
    // Without a search column from the caller, the first of the mask's columns serves:
    // "CODIGO,NOMBRE" gives CODIGO.
    if (campoBusqueda.isEmpty()) {
        const qsizetype coma = lista.indexOf(u',');
        if (coma < 0) {
            r.mascaraSinColumnas = true;
            return r;
        }
        campoBusqueda = lista.left(coma);
    }
    // The mask's own filter takes precedence; the caller's condition is used when the mask has
    // none. The defaults below apply when both are blank.
    QString filtro = limpiaCampo(mascara->FiltroConsulta);
    if (filtro.trimmed().isEmpty() && !where.trimmed().isEmpty())
        filtro = where;
    if (igual(tabla, QLatin1String("VT_PROVEEDORES")) || igual(tabla, QLatin1String("VT_CLIENTES"))) {
        if (filtro.trimmed().isEmpty())
            filtro = QStringLiteral("Dada_De_Baja = 0");
    } else if (igual(tabla, QLatin1String("V_MA_ARTICULOS"))) {
        // The view is swapped whatever the filter; the SUSPENDIDO condition is added when there is
        // no other.
        tabla = QStringLiteral("VT_MA_ARTICULOS");
        if (filtro.trimmed().isEmpty())
            filtro = QStringLiteral("SUSPENDIDO = 0");
    }
    QString s = QStringLiteral("SELECT TOP ") + QString::number(top) + u' ' + lista + QStringLiteral(" FROM ") + tabla;
    // The hint makes SQL Server read without shared locks, so a lookup does not wait for writers
    // but may show rows not yet committed.
    s += campoBusqueda.isEmpty() ? QStringLiteral(" with(nolock) ") : QStringLiteral("  with(nolock) ");
    if (!filtro.trimmed().isEmpty())
        s += QStringLiteral(" WHERE ");
    s += filtro;
    if (!campoBusqueda.isEmpty())
        s += QStringLiteral(" ORDER BY ") + campoBusqueda;
    r.sql = s;
    return r;
}

// ---- The lookup call ---------------------------------------------------------------

void Lib_ClsCons3::ConsultaSearch(const QString& sql, QStringList* cmpsDevueltos, QString& clave,
                                  QString& campoBusqueda, QString& where, QString& sentenciaOpcional, bool& treeView,
                                  QString& valoresDefault) {
    where = envuelveWhere(where);
    int top = 1000;
    // A setting that cannot be read leaves the limit at 1000 and the lookup goes on.
    try {
        top = filasTope(lector_(QStringLiteral("TopConsArt")));
    } catch (const core::VbError&) {
    }
    const LectorColumnas columnas = lectorColumnas() ? lectorColumnas() : LectorColumnas(columnasDeBase);
    // This call may change campoBusqueda, so it must come before the list window receives that
    // name.
    const SentenciaConsulta hecha =
        armaSentenciaConsulta(sql, campoBusqueda, where, sentenciaOpcional, top, gUsarMascarasConsultas,
                              gUsarMascarasConsultas ? gRutaMascaraConsultas : QString(), columnas);
    if (hecha.mascaraSinColumnas) {
        ui::msgBox(QStringLiteral("Debe configurar la consulta para esta tabla"), ui::Buttons::OK, ui::Icon::Information,
                   QStringLiteral("Aviso al operador"));
        // No window opens on this path, so the chosen value and the further values are emptied to
        // keep the previous lookup's from being taken for an answer.
        ValorDevuelto = QString();
        Valores.reset();
        Checks = false;
        finDeLlamada(cmpsDevueltos);
        return;
    }

    if (treeView) {
        DatosVentanaArbol arbol;
        arbol.sql = hecha.sql;
        arbol.CampoDevuelto = CampoDevuelto;
        arbol.CheckBoxes = Checks;
        Valores.reset();
        if (ventanaArbol())
            ventanaArbol()(arbol);
        else
            muestraArbolQt(arbol);
        // An empty value is replaced by an empty text, so a cancelled lookup gives "" whatever
        // kind of empty value the window left.
        ValorDevuelto = arbol.ValorDevuelto.isEmpty() ? vb::Value(QString()) : arbol.ValorDevuelto;
        Valores = arbol.Valores;
        Checks = false;
    } else {
        // The text taken from the database object is stored in the engine and serves later lookups
        // too.
        if (gConnString.isEmpty())
            gConnString = db::gBaseDatos().gConnString;
        DatosVentanaLista lista;
        lista.StkNivel1 = StkNivel1;
        lista.StkNivel2 = StkNivel2;
        lista.StkNivel3 = StkNivel3;
        lista.StkNivel4 = StkNivel4;
        lista.MuestraStock = MuestraStock;
        lista.sql = hecha.sql;
        lista.CampoDevuelto = CampoDevuelto;
        if (cmpsDevueltos)
            lista.CmpsDevueltos = *cmpsDevueltos;
        lista.CheckBoxes = Checks;
        lista.gConnString = gConnString;
        lista.FiltroInicial = clave;
        lista.CampoBusqueda = campoBusqueda;
        // The window is told to sort by itself only when the statement brings no order of its own,
        // as with a complete SELECT lacking ORDER BY.
        lista.OrdenarPorLwv = !contiene(hecha.sql, QLatin1String("ORDER BY"));
        lista.UsaCantidades = UsaCantidades;
        lista.ValoresDefault = valoresDefault;
        lista.CfgUsaConsultaLIKE = usaConsultaLike_;
        lista.QuitarTildesAlCargar = Checks;
        // The reader holds a pointer to this engine, so the engine must outlive any window that
        // keeps it.
        lista.LeeCfg = [this](const QString& clave) { return Cfg(clave); };
        Valores.reset();
        Cantidades.reset();
        lista.ValorDevuelto = QString();
        if (ventanaLista())
            ventanaLista()(lista);
        else
            muestraListaQt(lista);
        // Ticking holds for one lookup: a caller must set Checks again before each call that needs
        // it.
        Checks = false;
        Valores = lista.Valores;
        Cantidades = lista.Cantidades;
        ValorDevuelto = lista.ValorDevuelto.isEmpty() ? vb::Value(QString()) : lista.ValorDevuelto;
    }
    finDeLlamada(cmpsDevueltos);
}

void Lib_ClsCons3::finDeLlamada(QStringList* cmpsDevueltos) {
    CampoDevuelto.clear();
    // The list window received a copy of these names, so emptying the caller's list does not touch
    // it. A caller that reuses the list must fill it again.
    if (cmpsDevueltos)
        cmpsDevueltos->clear();
}

// ---- Option choosers ------------------------------------------------------------

QString Lib_ClsCons3::CheckOpciones(QString& titulo, const QStringList& opciones) {
    // The ticked rows come back in Valores; the returned text is empty whatever the user does.
    DatosVentanaLista v;
    v.Titulo = titulo;
    v.CampoDevuelto = titulo;
    v.CheckBoxes = true;
    v.OrdenarPorLwv = true;
    QStringList filas;
    for (const QString& o : opciones) {
        // The first character is the flag and is cut off: "1Rojo" gives the row "Rojo" ticked,
        // "0Azul" gives "Azul" unticked. Both lists grow together, so a row and its tick share an
        // index.
        filas << o.mid(1);
        v.Tildadas << o.startsWith(u'1');
    }
    v.Filas = filas;
    v.Ancho = anchoOpciones(titulo, opciones);
    if (ventanaLista())
        ventanaLista()(v);
    else
        muestraListaQt(v);
    Valores = v.Valores;
    return QString();
}

QString Lib_ClsCons3::MenuOpciones(QString& titulo, const QStringList& opciones) {
    // The choice comes back as the returned text alone; the engine's ValorDevuelto and Valores
    // keep what the last lookup left.
    DatosVentanaLista v;
    v.Titulo = titulo;
    v.CampoDevuelto = titulo;
    v.OrdenarPorLwv = true;
    v.Filas = opciones;
    v.Ancho = anchoOpciones(titulo, opciones);
    if (ventanaLista())
        ventanaLista()(v);
    else
        muestraListaQt(v);
    return v.ValorDevuelto.text();
}

QString Lib_ClsCons3::ConsultaDesdeArchivo(QString& titulo, QString& queArchivo) {
    QString ruta = queArchivo;
    // Quotes around the path are dropped for opening the file, while the message shows the name as
    // it was given.
    ruta.remove(u'"');
    QFile archivo(ruta);
    if (!QFileInfo(ruta).isFile() || !archivo.open(QIODevice::ReadOnly)) {
        ui::msgBox(QStringLiteral("No existe el archivo ") + queArchivo +
                   QStringLiteral(" que desea consultar consulta "));
        return QString();
    }
    QStringList lineas;
    const QString texto = vb::fromCp1252(archivo.readAll());
    // Lines end at CR LF; a lone LF stays inside its row.
    for (const QString& l : texto.split(QLatin1String("\r\n")))
        lineas << l;
    // The CR LF that ends the last line leaves one empty piece, which is removed. Blank lines
    // before it stay as rows, and an empty file gives no rows.
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    DatosVentanaLista v;
    v.Titulo = titulo;
    v.CampoDevuelto = titulo;
    v.OrdenarPorLwv = true;
    v.Filas = lineas;
    v.Ancho = anchoOpciones(titulo, lineas);
    if (ventanaLista())
        ventanaLista()(v);
    else
        muestraListaQt(v);
    return v.ValorDevuelto.text();
}

} // namespace lookup
