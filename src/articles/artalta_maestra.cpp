// The article window's fill from the product-master service and its picture
// commands: the picture shown, chosen, pasted, removed, searched on the web,
// and the reference offers opened.
#include "articles/artalta_form.h"

#include "app/settings.h"
#include "articles/pictures.h"
#include "db/errordialogs.h"
#include "platform/companion/dialogoarchivo.h"
#include "platform/companion/entorno.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/core/steps.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"
#include "platform/vb/filewriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <vector>

namespace articles::alta {

namespace {

// The service's picture name as the window stores it: up to its first dot,
// then ".jpg" (x.png -> x.jpg, a.b.c -> a.jpg, "" -> .jpg).
QString nombreImagenMaestra(const QString& nombre)
{
    const qsizetype punto = nombre.indexOf(QLatin1Char('.'));
    return (punto < 0 ? nombre : nombre.left(punto)) + QStringLiteral(".jpg");
}

// Error numbers of the picture steps, as the platform's picture services
// raise them.
constexpr long kErrorAccesoArchivo = 75;    // path or file access error
constexpr long kErrorValorPropiedad = 380;  // invalid property value (no picture)
constexpr long kErrorImagenInvalida = 481;  // invalid picture

// An answer without prices leaves one empty entry behind: no row for it.
bool esPrecioVacio(const PrecioReferencia& p)
{
    return p.commerce.isEmpty() && !p.priceDate.isValid() && p.url.isEmpty() && p.currentPrice.isZero();
}

} // namespace

QString ArticuloForm::ObtenerDescMaestra2025(const QString& codigo, bool llenarlist)
{
    bool hallado = false;
    QString cache;
    // Each step runs under the fill's error trap: 4 runs it again, 5 goes on
    // with the next, anything else leaves with an empty result and the
    // window as far as the steps got.
    const std::vector<core::Step> pasos = {
        [&] {
            if (!llenarlist) {
                Inicializa();
                setTexto(QStringLiteral("Codigo"), codigo);
            }
            barraMaestra = codigo;
        },
        [&] { maestra.configureFromSettings(); },
        [&] {
            referencias.clear();
            mejorReferencia = -1;
            iconosComercio.clear();
            maestra.pDescription.clear();
            maestra.pDescriptionBrand.clear();
            maestra.pDescriptionUnitOfMeasurement.clear();
            maestra.pImageLinkToDownload.clear();
            maestra.pImageName.clear();
            lblProceso = QStringLiteral("Consultando Base Maestra...");
            fondoProceso = Fondo::Amarillo;
            if (alAvisar)
                alAvisar();   // the status shows while the request waits
        },
        [&] { hallado = maestra.GetProductInfo(codigo); },
        [&] {
            if (!hallado || llenarlist)
                return;
            setTexto(QStringLiteral("Descripcion"), maestra.Description.toUpper());
            descMarca = maestra.DescriptionBrand.toUpper();
            descUnidad = maestra.DescriptionUnitOfMeasurement.toUpper();
            maestra.pDescription = texto(QStringLiteral("Descripcion"));
            maestra.pDescriptionBrand = descMarca;
            maestra.pDescriptionUnitOfMeasurement = descUnidad;
            maestra.pImageLinkToDownload = maestra.ImageLinkToDownload;
            maestra.pImageName = maestra.ImageName;
            maestra.ImageName = nombreImagenMaestra(maestra.ImageName);
            const QString carpeta = app::Cfg(QStringLiteral("PRODUCTINFO_CACHE_IMAGE_DIRECTORY")).trimmed();
            if (!carpeta.isEmpty() && QFileInfo::exists(carpeta))
                cache = carpeta;
        },
        [&] {
            // A refresh of a loaded article keeps the picture the window
            // shows, and a stored one it does not show: only a clerk's
            // choice replaces an article's own picture.
            if (hallado && baseMaestra)
                imagenDeMaestra(codigo, cache, !llenarlist || (imagen.isNull() && !tieneImagenGuardada()));
        },
        [&] {
            if (hallado)
                iconosDeComercios();
        },
        [&] {
            if (hallado)
                eligeMejorReferencia();
            else
                lblProceso = QStringLiteral("No se ha podido consultar el EAN en el webservice, ha ocurrido el "
                                            "siguiente error: \r\n\r\n")
                    + maestra.ErrMessage;
        },
    };
    const auto alFallar = [](const core::VbError& e) {
        return vexalon2::gUtiles().MuestraError(e, QStringLiteral("ObtenerDescMaestra2025"));
    };
    if (core::runSteps(pasos, alFallar) != core::StepsOutcome::Completed || !hallado)
        return {};
    return maestra.pDescription;
}

// The product's picture: from the cache folder when one is set and exists,
// else the temporary folder, in a folder of the barcode's own, so that a
// name the service gives two products never hands one's picture to the
// other; asked for only when no file of its name is there. A file that is no
// picture is passed over (the box redraws what the hidden picture held); one
// that cannot be read is an error of the fill.
void ArticuloForm::imagenDeMaestra(const QString& codigo, const QString& cache, bool muestra)
{
    QString carpeta = cache;
    if (carpeta.isEmpty()) {
        carpeta = pictures::CarpetaTemporal();
        if (!QFileInfo(carpeta).isDir())
            throw core::VbError(core::err::PathNotFound, QStringLiteral("No se pudo crear la carpeta ") + carpeta);
    }
    if (codigo.isEmpty())
        return;   // nothing to keep it under
    carpeta = QDir(carpeta).filePath(pictures::nombreDeArchivo(codigo));
    if (!QDir().mkpath(carpeta))
        throw core::VbError(core::err::PathNotFound, QStringLiteral("No se pudo crear la carpeta ") + carpeta);
    // The name comes from the service: it is kept a plain file name inside
    // the barcode's folder.
    QString archivo = fileInFolder(carpeta, maestra.ImageName);
    if (!QFileInfo(archivo).isFile()
        && !maestra.DownloadProductImage(codigo, archivo, maestra.ErrMessage, QStringLiteral("JPG")))
        archivo.clear();
    if (archivo.isEmpty() || !muestra)
        return;
    QFile leible(archivo);
    if (!leible.open(QIODevice::ReadOnly))
        throw core::VbError(kErrorAccesoArchivo, QStringLiteral("No se pudo leer el archivo ") + archivo);
    leible.close();
    const QImage leida = pictures::loadPicture(archivo);
    if (!leida.isNull())
        imagen = leida;
    setTexto(QStringLiteral("RutaImagen"), archivo);
    if (!imagen.isNull())
        imagenMostrada = imagen;
}

// The commerces' icons, fetched once into the temporary folder.
void ArticuloForm::iconosDeComercios()
{
    for (const PrecioReferencia& p : maestra.prices())
        if (!esPrecioVacio(p))
            referencias.push_back(p);
    QSet<QString> pedidos;
    for (const PrecioReferencia& p : referencias) {
        if (pedidos.contains(p.commerce))
            continue;   // a commerce with two prices has one icon
        pedidos.insert(p.commerce);
        const QString icono = fileInFolder(pictures::CarpetaTemporal(), p.commerce + QStringLiteral("fav-icon.ico"));
        if (TryGetFavIconCommerce(p.commerce, icono)) {
            const QImage leida = pictures::loadPicture(icono);
            if (!leida.isNull())
                iconosComercio.insert(p.commerce, leida);
        }
    }
}

// Today's best offer: dated today or later, in stock and available; a
// strictly lower price replaces it, a zero best counts as none.
void ArticuloForm::eligeMejorReferencia()
{
    const QDate hoy = QDate::currentDate();
    vb::Currency mejor;
    for (size_t i = 0; i < referencias.size(); ++i) {
        const PrecioReferencia& p = referencias[i];
        const qint64 dias = hoy.daysTo(p.priceDate);
        if (dias >= 0 && (mejor.isZero() || p.currentPrice < mejor) && p.availableQuantity > 0 && p.isAvailable) {
            mejor = p.currentPrice;
            mejorReferencia = int(i);
        }
    }
}

bool ArticuloForm::TryGetFavIconCommerce(const QString& commerce, const QString& iconFile)
{
    if (QFileInfo(iconFile).isFile())
        return true;
    QString error;
    return maestra.DownloadCommerceFavIcon(commerce, iconFile, error, QStringLiteral("ICO"));
}

void ArticuloForm::AsignarFoto(const QString& ruta)
{
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) {
        imagenTooltip = QStringLiteral("No existe el archivo...");
        imagen = QImage();
        imagenMostrada = QImage();
        return;
    }
    QString motivo;
    const QImage leida = pictures::loadPicture(ruta, &motivo);
    if (leida.isNull()) {
        // The box keeps what it showed; nothing is left to store.
        ui::msgBox(motivo.isEmpty() ? QStringLiteral("El archivo no es una imagen.") : motivo, ui::Buttons::OK,
                   ui::Icon::Critical, QStringLiteral("Aviso al operador!!!"));
        imagen = QImage();
        return;
    }
    imagen = leida;
    imagenMostrada = leida;
    imagenTooltip = ruta;
}

