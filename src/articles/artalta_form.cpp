#include "articles/artalta_form.h"

#include "app/globals.h"
#include "app/settings.h"
#include "articles/artalta_codigos.h"
#include "articles/artalta_precios.h"
#include "articles/artalta_servicio.h"
#include "articles/barcodepicture.h"
#include "articles/pictures.h"
#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "db/quoting.h"
#include "lookup/existearticulo.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/core/steps.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"
#include "platform/vb/locale.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>

#include <optional>

namespace articles::alta {

namespace {

QString claveCampo(const QString& campo)
{
    return campo.trimmed().toUpper();
}

bool esCampo(const QString& campo, const char* nombre)
{
    return campo.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
}

vb::Currency importeForm(const QString& texto)
{
    return vexalon2::gUtiles().TextoANumero(texto);
}

bool cfgSi(const char* clave)
{
    return app::Cfg(QString::fromLatin1(clave)).compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0;
}

// The first row of a query as column values by name; nothing when no row.
std::optional<QMap<QString, vb::Value>> primeraFila(QString sql)
{
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    base.AbrirRecordset(sql, rs);
    if (rs.State() != ado::adStateOpen)
        return std::nullopt;
    std::optional<QMap<QString, vb::Value>> fila;
    if (!rs.Eof()) {
        fila.emplace();
        const ado::Fields campos = rs.Fields();
        for (long i = 0; i < campos.Count(); ++i)
            fila->insert(campos.Item(i).Name().toUpper(), campos.Item(i).Value());
    }
    base.CierraRecordset(rs);
    return fila;
}

QString textoDe(const QMap<QString, vb::Value>& fila, const char* columna)
{
    const vb::Value v = fila.value(QString::fromLatin1(columna).toUpper());
    return v.isNull() || v.isEmpty() ? QString() : v.text();
}

const char* const kTituloAviso = "Aviso al operador...";
// An answer of the articles service that is no object ("object required").
constexpr long kErrorRespuestaIlegible = 424;

} // namespace

ArticuloForm::ArticuloForm() = default;

const QStringList& ArticuloForm::camposDeTexto()
{
    static const QStringList campos{
        QStringLiteral("IdArticulo"), QStringLiteral("Descripcion"), QStringLiteral("Precio"),
        QStringLiteral("IdUnidad"), QStringLiteral("IdRubro"), QStringLiteral("IdTipo"),
        QStringLiteral("IdFamilia"), QStringLiteral("Costo"), QStringLiteral("Codigo"),
        QStringLiteral("TasaIVA"), QStringLiteral("Utl_P1"), QStringLiteral("CodigoArtProveedor"),
        QStringLiteral("CuentaProveedor"), QStringLiteral("RutaImagen")};
    return campos;
}

QString ArticuloForm::texto(const QString& campo) const
{
    return textos_.value(claveCampo(campo));
}

void ArticuloForm::setTexto(const QString& campo, const QString& valor)
{
    textos_[claveCampo(campo)] = valor;
}

void ArticuloForm::Inicializa()
{
    ++reinicios_;
    modoRetail = cfgSi("RETAIL");
    if (!limpiar)
        textos_.clear();
    else
        setTexto(QStringLiteral("IdArticulo"), QString());
    foco = QStringLiteral("Codigo");
    // The picture box is cleared at every reset, and the hidden picture and
    // its path with it, even when the typed values stay: a picture the box
    // no longer shows is never stored with the next article.
    imagenMostrada = QImage();
    imagen = QImage();
    setTexto(QStringLiteral("RutaImagen"), QString());
    maestroConIva = leeReglasPrecio().maestroConIva;
    pIdLista.clear();
    if (tasaIvaDefecto.isZero())
        tasaIvaDefecto = importeForm(app::Cfg(QStringLiteral("PIVA")));
    if (programaCompras) {
        lblLista = QStringLiteral("Lista: COMPRA");
    } else {
        pIdLista = app::Cfg(QStringLiteral("Brel_ListaPR"));
        const vb::Value nombre = db::gBaseDatos().DatosTabla(
            QStringLiteral("V_MA_PRECIOSCAB"), vexalon2::gUtiles().CompletaCodigo(pIdLista, 4), QStringLiteral("Nombre"),
            QStringLiteral("IdLista"));
        lblLista = QStringLiteral("Lista: ") + pIdLista + QStringLiteral(" ")
            + (nombre.isNull() || nombre.isEmpty() ? QString() : nombre.text());
    }
    setTexto(QStringLiteral("TasaIVA"), tasaIvaDefecto.toLocaleString(vb::locale()));
    for (int i = 0; i < 3; ++i) {
        descripcion(i).clear();
        descripcionLeidaDe_[i].clear();
    }
    // No stored article is shown any more; the supplier's name goes with
    // its box. The codes of rows kept in their boxes keep their stored form;
    // the article's own barcode and supplier's code are no other article's.
    articuloMostrado_.clear();
    imagenGuardadaMostrada_ = false;
    if (!limpiar)
        formaGuardada_.clear();
    formaGuardada_.remove(QStringLiteral("CODIGO"));
    formaGuardada_.remove(QStringLiteral("CODIGOARTPROVEEDOR"));
    if (texto(QStringLiteral("CuentaProveedor")).trimmed().isEmpty())
        descProveedor = QStringLiteral("...");
    exento = false;
    pesable = false;
    lblProceso.clear();
    fondoProceso = Fondo::Blanco;
    grabando = false;
    precioAnterior = {};
    costoAnterior = {};
}

QString& ArticuloForm::descripcion(int i)
{
    return i == 0 ? descRubro : i == 1 ? descMarca : descUnidad;
}

QString ArticuloForm::campoDeDescripcion(int i)
{
    return i == 0 ? QStringLiteral("IdRubro") : i == 1 ? QStringLiteral("IdTipo") : QStringLiteral("IdUnidad");
}

bool ArticuloForm::descripcionEsDelCodigo(int i) const
{
    return descripcionLeidaDe_[i].isEmpty() || descripcionLeidaDe_[i] == texto(campoDeDescripcion(i)).trimmed();
}

void ArticuloForm::tomaDescripciones(const QString& rubro, const QString& marca, const QString& unidad)
{
    const QString* textos[] = {&rubro, &marca, &unidad};
    for (int i = 0; i < 3; ++i) {
        if (descripcion(i) == *textos[i])
            continue;
        descripcion(i) = *textos[i];
        descripcionLeidaDe_[i].clear();
    }
}

void ArticuloForm::PonerCodigo()
{
    setTexto(QStringLiteral("Codigo"), codArtNuevo.trimmed());
    codArtNuevo.clear();
}

void ArticuloForm::recalcula(const QString& campo, bool desdeUtilidad)
{
    const CambioPrecio c = RecalculaPrecio(
        campo, desdeUtilidad,
        {texto(QStringLiteral("Costo")), texto(QStringLiteral("Precio")), texto(QStringLiteral("TasaIVA")),
         texto(QStringLiteral("Utl_P1")), exento},
        {maestroConIva, leeReglasPrecio().piva});
    if (c.precio)
        setTexto(QStringLiteral("Precio"), *c.precio);
    if (c.precioAnterior)
        precioAnterior = *c.precioAnterior;
    if (c.utilidad)
        setTexto(QStringLiteral("Utl_P1"), *c.utilidad);
}

QString ArticuloForm::hallazgo(const QString& campo)
{
    const QString t = texto(campo);
    if (esCampo(campo, "TasaIVA")) {
        const vb::Currency tasa = importeForm(t);
        if (t.trimmed().isEmpty() || tasa.isZero())
            return {};
        if (tasa.raw() > vb::Currency::fromInt(100).raw() || tasa.raw() < 0)
            return QStringLiteral("Alicuota de IVA debe ser Mayor o Igual a 0 y menor o igual a 100");
        bool habilitada = false;
        try {
            habilitada = app::CargaAlicuotasIVA(float(tasa.toDouble()));
        } catch (const core::VbError&) {
            habilitada = false;
        }
        return habilitada ? QString() : QStringLiteral("Alicuota de IVA no habilitada en configuración");
    }
    if (esCampo(campo, "Costo") && t.size() > 10)
        return QStringLiteral("Verifique el campo COSTO, limite 10 caracteres");
    if (esCampo(campo, "Precio") && t.size() > 10)
        return QStringLiteral("Verifique el campo precio, limite 10 caracteres");
    if (esCampo(campo, "CuentaProveedor") && !t.trimmed().isEmpty())
        return buscaCuenta(t);
    return {};
}

QString ArticuloForm::buscaCuenta(const QString& t)
{
    QString codigo = t;
    ado::Recordset rs;
    bool porOpcional = false;
    bool existe = lookup::ExisteCuenta(codigo, rs, true, porOpcional);
    // A numeric account is stored right-aligned, and the window shows it
    // trimmed (as it shows its name): as typed, it is looked up in that form.
    const QString alineado = vexalon2::gUtiles().CompletaCodigo(t.trimmed(), 15);
    if (!existe && alineado != t) {
        codigo = alineado;
        porOpcional = false;
        existe = lookup::ExisteCuenta(codigo, rs, true, porOpcional);
    }
    if (!existe)
        return QStringLiteral("El Codigo Ingresado es inexistente!!!");
    const auto cuenta = primeraFila(QStringLiteral("SELECT CODIGO, TIPOVISTA FROM MA_CUENTAS  with(nolock)  WHERE CODIGO = ")
                                    + db::quoteText(codigo));
    if (rs.State() == ado::adStateOpen)
        rs.Close();
    setTexto(QStringLiteral("CuentaProveedor"), codigo.trimmed());
    formaGuardada_[claveCampo(QStringLiteral("CuentaProveedor"))] = codigo;
    const QString tipo = cuenta ? textoDe(*cuenta, "TIPOVISTA").trimmed().toUpper() : QString();
    if (tipo != u"PR" && tipo != u"CL")
        return QStringLiteral("El Codigo Ingresado no Corresponde a un Proveedor ");
    VerRelacion(true);
    foco = QStringLiteral("CuentaProveedor");
    return {};
}

void ArticuloForm::CampoValida(const QString& campo)
{
    errorValidacion = false;
    QString mensaje;
    // A run-time failure goes to the database object's error dialog: 4 checks
    // again, 5 goes on to the end of the check, anything else ends it
    // without its message.
    const bool seguir = core::runStep([&] { mensaje = validaCampo(campo); }, [](const core::VbError& e) {
        return db::gBaseDatos().TratamientoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("CAMPO_VALIDA"));
    });
    if (seguir && !mensaje.isEmpty()) {
        errorValidacion = true;
        ui::msgBox(mensaje, ui::Buttons::OK, ui::Icon::Critical, QString::fromUtf8(kTituloAviso));
    }
}

