#pragma once
// The article window's logic, without a display: its fields by data field,
// its options and state, the reset, the check of each field after entry,
// the loading of an existing article and the save command. The Qt window
// (frmartalta.h) binds its controls to one of these and stays thin.
//
// Dialogs go through the UI port. Focus requests are left in `foco` (the
// data field that should get the focus next) for the window to act on.
#include "articles/artalta_grabacion.h"
#include "platform/vb/currency.h"

#include <QMap>
#include <QString>
#include <QStringList>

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
    bool exento = false;    // "Exento de IVA"
    bool pesable = false;   // "Producto para Balanza"
    bool conImagen = false; // the window shows a picture

    // Options.
    bool limpiar = true;           // "&Mantener valores al grabar" (keeps the values when checked)
    bool ordenDescripcionPrecio = false;
    bool controlPrecios = false;
    bool baseMaestra = false;      // "Buscar en Base Maestra": ask the articles service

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
    QString lblLista;
    QString foco;

    // Resets the window for the next article (keeping the typed values when
    // `limpiar` is checked, all but the code).
    void Inicializa();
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

private:
    // The blocking check of one field: the message, empty when it passes.
    QString hallazgo(const QString& campo);
    void recalcula(const QString& campo, bool desdeUtilidad);
    void buscaCodigoBarra(const QString& t);
    void buscaCodigoTabla(const QString& campo, const QString& t);
    QString buscaCuenta(const QString& t);
    void avisaCodigoProveedor(const QString& t);
    DatosArticulo datos() const;

    QMap<QString, QString> textos_;   // keyed by upper-case data field
    QString barraConsultada_;
};

} // namespace articles::alta
