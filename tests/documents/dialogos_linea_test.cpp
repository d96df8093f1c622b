// The line dialogs driven as a document line drives them, through their
// drivers, with the clerk's own keys, clicks and wheel (offscreen), on
// SQLite and PostgreSQL: every value typed lands on its row, the lists
// handed back are what the grid shows, a way out without acceptance gives
// back what the line had, the open edit box never stands over a row that is
// not its own, and a refused value is told once.
#include "lotes_fixture.h"

#include "documents/editor_vista.h"
#include "documents/lotes_ventana.h"
#include "documents/posiciones_ventana.h"
#include "platform/controls/flexgridview.h"
#include "platform/controls/units.h"
#include "platform/vb/locale.h"

#include <QAction>
#include <QKeySequence>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <functional>

namespace documentostest {
namespace dialogoslinea {

using documents::VentanaEditorCeldas;

// The three grids a document line types into: the serials of an incoming
// line, the lots of an outgoing one, and the positions.
enum class Grilla { Series, Lotes, Posiciones };

const char* nombreGrilla(Grilla g) {
    switch (g) {
    case Grilla::Series: return "series";
    case Grilla::Lotes: return "lotes";
    default: return "posiciones";
    }
}

// The column the clerk types in.
int columnaTecleada(Grilla g) {
    switch (g) {
    case Grilla::Series: return 1;
    case Grilla::Lotes: return 3;
    default: return 4;
    }
}

const QString kItem = QString(QChar(0xFF));

// What a driver handed back: the list typed (serials, quantities taken or
// positions), the list beside it (lots, items or lots) and the quantity.
struct Devuelto {
    QString lista, otra;
    double cantidad = 0;
};

ctl::FlexGrid& grillaDe(VentanaEditorCeldas& v) { return v.MSFlexGrid1()->grid(); }

// The centre of a cell, in the window.
QPoint centroCelda(VentanaEditorCeldas& v, int fila, int col) {
    ctl::FlexGridView* vista = v.MSFlexGrid1();
    const QRect t = vista->cellRectTwips(fila, col);
    return vista->mapTo(&v, QPoint(ctl::toPixels(t.x() + t.width() / 2), ctl::toPixels(t.y() + t.height() / 2)));
}

// A click through the window system: it reaches whatever stands at the
// point, the edit box included.
void clicEn(VentanaEditorCeldas& v, const QPoint& enVentana) {
    QTest::mouseClick(v.windowHandle(), Qt::LeftButton, {}, enVentana);
}

void clicCelda(VentanaEditorCeldas& v, int fila, int col) { clicEn(v, centroCelda(v, fila, col)); }

// Each character to whatever has the focus when it is typed.
void escribe(const QString& texto) {
    for (QChar c : texto) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_TRUE(f) << "nothing has the focus before '" << c.toLatin1() << "'";
        QTest::keyClick(f, c.toLatin1());
    }
}

void tecla(Qt::Key k) {
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f);
    QTest::keyClick(f, k);
}

// Notches of the wheel turned towards the clerk over the grid's cells.
void rueda(VentanaEditorCeldas& v, int muescas) {
    QWidget* vp = v.MSFlexGrid1()->viewport();
    const QPointF p(vp->width() / 2.0, vp->height() / 2.0);
    for (int i = 0; i < muescas; ++i) {
        QWheelEvent e(p, vp->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
    }
}

void botonBarra(VentanaEditorCeldas& v, int boton) {
    QAction* a = v.Toolbar1()->actions().at(boton - 1);
    QTest::mouseClick(v.Toolbar1()->widgetForAction(a), Qt::LeftButton);
}

// The ways out that accept nothing.
enum class Salida { Cancelar, Escape, Cierre, AltC };

const char* nombreSalida(Salida s) {
    switch (s) {
    case Salida::Cancelar: return "Cancelar";
    case Salida::Escape: return "Esc";
    case Salida::AltC: return "Alt+C";
    default: return "cierre";
    }
}

void sale(VentanaEditorCeldas& v, Salida s) {
    switch (s) {
    case Salida::Cancelar:
        QTest::mouseClick(v.CmdCancelar(), Qt::LeftButton);
        break;
    case Salida::Escape:
        // The first closes the open box, the second leaves the dialog.
        tecla(Qt::Key_Escape);
        tecla(Qt::Key_Escape);
        break;
    case Salida::Cierre:
        v.close();
        break;
    case Salida::AltC:
        // The button's own key, from the open box: the button presses
        // itself a moment later.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&v] { return !v.isVisible(); }, 2000));
        break;
    }
}

// A key pressed with its modifier as a keyboard sends it: the modifier's own
// press first (Shift before an upper-case letter), then the key, then the
// modifier's release.
void conModificador(Qt::Key modificador, Qt::Key k) {
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f);
    const Qt::KeyboardModifier m = modificador == Qt::Key_Shift ? Qt::ShiftModifier
                                   : modificador == Qt::Key_Control ? Qt::ControlModifier
                                                                    : Qt::AltModifier;
    QTest::keyPress(f, modificador);
    QTest::keyClick(QApplication::focusWidget(), k, m);
    QTest::keyRelease(QApplication::focusWidget(), modificador, m);
}