void ArticuloForm::CmdBuscar1()
{
    vexalon2::DialogoArchivo dialogo;
    dialogo.FiltroArchivos = QStringLiteral("Archivos de Imagenes|*.Bmp;*.Wmf;*.Jpg;*.Gif;*.ico");
    dialogo.TituloDialogo = QStringLiteral("Buscar Archivos");
    dialogo.IndiceFiltro = 1;
    dialogo.CancelaConError = true;
    try {
        dialogo.MuestraAbrir();
    } catch (const core::VbError&) {
        return;   // cancelled
    }
    const QString nombre = dialogo.NombreArchivo;
    if (nombre.isEmpty())
        return;
    setTexto(QStringLiteral("RutaImagen"), nombre.trimmed());
    AsignarFoto(nombre);
}

QString ArticuloForm::archivoPegado() const
{
    // TMP_<code>.jpg in the picture folder under the program folder; the
    // code and the folder setting cannot lead the file out of it.
    const QString carpeta = pictures::carpetaTemporalesImagen(app::Cfg(QStringLiteral("RutaImagenes")));
    const QString codigo = texto(QStringLiteral("IdArticulo")).trimmed();
    return QDir(carpeta).filePath(QStringLiteral("TMP_")
                                  + pictures::nombreDeArchivo(pictures::NombreArchivoImagen(codigo))
                                  + QStringLiteral(".jpg"));
}

