/*
 * Checks the progress notice from two sides: a scripted port that records what it is asked to
 * show, and the Qt port with its real window. Dll_Display is never handed a port, so a test that
 * shows the notice puts one in place first. CartelInicio opens it, CartelMostrar passes on up to
 * three lines and brings back the cancel state, and CartelCerrar ends it and clears what it
 * remembered. The last test looks at the notice from inside the event loops of modal dialogs.
 */
#include "app/display.h"

#include "support/scripted_ui.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using ui::Shown;

// The scripted port, also counting the message-loop turns the notice gives.
class PuertoConTurnos : public ui::ScriptedPort {
public:
    void processEvents() override { ++turnos; }
    int turnos = 0;
};

// Keeps the order of recording, so index 0 is the earliest entry of that kind and back() the
// latest.
std::vector<Shown> deTipo(const ui::ScriptedPort& p, Shown::Kind k) {
    std::vector<Shown> r;
    for (const Shown& s : p.shown())
        if (s.kind == k)
            r.push_back(s);
    return r;
}

QString ultimasLineas(const ui::ScriptedPort& p) { return deTipo(p, Shown::ProgressShow).back().text; }

TEST(Dll_Display, LinesKeepTheirTextUntilGiven) {
    testsupport::ScriptedUi ui;
    app::Dll_Display cartel;
    // Starts as true so that the check below proves the call writes to it.
    bool cancelado = true;
    cartel.CartelInicio(QStringLiteral("Exportando"), false);
    cartel.CartelMostrar(cancelado, QStringLiteral("Artículo 0001"), 42, QDate(2024, 6, 15));
    EXPECT_FALSE(cancelado);
    EXPECT_EQ(ultimasLineas(*ui), QStringLiteral("Artículo 0001\n42\n15/06/2024"));

    // Null is a given value and blanks the first line; the two arguments left out keep 42 and the
    // date.
    cartel.CartelMostrar(cancelado, vb::Value::null());
    EXPECT_EQ(ultimasLineas(*ui), QStringLiteral("\n42\n15/06/2024"));
    // std::nullopt means not given, so the first line keeps its blank, while the empty Value
    // clears the third. The number is written with the user's decimal comma: 2.5 becomes 2,5.
    cartel.CartelMostrar(cancelado, std::nullopt, 2.5, vb::Value());
    EXPECT_EQ(ultimasLineas(*ui), QStringLiteral("\n2,5\n"));

    cartel.CartelCerrar();
    cartel.CartelMostrar(cancelado);   // a fresh notice after closing
    EXPECT_EQ(ultimasLineas(*ui), QStringLiteral("\n\n"));

    const auto inicios = deTipo(*ui, Shown::ProgressStart);
    ASSERT_EQ(inicios.size(), 1u);
    EXPECT_EQ(inicios[0].title, QStringLiteral("Exportando"));
    EXPECT_EQ(inicios[0].buttons, ui::Buttons::OK);   // no cancel button
    EXPECT_EQ(deTipo(*ui, Shown::ProgressClose).size(), 1u);
}

TEST(Dll_Display, CancelLatchesUntilClosed) {
    testsupport::ScriptedUi ui;
    app::Dll_Display cartel;
    bool c = false;
    cartel.CartelInicio(QStringLiteral("Importando"), true);
    EXPECT_EQ(deTipo(*ui, Shown::ProgressStart)[0].buttons, ui::Buttons::OKCancel);
    // Shows are counted from here: "uno" is the first and passes, "dos" is the second and comes
    // back cancelled.
    ui->cancelProgressAt(2);
    EXPECT_FALSE(cartel.CartelMostrar(c, QStringLiteral("uno")));
    EXPECT_TRUE(cartel.CartelMostrar(c, QStringLiteral("dos")));
    EXPECT_TRUE(c);
    EXPECT_TRUE(cartel.CartelMostrar(c));
    // Starting again without closing keeps the cancel, even without the button.
    cartel.CartelInicio(QStringLiteral("Otra vez"), false);
    EXPECT_TRUE(cartel.CartelMostrar(c));
    cartel.CartelCerrar();
    cartel.CartelInicio(QStringLiteral("Nuevo"), true);
    EXPECT_FALSE(cartel.CartelMostrar(c));
    EXPECT_FALSE(c);
}