class DialogosDeLinea : public LotesEnMotores {
protected:
    void SetUp() override {
        LotesEnMotores::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // LT: three lots of 5. PT: three positions of 5, one lot each.
        bd_.exec(QStringLiteral("INSERT INTO MA_POSICIONES (IDDEPOSITO, IDPOSICION, ORDENINGRESO) VALUES "
                                "('   1', 'A1', 1), ('   1', 'A2', 2), ('   1', 'A3', 3)"));
        for (int i = 1; i <= 3; ++i) {
            movimiento(QStringLiteral("LT"), QStringLiteral("   1"), QString(), QStringLiteral("L%1").arg(i), QString(), 5);
            movimiento(QStringLiteral("PT"), QStringLiteral("   1"), QStringLiteral("A%1").arg(i),
                       QStringLiteral("L%1").arg(i), QString(), 5);
        }
    }

    // Thirty rows in every grid: LM has thirty lots of 1, PM thirty
    // positions of 1, one lot each.
    void muchasFilas() {
        QStringList posiciones, movimientos;
        for (int i = 1; i <= 30; ++i) {
            const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            posiciones << QStringLiteral("('   1', 'B%1', %2)").arg(n).arg(i);
            movimientos << QStringLiteral("('AJP', '1', '   1', NULL, 'LM', 'M%1', NULL, 1, 1, 'UN')").arg(n)
                        << QStringLiteral("('AJP', '1', '   1', 'B%1', 'PM', 'M%1', NULL, 1, 1, 'UN')").arg(n);
        }
        bd_.exec(QStringLiteral("INSERT INTO MA_POSICIONES (IDDEPOSITO, IDPOSICION, ORDENINGRESO) VALUES ")
                 + posiciones.join(QStringLiteral(", ")));
        bd_.exec(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDDEPOSITO, IDPOSICION, IDARTICULO, "
                                "NROLOTE, NROSERIE, CANTIDAD, CANTIDADUD, IDUNIDADBASE) VALUES ")
                 + movimientos.join(QStringLiteral(", ")));
    }

    // One call of the grid's driver, as a document line makes it, while
    // `juego` plays the clerk on the dialog shown. `antes` and `otraAntes`
    // are what the line had: serials and lots, quantities and items,
    // positions and lots.
    Devuelto pide(Grilla g, double cantidad, const QString& antes, const QString& otraAntes,
                  std::function<void(VentanaEditorCeldas&)> juego, const QString& articulo = {}) {
        ui_->answerModal(QString::fromLatin1(g == Grilla::Posiciones ? "FrmLoteyPosicion" : "FrmCargaLotesySeries"),
                         [juego](ui::ModalWindow& w) {
                             auto& v = dynamic_cast<VentanaEditorCeldas&>(w);
                             v.show();
                             v.activateWindow();
                             EXPECT_TRUE(QTest::qWaitForWindowActive(&v));
                             juego(v);
                             const int r = v.result();
                             v.hide();
                             return r;
                         });
        documents::ClsCmnCptes cls;
        Devuelto d;
        d.cantidad = cantidad;
        switch (g) {
        case Grilla::Series:
            EXPECT_TRUE(cls.PideSerieLote(articulo.isEmpty() ? QStringLiteral("ST") : articulo, cantidad, antes,
                                          otraAntes, d.lista, d.otra, true, false, false));
            break;
        case Grilla::Lotes: {
            ctl::FlexGrid documento;
            QString deposito = QStringLiteral("1");
            EXPECT_TRUE(cls.PideSerieLote_Salidas(documento, articulo.isEmpty() ? QStringLiteral("LT") : articulo,
                                                  QStringLiteral("Tornillo"), d.cantidad, otraAntes, antes, d.otra,
                                                  d.lista, true, false, false, deposito, true));
            break;
        }
        case Grilla::Posiciones:
            EXPECT_TRUE(cls.PidePosicionLote(articulo.isEmpty() ? QStringLiteral("PT") : articulo, QStringLiteral("UN"),
                                             d.cantidad, QStringLiteral("1"), antes, otraAntes, d.lista, d.otra, true,
                                             true));
            break;
        }
        EXPECT_TRUE(ui_->allAnswered());
        return d;
    }
};

} // namespace dialogoslinea

