#include "exchange/conexion.h"

#include "app/globals.h"
#include "app/settings.h"
#include "counts/frmplcontarios_logica.h"
#include "counts/planilla.h"
#include "documents/posting.h"
#include "exchange/conteos.h"
#include "exchange/diseno_personalizado.h"
#include "exchange/exportacion.h"
#include "exchange/filtro.h"
#include "exchange/personalizado.h"
#include "exchange/visor_testigos.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"

namespace exchange {

std::optional<Colector> colectorDeExportacion(counts::Interfaz i) {
    switch (i) {
    case counts::Interfaz::Symbol: return Colector::Symbol;
    case counts::Interfaz::PSion: return Colector::PSion;
    case counts::Interfaz::Unitech: return Colector::Unitech;
    case counts::Interfaz::UnitechBasico: return Colector::UnitechBasico;
    case counts::Interfaz::General: return Colector::General;
    case counts::Interfaz::Sos:
    case counts::Interfaz::Personalizada: break;
    }
    return std::nullopt;
}

std::optional<LectorColector> lectorDeImportacion(counts::Interfaz i) {
    switch (i) {
    case counts::Interfaz::Symbol: return LectorColector::Symbol;
    case counts::Interfaz::PSion: return LectorColector::PSion;
    case counts::Interfaz::Unitech: return LectorColector::Unitech;
    case counts::Interfaz::UnitechBasico: return LectorColector::UnitechBasico;
    case counts::Interfaz::General: return LectorColector::General;
    case counts::Interfaz::Sos: return LectorColector::Sos;
    case counts::Interfaz::Personalizada: break;
    }
    return std::nullopt;
}

bool muestraPersonalizada(counts::Interfaz i) {
    return counts::esInterfazPersonalizada(i);
}

void ExportaDesdePestana(counts::Planilla& p, counts::PestanaInterfaces& pestana) {
    const auto colector = colectorDeExportacion(pestana.interfaz);
    if (!colector) {
        ExportaPersonalizado(p, pestana);
        return;
    }
    PedidoExportacion pedido;
    pedido.lista = pestana.lista;
    pedido.txtWhere = pestana.txtWhere;
    pedido.usuario = p.Usuario.isEmpty() ? app::gUsuarioLogeado : p.Usuario;
    pedido.equipo = p.Equipo.isEmpty() ? vexalon2::gEntorno().NombreEquipo() : p.Equipo;
    pedido.administrador = p.base().gEsAdmin;
    const InformeExportacion informe = ExportaColector(*colector, pedido, p.base());
    (void)informe;
}

counts::FinImportacion ImportaDesdePestana(counts::Planilla& p, counts::PestanaInterfaces& pestana) {
    const auto lector = lectorDeImportacion(pestana.interfaz);
    if (!lector)
        return ImportaPersonalizado(p, pestana);
    PedidoImportacion pedido;
    pedido.lector = *lector;
    pedido.planilla = p.IdInventario;
    pedido.deposito = p.IdDeposito;
    pedido.fecha = p.Fecha;
    pedido.conteo1 = pestana.conteo1;
    // New while its header is not stored, whatever a layout save did to
    // the modes: the import stores it with its first counts.
    pedido.planillaNueva = p.esNueva();
    pedido.observaciones = p.Obs;
    pedido.dueno = p.duenoBloqueo();

    // The grid's data rows as the import works on them.
    ctl::FlexGrid& g = p.grilla();
    std::vector<FilaGrilla> filas;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        FilaGrilla f = filaGrillaVacia();
        for (int c = 0; c < colgrilla::Cantidad && c < g.Cols(); ++c)
            f[c] = g.TextMatrix(r, c);
        filas.push_back(std::move(f));
    }