QString ArticuloForm::validaCampo(const QString& campo)
{
    const QString t = texto(campo);
    QString mensaje;
    if (esCampo(campo, "Codigo")) {
        buscaCodigoBarra(t);
    } else if (esCampo(campo, "Utl_P1")) {
        if (!grabando)
            recalcula(QStringLiteral("Utl_P1"), true);
    } else if (esCampo(campo, "Costo") || esCampo(campo, "Precio")) {
        mensaje = hallazgo(campo);
        const bool esCosto = esCampo(campo, "Costo");
        vb::Currency& anterior = esCosto ? costoAnterior : precioAnterior;
        // A value its check refuses moves nothing: the price keeps following
        // the cost (and the margin the price) once a sound value comes.
        if (!grabando && mensaje.isEmpty()) {
            const vb::Currency valor = importeForm(t);
            if (valor != anterior)
                recalcula(esCosto ? QStringLiteral("Costo") : QStringLiteral("Precio"), false);
            anterior = valor;
        }
    } else if (esCampo(campo, "TasaIVA")) {
        mensaje = hallazgo(campo);
    } else if (esCampo(campo, "CuentaProveedor")) {
        mensaje = hallazgo(campo);
        // An emptied supplier box names no supplier any more.
        if (t.trimmed().isEmpty())
            descProveedor = QStringLiteral("...");
    } else if (esCampo(campo, "IdUnidad") || esCampo(campo, "IdTipo") || esCampo(campo, "IdRubro")) {
        buscaCodigoTabla(campo, t);
    } else if (esCampo(campo, "CodigoArtProveedor")) {
        avisaCodigoProveedor(t);
    }
    return mensaje;
}