using namespace dialogoslinea;

TEST_P(DialogosDeLinea, EnterAndDownLeaveTheFocusInTheGridOnTheNextRow) {
    struct Caso {
        Grilla grilla;
        double cantidad;
        QStringList valores;
        const char* lista;
        QString otra;
    } casos[] = {
        {Grilla::Series, 3, {"S1", "S2", "S3"}, "|S1|S2|S3|", QString()},
        // The items of the three lots and of the empty last row.
        {Grilla::Lotes, 3, {"1", "2", "0"}, "|1|2|0|0|", "|L1" + kItem + "|L2" + kItem + "|L3" + kItem + "|" + kItem + "|"},
        {Grilla::Posiciones, 6, {"1", "2", "3"}, "|A1*1|A2*2|A3*3|", QStringLiteral("|L1|L2|L3|")},
    };
    for (const Caso& c : casos) {
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Down}) {
            SCOPED_TRACE(std::string(nombreGrilla(c.grilla)) + (k == Qt::Key_Return ? " Enter" : " Down"));
            const int col = columnaTecleada(c.grilla);
            const Devuelto d = pide(c.grilla, c.cantidad, QString(), QString(), [&](VentanaEditorCeldas& v) {
                ctl::FlexGrid& g = grillaDe(v);
                clicCelda(v, 1, col);
                for (int i = 0; i < c.valores.size(); ++i) {
                    escribe(c.valores.at(i));
                    tecla(k);
                    const int ultima = g.Rows() - 1;
                    EXPECT_EQ(g.TextMatrix(i + 1, col), c.valores.at(i));
                    EXPECT_EQ(g.Row(), std::min(i + 2, ultima));
                    EXPECT_EQ(g.Col(), col);
                    EXPECT_FALSE(v.TxtEdit()->isVisible());
                    // The positions' last row hands Enter on to the Accept button.
                    const bool aAceptar = c.grilla == Grilla::Posiciones && k == Qt::Key_Return && i + 1 == ultima;
                    EXPECT_EQ(QApplication::focusWidget(),
                              aAceptar ? static_cast<QWidget*>(v.CmdAceptar()) : v.MSFlexGrid1())
                        << "after value " << i + 1;
                }
                // Enter on the focused "Aceptar" accepts, as F2 does anywhere.
                const bool enAceptar = QApplication::focusWidget() == v.CmdAceptar();
                tecla(enAceptar ? Qt::Key_Return : Qt::Key_F2);
                EXPECT_FALSE(v.isVisible());
            });
            EXPECT_EQ(d.lista, QString::fromLatin1(c.lista));
            EXPECT_EQ(d.otra, c.otra);
            EXPECT_EQ(d.cantidad, c.cantidad);
            EXPECT_TRUE(ui_->messages().empty());
        }
    }
}

