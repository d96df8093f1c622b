// The picker and the load together, as a document window uses them: two
// delivery notes share a number and differ by complement (one customer with
// ARTA x2, another with ARTB x5). The clerk picks one in the shown picker
// with real keys and clicks; the driver answers that row's own complement,
// and the load brings that document's lines and no other's. The load
// refuses, with one message, a complement that names no document.
#include "carga_fixture.h"

#include "documents/frmconscomprobantes.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

const QString kNumero = QStringLiteral("0001R00000001");

class SelectorYCarga : public documentostest::CargaEnGrillas {
protected:
    void SetUp() override {
        CargaEnGrillas::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The customer of complement 0 is the newest, listed first by date.
        remito("0", "'Cliente Uno'", "{d '2024-03-02'}", "'ARTA'", "2");
        remito("3", "'Cliente Tres'", "{d '2024-03-01'}", "'ARTB'", "5");
    }
    void remito(const char* comp, const char* nombre, const char* fecha, const char* art, const char* cant,
                const char* nro = "'0001R00000001'") {
        fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'RM'"}, {"IDCOMPROBANTE", nro}, {"IDCOMPLEMENTO", comp},
                                           {"NOMBRE", nombre}, {"FECHA", fecha}, {"IMPORTE", "10"}, {"IDREPARTO", "0"}});
        fila(QStringLiteral("V_MV_CPTEINSUMOS"),
             {{"TC", "'RM'"}, {"IDCOMPROBANTE", nro}, {"IDCOMPLEMENTO", comp}, {"IDARTICULO", art},
              {"IDUNIDAD", "'UN'"}, {"IDUNIDADBASE", "'UN'"}, {"CANTIDAD", cant}, {"EXENTO", "0"}});
    }

    struct Respuesta {
        QString nro, comp, prov;
    };
    // Opens the picker for `tc` through the driver, shows it active, and lets
    // `clerk` act on it as the user would; the driver's answers.
    Respuesta elige(const QString& tc, const std::function<void(documents::FrmConsComprobantes&)>& clerk) {
        ui_->answerModal(QStringLiteral("FrmConsComprobantes"), [&clerk](ui::ModalWindow& w) {
            auto& v = dynamic_cast<documents::FrmConsComprobantes&>(w);
            v.show();
            v.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&v));
            clerk(v);
            return v.result();
        });
        Respuesta r;
        documents::ClsCmnCptes().ConsultaComprobante(tc, r.nro, documents::CondicionCpte(), r.comp, r.prov);
        return r;
    }
    // Loads RM `kNumero` with the complement as the picker answered it, for an invoice.
    bool cargaRemito(const QString& comp) {
        nuevaClase();
        letra_ = QStringLiteral("A");
        const documents::CondicionCpte sin;
        return cls_->AsignarDatosComprobante(QStringLiteral("RM"), kNumero, comp, g1_, g2_, g3_, &cabecera_, false,
                                             QString(), reparto_, false, sin, QStringLiteral("FC"), letra_, false, sin);
    }
    // The articles grid holds exactly one line: `art` x `cant`.
    void soloLaLinea(const char* art, const char* cant) {
        EXPECT_EQ(g2_.Rows(), 3);
        compara(g2_, {{1, 0, art}, {1, 8, cant}, {2, 0, ""}});
    }
};

const char* const kCompartido = "No se cargó el comprobante RM 0001R00000001: ese número lo tienen 2 comprobantes "
                                "(complementos 0, 3); elija uno de ellos con su complemento.";

// Real keys on the shown window, as the keyboard sends them.
void tecla(documents::FrmConsComprobantes& v, Qt::Key k) { QTest::keyClick(v.windowHandle(), k); }

int filaDe(QTreeWidget* l, const QString& nombre) {
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->text(3) == nombre)
            return i;
    ADD_FAILURE() << "sin fila de " << nombre.toStdString();
    return 0;
}

