#pragma once
// The article window's logic, without a display: its fields by data field,
// its options and state, the reset, the check of each field after entry,
// the loading of an existing article, the save command, the fill from the
// product-master service, the picture commands and the lookup (F5). The
// picture and the reference prices are held here as data; the Qt window
// (frmartalta.h) binds its controls to one of these and stays thin.
//
// Dialogs go through the UI port. Focus requests are left in `foco` (the
// data field that should get the focus next) for the window to act on.
#include "articles/artalta_grabacion.h"
#include "articles/barcodepicture.h"
#include "articles/productmaster.h"
#include "platform/vb/currency.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace articles::alta {

class ArticuloForm {
public:
    ArticuloForm();

    // The text boxes' data fields, in the window's index order.
    static const QStringList& camposDeTexto();
    // A text box by data field (case ignored); unknown fields read empty.
    QString texto(const QString& campo) const;
    void setTexto(const QString& campo, const QString& valor);
    // The rubro, brand and unit description boxes.
    QString descRubro, descMarca, descUnidad;
    // The description boxes as the clerk left them: a text that changed is
    // the clerk's own, and goes with the code its box shows.
    void tomaDescripciones(const QString& rubro, const QString& marca, const QString& unidad);
    bool exento = false;    // "Exento de IVA"
    bool pesable = false;   // "Producto para Balanza"
    // The two picture controls. `imagen` is the hidden image "imglogo": the
    // picture loaded from the picture path, the one a save stores (null:
    // none), with its tool tip naming the file. `imagenMostrada` is the
    // picture box "PicLogo": what the clerk sees. They differ after a file
    // that is no picture (the box keeps what it showed, nothing is stored).
    QImage imagen;
    QString imagenTooltip;
    QImage imagenMostrada;
    // The supplier's name shown beside the account ("..." when no account).
    QString descProveedor = QStringLiteral("...");

    // Options.
    bool limpiar = true;           // "&Mantener valores al grabar" (keeps the values when checked)
    bool ordenDescripcionPrecio = false;
    bool controlPrecios = false;
    bool baseMaestra = false;      // "Buscar en Base Maestra": ask the articles service
    bool buscarImagen = false;     // "Descargar imagen ": fetch a picture for a barcode without one

    // Public variables of the window.
    bool desdeConsulta = false;
    bool pAceptar = false;
    QString codArtNuevo;
    QString pIdLista;
    bool programaCompras = false;

    // State.
    bool modoAlta = false;
    bool modoModificacion = false;
    bool errorValidacion = false;
    bool grabando = false;
    bool maestroConIva = false;
    bool modoRetail = false;
    vb::Currency precioAnterior, costoAnterior, tasaIvaDefecto;
    QString lblProceso;
    enum class Fondo { Blanco, Amarillo, Verde };
    Fondo fondoProceso = Fondo::Blanco;
    QString lblMensaje = QStringLiteral("...");   // the picture download's messages
    // The barcode's picture download ("Descargar imagen "); its file waits
    // with it until the next download, for a save to store the picture.
    BarcodePictureDownload descargaBarra;
    // The data field that last had the focus (the lookup's field).
    QString campoConFoco = QStringLiteral("IdArticulo");
    // The product-master service, its last reference prices (the rows of
    // the list), the best offer among them (-1: none) and the barcode last
    // asked for.
    ProductMasterClient maestra;
    std::vector<PrecioReferencia> referencias;
    int mejorReferencia = -1;
    QString barraMaestra;
    // Commerce icons fetched for the reference list, by commerce.
    QMap<QString, QImage> iconosComercio;
    // Called when the status line must show before a wait (the window
    // repaints it).
    std::function<void()> alAvisar;
    QString lblLista;
    QString foco;

    // Resets the window for the next article (keeping the typed values when
    // `limpiar` is checked, all but the code).
    void Inicializa();
    // How many resets the window has had: a command that resets it leaves
    // its boxes as a window just opened has them.
    int reinicios() const { return reinicios_; }
    // How many times a barcode's check told the clerk to describe the new
    // article ("El producto no existe, ...").
    int descripcionPedida() const { return descripcionPedida_; }
    // The code passed in by the caller, trimmed, into the barcode box.
    void PonerCodigo();
    // Checks one field after entry and does what the entry implies.
    void CampoValida(const QString& campo);
    // Loads the stored article into the window.
    void AsignarDatos(const QString& idArticulo);
    // The save command. True when the window should close.
    bool CmdAlta();
    // The cancel command.
    void CmdCancelar() { pAceptar = false; }

