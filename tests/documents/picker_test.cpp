// The picker window on a database: it lists the documents of a type, sorts,
// searches, and answers the chosen number through the picker driver.
#include "documentos_fixture.h"
#include "documents/frmconscomprobantes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using documentostest::DocumentosEnMotores;

class PickerVentana : public DocumentosEnMotores {
protected:
    void cpte(const char* tc, const char* id, int complemento, const char* nombre, const char* fecha, bool anulada = false) {
        bd_.exec(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, NOMBRE, FECHA, IMPORTE, ANULADA) "
                                "VALUES (%1, %2, %3, %4, {d '%5'}, 10, %6)")
                     .arg(texto(QString::fromLatin1(tc)), texto(QString::fromLatin1(id)))
                     .arg(complemento)
                     .arg(texto(QString::fromUtf8(nombre)), QString::fromLatin1(fecha))
                     .arg(anulada ? 1 : 0));
    }
    void oc(const char* id, const char* cuenta) {
        bd_.exec(QStringLiteral("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, NOMBRE, FECHA, APROBADO, FINALIZADO, "
                                "ANULADA) VALUES ('OC', %1, %2, 'Prov', {d '2024-03-01'}, 1, 0, 0)")
                     .arg(texto(QString::fromLatin1(id)), texto(QString::fromLatin1(cuenta))));
    }
};

TEST_P(PickerVentana, ListaBuscaOrdenaYDevuelveElElegido) {
    cpte("FC", "0001A00000011", 0, "Perez", "2024-03-01");
    cpte("FC", "0001A00000012", 2, "Gomez", "2024-03-02", true);
    cpte("NC", "0001A00000099", 0, "Perez", "2024-03-03");
    documents::ClsCmnCptes cls;
    QString nro = QStringLiteral("x"), comp, prov;
    ui_->answerModal(QStringLiteral("FrmConsComprobantes"), [](ui::ModalWindow& w) {
        auto& v = dynamic_cast<documents::FrmConsComprobantes&>(w);
        QTreeWidget* l = v.ListView1();
        EXPECT_EQ(l->windowTitle(), QString());
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Consulta de Comprobantes"));
        EXPECT_EQ(l->headerItem()->text(1), QStringLiteral("COMPROBANTE"));
        EXPECT_EQ(l->topLevelItemCount(), 2);   // newest first
        EXPECT_EQ(l->topLevelItem(0)->text(1), QStringLiteral("0001A00000012"));
        // A click on the first column changes nothing; on the second it flips the order.
        v.ordenarPorColumna(0);
        EXPECT_EQ(l->topLevelItem(0)->text(1), QStringLiteral("0001A00000012"));
        v.ordenarPorColumna(1);
        v.ordenarPorColumna(1);
        EXPECT_EQ(l->topLevelItem(0)->text(1), QStringLiteral("0001A00000011"));
        // Searching by name narrows the list; the number box holds its hint.
        v.TxtNombre()->setText(QStringLiteral("gom"));
        v.CmdBuscar()->click();
        EXPECT_EQ(l->topLevelItemCount(), 1);
        l->setCurrentItem(l->topLevelItem(0));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(l, &enter);
        return 1;
    });
    cls.ConsultaComprobante(QStringLiteral("FC"), nro, documents::CondicionCpte(), comp, prov);
    EXPECT_EQ(nro, QStringLiteral("0001A00000012"));
    EXPECT_EQ(comp, QStringLiteral("2"));
    EXPECT_TRUE(prov.isEmpty());
}

TEST_P(PickerVentana, OrdenesDeCompraTildadasYCancelar) {
    oc("0001X00000001", "P1");
    oc("0001X00000002", "P2");
    oc("0001X00000003", "P3");
    documents::ClsCmnCptes cls;
    QString nro, comp, prov;
    ui_->answerModal(QStringLiteral("FrmConsComprobantes"), [](ui::ModalWindow& w) {
        auto& v = dynamic_cast<documents::FrmConsComprobantes&>(w);
        QTreeWidget* l = v.ListView1();
        EXPECT_EQ(l->topLevelItemCount(), 3);
        l->topLevelItem(0)->setCheckState(0, Qt::Checked);
        l->topLevelItem(2)->setCheckState(0, Qt::Checked);
        l->setCurrentItem(l->topLevelItem(1));
        v.CmdAceptar()->click();
        return 1;
    });
    documents::CondicionCpte sinP9;
    ASSERT_TRUE(sinP9.agrega(QStringLiteral("CUENTA"), QStringLiteral("<>"), QStringLiteral("P9")));
    cls.ConsultaComprobante(QStringLiteral("oc"), nro, sinP9, comp, prov);
    EXPECT_EQ(nro, QStringLiteral("0001X00000003,0001X00000001"));
    EXPECT_EQ(comp, QStringLiteral("0"));

    ui_->answerModal(QStringLiteral("FrmConsComprobantes"), [](ui::ModalWindow& w) {
        dynamic_cast<documents::FrmConsComprobantes&>(w).CmdCancelar()->click();
        return 0;
    });
    nro = QStringLiteral("viejo");
    cls.ConsultaComprobante(QStringLiteral("OC"), nro, documents::CondicionCpte(), comp, prov);
    EXPECT_TRUE(nro.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, PickerVentana, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<sql::Engine>& i) {
                             return i.param == sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
