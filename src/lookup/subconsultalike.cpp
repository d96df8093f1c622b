/*
 * Builds the SELECT of a lookup from a table name, the typed text and the mask file, runs it
 * through `motor` and hands the chosen value back. SubConsultaLike first settles the filter,
 * joining the mask's own condition to the caller's, and then enters the branch for the table.
 * There ArmaCamposArticulos turns the mask's columns into a select list and a search column, and
 * textoParaLike makes the text fit for a quoted pattern. The branch must set motor.CampoDevuelto
 * before the query runs, and motor.ValorDevuelto is read after it.
 */
#include "lookup/subconsultalike.h"

#include "lookup/mascaras.h"
#include "platform/ui/uiport.h"

#include <QFileInfo>

namespace lookup {

namespace {

// The source lives in a function-local static, created on first use and empty until
// instalaEntornoConsultaLike fills it. While it is empty, SubConsultaLike works with a default
// EntornoConsultaLike.
std::function<EntornoConsultaLike()>& fuenteEntornoLike() {
    static std::function<EntornoConsultaLike()> f;
    return f;
}

bool esTextoLike(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

void aviso(const QString& texto, ui::Icon icono) {
    ui::msgBox(texto, ui::Buttons::OK, icono, QStringLiteral("Aviso al Operador"));
}

void sinCampos(const QString& clase) {
    aviso(QStringLiteral("No hay seleccionados campos personalizados para la consulta de ") + clase, ui::Icon::Critical);
}

} // namespace

void instalaEntornoConsultaLike(std::function<EntornoConsultaLike()> fuente) { fuenteEntornoLike() = std::move(fuente); }

// Doubles each single quote so that it stays inside the SQL literal: O'Brien becomes O''Brien. The
// characters %, _ and [ pass unchanged and keep their meaning as LIKE wildcards.
QString textoParaLike(const QString& texto) {
    QString r = texto;
    return r.replace(u'\'', QStringLiteral("''"));
}

// Besides doubling quotes, puts each wildcard in brackets so that LIKE matches it literally: 50%_
// becomes 50[%][_]. The work is done in one pass over the input, because a second replacement
// would escape the brackets just added.
QString escapaComodines(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 8);
    for (const QChar c : texto) {
        if (c == u'\'')
            r += QStringLiteral("''");
        else if (c == u'%' || c == u'_' || c == u'[')
            r += u'[' + QString(c) + u']';
        else
            r += c;
    }
    return r;
}

// The first record that fits decides the result. For VT_PROVEEDORES, "|RAZON_SOCIAL|CODIGO|"
// becomes "RAZON_SOCIAL,CODIGO" and the search column is RAZON_SOCIAL, the first of the list.
// `campoBusqueda` is emptied at the start, while `campos` keeps what the caller passed unless a
// record fits or it is blank.
void ArmaCamposArticulos(const QString& rutaMascaras, const QString& tabla, QString& campos, QString& campoBusqueda,
                         bool mostrarStock) {
    campoBusqueda.clear();
    const QString buscada = tabla.trimmed();
    const bool stk = esTextoLike(buscada, "STK_MA_ARTICULOS");
    for (const MascaraConsulta& m : leeMascaras(rutaMascaras)) {
        const QString t = limpiaCampo(m.TablaConsulta);
        const bool propia = t.compare(buscada, Qt::CaseInsensitive) == 0;
        // STK_MA_ARTICULOS can borrow the record of V_MA_ARTICULOS. Whichever of the two comes
        // first in the file is taken; a record of its own has no precedence.
        const bool deArticulos = !propia && stk && esTextoLike(t, "V_MA_ARTICULOS");
        if (!propia && !deArticulos)
            continue;
        QString lista = m.CamposConsulta;
        if (stk || esTextoLike(buscada, "V_MA_ARTICULOS")) {
            lista = lista.trimmed();
            // The closing bar goes before the replacement, or it would become a table prefix with
            // no column after it. "|DESCRIPCION|IDARTICULO|" ends as
            // "V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO" once the leading comma is
            // removed below.
            if (lista.endsWith(u'|'))
                lista.chop(1);
            lista.replace(u'|', stk ? QStringLiteral(",STK_MA_ARTICULOS.") : QStringLiteral(",V_MA_ARTICULOS."));
        } else {
            lista.replace(u'|', u',');
        }
        lista = lista.trimmed();
        if (lista.startsWith(u','))
            lista.remove(0, 1);
        if (lista.endsWith(u','))
            lista.chop(1);
        const qsizetype coma = lista.indexOf(u',');
        campoBusqueda = coma < 0 ? lista : lista.left(coma);
        // A borrowed record knows nothing of stock, so those columns are added here, without a
        // table prefix. A record of STK_MA_ARTICULOS itself is used as it stands.
        if (deArticulos)
            lista += mostrarStock ? QStringLiteral(",Deposito,Stock,PuntoPedido") : QStringLiteral(",Deposito");
        campos = lista;
        break;
    }
    // The asterisk also serves as a signal: several branches of SubConsultaLike take it to mean
    // that no columns were chosen, and warn the operator.
    if (campos.trimmed().isEmpty())
        campos = QStringLiteral("*");
}

// `tabla` and `texto` are both input and working variables, so the caller can see them change. The
// unnamed argument is ignored, and `porCodigo` matters only for articles. Branches that return
// early leave the `devuelto` values as they were passed.
void SubConsultaLike(QString& tabla, QString& texto, QString& devuelto, qint16, qint16 porCodigo,
                     const QString& filtro, QString& devuelto2, QString& devuelto3, QString& devuelto4,
                     Lib_ClsCons3& motor) {
    const EntornoConsultaLike entorno = fuenteEntornoLike() ? fuenteEntornoLike()() : EntornoConsultaLike();
    const bool conImagen = motor.Cfg(QStringLiteral("ConsultaArticuloConImagen")).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    const QString ruta = rutaExistente(motor.gRutaMascaraConsultas);
    const bool hayArchivo = QFileInfo::exists(ruta);

    bool reiniciado = false;
    QString n;
    QString filtroTrabajo;
    QString tablaLlamada;
    // Runs at most twice. When the file exists but has no mask for the table, grabaMascarasTropaEn
    // may append one and the search is repeated; `reiniciado` prevents a third pass. The filter is
    // taken afresh from `filtro` each time. If there is still no mask, the lookup goes on with the
    // caller's filter alone.
    for (;;) {
        n = QString::number(filasTope(motor.Cfg(QStringLiteral("TopConsArt"))));
        filtroTrabajo = filtro;
        tablaLlamada = tabla;
        // From here `tabla` selects the mask filter and the branch, while `tablaLlamada` keeps the
        // name for FROM and for the column prefixes. That is how stock lookups share the article
        // branch.
        if (esTextoLike(tabla, "STK_MA_ARTICULOS"))
            tabla = QStringLiteral("V_MA_ARTICULOS");
        // A text equal to the caption counts as nothing typed, so the list is opened without a
        // LIKE on it.
        if (texto.compare(entorno.tituloClientes, Qt::CaseInsensitive) == 0 && !entorno.tituloClientes.isEmpty())
            texto.clear();
        if (texto.compare(entorno.tituloProveedores, Qt::CaseInsensitive) == 0 && !entorno.tituloProveedores.isEmpty())
            texto.clear();
        if (!hayArchivo)
            break;
        const std::optional<MascaraConsulta> m = buscaMascara(ruta, tabla);
        if (m) {
            // The mask's condition goes first: with "A = 1" in the mask and "B = 2" from the
            // caller, the result is "A = 1 and B = 2". No brackets are added around either part.
            const QString propio = limpiaCampo(m->FiltroConsulta);
            if (filtroTrabajo.isEmpty())
                filtroTrabajo = propio;
            else if (!propio.isEmpty())
                filtroTrabajo = propio + QStringLiteral(" and ") + filtroTrabajo;
            break;
        }
        if (reiniciado)
            break;
        grabaMascarasTropaEn(ruta, tabla);
        reiniciado = true;
    }

    // Emptiness is tested on the text before trimming. Blanks alone therefore count as typed text
    // and give the pattern '%%'.
    const bool conTexto = !texto.isEmpty();
    const QString txt = textoParaLike(texto.trimmed());
    // The joining word is added only in front of a filter that has content, so a blank filter
    // never leaves a WHERE or AND hanging at the end of the statement.
    const auto y = [&](const QString& f, const QString& palabra) {
        return f.trimmed().isEmpty() ? f : palabra + f;
    };
    QString cols, col;
    // Fills `cols` and `col` together. The lambdas below capture both by reference, so this must
    // run before they build a statement, and any change of `col` must come after it.
    const auto arma = [&](const QString& t) { ArmaCamposArticulos(ruta, t, cols, col, entorno.mostrarStock); };
    QString sinCadena, clave, busqueda, where, opcional, defecto;
    bool arbol = false;
    // `propia` decides whether the motor receives its list CmpsDevueltos or a null pointer. The
    // two output strings are emptied before each query so that nothing from an earlier one is
    // carried in.
    const auto consulta = [&](const QString& sql, bool propia) {
        busqueda.clear();
        where.clear();
        motor.ConsultaSearch(sql, propia ? &motor.CmpsDevueltos : nullptr, clave, busqueda, where, opcional, arbol,
                             defecto);
    };
    const auto valor = [&] { return motor.ValorDevuelto.text().trimmed(); };
    // The plain form several tables share: the typed text against the search
    // column, or the filter alone, and the chosen value kept.
    const auto buscaPorColumna = [&](const QString& desde) {
        // For VT_PROVEEDORES with the text "lopez" this searches RAZON_SOCIAL LIKE '%lopez%' and
        // appends " AND Dada_De_Baja = 0". Without text the same filter follows WHERE. The filter,
        // `cols` and `col` must be final before the call.
        const QString base = QStringLiteral("SELECT top ") + n + u' ' + cols + QStringLiteral(" FROM ") + desde +
                             QStringLiteral("  with(nolock) ");
        consulta(conTexto ? base + QStringLiteral("WHERE ") + col + QStringLiteral(" LIKE '%") + txt + QStringLiteral("%'") +
                                y(filtroTrabajo, QStringLiteral(" AND "))
                          : base + y(filtroTrabajo, QStringLiteral(" WHERE ")),
                 false);
        devuelto = valor();
    };

    if (esTextoLike(tabla, "VT_CLIENTES") || esTextoLike(tabla, "VT_CLIENTESvs")) {
        motor.CampoDevuelto = QStringLiteral("CODIGO");
        // Both client tables take their columns from the VT_CLIENTES mask, although the filter was
        // looked up under `tabla` and the query reads from `tabla`.
        arma(QStringLiteral("VT_CLIENTES"));
        // Clients marked in Dada_De_Baja are left out whatever the filter says, because the
        // condition is added to an existing one as well.
        filtroTrabajo = filtroTrabajo.trimmed().isEmpty() ? QStringLiteral("Dada_De_Baja = 0")
                                                          : filtroTrabajo + QStringLiteral(" and Dada_De_Baja = 0");
        // Unlike the other branches that warn, this one still shows a list after the message,
        // without text or filter, and returns without taking a value from it.
        if (cols.trimmed() == QLatin1String("*")) {
            sinCampos(QStringLiteral("Clientes"));
            consulta(QStringLiteral("SELECT top ") + n + u' ' + cols + QStringLiteral(" FROM VT_CLIENTES  with(nolock) "),
                     false);
            return;
        }
        // The brackets around the two LIKE tests are needed because AND binds tighter than OR;
        // without them the filter would apply to the document number alone.
        consulta(conTexto ? QStringLiteral("SELECT top ") + n + u' ' + cols + QStringLiteral(" FROM ") + tabla +
                                QStringLiteral(" with(nolock)  WHERE (") + col + QStringLiteral(" LIKE '%") + txt +
                                QStringLiteral("%' OR NUMERO_DOCUMENTO LIKE '%") + txt + QStringLiteral("%') ") +
                                y(filtroTrabajo, QStringLiteral(" AND "))
                          : QStringLiteral("SELECT top ") + n + u' ' + cols + QStringLiteral(" FROM ") + tabla +
                                QStringLiteral(" with(nolock)  ") + y(filtroTrabajo, QStringLiteral(" WHERE ")),
                 false);
        devuelto = valor();
    } else if (esTextoLike(tabla, "VT_PROVEEDORES")) {
        motor.CampoDevuelto = QStringLiteral("CODIGO");
        arma(QStringLiteral("VT_PROVEEDORES"));
        // Here the condition is only a default: a filter from the mask or the caller replaces it,
        // while for clients it is added.
        if (filtroTrabajo.trimmed().isEmpty())
            filtroTrabajo = QStringLiteral("Dada_De_Baja = 0");
        if (cols.trimmed() == QLatin1String("*")) {
            sinCampos(QStringLiteral("Proveedores"));
            return;
        }
        buscaPorColumna(QStringLiteral("VT_PROVEEDORES"));
    } else if (esTextoLike(tabla, "V_MA_ARTICULOS")) {
        if (entorno.exigeClave && texto.trimmed().isEmpty()) {
            aviso(QStringLiteral("Atención, por la gran cantidad de Artículos existentes al consultar se debe ingresar "
                                 "al menos parte de la clave..."),
                  ui::Icon::Question);
            return;
        }
        motor.CampoDevuelto = QStringLiteral("IDARTICULO");
        QString union_;
        // A filter on idlista needs the price table, so it is joined by IdArticulo. This is
        // decided before a lookup by code replaces the filter below.
        if (filtroTrabajo.contains(QLatin1String("idlista"), Qt::CaseInsensitive))
            union_ = QStringLiteral(" LEFT OUTER JOIN V_MA_Precios ON ") + tablaLlamada +
                     QStringLiteral(".IdArticulo = V_MA_Precios.IdArticulo ");
        // Builds the columns under the called name, so stock lookups get their own prefix, and
        // adds the image column when configured. With idlista in the filter, PRECIO is taken from
        // the joined price table. It reads `filtroTrabajo` when called, so the filter has to be
        // settled first.
        const auto columnas = [&] {
            arma(tablaLlamada);
            if (conImagen)
                cols += cols.contains(QLatin1String("STK_MA_ARTICULOS"), Qt::CaseInsensitive)
                            ? QStringLiteral(",STK_MA_ARTICULOS.RutaImagen ")
                            : QStringLiteral(",RutaImagen ");
            if (filtroTrabajo.contains(QLatin1String("idlista"), Qt::CaseInsensitive)) {
                cols.replace(QLatin1String("STK_MA_ARTICULOS.PRECIO"), QLatin1String("V_MA_PRECIOS.PRECIO"), Qt::CaseInsensitive);
                cols.replace(QLatin1String("V_MA_ARTICULOS.PRECIO"), QLatin1String("V_MA_PRECIOS.PRECIO"), Qt::CaseInsensitive);
                cols = cols.trimmed();
            }
        };
        const bool like = motor.Cfg(QStringLiteral("UsaConsultaLIKE")).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
        // Matches the pattern anywhere in the column; sentenciaB below matches only at its start.
        // For "torn", A gives '%torn%' and B gives 'torn%'. The setting UsaConsultaLIKE chooses
        // between them.
        const auto sentenciaA = [&](const QString& patron) {
            return QStringLiteral("SELECT top ") + n + u' ' + cols + QStringLiteral(" FROM ") + tablaLlamada +
                   QStringLiteral(" with(nolock)  ") + union_ + QStringLiteral(" WHERE ") + col +
                   QStringLiteral(" LIKE '%") + patron + QStringLiteral("%' ") + y(filtroTrabajo, QStringLiteral(" AND "));
        };
        const auto sentenciaB = [&](const QString& patron) {
            return QStringLiteral("SELECT top ") + n + u' ' + cols + QStringLiteral(" FROM ") + tablaLlamada +
                   QStringLiteral("  with(nolock) ") + union_ + QStringLiteral(" WHERE ") + col + QStringLiteral(" LIKE '") +
                   patron + QStringLiteral("%' ") + y(filtroTrabajo, QStringLiteral(" AND "));
        };
        QString sql;
        if (conTexto && porCodigo != 0) {
            // A lookup by code puts this condition in place of the filters of both the mask and
            // the caller.
            filtroTrabajo = QStringLiteral("SUSPENDIDO = 0");
            columnas();
            // Must follow columnas(), which sets `col` to the first column of the mask; the code
            // is to be searched instead.
            col = QStringLiteral("IdArticulo");
            sql = like ? sentenciaA(txt) : sentenciaB(txt);
        } else if (conTexto) {
            columnas();
            if (like) {
                // Words typed apart match in order with anything between them.
                QStringList partes = texto.trimmed().split(u' ');
                for (QString& p : partes)
                    p = textoParaLike(p);
                // This changes the caller's variable. The statement does not depend on it, since
                // the words were split off before.
                texto.replace(u' ', u'%');
                sql = sentenciaA(partes.join(u'%'));
            } else {
                sql = sentenciaB(txt);
            }
        } else {
            columnas();
            sql = QStringLiteral("SELECT top ") + n + u' ' + cols + QStringLiteral(" FROM ") + tablaLlamada +
                  QStringLiteral("  with(nolock) ") + union_ + y(filtroTrabajo, QStringLiteral(" where "));
        }
        consulta(sql, true);
        devuelto = valor();
    } else if (esTextoLike(tabla, "MA_CONTACTOS")) {
        motor.CampoDevuelto = QStringLiteral("idContacto");
        arma(QStringLiteral("MA_CONTACTOS"));
        if (cols.trimmed() == QLatin1String("*")) {
            sinCampos(QStringLiteral("Contactos"));
            return;
        }
        buscaPorColumna(QStringLiteral("MA_CONTACTOS"));
    } else if (esTextoLike(tabla, "MA_CUENTAS") || esTextoLike(tabla, "VT_MAPINFO_CALLES") || esTextoLike(tabla, "MAPINFO_LOCALIDADES")) {
        const bool calles = esTextoLike(tabla, "VT_MAPINFO_CALLES");
        const bool localidades = esTextoLike(tabla, "MAPINFO_LOCALIDADES");
        motor.CampoDevuelto = calles ? QStringLiteral("STREET")
                                     : localidades ? QStringLiteral("LOCALIDAD") : QStringLiteral("CODIGO");
        arma(tabla);
        // Streets and localities have built-in columns and therefore work without a mask.
        // MAPINFO_LOCALIDADES then lists LOCALIDAD, PARTIDO and Cod_postal and searches LOCALIDAD,
        // whereas accounts stop with a warning.
        if (calles || localidades) {
            if (col.isEmpty())
                col = calles ? QStringLiteral(" STREET ") : QStringLiteral(" LOCALIDAD ");
            if (cols.isEmpty() || cols == QLatin1String("*"))
                cols = calles ? QStringLiteral(" STREET ") : QStringLiteral(" LOCALIDAD,PARTIDO,Cod_postal");
        } else if (cols.trimmed() == QLatin1String("*")) {
            sinCampos(QStringLiteral("Cuentas"));
            return;
        }
        consulta(conTexto ? QStringLiteral("SELECT top ") + n + u' ' + cols + QStringLiteral(" FROM ") + tabla +
                                QStringLiteral("  with(nolock)   WHERE ") + col + QStringLiteral(" LIKE '%") + txt +
                                QStringLiteral("%'") + y(filtroTrabajo, QStringLiteral(" AND "))
                          : QStringLiteral("SELECT top ") + n + u' ' + cols + QStringLiteral(" FROM ") + tabla +
                                QStringLiteral("  with(nolock) ") + y(filtroTrabajo, QStringLiteral(" WHERE ")),
                 false);
        devuelto = valor();
    } else if (esTextoLike(tabla, "MA_DESTINATARIOS")) {
        motor.CampoDevuelto = QStringLiteral("ID");
        // No mask columns are used here. The three key parts come back as one Id, which is cut
        // apart again after the choice.
        const QString base =
            QStringLiteral("SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From ma_destinatarios ");
        consulta(conTexto ? base + QStringLiteral("WHERE Nombre LIKE '%") + txt + QStringLiteral("%'  ") +
                                y(filtroTrabajo, QStringLiteral(" AND "))
                          : base + y(filtroTrabajo, QStringLiteral(" WHERE ")),
                 true);
        // The key is kept untrimmed because it is cut by position: leading blanks removed here
        // would shift every part. Characters 0 to 3 go to `devuelto4`, 4 to 19 to `devuelto` and
        // 20 to 25 to `devuelto2`. When nothing was chosen, `devuelto` is emptied and the other
        // three stay as passed.
        const QString clave_ = motor.ValorDevuelto.text();
        devuelto = clave_.trimmed();
        if (!devuelto.isEmpty()) {
            devuelto = clave_.mid(4, 16).trimmed();
            devuelto2 = clave_.mid(20, 6).trimmed();
            devuelto3.clear();
            devuelto4 = clave_.left(4).trimmed();
        }
    } else if (esTextoLike(tabla, "V_MA_EMAIL")) {
        motor.CampoDevuelto = QStringLiteral("EVENTO");
        arma(QStringLiteral("V_MA_EMAIL"));
        // Without a mask the list falls back to the event column, both for display and for the
        // search.
        if (cols == QLatin1String("*"))
            cols = QStringLiteral("Evento");
        if (col.isEmpty())
            col = QStringLiteral("Evento");
        if (cols.trimmed() == QLatin1String("*")) {
            sinCampos(QStringLiteral("E-MAIL"));
            return;
        }
        buscaPorColumna(QStringLiteral("V_MA_EMAIL"));
    } else if (esTextoLike(tabla, "V_MV_TROPA")) {
        // The order counts: `id` is added second, and the second entry of motor.Valores is read
        // after the query. The names are appended to whatever the list already holds.
        motor.CmpsDevueltos << QStringLiteral("DTE") << QStringLiteral("id");
        motor.CampoDevuelto = QStringLiteral("DTE");
        arma(QStringLiteral("V_MV_TROPA"));
        // Replaces the first column of the mask as the one searched. In the mask written by
        // grabaMascarasTropaEn that would be FechaDte, while the typed text is compared with the
        // DTE.
        col = QStringLiteral("DTe");
        if (cols.trimmed() == QLatin1String("*")) {
            sinCampos(QStringLiteral("Tropas"));
            return;
        }
        // The mask written for this view has no `id` column, so it is added to the select list for
        // the second returned value.
        consulta(conTexto ? QStringLiteral("SELECT top ") + n + u' ' + cols + QStringLiteral(", id FROM ") + tabla +
                                QStringLiteral("  with(nolock) WHERE ") + col + QStringLiteral(" LIKE '%") + txt +
                                QStringLiteral("%'") + y(filtroTrabajo, QStringLiteral(" AND "))
                          : QStringLiteral("SELECT top ") + n + u' ' + cols + QStringLiteral(",id FROM ") + tabla +
                                QStringLiteral("  with(nolock) ") + y(filtroTrabajo, QStringLiteral(" WHERE ")),
                 true);
        devuelto = valor();
        // Valores may be null or hold fewer than two entries; `devuelto2` is then empty.
        devuelto2 = motor.Valores && motor.Valores->size() >= 2 ? motor.Valores->at(1).text() : QString();
    } else {
        const bool tecnicos = esTextoLike(tabla, "V_TA_TECNICOS");
        arma(tabla);
        // Set after arma(), which supplies `col`. Tables without a branch of their own return the
        // column they search, so V_TA_VENDEDORES gives NOMBRE with its default mask. Technicians
        // are searched by NOMBRE there but return IDTECNICO.
        motor.CampoDevuelto = tecnicos ? QStringLiteral("IDTECNICO") : col;
        if (cols.trimmed() == QLatin1String("*")) {
            sinCampos(tecnicos ? QStringLiteral("Técnicos") : QStringLiteral("esta tabla"));
            return;
        }
        consulta(conTexto ? QStringLiteral("SELECT top ") + n + u' ' + cols + QStringLiteral(" FROM ") + tabla +
                                QStringLiteral(" with(nolock)    WHERE ") + col + QStringLiteral(" LIKE '%") + txt +
                                QStringLiteral("%'") + y(filtroTrabajo, QStringLiteral(" AND "))
                          : QStringLiteral("SELECT top ") + n + u' ' + cols + QStringLiteral(" FROM ") + tabla +
                                QStringLiteral(" with(nolock)  ") + y(filtroTrabajo, QStringLiteral(" WHERE ")),
                 false);
        devuelto = valor();
    }
    // Puts back the name saved in the last pass of the loop, undoing a change from
    // STK_MA_ARTICULOS to V_MA_ARTICULOS made in that pass.
    tabla = tablaLlamada;
}

} // namespace lookup