QPoint centroDe(QTreeWidget* l, int fila) { return l->visualItemRect(l->topLevelItem(fila)).center(); }

// Every way to pick the second customer's note answers its complement 3, in
// the plain list and in the pending one (whose statement names the complement
// the rows do not show), and the load brings ARTB x5, not ARTA x2.
TEST_P(SelectorYCarga, ElComplementoDeLaFilaElegidaCargaSuComprobante) {
    using Clerk = std::function<void(documents::FrmConsComprobantes&, int fila)>;
    const std::vector<std::pair<const char*, Clerk>> maneras{
        {"flecha abajo y Enter",
         [](documents::FrmConsComprobantes& v, int fila) {
             ASSERT_EQ(QApplication::focusWidget(), v.ListView1());
             for (int i = 0; i < fila; ++i)
                 tecla(v, Qt::Key_Down);
             tecla(v, Qt::Key_Return);
         }},
        {"clic en la fila y en Aceptar",
         [](documents::FrmConsComprobantes& v, int fila) {
             QTest::mouseClick(v.ListView1()->viewport(), Qt::LeftButton, {}, centroDe(v.ListView1(), fila));
             QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
         }},
        {"doble clic en la fila",
         [](documents::FrmConsComprobantes& v, int fila) {
             QTest::mouseClick(v.ListView1()->viewport(), Qt::LeftButton, {}, centroDe(v.ListView1(), fila));
             QTest::mouseDClick(v.ListView1()->viewport(), Qt::LeftButton, {}, centroDe(v.ListView1(), fila));
         }},
    };
    for (const char* tc : {"RM", "RM/PENDIENTES"}) {
        for (const auto& [manera, clerk] : maneras) {
            SCOPED_TRACE(std::string(tc) + ", " + manera);
            QString ids;
            const Respuesta r = elige(QLatin1String(tc), [&](documents::FrmConsComprobantes& v) {
                QTreeWidget* l = v.ListView1();
                ASSERT_EQ(l->topLevelItemCount(), 2);
                for (int i = 0; i < 2; ++i)
                    ids += l->topLevelItem(i)->text(2);
                clerk(v, filaDe(l, QStringLiteral("Cliente Tres")));
            });
            // The "ID" column stays as the layout draws it for delivery notes.
            EXPECT_TRUE(ids.isEmpty());
            EXPECT_EQ(r.nro, kNumero);
            EXPECT_EQ(r.comp, QStringLiteral("3"));
            EXPECT_TRUE(r.prov.isEmpty());
            reiniciaGrillas();
            EXPECT_TRUE(cargaRemito(r.comp));
            soloLaLinea("ARTB", "5");
            EXPECT_TRUE(ui_->messages().empty());
        }
    }
}

// The first row is drawn chosen when the picker opens, and Enter answers it;
// after a search typed and run from the keyboard, the first row of the new
// list is the chosen one and Enter answers that.
TEST_P(SelectorYCarga, EnterContestaLaFilaDibujadaComoElegida) {
    const Respuesta alAbrir = elige(QStringLiteral("RM"), [](documents::FrmConsComprobantes& v) {
        QTreeWidget* l = v.ListView1();
        ASSERT_EQ(QApplication::focusWidget(), l);
        ASSERT_EQ(l->currentItem(), l->topLevelItem(0));
        EXPECT_TRUE(l->currentItem()->isSelected());
        EXPECT_EQ(l->selectedItems().size(), 1);
        tecla(v, Qt::Key_Return);
    });
    EXPECT_EQ(alAbrir.nro, kNumero);
    EXPECT_EQ(alAbrir.comp, QStringLiteral("0"));
    EXPECT_TRUE(cargaRemito(alAbrir.comp));
    soloLaLinea("ARTA", "2");

    const Respuesta trasBuscar = elige(QStringLiteral("RM"), [](documents::FrmConsComprobantes& v) {
        QTreeWidget* l = v.ListView1();
        // List, "Aceptar", "Cancelar", then the name box, whose hint the typing replaces.
        for (int i = 0; i < 3; ++i)
            tecla(v, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), v.TxtNombre());
        for (char c : {'T', 'r', 'e', 's'})
            QTest::keyClick(v.windowHandle(), c);
        EXPECT_EQ(v.TxtNombre()->text(), QStringLiteral("Tres"));
        tecla(v, Qt::Key_Return);
        tecla(v, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), v.CmdBuscar());
        tecla(v, Qt::Key_Space);
        ASSERT_EQ(l->topLevelItemCount(), 1);
        // "Buscar" is disabled while the list fills, and the focus passes on to the list.
        ASSERT_EQ(QApplication::focusWidget(), l);
        EXPECT_TRUE(l->topLevelItem(0)->isSelected());
        tecla(v, Qt::Key_Return);
    });
    EXPECT_EQ(trasBuscar.nro, kNumero);
    EXPECT_EQ(trasBuscar.comp, QStringLiteral("3"));
    reiniciaGrillas();
    EXPECT_TRUE(cargaRemito(trasBuscar.comp));
    soloLaLinea("ARTB", "5");
    EXPECT_TRUE(ui_->messages().empty());
}