    CountSinkPlanilla sink(p.base());
    ImportadorConteos importador(sink, p.base());
    // A line the sheet lacks takes its stock as a line typed in the grid does.
    importador.stock = [&p](const std::vector<counts::Planilla::ArticuloDeStock>& lineas) {
        return p.StocksDeLineas(lineas);
    };
    const InformeImportacion informe = importador.importa(pedido, filas);
    // A refusal shows the sheet as the import found it; after a refusal or
    // a failure beside the import nothing more is written now.
    p.aplicaRechazo(informe.rechazo);
    if (informe.planillaCerrada || informe.fallaAjena)
        return counts::FinImportacion::SinEncabezado;
    if (informe.resultado != InformeImportacion::Importado)
        return counts::FinImportacion::SinConteos;
    // The counts went in with a new sheet's header.
    if (pedido.planillaNueva)
        p.marcaCabeceraGrabada();
    g.setRows(g.FixedRows() + std::max<int>(1, int(filas.size())));
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        const size_t i = size_t(r - g.FixedRows());
        for (int c = 1; c < colgrilla::Cantidad && c < g.Cols(); ++c)
            g.setTextMatrix(r, c, i < filas.size() ? filas[i].value(c) : QString());
    }
    return counts::FinImportacion::ConConteos;
}

bool GuardaDepositosCompartidos(counts::Planilla& p, counts::PestanaInterfaces& pestana) {
    const QString titulo = QStringLiteral("Aviso al Usuario");
    if (!p.base().gEsAdmin) {
        ui::msgBox(QStringLiteral("Sólo un administrador puede grabar la configuración de depósitos compartidos."),
                   ui::Buttons::OK, ui::Icon::Exclamation, titulo);
        return false;
    }
    const QString motivo = pestana.motivo.trimmed();
    if (motivo.size() > 4) {
        ui::msgBox(QStringLiteral("El motivo de stock admite hasta 4 caracteres."), ui::Buttons::OK,
                   ui::Icon::Exclamation, titulo);
        return false;
    }
    // The closings post their adjustment under this motive: one that no
    // stock motive holds is not kept (a blank one stands for the default).
    if (!motivo.isEmpty()) {
        if (const QString r = documents::RechazoMotivoStock(motivo, false); !r.isEmpty()) {
            ui::msgBox(r + QStringLiteral("\r\nNo se grabó la configuración."), ui::Buttons::OK, ui::Icon::Exclamation,
                       titulo);
            return false;
        }
    }
    const std::pair<const char*, QString> ajustes[] = {{"DepositoLocalCompartido", p.txtDepComp1.trimmed()},
                                                       {"Toma_stockDepositoEspecial", p.txtDepComp2.trimmed()},
                                                       {"MotivoStockInventario", motivo}};
    QStringList fallidos;
    for (const auto& [clave, valor] : ajustes) {
        if (!app::GrabaDfg(QString::fromLatin1(clave), vb::Value(valor)))
            fallidos << QString::fromLatin1(clave);
    }
    if (!fallidos.isEmpty()) {
        ui::msgBox(QStringLiteral("No se pudo grabar la configuración: ") + fallidos.join(QStringLiteral(", ")),
                   ui::Buttons::OK, ui::Icon::Critical, titulo);
        return false;
    }
    ui::msgBox(QStringLiteral("Configuración Grabada!!!"), ui::Buttons::OK, ui::Icon::Information, titulo);
    return true;
}

void conectaPlanilla() {
    // Once per process: a second call would wrap the tab handler again.
    static bool conectado = false;
    if (conectado)
        return;
    conectado = true;
    counts::Intercambio& h = counts::intercambio();
    h.exportar = ExportaDesdePestana;
    h.importar = ImportaDesdePestana;
    h.importacionEnCurso = [] { return importacionEnCurso() || importacionPersonalizadaEnCurso(); };
    h.creaPestanaTestigos = creaPestanaTestigos;
    // A tab handler set before (the archive tab's) still runs.
    h.cambioPestana = [previo = h.cambioPestana](counts::Planilla& p, counts::PestanaInterfaces& pestana, int tab) {
        // Entering the interfaces tab: the sheet follows the tab's choices
        // (the store merges a personalised count in column 5).
        if (tab == 1) {
            p.optPersonalizada = pestana.interfaz == counts::Interfaz::Personalizada;
            p.optConteo1 = pestana.conteo1;
        }
        if (previo)
            previo(p, pestana, tab);
    };
    h.aplicaFiltros = [](counts::Planilla&, counts::PestanaInterfaces& pestana, const QString& whereDialogo) {
        pestana.txtWhere = filtroDesdeCarga(whereDialogo);
    };
    h.guardaDepositos = GuardaDepositosCompartidos;
    h.grabaDiseno = GrabaCfgInterfaz;
    h.registraVentana = [](std::function<void(int)> muestraPestana) {
        ventanaPersonalizada().muestraPestana = std::move(muestraPestana);
    };
}

} // namespace exchange