void ArticuloForm::buscaCodigoBarra(const QString& t)
{
    const QString barra = t.trimmed();
    if (!barra.isEmpty()) {
        const auto fila = primeraFila(QStringLiteral("SELECT TOP 1 IDARTICULO FROM V_MA_ARTICULOS with(nolock)  WHERE "
                                                     "LTRIM(RTRIM(codigobarra)) = ")
                                      + db::quoteText(barra));
        if (fila) {
            AsignarDatos(textoDe(*fila, "IDARTICULO"));
            modoAlta = false;
            modoModificacion = true;
            descargaImagenBarra();
            foco = QStringLiteral("Precio");
            return;
        }
        // A barcode no article has starts a new article: it has no code
        // yet, and no stored article is shown beside it.
        articuloMostrado_.clear();
        setTexto(QStringLiteral("IdArticulo"), QString());
        QString descripcion;
        if (!baseMaestra) {
            lblProceso = QStringLiteral("Consultando Base Maestra DESACTIVADA...");
            fondoProceso = Fondo::Amarillo;
        } else {
            // An answer that cannot be read goes to the program's error
            // dialog: 4 asks again; any other answer leaves without a
            // description.
            RespuestaArticulos r;
            core::runStep(
                [&] {
                    r = consultaServicioArticulos(app::Cfg(QStringLiteral("WSArticulos")), barra);
                    if (r.ilegible)
                        throw core::VbError(kErrorRespuestaIlegible,
                                            QStringLiteral("La respuesta del web service de articulos no se pudo leer."));
                },
                [](const core::VbError& e) {
                    return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("ObtenerDescMaestra"));
                });
            lblProceso = r.estado;
            fondoProceso = Fondo::Amarillo;
            if (r.encontrado) {
                // The codes follow the descriptions when the article is
                // saved, so a fill that is never saved writes no row.
                descripcion = r.descripcion;
                descRubro = limpiaDescripcion(r.descRubro);
                descMarca = limpiaDescripcion(r.descMarca);
                descUnidad = limpiaDescripcion(r.descUnidad);
                for (int i = 0; i < 3; ++i) {
                    setTexto(campoDeDescripcion(i), QString());
                    descripcionLeidaDe_[i].clear();
                }
                fondoProceso = Fondo::Verde;
                // The service knows the article: the product master adds
                // its reference prices only.
                ObtenerDescMaestra2025(barra, true);
            } else if (r.ilegible) {
                // Told through the error dialog: no fill after it.
            } else if (r.inalcanzable) {
                // The articles service cannot be reached: the product
                // master fills the whole window instead.
                descripcion = ObtenerDescMaestra2025(barra, false);
            } else if (r.configurado) {
                // No description from the articles service: the product
                // master fills the window, and what it found is kept.
                descripcion = ObtenerDescMaestra2025(barra, false);
                lblProceso = r.estado;
                fondoProceso = Fondo::Blanco;
            }
        }
        if (!limpiar || !descripcion.isEmpty()) {
            setTexto(QStringLiteral("Descripcion"), descripcion);
        } else {
            ++descripcionPedida_;
            ui::msgBox(QStringLiteral("El producto no existe, complete la descripcion para darlo de alta!"),
                       ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Atenciòn"));
        }
    }
    modoAlta = true;
    modoModificacion = false;
    descargaImagenBarra();
    foco = QStringLiteral("Precio");
}