    // Fills the window from the product-master service: with llenarlist
    // false a reset and the description, brand, unit and picture; always the
    // reference prices. Gives the description shown after a full fill.
    QString ObtenerDescMaestra2025(const QString& codigo, bool llenarlist);
    // The icon file of a commerce: present, or downloaded now.
    bool TryGetFavIconCommerce(const QString& commerce, const QString& iconFile);

    // Picture commands.
    void AsignarFoto(const QString& ruta);
    void CmdBuscar1();                         // "Buscar": a picture file chosen
    // "PEGAR": the clipboard's picture, saved as TMP_<code>.jpg in the
    // picture folder; `portapapeles` is asked again when a step is retried.
    void CmdPegar(const std::function<QImage()>& portapapeles);
    // The file "PEGAR" writes for the article code shown.
    QString archivoPegado() const;
    void CmdQuitar1();                         // "Quitar"
    void CmdGoogle();                          // "Google": a web search of the description
    // Double click on the reference list: opens the offer of row `fila`
    // (0-based; -1 when no row is selected).
    void AbreOferta(int fila);
    // The web search page; the search text follows it.
    QString paginaBusqueda = QStringLiteral("https://www.google.com/search?q=");

    // F5: the lookup of the field that last had the focus. A chosen article
    // is loaded; any other chosen code is put in the field, and the field
    // to run the advance key in (check and move on) is returned.
    QString Consultar();
    // The descriptions of the codes shown: rubro, brand, unit and supplier
    // (only the supplier's with soloProveedor).
    void VerRelacion(bool soloProveedor = false);

private:
    // The blocking check of one field: the message, empty when it passes.
    QString hallazgo(const QString& campo);
    // What CampoValida does for one field; the blocking message it found.
    QString validaCampo(const QString& campo);
    void recalcula(const QString& campo, bool desdeUtilidad);
    void buscaCodigoBarra(const QString& t);
    void buscaCodigoTabla(const QString& campo, const QString& t);
    QString buscaCuenta(const QString& t);
    void cargaImagenGuardada(const QString& codigo, const QString& rutaGuardada);
    void descargaImagenBarra();
    // The picture path names a stored file (the article's picture, shown or
    // not): no picture of a service or site takes its place by itself.
    bool tieneImagenGuardada() const;
    void fallaMaestra();
    // The product's picture for `codigo`, fetched or found in its cache;
    // shown and put in the picture path only when `muestra`.
    void imagenDeMaestra(const QString& codigo, const QString& cache, bool muestra);
    void iconosDeComercios();
    void eligeMejorReferencia();
    void avisaCodigoProveedor(const QString& t);
    DatosArticulo datos() const;
    // The rubro, brand and unit description boxes by index (0, 1, 2), with
    // the data field of their code box.
    QString& descripcion(int i);
    static QString campoDeDescripcion(int i);
    // A description box's text goes with its code box's code unless it is
    // the stored name of another code.
    bool descripcionEsDelCodigo(int i) const;

    QMap<QString, QString> textos_;   // keyed by upper-case data field
    // The code whose stored row each description box shows (rubro, brand,
    // unit); empty when the clerk or a service wrote the text. A code
    // retyped later leaves a name read for another code, which the save
    // must never write over the code shown.
    QString descripcionLeidaDe_[3];
    // The codes the boxes show trimmed, as stored (keyed by upper-case data
    // field): read from the article shown, or the row the last check of the
    // box found (the supplier account, the rubro, brand and unit). While a
    // box shows its code, the save writes it as stored: a code stored
    // without its blanks is never rewritten right-aligned, nor a row added
    // for it.
    QMap<QString, QString> formaGuardada_;
    // The code as stored of a box, while the box shows it; else its text.
    QString comoGuardado(const QString& campo) const;
    // The article shown showed a picture of its own (stored for it): one
    // the clerk removes goes with its files when the article is saved.
    bool imagenGuardadaMostrada_ = false;
    // Whether a picture file belongs to another article than the one stored
    // as `codigo`: another article's row names it as its picture.
    bool imagenDeOtroArticulo(const QString& archivo, const QString& codigo) const;
    // The stored article the window shows, its code as stored: loaded and
    // not reset since, nor replaced by a new barcode. Empty for a new one.
    QString articuloMostrado_;
    int reinicios_ = 0;
    int descripcionPedida_ = 0;
};

} // namespace articles::alta