// A complement that names no document of that number is told once and
// nothing is loaded; it is never read as 0, and without one the number that
// two documents share is refused naming them. A purchase is found by its
// supplier and needs none.
TEST_P(SelectorYCarga, UnComplementoVacioOAjenoSeRechazaConUnAviso) {
    struct Caso {
        const char* comp;
        const char* aviso;   // nullptr: loads ARTB x5
    };
    const std::vector<Caso> casos{
        {"", kCompartido},
        {"  ", kCompartido},
        {"x", "No se cargó el comprobante RM 0001R00000001: el complemento \"x\" no es un número entero."},
        {"3 OR 1=1", "No se cargó el comprobante RM 0001R00000001: el complemento \"3 OR 1=1\" no es un número entero."},
        {"7", "No se cargó el comprobante RM 0001R00000001: no existe con el complemento 7."},
        {" 3 ", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string("complemento '") + c.comp + "'");
        ui_->clear();
        reiniciaGrillas();
        reparto_ = 11;
        if (c.aviso)
            ui_->answer(ui::OK);
        const bool cargo = cargaRemito(QString::fromUtf8(c.comp));
        EXPECT_TRUE(ui_->allAnswered());
        if (!c.aviso) {
            EXPECT_TRUE(cargo);
            soloLaLinea("ARTB", "5");
            EXPECT_TRUE(ui_->messages().empty());
            continue;
        }
        EXPECT_FALSE(cargo);
        const auto avisos = ui_->messages();
        ASSERT_EQ(avisos.size(), 1u);
        EXPECT_EQ(avisos[0].text, QString::fromUtf8(c.aviso));
        EXPECT_EQ(avisos[0].title, QStringLiteral("Aviso al Usuario"));
        EXPECT_EQ(avisos[0].buttons, ui::Buttons::OK);
        for (const ctl::FlexGrid* g : {&g1_, &g2_, &g3_}) {
            EXPECT_EQ(g->Rows(), 2);
            EXPECT_TRUE(g->TextMatrix(1, 0).isEmpty());
        }
        EXPECT_EQ(reparto_, 11);
    }

    // The numeric form of the call refuses an unknown complement the same way.
    ui_->clear();
    reiniciaGrillas();
    ui_->answer(ui::OK);
    complemento_ = 7;
    carga("RM", "0001R00000001", "FC");
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text,
              QStringLiteral("No se cargó el comprobante RM 0001R00000001: no existe con el complemento 7."));
    EXPECT_TRUE(g2_.TextMatrix(1, 0).isEmpty());

    // A purchase picked in its list answers its supplier and no complement.
    fila(QStringLiteral("C_MV_CPTE"), {{"TC", "'FCC'"}, {"IDCOMPROBANTE", "'0001A00000005'"}, {"CUENTA", "'P1'"},
                                       {"NOMBRE", "'Proveedor Uno'"}, {"FECHA", "{d '2024-03-01'}"}});
    fila(QStringLiteral("C_MV_CPTEINSUMOS"), {{"TC", "'FCC'"}, {"IDCOMPROBANTE", "'0001A00000005'"}, {"CUENTA", "'P1'"},
                                              {"IDARTICULO", "'ARTP'"}, {"CANTIDAD", "4"}, {"EXENTO", "0"}});
    ui_->clear();
    const Respuesta compra = elige(QStringLiteral("FCC"), [](documents::FrmConsComprobantes& v) { tecla(v, Qt::Key_Return); });
    EXPECT_EQ(compra.nro, QStringLiteral("0001A00000005"));
    EXPECT_EQ(compra.prov, QStringLiteral("P1"));
    EXPECT_TRUE(compra.comp.isEmpty());
    reiniciaGrillas();
    nuevaClase();
    const documents::CondicionCpte sin;
    EXPECT_TRUE(cls_->AsignarDatosComprobante(QStringLiteral("FCC"), compra.nro, compra.comp, g1_, g2_, g3_, nullptr,
                                              true, compra.prov, reparto_, false, sin, QStringLiteral("NCC"), letra_,
                                              false, sin));
    soloLaLinea("ARTP", "4");
    EXPECT_TRUE(ui_->messages().empty());
}