// The barcode's picture from the image site: shown, and stored by the save
// as any picture the window shows. An article's own stored picture, even
// one not shown, is never replaced by it.
void ArticuloForm::descargaImagenBarra()
{
    if (!buscarImagen || !imagenMostrada.isNull() || tieneImagenGuardada())
        return;
    QString barra = texto(QStringLiteral("Codigo"));
    const QImage bajada = descargaBarra.DescargarImagen(barra, texto(QStringLiteral("IdArticulo")),
                                                        app::Cfg(QStringLiteral("RutaImagenes")).trimmed(), lblMensaje);
    setTexto(QStringLiteral("Codigo"), barra);
    if (bajada.isNull())
        return;
    imagen = bajada;
    imagenMostrada = bajada;
    setTexto(QStringLiteral("RutaImagen"), descargaBarra.archivo());
}

bool ArticuloForm::tieneImagenGuardada() const
{
    const QString ruta = pictures::archivoDeRuta(texto(QStringLiteral("RutaImagen")));
    return !ruta.isEmpty() && QFileInfo(ruta).isFile();
}

void ArticuloForm::buscaCodigoTabla(const QString& campo, const QString& t)
{
    struct Tabla { const char* campo; const char* tabla; const char* columna; int descripcion; };
    const Tabla tablas[] = {
        {"IdUnidad", "v_ta_unidad", "idunidad", 2},
        {"IdTipo", "v_ta_tipoarticulo", "idTipo", 1},
        {"IdRubro", "v_ta_rubros", "idRubro", 0},
    };
    for (const Tabla& x : tablas) {
        if (!esCampo(campo, x.campo))
            continue;
        const auto fila = primeraFila(QStringLiteral("SELECT TOP 1 * FROM ") + QString::fromLatin1(x.tabla)
                                      + QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(")
                                      + QString::fromLatin1(x.columna) + QStringLiteral(")) = ")
                                      + db::quoteText(t.trimmed()));
        QString& leidaDe = descripcionLeidaDe_[x.descripcion];
        if (fila) {
            descripcion(x.descripcion) = textoDe(*fila, "Descripcion");
            leidaDe = t.trimmed();
            formaGuardada_[claveCampo(campo)] = textoDe(*fila, QByteArray(x.columna).toUpper().constData());
        } else {
            formaGuardada_.remove(claveCampo(campo));
            // A new code: the box is there for its name. The name of the
            // code it showed before is not this code's, so it goes; a name
            // the clerk typed stays with the code.
            if (!leidaDe.isEmpty() && leidaDe != t.trimmed()) {
                descripcion(x.descripcion).clear();
                leidaDe.clear();
            }
            foco = QStringLiteral("desc:") + QString::fromLatin1(x.campo);
        }
        // A rubro may say whether its articles are weighed.
        if (esCampo(campo, "IdRubro") && fila && fila->contains(QStringLiteral("PESABLE"))) {
            const vb::Value p = fila->value(QStringLiteral("PESABLE"));
            pesable = !p.isNull() && !p.isEmpty() && (p.isBoolean() ? p.toBool() : p.toDouble() != 0.0);
        }
    }
}

void ArticuloForm::avisaCodigoProveedor(const QString& t)
{
    if (t.trimmed().isEmpty())
        return;
    const auto fila = primeraFila(
        QStringLiteral("select idarticulo from v_ma_articulos where cuentaproveedor= ")
        + db::quoteText(texto(QStringLiteral("CuentaProveedor")).trimmed()) + QStringLiteral(" and codigoartproveedor=")
        + db::quoteText(vexalon2::gUtiles().CompletaCodigo(t.trimmed(), 25)));
    if (fila && !modoModificacion)
        ui::msgBox(QStringLiteral("El Codigo Ingresado para ese proveedor ya existe!!!\r\nEs solo un aviso, puede continuar"),
                   ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Atencion"));
}

void ArticuloForm::AsignarDatos(const QString& idArticulo)
{
    // The code as stored (a numeric code may be stored without its leading
    // blanks), else in its stored form.
    const auto porCodigo = [](const QString& codigo) {
        return primeraFila(QStringLiteral("SELECT * FROM V_MA_ARTICULOS with(nolock)  WHERE IDARTICULO = ")
                           + db::quoteText(codigo));
    };
    auto fila = porCodigo(idArticulo);
    const QString completo = vexalon2::gUtiles().CompletaCodigo(idArticulo.trimmed(), 25);
    if (!fila && completo != idArticulo)
        fila = porCodigo(completo);
    if (!fila)
        return;
    articuloMostrado_ = textoDe(*fila, "IDARTICULO");
    QString clase = app::Cfg(QStringLiteral("ClasePrecioVenta")).trimmed();
    if (clase.isEmpty())
        clase = QStringLiteral("1");
    modoModificacion = true;
    for (const QString& campo : camposDeTexto())
        if (fila->contains(campo.toUpper()))
            setTexto(campo, textoDe(*fila, campo.toLatin1().constData()).trimmed());
    setTexto(QStringLiteral("Codigo"), textoDe(*fila, "CODIGOBARRA").trimmed());
    // The boxes show the article's codes trimmed; a save writes back each
    // one still shown as the article stores it.
    formaGuardada_[QStringLiteral("CODIGO")] = textoDe(*fila, "CODIGOBARRA");
    for (const char* campo : {"IDUNIDAD", "IDRUBRO", "IDTIPO", "CODIGOARTPROVEEDOR"})
        formaGuardada_[QString::fromLatin1(campo)] = textoDe(*fila, campo);
    const auto marcado = [&](const char* columna) {
        const vb::Value v = fila->value(QString::fromLatin1(columna));
        return !v.isNull() && !v.isEmpty() && (v.isBoolean() ? v.toBool() : v.toDouble() != 0.0);
    };
    exento = marcado("EXENTO");
    pesable = marcado("PESABLE");
    lblProceso = QStringLiteral("EL PRODUCTO YA EXISTE EN LA BASE DE DATOS");
    codArtNuevo = texto(QStringLiteral("IdArticulo"));

    // The sale price of the configured list; the list code in its stored form.
    pIdLista = app::Cfg(QStringLiteral("Brel_ListaPR"));
    if (!pIdLista.isEmpty()) {
        const auto precio = primeraFila(
            QStringLiteral("select precio") + clase + QStringLiteral(" from v_ma_precios where tipolista = 'V' and idlista = ")
            + db::quoteText(vexalon2::gUtiles().CompletaCodigo(pIdLista, 4)) + QStringLiteral(" and idarticulo = ")
            + db::quoteText(articuloMostrado_));
        if (precio && !precio->isEmpty())
            setTexto(QStringLiteral("Precio"), precio->first().text());
    } else {
        setTexto(QStringLiteral("Precio"), textoDe(*fila, (QStringLiteral("PRECIO") + clase).toLatin1().constData()));
    }
    const vb::Currency tasa = importeForm(texto(QStringLiteral("TasaIVA")));
    tasaIvaDefecto = tasa.isZero() ? importeForm(app::Cfg(QStringLiteral("PIVA"))) : tasa;
    setTexto(QStringLiteral("TasaIVA"), tasaIvaDefecto.toLocaleString(vb::locale()));
    precioAnterior = importeForm(texto(QStringLiteral("Precio")));
    costoAnterior = importeForm(texto(QStringLiteral("Costo")));
    recalcula(QStringLiteral("Precio"), false);

    // Its picture, then the descriptions of its rubro, brand, unit and
    // supplier, then the reference prices of the product master.
    cargaImagenGuardada(articuloMostrado_, textoDe(*fila, "RUTAIMAGEN"));
    VerRelacion();
    ObtenerDescMaestra2025(textoDe(*fila, "CODIGOBARRA").trimmed(), true);
}

bool ArticuloForm::imagenDeOtroArticulo(const QString& archivo, const QString& codigo) const
{
    // The query only narrows the rows: each path is compared as the file
    // it names.
    const QString propio = QFileInfo(archivo).canonicalFilePath();
    QString patron = QFileInfo(archivo).fileName();
    patron.replace(QLatin1Char('['), QLatin1Char('_')).replace(QLatin1Char(']'), QLatin1Char('_'));
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT RUTAIMAGEN FROM V_MA_ARTICULOS with(nolock)  WHERE IDARTICULO <> ")
                            + db::quoteText(codigo) + QStringLiteral(" AND RUTAIMAGEN LIKE ")
                            + db::quoteText(QStringLiteral("%") + patron),
                        rs);
    if (rs.State() != ado::adStateOpen)
        return true;   // unknown: not shown as this article's
    bool ajeno = false;
    for (; !ajeno && !rs.Eof(); rs.MoveNext())
        ajeno = QFileInfo(pictures::archivoDeRuta(rs.Fields(0).Value().text())).canonicalFilePath() == propio;
    base.CierraRecordset(rs);
    return ajeno;
}

void ArticuloForm::cargaImagenGuardada(const QString& codigo, const QString& rutaGuardada)
{
    imagenGuardadaMostrada_ = false;
    // The folder the save stores pictures in, the default one included.
    const QString carpeta = pictures::carpetaAbsoluta(app::Cfg(QStringLiteral("RutaImagenes")));
    const QString nombre = pictures::stemFor(codigo, 0);
    if (nombre.isEmpty()) {
        imagen = QImage();
        imagenMostrada = QImage();
        return;
    }
    const auto existe = [](const QString& ruta) { return QFileInfo(ruta).isFile(); };
    const auto muestra = [this](const QString& ruta, bool enLaRuta) {
        AsignarFoto(ruta);
        if (enLaRuta)
            setTexto(QStringLiteral("RutaImagen"), ruta);
        imagenGuardadaMostrada_ = !imagen.isNull();
    };
    const QString guardada = rutaGuardada.trimmed();
    if (!guardada.isEmpty()) {
        const QString miniaturas = QDir(carpeta).filePath(QStringLiteral("thumbs4"));
        for (const char* ext : {".bmp", ".jpg"}) {
            const QString ruta = QDir(miniaturas).filePath(nombre + QLatin1String(ext));
            if (existe(ruta))
                return muestra(ruta, false);
        }
    } else {
        imagen = QImage();
    }
    // The picture under the article's own name, and else the file its row
    // names, whatever its name (stored before codes had names of their own,
    // or by another program): never one another article's row names, which
    // a save would then store as this article's.
    for (const char* ext : {".bmp", ".jpg"}) {
        const QString ruta = QDir(carpeta).filePath(nombre + QLatin1String(ext));
        if (existe(ruta) && !imagenDeOtroArticulo(ruta, codigo))
            return muestra(ruta, true);
    }
    // A file of any kind may be named there: only a picture is shown, and
    // nothing is said of one that is none, at every load.
    const QString archivo = pictures::archivoDeRuta(guardada);
    if (existe(archivo) && QImageReader(archivo).canRead() && !imagenDeOtroArticulo(archivo, codigo))
        return muestra(archivo, true);
    imagen = QImage();
    imagenMostrada = QImage();
}

QString ArticuloForm::comoGuardado(const QString& campo) const
{
    const QString mostrado = texto(campo).trimmed();
    const QString guardado = formaGuardada_.value(claveCampo(campo));
    return !mostrado.isEmpty() && guardado.trimmed() == mostrado ? guardado : mostrado;
}

DatosArticulo ArticuloForm::datos() const
{
    DatosArticulo d;
    d.idArticulo = texto(QStringLiteral("IdArticulo"));
    d.codigoBarra = texto(QStringLiteral("Codigo"));
    d.descripcion = texto(QStringLiteral("Descripcion"));
    d.precio = texto(QStringLiteral("Precio"));
    d.costo = texto(QStringLiteral("Costo"));
    d.tasaIva = texto(QStringLiteral("TasaIVA"));
    d.idUnidad = texto(QStringLiteral("IdUnidad"));
    d.idRubro = texto(QStringLiteral("IdRubro"));
    d.idTipo = texto(QStringLiteral("IdTipo"));
    // A name read for another code than the one shown describes nothing the
    // save writes: the code shown is taken as if its name were blank.
    d.descRubro = descripcionEsDelCodigo(0) ? descRubro : QString();
    d.descTipo = descripcionEsDelCodigo(1) ? descMarca : QString();
    d.descUnidad = descripcionEsDelCodigo(2) ? descUnidad : QString();
    d.cuentaProveedor = comoGuardado(QStringLiteral("CuentaProveedor"));
    for (const char* campo : {"IDUNIDAD", "IDRUBRO", "IDTIPO", "CODIGO", "CODIGOARTPROVEEDOR"})
        if (formaGuardada_.contains(QString::fromLatin1(campo)))
            d.formasGuardadas.insert(QString::fromLatin1(campo), formaGuardada_.value(QString::fromLatin1(campo)));
    d.codigoArtProveedor = texto(QStringLiteral("CodigoArtProveedor"));
    d.rutaImagen = texto(QStringLiteral("RutaImagen"));
    d.exento = exento;
    d.pesable = pesable;
    d.conImagen = !imagen.isNull();
    d.quitaImagen = imagenGuardadaMostrada_ && imagen.isNull() && d.rutaImagen.trimmed().isEmpty();
    d.articuloMostrado = articuloMostrado_;
    return d;
}

bool ArticuloForm::CmdAlta()
{
    pAceptar = true;
    // Only while the save runs: a save refused, or one with nothing to
    // write, leaves the price following the cost again.
    grabando = true;
    const auto finGrabacion = qScopeGuard([this] { grabando = false; });
    errorValidacion = false;
    if (texto(QStringLiteral("Descripcion")).trimmed().isEmpty()) {
        // Nothing to write: the caller gets the barcode last looked up.
        codArtNuevo = barraMaestra.trimmed();
        return !desdeConsulta;
    }
    // Every check again: a value that failed its check is never saved.
    for (const char* campo : {"TasaIVA", "Costo", "Precio", "CuentaProveedor"}) {
        const QString mensaje = hallazgo(QString::fromLatin1(campo));
        if (!mensaje.isEmpty()) {
            errorValidacion = true;
            foco = QString::fromLatin1(campo);
            ui::msgBox(mensaje, ui::Buttons::OK, ui::Icon::Critical, QString::fromUtf8(kTituloAviso));
            return false;
        }
    }
    DatosArticulo d = datos();
    const ResultadoGrabacion r = GrabaArticulo(d, leeReglasGrabacion(programaCompras), [this](const QString& t) {
        lblProceso = t;
        if (alAvisar)
            alAvisar();
    });
    if (r.resultado == Grabacion::Rechazado) {
        // Nothing was written: the window stays open with the typed values
        // for another try.
        errorValidacion = true;
        return false;
    }
    codArtNuevo = r.codigo;
    modoAlta = r.resultado == Grabacion::Creado;
    modoModificacion = !modoAlta;
    Inicializa();
    lblProceso = QStringLiteral("Se ha grabado correctamente el articulo ") + codArtNuevo;
    codArtNuevo = barraMaestra.trimmed();
    return !desdeConsulta;
}

} // namespace articles::alta