TEST_P(DialogosDeLinea, TheSerialsHandedBackAreWhatTheGridShows) {
    // Row 1's Enter fills the empty rows; a row the clerk empties after it
    // stays empty.
    Devuelto d = pide(Grilla::Series, 3, QString(), QString(), [](VentanaEditorCeldas& v) {
        clicCelda(v, 1, 1);
        escribe(QStringLiteral("S1"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(grillaDe(v).TextMatrix(3, 1), QStringLiteral("S1"));
        escribe(QStringLiteral("S2"));
        tecla(Qt::Key_Return);
        clicCelda(v, 2, 1);
        botonBarra(v, 2);
        EXPECT_EQ(grillaDe(v).TextMatrix(3, 1), QString());
        QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
    });
    EXPECT_EQ(d.lista, QStringLiteral("|S1|S2|-|"));
    EXPECT_TRUE(d.otra.isEmpty());

    // A first value not confirmed with Enter fills nothing: left open at F2,
    // or left by a click on another row.
    d = pide(Grilla::Series, 3, QString(), QString(), [](VentanaEditorCeldas& v) {
        clicCelda(v, 1, 1);
        escribe(QStringLiteral("S1"));
        tecla(Qt::Key_F2);
    });
    EXPECT_EQ(d.lista, QStringLiteral("|S1|-|-|"));
    d = pide(Grilla::Series, 3, QString(), QString(), [](VentanaEditorCeldas& v) {
        clicCelda(v, 1, 1);
        escribe(QStringLiteral("S1"));
        clicCelda(v, 3, 1);
        EXPECT_EQ(grillaDe(v).TextMatrix(2, 1), QString());
        // Keys that reach the grid while the box is open go into the box.
        QTest::keyClicks(v.MSFlexGrid1(), QStringLiteral("S3"));
        EXPECT_EQ(v.TxtEdit()->text(), QStringLiteral("S3"));
        QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
    });
    EXPECT_EQ(d.lista, QStringLiteral("|S1|-|S3|"));
    EXPECT_TRUE(ui_->messages().empty());
}

// Keys the edit box takes no text from, pressed while it is open (Shift
// before an upper-case letter, Ctrl, Alt, F5, the page keys): each is handled
// once, the box keeps its text and the focus, and what is typed next goes on
// into it.
TEST_P(DialogosDeLinea, AKeyTheBoxTakesNoTextFromLeavesItOpenWithItsText) {
    struct Caso {
        Grilla grilla;
        const char* lista;
        QString otra;
    } casos[] = {
        {Grilla::Series, "|01|", QString()},
        {Grilla::Lotes, "|01|0|0|0|", "|L1" + kItem + "|L2" + kItem + "|L3" + kItem + "|" + kItem + "|"},
        {Grilla::Posiciones, "|A1*01|", QStringLiteral("|L1|")},
    };
    for (const Caso& c : casos) {
        for (Qt::Key k : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_F5, Qt::Key_PageDown}) {
            SCOPED_TRACE(std::string(nombreGrilla(c.grilla)) + " " + QKeySequence(k).toString().toStdString());
            const int col = columnaTecleada(c.grilla);
            const Devuelto d = pide(c.grilla, 1, QString(), QString(), [&](VentanaEditorCeldas& v) {
                clicCelda(v, 1, col);
                escribe(QStringLiteral("0"));
                tecla(k);
                EXPECT_TRUE(v.TxtEdit()->isVisible());
                EXPECT_EQ(QApplication::focusWidget(), v.TxtEdit());
                EXPECT_EQ(v.TxtEdit()->text(), QStringLiteral("0"));
                escribe(QStringLiteral("1"));
                tecla(Qt::Key_Return);
                EXPECT_EQ(grillaDe(v).TextMatrix(1, col), QStringLiteral("01"));
                tecla(Qt::Key_F2);
                EXPECT_FALSE(v.isVisible());
            });
            EXPECT_EQ(d.lista, QString::fromLatin1(c.lista));
            EXPECT_EQ(d.otra, c.otra);
            EXPECT_EQ(d.cantidad, 1);
        }
    }
    // A serial typed with an upper-case letter, Shift pressed before it as a
    // keyboard sends it, and Ctrl held with a letter.
    const Devuelto d = pide(Grilla::Series, 1, QString(), QString(), [](VentanaEditorCeldas& v) {
        clicCelda(v, 1, 1);
        escribe(QStringLiteral("a"));
        QTest::keyPress(v.TxtEdit(), Qt::Key_Shift);
        QTest::keyClick(QApplication::focusWidget(), 'B', Qt::ShiftModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Shift, Qt::ShiftModifier);
        conModificador(Qt::Key_Control, Qt::Key_F5);
        EXPECT_EQ(v.TxtEdit()->text(), QStringLiteral("aB"));
        tecla(Qt::Key_F2);
    });
    EXPECT_EQ(d.lista, QStringLiteral("|aB|"));
    EXPECT_TRUE(ui_->messages().empty());
}

// Tab and Shift+Tab store the open value on its row, as Enter and Down do,
// and move to the next or previous cell typed in, the focus left in the grid
// (with the box open or not, and past the last cell too): the next value
// typed, a blank in it, goes into the next cell and never presses a button.
TEST_P(DialogosDeLinea, TabMovesThroughTheCellsTypedInAndKeepsTheFocusInTheGrid) {
    struct Caso {
        Grilla grilla;
        double cantidad;
        const char* primero;   // typed in row 1 (Tab) or row 2 (Shift+Tab)
        const char* segundo;   // typed in the cell Tab moved to, with a blank
        const char* listaTab;
        const char* listaAtras;
        QString otra;
    } casos[] = {
        // Shift+Tab brings row 1 back, whose Enter fills the empty row 3.
        {Grilla::Series, 3, "S1", "S 2", "|S1|S 2|-|", "|S 2|S1|S 2|", QString()},
        // The proposal took 3 from the first lot.
        {Grilla::Lotes, 3, "1", "2 ", "|1|2|0|0|", "|2|1|0|0|",
         "|L1" + kItem + "|L2" + kItem + "|L3" + kItem + "|" + kItem + "|"},
        {Grilla::Posiciones, 6, "2", "4 ", "|A1*2|A2*4|", "|A1*4|A2*2|", QStringLiteral("|L1|L2|")},
    };
    for (const Caso& c : casos) {
        for (Qt::Key k : {Qt::Key_Tab, Qt::Key_Backtab}) {
            SCOPED_TRACE(std::string(nombreGrilla(c.grilla)) + (k == Qt::Key_Tab ? " Tab" : " Shift+Tab"));
            const int col = columnaTecleada(c.grilla);
            const bool atras = k == Qt::Key_Backtab;
            const auto pulsa = [](Qt::Key t) {
                if (t == Qt::Key_Tab)
                    tecla(t);
                else
                    conModificador(Qt::Key_Shift, Qt::Key_Backtab);
            };
            const Qt::Key otra = atras ? Qt::Key_Tab : Qt::Key_Backtab;
            const Devuelto d = pide(c.grilla, c.cantidad, QString(), QString(), [&](VentanaEditorCeldas& v) {
                ctl::FlexGrid& g = grillaDe(v);
                const int desde = atras ? 2 : 1, hacia = atras ? 1 : 2;
                clicCelda(v, desde, col);
                escribe(QString::fromLatin1(c.primero));
                ASSERT_TRUE(v.TxtEdit()->isVisible());
                pulsa(k);
                EXPECT_EQ(g.TextMatrix(desde, col), QString::fromLatin1(c.primero));
                EXPECT_FALSE(v.TxtEdit()->isVisible());
                EXPECT_EQ(QApplication::focusWidget(), v.MSFlexGrid1());
                EXPECT_EQ(g.Row(), hacia);
                EXPECT_EQ(g.Col(), col);
                // With the box closed the keys move the same way.
                pulsa(otra);
                EXPECT_EQ(g.Row(), desde);
                pulsa(k);
                EXPECT_EQ(g.Row(), hacia);
                EXPECT_EQ(QApplication::focusWidget(), v.MSFlexGrid1());
                escribe(QString::fromLatin1(c.segundo));
                EXPECT_TRUE(v.isVisible());
                EXPECT_EQ(v.TxtEdit()->text(), QString::fromLatin1(c.segundo));
                tecla(Qt::Key_Return);
                // Past the last cell the current one stays.
                const int ultima = g.Rows() - 1;
                clicCelda(v, atras ? 1 : ultima, col);
                pulsa(k);
                EXPECT_EQ(g.Row(), atras ? 1 : ultima);
                EXPECT_EQ(QApplication::focusWidget(), v.MSFlexGrid1());
                tecla(Qt::Key_F2);
                EXPECT_FALSE(v.isVisible());
            });
            EXPECT_EQ(d.lista, QString::fromLatin1(atras ? c.listaAtras : c.listaTab));
            EXPECT_EQ(d.otra, c.otra);
            EXPECT_EQ(d.cantidad, c.cantidad);
            EXPECT_TRUE(ui_->messages().empty());
        }
    }
}

// A quantity cell takes a number or tells why not, the box left open on the
// cell: letters, blanks inside, signs other than a leading minus, currency
// and thousands marks never reach the lists handed back. A decimal mark,
// either one, is stored as the system writes it.
TEST_P(DialogosDeLinea, AQuantityCellTakesOnlyANumber) {
    const QString noNumero = QStringLiteral("La Cantidad debe ser un número");
    const QString menor = QStringLiteral("La Cantidad no puede ser Menor a Cero");
    const QString entera = QStringLiteral("No Puede Informase Cantidades que no Sean Enteras");
    struct Rechazo {
        const char* texto;
        QString lotes, posiciones;   // the message of each grid
    } rechazos[] = {
        {"3x", noNumero, noNumero},   {"1B", noNumero, noNumero}, {"x", noNumero, noNumero},
        {"1 2", noNumero, noNumero},  {"+1", noNumero, noNumero}, {"1-", noNumero, noNumero},
        {"--1", noNumero, noNumero},  {"$1", noNumero, noNumero}, {"1,5,0", noNumero, noNumero},
        {"1.", noNumero, noNumero},   {",5", noNumero, noNumero}, {"-", noNumero, noNumero},
        {"-1", menor, menor},         {"1,5", entera, QString()},
    };
    for (Grilla grilla : {Grilla::Lotes, Grilla::Posiciones}) {
        const int col = columnaTecleada(grilla);
        for (const Rechazo& r : rechazos) {
            const QString mensaje = grilla == Grilla::Lotes ? r.lotes : r.posiciones;
            if (mensaje.isEmpty())
                continue;
            SCOPED_TRACE(std::string(nombreGrilla(grilla)) + " '" + r.texto + "'");
            ui_->clear();
            const Devuelto d = pide(grilla, grilla == Grilla::Lotes ? 3 : 6, QString(), QString(),
                                    [&](VentanaEditorCeldas& v) {
                                        const QString antes = grillaDe(v).TextMatrix(1, col);
                                        clicCelda(v, 1, col);
                                        escribe(QString::fromLatin1(r.texto));
                                        ui_->answer(ui::OK);
                                        tecla(Qt::Key_Tab);
                                        ASSERT_EQ(ui_->messages().size(), 1u);
                                        EXPECT_EQ(ui_->messages()[0].text, mensaje);
                                        EXPECT_EQ(ui_->messages()[0].icon, ui::Icon::Critical);
                                        EXPECT_EQ(QApplication::focusWidget(), v.TxtEdit());
                                        EXPECT_EQ(v.TxtEdit()->text(), QString::fromLatin1(r.texto));
                                        EXPECT_EQ(grillaDe(v).TextMatrix(1, col), antes);
                                        tecla(Qt::Key_Escape);
                                        QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
                                        EXPECT_FALSE(v.isVisible());
                                    });
            // The proposal, untouched.
            if (grilla == Grilla::Lotes) {
                EXPECT_EQ(d.lista, QStringLiteral("|3|0|0|0|"));
                EXPECT_EQ(d.cantidad, 3);
            } else {
                EXPECT_EQ(d.lista, QStringLiteral("|A1*5|A2*1|"));
                EXPECT_EQ(d.cantidad, 6);
            }
        }
    }
    // Accepted with either decimal mark, a blank behind: handed back in the
    // system's form, and the sum is the line's quantity.
    const QString m = vb::locale().decimalPoint();
    struct Aceptado {
        Grilla grilla;
        double cantidad;
        const char *fila1, *fila2;
        QString lista;
    } aceptados[] = {
        {Grilla::Lotes, 3, "2.0", "1 ", "|2" + m + "0|1|0|0|"},
        {Grilla::Lotes, 3, "2,0", "01", "|2" + m + "0|01|0|0|"},
        {Grilla::Posiciones, 6, "4,5", "1.5 ", "|A1*4" + m + "5|A2*1" + m + "5|"},
    };
    for (const Aceptado& a : aceptados) {
        SCOPED_TRACE(std::string(nombreGrilla(a.grilla)) + " '" + a.fila1 + "' '" + a.fila2 + "'");
        ui_->clear();
        const int col = columnaTecleada(a.grilla);
        const Devuelto d = pide(a.grilla, a.cantidad, QString(), QString(), [&](VentanaEditorCeldas& v) {
            clicCelda(v, 1, col);
            escribe(QString::fromLatin1(a.fila1));
            tecla(Qt::Key_Tab);
            escribe(QString::fromLatin1(a.fila2));
            tecla(Qt::Key_Return);
            tecla(Qt::Key_F2);
            EXPECT_FALSE(v.isVisible());
        });
        EXPECT_EQ(d.lista, a.lista);
        EXPECT_EQ(d.cantidad, a.cantidad);
        EXPECT_TRUE(ui_->messages().empty());
    }
}

// An earlier choice the line hands in may hold a quantity that is no number:
// the acceptance names its cell instead of handing it back, and the value
// typed over it is taken.
TEST_P(DialogosDeLinea, AnEarlierQuantityThatIsNoNumberIsMendedBeforeAcceptance) {
    const Devuelto d = pide(Grilla::Posiciones, 5, QStringLiteral("|A1*3x|A2*2|"), QStringLiteral("|L1|L2|"),
                            [this](VentanaEditorCeldas& v) {
                                ctl::FlexGrid& g = grillaDe(v);
                                ui_->answer(ui::OK);
                                QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
                                ASSERT_EQ(ui_->messages().size(), 1u);
                                EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("La Cantidad debe ser un número"));
                                EXPECT_TRUE(v.isVisible());
                                EXPECT_EQ(g.Row(), 1);
                                EXPECT_EQ(g.Col(), 4);
                                EXPECT_EQ(QApplication::focusWidget(), v.MSFlexGrid1());
                                escribe(QStringLiteral("3"));
                                tecla(Qt::Key_Return);
                                ui_->clear();
                                QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
                                EXPECT_FALSE(v.isVisible());
                            });
    EXPECT_EQ(d.lista, QStringLiteral("|A1*3|A2*2|"));
    EXPECT_EQ(d.otra, QStringLiteral("|L1|L2|"));
    EXPECT_EQ(d.cantidad, 5);
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_P(DialogosDeLinea, AWayOutWithoutAcceptanceGivesBackWhatTheLineHad) {
    struct Caso {
        Grilla grilla;
        double cantidad;
        QString antes, otraAntes;
        const char* guardado;   // typed and stored with Enter
        const char* abierto;    // typed and left open
    } casos[] = {
        {Grilla::Series, 3, QStringLiteral("|S1|S2|S3|"), QStringLiteral("|L9|"), "X1", "X2"},
        {Grilla::Lotes, 3, QStringLiteral("|2|1|"), "|L1" + kItem + "|L2" + kItem + "|", "3", "0"},
        {Grilla::Posiciones, 3, QStringLiteral("|A1*3|"), QStringLiteral("|L1|"), "2", "1"},
    };
    for (const Caso& c : casos) {
        for (Salida s : {Salida::Cancelar, Salida::Escape, Salida::Cierre, Salida::AltC}) {
            SCOPED_TRACE(std::string(nombreGrilla(c.grilla)) + " " + nombreSalida(s));
            const int col = columnaTecleada(c.grilla);
            const Devuelto d = pide(c.grilla, c.cantidad, c.antes, c.otraAntes, [&](VentanaEditorCeldas& v) {
                clicCelda(v, 1, col);
                escribe(QString::fromLatin1(c.guardado));
                tecla(Qt::Key_Return);
                escribe(QString::fromLatin1(c.abierto));
                sale(v, s);
                EXPECT_FALSE(v.isVisible());
            });
            EXPECT_EQ(d.lista, c.antes);
            EXPECT_EQ(d.otra, c.otraAntes);
            EXPECT_EQ(d.cantidad, c.cantidad);
        }
    }
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_P(DialogosDeLinea, TheOpenBoxLeavesNoValueOverAnotherRowWhenTheGridScrolls) {
    muchasFilas();
    struct Caso {
        Grilla grilla;
        const char* articulo;
        double cantidad;
        const char* valor;
    } casos[] = {
        {Grilla::Series, "ST", 30, "S5"},
        {Grilla::Lotes, "LM", 2, "1"},
        {Grilla::Posiciones, "PM", 2, "1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(nombreGrilla(c.grilla));
        const int col = columnaTecleada(c.grilla);
        int debajo = -1;
        QString antesDebajo;
        const Devuelto d = pide(
            c.grilla, c.cantidad, QString(), QString(),
            [&](VentanaEditorCeldas& v) {
                ctl::FlexGrid& g = grillaDe(v);
                clicCelda(v, 5, col);
                escribe(QString::fromLatin1(c.valor));
                const QPoint caja = centroCelda(v, 5, col);
                rueda(v, 3);
                ASSERT_GT(g.TopRow(), 5);
                // Whatever the box holds is on its own row, or the box
                // stands over that row still.
                if (v.TxtEdit()->isVisible())
                    EXPECT_EQ(v.TxtEdit()->geometry().center(), v.MSFlexGrid1()->mapFrom(&v, centroCelda(v, 5, col)));
                else
                    EXPECT_EQ(g.TextMatrix(5, col), QString::fromLatin1(c.valor));
                // The clerk types for the row now drawn where the box was.
                debajo = v.MSFlexGrid1()->cellAt(v.MSFlexGrid1()->mapFrom(&v, caja)).y();
                ASSERT_GT(debajo, 5);
                antesDebajo = g.TextMatrix(debajo, col);
                clicEn(v, caja);
                EXPECT_EQ(g.Row(), debajo);
                escribe(QStringLiteral("1"));
                tecla(Qt::Key_Return);
                EXPECT_EQ(g.TextMatrix(5, col), QString::fromLatin1(c.valor));
                EXPECT_EQ(g.TextMatrix(debajo, col), QStringLiteral("1"));
                // The sums above the request are agreed to.
                if (c.grilla != Grilla::Series)
                    ui_->answer(ui::Yes);
                QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
            },
            QString::fromLatin1(c.articulo));
        ASSERT_GT(debajo, 5);
        // Every row but the two typed keeps what it showed.
        QStringList esperado;
        switch (c.grilla) {
        case Grilla::Series:
            for (int f = 1; f <= 30; ++f)
                esperado << (f == 5 ? QStringLiteral("S5") : f == debajo ? QStringLiteral("1") : QStringLiteral("-"));
            EXPECT_EQ(d.lista, "|" + esperado.join(QLatin1Char('|')) + "|");
            break;
        case Grilla::Lotes:
            for (int f = 1; f <= 31; ++f)
                esperado << (f <= 2 || f == 5 || f == debajo ? QStringLiteral("1") : QStringLiteral("0"));
            EXPECT_EQ(d.lista, "|" + esperado.join(QLatin1Char('|')) + "|");
            EXPECT_EQ(d.cantidad, 4);
            break;
        case Grilla::Posiciones: {
            const QString b = QStringLiteral("B%1*1").arg(debajo, 2, 10, QLatin1Char('0'));
            EXPECT_EQ(d.lista, "|B01*1|B02*1|B05*1|" + b + "|");
            EXPECT_EQ(d.cantidad, 4);
            break;
        }
        }
    }
}

TEST_P(DialogosDeLinea, ARefusedValueIsToldOnceAndStaysOpenOnItsCell) {
    muchasFilas();
    struct Caso {
        Grilla grilla;
        const char* articulo;
        const char* texto;
    } casos[] = {
        {Grilla::Lotes, "LT", "La Cantidad supera a la cantidad disponible en Stock"},
        {Grilla::Posiciones, "PT", "No hay disponible para esa posicion"},
        {Grilla::Lotes, "LM", "La Cantidad supera a la cantidad disponible en Stock"},
        {Grilla::Posiciones, "PM", "No hay disponible para esa posicion"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(nombreGrilla(c.grilla)) + " " + c.articulo);
        ui_->clear();
        const int col = columnaTecleada(c.grilla);
        const bool larga = QString::fromLatin1(c.articulo).endsWith(QLatin1Char('M'));
        const auto unaVez = [&](VentanaEditorCeldas& v, const char* como) {
            SCOPED_TRACE(como);
            ASSERT_EQ(ui_->messages().size(), 1u);
            EXPECT_EQ(ui_->messages()[0].text, QString::fromLatin1(c.texto));
            EXPECT_EQ(ui_->messages()[0].icon, ui::Icon::Critical);
            ui_->clear();
            EXPECT_EQ(grillaDe(v).Row(), 1);
            EXPECT_TRUE(v.TxtEdit()->isVisible());
            EXPECT_EQ(v.TxtEdit()->text(), QStringLiteral("9"));
            EXPECT_EQ(v.TxtEdit()->geometry().center(), v.MSFlexGrid1()->mapFrom(&v, centroCelda(v, 1, col)));
            EXPECT_EQ(QApplication::focusWidget(), v.TxtEdit());
            EXPECT_TRUE(v.isVisible());
        };
        const Devuelto d = pide(
            c.grilla, 3, QString(), QString(),
            [&](VentanaEditorCeldas& v) {
                clicCelda(v, 1, col);
                escribe(QStringLiteral("9"));
                if (larga) {
                    ui_->answer(ui::OK);
                    rueda(v, 3);
                    unaVez(v, "rueda");
                } else {
                    ui_->answer(ui::OK);
                    clicCelda(v, 2, col);
                    unaVez(v, "clic");
                    ui_->answer(ui::OK);
                    tecla(Qt::Key_F2);
                    unaVez(v, "F2");
                    ui_->answer(ui::OK);
                    QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
                    unaVez(v, "Aceptar");
                    ui_->answer(ui::OK);
                    tecla(Qt::Key_Tab);
                    unaVez(v, "Tab");
                }
                tecla(Qt::Key_Escape);
                tecla(Qt::Key_Escape);
            },
            QString::fromLatin1(c.articulo));
        EXPECT_TRUE(d.lista.isEmpty());
        EXPECT_TRUE(ui_->messages().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DialogosDeLinea, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace documentostest
