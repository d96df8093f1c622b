// The count-sheet window's interfaces tab wired to the exchange: saving the
// personalised layout (checked, its refusals shown), the saved layout shown
// when the sheet is opened again, the personalised export of a new sheet
// showing the tab, and the collector filter built from the load filters.
#include "app/settings.h"
#include "counts/frmfiltroscarga.h"
#include "counts/ventana_fixture.h"
#include "exchange/conexion.h"
#include "exchange/diseno_personalizado.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using counts::Interfaz;

class VentanaDisenoIntercambio : public ventanatest::VentanaPlanilla {
protected:
    void SetUp() override {
        exchange::conectaPlanilla();
        ventanatest::VentanaPlanilla::SetUp();
    }
    void abrePersonalizada(int n) {
        planilla(n, {10, 4});
        teclea("IdInventario", QString::number(n));
        w_->opcionColector(Interfaz::Personalizada)->setChecked(true);
        w_->SSTab1()->setCurrentIndex(1);
    }
    QString guardado(int n) const {
        return bd_.valor(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'PLNV%1EI'").arg(n)).text();
    }
};

TEST_F(VentanaDisenoIntercambio, TheSavedLayoutIsStoredAndShownWhenTheSheetOpensAgain) {
    abrePersonalizada(7);
    w_->chkCampos(0)->click();   // starts the choice over
    w_->chkCampos(5)->click();
    w_->chkCampos(1)->click();
    w_->OptTipoDatos(0)->click();
    w_->OptSeparadores(1)->click();
    w_->CmbCalificador()->setCurrentIndex(0);
    ui_->answer(ui::OK);
    w_->cmdGrabaCfg()->click();
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("La configuración de Exportación - Importación se guardó correctamente."));
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Aviso al Usuario"));
    const auto anchos = exchange::AnchosPorDefecto(db::gBaseDatos());
    ASSERT_TRUE(anchos);
    QString esperado = QStringLiteral("001200000011000000") + QStringLiteral("10") + QStringLiteral("010") + QStringLiteral("0") +
                       QStringLiteral("0");
    for (const QString& a : *anchos)
        esperado += QLatin1Char('|') + a;
    EXPECT_EQ(guardado(7), esperado);
    EXPECT_EQ(w_->SSTab1()->currentIndex(), 0);
    EXPECT_TRUE(w_->planilla().ModoModificacion);

    // Left and opened again: the saved layout, in its restored captions.
    w_->Form_KeyDown(27);
    EXPECT_FALSE(w_->chkCampos(1)->isChecked());
    ui_->clear();
    teclea("IdInventario", QStringLiteral("7"));
    EXPECT_TRUE(w_->chkCampos(1)->isChecked() && w_->chkCampos(5)->isChecked());
    EXPECT_FALSE(w_->chkCampos(0)->isChecked());
    EXPECT_EQ(w_->chkCampos(1)->text(), QStringLiteral("IdArticulo | Posición 2"));
    EXPECT_EQ(w_->chkCampos(5)->text(), QStringLiteral("Conteo 1 | Posición 1"));
    EXPECT_TRUE(w_->OptTipoDatos(0)->isChecked());
    EXPECT_TRUE(w_->OptSeparadores(1)->isChecked());
    EXPECT_EQ(w_->CmbCalificador()->currentIndex(), 0);
    EXPECT_EQ(counts::EscribeDisenoInterfaz(w_->planilla().diseno), esperado);
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_F(VentanaDisenoIntercambio, ALayoutWithoutArticleOrCountIsRefusedAndNothingIsStored) {
    abrePersonalizada(8);
    w_->chkCampos(0)->click();
    w_->chkCampos(5)->click();
    ui_->answer(ui::OK);
    w_->cmdGrabaCfg()->click();
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text,
              QStringLiteral("La Interface de Exportación - Importación requiere el Campo Artículo Obligatoriamente.\r\n"
                             "Acción Denegada!!!\r\nVerifíquelo y vuelva a intentarlo."));
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_TRUE(guardado(8).isEmpty());
    EXPECT_EQ(w_->SSTab1()->currentIndex(), 1);

    ui_->clear();
    w_->chkCampos(5)->click();   // unticking starts over: Artículo alone
    w_->chkCampos(1)->click();
    ui_->answer(ui::OK);
    w_->cmdGrabaCfg()->click();
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_TRUE(ui_->messages()[0].text.startsWith(
        QStringLiteral("La Interface de Exportación - Importación requiere al menos un de los dos campos de Conteo")));
    EXPECT_TRUE(guardado(8).isEmpty());
}

TEST_F(VentanaDisenoIntercambio, ANewSheetsPersonalisedExportShowsTheInterfacesTab) {
    w_->UtilQv1_click(QStringLiteral("NUEVO"));
    teclea("IdInventario", texto("IdInventario"));
    teclea("IdDeposito", QStringLiteral("1"));
    ASSERT_TRUE(w_->planilla().ModoAlta);
    w_->opcionColector(Interfaz::Personalizada)->setChecked(true);
    ui_->answer(ui::OK);
    w_->cmdExportar()->click();
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("Debe establecer la configuración de la Exportación.\r\n"
                                                      "Realice la configuración e intentelo nuevamente."));
    EXPECT_EQ(w_->SSTab1()->currentIndex(), 1);
    EXPECT_TRUE(w_->FrmPerson()->isVisibleTo(w_.get()));
}

TEST_F(VentanaDisenoIntercambio, ApplyFiltersBuildsTheCollectorFilterFromTheLoadFilters) {
    planilla(9, {1});
    teclea("IdInventario", QStringLiteral("9"));
    w_->opcionColector(Interfaz::Symbol)->setChecked(true);
    w_->SSTab1()->setCurrentIndex(1);
    ui_->answerModal(QStringLiteral("FrmFiltrosCarga"), [](ui::ModalWindow& v) {
        auto& f = static_cast<counts::FrmFiltrosCarga&>(v);
        f.txtFields(counts::FrmFiltrosCarga::Familias)->setText(QStringLiteral("F2"));
        f.txtFields(counts::FrmFiltrosCarga::Rubros)->setText(QStringLiteral("R9"));
        f.cmdAceptar_Click();
        return int(QDialog::Accepted);
    });
    w_->cmdAplicarFiltros()->click();
    EXPECT_EQ(w_->txtWhere()->Text(), QStringLiteral(" WHERE IDFAMILIA IN ('F2')  AND \r\nLTRIM(IDRUBRO) IN ('R9') \r\n"
                                                     " AND SUSPENDIDO=0 AND NOT CODIGOBARRA IS NULL AND CODIGOBARRA<>''"));
    // Nothing chosen: the default clause alone.
    ui_->answerModal(QStringLiteral("FrmFiltrosCarga"), [](ui::ModalWindow& v) {
        static_cast<counts::FrmFiltrosCarga&>(v).cmdCancelar_Click();
        return int(QDialog::Rejected);
    });
    w_->cmdAplicarFiltros()->click();
    EXPECT_EQ(w_->txtWhere()->Text(), QStringLiteral(" WHERE SUSPENDIDO=0 AND NOT CODIGOBARRA IS NULL AND CODIGOBARRA<>''"));
    EXPECT_EQ(w_->pestanaInterfaces().txtWhere, w_->txtWhere()->Text());
}

} // namespace
