// The choice of number book, the next number past the stored documents, and
// the reservation that keeps two workstations from taking one number.
#include "numeracion_fixture.h"

#include "numbering/asientos.h"
#include "numbering/stock.h"

#include <QSet>

#include <functional>
#include <thread>

using numbering::Eleccion;

namespace {

const QString kAgotadosAJP = QStringLiteral(
    "Todos los talonarios del comprobante AJP se encuentran utilizados, debe dar de alta un nuevo talonario para el "
    "comprobante AJP");

class EleccionDeTalonario : public numeraciontest::EnMotores {};

struct CasoEleccion {
    const char* nombre;
    std::function<void(EleccionDeTalonario&)> prepara;
    QString tc, sucursal, letra, unegocio;
    Eleccion resultado;
    QString sucursalSale, numeroSale, letraSale;
    qint16 talonario;   // gTalonario afterwards (it starts at 7)
    QString mensaje;    // the one message shown, or none
};

} // namespace

TEST_P(EleccionDeTalonario, ChoosesTheBookAndProposesItsNumber) {
    if (!listo())
        return;
    const auto A = [](const QString& tc, int t, const QString& ultimo, const QString& hasta, const QString& letras,
                      const QString& unegocio = QStringLiteral("NULL"), const QString& suc = QStringLiteral("1")) {
        return [=](EleccionDeTalonario& f) { f.libroA(tc, t, ultimo, hasta, letras, unegocio, suc); };
    };
    const std::vector<CasoEleccion> casos{
        {"numero cero da el primero", [](auto& f) { f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("0")); },
         "AJP", "", "", "", Eleccion::Elegido, "0001", "00000001", "X", 1, {}},
        {"nulo con tope positivo da el primero", [](auto& f) { f.libroX(QStringLiteral("AJP"), 3, QStringLiteral("NULL")); },
         "AJP", "", "", "", Eleccion::Elegido, "0001", "00000001", "X", 3, {}},
        {"tope cero o nulo cuenta como agotado",
         [](auto& f) {
             f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("5"), QStringLiteral("0"));
             f.libroX(QStringLiteral("AJP"), 2, QStringLiteral("5"), QStringLiteral("NULL"));
         },
         "AJP", "", "", "", Eleccion::Agotados, "", "", "X", 7, kAgotadosAJP},
        {"sin talonario no inventa un numero", [](auto&) {}, "AJP", "", "", "", Eleccion::SinTalonario, "", "", "", 7, {}},
        {"la letra cambiada sigue para los libros siguientes",
         [=](auto& f) {
             A(QStringLiteral("FC"), 1, QStringLiteral("50"), QStringLiteral("50"), QStringLiteral("'AB'"))(f);
             A(QStringLiteral("FC"), 2, QStringLiteral("9"), QStringLiteral("100"), QStringLiteral("'BA'"))(f);
         },
         "FC", "", "C", "", Eleccion::Elegido, "0001", "00000009", "A", 2, {}},
        {"OT conserva la letra pedida",
         [](auto& f) { f.libroX(QStringLiteral("OT"), 1, QStringLiteral("4"), QStringLiteral("100"), QStringLiteral("'AB'")); },
         "OT", "", "X", "", Eleccion::Elegido, "0001", "00000004", "X", 1, {}},
        {"letras nulas dejan la letra",
         [](auto& f) { f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("4")); },
         "AJP", "", "X", "", Eleccion::Elegido, "0001", "00000004", "X", 1, {}},
        {"el libro de la unidad va antes aunque su numero sea mayor",
         [](auto& f) {
             f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("10"));
             f.libroX(QStringLiteral("AJP"), 9, QStringLiteral("90"), QStringLiteral("99999999"), QStringLiteral("NULL"),
                      QStringLiteral("'   2'"));
         },
         "AJP", "", "", "2", Eleccion::Elegido, "0001", "00000090", "X", 9, {}},
        {"sucursal forzada que ningun libro tiene se descarta",
         [](auto& f) { f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("10")); },
         "AJP", "*0005", "", "", Eleccion::Elegido, "0001", "00000010", "X", 1, {}},
        {"letra y sucursal forzadas eligen juntas",
         [=](auto& f) {
             f.libroX(QStringLiteral("RM"), 1, QStringLiteral("30"), QStringLiteral("100"), QStringLiteral("'X'"),
                      QStringLiteral("NULL"), QStringLiteral("2"));
             A(QStringLiteral("RM"), 2, QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("'A'"),
               QStringLiteral("NULL"), QStringLiteral("2"))(f);
             A(QStringLiteral("RM"), 3, QStringLiteral("20"), QStringLiteral("100"), QStringLiteral("'A'"))(f);
         },
         "RM", "*2", "*A", "", Eleccion::Elegido, "0002", "00000010", "A", 2, {}},
        {"letra forzada que no es una letra valida", [](auto& f) { f.libroX(QStringLiteral("AJP"), 1, QStringLiteral("10")); },
         "AJP", "", "*%'", "", Eleccion::LetraInvalida, "", "", "%'", 7, {}},
        {"la sucursal pedida de una factura elige el libro",
         [=](auto& f) {
             A(QStringLiteral("FP"), 1, QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("'A'"))(f);
             A(QStringLiteral("FP"), 2, QStringLiteral("20"), QStringLiteral("100"), QStringLiteral("'A'"),
               QStringLiteral("NULL"), QStringLiteral("3"))(f);
         },
         "FP", "3", "A", "", Eleccion::Elegido, "0003", "00000020", "A", 2, {}},
    };
    for (const CasoEleccion& c : casos) {
        SCOPED_TRACE(c.nombre);
        bd_.exec(QStringLiteral("DELETE FROM V_TA_CPTE"));
        c.prepara(*this);
        ui_->clear();
        if (!c.mensaje.isEmpty())
            ui_->answer(ui::OK);
        numbering::gTalonario = 7;
        QString suc = c.sucursal, num, letra = c.letra, hasta;
        bool modifica = true;
        EXPECT_EQ(numbering::Obtener_Nro_Comprobante_Contable(c.tc, suc, num, letra, modifica, QString(), c.unegocio,
                                                              hasta),
                  c.resultado);
        if (c.resultado == Eleccion::Elegido) {
            EXPECT_EQ(suc, c.sucursalSale);
        }
        EXPECT_EQ(num, c.numeroSale);
        EXPECT_EQ(letra, c.letraSale);
        EXPECT_EQ(numbering::gTalonario.load(), c.talonario);
        const auto mensajes = ui_->messages();
        ASSERT_EQ(mensajes.size(), c.mensaje.isEmpty() ? 0u : 1u);
        if (!c.mensaje.isEmpty()) {
            EXPECT_EQ(mensajes[0].text, c.mensaje);
        }
    }
}
NUMERACION_ON_ENGINES(EleccionDeTalonario);