void ArticuloForm::CmdPegar(const std::function<QImage()>& portapapeles)
{
    QString archivo;
    // Each step under the command's error trap (4 again, 5 next, else
    // leave); what the steps before a failure did stays done.
    const std::vector<core::Step> pasos = {
        [&] { imagen = portapapeles(); },
        [&] { archivo = archivoPegado(); },
        [&] {
            if (imagen.isNull())
                throw core::VbError(kErrorValorPropiedad, QStringLiteral("El portapapeles no contiene una imagen."));
            const QString carpeta = QFileInfo(archivo).absolutePath();
            if (!QDir().mkpath(carpeta))
                throw core::VbError(core::err::PathNotFound, QStringLiteral("No se pudo crear la carpeta ") + carpeta);
            vb::FileWriter salida(archivo);
            if (!imagen.save(salida.device(), "JPG") || !salida.commit())
                throw core::VbError(kErrorAccesoArchivo, QStringLiteral("No se pudo guardar la imagen en ") + archivo);
        },
        [&] { setTexto(QStringLiteral("RutaImagen"), archivo); },
        [&] {
            const QImage leida = pictures::loadPicture(archivo);
            if (leida.isNull())
                throw core::VbError(kErrorImagenInvalida, QStringLiteral("No se pudo leer la imagen de ") + archivo);
            imagen = leida;
        },
        [&] {
            if (!imagen.isNull())
                imagenMostrada = imagen;
        },
    };
    core::runSteps(pasos, [](const core::VbError& e) {
        return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("CmdPegar_Click"));
    });
}

void ArticuloForm::CmdQuitar1()
{
    imagen = QImage();
    imagenMostrada = QImage();
    setTexto(QStringLiteral("RutaImagen"), QString());
}

void ArticuloForm::CmdGoogle()
{
    // Every blank becomes "+"; the rest is escaped so that the description
    // stays a search text and cannot change the address.
    const QStringList palabras = texto(QStringLiteral("Descripcion")).trimmed().split(QLatin1Char(' '));
    QStringList escapadas;
    for (const QString& p : palabras)
        escapadas << URLEncode(p, false);
    vexalon2::gEntorno().EjecutaShell(0, QStringLiteral("open"), paginaBusqueda + escapadas.join(QLatin1Char('+')),
                                      QString(), QString(), 0);
}

void ArticuloForm::AbreOferta(int fila)
{
    if (fila < 0 || size_t(fila) >= referencias.size()) {
        ui::msgBox(QStringLiteral("Debe seleccionar un item para abrir. Verifiquelo y vuelva a intentarlo"),
                   ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador"));
        return;
    }
    // The address comes from the service: only a web page is opened, never
    // a file or a program.
    const QString url = referencias[size_t(fila)].url.trimmed();
    if (!url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        && !url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        return;
    vexalon2::gEntorno().EjecutaShell(0, QStringLiteral("open"), url, QString(), QString(), 0);
}

} // namespace articles::alta