TEST(Dll_Display, NoCancelWithoutTheButtonOrBeforeShown) {
    testsupport::ScriptedUi ui;
    app::Dll_Display cartel;
    bool c = false;
    ui->cancelProgressAt(1);
    // A cancel is due on this show, but no CartelInicio has run yet, so it must not be taken up.
    cartel.CartelMostrar(c, QStringLiteral("antes de mostrarse"));
    EXPECT_FALSE(c);
    cartel.CartelInicio(QStringLiteral("Sin cancelar"), false);
    // Armed once more for the first show after the start; with no cancel button, neither that show
    // nor the next may report it.
    ui->cancelProgressAt(1);
    EXPECT_FALSE(cartel.CartelMostrar(c));
    EXPECT_FALSE(cartel.CartelMostrar(c));
}

TEST(Dll_Display, OneMessageLoopTurnPerShow) {
    PuertoConTurnos puerto;
    // The port is declared before the guard, so it still exists when the guard is destroyed.
    ui::PortGuard guard(puerto);
    app::Dll_Display cartel;
    bool c = false;
    cartel.CartelInicio(QStringLiteral("t"), true);
    EXPECT_EQ(puerto.turnos, 0);
    for (int i = 0; i < 3; ++i)
        cartel.CartelMostrar(c, i);
    EXPECT_EQ(puerto.turnos, 3);
    cartel.CartelCerrar();
    EXPECT_EQ(puerto.turnos, 3);
}

TEST(Dll_Display, GlobalNoticeCreatedOnFirstUse) {
    app::Dll_Display& a = app::gCartel();
    EXPECT_EQ(&a, &app::gCartel());
    app::liberaCartel();
    testsupport::ScriptedUi ui;
    bool c = true;
    app::gCartel().CartelMostrar(c, QStringLiteral("x"));
    EXPECT_FALSE(c);
    app::liberaCartel();
}

TEST(Lbf_CtrlDisplay, WindowBehindTheQtPort) {
    ui::QtPort qt;
    ui::PortGuard guard(qt);
    std::unique_ptr<app::Lbf_CtrlDisplay> w = app::instalaVentanaCartel();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(523, 186));
    // Qt keeps the opacity in steps of 1/255, hence a tolerance instead of an exact match.
    EXPECT_NEAR(w->windowOpacity(), 200.0 / 255.0, 0.01);
    EXPECT_TRUE(w->windowFlags().testFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));

    app::Dll_Display cartel;
    bool c = true;
    cartel.CartelInicio(QStringLiteral("Importando colectora"), true);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Importando colectora"));
    EXPECT_TRUE(w->Timer1()->isActive());
    EXPECT_EQ(w->Timer1()->interval(), 100);
    EXPECT_TRUE(w->CmdDisplayCancelar()->isVisible());
    EXPECT_EQ(w->CmdDisplayCancelar()->text(), QStringLiteral("&Cancelar"));

    cartel.CartelMostrar(c, QStringLiteral("Leyendo"), QStringLiteral("Renglón 5"), QStringLiteral("de 10"));
    EXPECT_FALSE(c);
    EXPECT_EQ(w->LblCtrol(0)->text(), QStringLiteral("Leyendo"));
    EXPECT_EQ(w->LblCtrol(1)->text(), QStringLiteral("Renglón 5"));
    EXPECT_EQ(w->LblCtrol(2)->text(), QStringLiteral("de 10"));

    // click() runs the handler at once, so the caption has changed by the next line; the cancel
    // reaches the caller with the next CartelMostrar.
    w->CmdDisplayCancelar()->click();
    EXPECT_EQ(w->CmdDisplayCancelar()->text(), QStringLiteral("Abortado"));
    EXPECT_TRUE(cartel.CartelMostrar(c, QStringLiteral("Leyendo")));
    EXPECT_TRUE(cartel.CartelMostrar(c));

    // Qt hides a window whose flags change, so it has to be shown again in the same place after
    // the switch.
    const QRect lugar = w->geometry();
    cartel.Siempre_Visible(false);
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), lugar);
    cartel.Siempre_Visible(true);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    cartel.CartelCerrar();
    // Closing puts the window back to its starting state; otherwise the next notice would open
    // with the old caption, text and running timer.
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->Timer1()->isActive());
    EXPECT_EQ(w->CmdDisplayCancelar()->text(), QStringLiteral("&Cancelar"));
    EXPECT_EQ(w->LblCtrol(0)->text(), QString());

    cartel.CartelInicio(QStringLiteral("Sin cancelar"), false);
    EXPECT_FALSE(w->CmdDisplayCancelar()->isVisible());
    EXPECT_FALSE(cartel.CartelMostrar(c));
    cartel.CartelCerrar();
}