// Under "UsaRemitoContado" the pending notes come from the installation's
// own view, with or without the caller's condition. Where the view carries
// each note's complement, the row picked answers its own; where
// it does not, the number alone is answered, and the load takes the one
// document that holds it and refuses, naming them, a number two share.
TEST_P(SelectorYCarga, ElRemitoPendienteSeCargaPorSuPropioComplemento) {
    cfg(QStringLiteral("UsaRemitoContado"), QStringLiteral("SI"));
    remito("0", "'Cliente Dos'", "{d '2024-02-01'}", "'ARTC'", "7", "'0001R00000002'");
    // The view belongs to the installation, not to the program's schema.
    ado::Connection& cn = db::gBaseDatos().gCnn;
    cn.Execute(QStringLiteral("CREATE VIEW V_RemitosPendientes AS SELECT CUENTA, ANULADA, NOMBRE, APROBADO, TC, "
                              "IDCOMPROBANTE, IDCOMPLEMENTO, ID, FECHA, IMPORTE FROM V_MV_CPTE WHERE FINALIZADA = 0"));
    documents::CondicionCpte conNombre;
    ASSERT_TRUE(conNombre.agrega(QStringLiteral("NOMBRE"), QStringLiteral("<>"), QStringLiteral("Nadie")));
    // Picks the row of `cliente` with Down and Enter in the pending list.
    const auto eligeRemito = [&](const documents::CondicionCpte& filtro, const QString& cliente) {
        ui_->answerModal(QStringLiteral("FrmConsComprobantes"), [&](ui::ModalWindow& w) {
            auto& v = dynamic_cast<documents::FrmConsComprobantes&>(w);
            v.show();
            v.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&v));
            QTreeWidget* l = v.ListView1();
            EXPECT_EQ(l->topLevelItemCount(), 3);
            for (int i = filaDe(l, cliente); i > 0; --i)
                tecla(v, Qt::Key_Down);
            tecla(v, Qt::Key_Return);
            return v.result();
        });
        Respuesta r;
        documents::ClsCmnCptes().ConsultaComprobante(QStringLiteral("RM/PENDIENTES"), r.nro, filtro, r.comp, r.prov);
        return r;
    };
    const auto carga = [&](const Respuesta& r) {
        nuevaClase();
        letra_ = QStringLiteral("A");
        reiniciaGrillas();
        const documents::CondicionCpte sin;
        return cls_->AsignarDatosComprobante(QStringLiteral("RM"), r.nro, r.comp, g1_, g2_, g3_, &cabecera_, false,
                                             QString(), reparto_, false, sin, QStringLiteral("FC"), letra_, false, sin);
    };
    for (const bool conCondicion : {false, true}) {
        SCOPED_TRACE(conCondicion ? "con condicion" : "sin condicion");
        const documents::CondicionCpte& filtro = conCondicion ? conNombre : documents::CondicionCpte();
        const Respuesta r = eligeRemito(filtro, QStringLiteral("Cliente Tres"));
        EXPECT_EQ(r.nro, kNumero);
        EXPECT_EQ(r.comp, QStringLiteral("3"));
        EXPECT_TRUE(carga(r));
        soloLaLinea("ARTB", "5");
    }
    EXPECT_TRUE(ui_->messages().empty());

    // A view of the installation that names no complement (changed on the
    // program's own connection, which keeps what it read of the old one).
    cn.Execute(QStringLiteral("DROP VIEW V_RemitosPendientes"));
    cn.Execute(QStringLiteral("CREATE VIEW V_RemitosPendientes AS SELECT CUENTA, ANULADA, NOMBRE, APROBADO, TC, "
                              "IDCOMPROBANTE, ID, FECHA, IMPORTE FROM V_MV_CPTE WHERE FINALIZADA = 0"));
    for (const bool conCondicion : {false, true}) {
        SCOPED_TRACE(conCondicion ? "vista sin complemento, con condicion" : "vista sin complemento");
        const documents::CondicionCpte& filtro = conCondicion ? conNombre : documents::CondicionCpte();
        Respuesta r = eligeRemito(filtro, QStringLiteral("Cliente Dos"));
        EXPECT_EQ(r.nro, QStringLiteral("0001R00000002"));
        EXPECT_TRUE(r.comp.isEmpty());
        EXPECT_TRUE(carga(r));
        soloLaLinea("ARTC", "7");
        EXPECT_TRUE(ui_->messages().empty());

        r = eligeRemito(filtro, QStringLiteral("Cliente Tres"));
        EXPECT_EQ(r.nro, kNumero);
        EXPECT_TRUE(r.comp.isEmpty());
        ui_->answer(ui::OK);
        EXPECT_FALSE(carga(r));
        ASSERT_EQ(ui_->messages().size(), 1u);
        EXPECT_EQ(ui_->messages()[0].text, QString::fromUtf8(kCompartido));
        EXPECT_EQ(g2_.Rows(), 2);
        EXPECT_TRUE(g2_.TextMatrix(1, 0).isEmpty());
        ui_->clear();
    }
    EXPECT_TRUE(ui_->allAnswered());
}

