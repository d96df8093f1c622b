// The article window's lookup (F5) of the field that last had the focus,
// and the descriptions of the codes it shows.
#include "articles/artalta_form.h"

#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "db/quoting.h"
#include "lookup/consultaportabla.h"
#include "lookup/subconsultalike.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/core/steps.h"
#include "platform/core/vberror.h"

namespace articles::alta {

namespace {

// The table a field's lookup lists; empty for a field without one.
QString tablaDeConsulta(const QString& campo)
{
    // Pairs a field name with the table its lookup lists. The names are compared without case, and
    // both article fields lead to the articles table.
    struct Par {
        const char* campo;
        const char* tabla;
    };
    static const Par pares[] = {
        {"IdArticulo", "v_ma_articulos"}, {"Codigo", "V_MA_ARTICULOS"},     {"IdUnidad", "V_ta_unidad"},
        {"IdRubro", "v_ta_rubros"},       {"IdTipo", "v_ta_tipoArticulo"}, {"CuentaProveedor", "vt_proveedores"},
    };
    for (const Par& p : pares)
        if (campo.compare(QLatin1String(p.campo), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(p.tabla);
    return {};
}

// Turns a null or empty value into an empty text, so that the callers can trim or show it without
// testing it first.
QString textoDeValor(const vb::Value& v)
{
    return v.isNull() || v.isEmpty() ? QString() : v.text();
}

} // namespace

// Returns the field's name when a chosen code was written into it, and an empty text when nothing
// was chosen, the lookup failed or a whole article was loaded instead.
QString ArticuloForm::Consultar()
{
    const QString tabla = tablaDeConsulta(campoConFoco);
    if (tabla.isEmpty())
        return {};
    // A copy, so that the answer goes to the field the lookup started from even if the focus moves
    // while it is open.
    const QString campo = campoConFoco;
    QString elegido;
    // Tells a loaded article apart from a plain choice: in both cases `elegido` holds text, but
    // after a load the field is already filled.
    bool cargado = false;
    const auto alFallar = [](const core::VbError& e) {
        return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("Consultar"));
    };
    const std::vector<core::Step> pasos = {
        [&] {
            // Compared without case because the pairs above spell this table's name in two ways.
            if (tabla.compare(QStringLiteral("V_MA_ARTICULOS"), Qt::CaseInsensitive) == 0) {
                QString t = QStringLiteral("V_MA_Articulos"), buscado, d2, d3, d4;
                lookup::SubConsultaLike(t, buscado, elegido, 0, 0, QString(), d2, d3, d4);
                elegido = elegido.trimmed();
                if (elegido.isEmpty())
                    return;
                ado::Recordset rs;
                db::DB_Dll& base = db::gBaseDatos();
                // When the chosen code is not in the table, the step ends with `cargado` still
                // false, and the code is written into the field as for the other lookups.
                if (!base.ExisteEnTabla(QStringLiteral("V_MA_ARTICULOS"),
                                        vexalon2::gUtiles().CompletaCodigo(elegido, 25), QStringLiteral("IDARTICULO"),
                                        &rs))
                    return;
                // Both values are taken before the recset is closed, since AsignarDatos and the
                // fields need them afterwards.
                const QString barra = textoDeValor(rs.Fields(QStringLiteral("codigobarra")).Value()).trimmed();
                const QString id = textoDeValor(rs.Fields(QStringLiteral("IDARTICULO")).Value());
                base.CierraRecordset(rs);
                setTexto(QStringLiteral("Codigo"), barra);
                AsignarDatos(id);
                // An existing article is now on screen, so the window passes from adding to
                // modifying.
                modoAlta = false;
                modoModificacion = true;
                // The field that started the lookup ends up showing the barcode, whichever of the
                // two article fields it was.
                setTexto(campo, barra);
                cargado = true;
            } else {
                QString t = tabla, display, devuelto, extra, where;
                lookup::ConsultaPorTabla(t, display, devuelto, extra, 1, where);
                elegido = devuelto.trimmed();
            }
        },
    };
    // A step that returns early still counts as completed, so an empty choice needs its own test
    // here.
    if (core::runSteps(pasos, alFallar) != core::StepsOutcome::Completed || cargado || elegido.isEmpty())
        return {};
    setTexto(campo, elegido);
    return campo;
}

// Refreshes the descriptions beside the codes; with `soloProveedor` it touches the supplier's
// alone and leaves the other three as they are.
void ArticuloForm::VerRelacion(bool soloProveedor)
{
    // One row per code field: where its description is read and which member receives it.
    // `leidaDe` is null for the supplier, which keeps no record of the code.
    struct Relacion {
        const char* campo;
        const char* tabla;
        const char* columna;
        const char* clave;
        QString* destino;
        QString* leidaDe;   // the code a description box shows the name of
    };
    const Relacion relaciones[] = {
        {"IdRubro", "v_ta_rubros", "Descripcion", "IdRubro", &descRubro, &descripcionLeidaDe_[0]},
        {"IdTipo", "v_ta_tipoArticulo", "Descripcion", "idTipo", &descMarca, &descripcionLeidaDe_[1]},
        {"IdUnidad", "V_ta_unidad", "descripcion", "IdUnidad", &descUnidad, &descripcionLeidaDe_[2]},
        {"CuentaProveedor", "MA_CUENTAS", "DESCRIPCION", "CODIGO", &descProveedor, nullptr},
    };
    for (const Relacion& r : relaciones) {
        const QString codigo = texto(QString::fromLatin1(r.campo)).trimmed();
        const bool proveedor = r.destino == &descProveedor;
        if (soloProveedor && !proveedor)
            continue;
        // Noted before the empty test, so that a cleared code is recorded as well and the
        // description is not tied to the previous one.
        if (r.leidaDe)
            *r.leidaDe = codigo;
        if (codigo.isEmpty()) {
            // The supplier's label shows "..."; the description boxes stay
            // empty, so that the save never takes "..." for a description.
            *r.destino = proveedor ? QStringLiteral("...") : QString();
            continue;
        }
        *r.destino = textoDeValor(db::gBaseDatos().DatosTabla(QString::fromLatin1(r.tabla), codigo,
                                                             QString::fromLatin1(r.columna),
                                                             QString::fromLatin1(r.clave)));
    }
}

} // namespace articles::alta