TEST(Lbf_CtrlDisplay, AnimationRunsTwelveFramesInALoop) {
    app::Lbf_CtrlDisplay w;
    // The first advance stays on frame 1, so twelve steps give 1 to 12 and the fourteenth ends on
    // 2.
    EXPECT_EQ(w.cuadroActual(), 1);
    std::vector<int> vistos;
    for (int i = 0; i < 14; ++i) {
        w.avanzaCuadro();
        vistos.push_back(w.cuadroActual());
    }
    EXPECT_EQ(vistos, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2}));
    // Every frame is a different picture.
    const QImage primero = w.Image1()->pixmap().toImage();
    w.avanzaCuadro();
    EXPECT_NE(w.Image1()->pixmap().toImage(), primero);
}

} // namespace

// Every dialog that waits for the user (message box, input box, modal window)
// has the screen to itself: the start-up notice steps off while it is up, and
// comes back afterwards, unless it was closed meanwhile.
TEST(Lbf_CtrlDisplay, NeverCoversADialogThatWaitsForTheUser) {
    ui::QtPort qt;
    ui::PortGuard guard(qt);
    std::unique_ptr<app::Lbf_CtrlDisplay> w = app::instalaVentanaCartel();
    ASSERT_TRUE(w);
    app::Dll_Display cartel;
    cartel.CartelInicio(QStringLiteral("Conectando Base de Datos"), false);
    ASSERT_TRUE(w->isVisible());

    // While the dialog is up: is the notice visible? Then the dialog closes.
    struct Visto {
        // Both defaults are the failing answers, so a probe that never ran cannot pass.
        bool dialogo = false;
        bool cartel = true;
    };
    auto alAbrirse = [&w](Visto& v, std::function<void()> durante = {}) {
        // The timer must be set before the blocking call. It fires inside the dialog's own event
        // loop, notes what is on screen and closes the dialog, without which the call would not
        // return. v and w are held by reference and must outlive the timer.
        QTimer::singleShot(0, [&v, &w, durante] {
            QWidget* modal = QApplication::activeModalWidget();
            v.dialogo = modal != nullptr;
            v.cartel = w->isVisible();
            if (durante)
                durante();
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            else if (modal)
                modal->close();
        });
    };

    Visto mensaje, entrada, ventana, cerrado;
    alAbrirse(mensaje);
    qt.message({QStringLiteral("El usuario o clave en la base de datos es incorrecto!"), QStringLiteral("Atencion!")});
    EXPECT_TRUE(mensaje.dialogo);
    EXPECT_FALSE(mensaje.cartel);
    EXPECT_TRUE(w->isVisible());

    alAbrirse(entrada);
    qt.input(QStringLiteral("Clave"), QStringLiteral("Acceso"), QString());
    EXPECT_TRUE(entrada.dialogo);
    EXPECT_FALSE(entrada.cartel);
    EXPECT_TRUE(w->isVisible());

    struct Modal : ui::ModalWindow {
        QDialog d;
        QString windowName() const override { return QStringLiteral("frmAcceso"); }
        QWidget* widget() override { return &d; }
    } modal;
    alAbrirse(ventana);
    qt.runModal(modal);
    EXPECT_TRUE(ventana.dialogo);
    EXPECT_FALSE(ventana.cartel);
    EXPECT_TRUE(w->isVisible());

    // Closed while the dialog was up: it stays closed.
    alAbrirse(cerrado, [&cartel] { cartel.CartelCerrar(); });
    qt.message({QStringLiteral("Usuario o Clave incorrecta"), QStringLiteral("Atencion")});
    // The probe reads this before it runs CartelCerrar, so here too the notice had stepped off by
    // itself; the next check shows that it did not come back.
    EXPECT_FALSE(cerrado.cartel);
    EXPECT_FALSE(w->isVisible());
}
