// The serial, lot and size entry: layout, cell checks, key moves and the
// acceptance of both modes. The query mode's stock rows are filled in
// lotes_existencias.cpp.
#include "documents/lotes_series.h"

#include "app/settings.h"
#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "platform/companion/globales.h"
#include "platform/core/steps.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

#include <algorithm>
#include <cmath>

namespace documents {

namespace {

constexpr int kLsLote = 0, kLsSerie = 1, kLsStock = 2, kLsCantidad = 3;
// One entry row per unit. A row count beyond what the grid can hold in
// memory fails like any other step of the load (the grid keeps its header
// only); every count below it gets its rows.
constexpr double kMaxFilasEntrada = 2000000;

const QChar kLsSeparadorItem = QChar(0xFF);

// A step of the load that fails is left at that point without a message.
void pasoCargaLotes(const std::function<void()>& paso) {
    try {
        paso();
    } catch (const core::VbError&) {
    }
}

void avisoLotesSeries(const QString& texto) {
    ui::msgBox(texto, ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al Operador"));
}

} // namespace

CargaLotesSeries::CargaLotesSeries() : editor_(grilla_, reglasEditor()) {
    anchoLetras = [](int letras) { return letras * 100; };
    serieConCantidad_ =
        app::Cfg(QStringLiteral("ART_FormatoSerieAsterisco")).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

EditorCeldas::Reglas CargaLotesSeries::reglasEditor() {
    EditorCeldas::Reglas r;
    // Query mode: only the quantity taken; entry mode: the value column
    // (column 0 is hidden).
    r.editable = [this](int col) { return EsConsultaDeSerieLote ? col == kLsCantidad : col >= 1; };
    r.propiedades = [this](EditorCeldas& e, int col) {
        e.setMaxLength(25);
        if (EsConsultaDeSerieLote && (col == kLsStock || col == kLsCantidad)) {
            e.setDataField(QStringLiteral("Cantidad"));
            e.setMaxLength(0);
        }
    };
    r.valida = [this](QString& v, int fila, int) { return CampoValida(v, fila); };
    r.enter = [this] { enter(); };
    // Down stays in the column the user types in.
    r.columnaAlBajar = [this] { return EsConsultaDeSerieLote ? kLsCantidad : 1; };
    return r;
}

ClsCmnCptes& CargaLotesSeries::listas() {
    if (!listas_)
        listas_ = std::make_unique<ClsCmnCptes>();
    return *listas_;
}

void CargaLotesSeries::CargaDatos() {
    aceptado_ = false;
    pasoCargaLotes([&] { EsSerieYLote = EsSerie && EsLote; });
    pasoCargaLotes([&] {
        const QString dep = QStringLiteral(" (Deposito: ") + Deposito + QLatin1Char(')');
        if (EsTalle) {
            caption_ = QStringLiteral("Talles, Colores, Sexo") + dep;
            // A size article with serials and lots is handled as one with
            // serials only.
            if (EsSerieYLote) {
                EsSerieYLote = false;
                EsLote = false;
            }
        } else if (EsSerieYLote) {
            caption_ = QStringLiteral("Números de Lote y Serie") + dep;
        } else if (EsSerie) {
            caption_ = QStringLiteral("Números de Serie") + dep;
        } else if (EsLote) {
            caption_ = QStringLiteral("Números de Lote") + dep;
        }
    });
    pasoCargaLotes([&] { lblArticulo = tipoTitulo(ArticuloDescripcion); });
    pasoCargaLotes([&] { InicializaGrid(); });
    pasoCargaLotes([&] { VerificaAnteriores(); });
    pasoCargaLotes([&] { VerificaExistenciasEnGrilla(); });
    pasoCargaLotes([&] { AjustaAnchoColumnas(); });
    pasoCargaLotes([&] {
        if (grilla_.Rows() > 1) {
            grilla_.setRow(1);
            grilla_.setCol(EsConsultaDeSerieLote ? kLsCantidad : 1);
        }
    });
}

void CargaLotesSeries::InicializaGrid() {
    editor_.descarta();
    grilla_.Clear();
    if (EsConsultaDeSerieLote) {
        grilla_.setRows(1);
        grilla_.setCols(4);
        grilla_.setFixedRows(1);
        grilla_.setFixedCols(2);
        grilla_.setTextMatrix(0, kLsLote, EsTalle ? QStringLiteral("TALLE-COLOR-SEXO") : QStringLiteral("LOTE"));
        grilla_.setTextMatrix(0, kLsSerie, QStringLiteral("SERIE"));
        grilla_.setTextMatrix(0, kLsStock, QStringLiteral("CANT. STOCK"));
        grilla_.setTextMatrix(0, kLsCantidad, QStringLiteral("CANT. "));
        grilla_.setColAlignment(kLsLote, ctl::flexAlignCenterTop);
        grilla_.setColAlignment(kLsSerie, ctl::flexAlignCenterTop);
        return;
    }
    grilla_.setCols(2);
    grilla_.setFixedCols(1);
    const double filas = std::nearbyint(Cantidad + 1);
    if (!(filas <= kMaxFilasEntrada))
        throw core::VbError(core::err::OutOfMemory, QStringLiteral("Memoria insuficiente"));
    grilla_.setRows(std::max(1, int(filas)));
    grilla_.setFixedRows(1);
    if (EsSerie)
        grilla_.setTextMatrix(0, 1, QStringLiteral("Número de Serie"));
    grilla_.setColWidth(0, 0);
}

void CargaLotesSeries::VerificaAnteriores() {
    if (EsConsultaDeSerieLote) {
        VerificaAnterioresConsulta();
        return;
    }
    // Every kind of article keeps its values in column 1, so what the
    // acceptance handed back comes back: serials with lots in the serial
    // list, the others in whichever list they were given.
    const QString lista = EsSerieYLote ? SeriesAnteriores : SeriesAnteriores + LotesAnteriores;
    if (vexalon2::gUtiles().QuitaCaracteres(lista, QStringLiteral("|")).trimmed().isEmpty())
        return;
    QString resto = lista.trimmed();
    for (int i = 0; i < 2 && resto.startsWith(QLatin1Char('|')); ++i)
        resto.remove(0, 1);
    int fila = 1;
    while (!resto.trimmed().isEmpty() && resto.contains(QLatin1Char('|'))) {
        if (fila >= grilla_.Rows())
            break;
        const qsizetype p = resto.indexOf(QLatin1Char('|'));
        grilla_.setTextMatrix(fila++, 1, resto.left(p));
        resto = resto.mid(p + 1);
    }
}

void CargaLotesSeries::AjustaAnchoColumnas() { anchosSegunTexto(grilla_, anchoLetras); }

int CargaLotesSeries::ultimaColumna() const {
    int ultima = 2;
    if (EsSerieYLote)
        ultima = 3;
    if (EsConsultaDeSerieLote)
        ultima = 3;
    if (EsSerie)
        ultima = 2;
    if (grilla_.Cols() == 2)
        ultima = 1;
    return ultima;
}

void CargaLotesSeries::enter() {
    // The first row's value confirmed with Enter is the clerk's way of
    // giving every unit still empty the same value; no other way of leaving
    // a cell, nor the acceptance, fills rows the clerk did not type.
    if (!EsConsultaDeSerieLote && grilla_.Row() == 1)
        CompletaTodoIgual();
    const auto ponCol = [&](int c) {
        if (c < grilla_.Cols())
            grilla_.setCol(c);
    };
    if (grilla_.Col() == ultimaColumna()) {
        if (grilla_.Row() < grilla_.Rows() - 1)
            grilla_.setRow(grilla_.Row() + 1);
        else
            ponCol(1);
        if (EsSerieYLote)
            ponCol(2);
        if (EsConsultaDeSerieLote)
            ponCol(kLsCantidad);
    } else if (EsSerieYLote) {
        if (grilla_.Col() < grilla_.Cols() - 1)
            ponCol(grilla_.Col() + 1);
    } else if (EsConsultaDeSerieLote) {
        ponCol(kLsCantidad);
    }
}

bool CargaLotesSeries::CampoValida(QString& valor, int fila) {
    errorValidacion_ = false;
    const QString v = valor.trimmed();
    QString rechazo;
    const bool paso = core::runStep(
        [&] {
            // Only a quantity taken from stock is checked; the values of the
            // entry grid pass as typed.
            if (editor_.dataField().compare(QLatin1String("Cantidad"), Qt::CaseInsensitive) == 0) {
                if (!EsConsultaDeSerieLote)
                    return;
                // What is handed back is the text of the cell: it must be
                // the number the checks below read.
                if (!esTextoCantidad(v)) {
                    rechazo = avisoCantidadNoNumerica();
                    return;
                }
                const double d = numeroCelda(v);
                if (d < 0) {
                    rechazo = QStringLiteral("La Cantidad no puede ser Menor a Cero");
                    return;
                }
                if (!esEntero(d)) {
                    rechazo = QStringLiteral("No Puede Informase Cantidades que no Sean Enteras");
                    return;
                }
                QString lote = grilla_.TextMatrix(fila, kLsLote);
                QString serie = grilla_.TextMatrix(fila, kLsSerie);
                if (!EsSerieYLote) {
                    if (EsLote)
                        serie = QStringLiteral("Ignorar");
                    if (EsSerie)
                        lote = QStringLiteral("Ignorar");
                }
                if (d > numeroCelda(grilla_.TextMatrix(fila, kLsStock)) && !lote.isEmpty()
                    && serie.compare(QLatin1String("ignorar"), Qt::CaseInsensitive) == 0)
                    rechazo = QStringLiteral("La Cantidad supera a la cantidad disponible en Stock");
                else
                    valor = formaCantidad(valor);
            }
        },
        [](const core::VbError& e) {
            return db::gBaseDatos().TratamientoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("CampoValida"));
        });
    if (!paso) {
        // A value that could not be checked is not taken.
        errorValidacion_ = true;
        return false;
    }
    if (rechazo.isEmpty())
        return true;
    errorValidacion_ = true;
    avisoLotesSeries(rechazo);
    return false;
}

void CargaLotesSeries::CompletaTodoIgual() {
    if (grilla_.Rows() < 2 || grilla_.Cols() < 2)
        return;
    const QString primero = grilla_.TextMatrix(1, 1).trimmed();
    for (int f = 1; f < grilla_.Rows(); ++f)
        if (grilla_.TextMatrix(f, 1).trimmed().isEmpty())
            grilla_.setTextMatrix(f, 1, primero);
}

void CargaLotesSeries::Toolbar1_ButtonClick(int boton) {
    // Only the column the user types in is copied or emptied: the stock
    // and the codes of the query grid are not the user's to overwrite.
    const bool editable = EsConsultaDeSerieLote ? grilla_.Col() == kLsCantidad : grilla_.Col() >= 1;
    if (!editable || grilla_.Row() < 1 || !editor_.confirma())
        return;
    if (boton == 1)
        editor_.copiaHaciaAbajo();
    else if (boton == 2)
        editor_.blanqueaHaciaAbajo();
}

double CargaLotesSeries::SumaFilas(qint32 MenosCual) const { return sumaColumna(grilla_, kLsCantidad, MenosCual); }

bool CargaLotesSeries::ValidaCantidadCantidadPedida() const { return SumaFilas(-1) == Cantidad; }

QString CargaLotesSeries::listaColumna(int col, bool guionSiVacia) const {
    QString lista = QStringLiteral("|");
    for (int f = 1; f < grilla_.Rows(); ++f) {
        const QString v = grilla_.TextMatrix(f, col).trimmed();
        lista += (v.isEmpty() && guionSiVacia ? QStringLiteral("-") : v) + QLatin1Char('|');
    }
    return vexalon2::gUtiles().QuitaCaracteres(lista, QStringLiteral("|")).trimmed().isEmpty() ? QString() : lista;
}

bool CargaLotesSeries::CmdAceptar_Click() {
    // A value still open in the editor is checked and taken first.
    if (!editor_.confirma())
        return false;
    bool listo = false;
    core::runSteps({[&] { listo = EsConsultaDeSerieLote ? aceptaConsulta() : aceptaEntrada(); }},
                   [](const core::VbError& e) {
                       return db::gBaseDatos().TratamientoErrores(e, db::EstiloErrorPorDefecto, QString());
                   });
    aceptado_ = aceptado_ || listo;
    return listo;
}

bool CargaLotesSeries::aceptaConsulta() {
    if (!cantidadesNumericas(grilla_, kLsCantidad))
        return false;
    double pedida = Cantidad;
    if (!ajustaCantidadPedida(pedida, SumaFilas(-1), MostrarForm,
                              QStringLiteral("El Stock es Menor a la cantidad solicitada ")))
        return false;
    QString items = QStringLiteral("|");
    for (int f = 1; f < grilla_.Rows(); ++f)
        items += grilla_.TextMatrix(f, kLsLote).trimmed() + kLsSeparadorItem + grilla_.TextMatrix(f, kLsSerie).trimmed()
                 + QLatin1Char('|');
    if (vexalon2::gUtiles().QuitaCaracteres(items, QStringLiteral("|")).trimmed().isEmpty())
        items.clear();
    const QString cantidades = listaColumna(kLsCantidad, true);
    Cantidad = pedida;
    Lotes = items;
    Series = cantidades;
    return true;
}

bool CargaLotesSeries::aceptaEntrada() {
    // The lists are what the grid shows, row by row: a row left empty gives
    // the empty item.
    if (EsSerie && serieConCantidad_) {
        for (int f = 1; f < grilla_.Rows(); ++f) {
            const QString v = grilla_.TextMatrix(f, 1).trimmed();
            if (!v.isEmpty() && !v.contains(QLatin1Char('*'))) {
                ui::msgBox(QStringLiteral("Segun configuracion del sistema, debe informar NRODESERIE * CANTIDAD \r\n"
                                          "Verifique la configuracion del sistema - Stock / Otros"),
                           ui::Buttons::OK, ui::Icon::None, ui::appTitle());
                return false;
            }
        }
    }
    const QString lista = listaColumna(1, true);
    if (EsLote && !EsSerieYLote) {
        Lotes = lista;
        Series.clear();
    } else {
        Series = lista;
        Lotes.clear();
    }
    return true;
}

} // namespace documents