// An installation without the view of pending notes: the list says so once,
// in the clerk's words, and stays empty, also after "Buscar"; nothing is
// answered.
TEST_P(SelectorYCarga, SinLaVistaDeRemitosPendientesLaListaLoDiceUnaVez) {
    cfg(QStringLiteral("UsaRemitoContado"), QStringLiteral("SI"));
    ui_->answer(ui::OK);
    const Respuesta r = elige(QStringLiteral("RM/PENDIENTES"), [](documents::FrmConsComprobantes& v) {
        EXPECT_EQ(v.ListView1()->topLevelItemCount(), 0);
        QTest::mouseClick(v.CmdBuscar(), Qt::LeftButton);
        EXPECT_EQ(v.ListView1()->topLevelItemCount(), 0);
        QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
    });
    EXPECT_TRUE(r.nro.isEmpty());
    EXPECT_TRUE(ui_->allAnswered());
    const auto avisos = ui_->messages();
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].text, QStringLiteral("No se puede mostrar la lista de comprobantes pendientes: la base de "
                                             "datos no tiene la vista V_RemitosPendientes."));
    EXPECT_EQ(avisos[0].title, QStringLiteral("Aviso al Usuario"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SelectorYCarga, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<sql::Engine>& i) {
                             return i.param == sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
